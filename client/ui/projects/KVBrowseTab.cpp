/*
 * Runs the project search and fills the grid through two workers that follow each other. search
 * fills the one query and starts the base load; its result starts the project load, whose
 * deliveries become tiles. Each load has its own number, and a callback counts only while the tab
 * still holds a worker with that number. Workers no longer wanted move to retiredThreads and stay
 * there until they have ended, so that a new search need not wait for them.
 */
#include "client/ui/projects/KVBrowseTab.h"

#include "client/comm/ChatManager.h"
#include "client/library/ImageCacher.h"
#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/projects/IProjectManager.h"
#include "client/ui/chat/KVChatHooks.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVTabIcons.h"
#include "client/ui/projects/browse/TagsPanelBrowseTabResizerBarLookAndFeel.h"

#include <algorithm>

KVBrowseTab::KVBrowseTab()
{
    auto* service = IProjectManager::GetManager();
    query = service->CreateGetProjectsArg();
    // Without a connection there is no local database, and search then sets no music-program
    // filter.
    if (auto* connection = userDatabaseConnection())
        database = std::make_unique<DBWrapper> (connection);

    service->addActionListener (this);
    ImageCacher::getInstance()->addActionListener (this);

    query->SetProjectType (std::make_unique<IGetProjectsArg::ProjectType> (IGetProjectsArg::ProjectType::OpenSource));
    query->SetLimit (std::make_unique<juce::int64> (0));
    query->SetOffset (std::make_unique<juce::int64> (0));

    buttonText = "Browse";
    buttonImage = KVTabIcons::browse();

    header.setButtonsDelegate (this);
    header.setTextEditorDelegate (this);
    // Selects "Last updated" asynchronously: the search that follows supersedes the load
    // started below.
    header.setListByDelegate (this);
    addAndMakeVisible (header);

    browser.setBrowserItemListener (this);
    addAndMakeVisible (browser);

    info.setListener (this);
    addChildComponent (info);

    workspace.type = "brows";
    workspace.setType ("project");
    workspace.setLookAndFeel (&chatLook);
    addChildComponent (workspace);

    // The conversation view closes itself through its parent when it sits in this tab.
    KVChatHooks::setBrowseCloser ([] (juce::Component& parent)
    {
        if (auto* tab = dynamic_cast<KVBrowseTab*> (&parent))
            tab->closeWorckspace();
    });

    // The first load uses the query as set above, without the header's text or the program filter.
    startBaseLoad();

    resizerBar = std::make_unique<juce::StretchableLayoutResizerBar> (&layout, 1, false);
    resizerBar->setLookAndFeel (TagsPanelBrowseTabResizerBarLookAndFeel::getInstance());
    addAndMakeVisible (*resizerBar);

    // Header and bar have fixed heights, 45 and 10 pixels; negative sizes are shares of the total,
    // so the grid asks for 90 percent.
    layout.setItemLayout (0, headerHeight, headerHeight, headerHeight);
    layout.setItemLayout (1, resizerHeight, resizerHeight, resizerHeight);
    layout.setItemLayout (2, -0.9, -0.9, -0.9);
}

KVBrowseTab::~KVBrowseTab()
{
    // Asks only for an existing instance, so that closing the tab does not create the cache again.
    if (auto* images = ImageCacher::getInstanceWithoutCreating())
        images->removeActionListener (this);
    if (auto* service = IProjectManager::GetManagerIfExists())
        service->removeActionListener (this);

    // Every worker is told to stop and joined; what they still post finds no tab.
    StopLoadProjectThreads();
    retiredThreads.clear();

    // Look-and-feels and listeners are detached while the objects on both sides still exist.
    if (resizerBar != nullptr)
        resizerBar->setLookAndFeel (nullptr);
    resizerBar.reset();
    workspace.setLookAndFeel (nullptr);
    browser.setBrowserItemListener (nullptr);
    info.setListener (nullptr);
}

//==============================================================================
void KVBrowseTab::search()
{
    query->SetQuery (std::make_unique<juce::String> (header.getSearchEditor().getText()));
    // The query object is reused, so a value set through getQuery would otherwise carry over into
    // this search.
    query->SetTagIDs (nullptr);
    query->SetRating (nullptr);
    query->SetShowOnly (nullptr);

    // The ids stay null without a database, a filter or an entry in it; an empty list is not sent.
    std::unique_ptr<std::vector<juce::int64>> softwareIds;
    if (database != nullptr)
        if (auto filter = database->getOSFilterSoft(); filter != nullptr && ! filter->isEmpty())
            softwareIds = std::make_unique<std::vector<juce::int64>> (filter->begin(), filter->end());
    query->SetSoftwareIDs (softwareIds);

    query->SetTempoFrom (nullptr);
    query->SetTempoTo (nullptr);

    browser.clearItems();
    // Both workers are retired before the new load starts, so tiles of the old search cannot land
    // in the cleared grid.
    StopLoadProjectThreads();
    startBaseLoad();
}

void KVBrowseTab::startBaseLoad()
{
    // The constructor's load gets 1, the next one 2.
    const int number = ++loadNumber;
    if (baseLoadThread != nullptr)
        retire (std::move (baseLoadThread));

    // The callback may run after the tab is gone; the safe pointer is then null and the delivery
    // is dropped.
    juce::Component::SafePointer<KVBrowseTab> tab (this);
    baseLoadThread = std::make_unique<BrowseBaseLoadThread> (*IProjectManager::GetManager(), *query, number,
        [tab] (int n, std::shared_ptr<const BrowseProjects> projects)
        {
            if (auto* t = tab.getComponent())
                t->baseLoadFinished (n, std::move (projects));
        });
    baseLoadThread->startThread();
}

void KVBrowseTab::StopLoadProjectThreads()
{
    if (baseLoadThread != nullptr)
        retire (std::move (baseLoadThread));
    if (projectLoadThread != nullptr)
        retire (std::move (projectLoadThread));
}

void KVBrowseTab::retire (std::unique_ptr<juce::Thread> thread)
{
    // The worker is only asked to stop. It is deleted here at once if it has already ended,
    // otherwise by a later reap or the destructor.
    thread->signalThreadShouldExit();
    retiredThreads.push_back (std::move (thread));
    reapRetiredThreads();
}

void KVBrowseTab::reapRetiredThreads()
{
    // Running workers stay in the list, as deleting one would hold up the message thread until it
    // ends.
    retiredThreads.erase (std::remove_if (retiredThreads.begin(), retiredThreads.end(),
                                          [] (const auto& thread) { return ! thread->isThreadRunning(); }),
                          retiredThreads.end());
}

namespace
{
    /** Joins and deletes the retired worker of that kind and search: its last act was the
        call that brought us here, so it is ending. */
    template <typename Worker>
    void reapEnded (std::vector<std::unique_ptr<juce::Thread>>& retired, int number)
    {
        retired.erase (std::remove_if (retired.begin(), retired.end(), [number] (const auto& thread)
        {
            // Both kinds of worker of one search carry the same number, so the type has to match
            // too.
            auto* worker = dynamic_cast<Worker*> (thread.get());
            return worker != nullptr && worker->getLoadNumber() == number;
        }), retired.end());
    }
}

void KVBrowseTab::baseLoadFinished (int number, std::shared_ptr<const BrowseProjects> projects)
{
    // If search 4 starts while 3 is loading, the tab holds worker 4 and the late answer of 3 ends
    // in this branch. After StopLoadProjectThreads alone the pointer is null, with the same
    // outcome.
    if (baseLoadThread == nullptr || baseLoadThread->getLoadNumber() != number || number != loadNumber)
    {
        // An abandoned search: its projects are dropped.
        reapEnded<BrowseBaseLoadThread> (retiredThreads, number);
        reapRetiredThreads();
        return;
    }

    // This worker is ending after its last call, so it is deleted here without being retired.
    baseLoadThread.reset();
    result = std::move (projects);

    // Until the sort box has reported a change, sortBox is null and the order is not newest first.
    const bool newestFirst = sortBox != nullptr && sortBox->getSelectedId() == 1;
    juce::Component::SafePointer<KVBrowseTab> tab (this);
    // No older project worker is overwritten here: search has retired it before the base load
    // began.
    projectLoadThread = std::make_unique<BrowseProjectLoadThread> (result, newestFirst, number,
        [tab] (int n, std::shared_ptr<KorvanthellProject> project)
        {
            if (auto* t = tab.getComponent())
                t->projectArrived (n, std::move (project));
        },
        [tab] (int n)
        {
            if (auto* t = tab.getComponent())
                t->projectLoadFinished (n);
        });
    projectLoadThread->startThread();
}

void KVBrowseTab::projectArrived (int number, std::shared_ptr<KorvanthellProject> project)
{
    // Projects still queued from an abandoned search end here, since the tab then holds no project
    // worker or one with another number.
    if (projectLoadThread == nullptr || projectLoadThread->getLoadNumber() != number || project == nullptr)
        return;

    auto* item = new KVTiledMediaBrowserItem();
    item->setCaption (project->getName());
    // The caption is read first, because this move empties the pointer.
    item->setProject (std::move (project));
    item->addListener (this);
    item->setOwningTab (this);
    browser.addNewItem (item);
    browser.updatePositions();
    resized();
    repaint();
}

void KVBrowseTab::projectLoadFinished (int number)
{
    // Clearing the pointer lets isLoading return false; an abandoned worker is looked up among the
    // retired ones instead.
    if (projectLoadThread != nullptr && projectLoadThread->getLoadNumber() == number)
        projectLoadThread.reset();
    else
        reapEnded<BrowseProjectLoadThread> (retiredThreads, number);

    reapRetiredThreads();
}

//==============================================================================
void KVBrowseTab::textEditorTextChanged (juce::TextEditor& editor)
{
    // Each change of the text starts a search and abandons the one before.
    if (editor.getName() == "searchTextEditor")
        search();
}

void KVBrowseTab::comboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr || box->getName() != "sortByComboBox")
        return;

    // Remembered before the search, as baseLoadFinished reads the selected order from it.
    sortBox = box;
    search();
}

void KVBrowseTab::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button->getName() == "searchImageButton")
        search();
}

void KVBrowseTab::actionListenerCallback (const juce::String& message)
{
    if (message == "ALL_THUMBNAILS_LOADED")
    {
        if (isVisible())
            repaint();
    }
    else if (message == "SoftwaresOSFilterUpdateFinished")
    {
        // search reads the filter from the database again, so the new selection takes effect.
        search();
    }
}

void KVBrowseTab::mediaLibReady()
{
    // Told on the library's sync thread: the layout waits for the message thread.
    juce::Component::SafePointer<KVBrowseTab> tab (this);
    juce::MessageManager::callAsync ([tab]
    {
        if (auto* t = tab.getComponent())
            t->resized();
    });
}

//==============================================================================
void KVBrowseTab::showAudioInfo (KVTiledMediaBrowserItem* item)
{
    if (item == nullptr)
        return;

    // The panel gets its project before it is shown; toFront (false) raises it without taking the
    // keyboard focus.
    info.updateInfo (item->getProject());
    info.setVisible (true);
    info.toFront (false);
}

void KVBrowseTab::audioInfoCloseButtonPressed (KVAudioInfoComponent*)
{
    info.setVisible (false);
    info.toBack();
}

void KVBrowseTab::openWorckspace (KorvanthellProject project)
{
    const auto room = ChatManager::getInstance()->GetRoomByID (project.getChatRoomID(), false);
    workspace.execute();
    workspace.toFront (false);
    workspace.toDoAttachToConversation (room, true);
}

void KVBrowseTab::closeWorckspace()
{
    // Only hides the view; it stays a child and openWorckspace uses it again.
    workspace.setVisible (false);
    workspace.toBack();
}

//==============================================================================
int KVBrowseTab::getProgressBarY()
{
    return header.getBottom();
}

void KVBrowseTab::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (0, 0, parent->getWidth(), parent->getHeight());
}

void KVBrowseTab::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::BrowseTabContentBackground);
}

void KVBrowseTab::resized()
{
    const int w = getWidth(), h = getHeight();
    if (w < 1 || h < 1)
        return;

    // While a desktop animation runs, the header and the grid keep their bounds until a later
    // call.
    if (! juce::Desktop::getInstance().getAnimator().isAnimating() && resizerBar != nullptr)
    {
        // Laid out from top to bottom: header at 0, bar at 45, grid at 55 and then moved up to 45.
        juce::Component* stack[] = { &header, resizerBar.get(), &browser };
        layout.layOutComponents (stack, 3, 0, 0, w, h, true, true);
        // The bar lies hidden under the grid, which starts right under the header.
        browser.setTopLeftPosition (browser.getX(), browser.getY() - resizerBar->getHeight());
    }

    // The overlays are sized even when hidden, so they fit as soon as they are shown.
    info.setBounds (getLocalBounds());
    workspace.setBounds (getLocalBounds());
}
