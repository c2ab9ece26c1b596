#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A row or column of image buttons that report to one listener. The group draws nothing of
    its own and sizes itself round its buttons when asked.
*/
class KVImageButtonsGroup : public juce::GroupComponent
{
public:
    enum ChangeType { Row = 0, Column = 1 };

    KVImageButtonsGroup();
    ~KVImageButtonsGroup() override;

    void addButton (const juce::String& name, long width, long height, const juce::Image& image);
    void setButtonsDelegate (juce::Button::Listener*);
    void changeSizeAndBtnsPos (ChangeType);

    const juce::OwnedArray<juce::ImageButton>& getButtons() const { return buttons; }

    void paint (juce::Graphics&) override {}
    void resized() override {}

private:
    juce::OwnedArray<juce::ImageButton> buttons;
    juce::Button::Listener* delegate = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVImageButtonsGroup)
};

/** A fade over a row's end: a dark fade from the top down, or a white fade from the left. */
class KVGradientComponent : public juce::GroupComponent
{
public:
    KVGradientComponent();
    ~KVGradientComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    bool verticalFade = false;
};

/** A component filled with one colour. */
class KVFilledComponent : public juce::Component
{
public:
    explicit KVFilledComponent (juce::Colour colour);
    ~KVFilledComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    juce::Colour fillColour;
};
