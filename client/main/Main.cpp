// The program Korvanthell ZOR: the framework's application loop around the client's
// application object.

#include "client/app/KorvanthellClientApplication.h"
#include "client/net/Web.h"

#include <csignal>

namespace
{
    class ClientApplication : public KorvanthellClientApplication
    {
    public:
        ClientApplication()
        {
            // A peer that closes a socket early must give an error, not end the program.
            std::signal (SIGPIPE, SIG_IGN);
            WEB::globalInit();
        }
    };
}

START_JUCE_APPLICATION (ClientApplication)
