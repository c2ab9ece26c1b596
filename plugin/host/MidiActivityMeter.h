#pragma once

// MIDI activity of the graph's MIDI input and output nodes (103 and 104): 1 as soon as a block
// carries an event, back to 0 once 6000 samples have passed without one. The framework's
// graph input and output processors cannot be wrapped, so the graph feeds this meter with the
// MIDI that enters and leaves it. The value sits in an atomic for the views.

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class MidiActivityMeter
{
public:
    static constexpr int idleSamplesLimit = 6000;

    /** Not on the audio thread while it runs process(). */
    void prepare() noexcept                         { midiIdleSamples = 0; }

    /** Audio thread: one block of numSamples that did or did not carry MIDI. */
    void process (int numSamples, bool hasEvents) noexcept
    {
        if (hasEvents)
        {
            level.store (1.0f);
            midiIdleSamples = 0;
            return;
        }

        if (midiIdleSamples < idleSamplesLimit)
            midiIdleSamples += numSamples;

        if (midiIdleSamples >= idleSamplesLimit)
            level.store (0.0f);
    }

    void process (const juce::MidiBuffer& midi, int numSamples) noexcept
    {
        process (numSamples, ! midi.isEmpty());
    }

    /** Any thread: 1 while MIDI is active, else 0. */
    float getLevel() const noexcept                 { return level.load(); }

private:
    int midiIdleSamples = 0;
    std::atomic<float> level { 0.0f };
};
