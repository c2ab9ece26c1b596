#pragma once

// The preview side of the sound library: the preview player, its stream cache and the holder
// of the audio output.

#include "client/library/AudioPlayManager.h"
#include "client/library/PlayerCache.h"
#include "common/preview/PrelistenManager.h"
