#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>
#include <memory>

/**
    The one way in for audio from outside the program: files dropped on the sampler or
    imported, the samples an SFZ file names, impulse responses, previews (local, cached and
    streamed) and library files.

    The framework's readers believe their headers: a chunk is allocated at the size it claims,
    a frame size of zero is divided by, channel counts, rates and lengths are multiplied into
    buffer sizes and positions. So before a reader is handed out, and so before any audio is
    read from it:
    - the chunks of a RIFF/RF64 WAVE or FORM AIFF/AIFC container must fit in the bytes there
      are (checked before the framework parses the header);
    - the reader's channels (1 to maxChannels), rate (above 0, at most maxSampleRate) and bits
      per sample must be ones its decoder can work with: for WAV and AIFF containers 8, 16, 24
      or 32 (64 for floating-point data), so a frame is at least a byte; 1 to 64 for the
      compressed formats;
    - its length must lie within maxFrames and maxValues (frames times channels), fit in the
      bytes there are (for WAV and AIFF at the frame size; for compressed formats at no more
      than maxFramesPerCompressedByte frames a byte), and a WAV or AIFF file that claims any
      frames must hold a sound data chunk.
    A stream whose length is unknown is checked for everything but what needs its length.

    The formats are the framework's WAV, AIFF, FLAC and Ogg Vorbis, and MP3 through libmpg123;
    a format registered later goes through the same checks.

    | what it bounds   | bound                                                  | test row                                                     |
    |------------------|--------------------------------------------------------|--------------------------------------------------------------|
    | chunks           | every chunk within the bytes there are                 | SampleFileReader.RefusesDamagedAndHugeHeadersBeforeReadingAudio |
    | frame size       | a frame of at least a byte                             | UntrustedPreviewAudioDeathTest.AFileWithAZeroFrameSizeIs...  |
    | channels, rate   | 1 to maxChannels, above 0 up to maxSampleRate          | SampleFileReader.RefusesDamagedAndHugeHeadersBeforeReadingAudio |
    | frames, values   | maxFrames, maxValues, and what the bytes can hold      | SampleFileReader.ReadsOnlyTheAudioThatIsThere                |
    | a file cut short | its audio and silence, or a clear error                | SampleFileReader.AFileCutShortGivesItsAudioAndSilenceOrAClearError |
    | raw bytes        | fuzzed under ASan and UBSan                            | fuzz_audio_import, fuzz_sample_wavedata (tests/fuzz)         |
*/
/** What KVSafeAudioFile lets a reader claim. */
struct KVSafeAudioFileLimits
{
    int maxChannels = 32;
    double maxSampleRate = 768000.0;
    juce::int64 maxFrames = std::numeric_limits<juce::int64>::max();
    /** Frames times channels: lowered where the whole audio is held in memory. */
    juce::int64 maxValues = std::numeric_limits<juce::int64>::max();
};

class KVSafeAudioFile
{
public:
    using Limits = KVSafeAudioFileLimits;

    /** No compressed format packs more frames than this into one byte of its file, even for
        silence. */
    static constexpr juce::int64 maxFramesPerCompressedByte = 4096;

    KVSafeAudioFile();

    /** A reader for the file by the formats that take its extension, or null with the reason
        in error: the file is missing, its header is damaged, no format reads it, or what the
        header claims cannot be true. */
    std::unique_ptr<juce::AudioFormatReader> createReaderFor (const juce::File& file, juce::String& error,
                                                              const Limits& limits = {});

    /** A reader for a stream that can seek (the reader then owns it; a refused stream is
        deleted), trying the format of the extension first (it may be empty), then every other;
        null with the reason in error. */
    std::unique_ptr<juce::AudioFormatReader> createReaderFor (std::unique_ptr<juce::InputStream> stream,
                                                              const juce::String& extension, juce::String& error,
                                                              const Limits& limits = {});

    /** Adds a format whose readers then go through the same checks. */
    void registerFormat (std::unique_ptr<juce::AudioFormat> format, bool makeDefault);

    /** The formats, for their names, extensions and wildcards (readers come from this door). */
    const juce::AudioFormatManager& getFormats() const noexcept    { return formats; }

private:
    juce::AudioFormatManager formats;

    JUCE_DECLARE_NON_COPYABLE (KVSafeAudioFile)
};
