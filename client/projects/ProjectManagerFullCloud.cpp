// The questions the project service asks when the server has no room for more files, and the
// web pages the client opens (the one the answer "Upgrade" opens among them).

#include "client/projects/ProjectManager.h"

#include "client/net/KVAlertPresenter.h"
#include "client/net/Web.h"
#include "platform/KVDesktopOpening.h"

#include <memory>
#include <mutex>
#include <thread>


namespace
{
    std::mutex openerLock;
    ProjectManager::WebPageOpener webPageOpener;

    /** The web pages handed to the desktop's opener, watched on the message thread until each
        opened or failed. A failure is told with the address, which the person can then copy
        into a browser themselves: a computer without a browser (or without the opener) would
        otherwise show nothing at all. */
    class WebPageOpenings : public juce::DeletedAtShutdown,
                            private juce::Timer
    {
    public:
        ~WebPageOpenings() override
        {
            stopTimer();
            if (instance == this)
                instance = nullptr;
        }

        /** Message thread. */
        static void watch (std::unique_ptr<KVDesktopOpening> opening, const juce::String& address)
        {
            if (instance == nullptr)
                instance = new WebPageOpenings();

            instance->openings.push_back ({ std::move (opening), address });
            instance->timerCallback();
        }

    private:
        struct Opening
        {
            std::unique_ptr<KVDesktopOpening> opening;
            juce::String address;
        };

        void timerCallback() override
        {
            for (auto it = openings.begin(); it != openings.end();)
            {
                const auto outcome = it->opening->outcome();
                if (outcome == KVDesktopOpening::Outcome::pending)
                {
                    ++it;
                    continue;
                }

                if (outcome == KVDesktopOpening::Outcome::failed)
                    KVAlertPresenter::get().showAddress (juce::MessageBoxIconType::WarningIcon, "The page could not be opened",
                        "No web browser could be opened on this computer. To see the page, copy this address into a browser:",
                        it->address);
                it = openings.erase (it);
            }

            if (openings.empty())
                stopTimer();
            else if (! isTimerRunning())
                startTimer (50);
        }

        std::vector<Opening> openings;
        static inline WebPageOpenings* instance = nullptr;
    };
}

bool ProjectManager::askAboutStorage (const juce::String& title, const juce::String& text)
{
    const bool upgrade = KVAlertPresenter::get().ask (juce::MessageBoxIconType::WarningIcon, title, text,
                                                      { "Upgrade", "Cancel" }) == 0;
    if (upgrade)
        openWebPage (juce::String (URL_GENERAL()) + "/pricing/");

    return upgrade;
}

bool ProjectManager::askAboutFullCloud()
{
    return askAboutStorage ("No more available storage space",
                            "Your cloud is full, in order to upload new files you will need to upgrade or delete some datas.");
}

void ProjectManager::setWebPageOpener (WebPageOpener opener)
{
    std::lock_guard<std::mutex> guard (openerLock);
    webPageOpener = std::move (opener);
}

void ProjectManager::openWebPage (const juce::String& address)
{
    {
        std::lock_guard<std::mutex> guard (openerLock);
        if (webPageOpener)
        {
            webPageOpener (address);
            return;
        }
    }

    // Started here, on whichever thread asks; watched on the message thread.
    auto opening = std::make_shared<std::unique_ptr<KVDesktopOpening>> (std::make_unique<KVDesktopOpening> (address.toStdString()));
    juce::MessageManager::callAsync ([opening, address] { WebPageOpenings::watch (std::move (*opening), address); });
}
