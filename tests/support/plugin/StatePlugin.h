#pragma once

// A hosted plug-in for the preset bar's tests whose state is a text; it notes how each state
// arrived (how many restores, and how many came while it was processing or off the message
// thread).

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace kvtest
{
    class StatePlugin : public juce::AudioProcessor
    {
    public:
        explicit StatePlugin (const juce::String& pluginName = "Verb") : name (pluginName) {}

        const juce::String getName() const override                 { return name; }
        void prepareToPlay (double, int) override                   {}
        void releaseResources() override                            {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override                { return 0; }
        bool acceptsMidi() const override                           { return false; }
        bool producesMidi() const override                          { return false; }
        juce::AudioProcessorEditor* createEditor() override         { return nullptr; }
        bool hasEditor() const override                             { return false; }
        int getNumPrograms() override                               { return 1; }
        int getCurrentProgram() override                            { return 0; }
        void setCurrentProgram (int) override                       {}
        const juce::String getProgramName (int) override            { return {}; }
        void changeProgramName (int, const juce::String&) override  {}

        void getStateInformation (juce::MemoryBlock& data) override { data.replaceAll (state.toRawUTF8(), state.getNumBytesAsUTF8()); }

        void setStateInformation (const void* data, int size) override
        {
            state = juce::String::fromUTF8 (static_cast<const char*> (data), size);
            ++restores;
            if (! isSuspended() || ! juce::MessageManager::getInstance()->isThisTheMessageThread())
                ++unsafeRestores;
        }

        /** A hosted-plug-in preset of the plug-in ("PRESETS" with one "PRESET") holding the
            state text, as a preset file of the library holds it. */
        static juce::ValueTree presetTree (const juce::String& pluginName, const juce::String& presetName, const juce::String& state)
        {
            juce::ValueTree tree ("PRESETS");
            tree.setProperty ("pluginName", pluginName, nullptr);
            tree.setProperty ("pluginManufacturer", "Acme", nullptr);
            tree.setProperty ("pluginFormat", "VST3", nullptr);
            juce::ValueTree child ("PRESET");
            child.setProperty ("presetName", presetName, nullptr);
            child.setProperty ("presetData", juce::var (juce::MemoryBlock (state.toRawUTF8(), state.getNumBytesAsUTF8())), nullptr);
            tree.appendChild (child, nullptr);
            return tree;
        }

        const juce::String name;
        juce::String state { "initial" };
        std::atomic<int> restores { 0 }, unsafeRestores { 0 };
    };
}
