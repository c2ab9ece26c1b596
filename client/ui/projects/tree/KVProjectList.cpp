#include "client/ui/projects/tree/KVProjectList.h"

#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanelInterface.h"
#include "client/library/ImageCacher.h"
#include "client/model/IUserDataManager.h"
#include "client/model/IUtilsManager.h"
#include "client/model/UserInfoManager.h"
#include "client/model/UtilsManager.h"
#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVUser.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/TaskPanel.h"
#include "client/projects/ProjectManager.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/projects/KVProjectViewHooks.h"
#include "client/ui/projects/tree/KVLoadProjectTabContent.h"
#include "client/ui/projects/tree/ProjectTreeViewItem.h"

#include <algorithm>

/** Fetches the user's project list once per start; it tells the list on the message thread
    that it has ended, and only while the list exists. */
class KVProjectList::UpdateThread : public juce::Thread
{
public:
    explicit UpdateThread (KVProjectList& owner) : juce::Thread ("ProjectUpdateThread"), list (&owner) {}

    ~UpdateThread() override
    {
        // The request ends by itself (it has a time-out); a forced stop could leave the
        // project service's list half replaced.
        signalThreadShouldExit();
        waitForThreadToExit (-1);
    }

    void run() override
    {
        if (threadShouldExit())
            return;
        ProjectManager::getInstance()->updateProjectsInfo();

        juce::MessageManager::callAsync ([target = list]
        {
            if (auto* owner = target.getComponent())
                owner->actionListenerCallback ("KILL_PROJECT_UPDATE_THREAD");
        });
    }

private:
    juce::Component::SafePointer<KVProjectList> list;
};

namespace
{
    std::unique_ptr<ProjectTreeViewItem> newRoot()
    {
        return std::make_unique<ProjectTreeViewItem> (false, "root", juce::Image(), juce::String(), juce::Colours::transparentWhite);
    }

    juce::int64 signedInUserId()
    {
        auto* self = IUserDataManager::getManager()->GetSelf();
        return self != nullptr ? self->GetId() : 0;
    }
}

KVProjectList::KVProjectList (int id) : projectId (id)
{
    progressLabel.setJustificationType (juce::Justification::centred);
    progressLabel.setColour (juce::Label::textColourId, juce::Colours::grey);
    addAndMakeVisible (progressLabel);

    treeView.setRootItemVisible (false);
    treeView.setIndentSize (0);
    treeView.setOpenCloseButtonsVisible (false);
    treeView.setColour (juce::TreeView::backgroundColourId, KVAppColours::LoadProjectTabContentBackground);
    treeView.setColour (juce::TreeView::selectedItemBackgroundColourId, KVAppColours::LoadProjectSelectedItemBackgroundColour);
    treeView.setDefaultOpenness (projectId != 0);
    addChildComponent (treeView);
    treeView.addMouseListener (this, true);

    root = newRoot();
    treeView.setRootItem (root.get());

    if (auto* connection = userDatabaseConnection())
        database = std::make_unique<DBWrapper> (connection);

    UtilsManager::getInstance()->addNotificationListener (this);
    IProjectManager::GetManager()->addActionListener (this);
    IUtilsManager::getManager()->addActionListener (this);
    UserInfoManager::getInstance()->addActionListener (this);
    ImageCacher::getInstance()->addActionListener (this);
    if (auto* scanner = ProjectScanner::getInstance())
        scanner->addListener (&scanEnd);

    // The fetch's end is told only to those listening as it ends, and on loopback or a fast
    // line it can end within microseconds. So the first fetch starts from the message loop,
    // once this list and the view being built around it in this turn (the tab, which shows
    // its empty screen by the list) are all listening.
    if (projectId == 0)
        juce::MessageManager::callAsync ([target = self]
        {
            if (auto* list = target.getComponent())
                list->startUpdate();
        });
}

KVProjectList::~KVProjectList()
{
    updateThread.reset();

    if (auto* scanner = ProjectScanner::getInstanceWithoutCreating())
        scanner->removeListener (&scanEnd);
    if (auto* images = ImageCacher::getInstanceWithoutCreating())
        images->removeActionListener (this);
    if (auto* service = IProjectManager::GetManagerIfExists())
        service->removeActionListener (this);
    if (auto* users = UserInfoManager::getInstanceWithoutCreating())
        users->removeActionListener (this);
    if (auto* utils = UtilsManager::getInstanceWithoutCreating())
    {
        utils->removeActionListener (this);
        utils->remoteNotificationListener (this);
    }

    treeView.removeMouseListener (this);
    treeView.setRootItem (nullptr);
    root.reset();
}

bool KVProjectList::isUpdating() const
{
    return updateThread != nullptr && updateThread->isThreadRunning();
}

void KVProjectList::startUpdate()
{
    if (isUpdating())
    {
        updateAgain = true;
        return;
    }

    if (updateThread == nullptr)
        updateThread = std::make_unique<UpdateThread> (*this);
    else
        updateThread->waitForThreadToExit (-1);   // it has ended its run: only leaving

    updateThread->startThread();
}

void KVProjectList::ReloadProjects()
{
    if (treeView.isVisible() || projectId != 0)
        LoadProjects();
}

void KVProjectList::LoadProjects()
{
    auto* service = ProjectManager::getInstance();

    std::vector<KorvanthellProject> projects;
    if (projectId != 0)
    {
        if (auto one = service->getProjectByID (projectId))
            projects.push_back (*one);
    }
    else
    {
        projects = service->accessProjectList();
        tellHeaderNumProjects ((long) projects.size());
    }

    auto newTree = newRoot();

    juce::String search;
    juce::int64 listBy = 0;
    if (auto* content = dynamic_cast<KVLoadProjectTabContent*> (getParentComponent()))
    {
        search = content->GetHeaderBarSearchText();
        listBy = content->GetHeaderBarListSelectedItem();
    }

    if ((listBy & 1) != 0)
    {
        // A stable sort by modification time, newest first: a plain strict ordering.
        std::stable_sort (projects.begin(), projects.end(), [] (const KorvanthellProject& a, const KorvanthellProject& b)
        {
            return a.getChangeTime() > b.getChangeTime();
        });
        listBy &= ~(juce::int64) 1;
    }

    const auto self = signedInUserId();
    auto used = database != nullptr ? database->getEnabledSoft() : juce::Array<int>();
    used.sort();

    for (const auto& project : projects)
    {
        if (search.isNotEmpty() && ! project.getName().containsIgnoreCase (search))
            continue;

        if (listBy != 0)
        {
            const bool matches = ((listBy & 2) != 0 && project.getOwnerID() == self)
                              || ((listBy & 8) != 0 && project.type == 2)
                              || ((listBy & 16) != 0 && project.type == 3);
            if (! matches)
                continue;
        }

        auto projectRow = std::make_unique<ProjectTreeViewItem> (project);
        for (const auto& branch : project.getBranches())
        {
            auto* branchRow = new ProjectTreeViewItem (branch);
            ProjectTreeViewItem::fillBranchRow (*branchRow, branch, used, database.get(), false);
            projectRow->addSubItem (branchRow);
        }

        if (projectRow->getNumSubItems() > 0)
            newTree->addSubItem (projectRow.release());
    }

    const auto state = treeView.getOpennessState (true);
    treeView.setRootItem (newTree.get());
    root = std::move (newTree);

    treeView.setVisible (true);
    if (state != nullptr)
    {
        treeView.resized();
        treeView.restoreOpennessState (*state, false);
    }

    // The update thread ends by itself after its one request; it is not told to stop here, as
    // an update started just before this rebuild (and not yet running) would then fetch nothing.
    progressLabel.setVisible (false);
}

void KVProjectList::updateOnceNoTaskRemains()
{
    auto* panel = TaskPanel::getInstanceWithoutCreating();
    // The row of a failed task stays until the user closes it, but nothing works there.
    if (! updateOwed || (panel != nullptr && panel->getNumActive() > 0))
        return;

    updateOwed = false;
    refreshShownRows();
    startUpdate();
}

bool KVProjectList::linkProject (unsigned long long id)
{
    auto* root = treeView.getRootItem();
    if (root == nullptr)
        return false;

    juce::TreeViewItem* found = nullptr;
    for (int i = 0; i < root->getNumSubItems() && found == nullptr; ++i)
        if (auto* row = dynamic_cast<ProjectTreeViewItem*> (root->getSubItem (i)))
            if ((unsigned long long) (juce::int64) row->project.getUuid() == id)
                found = row;

    if (found == nullptr)
        return false;

    treeView.scrollToKeepItemVisible (found);
    for (int i = 0; i < root->getNumSubItems(); ++i)
    {
        auto* row = root->getSubItem (i);
        row->setOpen (row == found);
        row->setSelected (row == found, false, juce::sendNotification);
    }
    return true;
}

void KVProjectList::refreshShownRows()
{
    if (auto* root = treeView.getRootItem())
    {
        root->treeHasChanged();
        root->setOpen (false);
        root->setOpen (true);
    }

    const auto bounds = treeView.getBounds();
    treeView.setBounds (bounds.getX() + 20, bounds.getY() + 20, std::max (0, bounds.getWidth() - 40), std::max (0, bounds.getHeight() - 40));
    treeView.setBounds (bounds);
}

void KVProjectList::tellHeaderNumProjects (long count)
{
    KVProjectViewHooks::reportProjectCount (count);
}

void KVProjectList::updateBadge()
{
    if (projectId != 0 || tabContent == nullptr)
        return;

    unsigned long count = 0;
    if (auto* utils = UtilsManager::getInstanceWithoutCreating())
    {
        const juce::ScopedLock guard (utils->getNotificationsLock());
        for (auto* notification : utils->accessNotifications())
            if (notification != nullptr && notification->getType() == "revision_commited")
                ++count;
    }

    auto* panel = tabContent->getTabbedPanelInterface();
    if (panel != nullptr && tabContent->getIndex() >= 0)
        panel->setNumEventsForTab (tabContent->getLayer(), tabContent->getIndex(), count);
}

void KVProjectList::actionListenerCallback (const juce::String& message)
{
    if (message == "ProjectUpdateFinished" || message == "ProjectDeleted")
    {
        // A deleted project leaves the service's list first, so its row goes with the rebuild.
        LoadProjects();
    }
    else if (message == "RevisionJustPulled" || message == "AcceptInvite")
    {
        refreshShownRows();
        startUpdate();
    }
    else if (message.contains ("Uploaded and registered"))
    {
        // The push's own row may still be in the panel as its end is told (the task goes once
        // its threads have left): the list is fetched once no row is left, whichever comes
        // last, so the new revision or project is never missed.
        updateOwed = true;
        updateOnceNoTaskRemains();
    }
    else if (message == "TaskEnded")
    {
        updateOnceNoTaskRemains();
    }
    else if (message == "RevisionUntracked")
    {
        refreshShownRows();
    }
    else if (message == "Notifications")
    {
        updateBadge();
    }
    else if (message == "KILL_PROJECT_UPDATE_THREAD")
    {
        // The thread has finished its run; it is kept for the next update.
        if (updateThread != nullptr)
            updateThread->waitForThreadToExit (-1);

        // Asked for while that run was under way, whose request may have gone out before the
        // change it was asked for.
        if (updateAgain)
        {
            updateAgain = false;
            startUpdate();
        }
    }
    else if (message == "ALL_THUMBNAILS_LOADED" || message == "USER_DOWNLOADED")
    {
        repaint();
    }
}

void KVProjectList::resievedNewNotification (const KVNotification& notification)
{
    const auto type = notification.getType();
    if (type != "accepted_application" && type != "revision_commited" && type != "branch_access_changed" && type != "pull_request")
        return;

    // Heard on the poller's thread, which only posts to the message thread.
    juce::MessageManager::callAsync ([target = self]
    {
        if (auto* list = target.getComponent())
            list->startUpdate();
    });
}

void KVProjectList::progressCallback (juce::String text)
{
    progressLabel.setText (text, juce::dontSendNotification);
}

void KVProjectList::broadCastFoundPaths (const juce::StringArray& paths)
{
    juce::String text;
    for (const auto& path : paths)
        text << path << "\n";
    KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::InfoIcon, "Search results", text);
}

void KVProjectList::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStarted || ! ProjectTreeViewItem::movedFarEnoughToDrag (e))
        return;

    dragStarted = true;
    // The pressed row's folder, wherever the pointer has gone since.
    ProjectTreeViewItem::dragRevisionFolderOut (treeView, e.getEventRelativeTo (&treeView).getMouseDownPosition().y);
}

void KVProjectList::mouseUp (const juce::MouseEvent&)
{
    dragStarted = false;
}

void KVProjectList::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::LoadProjectTabContentBackground);
}

void KVProjectList::resized()
{
    progressLabel.setBounds (getLocalBounds());
    treeView.setBounds (getLocalBounds());
}
