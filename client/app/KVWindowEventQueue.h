#pragma once

/** The window system's events that a round trip already read from the connection.

    The framework's event loop wakes for the X connection's socket only. An event that the
    client library reads along with the answer to a question (a repaint of a fading window asks
    whether its last picture has been drawn, many times a second) stays in the library's queue,
    unhandled, until something else arrives on the socket. A window's focus coming in that way
    is handled only when the focus has already moved on, and then counts for nothing: the window
    never learns that it had the focus, nor that it lost it.
*/
namespace KVWindowEventQueue
{
    /** Hands the events waiting in the queue to the framework's own handler, on the message
        thread. Does nothing when none wait or there is no display. */
    void handleWaitingEvents();

    /** The number of events waiting in the queue (0 without a display). */
    int numWaitingEvents();

    /** While one lives, the events the library reads off the connection are handed on as soon
        as they are read, whoever read them: the library tells of each event it takes in, and a
        message to hand them on is posted once for the lot. Nothing wakes while nothing comes,
        so an open window that nobody touches costs nothing. Opens the window system if
        nothing has yet. Message thread. */
    class HandOver
    {
    public:
        HandOver();
        ~HandOver();

        HandOver (const HandOver&) = delete;
        HandOver& operator= (const HandOver&) = delete;
    };

    /** How often the message thread has woken to hand events on since the program started. */
    int numWakeUps();
}
