/*
 * Turns untrusted PNG, JPEG or GIF bytes into a premultiplied ARGB image, or a null image with a
 * reason. File input is read under the byte limit and then takes the same path as memory input:
 * size check, choice of decoder by the first bytes, decoding, pixel conversion. The decoder calls
 * back for its pixel memory, which belongs to an image local to the call, so the conversion can
 * work in place and nothing is shared between calls.
 */
#include "platform/KVSafeImage.h"

#include "platform/KVSafeImageGif.h"
#include "platform/KVSafeImageJpeg.h"
#include "platform/KVSafeImagePng.h"
#include "platform/KVUtf8.h"

#include <cstring>

namespace KVSafeImage
{
    namespace
    {
        using Decoder = int (*) (const unsigned char*, size_t, const KVPictureLimits*, KVDecodedPicture*);

        /** The decoder of the kind the first bytes tell, or null. */
        Decoder decoderFor (const unsigned char* bytes, size_t numBytes)
        {
            // The length is tested first, so input shorter than a signature is a mismatch and
            // memcmp never reads past its end.
            const auto startsWith = [bytes, numBytes] (const char* signature, size_t length)
            {
                return numBytes >= length && std::memcmp (bytes, signature, length) == 0;
            };

            if (startsWith ("\x89PNG\r\n\x1a\n", 8))
                return kvDecodePng;

            if (startsWith ("\xff\xd8\xff", 3))
                return kvDecodeJpeg;

            if (startsWith ("GIF87a", 6) || startsWith ("GIF89a", 6))
                return kvDecodeGif;

            return nullptr;
        }

        juce::String tooLarge (const Limits& limits)
        {
            return "it is larger than " + juce::String (limits.maxBytes) + " bytes";
        }

        /** The decoders' memory for the pixels: those of the framework's image that decode()
            hands on (no second copy of a picture of up to 64 MB). Nothing may be thrown
            through the decoders' C frames: a failed allocation answers null. */
        unsigned char* pixelsOf (void* context, uint32_t width, uint32_t height, size_t* stride)
        {
            // The context is the address of decode()'s local image; assigning to it here is how
            // the pixels get back to decode().
            auto& image = *static_cast<juce::Image*> (context);

            try
            {
                // The false leaves the new pixels uncleared, so their content is whatever the
                // decoder writes.
                image = juce::Image (juce::Image::ARGB, (int) width, (int) height, false);
                // The returned pointer is used after this object is gone; the memory lasts because
                // decode() holds the image throughout the decoder call.
                const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

                // The conversion afterwards reads four bytes per pixel, so any other layout is
                // turned down here.
                if (pixels.data == nullptr || pixels.pixelStride != 4)
                    return nullptr;

                *stride = (size_t) pixels.lineStride;
                return pixels.data;
            }
            catch (...)
            {
                return nullptr;
            }
        }

        /** The decoded red, green, blue and alpha bytes, turned in place into what the
            framework's readers give: premultiplied ARGB. */
        void toFrameworkPixels (juce::Image& image, bool hadAlpha)
        {
            // The image is ARGB even for an opaque picture, so this property keeps what the format
            // can't tell.
            image.getProperties()->set ("originalImageHadAlpha", hadAlpha);
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

            for (int y = 0; y < pixels.height; ++y)
            {
                auto* pixel = pixels.getLinePointer (y);

                for (int x = 0; x < pixels.width; ++x, pixel += pixels.pixelStride)
                {
                    // All four bytes are copied out first because argb points at the same memory,
                    // where the channels lie in another order.
                    const juce::uint8 red = pixel[0], green = pixel[1], blue = pixel[2], alpha = pixel[3];
                    auto* argb = reinterpret_cast<juce::PixelARGB*> (pixel);
                    argb->setARGB (alpha, red, green, blue);
                    // Must follow setARGB, as it scales the stored colours by the stored alpha:
                    // alpha 255 leaves them as they are, alpha 0 makes them 0.
                    argb->premultiply();
                }
            }
        }
    }

    juce::Image decode (const void* data, size_t numBytes, juce::String& error, const Limits& limits)
    {
        // The limit itself is allowed: by default 33554432 bytes pass and 33554433 are refused.
        if ((juce::uint64) numBytes > (juce::uint64) limits.maxBytes)
        {
            error = tooLarge (limits);
            return {};
        }

        const auto* bytes = static_cast<const unsigned char*> (data);
        // Null data gets no decoder, so it ends in the same error as an unknown kind.
        const auto decoder = bytes != nullptr ? decoderFor (bytes, numBytes) : nullptr;

        if (decoder == nullptr)
        {
            error = "it is not a PNG, JPEG or GIF picture";
            return {};
        }

        // Negative limits become 0 before the unsigned casts; a maxSide of -1 would otherwise turn
        // into 4294967295.
        const KVPictureLimits pictureLimits { (uint32_t) juce::jmax (0, limits.maxSide),
                                              (uint64_t) juce::jmax ((juce::int64) 0, limits.maxPixels) };
        juce::Image image;
        KVDecodedPicture picture {};
        picture.pixelsFor = pixelsOf;
        picture.context = &image;

        if (decoder (bytes, numBytes, &pictureLimits, &picture) == 0)
        {
            // strnlen stops at the array's size, so a message that fills it without a terminator
            // is not overrun.
            error = KVUtf8::text (picture.error, ::strnlen (picture.error, sizeof (picture.error)));
            return {};
        }

        toFrameworkPixels (image, picture.hasAlpha != 0);
        // Removes a message left from an earlier call, so success always comes with an empty
        // error.
        error.clear();
        return image;
    }

    juce::Image decodeFile (const juce::File& file, juce::String& error, const Limits& limits)
    {
        if (! file.existsAsFile())
        {
            error = "the file does not exist";
            return {};
        }

        if (file.getSize() > limits.maxBytes)
        {
            error = tooLarge (limits);
            return {};
        }

        juce::FileInputStream in (file);

        if (in.failedToOpen())
        {
            error = "the file cannot be read";
            return {};
        }

        // At most one byte more than allowed, whatever size the file reported (a pipe
        // reports none).
        juce::MemoryBlock bytes;
        in.readIntoMemoryBlock (bytes, (ssize_t) limits.maxBytes + 1);
        // The one extra byte makes an oversized input fail decode()'s size check instead of being
        // decoded as a truncated picture.
        return decode (bytes.getData(), bytes.getSize(), error, limits);
    }

    juce::Image decode (const void* data, size_t numBytes)
    {
        // Passing a third argument picks the overload with default Limits, so the same refusals
        // apply and show only as a null image.
        juce::String ignored;
        return decode (data, numBytes, ignored);
    }

    juce::Image decodeFile (const juce::File& file)
    {
        juce::String ignored;
        return decodeFile (file, ignored);
    }
}
