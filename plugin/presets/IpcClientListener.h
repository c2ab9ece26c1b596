#pragma once

// Where the desktop link client reports what arrives: the plug-in manager listens and passes
// the events on to its own listeners and windows. The client knows only this interface, so the
// link does not depend on the manager that owns it.

#include "plugin/presets/UserInfo.h"

#include <juce_graphics/juce_graphics.h>

#include <limits>

class IpcClientListener
{
public:
    virtual ~IpcClientListener() = default;

    // Called on the link's threads.
    virtual void linkConnectionMade() = 0;
    virtual void linkConnectionLost() = 0;
    virtual void linkProgressChanged (int id, double fraction) = 0;
    virtual void linkDownloadFinished (int id) = 0;
    virtual void linkUserChanged (const UserInfo& user) = 0;

    /** Freezes every plug-in window with the text and an indeterminate bar, or lifts it. */
    virtual void linkFreezeWindows (const juce::String& /*text*/) {}
    virtual void linkUnfreezeWindows() {}

    /** The screen centre of the first plug-in window showing; infinite when none shows. */
    virtual juce::Point<float> linkCentreOfWindows()
    {
        return { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity() };
    }
};
