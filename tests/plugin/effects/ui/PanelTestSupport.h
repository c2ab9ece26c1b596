#pragma once

// Helpers of the effect panel tests: mouse gestures on a component, and a listener that
// records what a processor tells its host (gestures and values).

#include "support/KVTestUtils.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace paneltest
{
    inline juce::MouseEvent mouse (juce::Component& c, juce::Point<float> at, juce::Point<float> downAt, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downAt, now, clicks, false };
    }

    /** Presses the component at its centre, drags by (dx, dy) in steps, and releases. */
    inline void drag (juce::Component& c, float dx, float dy)
    {
        const auto start = c.getLocalBounds().getCentre().toFloat();
        c.mouseDown (mouse (c, start, start));

        for (int step = 1; step <= 4; ++step)
            c.mouseDrag (mouse (c, start + juce::Point<float> (dx, dy) * (float) step / 4.0f, start));

        c.mouseUp (mouse (c, start + juce::Point<float> (dx, dy), start));
    }

    /** Presses and releases the component at a point of its own. */
    inline void click (juce::Component& c, juce::Point<float> at)
    {
        c.mouseDown (mouse (c, at, at));
        c.mouseUp (mouse (c, at, at));
    }

    /** Clicks the button the way the framework does (asynchronously) and waits for the click. */
    inline void clickAndWait (juce::Button& button)
    {
        struct Once : juce::Button::Listener
        {
            bool clicked = false;
            void buttonClicked (juce::Button*) override { clicked = true; }
        } once;

        button.addListener (&once);
        button.triggerClick();
        EXPECT_TRUE (kvtest::pumpUntil ([&] { return once.clicked; })) << button.getName();
        button.removeListener (&once);
    }

    /** What the host hears from a processor: "begin i", "value i", "end i", in order. */
    struct HostRecorder : public juce::AudioProcessorListener
    {
        explicit HostRecorder (juce::AudioProcessor& p) : processor (p)     { processor.addListener (this); }
        ~HostRecorder() override                                            { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.add ("value " + juce::String (index)); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.add ("begin " + juce::String (index)); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.add ("end " + juce::String (index)); }

        /** The events with each run of repeated values kept once. */
        juce::String summary() const
        {
            juce::StringArray kept;
            for (const auto& e : events)
                if (kept.isEmpty() || kept[kept.size() - 1] != e)
                    kept.add (e);
            return kept.joinIntoString (", ");
        }

        juce::AudioProcessor& processor;
        juce::StringArray events;
    };

    /** Writes the panel's picture for review; the file must come out. */
    inline bool screenshot (juce::Component& panel, const juce::String& name)
    {
        return kvtest::writeScreenshot (panel, name).existsAsFile();
    }
}
