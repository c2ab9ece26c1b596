/*
 * Connects the project table, the scanner, the folder watcher and the two wizards on one tab. The
 * table reports its row count after each rebuild or search, and from that, the scanner's state and
 * the watching setting the view decides whether the placeholder shows and what it offers. The
 * buttons open a wizard or the scan folder dialog, and the placeholder's own button either turns
 * watching on and starts a scan or opens that same dialog.
 */
#include "client/ui/projects/local/KVNewProjectMainView.h"

#include "client/library/ImageCacher.h"
#include "client/projects/FileSystemWatcher.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVTipsManager.h"
#include "client/ui/kit/KVTabIcons.h"
#include "client/ui/projects/KVComponentSearch.h"
#include "client/ui/projects/KVProjectViewHooks.h"
#include "client/ui/projects/tree/KVProjectRowImages.h"

const juce::String KVNewProjectMainView::searchingText     = "Looking for projects files";
const juce::String KVNewProjectMainView::watchingOffText   = "Allow the app to find DAW projects on your desktop";
const juce::String KVNewProjectMainView::watchingOffButton = "Start tracking";
const juce::String KVNewProjectMainView::noResultText      = "We didn't find any software files, click to \n adjust the scanning directories";
const juce::String KVNewProjectMainView::noResultButton    = "Manage directories";

KVNewProjectMainView::KVNewProjectMainView()
    : registerButton ("registerProjectTextIconButton", KVProjectRowImages::folderOpen(), "Register a revision manually", true),
      startButton ("startServerProjectTextIconButton", KVProjectRowImages::favIcon(), "Create a new cloud project from scratch", true),
      optionsButton ("editOptionsButton", KVProjectRowImages::search(), "Edit options", true)
{
    setName ("NewProjectMainView");

    // The view hears a scan's end before the table, whose rebuild then decides the
    // placeholder's last word.
    ProjectScanner::getInstance()->addListener (this);
    // The software icons of the table come from the image cache.
    ImageCacher::getInstance()->addActionListener (this);

    table = std::make_unique<KVNewProjectProjectsTableList>();
    table->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (*table);
    table->addListener (this);

    registerButton.setComponentID ("Register project manually button");
    startButton.setComponentID ("Start new project button");
    for (auto* button : { &registerButton, &startButton, &optionsButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // The first tips of the "New project" tab point at these two buttons.
    KVTipsManager::getInstance()->addComponent (new KVTippableComponent (&registerButton));
    KVTipsManager::getInstance()->addComponent (new KVTippableComponent (&startButton));

    addChildComponent (newProjectWizard);
    addChildComponent (registerWizard);

    currentEmptyText = watchingOffText;
    currentButtonText = watchingOffButton;

    placeholder.setAlwaysOnTop (true);
    placeholder.setButtonVisible (false);
    placeholder.setAnimationVisible (true);
    placeholder.setCentredIcon (KVTabIcons::newProject());
    placeholder.addListener (this);
    updateEmptyScreen();
    addAndMakeVisible (placeholder);
}

// The singletons are asked for without creating them, so that closing the view during shutdown
// does not bring one back to life just to unregister from it.
KVNewProjectMainView::~KVNewProjectMainView()
{
    if (auto* images = ImageCacher::getInstanceWithoutCreating())
        images->removeActionListener (this);
    if (auto* scanner = ProjectScanner::getInstanceWithoutCreating())
        scanner->removeListener (this);
    removeAllChildren();
    registerButton.removeListener (this);
    startButton.removeListener (this);
    optionsButton.removeListener (this);
    // The table is declared first and would otherwise be destroyed last, after the placeholder and
    // the wizards; here it goes while they still exist.
    table.reset();
}

KVNewProjectMainView* KVNewProjectMainView::findIn (juce::Component& root)
{
    return findDescendantOfClass<KVNewProjectMainView> (root);
}

// Chooses the text and button for an empty table by whether watching is enabled, then lets the
// table's present state decide what is shown. The searching text set first stays only if the table
// has rows, where the placeholder is hidden anyway, or a scan is running.
void KVNewProjectMainView::updateEmptyScreen()
{
    const bool watching = FileSystemWatcher::getInstance()->isProjectsWatchingEnabled();
    currentEmptyText = watching ? noResultText : watchingOffText;
    currentButtonText = watching ? noResultButton : watchingOffButton;

    placeholder.setText (searchingText);
    placeholder.setButtonText (currentButtonText);

    // The table may have told its state before this view listened to it (its first fill, a
    // project list that arrived early): without a scan running the placeholder would promise
    // a search that never comes.
    if (table != nullptr)
        KVNewProjectProjectsTableListChanged (table.get());
}

// Reads the watching setting again whenever the tab is shown or hidden, since it may have been
// changed elsewhere in the meantime.
void KVNewProjectMainView::visibilityChanged()
{
    updateEmptyScreen();
}

void KVNewProjectMainView::KVNewProjectProjectsTableListChanged (KVNewProjectProjectsTableList* changed)
{
    if (changed == nullptr)
        return;

    // The count is -1 when a search leaves no row of a table. That counts as not empty here, so
    // the placeholder does not cover a table that is merely filtered.
    if (changed->getNumRowsForView() != 0)
    {
        placeholder.setVisible (false);
        return;
    }

    // With no rows, a running scan shows the animation without a button; otherwise the explanation
    // appears with a button that lets the user act on it.
    if (ProjectScanner::getInstance()->isScanning())
    {
        placeholder.setText (searchingText);
        placeholder.setAnimationVisible (true);
        placeholder.setButtonVisible (false);
    }
    else
    {
        placeholder.setText (currentEmptyText);
        placeholder.setAnimationVisible (false);
        placeholder.setButtonVisible (true);
    }
    placeholder.setVisible (true);
}

void KVNewProjectMainView::broadCastFoundPaths (const juce::StringArray& paths)
{
    // A scan that found nothing shows the placeholder even if the table has tracked rows. The
    // table's rebuild for the same scan reports its row count afterwards and hides it again in
    // that case.
    if (placeholder.isVisible() != paths.isEmpty())
        placeholder.setVisible (paths.isEmpty());
}

void KVNewProjectMainView::buttonClicked (juce::Button* button)
{
    if (button == &registerButton)
    {
        // The placeholder is always on top, so a wizard has to be as well, or it would open
        // underneath it.
        registerWizard.setAlwaysOnTop (true);
        registerWizard.show();
    }
    else if (button == &startButton)
    {
        newProjectWizard.setAlwaysOnTop (true);
        newProjectWizard.show ({});
    }
    else if (button == &optionsButton)
    {
        KVProjectViewHooks::runScanFolderDialog();
    }
}

// Opens the same wizard as the start button, but with a path to begin from instead of an empty
// one.
void KVNewProjectMainView::createProject (juce::String path)
{
    newProjectWizard.setAlwaysOnTop (true);
    newProjectWizard.show (path);
}

void KVNewProjectMainView::emptyScreenButtonClicked (juce::Button*)
{
    auto* watcher = FileSystemWatcher::getInstance();
    // The watcher's present state decides, not the label on the button, so a setting changed since
    // the label was written still leads to the matching action.
    if (watcher->isProjectsWatchingEnabled())
    {
        KVProjectViewHooks::runScanFolderDialog();
    }
    else
    {
        watcher->setProjectsWatching (true);
        // Started before updateEmptyScreen(), which then finds a running scan and can show the
        // searching state at once.
        ProjectScanner::getInstance()->triggerScan();
    }
    updateEmptyScreen();
}

void KVNewProjectMainView::SetTabContentComponentToProjectsListBox (KVLaunchWindowTabContentComponent* tab)
{
    table->setTabContent (tab);
}

void KVNewProjectMainView::setTableVisibility (bool visible)
{
    table->setVisible (visible);
}

void KVNewProjectMainView::actionListenerCallback (const juce::String& message)
{
    // Cells fetch their icons while painting, so a repaint is enough to show images that have
    // arrived since.
    if (message == "ALL_THUMBNAILS_LOADED")
        repaint();
}

void KVNewProjectMainView::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabContentBackground);
}

void KVNewProjectMainView::resized()
{
    const int w = getWidth(), h = getHeight();
    // The table begins below the buttons and leaves 29 pixels at the bottom: in a view 600 high it
    // is 467 high and ends at 571.
    table->setBounds (11, 104, w - 22, h - 133);
    registerButton.setBounds (11, 11, registerButton.getBestWidth(), 70);
    // Each button starts 11 pixels after the one before it, so the three have to be placed in this
    // order.
    startButton.setBounds (registerButton.getRight() + 11, 11, startButton.getBestWidth(), 70);
    optionsButton.setBounds (startButton.getRight() + 11, 11, optionsButton.getBestWidth(), 70);
    newProjectWizard.setBounds (0, 0, w, h);
    registerWizard.setBounds (0, 0, w, h);
    placeholder.setBounds (0, 68, w, h - 68);
}
