#include "platform/KVDesktopOpener.h"

#include "platform/KVDesktopOpening.h"

bool kvOpenWithDesktop (const std::string& target)
{
    // The same start as a watched opening, with no watch: only whether it started is known.
    return KVDesktopOpening (target, 0).outcome() != KVDesktopOpening::Outcome::failed;
}
