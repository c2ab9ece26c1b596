#include "platform/KVPathNames.h"

bool isSinglePathComponent (const juce::String& name)
{
    return name.isNotEmpty()
        && name != "."
        && name != ".."
        && ! name.containsAnyOf ("/\\")
        && ! name.containsChar (0);
}
