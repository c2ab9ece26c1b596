#pragma once

#include "client/ui/dialogs/KVModalDialogWindow.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KVUser;

/**
    The body of the recipient picker: the contact tiles to tick, captioned "Select
    recipients", and the "Done" button that confirms the choice.
*/
class KVNSPAddRecipientsDialogContentComponent : public juce::Component,
                                                 private juce::Button::Listener
{
public:
    /** The users are not owned; a null list means the logged-in user's contacts. */
    explicit KVNSPAddRecipientsDialogContentComponent (const std::vector<KVUser*>* users);
    ~KVNSPAddRecipientsDialogContentComponent() override;

    /** The ticked users, in the order of the list. */
    std::vector<KVUser*> getChosenRecipients() const;

    juce::TextButton& getDoneButton()    { return doneButton; }
    juce::Component& getContactPicker()  { return *contacts; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    juce::TextButton doneButton { "Done" };
    std::unique_ptr<juce::Component> contacts;
    std::function<std::vector<KVUser*>()> chosen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNSPAddRecipientsDialogContentComponent)
};

/**
    The modal picker of users, "Add recipients": the caller creates it, runs its modal loop,
    reads doneClicked and, when set, the chosen users, and deletes it. Only "Done" sets
    doneClicked; the close button and Escape close it without a choice. It stays whole on the
    screen while dragged by its background.
*/
class KVNSPAddRecipientsDialog : public KVModalDialogWindow
{
public:
    static constexpr int TITLE_BAR_HEIGHT = 30;

    /** The users to choose from (not owned; they outlive the picker); null: the logged-in
        user's contacts. Built hidden. */
    explicit KVNSPAddRecipientsDialog (const std::vector<KVUser*>* users);
    ~KVNSPAddRecipientsDialog() override;

    /** The ticked users, in the order of the list; the caller does not own them. */
    std::vector<KVUser*> getChosenRecipients() const;

    KVNSPAddRecipientsDialogContentComponent& getContent() const;

    /** Sets doneClicked and closes (what "Done" does). */
    void confirm();

    bool doneClicked = false;

    /** Runs a picker modally over the users (null: the contacts): the users ticked when "Done"
        closed it, nothing when it was closed otherwise. Tests answer through setPicker. */
    static std::optional<std::vector<KVUser*>> pick (const std::vector<KVUser*>* users);
    static std::optional<std::vector<KVUser*>> pick (const std::vector<KVUser*>& users) { return pick (&users); }

    using Picker = std::function<std::optional<std::vector<KVUser*>> (const std::vector<KVUser*>& users)>;
    static void setPicker (Picker picker);

    /** The contact tiles come from the owner of the contact views, which sets this factory at
        start-up; without it the picker shows a plain list of ticks. */
    struct ContactPicker
    {
        std::unique_ptr<juce::Component> component;
        std::function<std::vector<KVUser*>()> chosen;
    };
    using ContactPickerFactory = std::function<ContactPicker (const juce::String& caption, const std::vector<KVUser*>* users)>;
    static void setContactPickerFactory (ContactPickerFactory factory);
    static ContactPicker makeContactPicker (const juce::String& caption, const std::vector<KVUser*>* users);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNSPAddRecipientsDialog)
};
