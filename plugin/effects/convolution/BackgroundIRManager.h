#pragma once

#include "common/threads/KVJobPool.h"
#include "plugin/effects/convolution/IRPreset.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class ConvolutionReverbProcessor;

/**
    Moves the convolution reverb's slow steps off the message and audio threads: loading an
    audio file as a new preset, resampling the impulse response to the host's rate, and
    rendering the edited response into a new convolver. Each kind of step runs on a pool of
    its own; starting a step removes the waiting and running steps of its kind.

    Loads and resamples hand a new preset back on the message thread. Each carries the
    processor's preset generation from when it started: if a newer preset was asked for
    meanwhile (another load, a preset file, a restored state), the result is dropped. Renders
    work on a copy of the preset, carry a render generation the engine checks, and hold the
    engine only weakly: an engine replaced while they run is never reached.
*/
class BackgroundIRManager
{
public:
    explicit BackgroundIRManager (ConvolutionReverbProcessor& processor);
    ~BackgroundIRManager();

    /** Loads an audio file as a new preset (cancels renders and resamples). */
    void loadIR (const juce::String& path);

    /** Resamples the current preset to the processor's rate, unless that is 0, the preset is
        at that rate already or a load is running (its hand-back resamples). */
    void resampleIR (unsigned long sampleRate);

    /** Renders the current preset into the processor's engine, unless a load or a resample
        is under way (their hand-back renders). */
    void renderIR();

    bool isLoading() const;
    bool isResampling() const;
    bool isRendering() const;

    /** A thread pool whose jobs are all gone before it is (a job is asked to stop, then
        waited for; none is killed). Its threads sleep while it has nothing to do: an idle
        reverb in a host wakes for nothing. */
    class JobRunner
    {
    public:
        JobRunner();
        ~JobRunner();

        bool isRunning() const                   { return pool.getNumJobs() > 0; }
        void replaceJobsWith (juce::ThreadPoolJob* job);
        void removeAllJobs()                     { pool.removeAllJobs (true, 20); }

    private:
        KVJobPool pool { 2, "IR jobs" };
    };

    /** The hand-back of a job that makes a new preset: kept here until the message thread
        takes it. */
    class PresetHandBack : private juce::AsyncUpdater
    {
    public:
        explicit PresetHandBack (ConvolutionReverbProcessor& p) : processor (p) {}
        ~PresetHandBack() override { cancelPendingUpdate(); }

        /** Whether a job of this kind may still hand a preset back: one is counted from its
            creation until its result is pending (or it ends without one), and a pending
            result until the message thread takes it. So a render asked for by the hand-back
            itself is never skipped as "a resample is still under way". */
        bool isBusy();

        /** Counts a job in; its Ticket counts it out once. */
        class Ticket
        {
        public:
            explicit Ticket (PresetHandBack& h) : handBack (h)  { ++handBack.unfinished; }
            /** A job that ends without handing anything back (stopped, or nothing to do)
                still wakes the hand-back, so a render held back while it ran is made. */
            ~Ticket()                                             { if (counted) { done(); handBack.triggerAsyncUpdate(); } }
            void done() noexcept                                  { if (counted) { counted = false; --handBack.unfinished; } }
            PresetHandBack& get() noexcept                        { return handBack; }

        private:
            PresetHandBack& handBack;
            bool counted = true;
        };

        /** Hands the result back and counts the job out in the right order. */
        void deliver (std::unique_ptr<IRPreset> preset, uint64_t generation, Ticket& ticket);

        JobRunner runner;

    private:
        void handleAsyncUpdate() override;

        ConvolutionReverbProcessor& processor;
        std::mutex lock;
        std::unique_ptr<IRPreset> pending;
        uint64_t pendingGeneration = 0;
        std::atomic<int> unfinished { 0 };
    };

private:
    ConvolutionReverbProcessor& processor;
    std::unique_ptr<PresetHandBack> fileLoader, resampler;
    std::unique_ptr<JobRunner> renderer;
};
