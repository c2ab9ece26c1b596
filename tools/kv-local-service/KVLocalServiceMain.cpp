// kv-local-service [--port N]: runs the seeded local service until it is stopped (SIGINT or
// SIGTERM). Prints the site address and the demo login on its first lines.

#include "KVLocalService.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace
{
    volatile std::sig_atomic_t stopRequested = 0;
    void requestStop (int) { stopRequested = 1; }
}

int main (int argc, char** argv)
{
    int port = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp (argv[i], "--port") == 0)
            port = std::atoi (argv[i + 1]);

    std::signal (SIGINT, requestStop);
    std::signal (SIGTERM, requestStop);
    std::signal (SIGPIPE, SIG_IGN);

    try
    {
        KVLocalService local (port);
        std::cout << "KORVANTHELL_SITE=" << local.service.site() << "\n"
                  << "login: " << KVLocalService::demoUser << " / " << KVLocalService::demoPassword << std::endl;

        while (stopRequested == 0)
            ::pause();
    }
    catch (const std::exception& e)
    {
        std::cerr << "kv-local-service: " << e.what() << std::endl;
        return 1;
    }

    return 0;
}
