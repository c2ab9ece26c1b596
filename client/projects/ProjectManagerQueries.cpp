// The reading operations of the project service: the user's project list, the public search,
// single projects and branches, the open-source list and its rating.

#include "client/projects/ProjectManager.h"

#include "client/model/KVJson.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/Web.h"
#include "client/projects/CGetProjectsArg.h"

namespace
{
    /** A reply that must be a list; any other reply throws like a failed call, so nothing
        known is replaced by it. */
    juce::var getList (const std::string& path)
    {
        return WEB::listReply (WEB::GET (URL_BASE() + path, Api::username(), Api::password(), 30, WEB::listReplyBytes));
    }

    /** The same for a reply that must be one object. */
    juce::var getObject (const std::string& path)
    {
        return WEB::objectReply (WEB::GET (URL_BASE() + path, Api::username(), Api::password(), 30, WEB::listReplyBytes));
    }

    /** The elements of a list reply; anything but an array counts as an empty one. */
    juce::Array<juce::var> elementsOf (const juce::var& value)
    {
        if (auto* array = value.getArray())
            return *array;
        return {};
    }

    std::string idText (juce::int64 id) { return std::to_string (id); }
}

void ProjectManager::updateProjectsInfo()
{
    // Numbered before the request: the answer of an older request never replaces a newer one.
    const auto refreshNumber = ++refreshesStarted;

    try
    {
        // A reply of another shape leaves the known list as it is; an empty array empties it.
        const auto reply = getList ("/projects/?full_info=1");

        auto list = std::make_shared<ProjectList>();

        for (auto element : elementsOf (reply))
        {
            auto project = std::make_shared<KorvanthellProject> (element);

            for (const auto& branchObject : elementsOf (element.getProperty ("branches", {})))
            {
                KVBranch branch (branchObject);
                for (const auto& revisionObject : elementsOf (branchObject.getProperty ("revisions", {})))
                    branch.addRevision (GenericProject (revisionObject, project->getUuid()));

                project->addBranch (branch);
            }

            list->push_back (std::move (project));
        }

        if (! publishRefresh (std::move (list), refreshNumber))
            return;
        listFromFullRefresh = true;
        sendActionMessage ("ProjectUpdateFinished");
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }
}

std::vector<KorvanthellProject> ProjectManager::getProjectList()
{
    try
    {
        // As with the full list: a reply of another shape leaves the known list as it is.
        const auto reply = getList ("/new-projects");

        auto list = std::make_shared<ProjectList>();
        std::vector<KorvanthellProject> found;

        for (auto element : elementsOf (reply))
        {
            found.emplace_back (element);
            list->push_back (std::make_shared<KorvanthellProject> (found.back()));
        }

        publish (std::move (list));
        listFromFullRefresh = false;
        return found;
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

std::vector<KorvanthellProject> ProjectManager::getOpenSoundsProjects()
{
    std::vector<KorvanthellProject> found;

    try
    {
        for (auto element : elementsOf (getList ("/projects/os")))
            found.emplace_back (element);
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }

    return found;
}

void ProjectManager::getProjectBranches (KorvanthellProject& project)
{
    try
    {
        for (const auto& element : elementsOf (getList ("/projects/" + idText (project.getUuid()) + "/branches")))
            project.addBranch (KVBranch (element));
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }
}

void ProjectManager::getBranchProjects (KVBranch& branch)
{
    try
    {
        const auto reply = getList ("/projects/" + idText (branch.getProjectID()) + "/branches/" + idText (branch.getID()));
        for (const auto& element : elementsOf (reply))
            branch.addRevision (GenericProject (element, branch.getProjectID()));
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }
}

void ProjectManager::getProjectDetail (KorvanthellProject& project)
{
    try
    {
        auto reply = getObject ("/projects/" + idText (project.getUuid()));
        project.fillResults (reply);
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }
}

std::unique_ptr<IGetProjectsArg> ProjectManager::CreateGetProjectsArg() const
{
    return std::make_unique<CGetProjectsArg>();
}

std::unique_ptr<IGetProjectsResult> ProjectManager::GetProjects (const IGetProjectsArg& arguments)
{
    try
    {
        // Arguments made elsewhere are read through the interface, into the service's own kind.
        CGetProjectsArg query;
        query.SetProjectType (arguments.GetProjectType());
        query.SetLimit (arguments.GetLimit());
        query.SetOffset (arguments.GetOffset());
        query.SetTempoFrom (arguments.GetTempoFrom());
        query.SetTempoTo (arguments.GetTempoTo());
        query.SetQuery (arguments.GetQuery());
        query.SetRating (arguments.GetRating());
        query.SetShowOnly (arguments.GetShowOnly());
        query.SetTagIDs (arguments.GetTagIDs());
        query.SetSoftwareIDs (arguments.GetSoftwareIDs());

        const auto text = query.toQuery();
        const auto reply = getObject ("/new-projects" + (text.isEmpty() ? std::string() : "?" + text.toStdString()));

        auto number = [&reply] (const char* key) { return KVJson::text (reply, key).trim().getLargeIntValue(); };

        std::vector<KorvanthellProject> found;
        for (auto element : elementsOf (reply.getProperty ("projects", {})))
            found.emplace_back (element);

        return std::make_unique<CGetProjectsResult> (number ("limit"), number ("offset"), number ("all"), number ("count"),
                                                     std::move (found));
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }

    return nullptr;
}

bool ProjectManager::rateOpenSourceProject (juce::uint64 projectId, unsigned rate)
{
    try
    {
        const auto body = "{\"rate\":\"" + std::to_string (rate) + "\"}";
        const auto reply = KVJson::parse (WEB::PUT (URL_BASE() + "/projects/" + std::to_string (projectId) + "/rate", body,
                                                  Api::username(), Api::password(), 30));

        const bool success = KVJson::truth (reply, "success");
        const auto error = KVJson::text (reply, "error").trim();

        if (error.isNotEmpty())
            KVAlertPresenter::get().ask (juce::MessageBoxIconType::WarningIcon, "Error!", error, { "OK" });

        return success;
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
