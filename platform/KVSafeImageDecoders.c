#include "platform/KVSafeImageDecoders.h"

#include <gif_lib.h>
#include <png.h>

#include <setjmp.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* jpeglib.h needs FILE and size_t declared first. */
#include <jpeglib.h>

/*==========================================================================================*/
static int refuse (KVDecodedPicture* picture, const char* format, ...)
{
    va_list arguments;
    va_start (arguments, format);
    vsnprintf (picture->error, sizeof picture->error, format, arguments);
    va_end (arguments);

    free (picture->rgba);
    picture->rgba = NULL;
    picture->width = picture->height = 0;
    picture->hasAlpha = 0;
    return 0;
}

/* Answers 1 when a picture of that size may be decoded, else writes the reason. */
static int sizeAllowed (uint64_t width, uint64_t height, const KVPictureLimits* limits, KVDecodedPicture* picture)
{
    if (width == 0 || height == 0)
        return refuse (picture, "it is %llu x %llu pixels: empty", (unsigned long long) width, (unsigned long long) height);

    if (width > limits->maxSide || height > limits->maxSide)
        return refuse (picture, "it is %llu x %llu pixels, more than %lu x %lu",
                       (unsigned long long) width, (unsigned long long) height,
                       (unsigned long) limits->maxSide, (unsigned long) limits->maxSide);

    if (width * height > limits->maxPixels)
        return refuse (picture, "it is %llu x %llu pixels, more than %llu pixels",
                       (unsigned long long) width, (unsigned long long) height, (unsigned long long) limits->maxPixels);

    return 1;
}

/* The pixel buffer, allocated once the header's size has been checked. */
static int allocatePixels (uint32_t width, uint32_t height, KVDecodedPicture* picture)
{
    picture->rgba = (unsigned char*) malloc ((size_t) width * (size_t) height * 4);

    if (picture->rgba == NULL)
        return refuse (picture, "there is not enough memory for its %lu x %lu pixels", (unsigned long) width, (unsigned long) height);

    picture->width = width;
    picture->height = height;
    return 1;
}

void kvReleasePicture (KVDecodedPicture* picture)
{
    free (picture->rgba);
    picture->rgba = NULL;
}

/*==========================================================================================*/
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
        && ! sizeAllowed (bigEndian32 (data + 16), bigEndian32 (data + 20), limits, picture))
        return 0;

    png = png_create_read_struct (PNG_LIBPNG_VER_STRING, &reader, pngError, pngWarning);

    if (png == NULL)
        return refuse (picture, "there is not enough memory to read it");

    info = png_create_info_struct (png);

    if (info == NULL)
    {
        png_destroy_read_struct (&png, NULL, NULL);
        return refuse (picture, "there is not enough memory to read it");
    }

    if (setjmp (reader.jump) != 0)
    {
        png_destroy_read_struct (&png, &info, NULL);
        free (reader.rows);
        return refuse (picture, "it is not a readable PNG picture (%s)", reader.reason);
    }

    /* libpng refuses a larger header itself, before it allocates anything for the rows. */
    png_set_user_limits (png, limits->maxSide, limits->maxSide);
    png_set_read_fn (png, &reader, pngRead);
    png_read_info (png, info);
    png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, NULL, NULL, NULL);

    if (! sizeAllowed (width, height, limits, picture))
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

    if (! allocatePixels (width, height, picture))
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

/*==========================================================================================*/
/* JPEG: libjpeg calls jpegErrorExit for an error, which must not return, and emit_message
   with a negative level for data it found damaged and papered over (a file cut short is
   filled with grey): both end the decoding, so that a damaged picture is refused. */
typedef struct JpegErrors
{
    struct jpeg_error_mgr base;
    jmp_buf jump;
    unsigned char* row;
    char reason[JMSG_LENGTH_MAX];
} JpegErrors;

static void jpegErrorExit (j_common_ptr decoder)
{
    JpegErrors* errors = (JpegErrors*) decoder->err;
    (*decoder->err->format_message) (decoder, errors->reason);
    longjmp (errors->jump, 1);
}

static void jpegMessage (j_common_ptr decoder, int level)
{
    if (level < 0)
        jpegErrorExit (decoder);
}

int kvDecodeJpeg (const unsigned char* data, size_t size, const KVPictureLimits* limits, KVDecodedPicture* picture)
{
    struct jpeg_decompress_struct decoder;
    JpegErrors errors;

    memset (picture, 0, sizeof *picture);
    memset (&errors, 0, sizeof errors);
    memset (&decoder, 0, sizeof decoder);

    decoder.err = jpeg_std_error (&errors.base);
    errors.base.error_exit = jpegErrorExit;
    errors.base.emit_message = jpegMessage;

    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&decoder);
        free (errors.row);
        return refuse (picture, "it is not a readable JPEG picture (%s)", errors.reason);
    }

    jpeg_create_decompress (&decoder);
    jpeg_mem_src (&decoder, data, (unsigned long) size);

    /* The whole file is in memory, so the header is complete or the file ends too early. */
    if (jpeg_read_header (&decoder, TRUE) != JPEG_HEADER_OK)
    {
        jpeg_destroy_decompress (&decoder);
        return refuse (picture, "it ends inside its header");
    }

    if (! sizeAllowed (decoder.image_width, decoder.image_height, limits, picture))
    {
        jpeg_destroy_decompress (&decoder);
        return 0;
    }

    decoder.out_color_space = JCS_RGB;

    if (! jpeg_start_decompress (&decoder))
    {
        jpeg_destroy_decompress (&decoder);
        return refuse (picture, "it ends before its picture data");
    }

    if (decoder.output_width != decoder.image_width || decoder.output_height != decoder.image_height
        || decoder.output_components != 3)
    {
        jpeg_destroy_decompress (&decoder);
        return refuse (picture, "it does not decode to RGB at its own size");
    }

    if (! allocatePixels (decoder.output_width, decoder.output_height, picture))
    {
        jpeg_destroy_decompress (&decoder);
        return 0;
    }

    errors.row = (unsigned char*) malloc ((size_t) decoder.output_width * 3);

    if (errors.row == NULL)
    {
        jpeg_destroy_decompress (&decoder);
        return refuse (picture, "there is not enough memory for its rows");
    }

    while (decoder.output_scanline < decoder.output_height)
    {
        const JDIMENSION y = decoder.output_scanline;
        JSAMPROW rows[1];
        rows[0] = errors.row;

        if (jpeg_read_scanlines (&decoder, rows, 1) != 1)
        {
            jpeg_destroy_decompress (&decoder);
            free (errors.row);
            return refuse (picture, "it ends before its last row");
        }

        {
            unsigned char* out = picture->rgba + (size_t) y * decoder.output_width * 4;
            const unsigned char* in = errors.row;

            for (JDIMENSION x = 0; x < decoder.output_width; ++x, in += 3, out += 4)
            {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = 0xff;
            }
        }
    }

    jpeg_finish_decompress (&decoder);
    jpeg_destroy_decompress (&decoder);
    free (errors.row);
    return 1;
}

/*==========================================================================================*/
/* GIF: giflib answers errors by return value. Only the first frame is decoded, at its own
   size, with the transparent index of a graphic control block before it. */
typedef struct GifInput
{
    const unsigned char* data;
    size_t size, position;
} GifInput;

static int gifRead (GifFileType* gif, GifByteType* destination, int length)
{
    GifInput* input = (GifInput*) gif->UserData;
    size_t count = length > 0 ? (size_t) length : 0;

    if (count > input->size - input->position)
        count = input->size - input->position;

    memcpy (destination, input->data + input->position, count);
    input->position += count;
    return (int) count;
}

static int gifRefuse (GifFileType* gif, KVDecodedPicture* picture, unsigned char* indexes, const char* what)
{
    const int code = gif->Error;
    const char* reason = GifErrorString (code);
    int ignored = 0;

    free (indexes);
    DGifCloseFile (gif, &ignored);
    return refuse (picture, "it is not a readable GIF picture (%s)", what != NULL ? what : (reason != NULL ? reason : "unknown error"));
}

static int gifReadFrame (GifFileType* gif, const KVPictureLimits* limits, int transparent, KVDecodedPicture* picture)
{
    static const int interlacedStart[] = { 0, 4, 2, 1 }, interlacedStep[] = { 8, 8, 4, 2 };
    const ColorMapObject* colours;
    unsigned char* indexes;
    uint32_t width, height;

    if (DGifGetImageDesc (gif) == GIF_ERROR)
        return gifRefuse (gif, picture, NULL, NULL);

    if (gif->Image.Width <= 0 || gif->Image.Height <= 0)
        return gifRefuse (gif, picture, NULL, "its first frame is empty");

    width = (uint32_t) gif->Image.Width;
    height = (uint32_t) gif->Image.Height;

    if (! sizeAllowed (width, height, limits, picture))
    {
        int ignored = 0;
        DGifCloseFile (gif, &ignored);
        return 0;
    }

    colours = gif->Image.ColorMap != NULL ? gif->Image.ColorMap : gif->SColorMap;

    if (colours == NULL || colours->Colors == NULL)
        return gifRefuse (gif, picture, NULL, "it has no colour table");

    indexes = (unsigned char*) malloc ((size_t) width * height);

    if (indexes == NULL || ! allocatePixels (width, height, picture))
        return gifRefuse (gif, picture, indexes, "there is not enough memory for its pixels");

    if (gif->Image.Interlace)
    {
        for (int pass = 0; pass < 4; ++pass)
            for (uint32_t y = (uint32_t) interlacedStart[pass]; y < height; y += (uint32_t) interlacedStep[pass])
                if (DGifGetLine (gif, indexes + (size_t) y * width, (int) width) == GIF_ERROR)
                    return gifRefuse (gif, picture, indexes, NULL);
    }
    else
    {
        for (uint32_t y = 0; y < height; ++y)
            if (DGifGetLine (gif, indexes + (size_t) y * width, (int) width) == GIF_ERROR)
                return gifRefuse (gif, picture, indexes, NULL);
    }

    /* An index past the colour table is black, as a table padded to 256 colours reads. */
    for (size_t i = 0, count = (size_t) width * height; i < count; ++i)
    {
        unsigned char* out = picture->rgba + i * 4;
        const int index = indexes[i];

        if (index == transparent)
        {
            out[0] = out[1] = out[2] = out[3] = 0;
        }
        else if (index < colours->ColorCount)
        {
            out[0] = colours->Colors[index].Red;
            out[1] = colours->Colors[index].Green;
            out[2] = colours->Colors[index].Blue;
            out[3] = 0xff;
        }
        else
        {
            out[0] = out[1] = out[2] = 0;
            out[3] = 0xff;
        }
    }

    picture->hasAlpha = transparent >= 0;
    free (indexes);

    {
        int ignored = 0;
        DGifCloseFile (gif, &ignored);
    }

    return 1;
}

int kvDecodeGif (const unsigned char* data, size_t size, const KVPictureLimits* limits, KVDecodedPicture* picture)
{
    GifInput input;
    GifFileType* gif;
    int error = 0, transparent = -1;

    memset (picture, 0, sizeof *picture);
    input.data = data;
    input.size = size;
    input.position = 0;

    gif = DGifOpen (&input, gifRead, &error);

    if (gif == NULL)
    {
        const char* reason = GifErrorString (error);
        return refuse (picture, "it is not a readable GIF picture (%s)", reason != NULL ? reason : "unknown error");
    }

    /* The logical screen's size is the first a GIF tells. */
    if (! sizeAllowed ((uint64_t) (gif->SWidth > 0 ? gif->SWidth : 1), (uint64_t) (gif->SHeight > 0 ? gif->SHeight : 1),
                       limits, picture))
    {
        DGifCloseFile (gif, &error);
        return 0;
    }

    for (;;)
    {
        GifRecordType type;

        if (DGifGetRecordType (gif, &type) == GIF_ERROR)
            return gifRefuse (gif, picture, NULL, NULL);

        if (type == IMAGE_DESC_RECORD_TYPE)
            return gifReadFrame (gif, limits, transparent, picture);

        if (type == TERMINATE_RECORD_TYPE)
            return gifRefuse (gif, picture, NULL, "it holds no picture");

        if (type == EXTENSION_RECORD_TYPE)
        {
            int code = 0;
            GifByteType* extension = NULL;

            if (DGifGetExtension (gif, &code, &extension) == GIF_ERROR)
                return gifRefuse (gif, picture, NULL, NULL);

            if (code == GRAPHICS_EXT_FUNC_CODE && extension != NULL)
            {
                GraphicsControlBlock control;

                if (DGifExtensionToGCB (extension[0], extension + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
            }

            while (extension != NULL)
                if (DGifGetExtensionNext (gif, &extension) == GIF_ERROR)
                    return gifRefuse (gif, picture, NULL, NULL);
        }
    }
}
