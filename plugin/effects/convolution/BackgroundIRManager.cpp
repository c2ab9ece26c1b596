/*
 * Runs the slow preparation of an impulse response as pool jobs and brings the results back to the
 * processor. A load or resample job works on a preset of its own and passes it to deliver, which
 * parks it under a lock and wakes handleAsyncUpdate on the message thread. There a current result
 * goes to setCurrentPreset, which in turn asks for the next resample or render. Render jobs skip
 * that path and feed the engine directly. Generation numbers, taken when a job is created, decide
 * whether a late result still counts.
 */
#include "plugin/effects/convolution/BackgroundIRManager.h"

#include "plugin/effects/convolution/ConvolutionReverbProcessor.h"
#include "plugin/effects/convolution/EnvelopeProcessor.h"
#include "plugin/effects/convolution/Resampler.h"

namespace
{
    class LoadIRThreadJob : public juce::ThreadPoolJob, private IRPreset::ExitChecker
    {
    public:
        // Building the ticket from h counts this job as unfinished from construction, before the
        // pool has seen it.
        LoadIRThreadJob (BackgroundIRManager::PresetHandBack& h, juce::String p, uint64_t g)
            : ThreadPoolJob ("Convolution Reverb Load IR Sample Job"), ticket (h), path (std::move (p)), generation (g) {}

        JobStatus runJob() override
        {
            auto preset = std::make_unique<IRPreset>();

            // A failed or stopped load delivers nothing, so the current preset stays; the ticket's
            // destructor still wakes the hand-back.
            if (! preset->loadIRSample (path, this))
                return jobHasFinished;

            // Every response reaches the engine at the same peak level.
            auto samples = preset->getSampleBuffer();
            // One peak is taken over all channels, so a single gain keeps their balance. A peak of
            // 0.5 gives 0.95 / 0.5 = 1.9; silence is left alone, which avoids dividing by zero.
            const float peak = samples.getMagnitude (0, samples.getNumSamples());

            if (peak > 0.0f)
                samples.applyGain (juce::jlimit (0.0f, 100000.0f, 0.95f / peak));

            preset->setIRSampleData (samples, preset->getIRSampleRate());
            ticket.get().deliver (std::move (preset), generation, ticket);
            return jobHasFinished;
        }

    private:
        bool shouldExitPresetLoading() const override { return const_cast<LoadIRThreadJob*> (this)->shouldExit(); }

        BackgroundIRManager::PresetHandBack::Ticket ticket;
        juce::String path;
        uint64_t generation;
    };

    class ResampleJob : public juce::ThreadPoolJob, private Resampler
    {
    public:
        ResampleJob (BackgroundIRManager::PresetHandBack& h, unsigned long rate, const IRPreset& preset, uint64_t g)
            : ThreadPoolJob ("Convolution Reverb Resample IR Job"), ticket (h), targetRate (rate), copy (preset), generation (g) {}

        JobStatus runJob() override
        {
            const auto sourceRate = (unsigned long) copy.getIRSampleRate();

            // Rates are compared as whole hertz. Without this early return, a preset already at
            // the target rate would be delivered again for nothing.
            if (targetRate == 0 || ! copy.isIRSampleValid() || sourceRate == targetRate)
                return jobHasFinished;

            juce::AudioBuffer<float> converted;

            if (resample (converted, copy.getSampleBuffer(), sourceRate, targetRate))
            {
                // The new samples and their rate are set together on the job's own copy, so crop,
                // reversal and envelope settings travel along with it.
                copy.setIRSampleData (converted, (double) targetRate);
                ticket.get().deliver (std::make_unique<IRPreset> (copy), generation, ticket);
            }

            return jobHasFinished;
        }

    private:
        // A removed job stops between channels; its result would be dropped anyway.
        bool shouldStop() const override { return const_cast<ResampleJob*> (this)->shouldExit(); }

        BackgroundIRManager::PresetHandBack::Ticket ticket;
        unsigned long targetRate;
        IRPreset copy;
        uint64_t generation;
    };

    class RenderIRThreadJob : public juce::ThreadPoolJob
    {
    public:
        RenderIRThreadJob (const IRPreset& preset, std::weak_ptr<ZeroDelayConvolution> e, uint64_t g)
            : ThreadPoolJob ("Convolution Reverb Render IR Job"), copy (preset), engine (std::move (e)), generation (g) {}

        JobStatus runJob() override
        {
            const auto& source = copy.getSampleBuffer();
            const int n = source.getNumSamples();
            // Crop points are fractions of the length: with 48000 samples, 0.25 and 0.75 give a =
            // 12000 and b = 36000, so 24000 samples are rendered.
            const int a = (int) (copy.getStartPoint() * (float) n), b = (int) (copy.getEndPoint() * (float) n);

            // An empty crop keeps the convolver the engine has.
            if (a >= b || a < 0 || b > n)
                return jobHasFinished;

            juce::AudioBuffer<float> ir (source.getNumChannels(), b - a);

            for (int c = 0; c < ir.getNumChannels(); ++c)
                ir.copyFrom (c, 0, source, c, a, b - a);

            if (shouldExit())
                return jobHasFinished;

            // Reversal comes after the crop and before the envelope: the crop points refer to the
            // original direction, while the envelope shapes the sound as it will be heard.
            if (copy.isReversed())
                ir.reverse (0, ir.getNumSamples());

            if (shouldExit())
                return jobHasFinished;

            EnvelopeProcessor envelope;
            envelope.setCurveType (EnvelopeProcessor::quadraticBezier);
            envelope.applyEnvelopeToBuffer (ir, copy.getAmplitudeEnvelopeControlPoints());

            if (shouldExit())
                return jobHasFinished;

            // Locking keeps the engine alive for the length of the call; if it is already gone,
            // the rendered response is simply discarded.
            if (auto target = engine.lock())
                target->loadConvolutionData (ir, copy.getIRSampleRate(), generation);

            return jobHasFinished;
        }

    private:
        IRPreset copy;
        std::weak_ptr<ZeroDelayConvolution> engine;
        uint64_t generation;
    };
}

//==============================================================================
BackgroundIRManager::JobRunner::JobRunner() = default;

BackgroundIRManager::JobRunner::~JobRunner()
{
    // Every job stops at its next check; none is killed.
    pool.removeAllJobs (true, -1);
}

void BackgroundIRManager::JobRunner::replaceJobsWith (juce::ThreadPoolJob* job)
{
    // The wait ends after 20 ms even if an old job is still running, so old and new may overlap
    // briefly. The generation checks, not this call, keep a late result out.
    pool.removeAllJobs (true, 20);
    pool.addJob (job, true);
}

void BackgroundIRManager::PresetHandBack::deliver (std::unique_ptr<IRPreset> preset, uint64_t generation, Ticket& ticket)
{
    {
        std::lock_guard<std::mutex> guard (lock);
        // The result must be stored before the ticket is counted out. In the other order isBusy
        // could find neither a job nor a result and let a render of the outgoing preset start.
        pending = std::move (preset);
        pendingGeneration = generation;
    }

    ticket.done();
    triggerAsyncUpdate();
}

bool BackgroundIRManager::PresetHandBack::isBusy()
{
    // The count is read before the pending result, mirroring deliver: once the count has dropped
    // to zero, the result is already visible below.
    if (unfinished.load() > 0)
        return true;

    std::lock_guard<std::mutex> guard (lock);
    return pending != nullptr;
}

void BackgroundIRManager::PresetHandBack::handleAsyncUpdate()
{
    std::unique_ptr<IRPreset> preset;
    uint64_t generation = 0;
    {
        // The lock covers only the move. setCurrentPreset below can reach isBusy through renderIR,
        // which takes the same non-recursive mutex and would deadlock.
        std::lock_guard<std::mutex> guard (lock);
        preset = std::move (pending);
        generation = pendingGeneration;
    }

    // A job started before a newer preset was asked for never replaces it.
    if (preset != nullptr && generation == processor.getPresetGeneration())
    {
        // Ownership passes to the processor. The empty file marks a preset that was not read from
        // a preset file.
        processor.setCurrentPreset (preset.release(), juce::File());
        return;
    }

    // Nothing (or nothing current) came back: a render skipped while the job ran is made now
    // that no job runs, or the engine would stay without the response.
    auto& jobs = processor.getBackgroundIRManager();
    // If another load or resample has been counted in meanwhile, its own hand-back will come
    // through here later.
    if (! jobs.isLoading() && ! jobs.isResampling())
        processor.renderIRAndLoadIntoConvolver();
}

//==============================================================================
BackgroundIRManager::BackgroundIRManager (ConvolutionReverbProcessor& p)
    : processor (p),
      fileLoader (std::make_unique<PresetHandBack> (p)),
      resampler (std::make_unique<PresetHandBack> (p)),
      renderer (std::make_unique<JobRunner>())
{
}

BackgroundIRManager::~BackgroundIRManager()
{
    // All three pools are asked to stop before the first unlimited wait in the resets below, so
    // the others wind down during it.
    renderer->removeAllJobs();
    resampler->runner.removeAllJobs();
    fileLoader->runner.removeAllJobs();
    renderer.reset();
    resampler.reset();
    fileLoader.reset();
}

bool BackgroundIRManager::isLoading() const     { return fileLoader->isBusy(); }
bool BackgroundIRManager::isResampling() const  { return resampler->isBusy(); }
bool BackgroundIRManager::isRendering() const   { return renderer->isRunning(); }

void BackgroundIRManager::loadIR (const juce::String& path)
{
    // Work on the outgoing preset is pointless now. Should the load bring nothing, the hand-back
    // asks for the render again.
    renderer->removeAllJobs();
    resampler->runner.removeAllJobs();
    // A new generation is taken before the job exists, so results of earlier loads and resamples
    // no longer match.
    const auto generation = processor.newPresetGeneration();
    fileLoader->runner.replaceJobsWith (new LoadIRThreadJob (*fileLoader, path, generation));
}

void BackgroundIRManager::resampleIR (unsigned long sampleRate)
{
    const auto& preset = processor.getCurrentPreset();

    if (sampleRate == 0 || (unsigned long) preset.getIRSampleRate() == sampleRate || isLoading())
        return;

    renderer->removeAllJobs();
    // The argument only decides whether there is work to do; the rate to convert to is read from
    // the processor.
    const auto target = (unsigned long) processor.getSampleRate();
    // The generation is read, not raised, because the result is the same preset at another rate.
    resampler->runner.replaceJobsWith (new ResampleJob (*resampler, target, preset, processor.getPresetGeneration()));
}

void BackgroundIRManager::renderIR()
{
    if (isLoading() || isResampling())
        return;

    // The job copies the preset here, on the calling thread, so later edits cannot change it
    // during the render.
    renderer->replaceJobsWith (new RenderIRThreadJob (processor.getCurrentPreset(), processor.getEngine(),
                                                      processor.newRenderGeneration()));
}
