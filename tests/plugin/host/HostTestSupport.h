/*
 * A test writes a plug-in's behaviour into an identifier string with testPlugin, and
 * TestPluginFormat parses it back into a TestPlugin when an instance is asked for, so no plug-in
 * file is needed on disk. HostSandbox has to exist first, because it creates the manager that
 * knows this format. The usual path is then makeChain, putPlugin, a FilterGraph on the chain, and
 * settle, after which runBlock sends constant values through it. The expected output is the
 * product of the gains on the way, and testPluginOf gives access to the counters and parameters of
 * a single node.
 */
#pragma once

// Fixtures of the effect-chain host tests: a plug-in format of test plug-ins whose behaviour a
// description spells out (gain, channel count, MIDI in and out), so a chain's wiring can be
// read from its audio; a sandbox that gives the plug-in manager a temporary home and settings
// folder; and small helpers for chains and blocks.

#include "plugin/host/FXTree.h"
#include "plugin/host/FilterGraph.h"
#include "plugin/host/PluginsManager.h"
#include "support/KVTestUtils.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvtest
{
    //==============================================================================
    /** A test plug-in: multiplies every channel by its gain, carries four parameters whose
        values are its state, and (when it makes MIDI) adds a note-on to every block. */
    class TestPlugin : public juce::AudioPluginInstance
    {
    public:
        TestPlugin (juce::PluginDescription d, float gainToApply, int channels, bool midiIn, bool midiOut)
            : AudioPluginInstance (BusesProperties()
                                       .withInput ("In", juce::AudioChannelSet::canonicalChannelSet (channels))
                                       .withOutput ("Out", juce::AudioChannelSet::canonicalChannelSet (channels))),
              description (std::move (d)), gain (gainToApply), takesMidi (midiIn), makesMidi (midiOut)
        {
            // Added in index order, so getParameters()[i] is "Param i". The saved state relies on
            // this order, as it holds values without IDs.
            for (int i = 0; i < 4; ++i)
                addHostedParameter (std::make_unique<Parameter> (i));
        }

        struct Parameter : public HostedParameter
        {
            explicit Parameter (int i) : index (i) {}
            float getValue() const override                                 { return value; }
            void setValue (float v) override                                { value = v; }
            float getDefaultValue() const override                          { return 0.5f; }
            juce::String getName (int) const override                       { return "Param " + juce::String (index); }
            juce::String getLabel() const override                          { return {}; }
            float getValueForText (const juce::String& t) const override    { return t.getFloatValue(); }
            // Built from the index alone, so "p0" to "p3" are the same in every instance.
            juce::String getParameterID() const override                    { return "p" + juce::String (index); }

            int index;
            float value = 0.5f;
        };

        // The index must be 0 to 3: a JUCE array returns null beyond its end, and the result is
        // dereferenced here.
        float parameterValue (int index) const { return getParameters()[index]->getValue(); }

        void fillInPluginDescription (juce::PluginDescription& d) const override  { d = description; }
        const juce::String getName() const override                 { return description.name; }
        void prepareToPlay (double, int) override                   {}
        void releaseResources() override {}

        // Works in place. A constant 1.0 through two plug-ins with gains 0.5 and 0.25 in series
        // comes out as 0.125, which shows that both were passed.
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
        {
            ++blocksProcessed;
            // Counted before the plug-in adds its own note, so only events that came in from
            // outside are seen.
            midiEventsSeen += midi.getNumEvents();
            buffer.applyGain (gain);

            // The note goes into the same buffer, behind the events already there at sample 0, and
            // no note-off follows.
            if (makesMidi)
                midi.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
        }
        using AudioProcessor::processBlock;

        double getTailLengthSeconds() const override                { return 0.0; }
        bool acceptsMidi() const override                           { return takesMidi; }
        bool producesMidi() const override                          { return makesMidi; }
        bool hasEditor() const override                             { return false; }
        juce::AudioProcessorEditor* createEditor() override         { return nullptr; }
        int getNumPrograms() override                               { return 1; }
        int getCurrentProgram() override                            { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override            { return {}; }
        void changeProgramName (int, const juce::String&) override {}

        void getStateInformation (juce::MemoryBlock& data) override
        {
            // The false means that the block's old content is replaced, not appended to. Four
            // floats make a state of 16 bytes.
            juce::MemoryOutputStream out (data, false);
            for (auto* p : getParameters())
                out.writeFloat (p->getValue());
        }

        void setStateInformation (const void* data, int size) override
        {
            // Counts every call, even one whose data is too short to change a value.
            ++stateRestores;
            juce::MemoryInputStream in (data, (size_t) size, false);
            // Reads in the order in which getStateInformation wrote. A short state leaves the
            // remaining parameters as they were: 10 bytes restore the first two, and the last 2
            // bytes are ignored.
            for (auto* p : getParameters())
                if (in.getNumBytesRemaining() >= 4)
                    p->setValue (in.readFloat());
        }

        juce::PluginDescription description;
        float gain;
        bool takesMidi, makesMidi;
        // The counters belong to the instance, so a plug-in that is created anew starts again at
        // zero.
        int blocksProcessed = 0;
        int midiEventsSeen = 0;
        int stateRestores = 0;
    };

    /** The format of the test plug-ins: "KVTest". */
    class TestPluginFormat : public juce::AudioPluginFormat
    {
    public:
        // testPlugin writes the same constant into pluginFormatName, by which JUCE's format
        // manager finds the format for a description.
        static constexpr const char* formatName = "KVTest";

        juce::String getName() const override                                          { return formatName; }
        // Finds nothing, since no files exist to scan; testPlugin adds its descriptions to the
        // manager's list directly.
        void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
        bool fileMightContainThisPluginType (const juce::String& f) override          { return f.startsWith ("kvtest:"); }
        juce::String getNameOfPluginFromIdentifier (const juce::String& f) override   { return f; }
        bool pluginNeedsRescanning (const juce::PluginDescription&) override          { return false; }
        bool doesPluginStillExist (const juce::PluginDescription&) override           { return true; }
        bool canScanForPlugins() const override                                        { return false; }
        bool isTrivialToScan() const override                                          { return true; }
        juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return {}; }
        juce::FileSearchPath getDefaultLocationsToSearch() override                    { return {}; }
        // Has to be false for JUCE to allow synchronous creation on the message thread.
        bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }

    private:
        // Calls back before it returns. "kvtest:Gain A:0.5:2:io" gives gain 0.5, two channels, and
        // MIDI in and out.
        void createPluginInstance (const juce::PluginDescription& d, double rate, int block,
                                   PluginCreationCallback callback) override
        {
            // "kvtest:<name>:<gain>:<channels>:<flags>", flags 'i' MIDI in, 'o' MIDI out.
            const auto parts = juce::StringArray::fromTokens (d.fileOrIdentifier, ":", {});

            // A colon inside the name would make a sixth part, so such a plug-in cannot be
            // created.
            if (parts.size() != 5)
                return callback (nullptr, "bad test plug-in");

            // Flags are looked up by character, so their order does not matter and "-" sets
            // neither.
            auto plugin = std::make_unique<TestPlugin> (d, parts[2].getFloatValue(), parts[3].getIntValue(),
                                                        parts[4].containsChar ('i'), parts[4].containsChar ('o'));
            plugin->setRateAndBufferSizeDetails (rate, block);
            callback (std::move (plugin), {});
        }
    };

    /** A test plug-in's description. */
    inline juce::PluginDescription testPlugin (const juce::String& name, float gain = 1.0f, int channels = 2,
                                               const juce::String& flags = "-")
    {
        // testPlugin ("Gain A", 0.5f) yields the identifier "kvtest:Gain A:0.5:2:-". If no manager
        // exists, the description is still returned but is registered nowhere.
        juce::PluginDescription d;
        d.name = name;
        d.pluginFormatName = TestPluginFormat::formatName;
        d.manufacturerName = "Korvanthell Tests";
        d.category = "Effect";
        d.fileOrIdentifier = "kvtest:" + name + ":" + juce::String (gain) + ":" + juce::String (channels) + ":" + flags;
        // Depends on the name alone, so two descriptions that differ only in gain share this ID
        // but not their identifier.
        d.uniqueId = name.hashCode();
        d.numInputChannels = d.numOutputChannels = channels;

        // Known to the manager, as a scanned plug-in is, so documents can name it.
        if (auto* manager = PluginsManager::getInstanceWithoutCreating())
            manager->getExternalPluginList().addType (d);

        return d;
    }

    /** The test plug-in that a graph's node holds. */
    inline TestPlugin* testPluginOf (const FilterGraph& graph, int nodeId)
    {
        // Null if the node holds a processor of another class. The pointer is borrowed and must
        // not be used after the node is gone.
        return dynamic_cast<TestPlugin*> (graph.getProcessorForNode (nodeId));
    }

    //==============================================================================
    /** A temporary HOME and XDG_CONFIG_HOME, and a fresh plug-in manager that can create the
        test plug-ins. The manager is deleted again at the end. */
    class HostSandbox
    {
    public:
        HostSandbox()
            : home ("HOME", folder.get().getFullPathName().toRawUTF8()),
              config ("XDG_CONFIG_HOME", (folder / "config").getFullPathName().toRawUTF8())
        {
            // The environment variables are already set here, as members are initialised before
            // the body. Dropping a manager left by an earlier test makes getInstance build one
            // under the temporary paths.
            PluginsManager::deleteInstance();
            manager = PluginsManager::getInstance();
            // The format manager takes ownership of the format.
            manager->getFormatManager().addFormat (new TestPluginFormat());
        }

        ~HostSandbox()
        {
            // Runs before the members are destroyed, so the manager goes while the temporary
            // folder and both variables are still in place.
            PluginsManager::deleteInstance();
        }

        TempFolder folder;
        // Dangles once something else deletes the manager, as a KorvanthellAudioProcessor does
        // when it is destroyed.
        PluginsManager* manager = nullptr;

    private:
        // Declared after folder, because their values are made from its path and they must be
        // destroyed before it.
        ScopedEnv home, config;
    };

    //==============================================================================
    /** A chain of empty slots with "uid" 1..n, as the hosts build it. */
    inline juce::ValueTree makeChain (int numSlots, bool withOutputGain = true)
    {
        juce::ValueTree chain (FX::Ids::fxChain);

        if (withOutputGain)
            chain.setProperty (FX::Ids::outputGain, 1.0, nullptr);

        FX::appendEmptySlots (chain, numSlots);
        return chain;
    }

    /** Puts the plug-in into the slot at index (the slot's editor stays closed). */
    inline juce::ValueTree putPlugin (juce::ValueTree& chain, int index, const juce::PluginDescription& d)
    {
        // The slot's uid becomes the node's ID, so a plug-in put at index 1 is found as node 2.
        return FX::addFxToChain (chain, *d.createXml(), index, false, false);
    }

    /** Lets the graph's queued rewiring run. */
    inline void settle (FilterGraph& graph)
    {
        // The result of pumpUntil is dropped, so a graph that never becomes ready shows up only in
        // the checks that follow.
        pumpUntil ([&] { return graph.isReadyForProcessing(); });
    }

    /** One block of constant per-channel values through the graph. */
    inline juce::AudioBuffer<float> runBlock (FilterGraph& graph, std::initializer_list<float> values,
                                              int numSamples = 512, juce::MidiBuffer* midiIn = nullptr)
    {
        // One channel per value: { 1.0f, 0.5f } makes a stereo buffer with 1.0 on the left and 0.5
        // on the right.
        juce::AudioBuffer<float> buffer ((int) values.size(), numSamples);
        int ch = 0;

        for (float v : values)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch++), v, numSamples);

        juce::MidiBuffer local;
        // The caller's MIDI buffer is passed itself, not a copy. Without one, whatever MIDI the
        // chain leaves in the local buffer is lost.
        graph.processBlockThreadSafe (buffer, midiIn != nullptr ? *midiIn : local, false);
        return buffer;
    }

    // For a MIDI connection, pass juce::AudioProcessorGraph::midiChannelIndex as both channels.
    inline bool hasConnection (const FilterGraph& graph, juce::uint32 src, int srcCh, juce::uint32 dst, int dstCh)
    {
        return graph.isConnected ({ { juce::AudioProcessorGraph::NodeID (src), srcCh },
                                    { juce::AudioProcessorGraph::NodeID (dst), dstCh } });
    }
}
