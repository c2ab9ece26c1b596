#pragma once

/**
    The framework looks where the pointer is ten times a second, and fifty times from the first
    move on, for as long as anything listens to every mouse event of the program; each text
    field does, to tell a press inside it from one outside. What the look serves is the moves it
    passes to such listeners while the pointer is outside the program's windows, which nothing
    of this client needs: once the client has put its windows away it stops the look, and the
    program sleeps until something happens. A listener added or removed, or a press or move in
    one of the program's windows, starts it again.
*/
namespace KVPointerPoll
{
    /** Stops the look unless a menu or another modal window is open or a button is held (the
        framework's menus and drags follow the pointer through it). */
    void stopWhileNothingNeedsIt();

    /** The same, once what putting a window away sets off has passed (the pointer's leaving
        the window that went starts the look again): a second later. */
    void stopOnceSettled();

    /** Whether the framework is looking where the pointer is. */
    bool isPolling();
}
