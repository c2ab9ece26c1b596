#pragma once

// Plays a MIDI sequence through one processor off-line, as fast as the processor allows, into
// a stereo buffer, then normalises it to a peak of 0.9, fades out its last half second and
// writes it as Ogg Vorbis (".ogg") or 16-bit WAV (any other extension).
//
// process() prepares on the message thread and starts the render thread; the end reaches the
// listeners on the message thread. A subclass owns the processor, loads its preset and may
// hold the render thread back until the processor is ready (preProcessAudio).
//
// Safety: a render is at most ten minutes long (the cut is logged); a silent render is written
// silent, and samples that are not finite are written as silence; the file is written to a
// temporary file beside the target and renamed over it only when complete, so a failed render
// leaves an earlier preview as it was.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class AudioProcessorRenderer : public juce::Thread,
                               private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void audioFinishedRendering (bool success) = 0;
    };

    /** Stopped, at 0, 120 beats per minute, 4/4. */
    class DefaultPlayhead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override;
    };

    static constexpr double maxRenderSeconds = 600.0;

    explicit AudioProcessorRenderer (juce::AudioProcessor& processorToRender);
    ~AudioProcessorRenderer() override;

    /** Message thread. The sequence's time stamps are seconds. True when the render thread
        started; the listeners then hear the end. False (nothing started) for another thread,
        an invalid output path or sample rate, or a preset that does not load. */
    bool process (double sampleRate, const juce::MidiMessageSequence& sequence, const juce::String& outputFile);

    /** Fills the render's MIDI at sample positions; an empty sequence (or one ending at 0)
        plays the default note: note 48 from sample 1000 for eight seconds. */
    void setMidiInput (const juce::MidiMessageSequence& sequence, double sampleRate);
    void setMidiInputWithDefault (double sampleRate);

    /** Feeds the processor the buffer block by block with the MIDI of each block. */
    void processAudioInChunks (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    void addListener (Listener* l)                      { listeners.add (l); }
    void removeListener (Listener* l)                   { listeners.remove (l); }

    /** The file a request for this path writes: its folder and name, the format's extension. */
    static juce::File getTargetFile (const juce::String& outputFile);

    /** Whether the path asks for Ogg Vorbis (extension ".ogg", any case). */
    static bool wantsOggVorbis (const juce::String& outputFile);

    const juce::AudioBuffer<float>& getRenderedAudio() const noexcept    { return buffer; }
    const juce::MidiBuffer& getRenderMidi() const noexcept              { return midi; }
    int getBlockSize() const noexcept                                   { return blockSize; }

protected:
    /** Render thread, before processing: false ends the render as failed. */
    virtual bool preProcessAudio (juce::AudioBuffer<float>&, juce::MidiBuffer&)  { return true; }
    virtual void processAudio (juce::AudioBuffer<float>& b, juce::MidiBuffer& m) { processAudioInChunks (b, m); }

    /** Message thread, from process(): loads the preset into the processor. */
    virtual bool loadProcessorState() = 0;

    /** Message thread, after the render: normalises, fades and writes the file. */
    virtual bool saveAudioToFile();

    void run() override;
    void handleAsyncUpdate() override;

    juce::AudioProcessor& processor;
    juce::FileLogger& logger;

private:
    juce::String outputFile;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    DefaultPlayhead playhead;
    int blockSize = 1024;
    std::atomic<bool> succeeded { false };
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (AudioProcessorRenderer)
};
