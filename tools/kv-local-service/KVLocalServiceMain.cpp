// kv-local-service [--data FILE | --memory] [--port N]: runs the local service until it is
// stopped (SIGINT or SIGTERM). It keeps what is made in the database FILE (by default
// $XDG_DATA_HOME/korvanthell/local-service.sqlite, made with the demo content on the first
// start) and the stored files in the folder beside it; --memory keeps both in memory. Prints
// the site address and the demo login on its first lines.

#include "KVLocalService.h"

#include "platform/KVUtf8.h"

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
    bool inMemory = false;
    auto database = KVLocalService::defaultDatabase();

    for (int i = 1; i < argc; ++i)
    {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp (argv[i], "--port") == 0 && hasValue)
            port = std::atoi (argv[++i]);
        else if (std::strcmp (argv[i], "--data") == 0 && hasValue)
        {
            // The path must name the very file; one that is not UTF-8 would name another.
            const auto path = KVUtf8::name (argv[++i]);
            if (! path.has_value())
            {
                std::cerr << "kv-local-service: the --data path is not UTF-8" << std::endl;
                return 2;
            }
            database = juce::File::getCurrentWorkingDirectory().getChildFile (*path);
        }
        else if (std::strcmp (argv[i], "--memory") == 0)
            inMemory = true;
        else
        {
            std::cerr << "usage: kv-local-service [--data FILE | --memory] [--port N]" << std::endl;
            return 2;
        }
    }

    std::signal (SIGINT, requestStop);
    std::signal (SIGTERM, requestStop);
    std::signal (SIGPIPE, SIG_IGN);

    try
    {
        KVLocalService local (inMemory ? juce::File() : database, port);
        std::cout << "KORVANTHELL_SITE=" << local.service.site() << "\n"
                  << "login: " << KVLocalService::demoUser << " / " << KVLocalService::demoPassword << "\n"
                  << "data: " << (inMemory ? std::string ("in memory") : database.getFullPathName().toStdString()) << std::endl;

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
