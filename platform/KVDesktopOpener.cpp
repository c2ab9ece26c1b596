#include "platform/KVDesktopOpener.h"

#include "platform/KVChildReaper.h"

bool kvOpenWithDesktop (const std::string& target)
{
    // The opener may run as long as the program it opened: it is never signalled.
    KVChildReaper::Options options;
    options.discardOutput = false;
    options.searchPath = true;
    return KVChildReaper::getInstance().start ({ "xdg-open", target }, options) > 0;
}
