/*
 * Carries the steps a picture decoder takes around its own format's work: clear the result, check
 * the header's size against the limits, obtain the caller's memory, and write a reason on failure.
 * The functions share no state but the KVDecodedPicture passed to them. A refusal answers 0, so a
 * decoder can return it directly as its own answer.
 */
#include "platform/KVSafeImageDecoders.h"

#include <stdarg.h>
#include <stdio.h>

int kvRefusePicture (KVDecodedPicture* picture, const char* format, ...)
{
    va_list arguments;
    va_start (arguments, format);
    /* A reason longer than 199 characters is cut there and still ends in a zero. */
    vsnprintf (picture->error, sizeof picture->error, format, arguments);
    va_end (arguments);

    picture->rgba = NULL;
    picture->stride = 0;
    picture->width = picture->height = 0;
    picture->hasAlpha = 0;
    return 0;
}

void kvStartPicture (KVDecodedPicture* picture)
{
    picture->rgba = NULL;
    picture->stride = 0;
    picture->width = picture->height = 0;
    picture->hasAlpha = 0;
    picture->error[0] = 0;
}

/* Answers 1 when a picture of that size may be decoded, else writes the reason. */
int kvPictureSizeAllowed (uint64_t width, uint64_t height, const KVPictureLimits* limits, KVDecodedPicture* picture)
{
    if (width == 0 || height == 0)
        return kvRefusePicture (picture, "it is %llu x %llu pixels: empty", (unsigned long long) width, (unsigned long long) height);

    /* The sides go first: once both fit in 32 bits, their product below cannot wrap around 64
       bits. */
    if (width > limits->maxSide || height > limits->maxSide)
        return kvRefusePicture (picture, "it is %llu x %llu pixels, more than %lu x %lu",
                                (unsigned long long) width, (unsigned long long) height,
                                (unsigned long) limits->maxSide, (unsigned long) limits->maxSide);

    if (width * height > limits->maxPixels)
        return kvRefusePicture (picture, "it is %llu x %llu pixels, more than %llu pixels",
                                (unsigned long long) width, (unsigned long long) height,
                                (unsigned long long) limits->maxPixels);

    return 1;
}

/* The caller's memory for the pixels, once the header's size has been checked. */
int kvAllocatePicture (uint32_t width, uint32_t height, KVDecodedPicture* picture)
{
    size_t stride = 0;
    unsigned char* pixels = picture->pixelsFor != NULL ? picture->pixelsFor (picture->context, width, height, &stride) : NULL;

    /* Four bytes a pixel must fit in a row: a width of 100 needs a stride of at least 400, and a
       stride left at 0 is refused. */
    if (pixels == NULL || stride < (size_t) width * 4)
        return kvRefusePicture (picture, "there is not enough memory for its %lu x %lu pixels", (unsigned long) width, (unsigned long) height);

    picture->rgba = pixels;
    picture->stride = stride;
    picture->width = width;
    picture->height = height;
    return 1;
}
