#include "platform/KVSafeImagePng.h"

#include <png.h>

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* PNG: libpng calls pngError with its reason and must not get control back. */
typedef struct PngReader
{
    jmp_buf jump;
    const unsigned char* data;
    size_t size, position;
    png_bytep* rows;
    char reason[120];
} PngReader;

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

    if (length > reader->size - reader->position)
        png_error (png, "the file ends early");

    memcpy (destination, reader->data + reader->position, length);
    reader->position += length;
}

int kvDecodePng (const unsigned char* data, size_t size, const KVPictureLimits* limits, KVDecodedPicture* picture)
{
    PngReader reader;
    png_structp png;
    png_infop info;
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;

    memset (picture, 0, sizeof *picture);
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
        return kvRefusePicture (picture, "it is not a readable PNG picture (%s)", reader.reason);
    }

    /* libpng refuses a larger header itself, before it allocates anything for the rows. */
    png_set_user_limits (png, limits->maxSide, limits->maxSide);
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
        reader.rows[y] = picture->rgba + (size_t) y * width * 4;

    png_read_image (png, reader.rows);
    png_read_end (png, NULL);

    png_destroy_read_struct (&png, &info, NULL);
    free (reader.rows);
    return 1;
}
