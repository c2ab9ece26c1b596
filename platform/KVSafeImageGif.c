/*
 * Decodes a GIF held in memory into RGBA rows that the caller provides. kvDecodeGif opens the
 * stream and walks its records, remembering the transparent index of the latest graphic control
 * block, until the first image record hands control to gifReadFrame. That reads the frame's colour
 * indexes into a temporary buffer, then turns them into pixels. Once the stream is open, each way
 * out closes it exactly once, either directly or through gifRefuse.
 */
#include "platform/KVSafeImageGif.h"

#include <gif_lib.h>

#include <stdlib.h>
#include <string.h>

/* GIF: giflib answers errors by return value. Only the first frame is decoded, at its own
   size, with the transparent index of a graphic control block before it. */
typedef struct GifInput
{
    const unsigned char* data;
    /* position never passes size, so size - position cannot wrap below zero. */
    size_t size, position;
} GifInput;

/* Hands giflib up to length bytes and answers how many it got. Near the end the count is short,
   which giflib takes as a failed read: with 10 bytes and position 7, a request for 5 gets 3. */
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

/* Ends a failed decoding: frees indexes (which may be NULL), closes gif and answers 0, so the
   caller must touch neither afterwards. A reason in what takes precedence over giflib's own. */
static int gifRefuse (GifFileType* gif, KVDecodedPicture* picture, unsigned char* indexes, const char* what)
{
    /* Read before the close below, which frees gif. */
    const int code = gif->Error;
    const char* reason = GifErrorString (code);
    int ignored = 0;

    free (indexes);
    DGifCloseFile (gif, &ignored);
    return kvRefusePicture (picture, "it is not a readable GIF picture (%s)", what != NULL ? what : (reason != NULL ? reason : "unknown error"));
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

    if (! kvPictureSizeAllowed (width, height, limits, picture))
    {
        /* The size check has already written its reason, which gifRefuse would overwrite. */
        int ignored = 0;
        DGifCloseFile (gif, &ignored);
        return 0;
    }

    /* The frame's own colour table takes precedence over the one shared by the whole file. */
    colours = gif->Image.ColorMap != NULL ? gif->Image.ColorMap : gif->SColorMap;

    if (colours == NULL || colours->Colors == NULL)
        return gifRefuse (gif, picture, NULL, "it has no colour table");

    indexes = (unsigned char*) malloc ((size_t) width * height);

    if (indexes == NULL || ! kvAllocatePicture (width, height, picture))
        return gifRefuse (gif, picture, indexes, "there is not enough memory for its pixels");

    if (gif->Image.Interlace)
    {
        /* Rows arrive in four passes but are stored at their final place. For a height of 10 the
           passes bring rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9. */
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
    for (uint32_t y = 0; y < height; ++y)
    {
        const unsigned char* index = indexes + (size_t) y * width;
        unsigned char* out = picture->rgba + (size_t) y * picture->stride;

        for (uint32_t x = 0; x < width; ++x, ++index, out += 4)
        {
            /* Tested before the table's size, so a transparent index past the table is still
               clear. With 4 colours and transparent 7, index 7 is clear and index 5 opaque black.
               A transparent of -1 matches no index. */
            if (*index == transparent)
            {
                out[0] = out[1] = out[2] = out[3] = 0;
            }
            else if (*index < colours->ColorCount)
            {
                out[0] = colours->Colors[*index].Red;
                out[1] = colours->Colors[*index].Green;
                out[2] = colours->Colors[*index].Blue;
                out[3] = 0xff;
            }
            else
            {
                out[0] = out[1] = out[2] = 0;
                out[3] = 0xff;
            }
        }
    }

    /* Tells that a transparent index was declared, even if no pixel uses it. */
    picture->hasAlpha = transparent >= 0;
    free (indexes);

    {
        /* Closed only now, because colours points into memory that gif owns. */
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

    kvStartPicture (picture);
    input.data = data;
    input.size = size;
    input.position = 0;

    gif = DGifOpen (&input, gifRead, &error);

    if (gif == NULL)
    {
        /* There is no gif to close or to ask for its error here, so gifRefuse cannot be used. */
        const char* reason = GifErrorString (error);
        return kvRefusePicture (picture, "it is not a readable GIF picture (%s)", reason != NULL ? reason : "unknown error");
    }

    /* The logical screen's size is the first a GIF tells. */
    if (! kvPictureSizeAllowed ((uint64_t) (gif->SWidth > 0 ? gif->SWidth : 1), (uint64_t) (gif->SHeight > 0 ? gif->SHeight : 1),
                       limits, picture))
    {
        /* A screen side of 0 was passed as 1, so an empty screen does not count as an empty
           picture; the frame's own size is checked later. */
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

                /* The block's first byte is its length, and its data follow. A control block
                   without transparency gives -1, which cancels an earlier one. */
                if (DGifExtensionToGCB (extension[0], extension + 1, &control) == GIF_OK)
                    transparent = control.TransparentColor;
            }

            /* The remaining sub-blocks are read through to the end, where extension becomes NULL;
               otherwise the next record type would be read from the middle of this extension. */
            while (extension != NULL)
                if (DGifGetExtensionNext (gif, &extension) == GIF_ERROR)
                    return gifRefuse (gif, picture, NULL, NULL);
        }
    }
}
