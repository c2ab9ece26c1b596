#include "platform/KVSafeImage.h"
#include "support/KVBoundedRun.h"
#include "support/KVCostlyPictures.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVSafeImageTestFile
{

namespace
{
    /** A figure of this process's memory from /proc/self/status (VmRSS, VmHWM), in MB. */
    long memoryMB (const char* name)
    {
        const auto status = juce::File ("/proc/self/status").loadFileAsString();
        const auto line = status.fromFirstOccurrenceOf (juce::String (name) + ":", false, false).upToFirstOccurrenceOf ("\n", false, false);
        return (long) (line.trim().getLargeIntValue() / 1024);
    }

    /** Starts the peak (VmHWM) over from what is resident now. */
    void restartPeakMemory()
    {
        if (auto* clear = std::fopen ("/proc/self/clear_refs", "w"))
        {
            std::fputs ("5", clear);
            std::fclose (clear);
        }
    }

    juce::File fixture (const juce::String& relativePath)
    {
        return juce::File (KV_TEST_FIXTURES).getChildFile (relativePath);
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    juce::MemoryBlock bytesOf (const std::string& text)
    {
        return { text.data(), text.size() };
    }

    /** The start of a PNG file: its signature and a header chunk of that size (the rest is
        never reached). */
    std::string pngHeader (juce::uint32 width, juce::uint32 height)
    {
        std::string bytes ("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
        for (const auto value : { width, height })
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes += (char) ((value >> shift) & 0xff);
        bytes += std::string ("\x08\x02\0\0\0", 5);
        return bytes + std::string (4, '\0');
    }

    /** A GIF's header and logical screen of that size, with nothing after it. */
    std::string gifHeader (int width, int height)
    {
        std::string bytes ("GIF89a");
        for (const auto value : { width, height })
        {
            bytes += (char) (value & 0xff);
            bytes += (char) ((value >> 8) & 0xff);
        }
        return bytes + std::string ("\x00\x00\x00", 3);
    }

    /** An arithmetic-coded colour JPEG written from chosen coefficients (libjpeg writes
        arithmetic coding when asked, though no camera or editor in common use does): every
        block's DC coefficient at 0 and its 63 AC coefficients at acValue, the luminance at
        colourSampling times the colour's resolution, in one scan (SOF9) or in libjpeg's usual
        progression (SOF10). Each coefficient costs a decoder a decision for each of its bits,
        the file a small part of one bit. */
    std::string arithmeticJpegOfCoefficients (int side, int colourSampling, bool progressive, JCOEF acValue)
    {
        jpeg_compress_struct encoder {};
        jpeg_error_mgr errors {};
        encoder.err = jpeg_std_error (&errors);
        jpeg_create_compress (&encoder);

        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        jpeg_mem_dest (&encoder, &buffer, &size);

        encoder.image_width = encoder.image_height = (JDIMENSION) side;
        encoder.input_components = 3;
        encoder.in_color_space = JCS_RGB;
        jpeg_set_defaults (&encoder);
        encoder.comp_info[0].h_samp_factor = encoder.comp_info[0].v_samp_factor = colourSampling;
        encoder.arith_code = TRUE;
        if (progressive)
            jpeg_simple_progression (&encoder);

        // Each component's blocks, in whole rows and columns of its sampling factor (as
        // libjpeg reads them).
        jvirt_barray_ptr components[3];
        JDIMENSION blocks[3];
        for (int c = 0; c < 3; ++c)
        {
            const int sampling = encoder.comp_info[c].h_samp_factor;
            const int across = (side * sampling + colourSampling * DCTSIZE - 1) / (colourSampling * DCTSIZE);
            blocks[c] = (JDIMENSION) ((across + sampling - 1) / sampling * sampling);
            components[c] = encoder.mem->request_virt_barray ((j_common_ptr) &encoder, JPOOL_IMAGE, TRUE,
                                                              blocks[c], blocks[c], (JDIMENSION) sampling);
        }
        encoder.mem->realize_virt_arrays ((j_common_ptr) &encoder);

        for (int c = 0; c < 3; ++c)
            for (JDIMENSION row = 0; row < blocks[c]; ++row)
            {
                auto* rowOfBlocks = encoder.mem->access_virt_barray ((j_common_ptr) &encoder, components[c], row, 1, TRUE)[0];
                for (JDIMENSION b = 0; b < blocks[c]; ++b)
                {
                    rowOfBlocks[b][0] = 0;
                    for (int k = 1; k < DCTSIZE2; ++k)
                        rowOfBlocks[b][k] = acValue;
                }
            }

        jpeg_write_coefficients (&encoder, components);
        jpeg_finish_compress (&encoder);
        jpeg_destroy_compress (&encoder);

        std::string bytes (reinterpret_cast<const char*> (buffer), size);
        std::free (buffer);
        return bytes;
    }

    const char* const goodPictures[] = {
        "rgba.png", "grey.png", "palette.png", "rgb16_interlaced.png", "grey_alpha16.png",
        "baseline.jpg", "progressive.jpg", "grey.jpg", "interlaced_transparent.gif",
    };
}

//==============================================================================
// The pictures that ended the client when the framework decoded them: each is refused with its
// reason, within 100 ms and 50 MB, in a child that a crash or a runaway allocation would end.
TEST (KVSafeImageDeathTest, EachPictureThatEndedTheClientIsRefusedQuicklyWithItsReason)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    struct Case { const char* file; const char* reason; };
    const Case cases[] = {
        { "jpeg_truncated.jpg", "Premature end of JPEG file" },
        { "jpeg_segv_consume_input.jpg", "not a readable JPEG picture" },
        { "jpeg_segv_master_decompress.jpg", "not a readable JPEG picture" },
        { "jpeg_sigbus_derived_tbl.jpg", "not a readable JPEG picture" },
        { "jpeg_deadly_signal.jpg", "not a readable JPEG picture" },
        { "png_garbage_idat.png", "not a readable PNG picture" },
        { "png_1x1_bad_crc.png", "CRC error" },
        { "png_1x1_truncated.png", "the file ends early" },
        { "png_1e6_square.png", "1000000 x 1000000 pixels, more than 8192 x 8192" },
        { "png_20000_square.png", "20000 x 20000 pixels, more than 8192 x 8192" },
        { "jpeg_65500_square.jpg", "65500 x 65500 pixels, more than 8192 x 8192" },
        { "gif_65535.gif", "65535 x 65535 pixels, more than 8192 x 8192" },
        { "gif_codesize14.gif", "not a readable GIF picture" },
        { "gif_prefix_cycle.gif", "not a readable GIF picture" },
        { "gif_palette_index.gif", "not a readable GIF picture" },
    };

    // Every finding of the folder is in the table.
    EXPECT_EQ (fixture ("fuzz/pictures").getNumberOfChildFiles (juce::File::findFiles), (int) std::size (cases));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto bytes = bytesOf (fixture (juce::String ("fuzz/pictures/") + c.file));
        ASSERT_GT (bytes.getSize(), 0u);

        EXPECT_EXIT (kvtest::runBounded ([&]
        {
            const auto started = juce::Time::getMillisecondCounterHiRes();
            juce::String error;
            const auto image = KVSafeImage::decode (bytes.getData(), bytes.getSize(), error);
            const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

            std::fprintf (stderr, "valid %d, %.1f ms, reason: %s\n", (int) image.isValid(), elapsed, error.toRawUTF8());
            return ! image.isValid() && error.contains (c.reason) && elapsed < 100.0;
        }, 50), ::testing::ExitedWithCode (0), "");
    }
}

// Pictures that cost far more than their size: chunks that claim hundreds of megabytes or
// gigabytes, text that inflates to gigabytes, image data that goes on for gigabytes after the
// last row, progressive JPEGs of hundreds of scans. Each is decoded or refused with less than
// 150 MB more resident at the peak, in a child whose address space is capped and which is
// stopped after 10 s (the door needs well under one): unbounded work fails the case instead of
// ending the test program (the text inflates to 8 GB and the image data goes on for 24 GB,
// which no core gets through in that time). The costly pictures are made here; the JPEGs that
// take long to make are fixtures.
TEST (KVSafeImageDeathTest, CostlyPicturesAreDecodedOrRefusedWithBoundedWork)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    namespace costly = kvtest::costlyPictures;

    const auto made = [] (std::function<std::string()> make) { return make; };
    const auto file = [] (const char* name)
    {
        return [name]
        {
            const auto bytes = bytesOf (fixture (juce::String ("fuzz/costly-pictures/") + name));
            return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
        };
    };
    const auto claiming = [] (const char* type, juce::uint32 length, const std::string& start)
    {
        return [=] { return costly::pngChunkClaiming (type, length, start); };
    };
    const std::string letters (30, 'x');
    // A colour picture in one scan or in libjpeg's usual progression, its colour at full
    // resolution or less.
    const auto colourJpeg = [] (int width, int height, int colourSampling, bool progressive, int quality = 75)
    {
        return costly::jpegOf (width, height, 3, [=] (jpeg_compress_struct& encoder)
        {
            jpeg_set_quality (&encoder, quality, TRUE);
            encoder.comp_info[0].h_samp_factor = encoder.comp_info[0].v_samp_factor = colourSampling;
            for (int i = 1; i < 3; ++i)
                encoder.comp_info[i].h_samp_factor = encoder.comp_info[i].v_samp_factor = 1;
            if (progressive)
                jpeg_simple_progression (&encoder);
        },
        [] (int x, int y, int channel) { return (x * 16 + y * 8 + channel * 80) & 0xff; });
    };
    const auto fullColourProgressiveJpeg = [=] (int width, int height, int colourSampling = 1)
    {
        return colourJpeg (width, height, colourSampling, true);
    };

    // outcome: "decoded" with the size, or a part of the reason.
    struct Case { const char* what; std::function<std::string()> make; const char* outcome; };
    const Case cases[] = {
        // libpng reads a chunk into memory of the length it claims, cleared first: a claim
        // under the address space's cap shows in the peak.
        { "tEXt claiming 2 GB", claiming ("tEXt", 0x7fffffff, std::string ("k\0", 2) + letters), "the file ends early" },
        { "tEXt claiming 400 MB", claiming ("tEXt", 400000000, std::string ("k\0", 2) + letters), "the file ends early" },
        { "zTXt claiming 400 MB", claiming ("zTXt", 400000000, std::string ("k\0\0", 3) + costly::zlibOf (letters)), "the file ends early" },
        { "iTXt claiming 400 MB", claiming ("iTXt", 400000000, std::string ("k\0\0\0\0\0", 6) + letters), "the file ends early" },
        { "sPLT claiming 400 MB", claiming ("sPLT", 400000000, std::string ("p\0\x08", 3) + letters), "the file ends early" },
        { "eXIf claiming 400 MB", claiming ("eXIf", 400000000, std::string ("MM\0*", 4) + letters), "the file ends early" },
        { "unknown chunk claiming 400 MB", claiming ("quIt", 400000000, letters), "the file ends early" },
        { "1,100 zTXt chunks of 8 MB each", made ([] { return costly::pngWithCompressedText ("zTXt", 1100, (size_t) 8 << 20); }), "decoded 1 x 1" },
        { "1,100 iTXt chunks of 8 MB each", made ([] { return costly::pngWithCompressedText ("iTXt", 1100, (size_t) 8 << 20); }), "decoded 1 x 1" },
        { "24 GB more image data, chunks of 1 MB", made ([] { return costly::pngWithImageDataGoingOn (3000, (size_t) 1 << 20); }), "decoded 1 x 1" },
        { "24 GB more image data in one chunk", made ([] { return costly::pngWithImageDataGoingOn (3000, (size_t) 64 << 20); }), "decoded 1 x 1" },
        { "interlaced, image data in chunks of 1 byte", made ([] { return costly::withImageDataIn (costly::patternPng (9, 7, 8, true), 1); }), "decoded 9 x 7" },
        { "JPEG of 500 scans", made ([] { return costly::progressiveGreyJpeg (64, 64, 500); }), "decoded 64 x 64" },
        { "JPEG of 501 scans", made ([] { return costly::progressiveGreyJpeg (64, 64, 501); }), "it has more than 500 scans" },
        { "JPEG of 883 scans", file ("jpeg_progressive_conformant_883scans_64x64.jpg"), "it has more than 500 scans" },
        { "JPEG of 100 scans of 4096 x 4096", file ("jpeg_progressive_100scans_4096x4096.jpg"), "scans decode more than 8388608 blocks" },
        { "progressive full-colour JPEG claiming 4096 x 4096", made ([=] { return costly::withJpegSize (fullColourProgressiveJpeg (16, 16), 4096, 4096); }),
          "its scans need more than 64 MB of memory" },
        { "progressive JPEG claiming 4096 x 4096, colour at half", made ([=] { return costly::withJpegSize (fullColourProgressiveJpeg (16, 16, 2), 4096, 4096); }),
          "not a readable JPEG picture" },
        { "JPEG of 1,000 scans of 8192 x 4096", file ("jpeg_progressive_grey_8192x4096_1000scans.jpg"), "8192 x 4096 pixels, more than 16777216 pixels" },
        // Arithmetic coding: a coefficient costs the decoder a decision for each of its bits, but
        // the file a small part of one bit. These two, of 1.5 and 3 MB, cost libjpeg more than a
        // second each.
        { "arithmetic-coded JPEG of 2048 x 2048 in one scan, every AC coefficient at 16384",
          made ([] { return arithmeticJpegOfCoefficients (2048, 1, false, 16384); }), "it is arithmetic-coded" },
        { "progressive arithmetic-coded JPEG of 4096 x 4096, colour at half, every AC coefficient at 16384",
          made ([] { return arithmeticJpegOfCoefficients (4096, 2, true, 16384); }), "it is arithmetic-coded" },
        // The largest pictures the door takes, Huffman-coded as every encoder in common use
        // writes them, in one scan (22 MB of sharp edges) and progressive (20 MB, whose
        // coefficients stay in memory until the last scan).
        { "full-colour JPEG of 4096 x 4096 at quality 90", made ([=] { return colourJpeg (4096, 4096, 1, false, 90); }), "decoded 4096 x 4096" },
        { "progressive JPEG of 4096 x 4096 at quality 100, colour at half", made ([=] { return colourJpeg (4096, 4096, 2, true, 100); }), "decoded 4096 x 4096" },
    };

    // Every fixture of the folder is in the table.
    EXPECT_EQ (fixture ("fuzz/costly-pictures").getNumberOfChildFiles (juce::File::findFiles, "*.jpg"), 3);

    // The thread checker keeps about four bytes of shadow beside every byte the decoder touches,
    // and the resident size counts them: a picture held to 150 MB shows up to five times that.
   #if KV_TEST_THREAD_CHECKER
    const long peakLimitMB = 150 * 5;
   #else
    const long peakLimitMB = 150;
   #endif

    // The door's work is timed, not the making of the picture: the 24 MB of image data take
    // about 1.3 s to make, but 11 s and more under the thread checker on a busy machine. The
    // child has a minute to make its picture; the alarm then starts again for the door.
    const unsigned makingSeconds = 60, boundSeconds = 10;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        EXPECT_EXIT (kvtest::runBounded ([&]
        {
            const auto bytes = c.make();
            alarm (boundSeconds);
            restartPeakMemory();
            const auto resident = memoryMB ("VmRSS");

            juce::String error;
            const auto image = KVSafeImage::decode (bytes.data(), bytes.size(), error);
            const auto answer = image.isValid() ? "decoded " + juce::String (image.getWidth()) + " x " + juce::String (image.getHeight())
                                                : error;
            const auto peakGrowth = memoryMB ("VmHWM") - resident;
            std::fprintf (stderr, "%s; %ld MB more at the peak\n", answer.toRawUTF8(), peakGrowth);

            // The one pixel of the made pictures is there.
            if (image.getWidth() == 1 && image.getPixelAt (0, 0) != juce::Colour (0xff204060))
                return false;

            // A larger picture decoded has the pixels the framework's decoder gives for it (it is
            // a sound file: the door took it).
            if (image.getWidth() > 1)
            {
                alarm (makingSeconds);
                const auto theirs = juce::ImageFileFormat::loadFrom (bytes.data(), bytes.size());
                if (theirs.getBounds() != image.getBounds())
                    return false;

                const juce::Image::BitmapData ourPixels (image, juce::Image::BitmapData::readOnly);
                const juce::Image::BitmapData theirPixels (theirs, juce::Image::BitmapData::readOnly);
                for (int y = 0; y < image.getHeight(); ++y)
                    for (int x = 0; x < image.getWidth(); ++x)
                        if (ourPixels.getPixelColour (x, y) != theirPixels.getPixelColour (x, y))
                        {
                            std::fprintf (stderr, "first difference at %d, %d\n", x, y);
                            return false;
                        }
            }

            return answer.contains (c.outcome) && (answer.startsWith ("decoded") == juce::String (c.outcome).startsWith ("decoded"))
                && peakGrowth < peakLimitMB;
        }, 600, makingSeconds), ::testing::ExitedWithCode (0), "");
    }
}

// Reading stops soon after the last row: every row is there, in a plain or interlaced picture
// of any size, whether its compressed data comes in one chunk or one byte a chunk.
TEST (KVSafeImage, PngsAreWholeThoughReadingStopsAfterTheLastRow)
{
    namespace costly = kvtest::costlyPictures;

    for (juce::uint32 width = 1; width <= 9; ++width)
        for (juce::uint32 height = 1; height <= 9; ++height)
            for (const bool interlaced : { false, true })
                for (const size_t chunkBytes : { (size_t) 1, (size_t) 1 << 20 })
                {
                    SCOPED_TRACE (juce::String (width) + " x " + juce::String (height) + (interlaced ? " interlaced" : "")
                                  + ", chunks of " + juce::String ((juce::int64) chunkBytes));
                    const auto png = costly::withImageDataIn (costly::patternPng (width, height, 8, interlaced), chunkBytes);

                    juce::String error;
                    const auto ours = KVSafeImage::decode (png.data(), png.size(), error);
                    const auto theirs = juce::ImageFileFormat::loadFrom (png.data(), png.size());
                    ASSERT_TRUE (ours.isValid()) << error;
                    ASSERT_EQ (ours.getBounds(), theirs.getBounds());

                    for (int y = 0; y < (int) height; ++y)
                        for (int x = 0; x < (int) width; ++x)
                            ASSERT_EQ (ours.getPixelAt (x, y), theirs.getPixelAt (x, y)) << x << "," << y;
                }
}

// Sound pictures of every kind the service sends decode to the pixels the framework's own
// decoders give for them, as an image with alpha.
TEST (KVSafeImage, GoodPicturesDecodeToTheFrameworksPixels)
{
    for (const auto* name : goodPictures)
    {
        SCOPED_TRACE (name);
        const auto file = fixture (juce::String ("pictures/") + name);
        const auto bytes = bytesOf (file);

        juce::String error ("unset");
        const auto ours = KVSafeImage::decode (bytes.getData(), bytes.getSize(), error);
        const auto theirs = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());

        ASSERT_TRUE (theirs.isValid());
        ASSERT_TRUE (ours.isValid()) << error;
        EXPECT_TRUE (error.isEmpty());
        EXPECT_EQ (ours.getFormat(), juce::Image::ARGB);
        ASSERT_EQ (ours.getBounds(), theirs.getBounds());

        int differing = 0;
        for (int y = 0; y < ours.getHeight(); ++y)
            for (int x = 0; x < ours.getWidth(); ++x)
                if (ours.getPixelAt (x, y) != theirs.getPixelAt (x, y) && ++differing == 1)
                    ADD_FAILURE() << "first difference at " << x << "," << y << ": "
                                  << ours.getPixelAt (x, y).toDisplayString (true) << " against "
                                  << theirs.getPixelAt (x, y).toDisplayString (true);
        EXPECT_EQ (differing, 0);

        // The same from the file.
        const auto fromFile = KVSafeImage::decodeFile (file);
        ASSERT_TRUE (fromFile.isValid());
        EXPECT_EQ (fromFile.getPixelAt (5, 7), ours.getPixelAt (5, 7));
    }
}

// What is refused before any decoding: size in bytes, the kind, and the header's width, height
// and pixel count.
TEST (KVSafeImage, LimitsAndKindsAreCheckedBeforeDecoding)
{
    struct Case { const char* what; juce::MemoryBlock bytes; const char* reason; };
    const Case cases[] = {
        { "empty", {}, "not a PNG, JPEG or GIF picture" },
        { "text", bytesOf (std::string ("<html>gone</html>")), "not a PNG, JPEG or GIF picture" },
        { "bitmap", bytesOf (std::string ("BM\x36\0\0\0\0\0\0\0\x36\0\0\0", 14)), "not a PNG, JPEG or GIF picture" },
        { "PNG one pixel too wide", bytesOf (pngHeader (8193, 1)), "8193 x 1 pixels, more than 8192 x 8192" },
        { "PNG one pixel too high", bytesOf (pngHeader (1, 8193)), "1 x 8193 pixels, more than 8192 x 8192" },
        { "PNG above 16 megapixels", bytesOf (pngHeader (4096, 4097)), "4096 x 4097 pixels, more than 16777216 pixels" },
        { "PNG panorama of 8192 x 4096", bytesOf (pngHeader (8192, 4096)), "more than 16777216 pixels" },
        { "PNG of no width", bytesOf (pngHeader (0, 10)), "0 x 10 pixels" },
        { "GIF screen too wide", bytesOf (gifHeader (9000, 2)), "9000 x 2 pixels, more than 8192 x 8192" },
        { "GIF screen above 16 megapixels", bytesOf (gifHeader (8192, 2049)), "more than 16777216 pixels" },
        { "GIF without a frame", bytesOf (gifHeader (4, 4)), "not a readable GIF picture" },
        { "JPEG start only", bytesOf (std::string ("\xff\xd8\xff\xe0", 4)), "not a readable JPEG picture" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String error;
        EXPECT_FALSE (KVSafeImage::decode (c.bytes.getData(), c.bytes.getSize(), error).isValid());
        EXPECT_TRUE (error.contains (c.reason)) << error;
    }

    // Lower limits hold as well: a good picture above them is refused.
    const auto good = bytesOf (fixture ("pictures/rgba.png"));
    KVSafeImage::Limits small;
    small.maxBytes = 100;
    juce::String error;
    EXPECT_FALSE (KVSafeImage::decode (good.getData(), good.getSize(), error, small).isValid());
    EXPECT_EQ (error, "it is larger than 100 bytes");

    KVSafeImage::Limits narrow;
    narrow.maxSide = 36;
    EXPECT_FALSE (KVSafeImage::decode (good.getData(), good.getSize(), error, narrow).isValid());
    EXPECT_TRUE (error.contains ("37 x 23 pixels, more than 36 x 36")) << error;
}

TEST (KVSafeImage, FilesAreRefusedBeforeReadingWhenTooLargeOrMissing)
{
    const kvtest::TempFolder folder;
    juce::String error;

    EXPECT_FALSE (KVSafeImage::decodeFile (folder.get().getChildFile ("none.png"), error).isValid());
    EXPECT_EQ (error, "the file does not exist");

    const auto large = folder.get().getChildFile ("large.png");
    const auto good = bytesOf (fixture ("pictures/rgba.png"));
    ASSERT_TRUE (large.replaceWithData (good.getData(), good.getSize()));
    KVSafeImage::Limits small;
    small.maxBytes = (juce::int64) good.getSize() - 1;
    EXPECT_FALSE (KVSafeImage::decodeFile (large, error, small).isValid());
    EXPECT_EQ (error, "it is larger than " + juce::String (small.maxBytes) + " bytes");

    // Told by its bytes, not its name.
    const auto misnamed = folder.get().getChildFile ("picture.gif");
    ASSERT_TRUE (misnamed.replaceWithData (good.getData(), good.getSize()));
    EXPECT_EQ (KVSafeImage::decodeFile (misnamed, error).getWidth(), 37);
    EXPECT_TRUE (error.isEmpty());
}

// Pictures are decoded on download threads side by side: the same answers on every thread.
TEST (KVSafeImage, ThreadsDecodingAtOnceGetTheSameAnswers)
{
    std::vector<juce::MemoryBlock> inputs;
    for (const auto* name : goodPictures)
        inputs.push_back (bytesOf (fixture (juce::String ("pictures/") + name)));
    for (const auto& file : fixture ("fuzz/pictures").findChildFiles (juce::File::findFiles, false))
        inputs.push_back (bytesOf (file));

    std::vector<juce::Colour> expected;
    for (const auto& bytes : inputs)
    {
        const auto image = KVSafeImage::decode (bytes.getData(), bytes.getSize());
        expected.push_back (image.isValid() ? image.getPixelAt (3, 2) : juce::Colour());
    }

    std::atomic<int> mismatches { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&]
        {
            for (int round = 0; round < 10; ++round)
                for (size_t i = 0; i < inputs.size(); ++i)
                {
                    const auto image = KVSafeImage::decode (inputs[i].getData(), inputs[i].getSize());
                    if ((image.isValid() ? image.getPixelAt (3, 2) : juce::Colour()) != expected[i])
                        ++mismatches;
                }
        });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (mismatches, 0);
}

}
