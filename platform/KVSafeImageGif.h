#pragma once

/* GIF (its first frame) by giflib, for KVSafeImage (see KVSafeImageDecoders.h). */

#include "platform/KVSafeImageDecoders.h"

#ifdef __cplusplus
extern "C" {
#endif

int kvDecodeGif (const unsigned char* data, size_t size, const KVPictureLimits* limits, KVDecodedPicture* picture);

#ifdef __cplusplus
}
#endif
