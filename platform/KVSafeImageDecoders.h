#pragma once

/*
    What the picture decoders behind KVSafeImage share (KVSafeImagePng, KVSafeImageJpeg,
    KVSafeImageGif), in C: libpng, libjpeg and giflib report a broken file by calling an error
    handler that must not return, and ours jumps back with longjmp. A jump over C++ frames
    would skip their destructors, so every frame between the jump and its target is one of
    these C functions, holding nothing but plain pointers that the target frees.

    Each decoder checks the width and height its format's header gives against the limits
    before it asks for the pixels' memory, decodes straight into it (no second copy of the
    picture), and answers 1 with the picture, or 0 with the reason in error.
*/

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KVPictureLimits
{
    uint32_t maxSide;
    uint64_t maxPixels;
} KVPictureLimits;

/* Where the decoded pixels go: memory of the caller's for width x height pixels (the picture it
   hands on), with the distance between rows in stride; NULL when there is none. Called once
   the header's size has been checked. */
typedef unsigned char* (*KVPixelsFor) (void* context, uint32_t width, uint32_t height, size_t* stride);

typedef struct KVDecodedPicture
{
    /* Set by the caller before decoding. */
    KVPixelsFor pixelsFor;
    void* context;

    /* width x height pixels of red, green, blue and alpha (not premultiplied), each row stride
       bytes after the one before, in the caller's memory. */
    unsigned char* rgba;
    size_t stride;
    uint32_t width, height;
    /* Whether the file gave the picture any transparency (an alpha channel, a transparent
       colour or a transparent palette index). */
    int hasAlpha;
    char error[200];
} KVDecodedPicture;

/* For the decoders: clears what a decoding answers, keeping what the caller set. */
void kvStartPicture (KVDecodedPicture* picture);

/* For the decoders: writes the reason, forgets any pixels (the caller drops them) and answers
   0. */
int kvRefusePicture (KVDecodedPicture* picture, const char* format, ...)
#if defined (__GNUC__)
    __attribute__ ((format (printf, 2, 3)))
#endif
    ;

/* For the decoders: 1 when a picture of that size may be decoded, else the reason and 0. */
int kvPictureSizeAllowed (uint64_t width, uint64_t height, const KVPictureLimits* limits, KVDecodedPicture* picture);

/* For the decoders: the caller's memory for the pixels, once the header's size has been
   checked. */
int kvAllocatePicture (uint32_t width, uint32_t height, KVDecodedPicture* picture);

#ifdef __cplusplus
}
#endif
