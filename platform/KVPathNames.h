#pragma once

#include <juce_core/juce_core.h>

/** Whether a name from the server, the link, a shared file or the user can name a file or
    folder: one path component, not empty, not "." or "..", without a separator ("/" or "\",
    which a Windows peer reads as one), a zero character or another control character, not
    starting with "~" (the framework reads "~" and "~user" as home folders), and at most 255
    bytes of UTF-8 (the longest name Linux file systems store).
    Look-alikes of the slash (U+2215, U+FF0F) are plain characters on Linux and stay legal. */
bool isSinglePathComponent (const juce::String& name);

/** The file or folder of that name directly inside root, or an invalid File when the name is
    not a single path component or root is not an absolute folder path. Built from the two
    texts, never through File::getChildFile, which resolves "..", "~" and absolute paths. */
juce::File childOf (const juce::File& root, const juce::String& name);

/** The path of an existing file or folder with every link on the way resolved, its own
    too; empty when it cannot be resolved (missing, a dangling link, a loop, no permission) or
    leads to a name that is not UTF-8. */
juce::String resolvedPathOf (const juce::File& file);

/** Whether file lies below root (never root itself) once the symbolic links of root and of
    the existing folders above file are resolved. The file itself is not resolved: a link
    inside root is written, moved or deleted as a link. */
bool isInside (const juce::File& root, const juce::File& file);
