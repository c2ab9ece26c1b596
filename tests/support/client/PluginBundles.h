#pragma once

// Installed plug-in bundles as tests need them: a small VST3 bundle in the user's ~/.vst3, and
// the SHA-256 of every file of a bundle, to tell a restored bundle from the one backed up.

#include <juce_core/juce_core.h>
#include <juce_cryptography/juce_cryptography.h>

#include <map>

namespace kvtest
{
    /** Echo.vst3 in ~/.vst3 of the home given: a library of every byte value, a resource and a
        picture in sub-folders. */
    inline juce::File installEchoBundle (const juce::File& home)
    {
        const auto bundle = home.getChildFile (".vst3").getChildFile ("Echo.vst3");
        juce::MemoryBlock library (200000);
        juce::Random random (63);
        for (size_t i = 0; i < library.getSize(); ++i)
            library[i] = (char) random.nextInt (256);

        bundle.getChildFile ("Contents/x86_64-linux").createDirectory();
        bundle.getChildFile ("Contents/x86_64-linux/Echo.so").replaceWithData (library.getData(), library.getSize());
        bundle.getChildFile ("Contents/Resources/Snapshots").createDirectory();
        bundle.getChildFile ("Contents/Resources/moduleinfo.json").replaceWithText ("{\"Name\": \"Echo\"}");
        bundle.getChildFile ("Contents/Resources/Snapshots/Echo_1x.png").replaceWithText ("PNG picture");
        return bundle;
    }

    /** The SHA-256 of every file below the folder, by its path relative to the folder; each
        folder with an empty hash ("/" at the end of its name). */
    inline std::map<juce::String, juce::String> hashesOf (const juce::File& folder)
    {
        std::map<juce::String, juce::String> found;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
        {
            if (f.isDirectory())
                found[f.getRelativePathFrom (folder) + "/"] = {};
            else
                found[f.getRelativePathFrom (folder)] = juce::SHA256 (f).toHexString();
        }
        return found;
    }
}
