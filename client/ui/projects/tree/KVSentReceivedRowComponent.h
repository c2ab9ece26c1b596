#pragma once

#include "client/projects/IProjectManager.h"
#include "client/ui/kit/buttons/KVImageButtonsGroup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class KVInvite;

/**
    One row of the invitation lists: the invited project, the date, who sent it or to whom it
    went, the project's picture, for sent invitations the status, a link to the project's page,
    and the buttons the owning list gives it (accept, decline, hide for received ones).

    Accepting or declining takes the invitation out of the owning list at once and answers the
    server on a worker that has the invitation's id; when the server did not take the answer,
    the invitation is put back into the list. The list itself belongs to the invitation views,
    which reach it through the two hooks below.
*/
class KVSentReceivedRowComponent : public juce::GroupComponent,
                                   public juce::Button::Listener
{
public:
    enum ButtonsDirection { Horizontal = 0, Vertical };

    using InvitePtr = IProjectManager::InvitePtr;
    /** Takes the invitation out of (or puts it back into) the given list and refreshes it;
        set by the owner of the invitation lists. Called on the message thread, only while the
        list exists. */
    using ListHook = std::function<void (juce::ListBox& list, const InvitePtr& invite)>;
    static void setListHooks (ListHook removeFromList, ListHook restoreToList);

    KVSentReceivedRowComponent (juce::ListBox* owner, ButtonsDirection direction, bool forReceivedList);
    ~KVSentReceivedRowComponent() override;

    void setInvite (InvitePtr invite);
    KVInvite* getInvite() const { return invite.get(); }
    const InvitePtr& getInviteRecord() const { return invite; }

    void addButton (const juce::String& name, long width, long height, const juce::Image& image);

    juce::String getTitleText() const     { return titleLabel.getText(); }
    juce::String getDateText() const      { return dateLabel.getText(); }
    juce::String getPartyCaption() const  { return partyCaption; }
    juce::String getPartyName() const     { return partyName; }
    const juce::Image& getStatusIcon() const { return statusIcon; }
    juce::Label& getTitleLabel()          { return titleLabel; }
    juce::Label& getDateLabel()           { return dateLabel; }
    juce::ImageButton& getLinkButton()    { return linkButton; }
    KVImageButtonsGroup& getButtonsGroup() { return buttonsGroup; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    /** Answers the invitation on a worker; puts it back into the list when the server did
        not take the answer. */
    void answer (bool accept);
    int textStart() const;
    /** The project's picture, or the default one when none will come. */
    juce::Image shownPicture() const;

    juce::ImageButton linkButton { "linkImageButton" };
    juce::Label titleLabel { "titleLabel" }, dateLabel { "dateLabel" };
    KVImageButtonsGroup buttonsGroup;
    bool forReceivedList;
    InvitePtr invite;
    juce::Image statusIcon;
    juce::String partyCaption, partyName;
    juce::Component::SafePointer<juce::ListBox> ownerList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVSentReceivedRowComponent)
};
