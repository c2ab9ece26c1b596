#pragma once

// Reading a region's parameters in the render voice's steps.

#include "plugin/virorov/model/Region.h"

namespace KVVirorov
{
    /** A float parameter of the region a voice plays. */
    inline float regionFloat (const Preset::Region& region, int index) noexcept
    {
        return region.getParams().getParamValue<float> (index);
    }
}
