#pragma once

// Kept apart from the plug-in's placeholder (plugin/presets/ui/widgets): this one shows the client's
// activity indicator, which chat views repaint with themselves, in the client's colours.

#include "client/ui/kit/LoadingAnimating.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The placeholders' button: a flat blue rounded face, lighter while hovered and darker while
    pressed, whatever colour the button asks for. One instance for every placeholder. */
class EmptyScreenLookAndFeel : public juce::LookAndFeel_V2
{
public:
    ~EmptyScreenLookAndFeel() override;

    /** The shared instance, made on first use under a lock; it lives as long as the process. */
    static EmptyScreenLookAndFeel* getInstance();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
};

/**
    What a list view lays over its area when it has nothing to show, or while its data loads:
    a centred icon at one third of the height, a line of text under it and, under the text,
    either an action button or the spinning activity indicator. The owner sets text, icon and
    caption, chooses button or indicator and listens for the button.
*/
class KVViewForEmptyScreenComponent : public juce::Component,
                                      public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void emptyScreenButtonClicked (juce::Button*) = 0;
    };

    KVViewForEmptyScreenComponent();
    ~KVViewForEmptyScreenComponent() override;

    void setText (const juce::String&);
    void setButtonText (const juce::String&);
    void setCentredIcon (const juce::Image&);
    void setButtonVisible (bool);
    /** Shows the indicator and starts it turning, or hides and stops it. */
    void setAnimationVisible (bool);

    /** Appends the listener unless it is there already. */
    void addListener (Listener*);

    juce::TextButton& getButton() { return button; }
    juce::String getText() const  { return label.getText(); }
    const juce::ImageComponent& getIcon() const { return icon; }
    const juce::Label& getLabel() const { return label; }
    LoadingAnimating& getAnimation() { return *animation; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    juce::Label label { "EmptyScreenLabel", "Set text to display" };
    juce::ImageComponent icon { "EmptyScreenIcon" };
    juce::TextButton button { "EmtpyScreenButton" };
    juce::ReferenceCountedObjectPtr<LoadingAnimating> animation;
    juce::Array<Listener*> listeners;   // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVViewForEmptyScreenComponent)
};
