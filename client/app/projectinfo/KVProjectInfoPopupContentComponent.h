#pragma once

#include "client/model/records/KorvanthellProject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <utility>
#include <vector>

class KVChatTabWorkspaceView;
class KVUser;

/** Whoever can open a private chat with a user. */
class OpenChatInteface
{
public:
    virtual ~OpenChatInteface() = default;
    virtual void openChat (KVUser* user) = 0;
};

class KVProjectsContributorsListBox;

/**
    One member row of the contributors list: paints nothing of its own (the list paints the
    row) and carries the open-chat button, shown for everyone but the logged-in user.
*/
class KVProjectsContributorsListBoxComponent : public juce::GroupComponent,
                                               private juce::Button::Listener
{
public:
    KVProjectsContributorsListBoxComponent (KVUser* user, KVProjectsContributorsListBox* list);
    ~KVProjectsContributorsListBoxComponent() override;

    KVUser* getUser() const                     { return user; }
    juce::ImageButton& getChatButton()          { return chatButton; }

    void paint (juce::Graphics&) override {}
    void resized() override;

    /** The 13 x 13 speech-bubble icon of the chat button. */
    static juce::Image openChatIcon();

private:
    void buttonClicked (juce::Button*) override;

    KVUser* user;
    KVProjectsContributorsListBox* list;
    juce::ImageButton chatButton;
};

/** The members of a project, 32 pixels a row: avatar, name and a chat button. */
class KVProjectsContributorsListBox : public juce::ListBox,
                                      public juce::ListBoxModel,
                                      public juce::ActionListener,
                                      public OpenChatInteface
{
public:
    using Contributors = std::vector<std::pair<KVUser*, juce::String>>;

    /** Shows `contributors`, which must outlive the list; chat requests go to `chatOpener`. */
    KVProjectsContributorsListBox (Contributors& contributors, OpenChatInteface* chatOpener);
    ~KVProjectsContributorsListBox() override;

    void openChat (KVUser* user) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void actionListenerCallback (const juce::String& message) override;

private:
    Contributors& contributors;
    OpenChatInteface* chatOpener;
    juce::Font font;
};

/**
    The small popup about the project of a conversation: owner, creation and modification
    dates, and its members, each (but the user) with a button that opens a private chat.
    The texts are fixed when it is made; painting follows the project service.
*/
class KVProjectInfoPopupContentComponent : public juce::Component,
                                           public juce::ActionListener,
                                           public OpenChatInteface
{
public:
    KVProjectInfoPopupContentComponent (long long projectId, KVChatTabWorkspaceView* view);
    ~KVProjectInfoPopupContentComponent() override;

    void openChat (KVUser* user) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    KVProjectsContributorsListBox* getContributorsList() const { return contributorsListBox.get(); }

    /** Opens the popup of a project pointing at `area` (in the view's top-level window), in a
        white call-out that owns it; null when the project service does not know the project. */
    static juce::Component* open (long long projectId, KVChatTabWorkspaceView& view, juce::Rectangle<int> area);

private:
    juce::Label& makeLabel (const juce::String& id, const juce::String& text, bool bold, juce::Justification);

    long long projectId;
    std::shared_ptr<KorvanthellProject> project;
    juce::Component::SafePointer<KVChatTabWorkspaceView> workspaceView;   // may go before the popup
    juce::OwnedArray<juce::Label> labels;
    juce::Label* ownerLabelLabel = nullptr;
    juce::Label* ownerLabel = nullptr;
    juce::Label* createDateLabelLabel = nullptr;
    juce::Label* createDateLabel = nullptr;
    juce::Label* modifyDateLabelLabel = nullptr;
    juce::Label* modifyDateLabel = nullptr;
    juce::Label* memberDateLabel = nullptr;
    KVProjectsContributorsListBox::Contributors contributors;
    std::unique_ptr<KVProjectsContributorsListBox> contributorsListBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVProjectInfoPopupContentComponent)
};
