#pragma once

#include "client/ui/kit/skins/CustomLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A speech-bubble menu of text buttons that belongs to an anchor component (the share menu of
    the sound-library panel). The owner places the buttons and the menu; the menu draws the
    bubble, by default upside down with its arrow at the bottom.
*/
class BobblePopupMenu : public juce::Component,
                        public juce::Button::Listener
{
public:
    enum ColourIds
    {
        bubbleColourId   = (int) 0xBAC98064u,
        itemTextColourId = 0x7E87C010
    };

    /** Throws std::invalid_argument for a null anchor. */
    BobblePopupMenu (const juce::String& name, juce::Component* anchor);
    ~BobblePopupMenu() override;

    /** An id already used by a button is ignored; an empty id becomes the menu's name followed
        by the number of items so far. */
    void addItem (const juce::String& caption, const juce::String& id);
    void setListener (juce::Button::Listener* newListener);
    void hide();

    const juce::Array<juce::TextButton*>& getButtons() const { return buttons; }
    juce::Component& getCompanion()                        { return *companion; }
    juce::Component* getAnchor() const                     { return anchor; }

    /** The x of the arrow's tip at the current width. */
    float getArrowX() const;

    void paint (juce::Graphics&) override;
    void resized() override {}
    void mouseUp (const juce::MouseEvent&) override;
    void buttonClicked (juce::Button*) override {}

    int itemPadding = 4;
    int itemTextHeight = 20;
    int margin = 0;
    int arrowOffset = 0;
    bool flipped = true;

private:
    CustomLookAndFeel look;
    juce::Array<juce::TextButton*> buttons;
    juce::Button::Listener* listener = nullptr;
    std::unique_ptr<juce::Component> companion;
    juce::Component* anchor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BobblePopupMenu)
};
