#pragma once

#include "client/model/records/KorvanthellProject.h"
#include "client/ui/chat/KVChatHooks.h"
#include "client/ui/kit/skins/KVDialogLookAndFeels.h"
#include "client/ui/kit/skins/KVEditorLookAndFeels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

class KVInvite;
class KVUser;

/**
    The form of the send-invitation dialog: title, tip, project and role pickers, the
    message and "Invite" on the left, the contact picker on the right. "Invite" is enabled
    only with a project, a role, a message and at least one chosen contact. Users who already
    have an invitation to the project are named in a warning and not invited again. The
    invitation itself is sent off the message thread; the dialog closes when the service
    took it and stays, with the form as it was, when it did not.
*/
class KVInviteSendContentComponent : public juce::Component,
                                     public juce::Button::Listener,
                                     public juce::TextEditor::Listener,
                                     public juce::ComboBox::Listener
{
public:
    static constexpr int recipientsTitleBarHeight = 30;   // the recipient picker's title bar
    static constexpr int formWidth = 614;
    static constexpr int formHeight = 400 - recipientsTitleBarHeight;

    KVInviteSendContentComponent();
    ~KVInviteSendContentComponent() override;

    bool setActiveProjectInCombobox (const juce::String& name);
    void UpdateEnableInviteButton();

    void textEditorTextChanged (juce::TextEditor&) override { UpdateEnableInviteButton(); }
    void comboBoxChanged (juce::ComboBox*) override       { UpdateEnableInviteButton(); }
    void UserSelectedChanged()                            { UpdateEnableInviteButton(); }
    void buttonClicked (juce::Button*) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Orders projects by their names in capitals. */
    struct CProjects_Comparator
    {
        bool operator() (const KorvanthellProject& a, const KorvanthellProject& b) const
        {
            return a.getName().toUpperCase() < b.getName().toUpperCase();
        }
    };

    /** The already-invited warning for these display names ("" for none). */
    static juce::String alreadyInvitedText (const juce::StringArray& names);

    juce::Label& getTitle()          { return title; }
    juce::ComboBox& getProjects()    { return projects; }
    juce::ComboBox& getRoles()       { return roles; }
    juce::TextEditor& getMessage()   { return message; }
    juce::TextButton& getInviteButton() { return inviteButton; }
    juce::Component* getRecipients() { return picker.component.get(); }
    bool isSending() const           { return sending; }

    /** Called with 0 when the form is done (sent, or nobody left to invite). */
    std::function<void (int)> onDone;

private:
    void sendFinished (std::optional<std::vector<KVInvite>> result);

    juce::Label title { "newInvitationLabel", "New invitation" };
    juce::Label tip { "tipLabel", "To invite someone to an existing project please select                                your project, role and enter a message" };
    juce::ComboBox projects { "projectsComboBox" }, roles { "rolesComboBox" };
    juce::TextEditor message { "messageTextEditor" };
    juce::TextButton inviteButton { "Invite" };
    KVChatHooks::ContactPicker picker;
    KVComboBoxPopupLookAndFeel comboLook;
    int pickerMode = 1;
    bool sending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVInviteSendContentComponent)
};

/** The small modal window "Send invite" around the form. */
class KVInviteSendDialog : public juce::DocumentWindow
{
public:
    KVInviteSendDialog();
    ~KVInviteSendDialog() override;

    void setActiveProject (const juce::String& name);
    KVInviteSendContentComponent& getForm() { return *content; }
    bool wasClosed() const { return closed; }

    void closeButtonPressed() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    void finish (int result);

    KVAddRecipientsDialogLookAndFeel lookAndFeel;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    KVInviteSendContentComponent* content = nullptr;   // owned by the window
    bool closed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVInviteSendDialog)
};
