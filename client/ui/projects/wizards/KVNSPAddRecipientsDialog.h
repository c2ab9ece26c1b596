#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

class KVUser;

/**
    The modal picker of users: one tick per candidate and a "Done" button. The caller runs it
    modally and reads whether "Done" closed it and whom the user ticked.
*/
class KVNSPAddRecipientsDialog : public juce::Component,
                                 public juce::Button::Listener
{
public:
    /** The candidates are not owned; they outlive the dialog (the user cache holds them). */
    explicit KVNSPAddRecipientsDialog (const std::vector<KVUser*>& candidates);
    ~KVNSPAddRecipientsDialog() override;

    /** Shows the picker modally over the candidates; the users ticked when "Done" closed it,
        nothing when it was closed otherwise. Tests answer through setPicker. */
    static std::optional<std::vector<KVUser*>> pick (const std::vector<KVUser*>& candidates);

    using Picker = std::function<std::optional<std::vector<KVUser*>> (const std::vector<KVUser*>& candidates)>;
    static void setPicker (Picker picker);

    bool doneClicked = false;
    /** The ticked users, in the order of the candidates. */
    std::vector<KVUser*> getChosenRecipients() const;

    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    std::vector<KVUser*> users;
    juce::OwnedArray<juce::ToggleButton> ticks;
    juce::TextButton doneButton { "Done" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNSPAddRecipientsDialog)
};
