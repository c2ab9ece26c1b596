#pragma once

/** When a transfer counts as stalled: its speed stayed below the first value (bytes a second)
    for the second value (seconds) in a row. Downloads set it; REST calls share it, so a server
    that stops answering fails a call as it fails a download. Defined with the downloads. */
namespace WEB
{
    long getStallBytesPerSecond();
    long getStallSeconds();
}
