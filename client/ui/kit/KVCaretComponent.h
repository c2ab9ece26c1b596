#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The text caret of the client's text fields: it blinks (380 ms on, 380 ms off) only while
    its field has the keyboard focus, and otherwise rests hidden with no timer. The framework's
    own caret keeps its blink timer for ever once it was placed, in every field that ever showed
    text, also in hidden windows: dozens of wake-ups a second of an idle client.
*/
class KVCaretComponent : public juce::CaretComponent
{
public:
    explicit KVCaretComponent (juce::Component* keyFocusOwner);

    void setCaretPosition (const juce::Rectangle<int>& characterArea) override;

    /** Whether it blinks now. */
    bool isBlinking() const { return blink.isTimerRunning(); }

    static constexpr int blinkMs = 380;

private:
    bool shouldBeShown() const;
    void tick();

    struct Blink : public juce::Timer
    {
        explicit Blink (KVCaretComponent& c) : caret (c) {}
        void timerCallback() override { caret.tick(); }
        KVCaretComponent& caret;
    };

    juce::Component* const owner;
    Blink blink { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVCaretComponent)
};
