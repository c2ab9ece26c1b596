#include "platform/KVSafeImage.h"

#include "platform/KVSafeImageGif.h"
#include "platform/KVSafeImageJpeg.h"
#include "platform/KVSafeImagePng.h"

#include <cstring>

namespace KVSafeImage
{
    namespace
    {
        using Decoder = int (*) (const unsigned char*, size_t, const KVPictureLimits*, KVDecodedPicture*);

        /** The decoder of the kind the first bytes tell, or null. */
        Decoder decoderFor (const unsigned char* bytes, size_t numBytes)
        {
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

        /** The decoded pixels as the framework's readers lay them out: premultiplied ARGB. */
        juce::Image toImage (const KVDecodedPicture& picture)
        {
            juce::Image image (juce::Image::ARGB, (int) picture.width, (int) picture.height, false);
            image.getProperties()->set ("originalImageHadAlpha", picture.hasAlpha != 0);

            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < (int) picture.height; ++y)
            {
                const auto* in = picture.rgba + (size_t) y * picture.width * 4;
                auto* out = pixels.getLinePointer (y);

                for (int x = 0; x < (int) picture.width; ++x, in += 4, out += pixels.pixelStride)
                {
                    auto* pixel = reinterpret_cast<juce::PixelARGB*> (out);
                    pixel->setARGB (in[3], in[0], in[1], in[2]);
                    pixel->premultiply();
                }
            }

            return image;
        }
    }

    juce::Image decode (const void* data, size_t numBytes, juce::String& error, const Limits& limits)
    {
        if ((juce::uint64) numBytes > (juce::uint64) limits.maxBytes)
        {
            error = tooLarge (limits);
            return {};
        }

        const auto* bytes = static_cast<const unsigned char*> (data);
        const auto decoder = bytes != nullptr ? decoderFor (bytes, numBytes) : nullptr;

        if (decoder == nullptr)
        {
            error = "it is not a PNG, JPEG or GIF picture";
            return {};
        }

        const KVPictureLimits pictureLimits { (uint32_t) juce::jmax (0, limits.maxSide),
                                              (uint64_t) juce::jmax ((juce::int64) 0, limits.maxPixels) };
        KVDecodedPicture picture {};

        if (decoder (bytes, numBytes, &pictureLimits, &picture) == 0)
        {
            error = juce::String::fromUTF8 (picture.error);
            return {};
        }

        auto image = toImage (picture);
        kvReleasePicture (&picture);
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
        return decode (bytes.getData(), bytes.getSize(), error, limits);
    }

    juce::Image decode (const void* data, size_t numBytes)
    {
        juce::String ignored;
        return decode (data, numBytes, ignored);
    }

    juce::Image decodeFile (const juce::File& file)
    {
        juce::String ignored;
        return decodeFile (file, ignored);
    }
}
