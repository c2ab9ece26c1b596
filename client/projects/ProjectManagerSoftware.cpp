// A music program the server does not know yet is registered before the first push of one of
// its projects: its icon first, then the program with its patterns.

#include "client/projects/ProjectManager.h"

#include "client/model/KVJson.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVSoftware.h"
#include "client/net/DownloadThread.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/net/Web.h"

bool ProjectManager::createNewDT (KVSoftware& software, ProjectPushPullTask* task)
{
    juce::String icon;
    if (software.getIconFile().isNotEmpty())
    {
        icon = uploadIconForDT (software.getIconFile(), task);
        if (icon.isEmpty())
            return false;
    }

    try
    {
        // The values come from the user and are escaped, so none of them can add a field.
        const auto form = "name=" + Api::escape (software.GetName())
                        + "&project_patterns=" + Api::escape (software.GetPatterns())
                        + "&ignored_patterns=" + Api::escape (software.GetIgnored())
                        + "&icon=" + Api::escape (icon);

        Api::set_url (URL_BASE());
        const auto reply = WEB::POST (URL_BASE() + "/software", form, Api::username(), Api::password(), 30);

        const auto id = KVJson::parseInt64Clamped (KVJson::text (KVJson::parse (reply), "id"));
        if (id <= 0)
            return false;

        // The program is in use on this machine: its projects are the ones being pushed.
        db->setSoftEnabled ((int) id, true, false);

        software.setID (id);
        global_softwares.set (id, software);
        return true;
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }

    return false;
}

juce::String ProjectManager::uploadIconForDT (const juce::String& iconFile, ProjectPushPullTask* task)
{
    try
    {
        const juce::File icon (iconFile);
        const auto form = "file_name=" + Api::escape (icon.getFileName())
                        + "&content_type=image/" + Api::escape (icon.getFileExtension().removeCharacters ("."))
                        + "&file_size=" + std::to_string (icon.getSize());

        Api::set_url (URL_BASE());
        const auto answer = KVJson::parse (WEB::POST (URL_BASE() + "/files", form, Api::username(), Api::password(), 30));

        auto error = KVJson::text (answer, "errorDescription").trim();
        if (error.isEmpty())
            error = KVJson::text (answer, "error").trim();

        if (error.containsIgnoreCase ("You have not enough space"))
        {
            askAboutStorage ("Can't create soft", error);
            if (task != nullptr)
                sendActionMessage ("CancelledPush " + task->getAddressText());
            return {};
        }

        {
            // The picture's bytes go to the storage; this worker waits for the transfer and reads
            // its outcome itself. The transfer has no listener: its end message would reach the
            // message thread after the transfer, which lives on this stack, is gone.
            DownloadThread upload (KVJson::utf8 (answer, "url"), icon.getFullPathName().toStdString(), nullptr, "up", nullptr);
            upload.startThread();
            while (! upload.waitForThreadToExit (50))
                if (juce::Thread::currentThreadShouldExit())
                    upload.cancelCurlOperation();

            if (! upload.hasSucceeded())
                return {};
        }

        const auto src = KVJson::text (answer, "src");
        const auto confirmed = KVJson::parse (WEB::PUT (URL_BASE() + "/files", "src=" + Api::escape (src),
                                                      Api::username(), Api::password(), 30));

        return KVJson::truth (confirmed, "success") ? src : juce::String();
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }

    return {};
}
