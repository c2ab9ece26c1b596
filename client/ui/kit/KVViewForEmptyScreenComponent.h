#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What a list view lays over its area when it has nothing to show: a centred icon at one
    third of the height, a line of text under it and an action button under the text. The
    owner sets text, icon and caption and listens for the button.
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

    /** Appends the listener unless it is there already. */
    void addListener (Listener*);

    juce::TextButton& getButton() { return button; }
    juce::String getText() const  { return label.getText(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    juce::Label label { "EmptyScreenLabel", "Set text to display" };
    juce::ImageComponent icon { "EmptyScreenIcon" };
    juce::TextButton button { "EmtpyScreenButton" };
    juce::Array<Listener*> listeners;   // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVViewForEmptyScreenComponent)
};
