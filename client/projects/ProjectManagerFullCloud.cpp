// The questions the project service asks when the server has no room for more files, and the
// web page the answer "Upgrade" opens.

#include "client/projects/ProjectManager.h"

#include "client/net/KVAlertPresenter.h"
#include "client/net/Web.h"
#include "platform/KVDesktopOpener.h"

#include <mutex>
#include <thread>


namespace
{
    std::mutex openerLock;
    ProjectManager::WebPageOpener webPageOpener;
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

    kvOpenWithDesktop (address.toStdString());
}
