#include "platform/KVDesktopOpener.h"

#include "platform/KVChildReaper.h"

bool kvOpenWithDesktop (const std::string& target)
{
    // The opener may run as long as the program it opened, after we have gone: it is left
    // running, never our child, and never signalled.
    KVChildReaper::Options options;
    options.leftRunning = true;
    options.discardOutput = false;
    options.searchPath = true;
    return KVChildReaper::getInstance().start ({ "xdg-open", target }, options) > 0;
}
