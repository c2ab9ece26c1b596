// The component a project tree shows for one row: painting, layout and the buttons.

#include "client/ui/projects/tree/ProjectTreeViewItem.h"

#include "client/app/tabs/KVLaunchWindowTabbedPanelInterface.h"
#include "client/model/IUtilsManager.h"
#include "client/model/UserInfoManager.h"
#include "client/model/UtilsManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVUser.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/buttons/KVIconedTextButton.h"
#include "client/ui/projects/browse/KVBrowseImages.h"
#include "client/ui/projects/local/KVNewProjectMainView.h"
#include "client/ui/projects/tree/KVProjectRowImages.h"
#include "client/ui/projects/wizards/KVRegisterProjectView.h"

namespace
{
    // One picture serves all three button states, told apart only by opacity: 0.6 at rest, 0.8
    // under the pointer, 1.0 when pressed. The first two flags keep the button from taking the
    // picture's size and the picture from being stretched, so the caller must size the button
    // itself.
    void setImages (juce::ImageButton& button, const juce::Image& image, juce::Colour overlay)
    {
        button.setImages (false, false, true, image, 0.6f, overlay, image, 0.8f, overlay, image, 1.0f, overlay);
    }
}

// Which buttons exist is decided here from the row's record. The optional ones stay null when the
// row has no use for them, so the other methods test them before use.
ProjectTreeViewItem::ProjectItemComponent::ProjectItemComponent (ProjectTreeViewItem* row)
    : juce::GroupComponent (row->name, {}), item (row)
{
    pullRequestIcon = KVProjectRowImages::downloadIndicator();
    // The label is not added as a child here; paint() draws its text itself, indented and coloured
    // to suit the row.
    rowTitle = std::make_unique<juce::Label> (getName() + "_title_label", row->name);
    rowTitle->setColour (juce::Label::textColourId, juce::Colour (142, 142, 142));
    rowTitle->setFont (juce::Font (12.0f, juce::Font::plain));

    plusButton = std::make_unique<juce::ImageButton> ("plusButton");
    setImages (*plusButton, KVProjectRowImages::plus(), juce::Colours::transparentBlack);

    // A placeholder gets a button even without an icon, but hasActionButton then stays false. Its
    // caption is therefore never switched between "Pull" and "Push", and its menu is not the
    // revision menu.
    if (row->buttonIcon.isValid() || row->isPlaceholder)
    {
        actionButton = std::make_unique<KVIconedTextButton> (row->buttonIcon, row->buttonText, row->buttonColour);
        actionButton->setName ("actionButton");
        hasActionButton = row->buttonIcon.isValid();
        addAndMakeVisible (*actionButton);
        actionButton->addListener (this);
    }

    plusButton->addListener (this);
    addAndMakeVisible (*plusButton);

    if (row->project.getUuid() != 0)
    {
        workspaceButton = std::make_unique<juce::ImageButton> ("ShowWorkspace");
        const auto image = KVProjectRowImages::comment();
        setImages (*workspaceButton, image, juce::Colours::transparentWhite);
        workspaceButton->setSize (image.getWidth(), image.getHeight());
        workspaceButton->addListener (this);
        addAndMakeVisible (*workspaceButton);
    }

    // Looks for a preview in the same order as play(): the row's own revision, its branch, then
    // the project's branch named "master".
    bool playable = (row->revision.getID() != 0 && row->revision.getPrelistenURL().isNotEmpty())
                 || (row->branch.getID() != 0 && row->branch.getPrelistenURL().isNotEmpty());
    if (! playable && row->project.getUuid() != 0)
        for (const auto& b : row->project.getBranches())
            if (b.getID() != 0 && b.getName() == "master")
            {
                playable = b.getPrelistenURL().isNotEmpty();
                // The first "master" branch settles it, with or without a preview; no other branch
                // stands in for it.
                break;
            }

    if (playable)
    {
        playButton = std::make_unique<juce::ImageButton> ("PlayBtn");
        const auto image = KVProjectRowImages::playSmall();
        setImages (*playButton, image, juce::Colours::transparentWhite);
        playButton->setSize (15, 15);
        playButton->addListener (this);
        addAndMakeVisible (*playButton);
    }

    // Called directly because no size change has happened yet to trigger it. Besides placing the
    // buttons, it sets the first "Pull" or "Push" caption.
    resized();
}

ProjectTreeViewItem::ProjectItemComponent::~ProjectItemComponent()
{
    // The row may already point to a newer component, so its pointer is cleared only when it still
    // means this one.
    if (item != nullptr && item->itemComponent == this)
        item->itemComponent = nullptr;
}

void ProjectTreeViewItem::ProjectItemComponent::findWrapper()
{
    // The database is looked up on first need and then kept. A failed lookup leaves null, so the
    // next call tries again, and callers still have to test for null.
    if (wrapper == nullptr && item != nullptr)
        wrapper = item->findWrapper();
}

void ProjectTreeViewItem::ProjectItemComponent::visibilityChanged()
{
    findWrapper();
}

// The caption doubles as the button's state: the click handler and the menus compare it with
// "Pull", "Push" and "Add files", so rewording a caption changes what they do.
juce::String ProjectTreeViewItem::ProjectItemComponent::getActionCaption() const
{
    return actionButton != nullptr ? actionButton->getButtonText() : juce::String();
}

// Tracked means that the local database has a row for the revision. It does not tell whether the
// folder still exists on disk.
bool ProjectTreeViewItem::ProjectItemComponent::isTracked()
{
    findWrapper();
    return item != nullptr && wrapper != nullptr && ! wrapper->getHashAndPath (item->revision).empty();
}

void ProjectTreeViewItem::ProjectItemComponent::updateButtonsText()
{
    if (actionButton == nullptr || item == nullptr || ! hasActionButton)
        return;

    // "Pull" is set before the lookup, so that an earlier "Push" does not linger when the database
    // is not available or no longer knows the revision.
    actionButton->setButtonText ("Pull");

    findWrapper();
    if (wrapper == nullptr)
        return;

    const auto rows = wrapper->getHashAndPath (item->revision);
    if (! rows.empty())
    {
        actionButton->setButtonText ("Push");
        // The recorded path goes into the row's own record, from which pushTo() and
        // openProjectFolder() read the folder. With several database rows, the first one counts.
        item->revision.setDirectory (DBStatement::textOf (rows.front(), "path"));
        actionButton->repaint();
    }
}

void ProjectTreeViewItem::ProjectItemComponent::resized()
{
    findWrapper();
    if (item == nullptr)
        return;

    // The right-hand buttons are placed from the right edge. With w = 400 and h = 30 the action
    // button spans x 326 to 388 at y 6, the plus button 306 to 316, and the workspace button
    // starts at 319.
    const int w = getWidth(), h = getHeight();
    const int d = item->getParentsDepth (false);
    const int u = item->folderClosedIcon.getWidth();

    if (actionButton != nullptr)
        actionButton->setBounds (w - 74, h / 2 - 9, 62, 18);

    // Layout also refreshes the caption, so each resize of such a row asks the database.
    if (hasActionButton)
        updateButtonsText();

    // A row that may have children moves one step further right to leave room for its folder icon.
    // With an icon 16 wide and depth 1, the button starts at 2 * 24 + 11 = 59, or at 35 on a row
    // without children.
    if (playButton != nullptr)
        playButton->setTopLeftPosition ((item->mayHaveSubItems ? d + 1 : d) * (u + 8) + 11, (h - playButton->getHeight()) / 2);

    plusButton->setBounds (w - 94, h / 2 - 9, 10, 18);

    if (workspaceButton != nullptr)
        workspaceButton->setTopLeftPosition (plusButton->getRight() + 3, (h - workspaceButton->getHeight()) / 2);
}

juce::Colour ProjectTreeViewItem::ProjectItemComponent::titleColour()
{
    // The ID test comes first, so rows without a revision are painted without a database lookup.
    if (item != nullptr && item->revision.getID() >= 1 && isTracked())
        return juce::Colour (56, 170, 171);
    return textColour;
}

void ProjectTreeViewItem::ProjectItemComponent::paint (juce::Graphics& g)
{
    findWrapper();
    if (item == nullptr)
        return;

    const int w = getWidth(), h = getHeight();
    const int d = item->getParentsDepth (false);
    const int u = item->folderClosedIcon.getWidth();
    const int m = d * (u + 8);

    if (item->isSelected())
        if (auto* view = item->getOwnerView())
            g.fillAll (view->findColour (juce::TreeView::selectedItemBackgroundColourId));

    g.setColour (juce::Colour (206, 206, 206));
    g.drawHorizontalLine (h - 1, 0.0f, (float) w);

    // The title follows the play button, or the indent when there is none, and is cut with an
    // ellipsis at two thirds of the width: x 266 when w is 400.
    const int t = playButton != nullptr ? playButton->getRight() : (u + 8) * (item->mayHaveSubItems ? d + 1 : d);
    g.setColour (titleColour());
    g.setFont (juce::Font (12.0f, juce::Font::plain));
    g.drawText (rowTitle->getText(), t + 11, 0, (w / 3) * 2 - (t + 11), h, juce::Justification::centredLeft, true);

    // The project's picture once the image cache has it (asked for while it has none), the
    // default project picture meanwhile and for projects without one. The default is not
    // stored in the record, so that the picture still lands there when it arrives.
    auto thumbnail = item->project.getThumbnail();
    if (! thumbnail.isValid())
        thumbnail = KVBrowseImages::defaultItemThumbnail();
    // Only rows at depth 0 show the picture; deeper rows that may have children show the folder
    // icon.
    const bool showThumbnail = thumbnail.isValid() && d == 0;

    if (item->mayHaveSubItems)
    {
        if (showThumbnail)
            g.drawImage (thumbnail, juce::Rectangle<float> ((float) (m + 8), h * 0.5f - 12.0f, 24.0f, 24.0f));

        const auto& folderIcon = item->isOpen() ? item->folderOpenIcon : item->folderClosedIcon;
        if (item->getNumSubItems() > 0 && item->isOpen())
        {
            g.setColour (KVAppColours::SoundLibLinesColour);
            // The connecting line starts below whatever was drawn, so it does not cross it: with h
            // = 30 and a picture 24 high, it runs from y 27 to 30.
            const int from = showThumbnail ? (h + 24) / 2 : (h + folderIcon.getHeight()) / 2;
            g.drawVerticalLine (m + u / 2 + 13, (float) from, (float) h);
        }

        if (! showThumbnail)
            g.drawImageAt (folderIcon, m + 13, (int) (h * 0.5f - folderIcon.getHeight() * 0.5f));

        if (d > 0)
            item->paintSecondaryItem (g, 0, h, true);
    }
    else
    {
        item->paintSecondaryItem (g, 0, h, true);
    }

    // Branches of other users: the owner's picture and a pending pull request.
    auto* self = UserInfoManager::getInstance()->GetSelf();
    const auto owner = item->branch.getUserID();
    // With nobody signed in, each branch that has an owner counts as another user's.
    if (item->branch.getID() != 0 && owner != 0 && (self == nullptr || owner != self->GetId()))
    {
        paintUserDisc (g, owner, w - 130, (h - 20) / 2);

        bool found = false;
        if (auto* utils = UtilsManager::getInstanceWithoutCreating())
        {
            // The lock must cover the whole loop, which reads notifications through raw pointers
            // from a shared list.
            const juce::ScopedLock guard (utils->getNotificationsLock());
            for (auto* notification : utils->accessNotifications())
            {
                // A notification without "branch_id" reads as 0 and cannot match, because the
                // branch ID is known to be non-zero here.
                if (notification != nullptr && notification->getType() == "pull_request"
                    && (juce::int64) notification->getContents().getProperty ("branch_id", 0) == (juce::int64) item->branch.getID())
                {
                    found = true;
                    break;
                }
            }
        }

        if (found)
        {
            const int iw = pullRequestIcon.getWidth(), ih = pullRequestIcon.getHeight();
            const int x = w - iw - 110, y = (h - 20) / 2 - ih + 20;
            // The tile origin equals the ellipse's corner, so exactly one copy of the icon shows,
            // clipped to a round shape.
            g.setTiledImageFill (pullRequestIcon, x, y, 1.0f);
            g.fillEllipse ((float) x, (float) y, (float) iw, (float) ih);
        }
        // This flag is refreshed by painting, so it reflects the last paint of the row.
        item->hasPullRequest = found;
    }

    g.setColour (juce::Colour (229, 229, 229));
}

void ProjectTreeViewItem::ProjectItemComponent::buttonClicked (juce::Button* button)
{
    // The null test also protects the comparisons below: a button this row lacks is a null pointer
    // and would match a null argument.
    if (button == nullptr || item == nullptr)
        return;

    if (button == plusButton.get())
    {
        showMenu();
        // Nothing of this component may be touched after showMenu(), since the tree may have been
        // rebuilt and the component deleted while the menu was open.
        return;
    }

    if (button == workspaceButton.get())
    {
        showWorkspace();
        return;
    }

    if (button == playButton.get())
    {
        item->setSelected (true, true);
        item->play();
        return;
    }

    if (button != actionButton.get())
        return;

    const auto caption = getActionCaption();
    if (caption == "Push")
    {
        pushTo (true);
    }
    else if (caption == "Pull")
    {
        pull();
    }
    else if (caption == "Add files")
    {
        // The tab column that shows this tree.
        auto* panel = findParentComponentOfClass<KVLaunchWindowTabbedPanelInterface>();
        if (panel == nullptr)
            return;

        panel->setActiveTab (0, 0, false);

        // The names come from the tree's shape: the parent must be the branch row and its parent
        // the project row. Otherwise the wizard stays closed, though the tab has already changed.
        auto* branchRow = dynamic_cast<ProjectTreeViewItem*> (item->getParentItem());
        auto* projectRow = branchRow != nullptr ? dynamic_cast<ProjectTreeViewItem*> (branchRow->getParentItem()) : nullptr;
        if (branchRow == nullptr || projectRow == nullptr)
            return;

        if (auto* panelComponent = dynamic_cast<juce::Component*> (panel))
            if (auto* mainView = KVNewProjectMainView::findIn (*panelComponent))
            {
                auto& wizard = mainView->getRegisterWizard();
                // The project and branch are preselected before the wizard is shown.
                wizard.preselectProjectAndBranch (projectRow->name, branchRow->branch.getName());
                wizard.show();
            }
    }
}
