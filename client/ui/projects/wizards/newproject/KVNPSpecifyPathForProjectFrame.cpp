/*
 * Lets the user pick a folder and keeps the picks in a combo box, whose selected item is the only
 * record of the answer. Browsing and setPath both end in addAndSelect, which appends an item and
 * selects it, and getPath reads the selection back. Resetting clears the selection but not the
 * list, so earlier folders can still be picked after the wizard was closed.
 */
#include "client/ui/projects/wizards/newproject/KVNPSpecifyPathForProjectFrame.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/projects/KVProjectViewHooks.h"

#include <cmath>

const juce::String KVNPSpecifyPathForProjectFrame::placeholderText = "ie. /home/user/Documents";

namespace
{
    const juce::String chooserTitle = "Please specify a path for your project";
}

KVNPSpecifyPathForProjectFrame::KVNPSpecifyPathForProjectFrame()
    : descriptionLabel ("descriptionLabel", chooserTitle),
      browseButton ("..."),
      pathsComboBox ("pathsComboBox")
{
    descriptionLabel.setColour (juce::Label::textColourId, KVAppColours::FramesDescriptionLabelsTextColour);
    addAndMakeVisible (descriptionLabel);

    browseButton.setName ("pathBrowseTextButton");
    browseButton.setColour (juce::TextButton::buttonColourId, KVAppColours::ButtonStdBackgroundColour);
    browseButton.setColour (juce::TextButton::textColourOffId, KVAppColours::ButtonTextColour);
    browseButton.addListener (this);
    addAndMakeVisible (browseButton);

    // The user can only pick from the list, so the answer is a path that addAndSelect put there.
    pathsComboBox.setEditableText (false);
    pathsComboBox.setTextWhenNothingSelected (placeholderText);
    pathsComboBox.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    pathsComboBox.setLookAndFeel (&comboLookAndFeel);
    addAndMakeVisible (pathsComboBox);
}

KVNPSpecifyPathForProjectFrame::~KVNPSpecifyPathForProjectFrame()
{
    browseButton.removeListener (this);
    // The combo box only refers to the look owned by this frame, so it is detached before the
    // members are destroyed.
    pathsComboBox.setLookAndFeel (nullptr);
}

juce::String KVNPSpecifyPathForProjectFrame::getPath() const
{
    // The index is -1 while nothing is selected, so the placeholder is never returned as a path.
    const int index = pathsComboBox.getSelectedItemIndex();
    return index >= 0 ? pathsComboBox.getItemText (index) : juce::String();
}

void KVNPSpecifyPathForProjectFrame::addAndSelect (const juce::String& path)
{
    // Items are never removed, so the count gives the next free id.
    const int id = pathsComboBox.getNumItems() + 1;
    // The path must not be empty, which both callers check. Ids start at 1 because 0 means no
    // selection; after two folders the next gets 3. A folder chosen twice is listed twice.
    pathsComboBox.addItem (path, id);
    pathsComboBox.setSelectedId (id, juce::sendNotificationAsync);
}

void KVNPSpecifyPathForProjectFrame::setPath (const juce::String& path)
{
    if (path.isEmpty())
        resetData();
    else
        addAndSelect (path);
}

void KVNPSpecifyPathForProjectFrame::resetData()
{
    pathsComboBox.setSelectedId (0, juce::sendNotificationAsync);
}

void KVNPSpecifyPathForProjectFrame::buttonClicked (juce::Button* button)
{
    if (button != &browseButton)
        return;

    // The chooser is modal: the wizard may be closed while it is open.
    const juce::Component::SafePointer<KVNPSpecifyPathForProjectFrame> frame (this);
    const auto folder = KVProjectViewHooks::chooseFolder (chooserTitle);
    // If the frame was deleted meanwhile, this leaves before any member is touched.
    if (frame == nullptr)
        return;

    // An empty File adds nothing and keeps the current selection.
    if (folder != juce::File())
        addAndSelect (folder.getFullPathName());

    pathsComboBox.setTextWhenNothingSelected (placeholderText);
    repaint();
}

void KVNPSpecifyPathForProjectFrame::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabContentBackground);
}

void KVNPSpecifyPathForProjectFrame::resized()
{
    const int width = getWidth();
    if (width <= 0)
        return;

    const auto font = descriptionLabel.getFont();
    // The number of rows is estimated from the width of the text on one line; the check above
    // keeps the division valid. Text 500 wide in a frame 300 wide gives 1.67, so 2 rows; with a
    // font 15 high the label covers y 25 to 55 and the combo box starts at 72.
    const int lines = juce::jmax (1, (int) std::ceil (font.getStringWidthFloat (descriptionLabel.getText()) / (float) width));
    descriptionLabel.setBounds (0, 25, width, (int) std::ceil (font.getHeight() * (float) lines));

    pathsComboBox.setBounds (0, descriptionLabel.getBottom() + 17, 339, 25);
    browseButton.setBounds (pathsComboBox.getRight() + 8, pathsComboBox.getY(), 25, 25);
}
