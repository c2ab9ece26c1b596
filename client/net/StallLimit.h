#pragma once

/** When a transfer counts as stalled: its speed stayed below the first value (bytes a second)
    for the second value (seconds) in a row. Downloads set it; REST calls have their own
    (WEB::CallStallLimit). Defined with the downloads. */
namespace WEB
{
    long getStallBytesPerSecond();
    long getStallSeconds();
}
