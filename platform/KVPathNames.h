#pragma once

#include <juce_core/juce_core.h>

/** Whether a name from the server, the link, a shared file or the user can name a file or
    folder: one path component, not empty, not "." or "..", without a separator ("/" or "\",
    which a Windows peer reads as one) or a zero character. */
bool isSinglePathComponent (const juce::String& name);
