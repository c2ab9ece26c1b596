// A parameter of a plain built-in effect set by the panel, the host or another thread: the
// host is told to refresh its display, always from the message thread (the host's notice may
// allocate, and the audio thread sets parameters too).

#include <gtest/gtest.h>

#include "plugin/effects/DelayAudioProcessor.h"
#include "plugin/effects/ReverbAudioProcessor.h"
#include "plugin/effects/analogue/AnalogueLpAudioProcessor.h"
#include "support/KVTestUtils.h"

#include <atomic>
#include <functional>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PlainEffectHostNoticeTestFile
{

namespace
{
    struct HostListener : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (! juce::MessageManager::existsAndIsCurrentThread())
                offMessageThread = true;

            if (details.parameterInfoChanged)
                ++valueNotices;
        }

        std::atomic<int> valueNotices { 0 };
        std::atomic<bool> offMessageThread { false };
    };

    struct Case
    {
        const char* effect;
        std::function<std::unique_ptr<PlainEffectProcessor>()> make;
        bool fromOtherThread;
    };

    std::string nameOf (const testing::TestParamInfo<Case>& info)
    {
        return std::string (info.param.effect) + (info.param.fromOtherThread ? "FromAnotherThread" : "FromTheMessageThread");
    }

    const auto reverb = [] { return std::unique_ptr<PlainEffectProcessor> (std::make_unique<ReverbAudioProcessor>()); };
    const auto delay = [] { return std::unique_ptr<PlainEffectProcessor> (std::make_unique<DelayAudioProcessor> (2, 1.0f)); };
    const auto analogue = [] { return std::unique_ptr<PlainEffectProcessor> (std::make_unique<AnalogueLpAudioProcessor> (2)); };
}

class PlainEffectHostNotice : public testing::TestWithParam<Case> {};

TEST_P (PlainEffectHostNotice, SettingAParameterTellsTheHostFromTheMessageThread)
{
    const auto& c = GetParam();
    auto effect = c.make();
    kvtest::pumpFor (100);      // notices of the construction are not the ones looked for

    HostListener listener;
    effect->addListener (&listener);

    if (c.fromOtherThread)
        std::thread ([&] { effect->setParameter (0, 0.25f); }).join();
    else
        effect->setParameter (0, 0.25f);

    EXPECT_TRUE (kvtest::pumpUntil ([&] { return listener.valueNotices.load() > 0; }, 2000));
    EXPECT_FALSE (listener.offMessageThread.load());
    EXPECT_FLOAT_EQ (effect->getParameter (0), 0.25f);

    effect->removeListener (&listener);
}

INSTANTIATE_TEST_SUITE_P (PlainEffects, PlainEffectHostNotice,
                          testing::Values (Case { "Reverb", reverb, false }, Case { "Reverb", reverb, true },
                                           Case { "Delay", delay, false }, Case { "Delay", delay, true },
                                           Case { "AnalogueFilter", analogue, false }, Case { "AnalogueFilter", analogue, true }),
                          nameOf);

} // namespace PlainEffectHostNoticeTestFile
