#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/**
    Reads MP3 files through libmpg123, in place of the framework's own MP3 decoder (which
    writes out of bounds on crafted frames and is switched off).

    The reader decodes from the juce::InputStream it is given, as 32-bit floats, one or two
    channels at the stream's rate. Its length is the exact count of frames mpg123 finds by
    scanning the stream (encoder delay and padding removed); a stream it cannot decode, or
    whose length it cannot find, is refused. Writing MP3 is not offered.
*/
class KVMp3AudioFormat : public juce::AudioFormat
{
public:
    KVMp3AudioFormat();
    ~KVMp3AudioFormat() override;

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override     { return true; }
    bool canDoMono() override       { return true; }
    bool isCompressed() override    { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                              bool deleteStreamIfOpeningFails) override;

    using juce::AudioFormat::createWriterFor;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override;

    /** The name readers of this format report. */
    static constexpr const char* formatName = "MP3 file";
};
