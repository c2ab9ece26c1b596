/*
 * Shows one music program as an icon button, or acts as the add item that opens the applications
 * grid. A choice in the grid, a click on a selectable item and a click on the delete button all
 * end in postChange. That defers the work to the message loop, where applyChange writes to the
 * database and sends the messages, and the owner view then updates itself. The mode of the view
 * decides whether the enabled programs or the filter are changed.
 */
#include "client/ui/projects/browse/softwares/KVSoftwareItemComponent.h"

#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/projects/IProjectManager.h"
#include "client/projects/ProjectScanner.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/projects/browse/softwares/KVSoftwareImages.h"

KVSoftwareItemComponent::KVSoftwareItemComponent (ISoftwareViewComponent* owner, const KVSoftware& program)
    : software (program), view (owner)
{
    // A program whose icon has not arrived shows the help picture, as in the grid.
    auto icon = software.getThumbnail();
    // Remembered for paintOverChildren, which outlines an unselected program without an icon in
    // grey.
    hasIcon = icon.isValid();
    KVSoftwareImages::setShadedImages (mainButton, hasIcon ? icon : KVSoftwareImages::help());
    setUp();
}

KVSoftwareItemComponent::KVSoftwareItemComponent (ISoftwareViewComponent* owner) : view (owner)
{
    hasIcon = true;
    KVSoftwareImages::setShadedImages (mainButton, KVSoftwareImages::addSoftware());
    setUp();
}

void KVSoftwareItemComponent::setUp()
{
    mainButton.setSize (32, 32);
    mainButton.addListener (this);
    addAndMakeVisible (mainButton);

    KVSoftwareImages::setShadedImages (deleteButton, KVSoftwareImages::deleteIndicator(), true);
    deleteButton.addListener (this);
    addChildComponent (deleteButton);

    // The item hears the pointer entering and leaving its buttons.
    addMouseListener (this, true);
}

KVSoftwareItemComponent::~KVSoftwareItemComponent()
{
    // The grid may still be open when this item goes, and would otherwise call a deleted listener
    // on a click.
    if (auto* grid = openGrid.getComponent())
        grid->removeListener (this);
    removeMouseListener (this);
    mainButton.removeListener (this);
    deleteButton.removeListener (this);
}

void KVSoftwareItemComponent::setSelectable (bool shouldBeSelectable)
{
    if (selectable == shouldBeSelectable)
        return;
    selectable = shouldBeSelectable;
    // Selecting and deleting exclude each other: a selectable item hides the delete button, and
    // leaving that state shows it at once, without a hover.
    deleteButton.setVisible (! selectable);
    repaint();
}

void KVSoftwareItemComponent::setSelected (bool shouldBeSelected)
{
    if (selected == shouldBeSelected)
        return;
    selected = shouldBeSelected;
    repaint();
}

void KVSoftwareItemComponent::softwareChosen (const KVSoftware& program)
{
    postChange (program, true);
}

void KVSoftwareItemComponent::softwareChosen (KVApplicationsGrid* grid)
{
    if (grid == nullptr)
        return;
    // Passing a KVSoftware picks the other overload, and the copy does not depend on the grid's
    // vector.
    if (const auto* chosen = grid->getChosenSoftware())
        softwareChosen (KVSoftware (*chosen));
}

void KVSoftwareItemComponent::postChange (const KVSoftware& program, bool add)
{
    if (view == nullptr || program.GetId() <= 0)
        return;

    // The owner's rebuild deletes this item, so the change runs once the click has been
    // handled, and touches the owner only while it still exists.
    const auto mode = view->getMode();
    // A view that is not a component gives a null pointer here: the change is still applied, but
    // no update follows.
    juce::Component::SafePointer<juce::Component> owner (dynamic_cast<juce::Component*> (view));
    // The lambda captures values and not this item, which may be gone when it runs.
    juce::MessageManager::callAsync ([mode, program, add, owner]
    {
        applyChange (mode, program, add);
        if (auto* ownerView = dynamic_cast<ISoftwareViewComponent*> (owner.getComponent()))
            ownerView->update();
    });
}

void KVSoftwareItemComponent::applyChange (ISoftwareViewComponent::Mode mode, const KVSoftware& program, bool add)
{
    const auto id = (int) program.GetId();
    // Checked before the database is opened, so an unknown mode or an id of 0 or less writes
    // nothing and sends no message.
    if (id <= 0 || (mode != ISoftwareViewComponent::enabling && mode != ISoftwareViewComponent::filter))
        return;

    auto* connection = userDatabaseConnection();
    if (connection == nullptr)
        return;

    DBWrapper database (connection);
    auto* projects = IProjectManager::GetManager();

    if (mode == ISoftwareViewComponent::enabling)
    {
        // The write comes before the message and the scan, so that whoever reads the database
        // because of them finds the new state.
        database.setSoftEnabled (id, add, true);
        projects->sendActionMessage ("ProjectUpdateFinished");
        ProjectScanner::getInstance()->triggerScan();
        return;
    }

    if (add)
    {
        database.AddSoftToOSFilter (id);
        projects->sendActionMessage ("SoftwaresOSFilterUpdateFinished");
    }
    else
    {
        database.RemoveSoftFromOSFilter (id);
        // Removing a program from the filter sends a second message that adding one does not.
        projects->sendActionMessage ("SoftwaresOSFilterUpdateFinished");
        projects->sendActionMessage ("SoftwaresAddedOrDeleted");
    }
}

void KVSoftwareItemComponent::openApplicationsGrid()
{
    const bool filterMode = view != nullptr && view->getMode() == ISoftwareViewComponent::filter;
    // The filter offers just the programs already enabled; in the other mode, or without a view,
    // the whole list is offered.
    auto* grid = new KVApplicationsGrid (filterMode ? KVApplicationsGrid::enabledSoftwares : KVApplicationsGrid::allSoftwares);
    grid->addListener (this);
    // Kept so that the destructor can unregister from a grid that is still open.
    openGrid = grid;

    auto* window = getTopLevelComponent();
    // The area is given in the coordinates of the window passed along with it, or in screen
    // coordinates when there is none.
    const auto area = window != nullptr ? window->getLocalArea (this, getLocalBounds()) : getScreenBounds();
    auto& popup = KVPopupDialog::launchAsynchronously (grid, area, window);
    popup.setArrowSize (0.0f);
}

void KVSoftwareItemComponent::buttonClicked (juce::Button* button)
{
    if (button == &mainButton)
    {
        if (isAddItem())
        {
            openApplicationsGrid();
            return;
        }
        if (! selectable)
            return;

        // Everything that touches the item happens before the change that rebuilds its view.
        selected = ! selected;
        repaint();
        // Closes the call-out box that is currently modal, if there is one; any other modal
        // component stays open.
        if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Component::getCurrentlyModalComponent()))
            box->dismiss();
        // The flag was flipped above, so a click that selects adds the program and one that
        // deselects removes it.
        postChange (software, selected);
        return;
    }

    if (button == &deleteButton && ! isAddItem())
        postChange (software, false);
}

void KVSoftwareItemComponent::mouseEnter (const juce::MouseEvent& e)
{
    // Both buttons count: moving from the icon to the delete button leaves the first, which hides
    // the delete button, and enters the second, which shows it again.
    if (isAddItem() || (e.eventComponent != &mainButton && e.eventComponent != &deleteButton))
        return;
    if (! deleteButton.isVisible() && ! selectable)
        deleteButton.setVisible (true);
}

void KVSoftwareItemComponent::mouseExit (const juce::MouseEvent& e)
{
    if (isAddItem() || (e.eventComponent != &mainButton && e.eventComponent != &deleteButton))
        return;
    if (deleteButton.isVisible())
        deleteButton.setVisible (false);
}

void KVSoftwareItemComponent::paintOverChildren (juce::Graphics& g)
{
    if (! selectable)
        return;

    // Selection wins over the missing icon; an unselected program with an icon gets a transparent
    // outline, so nothing is seen.
    const auto colour = selected ? juce::Colours::aqua : (hasIcon ? juce::Colours::transparentBlack : juce::Colours::grey);
    g.setColour (colour);
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 5.0f, 2.0f);
}

void KVSoftwareItemComponent::resized()
{
    deleteButton.setTopRightPosition (getWidth(), 0);

    // At 38 by 38 the icon keeps 32 pixels and sits at the bottom left, from y = 6. The delete
    // button, 10 pixels wide, starts at x = 28 and so overlaps the icon's corner by 4 pixels each
    // way. At 16 by 16 the icon fills the item; other sizes leave the icon's size as it was.
    if (getWidth() == 38 && getHeight() == 38)
        mainButton.setSize (32, 32);
    else if (getWidth() == 16 && getHeight() == 16)
        mainButton.setSize (16, 16);

    mainButton.setTopLeftPosition (0, getHeight() - mainButton.getHeight());
}
