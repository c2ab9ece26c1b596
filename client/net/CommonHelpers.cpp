/*
 * Stateless helpers that split a pattern list, word a byte count and open a file.
 */
#include "client/net/CommonHelpers.h"

namespace WEB
{
    juce::StringArray parseWildCards (juce::String& list)
    {
        juce::StringArray patterns;
        patterns.addTokens (list, ";,", "\"'");
        patterns.trim();
        patterns.removeEmptyStrings (true);
        return patterns;
    }
}

juce::String storageSizeToString (int64_t bytes)
{
    static const char* const units[] = { "B", "KB", "MB", "GB" };
    double value = (double) bytes;
    int unit = 0;

    // Capped at index 3, so 2048 GB stays in GB; a negative count stays in bytes.
    while (unit < 3 && (int64_t) (value / 1024.0) >= 1)
    {
        value /= 1024.0;
        ++unit;
    }

    // 1536 is no multiple of 1024, so it gives "1.50KB".
    const int places = (bytes >= 1024 && (bytes & 1023) != 0) ? 2 : 0;
    return juce::String (value, places) + units[unit];
}

FILE* kvFileOpen (juce::String path, juce::String mode)
{
    // The caller must fclose the result.
    return std::fopen (path.toRawUTF8(), mode.toRawUTF8());
}
