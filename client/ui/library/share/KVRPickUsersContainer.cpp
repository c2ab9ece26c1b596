/*
 * Shows a title and a two-column grid of toggle buttons, one per added user, and reports which
 * users are switched on. addItem creates a button and lays out the whole grid again, while
 * calculate_height only reads where the last button was placed, so the layout must be up to date
 * before it is called. The picker owns the buttons through plain pointers.
 */
#include "client/ui/library/share/KVRPickUsersContainer.h"

#include "client/model/records/KVUser.h"
#include "client/ui/kit/buttons/IconButton.h"
#include "platform/KVUtf8.h"

KVRPickUsersContainer::KVRPickUsersContainer (const juce::String& name) : juce::Component (name)
{
    titleLabel.setText (TRANS ("Select your recipients"), juce::dontSendNotification);
    titleLabel.setFont (juce::Font (14.0f));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setEditable (false, false, false);
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (197, 197, 197));
    titleLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    titleLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    titleLabel.setBounds (0, 0, 140, 24);
    addAndMakeVisible (titleLabel);
}

KVRPickUsersContainer::~KVRPickUsersContainer()
{
    clearItems();
}

void KVRPickUsersContainer::addItem (KVUser* user)
{
    auto nick = user != nullptr ? KVUtf8::text (user->GetUserNik()) : juce::String();
    // The count is taken before the button is added: in an empty picker named "sbUsers", the first
    // user without a nick shows as "sbUsers0".
    if (nick.isEmpty())
        nick = getName() + juce::String (userButtons.size());

    auto* button = new IconButton (user);
    button->setButtonText (nick);
    // Lets a click flip the state that getSelectedUsers reads.
    button->setClickingTogglesState (true);
    button->setColour (juce::TextButton::buttonColourId, juce::Colour (107, 107, 107));
    button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (59, 59, 59).darker (0.4f).darker (0.4f));
    button->setColour (IconButton::squareColourId, juce::Colour (168, 168, 168));
    button->setColour (juce::TextButton::textColourOnId, juce::Colour (0, 105, 172).brighter (0.4f));
    button->setColour (juce::TextButton::textColourOffId, juce::Colour (185, 185, 185).brighter (0.4f));
    button->set_gradient (0.1f, 0.1f);
    button->avatarImage = juce::Image();

    userButtons.add (button);
    addAndMakeVisible (button);
    reDrawItems();
}

void KVRPickUsersContainer::clearItems()
{
    for (auto* button : userButtons)
    {
        removeChildComponent (button);
        delete button;
    }
    // The array still holds the deleted pointers at this point, so it must be emptied before
    // anything reads or lays out the buttons.
    userButtons.clear();
}

void KVRPickUsersContainer::reDrawItems()
{
    int y = titleLabel.getBottom() + 5;
    const auto half = (float) getWidth() * 0.5f;
    // Leaves a gap of about 5 px between the columns: at a width of 300 the buttons are 147 wide
    // and the right column starts at 152.
    const int width = (int) (half - 2.5f);

    for (int i = 0; i < userButtons.size(); ++i)
    {
        const bool even = (i % 2) == 0;
        userButtons[i]->setBounds (even ? 0 : (int) (half + 2.5f), y, width, 34);
        // Moves down only after a right-hand button, by 34 px of button and 5 px of gap. With the
        // title ending at 24, the rows start at 29, 68 and so on.
        if (! even)
            y += 39;
    }
}

int KVRPickUsersContainer::calculate_height() const
{
    // The last button is in the lowest row even when it stands there alone, so its bottom is the
    // grid's bottom: 102 for three buttons.
    return userButtons.isEmpty() ? titleLabel.getBottom() : userButtons.getLast()->getBottom();
}

std::vector<KVUser*> KVRPickUsersContainer::getSelectedUsers() const
{
    std::vector<KVUser*> users;
    for (auto* button : userButtons)
        if (button->getToggleState())
            users.push_back (button->getUser());
    return users;
}

void KVRPickUsersContainer::resized()
{
    if (getParentComponent() != nullptr)
        reDrawItems();
}
