// The built-in effects' saved states as a host hands them back (setStateInformation), then a
// few blocks played at the host's tempo. Byte 0 chooses the effect, bytes 2 to 9 are the
// host's tempo (a little-endian double), byte 10 its beats per bar; the state follows from
// byte 12. Whatever the state and tempo, the output must stay numbers.

#include "FuzzSupport.h"

#include "plugin/host/KorvanthellPluginFormat.h"

#include <cmath>
#include <cstring>

namespace
{
    constexpr size_t stateOffset = 12;

    class FuzzedPlayHead : public juce::AudioPlayHead
    {
    public:
        FuzzedPlayHead (double beatsPerMinute, int beatsPerBar) : bpm (beatsPerMinute), numerator (beatsPerBar) {}

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setTimeSignature (TimeSignature { numerator, 4 });
            info.setIsPlaying (true);
            return info;
        }

    private:
        double bpm;
        int numerator;
    };

    /** The built-in effects (the sampler, an instrument, is not one). */
    std::vector<juce::PluginDescription> effects()
    {
        std::vector<juce::PluginDescription> found;

        for (const auto& builtIn : KorvanthellPluginFormat::getBuiltIns())
        {
            const auto description = builtIn.describe();

            if (! description.isInstrument && builtIn.create != nullptr)
                found.push_back (description);
        }

        return found;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < stateOffset)
        return 0;

    kvfuzz::initialiseFramework();
    static const auto builtIns = effects();

    double bpm = 0.0;
    std::memcpy (&bpm, data + 2, sizeof (bpm));
    const int numerator = data[10];

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    auto effect = KorvanthellPluginFormat::createBuiltIn (builtIns[data[0] % builtIns.size()], rate, blockSize);

    if (effect == nullptr)
        return 0;

    effect->setStateInformation (data + stateOffset, (int) (size - stateOffset));

    FuzzedPlayHead head (bpm, numerator);
    effect->setPlayHead (&head);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);

    for (int block = 0; block < 4; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, random.nextFloat() - 0.5f);

        effect->processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    __builtin_trap();
    }

    effect->setPlayHead (nullptr);
    effect.reset();
    kvfuzz::runPendingMessages();
    return 0;
}
