/*
 * Copies the offered programs into a vector and makes one icon button for each in the same order,
 * so a button's index is also the index of its program. A click stores that index, tells the
 * listeners, who read the program back through getChosenSoftware, and then dismisses the popup.
 * Hovering uses the same index to fill one shared caption, which is moved near the pointer and
 * hidden when it leaves.
 */
#include "client/ui/projects/browse/softwares/KVApplicationsGrid.h"

#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/projects/browse/softwares/KVSoftwareImages.h"

#include <cmath>

namespace
{
    // 16 pixels of icon plus 4 of gap give 20; with the first icon at 2, each icon has a margin of
    // 2 on every side.
    constexpr int pitch = KVApplicationsGrid::cellSize + 4;
}

KVApplicationsGrid::KVApplicationsGrid (PossibleSoftwares which)
{
    // Built from what the software list holds now: a list still loading gives fewer icons,
    // never a wait on the message thread.
    if (which == allSoftwares)
    {
        for (const auto& entry : global_softwares.snapshot())
            if (entry.second != nullptr && entry.second->GetId() > 0)
                softwares.push_back (*entry.second);
    }
    else if (which == enabledSoftwares)
    {
        if (auto* connection = userDatabaseConnection())
        {
            DBWrapper database (connection);
            for (const auto id : database.getEnabledSoft())
            {
                const auto program = KVSoftware::getSoftwareById (id);
                if (program.GetId() > 0)
                    softwares.push_back (program);
            }
        }
    }

    // addSoftware appends only a button, so the vector has to be filled first and walked in order
    // to keep the indexes matched.
    for (auto& program : softwares)
        addSoftware (program);

    // Changing the size calls resized, which places the buttons just added.
    sizeGrid();

    addChildComponent (backdrop);
    captionLabel.setFont (captionLabel.getFont().boldened());
    captionLabel.setJustificationType (juce::Justification::centred);
    captionLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    captionLabel.setColour (juce::Label::backgroundColourId, juce::Colour (184, 169, 107));
    backdrop.addAndMakeVisible (captionLabel);
}

KVApplicationsGrid::~KVApplicationsGrid()
{
    clear();
}

void KVApplicationsGrid::addSoftware (KVSoftware& program)
{
    auto image = program.getThumbnail();
    if (! image.isValid())
        image = KVSoftwareImages::help();

    auto* button = buttons.add (new juce::ImageButton());
    KVSoftwareImages::setShadedImages (*button, image);
    button->setSize (cellSize, cellSize);
    button->addListener (this);
    // The mouse callbacks of the grid then run for the buttons too, with the button as the event's
    // component.
    button->addMouseListener (this, false);
    addAndMakeVisible (button);
}

void KVApplicationsGrid::addListener (Listener* listener)
{
    listeners.add (listener);
}

void KVApplicationsGrid::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void KVApplicationsGrid::clear()
{
    listeners.clear();
    for (auto* button : buttons)
    {
        button->removeListener (this);
        button->removeMouseListener (this);
    }
    buttons.clear();
}

const KVSoftware* KVApplicationsGrid::getChosenSoftware() const
{
    if (chosenIndex < 0 || chosenIndex >= (int) softwares.size())
        return nullptr;
    return &softwares[(size_t) chosenIndex];
}

juce::Point<int> KVApplicationsGrid::gridFor (int numButtons)
{
    // The grid is close to a square. For 7 buttons the root is 2, the columns are 7 / 2 = 3, and 2
    // rows hold only 6, so a third is added. One extra row is enough, since the remainder is below
    // the root and there are at least as many columns. No buttons give 1 by 1.
    const int root = (int) std::sqrt ((double) juce::jmax (0, numButtons));
    const int columns = juce::jmax (1, numButtons / juce::jmax (1, root));
    int rows = juce::jmax (1, root);
    if (rows * columns < numButtons)
        ++rows;
    return { columns, rows };
}

juce::Point<int> KVApplicationsGrid::captionPosition (juce::Point<int> mouse, juce::Point<int> size, juce::Point<int> gridSize)
{
    int x = mouse.x;
    // In a grid 80 wide, a caption of 50 starts at the mouse for x = 20, ends at it for x = 60 (10
    // to 60), and is centred at 15 for x = 40, where neither side has room.
    if (size.x > gridSize.x - x)
        x = x > size.x ? x - size.x : (gridSize.x - size.x) / 2;

    // The 5 pixels keep the caption off the pointer; under it, the caption would take the mouse
    // from the button and end the hover.
    const int y = mouse.y <= gridSize.y / 2 ? mouse.y + 5 : mouse.y - 5 - size.y;
    return { x, y };
}

void KVApplicationsGrid::sizeGrid()
{
    const auto grid = gridFor (buttons.size());
    setSize (grid.x * pitch, grid.y * pitch);
}

void KVApplicationsGrid::resized()
{
    if (buttons.isEmpty())
        return;

    const int columns = gridFor (buttons.size()).x;
    // With 3 columns, button 4 goes to column 1 of row 1, at (22, 22).
    for (int k = 0; k < buttons.size(); ++k)
        buttons[k]->setTopLeftPosition (2 + pitch * (k % columns), 2 + pitch * (k / columns));
}

void KVApplicationsGrid::buttonClicked (juce::Button* button)
{
    const int index = buttons.indexOf (dynamic_cast<juce::ImageButton*> (button));
    if (index < 0)
        return;

    // Stored before the listeners run, because getChosenSoftware depends on it.
    chosenIndex = index;
    // A listener may rebuild its own view from here; the grid calls nothing of it afterwards.
    const auto toTell = listeners;
    // Looping over a copy lets a listener remove itself during the call.
    for (auto* listener : toTell)
        listener->softwareChosen (this);

    if (auto* popup = dynamic_cast<KVPopupDialog*> (getParentComponent()))
        popup->dismiss();
}

void KVApplicationsGrid::mouseEnter (const juce::MouseEvent& e)
{
    const int index = buttons.indexOf (dynamic_cast<juce::ImageButton*> (e.eventComponent));
    if (index < 0 || index >= (int) softwares.size() || backdrop.isVisible())
        return;

    captionLabel.setText (softwares[(size_t) index].GetName(), juce::dontSendNotification);
    const auto font = captionLabel.getFont();
    const int width = juce::jmin (getWidth(), (int) (font.getStringWidthFloat (captionLabel.getText()) * 1.3f));
    captionLabel.setBounds (0, 0, width, (int) (font.getHeight() * 2.0f));
    backdrop.setSize (captionLabel.getWidth(), captionLabel.getHeight());

    // The event's position is relative to the button, while captionPosition works in grid
    // coordinates.
    const auto mouse = e.getEventRelativeTo (this).getPosition();
    backdrop.setTopLeftPosition (captionPosition (mouse, { backdrop.getWidth(), backdrop.getHeight() }, { getWidth(), getHeight() }));
    backdrop.setVisible (true);
    backdrop.toFront (false);
}

void KVApplicationsGrid::mouseExit (const juce::MouseEvent&)
{
    if (backdrop.isVisible())
        backdrop.setVisible (false);
}
