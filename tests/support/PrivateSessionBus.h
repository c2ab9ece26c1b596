#pragma once

// A session bus for one test or one test program (dbus-daemon with a minimal configuration):
// what the test registers there under a desktop service's real name is seen by the program
// under test and by no other test running beside it.

#include "support/KVTestUtils.h"
#include "support/ProgramOfTheTest.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kvtest
{
    class PrivateSessionBus
    {
    public:
        PrivateSessionBus()
        {
            const auto config = folder.get().getChildFile ("bus.conf");
            socket = folder.get().getChildFile ("bus");
            config.replaceWithText (
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>session</type><listen>unix:path=" + socket.getFullPathName() + "</listen>"
                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                "<allow own=\"*\"/></policy></busconfig>\n");

            // Ended with the test, also when it fails or crashes: a test's bus (and a watcher
            // another test left on it) is never met by another test.
            daemon = std::make_unique<ProgramOfTheTest> (std::vector<std::string> { "dbus-daemon", "--nofork",
                                                                                     "--config-file=" + config.getFullPathName().toStdString() });
            started = daemon->started();
            // The socket file appears before the daemon accepts connections on it.
            started = started && pumpUntil ([this] { return accepts(); }, 10000);
            address = "unix:path=" + socket.getFullPathName().toStdString();
        }

        /** Whether the daemon accepts a connection on its socket now. */
        bool accepts() const
        {
            sockaddr_un where {};
            const auto path = socket.getFullPathName().toStdString();
            if (path.size() >= sizeof (where.sun_path))
                return false;
            where.sun_family = AF_UNIX;
            std::memcpy (where.sun_path, path.c_str(), path.size());

            const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return false;
            const bool connected = ::connect (fd, reinterpret_cast<sockaddr*> (&where), sizeof (where)) == 0;
            ::close (fd);
            return connected;
        }

        ~PrivateSessionBus()
        {
            daemon.reset();
        }

        TempFolder folder;
        juce::File socket;
        std::unique_ptr<ProgramOfTheTest> daemon;
        bool started = false;
        std::string address;
    };
}
