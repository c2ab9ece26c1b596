#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/**
    The captions of a panel's controls: the words a user knows each knob, slider, switch or
    picker by. The panel paints them with its picture (under, over or beside each control), and
    each control's tooltip says the words and the control's current value ("Cutoff: 5 kHz").
    The tooltips follow the values a few times a second; controls that have gone are skipped.

    A caption is laid out in its area with the captions' font, word by word, a line as long as
    the area is wide: it is never squeezed or cut. When its words cannot be laid out in the
    area (a word wider than it, more lines than it holds) the caption does not fit, which
    getLayout tells; it is then painted as far as it goes.

    Message thread only.
*/
class ControlCaptions : private juce::Timer
{
public:
    enum class Place { below, above, right, left };

    explicit ControlCaptions (juce::Component& panel, juce::Font font = juce::Font (9.0f));
    ~ControlCaptions() override;

    /** Gives the control its caption; a control added again takes the new caption. Width 0 is
        the control's width and 3 pixels on each side for captions below or above, 60 pixels
        beside; lines 0 is two lines below, one elsewhere. The caption moves with the control. */
    void add (juce::Component& control, const juce::String& caption, Place where = Place::below,
              int width = 0, int lines = 0);

    /** Gives the control its caption in an area of the panel, as the control stands now (it
        moves with the control), with the text justified in it. */
    void addInArea (juce::Component& control, const juce::String& caption, juce::Rectangle<int> areaInPanel,
                    juce::Justification justification = juce::Justification::centredTop);

    /** The control has no caption any more (its tooltip stays as it is). */
    void remove (juce::Component& control);

    /** The tooltip tells the control's value as this gives it (by default valueText). */
    void setValueText (juce::Component& control, std::function<juce::String()> value);

    /** The tooltip names the control so (by default its caption): a short caption painted
        in a crowded panel, the parameter's full name as a host shows it in the tooltip. */
    void setTooltipName (juce::Component& control, const juce::String& name);

    /** Whether the panel paints the captions (true) or they only name the controls' tooltips,
        for controls whose names the panel's picture shows some other way. */
    void setPainted (bool shouldPaint)      { painted = shouldPaint; }
    bool isPainted() const noexcept         { return painted; }

    /** Gives every slider inside the panel that shows a parameter of the processor (the
        index parameterOf gives, -1 for none) that parameter's name as a host shows it. */
    void addParameterSliders (juce::AudioProcessor& processor, const std::function<int (const juce::Slider&)>& parameterOf,
                              Place where = Place::below);

    /** The control's caption, or empty. */
    juce::String getCaption (const juce::Component& control) const;

    /** The area of the panel where the control's caption is painted; empty for none. */
    juce::Rectangle<int> getCaptionArea (const juce::Component& control) const;

    /** A caption as it is painted: its lines, the bounds of its text in the panel as the font
        measures it, and whether it fits its area. */
    struct Layout
    {
        juce::StringArray lines;
        std::vector<juce::Rectangle<float>> lineBounds;
        juce::Rectangle<float> text;
        bool fits = true;
    };

    Layout getLayout (const juce::Component& control) const;

    /** The controls with a caption that are on screen now, in the order they were added. */
    std::vector<juce::Component*> getShownControls() const;

    const juce::Font& getFont() const noexcept          { return font; }
    juce::Component& getPanel() const noexcept          { return panel; }

    /** Paints every caption of a visible control, in the panel's coordinates. */
    void paint (juce::Graphics& g, juce::Colour colour) const;

    /** The control's value as its tooltip shows it: a slider's text, "On" or "Off" for a
        switch, a picker's item. */
    static juce::String valueText (juce::Component& control);

    /** Every tooltip made new now (the timer does it too). */
    void refreshTooltips();

    /** A host's parameter name written as words: "FilterAttackTime" becomes "Filter Attack
        Time"; a name with blanks stays as it is. */
    static juce::String words (const juce::String& name);

    /** Every set of captions whose panel is the component or lies inside it. */
    static std::vector<ControlCaptions*> within (const juce::Component& root);

private:
    struct Entry
    {
        juce::Component::SafePointer<juce::Component> control;
        juce::String caption;
        Place where;
        int width, lines;
        juce::Rectangle<int> offsetArea;     // relative to the control's top left, when not empty
        juce::Justification justification { juce::Justification::centredTop };
        std::function<juce::String()> value;
        juce::String tooltipName;
    };

    void timerCallback() override     { refreshTooltips(); }
    const Entry* find (const juce::Component&) const;
    Entry& entryFor (juce::Component&, const juce::String& caption);
    juce::Rectangle<int> controlArea (const Entry&) const;
    juce::String tooltipOf (const Entry&) const;

    juce::Component& panel;
    juce::Font font;
    bool painted = true;
    std::vector<Entry> entries;
};
