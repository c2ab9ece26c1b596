#pragma once

// Makes the routing views light up with the signal: follows the level that a node of the effect
// chain reports and turns it into a white-smoke brightness that jumps up at once and falls back
// by 28 % of the distance on every 30 ms tick. A node box shows it over its body; a wire keeps
// one unseen and blends its colour by its level.
//
// The levels come from the node's meters ("mtrCH0", "mtrCH1"), which the audio thread publishes
// in atomics; this reader only loads them on its timer, so the audio thread never waits for it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class ChannelLevelFlashEffectComponent : public juce::Timer,
                                         public juce::Component
{
public:
    using NodeGetter = std::function<juce::AudioProcessorGraph::Node*()>;

    /** What to follow: channel 0 or 1 is that meter, midiChannel the MIDI activity, anything
        else the mean of both meters. */
    static constexpr int midiChannel = juce::AudioProcessorGraph::midiChannelIndex;

    static constexpr float minimumLevel = 0.23f;     // any audible signal shows at least this
    static constexpr float levelRange = 0.492f;      // full scale shows minimumLevel + levelRange
    static constexpr float silenceThreshold = 0.0001f;
    static constexpr float fallPerTick = 0.28f;
    static constexpr int tickMilliseconds = 30;

    /** The getter is asked at every tick; the owner binds it to the graph's node with a given id. */
    explicit ChannelLevelFlashEffectComponent (NodeGetter nodeGetter);
    ~ChannelLevelFlashEffectComponent() override;

    void setChannel (int newChannel) noexcept           { channel = newChannel; }
    int getChannel() const noexcept                     { return channel; }

    /** The current brightness, 0 .. 0.722. */
    float getLevel() const noexcept                     { return level; }

    void timerCallback() override;
    void paint (juce::Graphics&) override;

    /** The target brightness for a raw meter value (clamped to 0..1 first). */
    static float targetFor (float raw) noexcept;

    /** The next level from the current one and the target: instant rise, 28 % fall. */
    static float nextLevel (float current, float target) noexcept;

    /** A node's meter value for "mtrCH0" or "mtrCH1" (the graph's own values for its fixed
        nodes); 0 where the node reports none. Any thread. */
    static float readMeter (const juce::AudioProcessorGraph::Node& node, const juce::Identifier& key);

private:
    NodeGetter getNode;
    float level = 0.0f;
    int channel = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelLevelFlashEffectComponent)
};
