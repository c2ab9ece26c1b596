// A desktop end of the plug-in link for the plug-in's tests: the desktop client's own link
// server with a logged-in user (against the fake service), two contacts, and a fake library
// service that answers the feeds with three items and two tags.
//
// It prints "port <n>" once the server listens, then "call <text>" for every library call a
// plug-in makes; it ends when its input ends or reads "quit".

#include "client/model/UserInfoManager.h"
#include "client/net/Web.h"
#include "support/client/ClientSession.h"
#include "support/client/FakeLinkLibrary.h"

#include <csignal>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace
{
    std::mutex outputLock;

    void say (const std::string& line)
    {
        std::lock_guard<std::mutex> guard (outputLock);
        std::cout << line << std::endl;
    }
}

int main()
{
    std::signal (SIGPIPE, SIG_IGN);
    juce::ScopedJuceInitialiser_GUI framework;
    WEB::globalInit();

    int status = 0;
    {
        kvtest::ClientSession session;
        session.users.setContacts ("[" + FakeUsers::userJson (31, "anna") + ","
                                       + FakeUsers::userJson (32, "bert") + "]");

        if (! session.logIn ("jdoe", 7))
        {
            say ("error login");
            return 1;
        }
        UserInfoManager::getInstance()->GetContacts();

        kvtest::FakeLinkLibrary library (session.productFolder().getChildFile ("Sound library"));
        library.feeds = true;
        library.tags.add (new KVMediaLibTag (3, "genre", "House", 7));
        library.tags.add (new KVMediaLibTag (9, "type", "One-shot", 7));
        library.onCall = [] (const juce::String& call) { say ("call " + call.toStdString()); };

        const int port = KVIpcServer::getInstance()->getBoundPort();
        if (port <= 0)
        {
            say ("error listen");
            status = 1;
        }
        else
        {
            say ("port " + std::to_string (port));

            std::thread input ([]
            {
                std::string line;
                while (std::getline (std::cin, line) && line != "quit") {}
                juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
            });

            juce::MessageManager::getInstance()->runDispatchLoop();
            input.join();
        }
    }

    return status;
}
