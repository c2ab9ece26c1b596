#pragma once

// A pointer that sends mouse, wheel and key events through a top-level component's peer, the
// way the windowing system does: the framework finds the component under the pointer, counts
// double-clicks, runs mouse listeners and moves the keyboard focus as it does for a person.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvtest
{
    class PeerPointer
    {
    public:
        explicit PeerPointer (juce::Component& topLevel) : window (topLevel) {}

        void press (juce::Point<int> at, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
        {
            held = buttons;
            send (at, buttons);
        }

        /** Moves with the button held, in a few steps. */
        void dragTo (juce::Point<int> to)
        {
            const auto from = last;
            for (int step = 1; step <= 4; ++step)
                send (from + (to - from) * step / 4, held);
        }

        void release()
        {
            send (last, {});
            time += 1000;   // the next press starts a new click, never a double-click
        }

        void click (juce::Point<int> at, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
        {
            press (at, buttons);
            release();
        }

        /** Two presses at the same place within the double-click time. */
        void doubleClick (juce::Point<int> at)
        {
            press (at);
            send (last, {});
            press (at);
            release();
        }

        void wheel (juce::Point<int> at, float deltaY, float deltaX = 0.0f)
        {
            juce::MouseWheelDetails details;
            details.deltaX = deltaX;
            details.deltaY = deltaY;
            details.isReversed = false;
            details.isSmooth = false;
            details.isInertial = false;
            time += 10;
            last = at;
            peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), time, details);
        }

        /** A point of a component in the coordinates of the window the pointer works in. */
        juce::Point<int> at (juce::Component& component, juce::Point<int> local) const
        {
            return window.getLocalPoint (&component, local);
        }

        /** A key pressed and released where the keyboard focus is, as the windowing system
            delivers it. */
        void key (const juce::KeyPress& press)
        {
            peer().handleKeyPress (press);
        }

    private:
        juce::ComponentPeer& peer() const
        {
            auto* p = window.getPeer();
            jassert (p != nullptr);
            return *p;
        }

        void send (juce::Point<int> at, juce::ModifierKeys buttons)
        {
            time += 10;
            last = at;
            juce::ModifierKeys::currentModifiers = buttons;
            peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), buttons,
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        }

        juce::Component& window;
        juce::ModifierKeys held;
        juce::Point<int> last;
        juce::int64 time = juce::Time::currentTimeMillis();
    };
}
