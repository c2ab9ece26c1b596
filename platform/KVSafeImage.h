#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The one way in for pictures from outside the program: avatars, project covers, program
    icons and notification pictures from the service, other people's chat attachments, and
    the copies of them kept in the images folder.

    The framework's picture decoders believe their input: its PNG and JPEG error handlers
    return where libpng and libjpeg require them not to (any damaged file ends the process),
    its GIF decoder takes table sizes from the file, and all three allocate the pixels the
    header claims before a row is read. So outside bytes never reach them: PNG is read by
    libpng, JPEG by libjpeg and GIF by giflib through their own interfaces, with error
    handlers that jump back into a C frame of ours (KVSafeImagePng, KVSafeImageJpeg and
    KVSafeImageGif, with what they share in KVSafeImageDecoders). Refused, with the
    reason:
    - more than maxBytes bytes;
    - anything but a PNG, JPEG or GIF file (told by its first bytes, never by its name);
    - a header that gives a width or height of 0 or above maxSide, or more than maxPixels
      pixels (checked before any pixel is allocated);
    - anything the library finds damaged, a file cut short included (a JPEG that libjpeg
      would fill with grey is refused too);
    - a progressive JPEG of more scans, or more work over them, than an encoder writes, or
      whose scans need more than 64 MB (a full-colour one above about 10 megapixels);
    - an arithmetic-coded JPEG (which no common encoder writes, and whose work its size
      does not bound: a few megabytes can cost seconds).
    The work is bounded by the pixels, whatever the file claims: the limits below fit the
    pictures the client shows (avatars, covers, attachment previews), a PNG's chunks other
    than its pixels' are skipped unread and nothing after its last row is inflated, and a
    GIF gives its first frame. The picture comes back as an ARGB image of the framework,
    with the pixels the framework's own decoders would give for a sound file.

    | what it bounds | bound                                            | test row                                              |
    |----------------|--------------------------------------------------|-------------------------------------------------------|
    | bytes          | Limits::maxBytes (32 MiB), before reading a file | KVSafeImage.FilesAreRefusedBeforeReadingWhenTooLargeOrMissing |
    | pixels, side   | maxPixels (16 M), maxSide (8192), from the header | KVSafeImage.LimitsAndKindsAreCheckedBeforeDecoding    |
    | kind           | PNG, JPEG, GIF by their first bytes              | KVSafeImage.LimitsAndKindsAreCheckedBeforeDecoding    |
    | damage         | the library's own checks, returned to our frame  | KVSafeImageDeathTest.EachPictureThatEndedTheClient... |
    | work, time     | scans and scan memory of JPEG, chunks of PNG     | KVSafeImageDeathTest.CostlyPicturesAreDecodedOr...    |
    | raw bytes      | fuzzed under ASan and UBSan                      | fuzz_pictures (tests/fuzz)                            |

    Keeps no state: safe to call from any thread.
*/
namespace KVSafeImage
{
    struct Limits
    {
        juce::int64 maxBytes = (juce::int64) 32 << 20;
        int maxSide = 8192;
        /** 16 megapixels (4096 x 4096): 64 MB of decoded pixels. */
        juce::int64 maxPixels = (juce::int64) 16 << 20;
    };

    /** Decodes a picture held in memory: the picture, or a null image with the reason in
        error. */
    juce::Image decode (const void* data, size_t numBytes, juce::String& error, const Limits& limits = {});

    /** Reads a file (refused before reading when it is larger than maxBytes) and decodes it. */
    juce::Image decodeFile (const juce::File& file, juce::String& error, const Limits& limits = {});

    /** The same, for callers whose fallback needs no reason. */
    juce::Image decode (const void* data, size_t numBytes);
    juce::Image decodeFile (const juce::File& file);
}
