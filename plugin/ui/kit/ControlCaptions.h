#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/**
    The captions of a panel's controls: the words a user knows each knob, slider, switch or
    picker by. The panel paints them with its picture (under or beside each control), and each
    control's tooltip says the words and the control's current value ("Cutoff: 5 kHz"). The
    tooltips follow the values a few times a second; controls that have gone are skipped.

    Message thread only.
*/
class ControlCaptions : private juce::Timer
{
public:
    enum class Place { below, above, right };

    explicit ControlCaptions (juce::Component& panel);
    ~ControlCaptions() override;

    /** Gives the control its caption; a control added again takes the new caption. */
    void add (juce::Component& control, const juce::String& caption, Place where = Place::below);

    /** Gives every slider inside the panel that shows a parameter of the processor (the
        index parameterOf gives, -1 for none) that parameter's name as a host shows it. */
    void addParameterSliders (juce::AudioProcessor& processor, const std::function<int (const juce::Slider&)>& parameterOf,
                              Place where = Place::below);

    /** The control's caption, or empty. */
    juce::String getCaption (const juce::Component& control) const;

    /** The area of the panel where the control's caption is painted; empty for none. */
    juce::Rectangle<int> getCaptionArea (const juce::Component& control) const;

    /** Paints every caption of a visible control, in the panel's coordinates. */
    void paint (juce::Graphics& g, const juce::Font& font, juce::Colour colour) const;

    /** The control's value as its tooltip shows it: a slider's text, "On" or "Off" for a
        switch, a picker's item. */
    static juce::String valueText (juce::Component& control);

    /** Every tooltip made new now (the timer does it too). */
    void refreshTooltips();

    /** A host's parameter name written as words: "FilterAttackTime" becomes "Filter Attack
        Time"; a name with blanks stays as it is. */
    static juce::String words (const juce::String& name);

private:
    struct Entry
    {
        juce::Component::SafePointer<juce::Component> control;
        juce::String caption;
        Place where;
    };

    void timerCallback() override     { refreshTooltips(); }
    const Entry* find (const juce::Component&) const;

    juce::Component& panel;
    std::vector<Entry> entries;
};
