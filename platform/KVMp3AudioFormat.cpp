#include "platform/KVMp3AudioFormat.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <mutex>
#include <vector>

namespace
{
    const int mp3SampleRates[] = { 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000 };

    void initialiseLibrary()
    {
        // Needed once per process by libraries older than 1.27; a no-op for newer ones.
        static std::once_flag once;
        std::call_once (once, [] { mpg123_init(); });
    }

    /** Decodes one MP3 stream with its own mpg123 handle, fed from the reader's input stream. */
    class Mp3Reader : public juce::AudioFormatReader
    {
    public:
        explicit Mp3Reader (juce::InputStream* source)
            : juce::AudioFormatReader (source, KVMp3AudioFormat::formatName)
        {
            initialiseLibrary();
            handle = mpg123_new (nullptr, nullptr);

            if (handle != nullptr)
                open();
        }

        ~Mp3Reader() override
        {
            if (handle != nullptr)
            {
                mpg123_close (handle);
                mpg123_delete (handle);
            }
        }

        bool isOpen() const noexcept { return opened; }

        /** The stream goes back to the caller instead of being deleted with the reader. */
        void releaseInput() noexcept { input = nullptr; }

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override
        {
            clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer,
                                               startSampleInFile, numSamples, lengthInSamples);

            if (numSamples <= 0)
                return true;

            if (startSampleInFile != position)
            {
                if (mpg123_seek (handle, (off_t) startSampleInFile, SEEK_SET) < 0)
                {
                    clear (destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);
                    position = -1;
                    return false;
                }

                position = startSampleInFile;
            }

            const int channels = (int) numChannels;
            // A read that gives nothing but a format notice is retried; one that gives nothing
            // again and again means the decoder is stuck, and the rest is silence.
            int emptyReads = 0;

            while (numSamples > 0)
            {
                const int wanted = juce::jmin (numSamples, blockFrames);
                size_t done = 0;
                const int result = mpg123_read (handle, scratch.data(),
                                                (size_t) wanted * (size_t) channels * sizeof (float), &done);
                const int frames = juce::jmin (wanted, (int) (done / ((size_t) channels * sizeof (float))));

                copyOut (destChannels, numDestChannels, startOffsetInDestBuffer, frames);
                startOffsetInDestBuffer += frames;
                numSamples -= frames;
                position += frames;

                if (frames > 0)
                    emptyReads = 0;
                else if ((result != MPG123_OK && result != MPG123_NEW_FORMAT) || ++emptyReads > 8)
                    break;
            }

            // Past the last frame mpg123 can decode (a cut-off or damaged stream): silence.
            clear (destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);
            return true;
        }

    private:
        static constexpr int blockFrames = 4096;

        void open()
        {
            mpg123_param (handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);

            // Only float output is asked for, so mpg123 converts rather than picking an
            // integer encoding.
            mpg123_format_none (handle);

            for (auto rate : mp3SampleRates)
                mpg123_format (handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

            if (mpg123_replace_reader_handle (handle, readFrom, seekIn, nullptr) != MPG123_OK
                 || mpg123_open_handle (handle, input) != MPG123_OK)
                return;

            long rate = 0;
            int channels = 0, encoding = 0;

            if (mpg123_getformat (handle, &rate, &channels, &encoding) != MPG123_OK
                 || rate <= 0 || channels < 1 || channels > 2 || encoding != MPG123_ENC_FLOAT_32)
                return;

            // The first frame's format holds for the whole stream: a later frame with another
            // channel count or rate is converted to it, so the reader's buffers always fit.
            mpg123_format_none (handle);

            if (mpg123_format (handle, rate, channels, MPG123_ENC_FLOAT_32) != MPG123_OK)
                return;

            // Scanning reads every frame header, which gives the exact length; a stream that
            // cannot seek keeps mpg123's estimate.
            mpg123_scan (handle);
            const auto frames = (juce::int64) mpg123_length (handle);

            if (frames < 0)
                return;

            sampleRate = (double) rate;
            numChannels = (unsigned int) channels;
            bitsPerSample = 32;
            usesFloatingPointData = true;
            lengthInSamples = frames;
            scratch.resize ((size_t) (blockFrames * channels));
            position = 0;
            opened = true;
        }

        void copyOut (int* const* destChannels, int numDestChannels, int offset, int frames)
        {
            const int channels = (int) numChannels;

            for (int c = 0; c < numDestChannels; ++c)
            {
                auto* dest = reinterpret_cast<float*> (destChannels[c]);

                if (dest == nullptr)
                    continue;

                dest += offset;

                if (c >= channels)
                {
                    std::fill (dest, dest + frames, 0.0f);
                    continue;
                }

                for (int i = 0; i < frames; ++i)
                {
                    // A damaged frame must not carry a value that is not a number into the sampler.
                    const float value = scratch[(size_t) (i * channels + c)];
                    dest[i] = std::isfinite (value) ? value : 0.0f;
                }
            }
        }

        static void clear (int* const* destChannels, int numDestChannels, int offset, int frames)
        {
            if (frames <= 0)
                return;

            for (int c = 0; c < numDestChannels; ++c)
                if (destChannels[c] != nullptr)
                    juce::zeromem (destChannels[c] + offset, sizeof (float) * (size_t) frames);
        }

        static mpg123_ssize_t readFrom (void* stream, void* buffer, size_t bytes)
        {
            const auto wanted = (int) juce::jmin (bytes, (size_t) (1 << 30));
            return (mpg123_ssize_t) juce::jmax (0, static_cast<juce::InputStream*> (stream)->read (buffer, wanted));
        }

        static off_t seekIn (void* stream, off_t offset, int whence)
        {
            auto& in = *static_cast<juce::InputStream*> (stream);
            juce::int64 target = offset;

            if (whence == SEEK_CUR)
                target += in.getPosition();
            else if (whence == SEEK_END)
            {
                const auto total = in.getTotalLength();

                if (total < 0)
                    return -1;

                target += total;
            }
            else if (whence != SEEK_SET)
                return -1;

            if (target < 0 || ! in.setPosition (target))
                return -1;

            return (off_t) in.getPosition();
        }

        mpg123_handle* handle = nullptr;
        bool opened = false;
        juce::int64 position = -1;
        std::vector<float> scratch;

        JUCE_DECLARE_NON_COPYABLE (Mp3Reader)
    };
}

KVMp3AudioFormat::KVMp3AudioFormat()
    : juce::AudioFormat (formatName, ".mp3")
{
}

KVMp3AudioFormat::~KVMp3AudioFormat() = default;

juce::Array<int> KVMp3AudioFormat::getPossibleSampleRates()
{
    return juce::Array<int> (mp3SampleRates, (int) std::size (mp3SampleRates));
}

juce::Array<int> KVMp3AudioFormat::getPossibleBitDepths()
{
    return { 32 };
}

juce::AudioFormatReader* KVMp3AudioFormat::createReaderFor (juce::InputStream* sourceStream,
                                                            bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    auto reader = std::make_unique<Mp3Reader> (sourceStream);

    if (reader->isOpen())
        return reader.release();

    if (! deleteStreamIfOpeningFails)
        reader->releaseInput();

    return nullptr;
}

juce::AudioFormatWriter* KVMp3AudioFormat::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                            const juce::StringPairArray&, int)
{
    return nullptr;
}
