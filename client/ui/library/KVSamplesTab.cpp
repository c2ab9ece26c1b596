/*
 * Stacks the header bar, a two-pixel resizer bar and the library panel, lays a placeholder over
 * the panel, and answers for the side-bar folders. The side-button methods take an index into the
 * panel's list of left-bar folders; removing or reordering one goes to the user database first and
 * changes the list only if that succeeds. updateLayout() sets the sizes that resized() then
 * applies, so it has to run first when the header's height changes. Library events swap the
 * placeholder's text and decide whether it shows, on the message thread.
 */
#include "client/ui/library/KVSamplesTab.h"

#include "common/link/IpcCommon.h"
#include "client/library/MediaLibManager.h"
#include "client/model/IUserDataManager.h"
#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVUser.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/MediaLibPullTask.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVViewForEmptyScreenComponent.h"
#include "client/ui/library/header/KVSoundLibraryHeaderBar.h"
#include "client/ui/library/panel/KorvanthellMediaLibPanel.h"
#include "client/ui/library/rows/SoundLibraryImages.h"

const char* const KVSamplesTab::emptyLibraryText
    = "You have no items in your sound library.\nDrag and drop sounds into this window to get started";

TagsPanelResizerBarLookAndFeel& TagsPanelResizerBarLookAndFeel::lafBar()
{
    static TagsPanelResizerBarLookAndFeel shared;
    return shared;
}

namespace
{
    // Pixel heights of the header item. With the tags panel hidden the header has one fixed
    // height, 45 or 95; with it shown the resizer bar can be dragged through a range, 175 to 262
    // or, reduced, 150 to 237.
    constexpr int fullHeaderHeight = 45, reducedHeaderHeight = 95;
    constexpr int fullTagsMin = 175, fullTagsMax = 262, reducedTagsMin = 150, reducedTagsMax = 237;
    constexpr int resizerHeight = 2;

    // Wraps the current database connection for one operation. Null means there is no connection,
    // which the callers treat as a failed change.
    std::unique_ptr<DBWrapper> userDatabase()
    {
        if (auto* connection = userDatabaseConnection())
            return std::make_unique<DBWrapper> (connection);
        return nullptr;
    }

    // Tells whether a side-bar folder must stay. A matching name is not enough, the ID has to
    // match too: a folder named "Personal" with ID 52 is not protected, with ID 0 it is, and with
    // ID -7 only if the current user owns it. The name test is case-sensitive.
    bool isProtectedFolder (KVMediaLibFile* item)
    {
        static const juce::StringArray names { "Favorites", "Personal", "Shared", "Factory" };
        if (item == nullptr || ! names.contains (item->getName (false)))
            return false;

        const int id = item->getID();
        if (id == -1000 || id == 0)
            return true;

        auto* self = IUserDataManager::getManager()->GetSelf();
        return id == -7 && self != nullptr && (juce::int64) item->getOwnerID() == self->GetId();
    }
}

//==============================================================================
KVSamplesTab::KVSamplesTab (bool reduced) : reducedVersion (reduced)
{
    auto& barSkin = TagsPanelResizerBarLookAndFeel::lafBar();

    // Index 1 is the bar's own place in the layout. updateLayout() and the child array in
    // resized() have to keep the same order: header 0, bar 1, panel 2.
    resizerBar = std::make_unique<juce::StretchableLayoutResizerBar> (&layout, 1, false);
    setLookAndFeel (&soundLibLookAndFeel);
    buttonText = "Samples";
    buttonImage = juce::Image();

    headerBar = std::make_unique<KVSoundLibraryHeaderBar> (this, 45, reduced);
    headerBar->setButtonsDelegate (this);
    addAndMakeVisible (*headerBar);

    libPanel = std::make_unique<KorvanthellMediaLibPanel> (headerBar.get(), &headerBar->getTagsPanel(), &headerBar->getSearchField());

    if (reduced)
    {
        libPanel->setLookAndFeel (&barSkin);
        headerBar->setReducedVersionEnabled (true);
        headerBar->setDefaultItemsHeight (30);
        libPanel->setReducedVersionEnabled (true);
        libPanel->setAlwaysOnTop (true);
        headerBar->updateHeight();
        updateLayout();
        resized();
    }
    else
    {
        // Only the full version starts a library update; the reduced one still hears the library's
        // events through the listener added below.
        MediaLibManager::getInstance()->updateMediaLibAsync();
    }

    libPanel->setTabContent (this);
    addAndMakeVisible (*libPanel);
    headerBar->setTagsPanelDelegate (libPanel.get());

    resizerBar->setLookAndFeel (&barSkin);
    resizerBar->setAlwaysOnTop (true);
    addAndMakeVisible (*resizerBar);

    emptyText = emptyLibraryText;

    emptyView = std::make_unique<KVViewForEmptyScreenComponent>();
    emptyView->setAlwaysOnTop (true);
    emptyView->setText ("Loading Sound library");
    emptyView->setButtonVisible (false);
    // The placeholder lies over the panel, so it lets clicks through to what is underneath.
    emptyView->setInterceptsMouseClicks (false, false);
    emptyView->setAnimationVisible (true);
    emptyView->setCentredIcon (SoundLibraryImages::get (SoundLibraryImages::Kind::wave));
    addAndMakeVisible (*emptyView);

    IMediaLibManager::GetManager()->addListener (this);
    updateLayout();
}

KVSamplesTab::~KVSamplesTab()
{
    // Unregistering first keeps library events from reaching a tab that is half taken apart.
    IMediaLibManager::GetManager()->removeListener (this);

    // The panel leaves the header bar's listeners as it goes: it goes first.
    headerBar->setButtonsDelegate (nullptr);
    headerBar->setTagsPanelDelegate (nullptr);
    libPanel->setLookAndFeel (nullptr);
    libPanel.reset();
    headerBar.reset();
    resizerBar->setLookAndFeel (nullptr);
    resizerBar.reset();
    emptyView.reset();
    // This skin is a member and is destroyed before the Component base, so it has to be detached
    // here.
    setLookAndFeel (nullptr);
}

//==============================================================================
void KVSamplesTab::updateLayout()
{
    const bool tagsShown = headerBar != nullptr && headerBar->getTagsPanel().isVisible();

    if (tagsShown)
    {
        const int low = reducedVersion ? reducedTagsMin : fullTagsMin;
        layout.setItemLayout (0, low, reducedVersion ? reducedTagsMax : fullTagsMax, low);
    }
    else
    {
        const int fixed = reducedVersion ? reducedHeaderHeight : fullHeaderHeight;
        // Equal minimum, maximum and preferred sizes pin the header, so dragging the bar has no
        // effect.
        layout.setItemLayout (0, fixed, fixed, fixed);
    }
    layout.setItemLayout (1, resizerHeight, resizerHeight, resizerHeight);
    // Negative sizes are shares of the whole, so -1.0 lets the panel take all the height the other
    // two leave.
    layout.setItemLayout (2, 0, -1.0, -1.0);

    double minimum = 0, maximum = 0, preferred = 0;
    layout.getItemLayout (0, minimum, maximum, preferred);
    const int h = (int) preferred;

    if (headerBar == nullptr || libPanel == nullptr || resizerBar == nullptr)
        return;

    // The children move to where resized() puts them (the panel below the two-pixel bar), so
    // the place they end at does not depend on which of the two runs last.
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // In a full tab 600 pixels high with the tags hidden, h is 45: the bar covers 45 to 47 and the
    // panel starts at 47 with a height of 553. jmax keeps that height from going negative while
    // the tab is smaller than its header.
    const int below = h + resizerHeight;
    animator.animateComponent (headerBar.get(), { 0, 0, getWidth(), h }, 1.0f, 150, true, 1.0, 1.0);
    animator.animateComponent (libPanel.get(), { 0, below, getWidth(), juce::jmax (0, getHeight() - below) }, 1.0f, 150, true, 1.0, 1.0);
    animator.animateComponent (resizerBar.get(), { 0, h, getWidth(), resizerHeight }, 1.0f, 150, true, 1.0, 1.0);
}

void KVSamplesTab::headerBarHeightChanged()
{
    updateLayout();
    SetProgressBarBounds();
    resized();
}

// Counts each call, even one that returns early. fadeOut leaves the placeholder invisible, so the
// animated and the direct path end in the same state.
void KVSamplesTab::updateIfScreenIsEmpty (bool animate)
{
    ++emptyScreenUpdates;
    if (emptyView == nullptr || libPanel == nullptr)
        return;

    const bool empty = libPanel->getNumItems() == 0;
    auto& animator = juce::Desktop::getInstance().getAnimator();

    if (! animate)
        emptyView->setVisible (empty);
    else if (empty)
        animator.fadeIn (emptyView.get(), 350);
    else
        animator.fadeOut (emptyView.get(), 350);
}

//==============================================================================
long KVSamplesTab::getNumDatas()
{
    return libPanel->getLeftBarFolders().size();
}

void KVSamplesTab::sideButtonClicked (long index)
{
    // Stored before the range check, so getChosenSideButton() also reports an index that has no
    // folder.
    chosenSideButton = index;
    auto& folders = libPanel->getLeftBarFolders();
    if (index < 0 || index >= folders.size())
        return;

    auto* row = folders[(int) index];
    // Both name and ID have to match: a folder named "Favorites" with another ID opens as an
    // ordinary subtree.
    if (auto* item = row->getFile(); item != nullptr && item->getName (false) == "Favorites" && item->getID() == -1000)
        libPanel->showFaved();
    else
        libPanel->showSubTree (row);
    // The folder now shown decides, whoever else heard the click first.
    updateIfScreenIsEmpty (true);
}

// Returns false and leaves the list as it was for an index out of range, a row without a file, a
// protected folder or a failed database removal.
bool KVSamplesTab::sideButtonRemoved (long index)
{
    auto& folders = libPanel->getLeftBarFolders();
    if (index < 0 || index >= folders.size())
        return false;

    auto* item = folders[(int) index]->getFile();
    if (item == nullptr || isProtectedFolder (item))
        return false;

    // The button goes only with its database row.
    auto database = userDatabase();
    if (database == nullptr || ! database->removeFromLeftPanel (item))
        return false;

    folders.remove ((int) index);
    return true;
}

bool KVSamplesTab::swap (long first, long second)
{
    auto& folders = libPanel->getLeftBarFolders();
    if (first < 0 || second < 0 || first >= folders.size() || second >= folders.size())
        return false;

    // The database takes the new order first; if it refuses, or there is no connection, the list
    // keeps the old order so the two stay in step.
    auto database = userDatabase();
    if (database == nullptr || ! database->swapFilesonLeftMenu (folders[(int) first]->getFile(), folders[(int) second]->getFile()))
        return false;

    folders.swap ((int) first, (int) second);
    return true;
}

// False for null, for a plain file and while there is no current user, so callers need no checks
// of their own.
bool KVSamplesTab::ownsFolder (KVMediaLibFile* item) const
{
    auto* self = IUserDataManager::getManager()->GetSelf();
    return item != nullptr && item->isFolder() && self != nullptr && (juce::int64) item->getOwnerID() == self->GetId();
}

void KVSamplesTab::filesDroppedOnButton (long index, const juce::StringArray& paths)
{
    lastDropIndex = index;
    lastDroppedFiles = paths;

    auto& folders = libPanel->getLeftBarFolders();
    if (index < 0 || index >= folders.size())
        return;

    // Looks for the folder's row in the panel. Without one there is nothing to call addFiles() on,
    // so the files go in through a pull task instead.
    auto* row = libPanel->getItemForFile (folders[(int) index]->getFile(), nullptr);
    if (row == nullptr)
    {
        addFilesToUnseenItem (index, paths);
        return;
    }

    if (ownsFolder (row->getFile()))
    {
        row->addFiles (paths, false, false, 0);
        // The drop may have given an empty panel its first row, so the placeholder is decided
        // again at once, without a fade.
        emptyView->setVisible (libPanel->getNumItems() == 0);
        return;
    }

    KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Forbidden",
                                         "You are not allowed to add files to this folder");
}

void KVSamplesTab::addFilesToUnseenItem (long index, const juce::StringArray& paths)
{
    auto& folders = libPanel->getLeftBarFolders();
    if (index < 0 || index >= folders.size())
        return;

    auto* item = folders[(int) index]->getFile();
    if (! ownsFolder (item))
        return;

    juce::StringArray toAdd (paths);
    MediaLibPullTask::startAdding (toAdd, item, IpcCommon::AddPresetData());
}

int KVSamplesTab::getProgressBarY()
{
    return headerBar->getBottom();
}

//==============================================================================
void KVSamplesTab::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    // The component ID wins; the name is used only when the ID is empty. An unknown value does
    // nothing.
    const auto id = button->getComponentID().isNotEmpty() ? button->getComponentID() : button->getName();

    if (id == "downloadImageButton")
        libPanel->getMissingItemsWithSelection();
    else if (id == "createImageButton")
        libPanel->createNewEmptyDirectory();
    else if (id == "likesImageButton")
        libPanel->performFavourite();
}

void KVSamplesTab::shareItemsWithSelectionToUsers (std::vector<KVUser*> users)
{
    libPanel->shareItemsWithSelectionToUsers (std::move (users));
}

void KVSamplesTab::mediaLibReady()
{
    // Heard on the sync's thread.
    juce::Component::SafePointer<KVSamplesTab> safe (this);
    // The pointer turns null if the tab is deleted before a posted call runs. Only the text and
    // the animation change here; whether the placeholder shows is not decided at this point.
    auto ready = [safe]
    {
        if (auto* tab = safe.getComponent())
        {
            tab->emptyView->setText (tab->emptyText);
            tab->emptyView->setAnimationVisible (false);
        }
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
        ready();
    else
        juce::MessageManager::callAsync (ready);
}

// Posted even when already on the message thread, so the check runs after the current call has
// returned.
void KVSamplesTab::updateFinished()
{
    // Every listener hears the end first (the panel lists what was added), then the empty
    // screen is decided.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<KVSamplesTab> (this)]
    {
        if (auto* tab = safe.getComponent())
            tab->updateIfScreenIsEmpty (true);
    });
}

//==============================================================================
void KVSamplesTab::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::SoundLibItemBackgroundColour);
}

void KVSamplesTab::resized()
{
    if (getWidth() < 1 || getHeight() < 1 || headerBar == nullptr || libPanel == nullptr || resizerBar == nullptr)
        return;

    juce::Component* children[] = { headerBar.get(), resizerBar.get(), libPanel.get() };
    layout.layOutComponents (children, 3, 0, 0, getWidth(), getHeight(), true, true);

    if (emptyView != nullptr)
    {
        // Runs after the layout, because the bounds below come from where the header bar and the
        // panel have just been put.
        emptyView->setVisible (libPanel->getNumItems() == 0);
        emptyView->setBounds (0, headerBar->getBottom(), getWidth(), libPanel->getHeight());
    }
}
