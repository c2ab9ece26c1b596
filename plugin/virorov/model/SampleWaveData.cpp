/*
 * Turns audio into base-64 FLAC text and back. Encoding runs the framework's FLAC writer into a
 * memory block and converts the finished block to text. Decoding unpacks the text to bytes and
 * lets libFLAC pull them through callbacks, which share one FlacDecoding object as their client
 * data. The metadata callback checks what the stream announces, the write callback grows the
 * buffer and converts samples, and the first failure noted by either stops the work. decodeFlac
 * then makes the final checks and empties the buffer if one of them fails.
 */
#include "plugin/virorov/model/SampleWaveData.h"

#include "platform/KVBase64.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace KVVirorov
{
namespace SampleWaveData
{
    namespace
    {
        // A FLAC frame holds at most 65535 samples per channel and takes more than one byte,
        // so a stream can never hold more frames than this many per byte of its own.
        constexpr juce::uint64 maxFramesPerStreamByte = 65536;

        // The most frames one sample may hold (an audio buffer counts them in an int).
        constexpr juce::uint64 maxFrames = (juce::uint64) std::numeric_limits<int>::max();

        // First capacity of the decoded audio; it then doubles as frames arrive.
        constexpr int initialCapacity = 65536;

        // State of one decodeFlac call, reached by the callbacks through clientData. The stream
        // bytes and the audio buffer are borrowed and must outlive the decoder.
        struct FlacDecoding
        {
            const juce::uint8* data = nullptr;
            size_t size = 0;
            size_t position = 0;

            juce::uint64 maxValues = 0;

            juce::AudioBuffer<float>* audio = nullptr;
            // Frames allocated in audio, which can exceed framesDecoded until decodeFlac trims the
            // buffer at the end.
            int capacity = 0;
            juce::uint64 framesDecoded = 0;

            bool haveStreamInfo = false;
            int numChannels = 0;
            // Zero means the stream does not announce its length; the limits are then applied to
            // the frames as they arrive.
            juce::uint64 declaredFrames = 0;

            juce::String error;

            void fail (const juce::String& message)
            {
                // Only the first message is kept, since later errors are often just consequences
                // of it.
                if (error.isEmpty())
                    error = message;
            }
        };

        /** Fails unless frames of the stream's channels fit the budget of the sample and the
            density any writer of instrument files stays below. */
        bool checkBudget (FlacDecoding& d, juce::uint64 frames, const char* verb)
        {
            // Callers have already held frames to maxFrames and the channels to 8, so this product
            // stays below 2^34 and cannot overflow.
            const auto values = frames * (juce::uint64) d.numChannels;

            if (values > d.maxValues)
                d.fail ("the FLAC stream " + juce::String (verb) + " " + juce::String ((juce::int64) frames) + " frames of "
                        + juce::String (d.numChannels) + " channels, more than the "
                        + juce::String ((juce::int64) d.maxValues) + " values this sample may still hold");
            else if (values > (juce::uint64) d.size * (juce::uint64) maxValuesPerStreamByte)
                d.fail ("the FLAC stream " + juce::String (verb) + " " + juce::String ((juce::int64) frames) + " frames of "
                        + juce::String (d.numChannels) + " channels, far more than its "
                        + juce::String ((juce::int64) d.size) + " bytes hold in real audio");
            else
                return true;

            return false;
        }

        // libFLAC passes the room in its buffer in bytes and expects the number really copied back
        // in the same variable. The last read may be shorter than asked for; the one after it
        // reports the end.
        FLAC__StreamDecoderReadStatus readCallback (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* clientData)
        {
            auto& d = *static_cast<FlacDecoding*> (clientData);
            const auto available = d.size - d.position;

            if (available == 0)
            {
                *bytes = 0;
                return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
            }

            const auto n = std::min (*bytes, available);
            std::memcpy (buffer, d.data + d.position, n);
            d.position += n;
            *bytes = n;
            return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
        }

        FLAC__bool eofCallback (const FLAC__StreamDecoder*, void* clientData)
        {
            auto& d = *static_cast<FlacDecoding*> (clientData);
            // Must agree with readCallback about where the stream ends, so both compare position
            // with size.
            return d.position >= d.size;
        }

        // This callback cannot return a status, so a refusal is only recorded here; writeCallback
        // sees it and aborts before the first frame is stored.
        void metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* clientData)
        {
            auto& d = *static_cast<FlacDecoding*> (clientData);

            if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
                return;

            const auto& info = metadata->data.stream_info;
            d.haveStreamInfo = true;
            d.numChannels = (int) info.channels;
            d.declaredFrames = info.total_samples;

            // The order matters: the channel and frame counts are bounded first, so that
            // checkBudget can multiply them.
            if (info.channels < 1 || info.channels > 8)
                d.fail ("the FLAC stream has " + juce::String (info.channels) + " channels");
            else if (info.total_samples > maxFrames)
                d.fail ("the FLAC stream announces " + juce::String ((juce::int64) info.total_samples) + " frames, more than a sample may hold");
            else if (info.total_samples > (juce::uint64) d.size * maxFramesPerStreamByte)
                d.fail ("the FLAC stream announces " + juce::String ((juce::int64) info.total_samples)
                        + " frames, more than its " + juce::String ((juce::int64) d.size) + " bytes can hold");
            else
                checkBudget (d, info.total_samples, "announces");
        }

        FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                      const FLAC__int32* const buffer[], void* clientData)
        {
            auto& d = *static_cast<FlacDecoding*> (clientData);

            // Picks up failures recorded by metadataCallback or errorCallback, neither of which
            // can stop the decoder itself.
            if (d.error.isNotEmpty())
                return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;

            if (! d.haveStreamInfo)
            {
                d.fail ("the FLAC stream has no stream information");
                return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
            }

            const auto& header = frame->header;

            // The buffer is laid out for the announced channel count, so a frame with another
            // count would be copied to the wrong place. The depth is taken from each frame, and a
            // depth of 0 would wrap round in the unsigned subtraction used for the scale.
            if ((int) header.channels != d.numChannels || header.bits_per_sample < 1 || header.bits_per_sample > 32)
            {
                d.fail ("a FLAC frame does not match the stream's format");
                return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
            }

            const auto blockSize = (juce::uint64) header.blocksize;
            const auto needed = d.framesDecoded + blockSize;
            // The limit never exceeds maxFrames, because metadataCallback refused larger
            // announcements. That is why the casts to int further down keep their values.
            const auto limit = std::min (d.declaredFrames != 0 ? d.declaredFrames : maxFrames,
                                         (juce::uint64) d.size * maxFramesPerStreamByte);

            if (needed > limit)
            {
                d.fail ("the FLAC stream holds more audio than it announces");
                return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
            }

            // A stream that does not announce its length is held to the budget as it grows.
            if (d.declaredFrames == 0 && ! checkBudget (d, needed, "holds"))
                return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;

            // With 100000 frames announced and blocks of 4096, the first block allocates 65536
            // frames. The seventeenth needs 69632, so the capacity doubles to 131072 and is cut
            // back to 100000.
            if (needed > (juce::uint64) d.capacity)
            {
                auto newCapacity = std::max ((juce::uint64) initialCapacity, (juce::uint64) d.capacity * 2);
                newCapacity = std::min (std::max (newCapacity, needed), limit);
                // The existing content must be kept, as it holds the frames decoded so far.
                d.audio->setSize (d.numChannels, (int) newCapacity, true, false, false);
                d.capacity = (int) newCapacity;
            }

            // Maps full scale to 1: at 16 bits the factor is 2^-15, so -32768 becomes -1.0 and
            // 16384 becomes 0.5.
            const float scale = std::ldexp (1.0f, -(int) (header.bits_per_sample - 1));
            const auto start = (int) d.framesDecoded;

            for (int c = 0; c < d.numChannels; ++c)
            {
                auto* dest = d.audio->getWritePointer (c, start);
                const auto* src = buffer[c];

                for (juce::uint64 i = 0; i < blockSize; ++i)
                    dest[i] = (float) src[i] * scale;
            }

            // Advanced only after every channel is copied, since it is also the write position for
            // the next block.
            d.framesDecoded = needed;
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }

        // libFLAC can resynchronise and carry on after an error, so the message recorded here is
        // what makes decodeFlac fail even if decoding reaches the end.
        void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* clientData)
        {
            auto& d = *static_cast<FlacDecoding*> (clientData);
            d.fail (juce::String ("the FLAC stream is damaged (") + FLAC__StreamDecoderErrorStatusString[status] + ")");
        }

        // Decoders come from libFLAC's own allocation function and must go back through its
        // matching one, not through delete.
        struct DecoderDeleter
        {
            void operator() (FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete (decoder); }
        };
    }

    //==============================================================================
    bool encode (const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample, juce::String& waveData)
    {
        juce::FlacAudioFormat flac;
        juce::MemoryBlock encoded;
        auto stream = std::make_unique<juce::MemoryOutputStream> (encoded, false);

        // indexOf answers -1 when the option is not listed, which is raised to index 0.
        const auto quality = std::max (0, flac.getQualityOptions().indexOf ("0 (Fastest)"));
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream.get(), sampleRate,
                                                                               (unsigned int) audio.getNumChannels(),
                                                                               bitsPerSample, {}, quality));
        // Without a writer the stream still belongs to the unique_ptr, which frees it. Ownership
        // is given up only after this test, or the stream would be deleted twice.
        if (writer == nullptr)
            return false;

        stream.release();   // the writer owns it now

        if (audio.getNumSamples() > 0 && ! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return false;

        writer.reset();     // finishes the stream and writes its header
        // Must follow the reset: until the writer and its stream are gone, the block may lack the
        // final header and still have spare room at its end. waveData is assigned only here, so a
        // failure leaves the caller's text unchanged.
        waveData = encoded.toBase64Encoding();
        return true;
    }

    bool canEncode (double sampleRate, int numChannels)
    {
        // The rate test is written as a negated range so that NaN, which fails every comparison,
        // is refused too.
        if (numChannels < 1 || ! (sampleRate >= 1.0 && sampleRate < (double) std::numeric_limits<int>::max()))
            return false;

        juce::FlacAudioFormat flac;
        juce::MemoryBlock encoded;
        auto stream = std::make_unique<juce::MemoryOutputStream> (encoded, false);
        // Uses 24 bits and quality index 0 for the trial, so the answer says nothing about other
        // bit depths. No audio is written, and the stream it makes is thrown away.
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels,
                                                                               24, {}, 0));
        if (writer == nullptr)
            return false;

        stream.release();   // the writer owns it now
        return true;
    }

    juce::Result decodeBase64 (const juce::String& text, juce::MemoryBlock& bytes)
    {
        const auto result = KVBase64::decode (text, bytes, std::numeric_limits<int>::max());
        // The prefix tells a fault in the text apart from one in the FLAC stream.
        return result.wasOk() ? result : juce::Result::fail ("the wave data cannot be read: " + result.getErrorMessage());
    }

    juce::Result decodeFlac (const void* data, size_t numBytes, juce::AudioBuffer<float>& audio, juce::int64 maxValues)
    {
        // Emptied at the start so that the early returns, which do not go through failWith, leave
        // no old audio behind.
        audio.setSize (0, 0);

        std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder (FLAC__stream_decoder_new());

        if (decoder == nullptr)
            return juce::Result::fail ("no FLAC decoder");

        FlacDecoding d;
        d.data = static_cast<const juce::uint8*> (data);
        d.size = numBytes;
        d.audio = &audio;
        // Clamped while still signed: a negative budget becomes 0 instead of a huge unsigned
        // number, and a large one is cut to maxValuesPerSample.
        d.maxValues = (juce::uint64) juce::jlimit ((juce::int64) 0, maxValuesPerSample, maxValues);

        // libFLAC accepts this setting only before the decoder is initialised.
        FLAC__stream_decoder_set_md5_checking (decoder.get(), true);

        // The seek, tell and length callbacks are null, so the stream is read once from front to
        // back.
        if (FLAC__stream_decoder_init_stream (decoder.get(), readCallback, nullptr, nullptr, nullptr, eofCallback,
                                              writeCallback, metadataCallback, errorCallback, &d)
              != FLAC__STREAM_DECODER_INIT_STATUS_OK)
            return juce::Result::fail ("the FLAC decoder cannot start");

        const bool processed = FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
        // Read before finish, which resets the decoder and with it the state.
        const auto state = FLAC__stream_decoder_get_state (decoder.get());
        // With MD5 checking on, finish answers false when the decoded audio differs from the
        // signature in the stream.
        const bool checksumMatches = FLAC__stream_decoder_finish (decoder.get());

        auto failWith = [&audio] (const juce::String& message)
        {
            audio.setSize (0, 0);
            return juce::Result::fail (message);
        };

        // Recorded errors come first because they name the cause; an abort by writeCallback would
        // otherwise show up only as a general decoder state.
        if (d.error.isNotEmpty())
            return failWith (d.error);

        if (! d.haveStreamInfo)
            return failWith ("the wave data is not a FLAC stream");

        if (! processed || state != FLAC__STREAM_DECODER_END_OF_STREAM)
            return failWith (juce::String ("the FLAC stream cannot be decoded (") + FLAC__StreamDecoderStateString[state] + ")");

        // Only a shortfall can arrive here, since writeCallback refuses frames beyond the
        // announced length. A stream that announced 0 has nothing to compare with.
        if (d.declaredFrames != 0 && d.framesDecoded != d.declaredFrames)
            return failWith ("the FLAC stream ends after " + juce::String ((juce::int64) d.framesDecoded) + " of the "
                             + juce::String ((juce::int64) d.declaredFrames) + " frames it announces");

        if (! checksumMatches)
            return failWith ("the FLAC stream's checksum does not match its audio");

        // A stream that announced its length grew the buffer to exactly that: nothing is copied.
        audio.setSize (d.numChannels, (int) d.framesDecoded, true, false, false);
        return juce::Result::ok();
    }

    juce::Result decode (const juce::String& waveData, juce::AudioBuffer<float>& audio, juce::int64 maxValues)
    {
        juce::MemoryBlock bytes;
        // The decoded bytes stay in this function's block while decodeFlac reads them through a
        // borrowed pointer.
        const auto base64 = decodeBase64 (waveData, bytes);

        if (base64.failed())
        {
            // decodeFlac is not reached on this path, so the audio has to be emptied here.
            audio.setSize (0, 0);
            return base64;
        }

        return decodeFlac (bytes.getData(), bytes.getSize(), audio, maxValues);
    }
}
}
