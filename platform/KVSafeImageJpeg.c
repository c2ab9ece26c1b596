#include "platform/KVSafeImageJpeg.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* jpeglib.h needs FILE and size_t declared first. */
#include <jpeglib.h>
#include <jerror.h>

/* JPEG: libjpeg calls jpegErrorExit for an error, which must not return, and emit_message
   with a negative level for data it found damaged and papered over (a file cut short is
   filled with grey): both end the decoding, so that a damaged picture is refused. */
typedef struct JpegErrors
{
    struct jpeg_error_mgr base;
    jmp_buf jump;
    unsigned char* row;
    char reason[JMSG_LENGTH_MAX];
    /* Set when the reason is ours (the work the file asks for), not libjpeg's. */
    int tooCostly;
} JpegErrors;

/* What libjpeg may allocate besides the picture: a progressive (or otherwise multi-scan) file
   keeps every coefficient of the picture until its last scan, 128 bytes a block, 48 MB for a
   16-megapixel picture with its colour at half resolution, 96 MB with full colour. Above the
   limit libjpeg asks for a backing store on disk, which it has none of, and refuses the
   file. */
static const long maxDecoderMemory = 64L << 20;

static void jpegErrorExit (j_common_ptr decoder)
{
    JpegErrors* errors = (JpegErrors*) decoder->err;

    if (decoder->err->msg_code == JERR_NO_BACKING_STORE)
    {
        snprintf (errors->reason, sizeof errors->reason, "its scans need more than %ld MB of memory", maxDecoderMemory >> 20);
        errors->tooCostly = 1;
    }
    else
    {
        (*decoder->err->format_message) (decoder, errors->reason);
    }

    longjmp (errors->jump, 1);
}

/* The work of a Huffman-coded file of one scan is bounded by its pixels and its size: each
   block is decoded once, and each of its coefficients other than a run of zeros costs bits of
   the file in proportion to its own size.

   A progressive file is read whole, scan after scan, before its first row comes out, and each
   scan goes over every block of the components it covers: a file of small scans can make the
   decoder go over a large picture thousands of times. libjpeg calls the progress monitor
   before each row of blocks it reads, which refuses a file of more scans than an encoder
   writes (about ten; more than 500 is libjpeg-turbo's own refusal of such files) or of more
   block decodings than a picture of the largest size needs.

   Arithmetic coding (frame types SOF9 to SOF11) is refused after the header: there a
   coefficient costs the decoder a decision for each of its bits whatever it costs of the
   file, which is far less than a bit when the coefficients repeat, so that 6 MB of one scan
   ask for seconds of work; and no camera, browser or editor in common use writes it. */
typedef struct JpegProgress
{
    struct jpeg_progress_mgr base;
    /* Set while the scans are read (the rows' output is bounded by the pixels). */
    int readingScans;
    uint64_t blocksDecoded;
} JpegProgress;

enum { maxScans = 500 };

/* 32 scans over every block of a 4096 x 4096 grey picture (a few tenths of a second): more
   than twice what libjpeg's own progression needs for the largest file the memory limit above
   lets through (about 12 such scans, in CMYK). */
static const uint64_t maxBlocksDecoded = (uint64_t) 32 * 512 * 512;

static void jpegProgress (j_common_ptr common)
{
    j_decompress_ptr decoder = (j_decompress_ptr) common;
    JpegProgress* progress = (JpegProgress*) common->progress;
    JpegErrors* errors = (JpegErrors*) common->err;

    if (! progress->readingScans)
        return;

    if (decoder->input_scan_number > maxScans)
    {
        snprintf (errors->reason, sizeof errors->reason, "it has more than %d scans", maxScans);
        errors->tooCostly = 1;
        longjmp (errors->jump, 1);
    }

    /* The row of blocks about to be read, in each component of the current scan. */
    for (int i = 0; i < decoder->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
        if (decoder->cur_comp_info[i] != NULL)
            progress->blocksDecoded += (uint64_t) decoder->cur_comp_info[i]->width_in_blocks
                                     * (uint64_t) decoder->cur_comp_info[i]->v_samp_factor;

    if (progress->blocksDecoded > maxBlocksDecoded)
    {
        snprintf (errors->reason, sizeof errors->reason,
                  "its first %d scans decode more than %llu blocks",
                  decoder->input_scan_number, (unsigned long long) maxBlocksDecoded);
        errors->tooCostly = 1;
        longjmp (errors->jump, 1);
    }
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
    JpegProgress progress;

    kvStartPicture (picture);
    memset (&errors, 0, sizeof errors);
    memset (&decoder, 0, sizeof decoder);
    memset (&progress, 0, sizeof progress);

    decoder.err = jpeg_std_error (&errors.base);
    errors.base.error_exit = jpegErrorExit;
    errors.base.emit_message = jpegMessage;

    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&decoder);
        free (errors.row);

        if (errors.tooCostly)
            return kvRefusePicture (picture, "it costs too much to decode (%s)", errors.reason);

        return kvRefusePicture (picture, "it is not a readable JPEG picture (%s)", errors.reason);
    }

    jpeg_create_decompress (&decoder);
    decoder.mem->max_memory_to_use = maxDecoderMemory;
    jpeg_mem_src (&decoder, data, (unsigned long) size);
    progress.base.progress_monitor = jpegProgress;
    decoder.progress = &progress.base;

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

    if (decoder.arith_code)
    {
        jpeg_destroy_decompress (&decoder);
        return kvRefusePicture (picture, "it costs too much to decode (it is arithmetic-coded, whose work its size does not bound)");
    }

    decoder.out_color_space = JCS_RGB;
    progress.readingScans = 1;

    if (! jpeg_start_decompress (&decoder))
    {
        jpeg_destroy_decompress (&decoder);
        return kvRefusePicture (picture, "it ends before its picture data");
    }

    progress.readingScans = 0;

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
            unsigned char* out = picture->rgba + (size_t) y * picture->stride;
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
