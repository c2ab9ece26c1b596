#include "platform/KVDesktopOpening.h"

#include "platform/KVChildReaper.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

KVDesktopOpening::KVDesktopOpening (const std::string& target, int watchMs)
{
    // The opener may run as long as the program it opened, after we have gone: it is left
    // running, never our child, and never signalled.
    KVChildReaper::Options options;
    options.leftRunning = true;
    options.discardOutput = false;
    options.searchPath = true;
    options.watchMs = watchMs;
    options.watchDescriptor = &descriptor;

    if (KVChildReaper::getInstance().start ({ "xdg-open", target }, options) <= 0)
        known = Outcome::failed;
}

KVDesktopOpening::~KVDesktopOpening()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

KVDesktopOpening::Outcome KVDesktopOpening::outcome()
{
    if (known != Outcome::pending || descriptor < 0)
        return known == Outcome::pending ? Outcome::opened : known;

    pollfd ready { descriptor, POLLIN, 0 };
    const auto polled = ::poll (&ready, 1, 0);
    if (polled == 0 || (polled < 0 && errno == EINTR))
        return Outcome::pending;

    // The opener's exit status when it ended within the watch; the end of the pipe alone when
    // it still ran then.
    int status = 0;
    ssize_t count = -1;
    do
        count = ::read (descriptor, &status, sizeof (status));
    while (count < 0 && errno == EINTR);

    known = count == (ssize_t) sizeof (status) && status != 0 ? Outcome::failed : Outcome::opened;
    ::close (descriptor);
    descriptor = -1;
    return known;
}
