#include "client/ui/projects/wizards/KVNSPAddRecipientsDialog.h"

#include "client/model/records/KVUser.h"

namespace
{
    KVNSPAddRecipientsDialog::Picker& installedPicker()
    {
        static KVNSPAddRecipientsDialog::Picker picker;
        return picker;
    }
}

KVNSPAddRecipientsDialog::KVNSPAddRecipientsDialog (const std::vector<KVUser*>& candidates)
    : users (candidates)
{
    setName ("KVNSPAddRecipientsDialog");
    for (auto* user : users)
    {
        auto* tick = ticks.add (new juce::ToggleButton (user != nullptr ? user->getDisplayName() : juce::String()));
        addAndMakeVisible (tick);
    }
    doneButton.addListener (this);
    addAndMakeVisible (doneButton);
    setSize (300, 60 + 24 * (int) users.size());
}

KVNSPAddRecipientsDialog::~KVNSPAddRecipientsDialog()
{
    doneButton.removeListener (this);
}

void KVNSPAddRecipientsDialog::setPicker (Picker picker)
{
    installedPicker() = std::move (picker);
}

std::optional<std::vector<KVUser*>> KVNSPAddRecipientsDialog::pick (const std::vector<KVUser*>& candidates)
{
    if (installedPicker())
        return installedPicker() (candidates);

   #if JUCE_MODAL_LOOPS_PERMITTED
    KVNSPAddRecipientsDialog dialog (candidates);
    dialog.addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasCloseButton);
    dialog.centreWithSize (dialog.getWidth(), dialog.getHeight());
    dialog.setVisible (true);
    dialog.runModalLoop();
    if (dialog.doneClicked)
        return dialog.getChosenRecipients();
   #endif
    return std::nullopt;
}

std::vector<KVUser*> KVNSPAddRecipientsDialog::getChosenRecipients() const
{
    std::vector<KVUser*> chosen;
    for (size_t i = 0; i < users.size(); ++i)
        if (ticks[(int) i]->getToggleState())
            chosen.push_back (users[i]);
    return chosen;
}

void KVNSPAddRecipientsDialog::resized()
{
    for (int i = 0; i < ticks.size(); ++i)
        ticks[i]->setBounds (10, 10 + 24 * i, getWidth() - 20, 22);
    doneButton.setBounds (getWidth() - 80, getHeight() - 34, 70, 24);
}

void KVNSPAddRecipientsDialog::buttonClicked (juce::Button* button)
{
    if (button != &doneButton)
        return;
    doneClicked = true;
    exitModalState (1);
}
