#pragma once

#include <string>

/**
    A file, folder or address handed to the desktop's opener (`xdg-open`, started with an
    argument list, never through a shell, and left running: it is not the program's child, and
    the system's reaper collects it when it ends), whose end is watched for a while: an opener
    that is missing, or that ends at once with a failure (no program on this computer can open
    the target), is told from one that opened it. kvOpenWithDesktop is an opening not watched.

    An opener that still runs when the watch ends counts as opened (some run as long as the
    browser they started). Asking never blocks. Any thread; one thread at a time.
*/
class KVDesktopOpening
{
public:
    enum class Outcome { pending, opened, failed };

    /** Starts the opener on the target and watches its end for watchMs; 0 watches nothing
        (it counts as opened once it has started). */
    explicit KVDesktopOpening (const std::string& target, int watchMs = defaultWatchMs);
    ~KVDesktopOpening();

    /** What is known now: pending while the opener runs within the watch. */
    Outcome outcome();

    /** How long an opening is watched by default: an opener that cannot open anything ends
        well within it, even on a busy machine. */
    static constexpr int defaultWatchMs = 10000;

private:
    int descriptor = -1;
    Outcome known = Outcome::pending;

    KVDesktopOpening (const KVDesktopOpening&) = delete;
    KVDesktopOpening& operator= (const KVDesktopOpening&) = delete;
};
