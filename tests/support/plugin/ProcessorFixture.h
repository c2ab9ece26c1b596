#pragma once

// Fixtures of the sampler processor's tests: a sandbox with a temporary home, a fresh plug-in
// manager and catalogue and a user whose instruments folder is known; instrument files written
// to disk; and offline rendering through processBlock the way a host calls it.

#include "support/plugin/SamplerFixture.h"
#include "plugin/host/PluginsManager.h"
#include "plugin/presets/PresetsTracker.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace proc
{
    using Processor = KVVirorov::VirorovAudioProcessor;
    using namespace sampler;

    constexpr double rate = 44100.0;
    constexpr int blockSize = 512;

    /** A temporary home with "Korvanthell/.../Instruments", a fresh plug-in manager and
        catalogue, and a user record naming the folders. */
    class Sandbox
    {
    public:
        Sandbox() : home ("HOME", folder.get().getFullPathName().toRawUTF8()),
                    config ("XDG_CONFIG_HOME", (folder / "config").getFullPathName().toRawUTF8())
        {
            PluginsManager::deleteInstance();
            PresetsTracker::deleteInstance();

            instruments = folder / "Korvanthell/Sound library/Korvanthell/Instruments";
            instruments.createDirectory();

            PluginsManager::UserInfo user;
            user.id = 7;
            user.nick = "tester";
            user.userFolder = (folder / "Korvanthell").getFullPathName();
            user.instrumentsFolder = instruments.getFullPathName();
            PluginsManager::getInstance()->setUserInfo (user);
        }

        ~Sandbox()
        {
            // The pitch wheel is one for the whole program: later tests start centred.
            Preset::pitchWheelValue.store (8192);
            PresetsTracker::deleteInstance();
            PluginsManager::deleteInstance();
        }

        kvtest::TempFolder folder;
        juce::File instruments;

    private:
        kvtest::ScopedEnv home, config;
    };

    /** An instrument file with one sine sample (441 Hz, root key 69) and the named presets,
        each with one looping region over the whole keyboard; the first is active. */
    inline juce::File writeInstrument (const juce::File& file, const juce::StringArray& presetNames)
    {
        // Presets take the processor's default effect chain, as they do in the plug-in.
        Preset::setDefaultFilterGraphSource ([] { return Processor::getDefaultFilterGraph(); });

        Sound sound;
        auto* sample = addSine (sound, "0", 441.0, rate, (int) rate + 1);

        for (const auto& name : presetNames)
        {
            auto& preset = addPreset (sound, name, sample, 69);
            auto& region = *preset.getRegion (0);
            region.setLoopMode (Region::Continuous);
            region.getParams().setParamValue<uint> (Region::loopStart, 0u);
            region.getParams().setParamValue<uint> (Region::loopEnd, (uint) rate);
            region.getParams().setParamValue<uint> (Region::end, (uint) rate);
            region.getParams().setParamValue<bool> (Region::searchZeroCrossings, false);
        }

        sound.setActivePreset (0);
        file.getParentDirectory().createDirectory();
        if (! sound.saveToFile (file))
            ADD_FAILURE() << "could not write " << file.getFullPathName() << ": " << sound.getLastError();

        return file;
    }

    /** Lets the processor's effect chain finish its queued rebuilds. */
    inline void settle (Processor& p)
    {
        kvtest::pumpUntil ([&] { return p.fxGraphIsReadyForProcessing(); });
    }

    /** Prepares the processor as a host would, and lets its effect chain settle. */
    inline void prepare (Processor& p, double sampleRate = rate, int block = blockSize)
    {
        p.setRateAndBufferSizeDetails (sampleRate, block);
        p.prepareToPlay (sampleRate, block);
        settle (p);
    }

    /** A sandbox and a processor (without preview renderer) that has an instrument of the
        named presets loaded from its file and is prepared as a host prepares it. */
    struct LoadedProcessor
    {
        explicit LoadedProcessor (const juce::StringArray& presetNames = { "Plain" }, const juce::String& name = "Sine")
        {
            file = writeInstrument (sandbox.instruments.getChildFile (name + "/" + name + ".sound"), presetNames);
            EXPECT_TRUE (processor.loadSound (file));
            prepare (processor);
        }

        Sandbox sandbox;
        Processor processor { false };
        juce::File file;
    };

    /** The whole render's events cut into per-block buffers, made before the audio starts. */
    inline std::vector<juce::MidiBuffer> eventsPerBlock (const juce::MidiBuffer& events, int numFrames, int block = blockSize)
    {
        std::vector<juce::MidiBuffer> blocks;

        for (int start = 0; start < numFrames; start += block)
        {
            blocks.emplace_back();
            blocks.back().addEvents (events, start, std::min (block, numFrames - start), -start);
            blocks.back().ensureSize (8192);
        }

        return blocks;
    }

    /** Renders through processBlock under the callback lock, as a host does, in blocks of the
        given size. The output and every block's buffers are made first: the loop itself
        allocates nothing. */
    struct HostRender
    {
        Processor& processor;
        int size;
        juce::AudioBuffer<float> out;
        juce::AudioBuffer<float> block;
        std::vector<juce::MidiBuffer> midi;

        HostRender (Processor& p, int numFrames, const juce::MidiBuffer& events = {}, int blockSizeToUse = blockSize)
            : processor (p), size (blockSizeToUse), out (2, numFrames), block (2, size),
              midi (eventsPerBlock (events, numFrames, size))
        {
            out.clear();
        }

        juce::AudioBuffer<float>& run()
        {
            int start = 0;

            for (auto& events : midi)
            {
                const auto n = std::min (size, out.getNumSamples() - start);
                juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, n);

                {
                    const juce::ScopedLock sl (processor.getCallbackLock());
                    processor.processBlock (view, events);
                }

                for (int c = 0; c < 2; ++c)
                    out.copyFrom (c, start, view, c, 0, n);

                start += n;
            }

            return out;
        }
    };

    inline juce::AudioBuffer<float> render (Processor& p, int numFrames, const juce::MidiBuffer& events = {},
                                            int block = blockSize)
    {
        HostRender r (p, numFrames, events, block);
        return r.run();
    }

    /** The preset as its file would hold it. */
    inline juce::String xmlOf (const std::shared_ptr<Preset>& preset)
    {
        return preset != nullptr ? sampler::xmlOf (*preset) : juce::String();
    }

    inline juce::MemoryBlock stateOf (Processor& p)
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        return state;
    }
}
