#pragma once

/* PNG by libpng, for KVSafeImage (see KVSafeImageDecoders.h). */

#include "platform/KVSafeImageDecoders.h"

#ifdef __cplusplus
extern "C" {
#endif

int kvDecodePng (const unsigned char* data, size_t size, const KVPictureLimits* limits, KVDecodedPicture* picture);

#ifdef __cplusplus
}
#endif
