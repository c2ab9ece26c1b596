/*
 * Holds an impulse response together with its edits and moves both between audio files, preset
 * bytes and memory. Both save routes check the sample and then share one tree writer; both load
 * routes end in one stream reader, which restores the edits first and the sample second. The edits
 * are stored beside the samples and not applied to them here. The coded bytes of a loaded preset
 * are kept next to the decoded samples, so whatever changes the samples or their depth must drop
 * those bytes.
 */
#include "plugin/effects/convolution/IRPreset.h"

#include "platform/KVSafeAudioFile.h"
#include "platform/KVSafeValueTree.h"
#include "platform/KVWorkFile.h"

#include <climits>
#include <cmath>

namespace
{
    const juce::Identifier presetDataId ("IRPresetData"), sampleDataId ("sampleData"),
                           parametersId ("IRPresetParameters"), reversedId ("shouldBeReversed"),
                           startId ("startPoint"), endId ("endPoint"), fileNameId ("fileName"),
                           nodesId ("amplitudeNodePoints"), nodeId ("node"), xId ("X"), yId ("Y");

    constexpr int readPiece = 16384;

    /** FLAC takes 16 or 24 bits: deeper samples (32-bit float files) are kept at 24 bits,
        shallower ones (8-bit files) at 16. */
    int flacBitsFor (int bits) noexcept { return bits > 16 ? 24 : 16; }

    /** A response is held whole in memory: the door refuses larger ones before reading. */
    KVSafeAudioFile::Limits responseLimits()
    {
        KVSafeAudioFile::Limits limits;
        limits.maxChannels = IRPreset::maxChannels;
        limits.maxSampleRate = IRPreset::maxSampleRate;
        // Frame counts are cast to int for the audio buffers, so none above INT_MAX may pass.
        limits.maxFrames = INT_MAX;
        limits.maxValues = IRPreset::maxTotalSamples;
        return limits;
    }
}

IRPreset::IRPreset() : envelopePoints (defaultEnvelope()) {}

juce::Array<juce::Point<float>> IRPreset::defaultEnvelope()
{
    using P = juce::Point<float>;
    return { P (0.0f, 1.0f), P (0.25f, 1.0f), P (0.5f, 1.0f), P (0.75f, 1.0f), P (1.0f, 1.0f) };
}

bool IRPreset::fitsLimits (int numChannels, juce::int64 length, double rate) noexcept
{
    // The product limit binds the length to the channel count: 16777216 values allow 8388608
    // frames in stereo but 2097152 in eight channels. It also keeps an accepted length within int,
    // which the loaders rely on when they cast it.
    return numChannels >= 1 && numChannels <= maxChannels && length >= 1
        && length * numChannels <= maxTotalSamples && std::isfinite (rate) && rate > 0.0 && rate <= maxSampleRate;
}

bool IRPreset::isIRSampleValid() const noexcept
{
    // The bit depth counts too: a new preset given samples through setIRSampleData stays invalid
    // until its depth is set as well.
    return sample.sampleRate > 0.0 && sample.bitsPerSample != 0
        && sample.samples.getNumChannels() > 0 && sample.samples.getNumSamples() > 0;
}

void IRPreset::setStartPoint (float start)
{
    startPoint = start;

    // A start of 0.8 against an end of 0.5 leaves both at 0.8, an empty span and not a negative
    // one.
    if (endPoint < startPoint)
        endPoint = startPoint;
}

void IRPreset::setEndPoint (float end)
{
    endPoint = juce::jmax (end, startPoint);
}

void IRPreset::setIRSampleData (const juce::AudioBuffer<float>& samples, double rate)
{
    // Without this, the next save would write the coded bytes of the previous sample.
    encodedSample.reset();
    sample.samples.makeCopyOf (samples);
    sample.sampleRate = rate;
}

bool IRPreset::loadIRSample (const juce::String& path, ExitChecker* checker)
{
    const juce::File file (path);

    if (! juce::File::isAbsolutePath (path) || ! file.existsAsFile())
        return false;

    KVSafeAudioFile audioFiles;
    juce::String error;
    const auto reader = audioFiles.createReaderFor (file, error, responseLimits());

    if (reader == nullptr || ! fitsLimits ((int) reader->numChannels, reader->lengthInSamples, reader->sampleRate))
        return false;

    const int length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> samples ((int) reader->numChannels, length);
    // Pieces exist so that the checker can be asked between them; without a checker the whole
    // length is read at once. With one, 40000 frames are read as 16384, 16384 and 7232.
    const int piece = checker != nullptr ? readPiece : length;

    for (int start = 0; start < length; start += piece)
    {
        if (checker != nullptr && checker->shouldExitPresetLoading())
            return false;

        const int n = juce::jmin (piece, length - start);

        if (! reader->read (&samples, start, n, start, true, true))
            return false;
    }

    // The members change only from here on, so a stopped or failed load leaves the earlier sample
    // and its coded bytes intact.
    encodedSample.reset();
    sample.samples = std::move (samples);
    sample.sampleRate = reader->sampleRate;
    sample.bitsPerSample = (int) reader->bitsPerSample;
    sample.fileName = file.getFileName();
    return true;
}

//==============================================================================
bool IRPreset::writeSampleData (juce::MemoryBlock& data) const
{
    // The kept bytes already begin with their length field, so they are copied whole and not
    // wrapped again.
    if (! encodedSample.isEmpty())
    {
        data = encodedSample;
        return true;
    }

    // The writer must be destroyed before the block is used: closing it finishes the FLAC stream,
    // and the size read below is final only after that. Hence the inner scope.
    juce::MemoryBlock flac;
    {
        juce::FlacAudioFormat format;
        auto* out = new juce::MemoryOutputStream (flac, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out, sample.sampleRate,
                                                                                 (unsigned int) sample.samples.getNumChannels(),
                                                                                 flacBitsFor (sample.bitsPerSample), {}, 0));
        if (writer == nullptr)
        {
            // The writer takes over the stream only when it is created; on failure the stream
            // still belongs to this method.
            delete out;
            return false;
        }

        if (! writer->writeFromAudioSampleBuffer (sample.samples, 0, sample.samples.getNumSamples()))
            return false;
    }

    juce::MemoryOutputStream out (data, false);
    // The length goes first, in little-endian order, as readIRSampleData expects: 1000 bytes of
    // FLAC make a block of 1008.
    out.writeInt64 ((juce::int64) flac.getSize());
    out.write (flac.getData(), flac.getSize());
    return true;
}

void IRPreset::writePresetDataToStream (juce::OutputStream& out) const
{
    juce::ValueTree root (presetDataId);
    juce::MemoryBlock data;

    if (isIRSampleValid() && writeSampleData (data))
        root.setProperty (sampleDataId, data, nullptr);
    else
    {
        // A length of zero marks a preset without a sample, and the loader accepts it as such. The
        // flush is needed because the stream is still open when its block is copied into the tree,
        // and the block may be larger than what was written until then.
        juce::MemoryOutputStream empty (data, false);
        empty.writeInt64 (0);
        empty.flush();
        root.setProperty (sampleDataId, data, nullptr);
    }

    juce::ValueTree parameters (parametersId);
    parameters.setProperty (reversedId, reversed, nullptr);
    parameters.setProperty (startId, (double) startPoint, nullptr);
    parameters.setProperty (endId, (double) endPoint, nullptr);
    parameters.setProperty (fileNameId, sample.fileName, nullptr);

    juce::ValueTree nodes (nodesId);

    // Nodes are written in list order, and that order carries meaning: the envelope takes its
    // points by position as start, control and end.
    for (const auto& p : envelopePoints)
    {
        juce::ValueTree node (nodeId);
        node.setProperty (xId, (double) p.x, nullptr);
        node.setProperty (yId, (double) p.y, nullptr);
        nodes.appendChild (node, nullptr);
    }

    parameters.appendChild (nodes, nullptr);
    root.appendChild (parameters, nullptr);
    root.writeToStream (out);
}

bool IRPreset::saveToMemoryBlock (juce::MemoryBlock& block) const
{
    if (! isIRSampleValid())
        return false;

    // Written to a local block whose stream closes before the move, which trims the block to the
    // bytes written.
    juce::MemoryBlock data;
    {
        juce::MemoryOutputStream out (data, false);
        writePresetDataToStream (out);
    }

    block = std::move (data);
    return true;
}

bool IRPreset::saveToFile (const juce::File& file)
{
    if (! isIRSampleValid())
        return false;

    name = file.getFileNameWithoutExtension();
    KVWorkFile temporary (file);
    {
        // The stream has its own scope so that the file is closed before it replaces the target.
        // Flushing before the status check brings out errors from data still in the buffer.
        juce::FileOutputStream out (temporary.getFile(), 32768);

        if (! out.openedOk())
        {
            name = {};
            return false;
        }

        writePresetDataToStream (out);
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.replaceTarget();
}

//==============================================================================
std::unique_ptr<IRPreset> IRPreset::loadFromFile (const juce::File& file)
{
    // The size is checked before anything is loaded: the bound is 16777216 * 4 + 1048576 =
    // 68157440 bytes, so a larger file is turned away without taking memory.
    juce::MemoryBlock data;

    // A preset holds at most the largest sample (24-bit FLAC does not grow it) and its edits.
    if (! file.existsAsFile() || file.getSize() > maxTotalSamples * 4 + (1 << 20) || ! file.loadFileAsData (data))
        return nullptr;

    return loadFromMemoryBlock (data);
}

std::unique_ptr<IRPreset> IRPreset::loadFromMemoryBlock (const juce::MemoryBlock& block)
{
    // The stream reads the caller's block without copying it, which holds because loading finishes
    // before this method returns.
    juce::MemoryInputStream in (block, false);
    return loadPresetFromDataStream (in);
}

std::unique_ptr<IRPreset> IRPreset::loadPresetFromDataStream (juce::InputStream& in)
{
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes);
    const auto root = KVSafeValueTree::readFromData (bytes.getData(), bytes.getSize());

    if (! root.isValid())
        return nullptr;

    auto preset = std::make_unique<IRPreset>();

    // The order matters: the global data sets the file name, and reading the sample then either
    // keeps that name or resets it along with the rest of the sample.
    if (! preset->readGlobalData (root) || ! preset->readIRSampleData (root))
        return nullptr;

    return preset;
}

bool IRPreset::readGlobalData (const juce::ValueTree& root)
{
    const auto parameters = root.getChildWithName (parametersId);

    if (! parameters.isValid())
        return false;

    const auto nodes = parameters.getChildWithName (nodesId);

    if (nodes.isValid())
    {
        // Removes the flat default before adding nodes. A preset with an empty node list therefore
        // ends up with no points, while one without the list keeps the default.
        envelopePoints.clearQuick();

        for (const auto& node : nodes)
        {
            const auto coordinate = [] (const juce::var& v)
            {
                const auto x = (float) (double) v;
                // A coordinate of 1.3 becomes 1, and one that is not finite becomes 0.
                return std::isfinite (x) ? juce::jlimit (0.0f, 1.0f, x) : 0.0f;
            };
            envelopePoints.add ({ coordinate (node[xId]), coordinate (node[yId]) });
        }
    }

    const auto fraction = [] (const juce::var& v, float fallback)
    {
        const auto x = (float) (double) v;
        // An absent property would convert to 0, which for the end point would mean an empty crop,
        // so absence is tested separately and takes the fallback.
        return v.isVoid() || ! std::isfinite (x) ? fallback : juce::jlimit (0.0f, 1.0f, x);
    };

    reversed = (bool) parameters[reversedId];
    startPoint = fraction (parameters[startId], 0.0f);
    // The start is read first because it is the floor for the end: 0.7 and 0.2 load as 0.7 and
    // 0.7.
    endPoint = juce::jmax (startPoint, fraction (parameters[endId], 1.0f));
    sample.fileName = parameters[fileNameId].toString();
    return true;
}

bool IRPreset::readIRSampleData (const juce::ValueTree& root)
{
    const auto* data = root[sampleDataId].getBinaryData();

    if (data == nullptr)
        return false;

    encodedSample.reset();

    const auto noIR = [this]
    {
        // Returns true so that the preset still loads with its edits; the file name goes back to
        // the placeholder too.
        sample = Sample();
        return true;
    };

    // The length field alone takes 8 bytes. This check also keeps the subtraction below from going
    // negative.
    if (data->getSize() < 8)
        return noIR();

    const auto length = (juce::int64) juce::ByteOrder::littleEndianInt64 (data->getData());

    // A length that does not fit the bytes that follow is refused as having no IR.
    if (length < 1 || length > (juce::int64) data->getSize() - 8)
        return noIR();

    KVSafeAudioFile audioFiles;
    juce::String error;
    // The reader works on the tree's own bytes, starting after the length field; the caller's tree
    // keeps them alive until decoding is done.
    const auto reader = audioFiles.createReaderFor (std::make_unique<juce::MemoryInputStream> (static_cast<const char*> (data->getData()) + 8,
                                                                                             (size_t) length, false),
                                                    ".flac", error);

    if (reader == nullptr)
        return false;

    if (! fitsLimits ((int) reader->numChannels, reader->lengthInSamples, reader->sampleRate))
        return noIR();

    juce::AudioBuffer<float> samples ((int) reader->numChannels, (int) reader->lengthInSamples);

    if (! reader->read (&samples, 0, samples.getNumSamples(), 0, true, true))
        return false;

    const auto fileName = sample.fileName;
    sample.samples = std::move (samples);
    sample.sampleRate = reader->sampleRate;
    sample.bitsPerSample = (int) reader->bitsPerSample;
    sample.fileName = fileName;
    // Kept with the length field and set last, once the decoded samples match it, so saving an
    // untouched preset writes the same sample bytes again.
    encodedSample = *data;
    return true;
}
