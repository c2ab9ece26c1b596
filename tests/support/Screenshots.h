#pragma once

// Screenshots of windows for review: PNG files in the build folder's "screenshots" folder,
// named after the window. Nothing compares them; a person looks at them.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvtest
{
    /** The build folder: the nearest folder above the test program that holds CMake's cache
        (test programs live one or two levels down); the program's parent's parent without one. */
    inline juce::File buildFolder()
    {
        const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

        for (auto folder = program.getParentDirectory(); folder != folder.getParentDirectory(); folder = folder.getParentDirectory())
            if (folder.getChildFile ("CMakeCache.txt").existsAsFile())
                return folder;

        return program.getParentDirectory().getParentDirectory();
    }

    /** Writes a picture (what the screen showed somewhere) as "<name>.png"; returns the file,
        or none on failure. */
    inline juce::File writeScreenshot (const juce::Image& image, const juce::String& name)
    {
        const auto folder = buildFolder().getChildFile ("screenshots");
        if (! folder.createDirectory())
            return {};

        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            return {};
        return file;
    }

    /** Writes what the component shows as "<name>.png"; returns the file, or none on failure. */
    inline juce::File writeScreenshot (juce::Component& component, const juce::String& name)
    {
        return writeScreenshot (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f), name);
    }
}
