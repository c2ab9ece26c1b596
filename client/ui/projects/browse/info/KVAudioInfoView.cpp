/*
 * Shows one project's details and, once a worker has read them, the revisions of a chosen branch
 * as a tree of paths. updateInfo() copies the project, resets the display and starts a load;
 * branchesLoaded() then reports the count and structureLoaded() delivers the data and opens the
 * branch named "master". Ratings take a similar trip through applyRating() and ratingReplied().
 * Both kinds of worker belong to the reaper, so the view keeps raw pointers beside worker ids, and
 * raises a number whenever it lets a worker go so that late replies are recognised and dropped.
 */
#include "client/ui/projects/browse/info/KVAudioInfoView.h"

#include "client/library/AudioPlayManager.h"
#include "client/model/IUtilsManager.h"
#include "client/model/UserInfoManager.h"
#include "client/model/records/KVSoftware.h"
#include "client/model/records/KVUser.h"
#include "client/projects/IProjectManager.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/LoadingAnimating.h"
#include "client/ui/kit/buttons/KVTextIconButton.h"
#include "client/ui/kit/containers/KVMultilinedLabel.h"
#include "client/ui/projects/KVProjectViewHooks.h"
#include "client/ui/projects/browse/KVBrowseImages.h"
#include "client/ui/projects/browse/info/AudioInfoViewThreads.h"
#include "client/ui/projects/browse/softwares/KVSoftwareImages.h"
#include "client/ui/projects/tree/KVProjectRowImages.h"
#include "client/ui/projects/tree/ProjectTreeViewItem.h"
#include "platform/KVUtf8.h"

#include <cmath>

const juce::Colour KVAudioInfoView::COLOUR_TEXT_GRAY (175, 175, 175);

namespace
{
    constexpr int coverSize = 57;

    juce::Font lookFont (juce::Component& component)
    {
        if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&component.getLookAndFeel()))
            return look->getFont();
        return juce::Font (15.0f);
    }

    // The new height builds on the label's current font, so a second call on the same label would
    // enlarge it again.
    void setLabelFont (juce::Label& label, float extraPoints)
    {
        const auto font = label.getFont();
        label.setFont (font.withHeight (font.getHeight() + extraPoints).boldened());
    }

    int textWidth (const juce::Label& label)
    {
        return label.getFont().getStringWidth (label.getText());
    }

    /** The branches menu's look: the client's own, over a see-through window. */
    std::unique_ptr<juce::LookAndFeel> makeBranchesMenuLook()
    {
        auto look = std::make_unique<KVAppLookAndFeel>();
        look->setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
        return look;
    }

    // Null when no reaper exists, so letting go of a worker never creates one, not even from the
    // destructor.
    KVChatWorkers* reaper()   { return KVChatWorkers::getInstanceWithoutCreating(); }

    /** The project's picture, or the tiles' default cover while it has none. */
    juce::Image coverOf (KorvanthellProject& project)
    {
        const auto picture = project.getThumbnail();
        return picture.isValid() ? picture : KVBrowseImages::defaultItemThumbnail();
    }
}

//==============================================================================
KVAudioInfoView::KVOSRatingComponent::KVOSRatingComponent (KVAudioInfoView* panel, const juce::Image& active,
                                                            const juce::Image& inactive, int rating)
    : KVRatingComponent (panel, active, inactive, rating)
{
}

// The panel comes back as the untyped pointer given to the constructor. A negative rating becomes
// 0 before the conversion, since -1 as an unsigned int would turn into 4294967295.
bool KVAudioInfoView::KVOSRatingComponent::applyRating (int rating, void* panel)
{
    if (panel != nullptr)
        static_cast<KVAudioInfoView*> (panel)->applyRating ((unsigned int) juce::jmax (0, rating));
    return true;
}

//==============================================================================
KVAudioInfoView::KVAudioInfoView()
{
    IProjectManager::GetManager()->addActionListener (this);

    if (auto* utils = IUtilsManager::getManager())
    {
        activeStar = utils->GetActiveStarImage();
        inactiveStar = utils->GetInactiveStarImage();
    }
    defaultProgramImage = KVProjectRowImages::favIcon();

    const auto cross = KVProjectRowImages::close();
    closeButton.setImages (true, true, true, cross, 0.6f, {}, cross, 0.8f, {}, cross, 1.0f, {});
    addAndMakeVisible (closeButton);

    addAndMakeVisible (coverImage);

    KVSoftwareImages::setShadedImages (playButton, KVBrowseImages::playRound(), true);
    addAndMakeVisible (playButton);

    // The panel is light: its labels take the client's dark text colours.
    captionLabel.setColour (juce::Label::textColourId, KVAppColours::StdTextColour);
    for (auto* heading : { &descriptionLabel, &fileLabel, &typeLabel })
        heading->setColour (juce::Label::textColourId, KVAppColours::FramesDescriptionLabelsTextColour);

    setLabelFont (captionLabel, 2.0f);
    addAndMakeVisible (captionLabel);
    setLabelFont (descriptionLabel, 1.0f);
    addAndMakeVisible (descriptionLabel);

    description = std::make_unique<KVMultilinedLabel>();
    // False leaves ownership with the unique_ptr; the viewport must not delete the label as well.
    descriptionViewport.setViewedComponent (description.get(), false);
    descriptionViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (descriptionViewport);

    branchesButton = std::make_unique<KVTextIconButton> ("branchesTextIconButton", juce::Image(), "? branches", false);
    branchesButton->setTextBold (true);
    branchesButton->setTextColour (juce::Colour (68, 180, 227));
    addAndMakeVisible (*branchesButton);

    // An invisible root that merely holds the top-level rows; it stays in place while its children
    // are replaced for each branch.
    rootRow = std::make_unique<ProjectTreeViewItem> (false, juce::String(), juce::Image(), juce::String(),
                                                     juce::Colours::transparentWhite);
    treeView.setRootItem (rootRow.get());
    treeView.setRootItemVisible (false);
    treeView.setColour (juce::TreeView::backgroundColourId, juce::Colours::white);
    treeView.setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colours::white.darker (0.1f));
    treeView.setIndentSize (0);
    treeView.setOpenCloseButtonsVisible (false);
    treeView.setOpaque (false);
    addAndMakeVisible (treeView);

    setLabelFont (fileLabel, 1.0f);
    addAndMakeVisible (fileLabel);
    setLabelFont (typeLabel, 1.0f);
    addAndMakeVisible (typeLabel);
    versionLabel.setColour (juce::Label::textColourId, KVAppColours::FramesDescriptionLabelsTextColour);
    addAndMakeVisible (versionLabel);

    // It turns only while a project's branches load.
    activityIndicator = std::make_unique<LoadingAnimating>();
    addChildComponent (*activityIndicator);

    // Built after the star images are fetched, because it is handed them here.
    ratingComponent = std::make_unique<KVOSRatingComponent> (this, activeStar, inactiveStar, 0);
    addAndMakeVisible (*ratingComponent);

    branchesMenuLook = makeBranchesMenuLook();

    closeButton.addListener (this);
    playButton.addListener (this);
    branchesButton->addListener (this);

    // Drags that start on a tree row reach the panel too.
    addMouseListener (this, true);
}

KVAudioInfoView::~KVAudioInfoView()
{
    // Workers are let go first: they are told to stop, and nothing in the rest of the teardown has
    // to wait for them.
    letGoOfRating();
    letGoOfLoader();

    if (auto* projects = IProjectManager::GetManagerIfExists())
        projects->removeActionListener (this);
    removeMouseListener (this);
    closeButton.removeListener (this);
    playButton.removeListener (this);
    branchesButton->removeListener (this);

    // The tree view does not own its root item, so it must forget the root before the rows are
    // deleted, or it would hold a dangling pointer. The description is taken out of its viewport
    // for the same reason.
    treeView.setRootItem (nullptr);
    rootRow->clearSubItems();
    rootRow.reset();
    descriptionViewport.setViewedComponent (nullptr, false);
}

//==============================================================================
void KVAudioInfoView::updateInfo (const KorvanthellProject* project)
{
    // Showing the same project again keeps the tree, the chosen branch and any running load. It
    // also means that a changed record with the same id is not taken over here.
    if (project == nullptr || (shownProject.has_value() && shownProject->getUuid() == project->getUuid()))
        return;

    // A copy, so the caller's record may change or go away while the panel shows this one.
    shownProject = *project;
    coverImage.setImage (coverOf (*shownProject));
    captionLabel.setText (shownProject->getTitle(), juce::dontSendNotification);
    description->setText (shownProject->getDescription().replace ("<br />", ""), COLOUR_TEXT_GRAY);

    branchesButton->setText ("? branches");
    // The branch button stays hidden until branchesLoaded() has a count, and the tree with its
    // headings until showBranch() finds revisions. Otherwise the previous project's content would
    // stand beside the new title.
    branchesButton->setVisible (false);
    treeView.setVisible (false);
    fileLabel.setVisible (false);
    typeLabel.setVisible (false);
    versionLabel.setVisible (false);

    structure.clear();
    currentBranchId = 0;
    playButton.setVisible (shownProject->getPrelistenURL().isNotEmpty());
    rootRow->clearSubItems();

    ratingComponent->setVisible (true);
    ratingComponent->setRating (shownProject->getRating());
    ratingComponent->repaint();

    // The old load is dropped before the new one starts. Both calls raise the load number, so if
    // the old worker carries 4 the new one carries 6, and results arriving with 4 are ignored.
    letGoOfLoader();
    startLoader();
    activityIndicator->setVisible (true);
    resized();
    repaint();
}

void KVAudioInfoView::addListener (Listener* listener)
{
    // Duplicates are not filtered: a listener added twice is called twice and has to be removed
    // twice.
    listeners.add (listener);
}

void KVAudioInfoView::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

//==============================================================================
void KVAudioInfoView::startLoader()
{
    // Raised before the thread is built, so that the thread carries the number its results will be
    // compared with.
    ++loadNumber;
    auto thread = std::make_unique<AudioInfoViewLoadThread> (this, *shownProject, loadNumber);
    // The raw pointer is taken before the move, after which the reaper owns the thread. The id
    // returned by start() is what later tells whether the pointer may still be used.
    loader = thread.get();
    loaderWorker = KVChatWorkers::getInstance().start (std::move (thread));
    loaderRunning = true;
}

void KVAudioInfoView::letGoOfLoader()
{
    // A worker inside a server call is not waited for: it is told to stop, its results are
    // dropped by their load number, and the reaper deletes it once it has ended.
    if (loader != nullptr && reaper() != nullptr && reaper()->holds (loaderWorker))
        loader->signalThreadShouldExit();
    loader = nullptr;
    loaderWorker = 0;
    loaderRunning = false;
    ++loadNumber;
}

// Works like letGoOfLoader(): the reaper is asked about the id before the pointer is touched, as
// the thread may already be deleted. A rating whose worker has started still goes to the server,
// because the worker looks at its stop flag after the call; just the reply is dropped.
void KVAudioInfoView::letGoOfRating()
{
    if (rater != nullptr && reaper() != nullptr && reaper()->holds (raterWorker))
        rater->signalThreadShouldExit();
    rater = nullptr;
    raterWorker = 0;
    ++ratingNumber;
}

// Runs on the loader's thread and fills the project passed in, which is the worker's own copy, so
// the view's record is not touched. The stop test sits between the server calls, since a call in
// progress is not interrupted. A stopped load returns an empty or partial result, which the worker
// then discards.
KVAudioInfoView::LoadedStructure KVAudioInfoView::loadStructure (KorvanthellProject& project, const std::function<bool()>& shouldStop,
                                                                 const std::function<void (int)>& branchesRead)
{
    LoadedStructure result;
    auto* projects = IProjectManager::GetManager();

    projects->getProjectBranches (project);
    if (shouldStop())
        return result;
    branchesRead ((int) project.getBranches().size());

    for (auto& branch : project.getBranches())
    {
        if (shouldStop())
            break;
        projects->getBranchProjects (branch);
        if (shouldStop())
            break;

        // Each revision becomes a text of its name, a star and its software id, such as
        // "drums/loop*7", in the order of the branch's revisions. createTree() relies on that
        // order to pair text k with revision k. A branch without revisions gets no entry.
        for (const auto& revision : branch.getRevisions())
            result.structure[branch.getID()].push_back ((revision.getName() + "*" + juce::String (revision.getSoftwareID())).toStdString());
    }

    result.branches = project.getBranches();
    return result;
}

void KVAudioInfoView::branchesLoaded (int number, int numBranches)
{
    if (number != loadNumber || ! shownProject.has_value())
        return;

    branchesButton->setText (juce::String (numBranches) + " branches");
    branchesButton->setVisible (true);
    // With no branches there is nothing to choose and no tree to wait for, so the button is
    // disabled and the indicator is hidden at once. Otherwise the indicator turns until
    // structureLoaded().
    branchesButton->setEnabled (numBranches > 0);
    branchesButton->repaint();
    if (numBranches == 0)
        activityIndicator->setVisible (false);
    // The button's width follows its text, and the indicator and the owner's name are placed
    // against its left edge.
    resized();
}

void KVAudioInfoView::structureLoaded (int number, LoadedStructure result)
{
    if (number != loadNumber || ! shownProject.has_value())
        return;

    // This worker has delivered its result, so the view forgets it; the reaper deletes the thread.
    loader = nullptr;
    loaderWorker = 0;
    loaderRunning = false;

    // Branches and texts come from the same load and are replaced together, because createTree()
    // matches them by index.
    shownProject->getBranches() = std::move (result.branches);
    structure = std::move (result.structure);
    activityIndicator->setVisible (false);

    // If no branch has this name, the tree stays hidden until the user picks one from the menu.
    for (const auto& branch : shownProject->getBranches())
        if (branch.getName() == "master")
        {
            const auto master = branch;
            showBranch (master);
            break;
        }
}

//==============================================================================
void KVAudioInfoView::applyRating (unsigned int rating)
{
    // Letting go first raises the rating number, so when the user rates twice in a row the first
    // reply no longer matches and cannot overwrite the second choice.
    letGoOfRating();
    if (! shownProject.has_value())
        return;

    // The rating before the click travels with the request and comes back with the reply, so a
    // refusal can restore it.
    const auto fallback = (juce::uint32) juce::jmax (0, ratingComponent->getPreviousRating());
    auto thread = std::make_unique<AudioInfoViewRateProject> (this, (juce::uint32) rating, fallback,
                                                              (juce::uint64) shownProject->getUuid(), ratingNumber);
    rater = thread.get();
    raterWorker = KVChatWorkers::getInstance().start (std::move (thread));
}

void KVAudioInfoView::ratingReplied (int number, juce::uint64 projectId, unsigned fallbackRating, unsigned newRating, bool success)
{
    // The project id is compared as well as the number, because showing another project does not
    // raise the rating number. Without it, a reply for the previous project would change the new
    // one's stars.
    if (number != ratingNumber || ! shownProject.has_value() || projectId != (juce::uint64) shownProject->getUuid())
        return;

    ratingComponent->setRating ((int) (success ? newRating : fallbackRating));
    ratingComponent->repaint();
    // The thread has ended; the reaper deletes it.
    rater = nullptr;
    raterWorker = 0;
}

//==============================================================================
juce::StringArray KVAudioInfoView::splitParts (const juce::String& text, juce::juce_wchar separator)
{
    // Empty parts are kept except at the end: "a//b" gives "a", "" and "b", "/a" gives "" and "a",
    // while "a/" gives just "a" and an empty text gives no parts.
    juce::StringArray parts;
    juce::String current;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p == separator)
        {
            parts.add (current);
            current.clear();
        }
        else
        {
            current += *p;
        }
    }
    if (current.isNotEmpty())
        parts.add (current);
    return parts;
}

// Undoes the joining done in loadStructure(). The id is what follows the last star and the other
// parts are joined again, so a name may itself contain stars: "kick*v2*12" gives "kick*v2" and 12.
std::pair<juce::String, juce::int64> KVAudioInfoView::splitRevisionText (const juce::String& text)
{
    auto parts = splitParts (text, '*');
    if (parts.isEmpty())
        return { {}, 0 };

    const auto id = parts[parts.size() - 1].getLargeIntValue();
    parts.remove (parts.size() - 1);
    return { parts.joinIntoString ("*"), id };
}

juce::Image KVAudioInfoView::programImage (juce::int64 softwareId) const
{
    // An id of 0 is also what splitRevisionText() yields when the last part is not a number, so
    // such revisions get the default image too.
    if (softwareId == 0)
        return defaultProgramImage;

    // Only what has arrived: the lookup leaves the software list as it is.
    if (const auto* program = global_softwares.find (softwareId))
    {
        const auto icon = program->getLoadedThumbnail();
        if (icon.isValid())
            return icon;
    }
    return defaultProgramImage;
}

void KVAudioInfoView::showBranch (const KVBranch& branch)
{
    // Set before createTree(), which finds the branch again through this id.
    currentBranchId = branch.getID();
    rootRow->clearSubItems();

    // A branch without an entry gets an empty list here, which leads to the hidden tree and
    // headings below.
    const auto& texts = structure[branch.getID()];
    const bool hasRevisions = ! texts.empty();
    treeView.setVisible (hasRevisions);
    fileLabel.setVisible (hasRevisions);
    typeLabel.setVisible (hasRevisions);
    versionLabel.setVisible (hasRevisions);

    if (hasRevisions)
    {
        versionLabel.setText (branch.getName(), juce::dontSendNotification);
        createTree (texts);
    }

    // Sorting comes after the rows are filled, since createTree() pairs texts and revisions by
    // their original order. The layout follows because the version label's width depends on the
    // branch name.
    rootRow->sortRevisions();
    resized();
    repaint();
}

// Builds a folder row for each path step and a leaf for the last one, reusing rows that exist:
// "drums/kick" and "drums/snare" give one "drums" row with two children. The caller must have
// emptied the root, or the old branch's rows would mix with the new.
void KVAudioInfoView::createTree (const std::vector<std::string>& texts)
{
    const KVBranch* branch = nullptr;
    if (shownProject.has_value())
        for (const auto& candidate : shownProject->getBranches())
            if (candidate.getID() == currentBranchId)
            {
                branch = &candidate;
                break;
            }

    // The index counts skipped texts too, so it stays in step with the branch's revision list.
    for (size_t k = 0; k < texts.size(); ++k)
    {
        const auto [name, softwareId] = splitRevisionText (KVUtf8::text (texts[k]));
        const auto image = programImage (softwareId);
        const auto path = splitParts (name, '/');
        if (path.isEmpty())
            continue;

        auto* row = rootRow.get();
        for (int i = 0; i < path.size(); ++i)
            row = insert (row, path[i], i == path.size() - 1, image);

        // Two revisions with the same path share a row, which keeps the later one.
        if (branch != nullptr && (int) k < branch->getRevisions().size())
        {
            // The comment is replaced in the row's copy, for example by "Song/master", and the
            // revision kept in the project stays as it was loaded.
            auto revision = branch->getRevisions()[(int) k];
            revision.setComment (shownProject->getName() + "/" + branch->getName());
            row->revision = revision;
        }
    }

    rootRow->treeHasChanged();
}

// Returns the parent's child of that name or adds one. The search looks at the name alone, so a
// folder and a revision with equal names at the same level share whichever row came first. A new
// row belongs to its parent, which deletes it when its sub-items are cleared.
ProjectTreeViewItem* KVAudioInfoView::insert (ProjectTreeViewItem* parent, const juce::String& name, bool isLeaf, const juce::Image& image)
{
    for (int i = 0; i < parent->getNumSubItems(); ++i)
        if (auto* row = dynamic_cast<ProjectTreeViewItem*> (parent->getSubItem (i)); row != nullptr && row->name == name)
            return row;

    // A leaf takes its colour from the pixel at (4, 4) of the program's image; without a valid
    // image it is transparent, as folders are.
    auto* row = isLeaf ? new ProjectTreeViewItem (false, name, image, "Push",
                                                  image.isValid() ? image.getPixelAt (4, 4) : juce::Colours::transparentWhite)
                       : new ProjectTreeViewItem (true, name, juce::Image(), juce::String(), juce::Colours::transparentWhite);
    parent->addSubItem (row);
    return row;
}

//==============================================================================
void KVAudioInfoView::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
    {
        // A copy is walked, because a listener may add or remove listeners while it handles the
        // call.
        const auto toTell = listeners;
        for (auto* listener : toTell)
            listener->audioInfoViewClose (this);
    }
    else if (button == &playButton)
    {
        if (shownProject.has_value())
            AudioPlayManager::getInstance()->play (*shownProject);
    }
    else if (button == branchesButton.get())
    {
        showBranchesMenu();
    }
}

void KVAudioInfoView::showBranchesMenu()
{
    // The branch names can arrive without any revision texts, and before the load has finished
    // both are empty; in either case no menu opens.
    if (! shownProject.has_value() || shownProject->getBranches().empty() || structure.empty())
        return;

    // Its own look: the framework's default look, and with it every other menu, stays as it is.
    juce::PopupMenu menu;
    menu.setLookAndFeel (branchesMenuLook.get());
    // The branch id doubles as the menu item's id. JUCE returns 0 for a menu dismissed without a
    // choice, so an id of 0 could not be told from that.
    for (const auto& branch : shownProject->getBranches())
        menu.addItem (branch.getID(), branch.getName(), true, false);

    // The menu is modal: the view may go, or show another project, while it is open. The
    // branch is found again by its id in what the view shows then.
    const juce::Component::SafePointer<KVAudioInfoView> view (this);
    const int chosen = KVProjectViewHooks::runMenu (menu);
    if (chosen == 0 || view == nullptr || ! shownProject.has_value())
        return;

    // If the project changed meanwhile and no branch has the chosen id, nothing happens.
    for (const auto& branch : shownProject->getBranches())
        if (branch.getID() == chosen)
        {
            const auto copy = branch;
            showBranch (copy);
            return;
        }
}

// These two messages concern the state of revisions on this machine, so the existing rows are
// refreshed and nothing is loaded again.
void KVAudioInfoView::actionListenerCallback (const juce::String& message)
{
    if (message == "RevisionJustPulled" || message == "RevisionUntracked")
        refreshTree();
}

void KVAudioInfoView::refreshTree()
{
    rootRow->treeHasChanged();
    rootRow->setOpen (false);
    rootRow->setOpen (true);

    // A move in and out again lays the rows out and paints them anew.
    const auto bounds = treeView.getBounds();
    // For example, a tree of 400 by 300 at (2, 250) goes to 360 by 260 at (22, 270) and back. The
    // size has to differ in between, as setting equal bounds would do nothing; sizes under 40
    // shrink to 0 instead of going negative.
    treeView.setBounds (bounds.getX() + 20, bounds.getY() + 20, juce::jmax (0, bounds.getWidth() - 40),
                        juce::jmax (0, bounds.getHeight() - 40));
    treeView.setBounds (bounds);
}

//==============================================================================
void KVAudioInfoView::mouseDrag (const juce::MouseEvent& e)
{
    // Drag events keep coming while the mouse moves, so the flag allows one folder drag per press;
    // mouseUp() clears it. The event may come from a row, hence the conversion to the tree's
    // coordinates below.
    if (dragStarted || ! ProjectTreeViewItem::movedFarEnoughToDrag (e))
        return;

    dragStarted = true;
    // The pressed row's folder, wherever the pointer has gone since.
    ProjectTreeViewItem::dragRevisionFolderOut (treeView, e.getEventRelativeTo (&treeView).getMouseDownPosition().y);
}

void KVAudioInfoView::mouseUp (const juce::MouseEvent&)
{
    dragStarted = false;
}

//==============================================================================
void KVAudioInfoView::resized()
{
    // The layout runs from top to bottom and each part is placed against one set before it, so the
    // order of these calls matters.
    const int w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    closeButton.setTopRightPosition (w - 8, 8);
    coverImage.setBounds (8, 8, coverSize, coverSize);
    playButton.setCentrePosition (coverImage.getBounds().getCentre());

    // The caption starts 2 pixels right of the cover, whose edge is at 8 + 57 = 65, and ends 8
    // pixels before the close button.
    captionLabel.setBounds (67, closeButton.getBottom() - 4, juce::jmax (0, closeButton.getX() - 8 - 67),
                            (int) std::ceil (captionLabel.getFont().getHeight()));

    branchesButton->setSize (branchesButton->getBestWidth(), 20);
    branchesButton->setTopRightPosition (w - 8, captionLabel.getBottom() + 8);
    activityIndicator->setBounds (branchesButton->getX() - 21, branchesButton->getY() + 2, 16, 16);

    const int coverBottom = coverImage.getBottom();
    descriptionLabel.setBounds (3, coverBottom + 12, w - 16, (int) std::ceil (descriptionLabel.getFont().getHeight()));
    ratingComponent->setBounds (w - 105, coverBottom + 7, 100, 20);

    // The label's height cancels out, so the viewport ends at h / 2 + 4 whatever the font: with h
    // = 600 and a label ending at 93 it starts at 97, is 207 high and ends at 304.
    descriptionViewport.setBounds (8, descriptionLabel.getBottom() + 4, w - 16, juce::jmax (0, h / 2 - descriptionLabel.getBottom()));
    // The text is measured at full width first. If it is too tall a scroll bar will appear, so it
    // is measured again in the narrower space; otherwise the bar would cover the line ends.
    int textWidthInViewport = descriptionViewport.getWidth();
    auto textHeight = (int) description->calculateHeight (textWidthInViewport);
    if (textHeight > descriptionViewport.getHeight())
    {
        textWidthInViewport -= descriptionViewport.getScrollBarThickness();
        textHeight = (int) description->calculateHeight (textWidthInViewport);
    }
    description->setSize (juce::jmax (0, textWidthInViewport), juce::jmax (0, textHeight));

    // The heading row is 32 high and starts 8 below the description. paint() fills its strip from
    // the same two numbers, so they must change together. With h = 600 the row starts at 312 and
    // the tree at 344.
    const int rowTop = descriptionViewport.getBottom() + 8;
    fileLabel.setBounds (3, rowTop, textWidth (fileLabel) + 1, 32);
    versionLabel.setBounds (fileLabel.getRight() - 3, rowTop, textWidth (versionLabel) + 1, 32);
    typeLabel.setBounds (w - 100, rowTop, 112, 32);

    treeView.setBounds (2, fileLabel.getBottom(), w - 2, juce::jmax (0, h - fileLabel.getBottom()));
}

void KVAudioInfoView::paint (juce::Graphics& g)
{
    // Fetched again at each paint, so a picture the project gains after updateInfo() replaces the
    // default cover.
    if (shownProject.has_value())
        coverImage.setImage (coverOf (*shownProject));

    g.fillAll (juce::Colour ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254));
    if (treeView.isVisible())
    {
        g.setColour (juce::Colour ((juce::uint8) 230, (juce::uint8) 230, (juce::uint8) 230, (juce::uint8) 254));
        g.fillRect (0, descriptionViewport.getBottom() + 8, getWidth(), 32);
    }

    if (shownProject.has_value())
        paintOwnerLine (g);
}

// Needs a shown project, which paint() checks. The line shares its top with the branches button, 8
// below the caption. From left to right the disc covers 73 to 93, " by " 93 to 118, and the name
// runs from 118 to the button.
void KVAudioInfoView::paintOwnerLine (juce::Graphics& g)
{
    const int y = captionLabel.getBottom() + 8;
    const int c = coverSize;
    auto* owner = shownProject->getOwner();

    // Without an owner or a loaded picture the default user image is used, and if that is invalid
    // too, a plain disc.
    auto avatar = owner != nullptr ? owner->getThumbnail() : juce::Image();
    if (! avatar.isValid())
        avatar = UserInfoManager::getInstance()->getDefaulfUserImage();

    const juce::Rectangle<float> disc ((float) (c + 16), (float) y, 20.0f, 20.0f);
    if (avatar.isValid())
    {
        // The picture is scaled to exactly the disc's size and shifted to its corner, because an
        // image fill is otherwise anchored at the component's origin and would show the wrong
        // part.
        g.setFillType (juce::FillType (avatar.rescaled (20, 20, juce::Graphics::mediumResamplingQuality),
                                       juce::AffineTransform::translation (disc.getX(), disc.getY())));
        g.fillEllipse (disc);
    }
    else
    {
        g.setColour (KVAppColours::HeaderBarUserAvaBackground);
        g.fillEllipse (disc);
    }

    const auto font = lookFont (*this);
    g.setFont (font);
    g.setColour (juce::Colour ((juce::uint8) 175, (juce::uint8) 175, (juce::uint8) 175, (juce::uint8) 254));
    g.drawText (" by ", c + 36, y, 25, 20, juce::Justification::centredRight);

    g.setFont (font.boldened());
    g.setColour (KVAppColours::FramesDescriptionLabelsTextColour);
    const auto nick = owner != nullptr ? juce::String (owner->GetUserNik()) : juce::String();
    g.drawText (nick, c + 61, y, juce::jmax (0, branchesButton->getX() - (c + 61)), 20, juce::Justification::centredLeft, true);
}

// Drawn after the children, since the tree and its rows would cover lines drawn in paint(). The
// vertical line stands 5 pixels left of the type heading and runs from the heading row to the
// bottom.
void KVAudioInfoView::paintOverChildren (juce::Graphics& g)
{
    if (! treeView.isVisible())
        return;

    g.setColour (juce::Colour (217, 217, 217));
    g.drawVerticalLine (getWidth() - 105, (float) fileLabel.getY(), (float) getHeight());
    g.drawHorizontalLine (treeView.getY(), 0.0f, (float) getWidth());
}
