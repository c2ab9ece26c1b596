#pragma once

// The checks a plug-in validator runs on a plug-in, written once for any plug-in instance: made
// in this process, or loaded from a built bundle through the framework's VST3 hosting. A test
// hands them a factory for fresh instances and calls the checks it wants; failures are
// reported as GoogleTest failures.
//
// Every check runs on the calling thread, which must be the message thread, and pumps the
// message loop where a host would let it run.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace kvtest
{
    /** Makes a fresh instance of the plug-in under test; null when it cannot. */
    using PluginFactory = std::function<std::unique_ptr<juce::AudioPluginInstance>()>;

    struct HostCheckOptions
    {
        /** An instrument is played with MIDI notes; an effect gets a tone at its inputs. */
        bool isInstrument = true;

        /** Heap allocations (operator new) on the rendering thread fail the render checks once
            the plug-in is prepared and warm. Every new of the process goes through the test
            program's counting operator, the plug-in's shared object included. */
        bool countAllocations = true;

        /** Gives a fresh instance something to play before it is prepared (an instrument
            through a saved state, say); nothing when empty. */
        std::function<void (juce::AudioPluginInstance&)> load;

        /** How long the message loop runs after a load, a state change or a preparation, for
            the plug-in's asynchronous work. */
        int settleMs = 200;

        /** Instances made and released by the repetition check. */
        int repetitions = 12;

        /** Seeds of the randomised state round trips on the default sound, fixed so that a
            failure comes back. */
        std::vector<juce::int64> randomSeeds { 1, 42, 20240611 };

        /** Two instruments, A (0) and B (1), for the check that a restored state keeps its
            instrument's library record; the check fails when any of them is missing. */
        struct Instruments
        {
            /** Makes the instrument the instance's own, as its user switches instruments. */
            std::function<void (juce::AudioPluginInstance&, int instrument)> load;
            /** The library record the instance holds now (as text: file and id). */
            std::function<juce::String (juce::AudioPluginInstance&)> recordOf;
            /** A's record and B's. */
            juce::StringArray records;
        } instruments;
    };

    class HostChecks
    {
    public:
        explicit HostChecks (PluginFactory factory, HostCheckOptions options = {});

        /** A fresh instance, loaded and prepared at the rate and block size; fails the test and
            returns null when the factory gives none. */
        std::unique_ptr<juce::AudioPluginInstance> makePrepared (double sampleRate = 44100.0, int blockSize = 512);

        /** Makes and releases instances again and again, some prepared and played, some never
            prepared, and two alive at once. */
        void createAndReleaseRepeatedly();

        /** Prepares at 44.1, 48 and 96 kHz with blocks of 1, 64, 512 and 4096 samples, plays at
            each, then plays blocks shorter than prepared; the output is finite and not silent,
            and nothing is allocated while playing. */
        void prepareAtEveryRateAndBlockSize();

        /** Notes in, finite output that is not silent while they sound, silence long after. */
        void rendersNotes();

        /** Moves every host parameter over its whole range while playing: output stays
            finite, nothing is allocated. */
        void automateEveryParameter();

        /** Saves the state of a changed instance, loads it into a fresh one and compares the
            states and every parameter value. */
        void stateRoundTrip();

        /** A fresh instance with the default sound and every parameter at a random value
            (one round per seed of the options): its state, loaded into a fresh instance,
            gives the same parameter values and the same state. */
        void stateRoundTripWithDefaultSound();

        /** A state taken of a fresh instance before it is ever prepared (untouched, and with
            its parameters changed), then again after it was prepared, played and released:
            with the parameters changed afterwards, the state restores every parameter's value
            into the same instance and into a second fresh one. Hosts take such states for
            undo, comparison and "reset". */
        void stateTakenBeforePreparationRestores();

        /** Every parameter's default is its value in a fresh instance, before and after the
            instance is prepared. */
        void defaultsAreTheValuesOfAFreshInstance();

        /** A state saved with instrument A (chosen after B) and restored in an instance that
            plays B holds A's library record. */
        void restoredStateKeepsItsInstrumentRecord();

        /** Opens the editor in a window on screen, lets it live a while and closes it, three
            times over; the editor has a size. */
        void openAndCloseEditor();

        /** One thread plays while this one changes parameters: output stays finite. */
        void parameterChangesFromAnotherThread();

        /** Runs every check above. */
        void runAll();

    private:
        void settle() const;

        /** As a host reopens a session: a new instance gets the state, then is prepared; null
            when the factory gives none. */
        std::unique_ptr<juce::AudioPluginInstance> restoredFrom (const juce::MemoryBlock& state);

        PluginFactory factory;
        HostCheckOptions options;
    };

    /** The state block the framework's VST3 host expects for a plug-in whose own (component)
        state is the given block, as the plug-in's getStateInformation makes it. */
    juce::MemoryBlock vst3HostStateFor (const juce::MemoryBlock& componentState);

    /** The plug-in's own (component) state inside a state block of the framework's VST3 host;
        any other block as it is. */
    juce::MemoryBlock componentStateOf (const juce::MemoryBlock& state);

    /** A factory that loads the bundle through the framework's VST3 hosting. */
    PluginFactory vst3BundleFactory (const juce::File& bundle);
}
