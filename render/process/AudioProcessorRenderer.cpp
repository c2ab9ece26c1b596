/*
 * Turns a MIDI sequence into a finished audio file in three stages. process() runs on the message
 * thread: it checks the request, fills the MIDI, sizes the buffer from it, prepares the processor
 * and starts the thread. run() then overwrites the buffer in place with the processor's output and
 * posts an async update, which brings handleAsyncUpdate() back to the message thread to save the
 * file and call the listeners. The buffer and the MIDI have no lock of their own: they rely on
 * this order, with the message thread using them before the thread starts and after the update
 * arrives.
 */
#include "render/process/AudioProcessorRenderer.h"

#include "plugin/dsp/MidiOperations.h"
#include "plugin/dsp/NonFinite.h"
#include "render/process/BackgroundPreviewRenderLog.h"
#include "platform/KVWorkFile.h"

#include <cmath>

juce::Optional<juce::AudioPlayHead::PositionInfo> AudioProcessorRenderer::DefaultPlayhead::getPosition() const
{
    // The answer is the same for each block: the position does not advance as the render does.
    PositionInfo info;
    info.setBpm (120.0);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setTimeInSamples (0);
    info.setTimeInSeconds (0.0);
    info.setPpqPosition (0.0);
    info.setIsPlaying (false);
    return info;
}

//==============================================================================
AudioProcessorRenderer::AudioProcessorRenderer (juce::AudioProcessor& processorToRender)
    : juce::Thread ("AudioProcessorRenderer Audio Thread"),
      processor (processorToRender),
      logger (BackgroundPreviewRenderLog::getLogger())
{
}

AudioProcessorRenderer::~AudioProcessorRenderer()
{
    // The render thread looks at its exit flag between blocks.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
    // This comes after the thread has ended, because run() posts the update as its last step and
    // an earlier cancel could miss it.
    cancelPendingUpdate();
}

bool AudioProcessorRenderer::wantsOggVorbis (const juce::String& path)
{
    return juce::File::createFileWithoutCheckingPath (path).getFileExtension().equalsIgnoreCase (".ogg");
}

juce::File AudioProcessorRenderer::getTargetFile (const juce::String& path)
{
    // The last extension is replaced, not kept: "/a/kick.aif" and "/a/kick" both give
    // "/a/kick.wav", and "/a/kick.OGG" gives "/a/kick.ogg".
    const auto requested = juce::File::createFileWithoutCheckingPath (path);
    return requested.getParentDirectory().getChildFile (requested.getFileNameWithoutExtension()
                                                        + (wantsOggVorbis (path) ? ".ogg" : ".wav"));
}

bool AudioProcessorRenderer::process (double sampleRate, const juce::MidiMessageSequence& sequence, const juce::String& path)
{
    logger.logMessage ("starting to process...");

    if (! juce::MessageManager::existsAndIsCurrentThread())
        return false;

    // A path ending in a separator has no file name, and getTargetFile() needs one to build the
    // target from.
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path)
        || juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension().isEmpty())
    {
        logger.logMessage ("output file is invalid: " + path);
        return false;
    }

    // The rate sizes the render buffer: a rate from a broken request must not.
    if (! std::isfinite (sampleRate) || sampleRate < 8000.0 || sampleRate > 768000.0)
    {
        logger.logMessage ("sample rate is invalid: " + juce::String (sampleRate));
        return false;
    }

    outputFile = path;
    setMidiInput (sequence, sampleRate);

    const int lastPosition = midi.isEmpty() ? 0 : midi.getLastEventTime();
    // The extra sample puts the last event inside the buffer. The default notes at 48000 end at
    // sample 385000, so the buffer holds 385001. No tail is added: the render stops at the last
    // event, whatever still sounds there.
    buffer.setSize (2, lastPosition + 1);
    buffer.clear();

    processor.releaseResources();
    processor.setPlayHead (&playhead);
    // The block size promised here is the upper limit that processAudioInChunks() keeps to.
    processor.setPlayConfigDetails (processor.getTotalNumInputChannels(), 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    if (! loadProcessorState())
    {
        logger.logMessage ("could not load state");
        return false;
    }

    return startThread (juce::Thread::Priority::low);
}

void AudioProcessorRenderer::setMidiInput (const juce::MidiMessageSequence& sequence, double sampleRate)
{
    logger.logMessage ("processing input midi with " + juce::String (sequence.getNumEvents())
                       + " events with the last sample timestamp at " + juce::String (sequence.getEndTime()));

    // Events that all sit at 0 would give a render of a single sample, so they are replaced by the
    // default notes as well.
    if (sequence.getNumEvents() == 0 || sequence.getEndTime() <= 0.0)
    {
        logger.logMessage ("using default midi");
        setMidiInputWithDefault (sampleRate);
        return;
    }

    midi.clear();
    // At 768000, the highest rate process() accepts, this is 460800000, which still fits the int
    // positions used below.
    const double maxPosition = maxRenderSeconds * sampleRate;
    bool capped = false;

    for (const auto* event : sequence)
    {
        // Seconds become samples, so 1.5 s at 44100 is 66150; a negative time is moved to 0.
        const double position = juce::jmax (0.0, event->message.getTimeStamp() * sampleRate);

        if (position > maxPosition)
        {
            // The event is dropped, not moved to the limit, so the render ends at the last event
            // that was kept: with events at 1 s and 700 s it ends at 1 s.
            capped = true;
            continue;
        }

        midi.addEvent (event->message, (int) position);
    }

    if (capped)
        logger.logMessage ("render length capped at " + juce::String (maxRenderSeconds) + " seconds");
}

void AudioProcessorRenderer::setMidiInputWithDefault (double sampleRate)
{
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOn (1, 48, 0.88f), 1000);
    midi.addEvent (juce::MidiMessage::noteOff (1, 48, 0.88f), (int) (sampleRate * 8.0 + 1000.0));
}

void AudioProcessorRenderer::run()
{
    succeeded.store (false);

    if (! preProcessAudio (buffer, midi))
    {
        logger.logMessage ("pre process audio failed");
    }
    else
    {
        // The lock is taken after preProcessAudio(), so other threads can have it while that
        // waits, and is then held for the whole render.
        const juce::ScopedLock sl (processor.getCallbackLock());
        processAudio (buffer, midi);
        // An exit request cuts the block loop short, and a partial buffer must not be saved.
        succeeded.store (! threadShouldExit());
    }

    // This is posted after a failure too, so the listeners hear an end either way.
    triggerAsyncUpdate();
}

void AudioProcessorRenderer::processAudioInChunks (juce::AudioBuffer<float>& whole, juce::MidiBuffer& events)
{
    const int numChannels = whole.getNumChannels();
    juce::AudioBuffer<float> work (numChannels, blockSize);
    juce::MidiBuffer workMidi;
    int steps = 0;

    for (int start = 0; start < whole.getNumSamples() && ! threadShouldExit(); start += blockSize)
    {
        // The last block may be shorter: 385001 samples make 375 full blocks of 1024 and one of
        // 1001.
        const int length = juce::jmin (blockSize, whole.getNumSamples() - start);
        // The last argument keeps the memory already allocated, so the shorter last block needs no
        // new allocation.
        work.setSize (numChannels, length, false, false, true);

        // What the buffer already holds is the processor's input: silence, unless
        // preProcessAudio() wrote something there.
        for (int c = 0; c < numChannels; ++c)
            work.copyFrom (c, 0, whole, c, start, length);

        workMidi.clear();
        MidiOperations::copyMidiBuffer (events, workMidi, start, length);
        processor.processBlock (work, workMidi);

        for (int c = 0; c < numChannels; ++c)
            whole.copyFrom (c, start, work, c, 0, length);

        ++steps;
    }

    logger.logMessage ("processed " + juce::String (steps) + " buffers");
}

void AudioProcessorRenderer::handleAsyncUpdate()
{
    // The file is not touched unless the render succeeded.
    const bool success = succeeded.load() && saveAudioToFile();

    if (! success)
        logger.logMessage ("rendering was not successful");

    listeners.call ([success] (Listener& l) { l.audioFinishedRendering (success); });
}

bool AudioProcessorRenderer::saveAudioToFile()
{
    logger.logMessage ("writing to file...");

    const bool ogg = wantsOggVorbis (outputFile);
    const auto target = getTargetFile (outputFile);
    const int numSamples = buffer.getNumSamples();

    // A processor that produced NaN or infinity would poison the gain and the file.
    const auto nonFinite = DSP::silenceNonFinite (buffer);

    if (nonFinite > 0)
        logger.logMessage ("replaced " + juce::String (nonFinite) + " samples that were not finite by silence");

    // This is the largest absolute sample over both channels, so a single gain keeps their
    // balance: a peak of 0.45 gives a gain of 2.
    const float peak = buffer.getMagnitude (0, numSamples);
    logger.logMessage ("rendered audio magnitude: " + juce::String (peak));
    logger.logMessage ("rendered audio length: " + juce::String (numSamples));
    logger.logMessage ("rendered sample rate: " + juce::String (processor.getSampleRate()));

    // A silent render stays silent: there is no gain that brings silence to 0.9.
    if (peak > 0.0f)
        buffer.applyGain (0.9f / peak);

    // Half a second is 24000 samples at 48000; a shorter render fades over its whole length.
    const int fadeLength = juce::jmin (numSamples, (int) (processor.getSampleRate() * 0.5));

    if (fadeLength > 0)
        buffer.applyGainRamp (numSamples - fadeLength, fadeLength, 1.0f, 0.0f);

    logger.logMessage ("saving to file: " + target.getFullPathName());

    // The target is replaced only by a complete file.
    KVWorkFile temporary (target);
    std::unique_ptr<juce::AudioFormat> format;

    if (ogg)
        format = std::make_unique<juce::OggVorbisAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile(), 16384);
    std::unique_ptr<juce::AudioFormatWriter> writer;

    if (stream->openedOk())
        writer.reset (format->createWriterFor (stream.get(), processor.getSampleRate(),
                                               (unsigned int) buffer.getNumChannels(), 16, {}, -1));

    // This covers both a file that did not open and a format that refused the settings; the stream
    // is still owned here and is freed on return.
    if (writer == nullptr)
    {
        logger.logMessage ("could not create audio file write");
        return false;
    }

    stream.release();   // the writer owns it now

    const bool written = writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    // Deleting the writer completes the file and closes its stream, which has to happen before the
    // file is renamed.
    writer.reset();

    if (! written || ! temporary.replaceTarget())
    {
        logger.logMessage ("failed to write audio to file");
        return false;
    }

    logger.logMessage ("finished writing to file");
    return true;
}
