/*
 * Offers users to tick and returns the ticked ones, or no value when the dialog was not confirmed.
 * pick() hands over to an installed picker if there is one; otherwise it runs the dialog, whose
 * content gets its list from makeContactPicker(), where an installed factory takes precedence over
 * the built-in tick list. Done calls confirm(), which sets the flag that pick() reads after the
 * modal loop. The KVUser pointers are passed through, and nothing here deletes them.
 */
#include "client/ui/projects/wizards/KVNSPAddRecipientsDialog.h"

#include "client/model/IUserDataManager.h"
#include "client/model/records/KVUser.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/skins/KVDialogLookAndFeels.h"

namespace
{
    // Set and read on the message thread only.
    KVNSPAddRecipientsDialog::Picker& installedPicker()
    {
        // An empty function means that nothing is installed; the callers test for that before
        // using it.
        static KVNSPAddRecipientsDialog::Picker picker;
        return picker;
    }

    KVNSPAddRecipientsDialog::ContactPickerFactory& installedFactory()
    {
        static KVNSPAddRecipientsDialog::ContactPickerFactory factory;
        return factory;
    }

    /** The users offered: the given list, or the logged-in user's contacts for none. */
    std::vector<KVUser*> offeredUsers (const std::vector<KVUser*>* users)
    {
        // Only a null pointer falls back to the contacts; an empty list is taken as given and
        // offers nobody.
        if (users != nullptr)
            return *users;
        if (auto* manager = IUserDataManager::getManager())
            return manager->AccessContactList();
        return {};
    }

    /** The stand-in for the contact tiles: the caption over one tick per user. */
    class TickList : public juce::Component
    {
    public:
        TickList (const juce::String& caption, std::vector<KVUser*> candidates) : users (std::move (candidates))
        {
            captionLabel.setText (caption, juce::dontSendNotification);
            captionLabel.setFont (captionLabel.getFont().boldened());
            addAndMakeVisible (captionLabel);
            // A null user still gets a tick, with no text, so that ticks and users keep the same
            // indices; chosen() pairs them by position.
            for (auto* user : users)
                list.addAndMakeVisible (ticks.add (new juce::ToggleButton (user != nullptr ? user->getDisplayName() : juce::String())));
            // False because the list is a member, which the viewport must not delete.
            viewport.setViewedComponent (&list, false);
            addAndMakeVisible (viewport);
        }

        std::vector<KVUser*> chosen() const
        {
            std::vector<KVUser*> result;
            for (size_t i = 0; i < users.size(); ++i)
                if (ticks[(int) i]->getToggleState())
                    result.push_back (users[i]);
            return result;
        }

        void resized() override
        {
            captionLabel.setBounds (0, 0, getWidth(), 24);
            viewport.setBounds (0, 28, getWidth(), juce::jmax (0, getHeight() - 28));
            // The scroll bar's width is left free so that rows are not hidden behind it. Rows are
            // 24 apart and 22 high: ten users make a list 240 high, with index 3 at y 72.
            list.setSize (juce::jmax (0, viewport.getWidth() - viewport.getScrollBarThickness()), 24 * ticks.size());
            for (int i = 0; i < ticks.size(); ++i)
                ticks[i]->setBounds (0, 24 * i, list.getWidth(), 22);
        }

    private:
        std::vector<KVUser*> users;
        juce::Label captionLabel;
        juce::Component list;
        juce::OwnedArray<juce::ToggleButton> ticks;
        juce::Viewport viewport;
    };
}

KVNSPAddRecipientsDialogContentComponent::KVNSPAddRecipientsDialogContentComponent (const std::vector<KVUser*>* users)
{
    doneButton.setName ("doneTextButton");
    doneButton.setColour (juce::TextButton::buttonColourId, KVAppColours::ButtonMainBackgroundColour);
    doneButton.addListener (this);
    addAndMakeVisible (doneButton);

    auto picker = KVNSPAddRecipientsDialog::makeContactPicker ("Select recipients", users);
    contacts = std::move (picker.component);
    chosen = std::move (picker.chosen);
    addAndMakeVisible (*contacts);

    // Comes last, because it calls resized(), which dereferences contacts.
    setSize (300, 370);
}

KVNSPAddRecipientsDialogContentComponent::~KVNSPAddRecipientsDialogContentComponent()
{
    doneButton.removeListener (this);
}

std::vector<KVUser*> KVNSPAddRecipientsDialogContentComponent::getChosenRecipients() const
{
    // A factory may supply no query function; that counts as nobody chosen.
    return chosen ? chosen() : std::vector<KVUser*>();
}

void KVNSPAddRecipientsDialogContentComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void KVNSPAddRecipientsDialogContentComponent::resized()
{
    doneButton.changeWidthToFitText (27);
    doneButton.setTopRightPosition (getWidth() - 19, getHeight() - 46);
    // The list ends level with Done's right edge and 9 above its top: at 300 by 370 it is 262 wide
    // and 315 high.
    contacts->setBounds (19, 0, juce::jmax (0, doneButton.getRight() - 19), juce::jmax (0, doneButton.getY() - 9));
}

void KVNSPAddRecipientsDialogContentComponent::buttonClicked (juce::Button* button)
{
    if (button != &doneButton)
        return;

    if (auto* window = findParentComponentOfClass<KVNSPAddRecipientsDialog>())
        window->confirm();
}

KVNSPAddRecipientsDialog::KVNSPAddRecipientsDialog (const std::vector<KVUser*>* users)
    : KVModalDialogWindow ("Add recipients", std::make_unique<KVAddRecipientsDialogLookAndFeel>(),
                           { TITLE_BAR_HEIGHT, true, false, true })
{
    setName ("Add recipients");
    setUpContent (new KVNSPAddRecipientsDialogContentComponent (users), true);
}

KVNSPAddRecipientsDialog::~KVNSPAddRecipientsDialog() = default;

KVNSPAddRecipientsDialogContentComponent& KVNSPAddRecipientsDialog::getContent() const
{
    // The cast holds because the constructor installs content of exactly this type.
    return *static_cast<KVNSPAddRecipientsDialogContentComponent*> (getContentComponent());
}

std::vector<KVUser*> KVNSPAddRecipientsDialog::getChosenRecipients() const
{
    return getContent().getChosenRecipients();
}

void KVNSPAddRecipientsDialog::confirm()
{
    // Set before closing, so pick() finds it once the loop has ended.
    doneClicked = true;
    close();
}

void KVNSPAddRecipientsDialog::setPicker (Picker picker)
{
    installedPicker() = std::move (picker);
}

void KVNSPAddRecipientsDialog::setContactPickerFactory (ContactPickerFactory factory)
{
    installedFactory() = std::move (factory);
}

KVNSPAddRecipientsDialog::ContactPicker KVNSPAddRecipientsDialog::makeContactPicker (const juce::String& caption,
                                                                                    const std::vector<KVUser*>* users)
{
    if (auto& factory = installedFactory())
        return factory (caption, users);

    auto ticks = std::make_unique<TickList> (caption, offeredUsers (users));
    // The raw pointer is taken before the move, which leaves the component at the same address.
    // The returned function may be called only while that component lives.
    auto* shown = ticks.get();
    return { std::move (ticks), [shown] { return shown->chosen(); } };
}

std::optional<std::vector<KVUser*>> KVNSPAddRecipientsDialog::pick (const std::vector<KVUser*>* users)
{
    // The picker receives the resolved list, so it never has to deal with the null case itself.
    if (auto& picker = installedPicker())
        return picker (offeredUsers (users));

   #if JUCE_MODAL_LOOPS_PERMITTED
    KVNSPAddRecipientsDialog dialog (users);
    dialog.runModalLoop();
    // Done with no ticks returns an empty vector, which differs from the missing value of a
    // cancelled dialog. The choice is read while the dialog still exists.
    if (dialog.doneClicked)
        return dialog.getChosenRecipients();
   #endif
    // Also the result where modal loops are compiled out and no picker is installed.
    return std::nullopt;
}
