#include "client/app/KVLaunchWindowInterface.h"

#include "client/app/StatusItem.h"
#include "client/app/header/KVLaunchWindowHeaderBar.h"
#include "client/app/tabs/KVLaunchWindowTabBarButton.h"
#include "client/app/tabs/KVLWTabButtonsBar.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanel.h"
#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/projects/FileSystemWatcher.h"
#include "client/projects/ProjectScanner.h"
#include "client/ui/kit/KVTabIcons.h"

namespace
{
    constexpr long mainLayer = 0;

    /** Side buttons whose click asks the samples tab to update its empty view. */
    bool isLibraryFolderButton (const juce::String& name)
    {
        static const juce::StringArray names { "Personal", "Shared", "Factory", "Instruments", "Favorites", "Plugins" };
        return names.contains (name);
    }
}

const juce::StringArray& KVLaunchWindowInterface::defaultSideButtons()
{
    static const juce::StringArray names { "Factory", "Personal", "Shared", "Instruments", "Favorites" };
    return names;
}

KVLaunchWindowInterface::KVLaunchWindowInterface()
{
    setName ("launchWindowInterface");
    loadProjectTab.setName ("loadProjectTab");
    notificationsTab.setName ("notificationsTab");
    browseTab.setName ("browseTab");
    invitesTab.setName ("invitesTab");
    newProjectTab.setName ("newProjectTab");
    samplesTab.setName ("soundLibraryTab");

    loadProjectTab.setEmptyScreenButtonListener (this);

    headerBar = std::make_unique<KVLaunchWindowHeaderBar>();
    headerBar->setName ("headerBar");
    addAndMakeVisible (*headerBar);

    tabbedPanel = std::make_unique<KVLaunchWindowTabbedPanel>();
    tabbedPanel->setName ("tabbedPanel");
    StatusItem::getInstance()->tabsInterface = tabbedPanel.get();

    const auto layer0 = tabbedPanel->addLayer();
    addMainTab (layer0, newProjectTab);
    addMainTab (layer0, loadProjectTab);
    addMainTab (layer0, browseTab);

    soundLibraryButton = tabbedPanel->addButton ((unsigned long) layer0, "Sound Library", KVTabIcons::soundLibrary(), nullptr, -1);
    soundLibraryButton->addListener (this);

    const auto layer1 = tabbedPanel->addLayer();
    tabbedPanel->addTab (layer1, &samplesTab);

    tabbedPanel->setActiveTab (layer0, 0, false);

    addSideButtons (layer1);
    samplesTab.setTabbedPanelInterface (tabbedPanel.get());
    // The library's badge (its shared-item notices) belongs on the "Sound Library" button.
    samplesTab.setLayer (layer0);
    samplesTab.setIndex (tabbedPanel->getBar (layer0)->indexOfButton (soundLibraryButton));

    addMainTab (layer0, invitesTab);
    addMainTab (layer0, notificationsTab);

    addAndMakeVisible (*tabbedPanel);
}

KVLaunchWindowInterface::~KVLaunchWindowInterface()
{
    if (soundLibraryButton != nullptr)
        soundLibraryButton->removeListener (this);

    // The status item outlives this window: it must not keep a panel that is about to go.
    if (auto* statusItem = StatusItem::getInstanceWithoutCreating())
        if (statusItem->tabsInterface == tabbedPanel.get())
            statusItem->tabsInterface = nullptr;

    // The tabs (members) go next, then the panel with its bars and buttons, then the header.
    removeAllChildren();
}

void KVLaunchWindowInterface::addMainTab (long layer, KVLaunchWindowTabContentComponent& tab)
{
    const auto index = tabbedPanel->addTab (layer, &tab);
    tab.setTabbedPanelInterface (tabbedPanel.get());
    tab.setLayer (layer);
    tab.setIndex (index);
    tabbedPanel->setNumEventsForTab (layer, index, 0);
}

void KVLaunchWindowInterface::addSideButtons (long layer)
{
    juce::StringArray names;

    // The user's side-bar folders, in their order; rows without a name give no button.
    if (auto* connection = userDatabaseConnection())
    {
        DBWrapper database (connection);
        for (auto& row : database.getLeftPanelIDs())
        {
            const auto name = row["name"].toString();
            if (name.isNotEmpty())
                names.add (name);
        }
    }

    if (names.isEmpty())
        names = defaultSideButtons();

    for (auto& name : names)
        tabbedPanel->addButton ((unsigned long) layer, name, {}, &samplesTab, -1);
}

void KVLaunchWindowInterface::resized()
{
    // The header places itself (full width, 60 high, at the top).
    const int top = headerBar != nullptr ? headerBar->getHeight() : 0;
    if (tabbedPanel != nullptr)
        tabbedPanel->setBounds (0, top, getWidth(), getHeight() - top);
}

void KVLaunchWindowInterface::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    // "Sound Library" arrives twice per click (from the button and through the panel), so
    // its layer stands twice on the stack; the panel's "< Back" takes both away.
    const auto name = button->getName();
    if (name == "Sound Library")
        tabbedPanel->pushLayer (1);
    else if (isLibraryFolderButton (name))
        samplesTab.updateIfScreenIsEmpty (true);
}

void KVLaunchWindowInterface::emptyScreenButtonClicked (juce::Button*)
{
    FileSystemWatcher::getInstance()->setProjectsWatching (true);
    ProjectScanner::getInstance()->triggerScan();
    tabbedPanel->setActiveTab (mainLayer, 0, false);
}
