#include "platform/KVUtf8.h"

#include <cstdint>
#include <string>

juce::String decodeUtf8WithReplacement (const char* bytes, size_t numBytes)
{
    static const uint32_t minimum[] = { 0, 0x80, 0x800, 0x10000 };
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    std::string clean;
    clean.reserve (numBytes);

    for (size_t i = 0; i < numBytes;)
    {
        const unsigned char lead = p[i];
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xe ? 2 : (lead >> 3) == 0x1e ? 3 : -1;
        bool ok = extra >= 0 && i + (size_t) extra < numBytes;
        uint32_t cp = extra == 0 ? lead : extra == 1 ? (lead & 0x1fu) : extra == 2 ? (lead & 0x0fu) : (lead & 0x07u);

        for (int k = 1; ok && k <= extra; ++k)
        {
            const unsigned char next = p[i + (size_t) k];
            ok = (next & 0xc0) == 0x80;
            cp = (cp << 6) | (next & 0x3fu);
        }

        if (ok && extra > 0 && (cp < minimum[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)))
            ok = false;

        if (ok && cp != 0)
        {
            clean.append (bytes + i, (size_t) extra + 1);
            i += (size_t) extra + 1;
        }
        else
        {
            if (! ok)
                clean += "\xef\xbf\xbd";
            i += 1;
        }
    }

    return juce::String::fromUTF8 (clean.data(), (int) clean.size());
}
