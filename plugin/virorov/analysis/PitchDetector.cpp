/*
 * Picks one MIDI key for a sample, either from root note metadata or by tracking the pitch of each
 * hop and taking a vote. The file and buffer versions differ only in where their hops come from;
 * both feed detectFromHops, which collects one whole note per hop and leaves the choice to
 * mostFrequentNote. Throughout, -1 means no answer, because 0 is a valid key.
 */
#include "plugin/virorov/analysis/PitchDetector.h"

#include "plugin/dsp/MidiKeys.h"
#include "plugin/virorov/analysis/AubioBufferReader.h"
#include "plugin/virorov/analysis/AubioFileReader.h"
#include "platform/KVSafeAudioFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace
{
    /** Tracks the pitch of every hop forEachHop hands out at the given rate. */
    template <typename ForEachHop>
    int detectFromHops (unsigned int sampleRate, ForEachHop&& forEachHop)
    {
        const auto* aubio = AubioLibrary::get();

        if (sampleRate == 0 || aubio == nullptr)
            return -1;

        const AubioObject<aubio_pitch_t> pitch (aubio->newPitch ("default", 2048, AubioFileReader::hopSize, sampleRate),
                                                aubio->deletePitch);
        const auto output = makeAubioVector (*aubio, 1);

        if (pitch == nullptr || output == nullptr)
            return -1;

        // Set before the first hop so that the outputs are MIDI note numbers, which can be rounded
        // and counted as keys, and not frequencies.
        aubio->setPitchUnit (pitch.get(), "midi");
        std::vector<int> frameNotes;

        forEachHop ([&] (const fvec_t& block)
        {
            aubio->detectPitch (pitch.get(), &block, output.get());
            // Frames without a pitch (0) count like any other; ties round to even.
            frameNotes.push_back ((int) std::nearbyint (output->data[0]));
        });

        return PitchDetector::mostFrequentNote (std::move (frameNotes));
    }
}

int PitchDetector::detectMidiPitchOfMonophonicSample (const juce::File& file)
{
    AubioFileReader reader (file);

    if (! reader.isOpen())
        return -1;

    return detectFromHops (reader.getSampleRate(), [&] (const auto& analyse) { reader.forEachHop (analyse); });
}

int PitchDetector::detectMidiPitchOfMonophonicSample (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    // The negated comparison also turns away NaN, and the upper bound keeps the rounded rate
    // within an unsigned int. A rate such as 0.3 passes here but rounds to 0, which detectFromHops
    // answers with -1.
    if (! (sampleRate > 0.0) || sampleRate > 4.0e9 || buffer.getNumChannels() <= 0)
        return -1;

    return detectFromHops ((unsigned int) std::lround (sampleRate),
                           [&] (const auto& analyse) { AubioBufferReader::forEachHop (buffer, analyse); });
}

int PitchDetector::mostFrequentNote (std::vector<int> frameNotes)
{
    if (frameNotes.empty())
        return -1;

    // One or two notes are too few for a vote, so the last one stands.
    int result = frameNotes.back();

    if (frameNotes.size() >= 3)
    {
        // Sorting puts equal notes side by side, so each note's count is the length of its run.
        std::sort (frameNotes.begin(), frameNotes.end());
        size_t bestLength = 0;

        for (size_t start = 0; start < frameNotes.size();)
        {
            size_t end = start;
            while (end < frameNotes.size() && frameNotes[end] == frameNotes[start])
                ++end;

            // Strictly greater, so the first and therefore lowest note wins a tie: 62, 60, 62, 60
            // sorts to 60, 60, 62, 62 and gives 60.
            if (end - start > bestLength)
            {
                bestLength = end - start;
                result = frameNotes[start];
            }

            start = end;
        }
    }

    return DSP::limitToMidiKey (result);
}

int PitchDetector::rootNoteFromMetadata (const juce::StringPairArray& metadata)
{
    const auto& keys = metadata.getAllKeys();
    juce::String value;

    // The Apple key wins whenever it is present, even with an empty value; the acid key is then
    // not consulted and the result is -1.
    if (keys.contains (juce::AiffAudioFormat::appleRootNote))
        value = metadata[juce::AiffAudioFormat::appleRootNote];
    else if (keys.contains (juce::WavAudioFormat::acidRootNote))
        value = metadata[juce::WavAudioFormat::acidRootNote];

    if (value.isEmpty())
        return -1;

    return DSP::limitToMidiKey (value.getIntValue());
}

int PitchDetector::attemptToReadRootNoteFromMetadata (const juce::File& file)
{
    KVSafeAudioFile audioFiles;
    juce::String error;
    const auto reader = audioFiles.createReaderFor (file, error);

    if (reader == nullptr)
        return -1;

    return rootNoteFromMetadata (reader->metadataValues);
}
