#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/**
    The answers every built-in effect gives alike: no MIDI, no programs, no tail, unnamed
    channels in stereo pairs, the framework's generic editor for an effect without a panel,
    the description it shares with the other built-ins, and the guarded reading of a saved
    "<Name>-Settings" element.
*/
class BuiltInEffect : public juce::AudioPluginInstance
{
public:
    double getTailLengthSeconds() const override                    { return 0.0; }
    bool acceptsMidi() const override                               { return false; }
    bool producesMidi() const override                              { return false; }

    int getNumPrograms() override                                   { return 0; }
    int getCurrentProgram() override                                { return 0; }
    void setCurrentProgram (int) override                           {}
    const juce::String getProgramName (int) override                { return {}; }
    void changeProgramName (int, const juce::String&) override      {}

    const juce::String getInputChannelName (int) const override     { return {}; }
    const juce::String getOutputChannelName (int) const override    { return {}; }
    bool isInputChannelStereoPair (int) const override              { return true; }
    bool isOutputChannelStereoPair (int) const override             { return true; }

    /** An effect without a panel of its own shows its parameters in the framework's generic
        editor; the effects override createEditor with their panels. */
    bool hasEditor() const override                                 { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    /** For an effect whose output nobody takes (its chain bypassed as a whole): moves its
        controls and modulators numSamples on as processing silence would, without running its
        audio, and answers true. An effect that cannot answers false and is run instead.
        Audio thread. */
    virtual bool skipBlock (int numSamples)                          { juce::ignoreUnused (numSamples); return false; }

    /** How long a sound can stay inside the effect before it comes out (a delay's time, a
        reverb's pre-delay and early lines): once its output has been silent that long while it
        was given silence, it holds nothing that would still be heard. Audio thread. */
    virtual double getMemorySeconds() const                          { return 0.0; }

    /** Before the first block processed after skipped ones: silences the effect's memories, as
        the silence it was skipped over leaves them once its echoes and tails have died away.
        Audio thread. */
    virtual void wakeFromSkip()                                     {}

    /** The description every built-in effect shares (the built-in format, an effect, stereo in
        and out), with the effect's own names, version, identifier and id. */
    static juce::PluginDescription makeDescription (const juce::String& name, const juce::String& descriptiveName,
                                                    const juce::String& version, const juce::String& identifier,
                                                    int uid);

    /** The element of a saved state (the framework's XML-to-binary block) when its tag is
        exactly the one given; null for anything else. The bytes come from project files and
        channel presets, so they go through the guarded XML reader. */
    static std::unique_ptr<juce::XmlElement> readStateElement (const void* data, int sizeInBytes, const juce::String& tag);

protected:
    explicit BuiltInEffect (const BusesProperties& buses) : AudioPluginInstance (buses) {}

private:
    JUCE_DECLARE_NON_COPYABLE (BuiltInEffect)
};
