/*
 * Walks the metadata blocks of a FLAC file and returns sampler values as string pairs, from the
 * first "riff" application block that yields some. Control runs from read, which picks the blocks,
 * through fromRiffBlock, which steps through the RIFF chunks inside one, to fromSamplerChunk,
 * which decodes the fields at fixed offsets. An empty result stands for a file that can't be
 * opened as well as for one without such data.
 */
#include "plugin/virorov/import/FlacSampleMetadata.h"

#include <FLAC/metadata.h>

#include <cstring>
#include <memory>

namespace KVVirorov
{
    namespace
    {
        juce::uint32 littleEndian (const juce::uint8* p)
        {
            return juce::ByteOrder::littleEndianInt (p);
        }

        /** The "smpl" chunk among the RIFF chunks of one application block. */
        juce::StringPairArray fromRiffBlock (const juce::uint8* data, size_t size)
        {
            // A block without the RIFF header is taken to begin directly at a chunk, so the search
            // starts at its first byte.
            size_t position = 0;

            // The first block starts with the RIFF header itself.
            if (size >= 12 && std::memcmp (data, "RIFF", 4) == 0)
                position = 12;

            while (position + 8 <= size)
            {
                const auto chunkSize = (size_t) littleEndian (data + position + 4);
                const auto body = position + 8;

                // A chunk size that claims more than the block holds is cut to the bytes present,
                // so the decoder's own size checks stay valid.
                if (std::memcmp (data + position, "smpl", 4) == 0)
                    return FlacSampleMetadata::fromSamplerChunk (data + body, juce::jmin (chunkSize, size - body));

                if (chunkSize > size - body)
                    break;

                // RIFF chunks are padded to an even length: with the body at 20 and a size of 5,
                // the next chunk starts at 26.
                position = body + chunkSize + (chunkSize & 1);
            }

            return {};
        }
    }

    juce::StringPairArray FlacSampleMetadata::fromSamplerChunk (const juce::uint8* data, size_t size)
    {
        juce::StringPairArray values;

        // manufacturer, product, sample period, unity note, pitch fraction, SMPTE format and
        // offset, loop count, sampler data; then 24 bytes per loop.
        if (size < 36)
            return values;

        values.set ("MidiUnityNote", juce::String (littleEndian (data + 12)));
        values.set ("MidiPitchFraction", juce::String (littleEndian (data + 16)));

        const auto loops = littleEndian (data + 28);

        // The count may be larger, but just the first loop is decoded, which needs 60 bytes.
        // Without a loop, the note and pitch fraction are still returned.
        if (loops >= 1 && size >= 36 + 24)
        {
            values.set ("NumSampleLoops", juce::String (loops));
            values.set ("Loop0Type", juce::String (littleEndian (data + 36 + 4)));
            values.set ("Loop0Start", juce::String (littleEndian (data + 36 + 8)));
            values.set ("Loop0End", juce::String (littleEndian (data + 36 + 12)));
        }

        return values;
    }

    juce::StringPairArray FlacSampleMetadata::read (const juce::File& flacFile)
    {
        std::unique_ptr<FLAC__Metadata_SimpleIterator, decltype (&FLAC__metadata_simple_iterator_delete)>
            iterator (FLAC__metadata_simple_iterator_new(), &FLAC__metadata_simple_iterator_delete);

        if (iterator == nullptr
             || ! FLAC__metadata_simple_iterator_init (iterator.get(), flacFile.getFullPathName().toRawUTF8(), true, false))
            return {};

        // Each continue below jumps to the loop's condition, which advances the iterator, so
        // skipped blocks can't stall the walk.
        do
        {
            if (FLAC__metadata_simple_iterator_get_block_type (iterator.get()) != FLAC__METADATA_TYPE_APPLICATION)
                continue;

            // The iterator hands out a copy that the caller owns, hence the deleter.
            std::unique_ptr<FLAC__StreamMetadata, decltype (&FLAC__metadata_object_delete)>
                block (FLAC__metadata_simple_iterator_get_block (iterator.get()), &FLAC__metadata_object_delete);

            if (block == nullptr || block->length < 4 || std::memcmp (block->data.application.id, "riff", 4) != 0
                 || block->data.application.data == nullptr)
                continue;

            // The block's length counts the four-byte application id, which is not part of the
            // data.
            const auto values = fromRiffBlock (block->data.application.data, block->length - 4);

            if (values.size() > 0)
                return values;
        }
        while (FLAC__metadata_simple_iterator_next (iterator.get()));

        return {};
    }
}
