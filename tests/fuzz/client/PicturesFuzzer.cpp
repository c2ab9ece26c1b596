// Pictures from outside (avatars, covers, icons, notification pictures, chat attachments) as the
// desktop client decodes them: the bytes through the picture door, and every pixel of a picture
// it answers read once, so that a decoder that left rows unwritten or sized them wrongly shows.

#include "FuzzSupport.h"

#include "platform/KVSafeImage.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::String error;
    const auto picture = KVSafeImage::decode (data, size, error);

    if (! picture.isValid())
    {
        if (error.isEmpty())
            __builtin_trap();   // a refusal always says why

        return 0;
    }

    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    juce::uint32 sum = 0;

    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* row = pixels.getLinePointer (y);

        for (int x = 0; x < pixels.width * pixels.pixelStride; ++x)
            sum += row[x];
    }

    // Keeps the reads from being optimised away.
    static volatile juce::uint32 sink;
    sink = sum;
    return 0;
}
