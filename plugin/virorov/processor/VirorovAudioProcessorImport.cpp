// The sampler processor's import commands, for files dropped on the editor or chosen in its
// file browser: audio files and folders, and SFZ instruments. The importer builds the sound
// on its own and hands it over only when the import succeeded; it then becomes the current
// sound, with the file it came from. A failed import leaves the current sound as it was.

#include "plugin/virorov/processor/VirorovAudioProcessor.h"

#include "plugin/virorov/import/AudioImporter.h"

namespace KVVirorov
{
    namespace
    {
        AudioImporter importerFor (VirorovAudioProcessor& processor)
        {
            return AudioImporter ([&processor] (std::unique_ptr<Sound> sound, const juce::File& file)
                                  { processor.setCurrentSound (std::move (sound), file); });
        }
    }

    bool VirorovAudioProcessor::importAudio (const juce::File& file)
    {
        auto importer = importerFor (*this);
        return importer.importAudio (file);
    }

    bool VirorovAudioProcessor::importAudios (const std::vector<juce::File>& files)
    {
        auto importer = importerFor (*this);
        return importer.importAudios (files);
    }

    bool VirorovAudioProcessor::importSfz (const juce::File& file)
    {
        auto importer = importerFor (*this);
        return importer.importSfz (file);
    }

    void VirorovAudioProcessor::getSupportedFilesFromFolder (const juce::File& folder, std::vector<juce::File>& result) const
    {
        AudioImporter::getSupportedFilesFromFolder (folder, result);
    }

    bool VirorovAudioProcessor::isValidFileExtension (const juce::String& extension) const
    {
        return AudioImporter::isValidFileExtension (extension);
    }
}
