#pragma once

// Screenshots of windows for review: PNG files in the build folder's "screenshots" folder,
// named after the window. Nothing compares them; a person looks at them.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvtest
{
    /** The build folder: the test programs live in its "tests" folder. */
    inline juce::File buildFolder()
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
    }

    /** Writes what the component shows as "<name>.png"; returns the file, or none on failure. */
    inline juce::File writeScreenshot (juce::Component& component, const juce::String& name)
    {
        const auto folder = buildFolder().getChildFile ("screenshots");
        if (! folder.createDirectory())
            return {};

        const auto file = folder.getChildFile (name + ".png");
        const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);

        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            return {};
        return file;
    }
}
