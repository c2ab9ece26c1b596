#include "platform/KVSafeImagePng.h"

#include <png.h>

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* PNG: libpng calls pngError with its reason and must not get control back.

   The work is bounded by the pixels, not by what the file claims: every chunk but the header,
   palette, transparency and image data is skipped unread (text, compressed or not, colour
   profiles, suggested palettes, Exif and unknown chunks: a few bytes can claim gigabytes or
   inflate to them), and reading stops soon after the last row, since libpng would otherwise
   inflate whatever compressed image data follows it, gigabytes of it if the file says so. */
typedef struct PngReader
{
    jmp_buf jump;
    const unsigned char* data;
    size_t size, position;
    png_bytep* rows;
    /* Rows decoded so far, and how many the picture has (each pass of an interlaced picture
       counted apart). */
    png_uint_32 rowsDecoded, rowsInPicture;
    /* Once the last row is decoded: how far libpng may still read (the end of the compressed
       stream and the check sum of its chunk), and whether it was stopped there. */
    size_t readLimit;
    int stoppedAfterLastRow;
    char reason[120];
} PngReader;

/* What libpng may read after the last row: a legible file ends its compressed stream within a
   few bytes of it; this leaves room for an encoder that splits the end into another chunk. */
enum { bytesAfterLastRow = 16 * 1024 };

static uint32_t bigEndian32 (const unsigned char* bytes)
{
    return ((uint32_t) bytes[0] << 24) | ((uint32_t) bytes[1] << 16) | ((uint32_t) bytes[2] << 8) | (uint32_t) bytes[3];
}

static void pngError (png_structp png, png_const_charp message)
{
    PngReader* reader = (PngReader*) png_get_error_ptr (png);
    snprintf (reader->reason, sizeof reader->reason, "%s", message != NULL ? message : "unknown error");
    longjmp (reader->jump, 1);
}

static void pngWarning (png_structp png, png_const_charp message)
{
    /* Warnings name things libpng mended or skipped (a colour profile it does not like). */
    (void) png;
    (void) message;
}

static void pngRead (png_structp png, png_bytep destination, size_t length)
{
    PngReader* reader = (PngReader*) png_get_io_ptr (png);

    if (reader->readLimit != 0 && length > reader->readLimit - reader->position)
    {
        reader->stoppedAfterLastRow = 1;
        png_error (png, "its image data goes on after the last row");
    }

    if (length > reader->size - reader->position)
        png_error (png, "the file ends early");

    memcpy (destination, reader->data + reader->position, length);
    reader->position += length;
}

/* Called by libpng for each row it decoded, after its transformations: counts the rows and,
   after the last, limits what is read from there on. */
static void pngRowDecoded (png_structp png, png_row_infop row, png_bytep bytes)
{
    PngReader* reader = (PngReader*) png_get_io_ptr (png);
    (void) row;
    (void) bytes;

    if (++reader->rowsDecoded == reader->rowsInPicture)
        reader->readLimit = reader->position + bytesAfterLastRow;
}

/* The rows libpng decodes for the picture: each pass of an interlaced one has its own, and a
   pass with no column has none. */
static png_uint_32 rowsToDecode (png_uint_32 width, png_uint_32 height, int interlaced)
{
    png_uint_32 rows = 0;

    if (! interlaced)
        return height;

    for (int pass = 0; pass < 7; ++pass)
        if (PNG_PASS_COLS (width, pass) != 0)
            rows += PNG_PASS_ROWS (height, pass);

    return rows;
}

int kvDecodePng (const unsigned char* data, size_t size, const KVPictureLimits* limits, KVDecodedPicture* picture)
{
    PngReader reader;
    png_structp png;
    png_infop info;
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;

    kvStartPicture (picture);
    memset (&reader, 0, sizeof reader);
    reader.data = data;
    reader.size = size;

    /* The first chunk after the signature is the header: its size is checked before libpng
       reads anything (libpng's own limits below only back this up). */
    if (size >= 24 && memcmp (data + 12, "IHDR", 4) == 0
        && ! kvPictureSizeAllowed (bigEndian32 (data + 16), bigEndian32 (data + 20), limits, picture))
        return 0;

    png = png_create_read_struct (PNG_LIBPNG_VER_STRING, &reader, pngError, pngWarning);

    if (png == NULL)
        return kvRefusePicture (picture, "there is not enough memory to read it");

    info = png_create_info_struct (png);

    if (info == NULL)
    {
        png_destroy_read_struct (&png, NULL, NULL);
        return kvRefusePicture (picture, "there is not enough memory to read it");
    }

    if (setjmp (reader.jump) != 0)
    {
        png_destroy_read_struct (&png, &info, NULL);
        free (reader.rows);

        /* Every row is in the picture: what follows them does not matter. */
        if (reader.stoppedAfterLastRow)
            return 1;

        return kvRefusePicture (picture, "it is not a readable PNG picture (%s)", reader.reason);
    }

    /* libpng refuses a larger header itself, before it allocates anything for the rows. */
    png_set_user_limits (png, limits->maxSide, limits->maxSide);
    /* All chunks but IHDR, PLTE, tRNS, IDAT and IEND are skipped without being kept, inflated
       or even held in memory (libpng reads through them to check their sums). The other two
       limits back that up. */
    png_set_keep_unknown_chunks (png, PNG_HANDLE_CHUNK_NEVER, NULL, -1);
    png_set_chunk_malloc_max (png, 64 * 1024);
    png_set_chunk_cache_max (png, 16);
    png_set_read_fn (png, &reader, pngRead);
    png_read_info (png, info);
    png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, NULL, NULL, NULL);

    if (! kvPictureSizeAllowed (width, height, limits, picture))
    {
        png_destroy_read_struct (&png, &info, NULL);
        return 0;
    }

    /* The same transformations as the framework's own PNG reader, so that a picture looks
       as it did: 8 bits a channel, palettes and grey expanded to RGB, then RGBA. */
    if (bitDepth == 16)
        png_set_strip_16 (png);

    if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8)
        png_set_expand (png);

    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb (png);

    picture->hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;

    if (png_get_valid (png, info, PNG_INFO_tRNS))
    {
        png_set_expand (png);
        picture->hasAlpha = 1;
    }

    png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling (png);
    png_set_read_user_transform_fn (png, pngRowDecoded);
    reader.rowsInPicture = rowsToDecode (width, height, png_get_interlace_type (png, info) != PNG_INTERLACE_NONE);
    png_read_update_info (png, info);

    if (png_get_rowbytes (png, info) != (size_t) width * 4)
        png_error (png, "its rows do not expand to RGBA");

    if (! kvAllocatePicture (width, height, picture))
    {
        png_destroy_read_struct (&png, &info, NULL);
        return 0;
    }

    reader.rows = (png_bytep*) malloc (sizeof (png_bytep) * height);

    if (reader.rows == NULL)
        png_error (png, "there is not enough memory for its rows");

    for (png_uint_32 y = 0; y < height; ++y)
        reader.rows[y] = picture->rgba + (size_t) y * picture->stride;

    /* Nothing after the image data is read: the chunks there carry no pixels. */
    png_read_image (png, reader.rows);

    png_destroy_read_struct (&png, &info, NULL);
    free (reader.rows);
    return 1;
}
