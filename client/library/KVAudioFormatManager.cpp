/*
 * Finds an audio reader for a stream by trying formats one after another, rewinding to the start
 * position after each refusal so that the next format reads the same bytes.
 */
#include "client/library/KVAudioFormatManager.h"

#include "platform/KVMp3AudioFormat.h"

KVAudioFormatManager::KVAudioFormatManager()
{
    registerBasicFormats();
    registerFormat (new KVMp3AudioFormat(), false);
}

juce::AudioFormatReader* KVAudioFormatManager::createReaderFor (juce::InputStream* stream, const juce::String& extension)
{
    if (stream == nullptr)
        return nullptr;

    const auto start = stream->getPosition();
    juce::AudioFormat* tried = nullptr;

    if (extension.isNotEmpty())
    {
        if ((tried = findFormatForFileExtension (extension)) != nullptr)
        {
            // With false a refusing format leaves the stream alive for the next try; the end of
            // the method deletes it.
            if (auto* reader = tried->createReaderFor (stream, false))
                return reader;
            stream->setPosition (start);
        }
    }

    for (auto* format : *this)
    {
        if (format == tried)
            continue;
        if (auto* reader = format->createReaderFor (stream, false))
            return reader;
        stream->setPosition (start);
    }

    delete stream;
    return nullptr;
}
