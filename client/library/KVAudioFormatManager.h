#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/**
    The formats of the previews: the framework's basic ones (WAV, AIFF, FLAC, Ogg Vorbis) and
    MP3 through libmpg123. Finds a reader for a stream by the extension of the file it came
    from first, then by asking every format in turn.
*/
class KVAudioFormatManager : public juce::AudioFormatManager
{
public:
    KVAudioFormatManager();

    /** A reader that owns the stream, or null; on null the stream has been deleted. */
    juce::AudioFormatReader* createReaderFor (juce::InputStream* stream, const juce::String& extension);
    using juce::AudioFormatManager::createReaderFor;
};
