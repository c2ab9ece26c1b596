#pragma once

#include "client/model/records/KVConversation.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One conversation of the chat side menu: its avatar disc and title, bold while selected. */
class KVLWMenuForMessagesButton : public juce::Button,
                                  public juce::ActionListener
{
public:
    KVLWMenuForMessagesButton (const juce::String& name, const KVConversation& conversation);
    ~KVLWMenuForMessagesButton() override;

    void setSelected (bool shouldBeSelected);
    bool isSelected() const                     { return selected; }
    const KVConversation& getConversation() const { return conversation; }
    juce::String getTitle() const               { return title; }
    const juce::Image& getAvatar() const        { return avatar; }

    /** The title and avatar of a conversation as its button shows them. */
    void getTitleAndAva();

    void actionListenerCallback (const juce::String& message) override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    void resized() override {}

private:
    KVConversation conversation;
    juce::String title;
    juce::Image avatar;
    bool selected = false;
};

/**
    The chat side menu over the launch window's tab column: "< Back", and the conversations in
    two lists, "RECENTS" and "PROJECTS" (newest first, at most ten each), split by a movable
    divider. The conversation views fill it; the tabbed panel hides it.
*/
class KVLWMenuForMessagesComponent : public juce::Component,
                                     public juce::Button::Listener
{
public:
    static constexpr int rowHeight = 30;
    static constexpr int maxButtons = 10;

    /** The menu, made on first use on the message thread. */
    static KVLWMenuForMessagesComponent* getInstance();
    static KVLWMenuForMessagesComponent* getInstanceWithoutCreating()  { return instance; }
    static void deleteInstance();

    ~KVLWMenuForMessagesComponent() override;

    /** Selects the conversation's button, adding it at the front of its list when missing. */
    KVLWMenuForMessagesButton* addButton (const KVConversation& conversation);
    /** Asks the panel to hide the menu and deselects the selected button. */
    void hide();

    const juce::OwnedArray<KVLWMenuForMessagesButton>& getRecents() const  { return recents; }
    const juce::OwnedArray<KVLWMenuForMessagesButton>& getProjects() const { return projects; }
    KVLWMenuForMessagesButton* getSelectedButton() const                   { return selectedButton; }

    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void childBoundsChanged (juce::Component* group) override;

    /** The panel that holds it, set by the panel. */
    juce::Component* panel = nullptr;

private:
    KVLWMenuForMessagesComponent();

    struct Group
    {
        juce::Component component;
        juce::Label label;
        juce::Viewport viewport;
        juce::Component container;
    };

    void setUpGroup (Group&, const juce::String& prefix, const juce::String& text);
    void layOutGroup (Group&, juce::OwnedArray<KVLWMenuForMessagesButton>&);

    static KVLWMenuForMessagesComponent* instance;

    juce::OwnedArray<KVLWMenuForMessagesButton> recents, projects;
    KVLWMenuForMessagesButton* selectedButton = nullptr;
    juce::TextButton backButton { "backButton" };
    Group recentsGroup, projectsGroup;
    juce::StretchableLayoutManager layout;
    juce::StretchableLayoutResizerBar divider { &layout, 2, false };
};
