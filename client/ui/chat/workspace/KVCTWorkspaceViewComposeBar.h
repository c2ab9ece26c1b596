#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** One recipient chip of the compose bar: the name and a close button. */
class KVCTWVCBUserComponent : public juce::Component,
                              public juce::Button::Listener
{
public:
    explicit KVCTWVCBUserComponent (const juce::String& name);
    ~KVCTWVCBUserComponent() override;

    int getTextWidth() const { return textWidth; }
    const juce::String& getRecipientName() const { return name; }
    juce::ImageButton& getCloseButton() { return closeButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    juce::ImageButton closeButton { "closeButton" };
    juce::String name;
    int textWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVCTWVCBUserComponent)
};

/**
    The line of recipients of a new conversation, 45 pixels high between the header and the
    messages: one person's avatar and name, or one removable chip per recipient, and a plus
    button that opens the recipient picker. The recipients and chips belong to the view.
*/
class KVCTWorkspaceViewComposeBar : public juce::Component,
                                    public juce::Button::Listener
{
public:
    static constexpr int COMPOSE_HEIGHT = 45;

    KVCTWorkspaceViewComposeBar();
    ~KVCTWorkspaceViewComposeBar() override;

    void execute();
    juce::ImageButton& getPlusButton() { return plusButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    juce::ImageButton plusButton { "plusButton" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVCTWorkspaceViewComposeBar)
};
