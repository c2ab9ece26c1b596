#include "platform/KVSafeImageJpeg.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* jpeglib.h needs FILE and size_t declared first. */
#include <jpeglib.h>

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
        return kvRefusePicture (picture, "it is not a readable JPEG picture (%s)", errors.reason);
    }

    jpeg_create_decompress (&decoder);
    jpeg_mem_src (&decoder, data, (unsigned long) size);

    /* The whole file is in memory, so the header is complete or the file ends too early. */
    if (jpeg_read_header (&decoder, TRUE) != JPEG_HEADER_OK)
    {
        jpeg_destroy_decompress (&decoder);
        return kvRefusePicture (picture, "it ends inside its header");
    }

    if (! kvPictureSizeAllowed (decoder.image_width, decoder.image_height, limits, picture))
    {
        jpeg_destroy_decompress (&decoder);
        return 0;
    }

    decoder.out_color_space = JCS_RGB;

    if (! jpeg_start_decompress (&decoder))
    {
        jpeg_destroy_decompress (&decoder);
        return kvRefusePicture (picture, "it ends before its picture data");
    }

    if (decoder.output_width != decoder.image_width || decoder.output_height != decoder.image_height
        || decoder.output_components != 3)
    {
        jpeg_destroy_decompress (&decoder);
        return kvRefusePicture (picture, "it does not decode to RGB at its own size");
    }

    if (! kvAllocatePicture (decoder.output_width, decoder.output_height, picture))
    {
        jpeg_destroy_decompress (&decoder);
        return 0;
    }

    errors.row = (unsigned char*) malloc ((size_t) decoder.output_width * 3);

    if (errors.row == NULL)
    {
        jpeg_destroy_decompress (&decoder);
        return kvRefusePicture (picture, "there is not enough memory for its rows");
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
            return kvRefusePicture (picture, "it ends before its last row");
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
