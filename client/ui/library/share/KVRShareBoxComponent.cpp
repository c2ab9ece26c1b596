/*
 * Combines the licence panel, the recipient picker, an action button and a back button in one box
 * that closes on either click. performUnshare has to come before the click if the action is to do
 * more than close: it sets the mode and stores the items that buttonClicked later hands to the
 * owner.
 */
#include "client/ui/library/share/KVRShareBoxComponent.h"

#include "client/ui/library/header/KVHeaderBarImages.h"

KVRShareBoxComponent::KVRShareBoxComponent()
    : closeButton ("close_button", KVHeaderBarImages::get (KVHeaderBarImages::Kind::back, 16, 16))
{
    addAndMakeVisible (license);
    addAndMakeVisible (users);

    actionButton.setButtonText ("Share");
    actionButton.setColour (juce::TextButton::buttonColourId, juce::Colour (75, 75, 75));
    actionButton.setColour (juce::TextButton::textColourOffId, juce::Colour (185, 185, 185));
    actionButton.addListener (this);
    addAndMakeVisible (actionButton);

    closeButton.setButtonText ("back");
    closeButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white.darker (0.4f));
    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colour (75, 75, 75));
    closeButton.setBounds (10, 10, 60, 16);
    closeButton.addListener (this);
    addAndMakeVisible (closeButton);
}

KVRShareBoxComponent::~KVRShareBoxComponent()
{
    actionButton.removeListener (this);
    closeButton.removeListener (this);
}

void KVRShareBoxComponent::performUnshare (juce::Array<KVMediaLibFile*>& files)
{
    unshareMode = true;
    actionButton.setButtonText ("Unshare");
    // Copies the array but not the items, so the caller may change its list, while the items must
    // stay alive until the click.
    filesToUnshare = files;
}

void KVRShareBoxComponent::clearContactContainer()
{
    users.clearItems();
}

void KVRShareBoxComponent::add (KVUser* user)
{
    users.addItem (user);
}

int KVRShareBoxComponent::calculate_height() const
{
    return users.calculate_height() + 200;
}

void KVRShareBoxComponent::resized()
{
    if (getParentComponent() == nullptr)
        return;

    license.setBounds (0, 30, getWidth(), getHeight() / 3 + 40);

    // The width comes first because the change lays out the picker's grid, which calculate_height
    // then measures for the real height.
    users.setSize (getWidth() - 20, 0);
    users.setBounds (10, license.getBottom() + 8, getWidth() - 20, users.calculate_height());

    actionButton.setSize (100, 24);
    // Has to precede the positioning, because the right edge is aligned using the final width.
    actionButton.changeWidthToFitText();
    actionButton.setTopRightPosition (getWidth() - 10, license.getY());
}

void KVRShareBoxComponent::close()
{
    auto* container = hiddenOnClose != nullptr ? hiddenOnClose : this;
    container->setVisible (false);
    container->toBack();
}

void KVRShareBoxComponent::buttonClicked (juce::Button* button)
{
    if (button == &closeButton)
    {
        close();
    }
    else if (button == &actionButton)
    {
        if (unshareMode)
        {
            // An owner that was set takes precedence over the ancestor search. If neither gives a
            // panel, nothing is withdrawn and the box still closes.
            auto* panel = owner != nullptr ? owner : findParentComponentOfClass<Owner>();
            if (panel != nullptr)
                panel->unshareFilesFromUsers (filesToUnshare);
        }
        close();
    }
}
