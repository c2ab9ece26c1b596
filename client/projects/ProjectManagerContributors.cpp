// The people of a cloud project: who contributes to it and in which role.

#include "client/projects/ProjectManager.h"

#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/net/MessageThreadCall.h"
#include "client/net/Web.h"

bool ProjectManager::updateProjectContributors (KorvanthellProject* project, bool lockMessageThread)
{
    if (project == nullptr)
        return false;

    try
    {
        const auto text = WEB::GET (URL_BASE() + "/projects/" + std::to_string (project->getUuid()) + "/contributors",
                                    Api::username(), Api::password(), 30, WEB::listReplyBytes);

        // Only a list names the contributors: an error object or a broken reply keeps the
        // known list, and the next demand asks again.
        juce::var reply;
        if (KVJson::parse (text, reply).failed())
            return false;

        const auto* elements = KVJson::elements (reply);
        if (elements == nullptr)
            return false;

        KorvanthellProject::Contributors list;
        for (const auto& element : *elements)
            list.emplace_back (IUserDataManager::getManager()->AccessUserById (KVJson::largeInteger (element, "id")),
                               KVJson::text (element, "type"));

        if (lockMessageThread)
        {
            // The views read the list on the message thread: it is stored there, and not at all
            // by a worker told to stop meanwhile.
            return MessageThreadCall::runAndWait ([project, &list] { project->setContributors (list); });
        }

        project->setContributors (list);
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
