#pragma once

// Where the desktop link client reports what arrives: the plug-in manager listens and passes
// the events on to its own listeners. The client knows only this interface, so the link does
// not depend on the manager that owns it.

#include "plugin/presets/UserInfo.h"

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
};
