#pragma once

// Pictures that cost a decoder far more than their size, made in memory: a few bytes that claim
// gigabytes, compressed text that inflates to gigabytes, image data that goes on long after the
// last row, progressive JPEGs of hundreds of scans. The picture door's test and its benchmark
// both use them.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace kvtest::costlyPictures
{
    inline void appendBigEndian32 (std::string& out, std::uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += (char) ((value >> shift) & 0xff);
    }

    /** A PNG chunk: its length, type, data and check sum. */
    inline std::string pngChunk (const char* type, const std::string& data)
    {
        std::string chunk;
        appendBigEndian32 (chunk, (std::uint32_t) data.size());
        chunk.append (type, 4);
        chunk += data;

        auto sum = crc32 (0, reinterpret_cast<const Bytef*> (type), 4);
        sum = crc32 (sum, reinterpret_cast<const Bytef*> (data.data()), (uInt) data.size());
        appendBigEndian32 (chunk, (std::uint32_t) sum);
        return chunk;
    }

    /** The signature and header of a PNG (colour type 6 is RGBA, 2 RGB, 0 grey). */
    inline std::string pngStart (std::uint32_t width, std::uint32_t height, int bitDepth = 8, int colourType = 6, bool interlaced = false)
    {
        std::string header;
        appendBigEndian32 (header, width);
        appendBigEndian32 (header, height);
        header += (char) bitDepth;
        header += (char) colourType;
        header += std::string (2, '\0');
        header += (char) (interlaced ? 1 : 0);
        return std::string ("\x89PNG\r\n\x1a\n", 8) + pngChunk ("IHDR", header);
    }

    /** The zlib stream of the bytes, compressed as well as zlib can. */
    inline std::string zlibOf (const std::string& bytes)
    {
        std::string out (compressBound ((uLong) bytes.size()), '\0');
        auto size = (uLongf) out.size();
        if (compress2 (reinterpret_cast<Bytef*> (out.data()), &size, reinterpret_cast<const Bytef*> (bytes.data()),
                       (uLong) bytes.size(), 9) != Z_OK)
            std::abort();
        out.resize (size);
        return out;
    }

    /** The one opaque pixel of the 1 x 1 RGBA pictures below: its row's filter byte and RGBA. */
    inline std::string onePixelRow()
    {
        return std::string ("\0\x20\x40\x60\xff", 5);
    }

    /** A 1 x 1 RGBA picture with these chunks between its header and its image data. */
    inline std::string onePixelPng (const std::string& chunksBeforeImage = {})
    {
        return pngStart (1, 1) + chunksBeforeImage + pngChunk ("IDAT", zlibOf (onePixelRow())) + pngChunk ("IEND", {});
    }

    /** The start of a 1 x 1 picture whose next chunk claims this length (2 GB and more) and
        the file ends a few bytes into it. */
    inline std::string pngChunkClaiming (const char* type, std::uint32_t length, const std::string& firstBytes)
    {
        std::string bytes = pngStart (1, 1);
        appendBigEndian32 (bytes, length);
        bytes.append (type, 4);
        return bytes + firstBytes;
    }

    /** A compressed text chunk (zTXt, or iTXt with its compression flag set) whose text
        inflates to that many bytes. */
    inline std::string compressedTextChunk (const char* type, size_t inflatedBytes)
    {
        const auto text = zlibOf (std::string (inflatedBytes, '\0'));
        return pngChunk (type, std::string (type[0] == 'z' ? "k\0\0" : "k\0\x01\0\0\0", type[0] == 'z' ? 3 : 6) + text);
    }

    /** A 1 x 1 picture with count such chunks before its image data. */
    inline std::string pngWithCompressedText (const char* type, int count, size_t inflatedBytes)
    {
        const auto chunk = compressedTextChunk (type, inflatedBytes);
        std::string chunks;
        chunks.reserve (chunk.size() * (size_t) count);
        for (int i = 0; i < count; ++i)
            chunks += chunk;
        return onePixelPng (chunks);
    }

    /** A 1 x 1 picture whose compressed image data goes on after its one row with megabytes
        of zeros, copies times 8 MB inflated, in IDAT chunks of at most chunkBytes; the stream
        never ends. */
    inline std::string pngWithImageDataGoingOn (int copies, size_t chunkBytes)
    {
        z_stream stream {};
        if (deflateInit (&stream, 9) != Z_OK)
            std::abort();

        const auto deflated = [&stream] (const std::string& in)
        {
            // Each piece ends with a full flush: the next refers to nothing before it, so the
            // piece of zeros may be repeated as it is.
            std::string out (deflateBound (&stream, (uLong) in.size()) + 64, '\0');
            stream.next_in = reinterpret_cast<Bytef*> (const_cast<char*> (in.data()));
            stream.avail_in = (uInt) in.size();
            stream.next_out = reinterpret_cast<Bytef*> (out.data());
            stream.avail_out = (uInt) out.size();
            if (deflate (&stream, Z_FULL_FLUSH) != Z_OK || stream.avail_in != 0)
                std::abort();
            out.resize (out.size() - stream.avail_out);
            return out;
        };

        std::string data = deflated (onePixelRow());
        const auto zeros = deflated (std::string ((size_t) 8 << 20, '\0'));
        deflateEnd (&stream);

        data.reserve (data.size() + zeros.size() * (size_t) copies);
        for (int i = 0; i < copies; ++i)
            data += zeros;

        std::string bytes = pngStart (1, 1);
        for (size_t at = 0; at < data.size(); at += chunkBytes)
            bytes += pngChunk ("IDAT", data.substr (at, chunkBytes));
        return bytes + pngChunk ("IEND", {});
    }

    /** An RGBA picture written by libpng, each pixel of its own colour, in 8 or 16 bits a
        sample, interlaced when asked. */
    inline std::string patternPng (png_uint_32 width, png_uint_32 height, int bitDepth, bool interlaced, int level = 6)
    {
        std::string bytes;
        auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        auto* info = png_create_info_struct (png);
        png_set_write_fn (png, &bytes, [] (png_structp p, png_bytep data, size_t length)
                          { static_cast<std::string*> (png_get_io_ptr (p))->append (reinterpret_cast<const char*> (data), length); },
                          nullptr);
        png_set_compression_level (png, level);
        png_set_IHDR (png, info, width, height, bitDepth, PNG_COLOR_TYPE_RGB_ALPHA,
                      interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info (png, info);

        const size_t bytesPerPixel = (size_t) bitDepth / 2;
        std::vector<unsigned char> pixels ((size_t) width * height * bytesPerPixel);
        for (png_uint_32 y = 0; y < height; ++y)
            for (png_uint_32 x = 0; x < width; ++x)
            {
                auto* p = pixels.data() + ((size_t) y * width + x) * bytesPerPixel;
                const unsigned char rgba[] = { (unsigned char) (x * 37), (unsigned char) (y * 59), (unsigned char) ((x ^ y) * 17), 0xff };
                for (size_t i = 0; i < 4; ++i)
                    p[i * bytesPerPixel / 4] = rgba[i];
            }

        std::vector<png_bytep> rows (height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = pixels.data() + (size_t) y * width * bytesPerPixel;

        png_write_image (png, rows.data());
        png_write_end (png, info);
        png_destroy_write_struct (&png, &info);
        return bytes;
    }

    /** The same PNG with its compressed image data in chunks of chunkBytes. */
    inline std::string withImageDataIn (const std::string& png, size_t chunkBytes)
    {
        const auto at32 = [&png] (size_t at)
        {
            return (std::uint32_t) (unsigned char) png[at] << 24 | (std::uint32_t) (unsigned char) png[at + 1] << 16
                 | (std::uint32_t) (unsigned char) png[at + 2] << 8 | (std::uint32_t) (unsigned char) png[at + 3];
        };

        std::string before, data, after;
        for (size_t at = 8; at + 12 <= png.size();)
        {
            const auto length = (size_t) at32 (at);
            const auto type = png.substr (at + 4, 4);
            if (type == "IDAT")
                data += png.substr (at + 8, length);
            else
                (data.empty() ? before : after) += png.substr (at, length + 12);
            at += length + 12;
        }

        std::string bytes = png.substr (0, 8) + before;
        for (size_t at = 0; at < data.size(); at += chunkBytes)
            bytes += pngChunk ("IDAT", data.substr (at, chunkBytes));
        return bytes + after;
    }

    //==============================================================================
    /** Scans of a grey progressive JPEG as the standard allows them: the DC coefficients, then
        for each AC coefficient one scan of its high bits and one refinement for each lower bit
        (libjpeg's encoder refines at most 10 bits: 694 scans in all). The first count. */
    inline std::vector<jpeg_scan_info> manyGreyScans (int count)
    {
        std::vector<jpeg_scan_info> scans;
        const auto add = [&scans, count] (int first, int last, int high, int low)
        {
            if ((int) scans.size() < count)
                scans.push_back ({ 1, { 0, 0, 0, 0 }, first, last, high, low });
        };

        add (0, 0, 0, 0);
        for (int k = 1; k <= 63; ++k)
        {
            add (k, k, 0, 10);
            for (int bit = 10; bit >= 1; --bit)
                add (k, k, bit, bit - 1);
        }
        return scans;
    }

    /** A JPEG written by libjpeg, of one (grey) or three (RGB) channels: setUp changes
        libjpeg's default settings, sample (x, y, channel) gives each sample. */
    template <typename SetUp, typename Sample>
    std::string jpegOf (int width, int height, int channels, SetUp&& setUp, Sample&& sample)
    {
        jpeg_compress_struct encoder {};
        jpeg_error_mgr errors {};
        encoder.err = jpeg_std_error (&errors);
        jpeg_create_compress (&encoder);

        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest (&encoder, &buffer, &size);

        encoder.image_width = (JDIMENSION) width;
        encoder.image_height = (JDIMENSION) height;
        encoder.input_components = channels;
        encoder.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
        jpeg_set_defaults (&encoder);
        setUp (encoder);
        jpeg_start_compress (&encoder, TRUE);

        std::vector<unsigned char> row ((size_t) width * (size_t) channels);
        while (encoder.next_scanline < encoder.image_height)
        {
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < channels; ++c)
                    row[(size_t) (x * channels + c)] = (unsigned char) sample (x, (int) encoder.next_scanline, c);
            JSAMPROW rows[] = { row.data() };
            jpeg_write_scanlines (&encoder, rows, 1);
        }

        jpeg_finish_compress (&encoder);
        jpeg_destroy_compress (&encoder);

        std::string bytes (reinterpret_cast<const char*> (buffer), size);
        std::free (buffer);
        return bytes;
    }

    /** The same JPEG with the width and height of its frame header changed (its scans stay
        those of the smaller picture). */
    inline std::string withJpegSize (std::string jpeg, int width, int height)
    {
        for (size_t at = 2; at + 9 < jpeg.size(); ++at)
            if ((unsigned char) jpeg[at] == 0xff && ((unsigned char) jpeg[at + 1] & 0xfc) == 0xc0)
            {
                jpeg[at + 5] = (char) (height >> 8);
                jpeg[at + 6] = (char) height;
                jpeg[at + 7] = (char) (width >> 8);
                jpeg[at + 8] = (char) width;
                break;
            }
        return jpeg;
    }

    /** A grey progressive JPEG of that size in that many scans (at most 694): a soft
        gradient, or one flat grey (whose scans are a few bytes each). */
    inline std::string progressiveGreyJpeg (int width, int height, int scans, bool flat = false)
    {
        const auto script = manyGreyScans (scans);

        return jpegOf (width, height, 1, [&script] (jpeg_compress_struct& encoder)
        {
            encoder.scan_info = script.data();
            encoder.num_scans = (int) script.size();
        },
        [=] (int x, int y, int) { return flat ? 128 : (x + y) * 255 / (width + height); });
    }
}
