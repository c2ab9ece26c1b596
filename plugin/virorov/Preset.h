#pragma once

namespace KVVirorov
{
    /**
        One playable setting of an instrument: its parameters, its regions (the key, velocity
        and channel zones that map samples to notes, Preset::Region) and its effect chain.
    */
    class Preset
    {
    public:
        class Region;   // Region.h
    };
}
