#pragma once

// Kept apart from the client's placeholder (client/ui/kit): this one shows the plug-in's own
// timer-driven, tinted indicator in the plug-in's colours.

// The plug-in's empty-list placeholder: a centred icon at a third of the height, a line of text
// under it and, under the text, an action button or the plug-in's spinning activity indicator.
// The owner sets text, icon and caption, chooses button or indicator and listens for the button.

#include "plugin/presets/ui/widgets/LoadingAnimating.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The placeholders' button: a flat blue rounded face, lighter while hovered and darker while
    pressed. The placeholders share one instance, which goes with the last of them. */
class EmptyScreenLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
};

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

    void setText (const juce::String& text)             { label.setText (text, juce::dontSendNotification); }
    void setButtonText (const juce::String& text)       { button.setButtonText (text); }
    void setCentredIcon (const juce::Image& image)      { icon.setImage (image); resized(); }
    void setButtonVisible (bool visible)                { button.setVisible (visible); }
    /** Shows the indicator (it turns while visible), or hides it. */
    void setAnimationVisible (bool visible)             { animation.setVisible (visible); }

    /** Appends the listener unless it is there already. */
    void addListener (Listener*);
    void removeListener (Listener* listener)            { listeners.removeFirstMatchingValue (listener); }

    juce::TextButton& getButton()                       { return button; }
    juce::String getText() const                        { return label.getText(); }
    const juce::ImageComponent& getIcon() const         { return icon; }
    const juce::Label& getLabel() const                 { return label; }
    LoadingAnimating& getAnimation()                    { return animation; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    juce::SharedResourcePointer<EmptyScreenLookAndFeel> buttonSkin;
    juce::Label label { "EmptyScreenLabel", "Set text to display" };
    juce::ImageComponent icon { "EmptyScreenIcon" };
    juce::TextButton button { "EmtpyScreenButton" };
    LoadingAnimating animation;
    juce::Array<Listener*> listeners;   // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVViewForEmptyScreenComponent)
};
