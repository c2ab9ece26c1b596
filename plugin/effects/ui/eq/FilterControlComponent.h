#pragma once

#include "plugin/effects/ui/eq/ParametricEQSkins.h"
#include "plugin/ui/kit/ControlCaptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ParametricEQ;

namespace FilterControlLook
{
    /** The captions under the strips' knobs, and their colour. */
    juce::Font captionFont();
    juce::Colour captionColour();

    /** A knob's caption and tooltip: its filter's parameter as a host names it, and the value
        as the host shows it ("Band shelf 1 Width: 1.5"). */
    void captionKnob (ControlCaptions&, juce::Slider&, ParametricEQ&, int filter, int slot);

    /** Solo and Mute's tooltips: the filter's switch as a host names it, on or off. */
    void captionStateButtons (ControlCaptions&, juce::Button& solo, juce::Button& mute, ParametricEQ&, int filter);

    /** A dark rounded face with a lighter frame, as the control strips' backgrounds show. */
    juce::Image stripBackground (int width, int height, int numKnobPlaces, int firstKnobX, int knobSpacing);

    /** Solo and Mute buttons' colours. */
    void styleStateButton (juce::TextButton&, const juce::String& text, int connectedEdges, juce::LookAndFeel&);

    /** A rotary knob without a text box, 0..1. */
    void styleKnob (juce::Slider&, juce::LookAndFeel&);
}

/** The controls of the high pass (filter 0) or the low pass (filter 8): a frequency knob and
    Solo and Mute buttons, 80 x 106. */
class FilterControlComponent : public juce::Component,
                               public juce::Button::Listener,
                               public juce::Slider::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void controlComponentMuteButtonClicked (FilterControlComponent*, bool) = 0;
        virtual void controlComponentSoloButtonClicked (FilterControlComponent*, bool) = 0;
        virtual void controlComponentSliderValueChanged (FilterControlComponent*, double) = 0;
        /** The knob's drag begins or ends (a host gesture). */
        virtual void controlComponentSliderDragged (FilterControlComponent*, bool /*started*/) {}
    };

    FilterControlComponent (ParametricEQ& eq, int filterIndex);
    ~FilterControlComponent() override;

    int getFilterIndex() const noexcept     { return filterIndex; }

    void setSlider (double value, juce::NotificationType);
    void setMute (bool on, juce::NotificationType);
    void setSolo (bool on, juce::NotificationType);

    void addListener (Listener* l)          { listeners.add (l); }
    void removeListener (Listener* l)       { listeners.remove (l); }

    void paint (juce::Graphics&) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::TextButton muteButton { "Mute button filter 0" }, soloButton { "Solo button filter 0" };
    juce::Slider knob { "High Pass Slider" };

    static juce::Image backgroundImage();

private:
    ParametricEQ& eq;
    const int filterIndex;
    juce::Image background;
    ParametricEQLookAndFeelKnob knobSkin;
    LookAndFeelButtons buttonSkin;
    juce::ListenerList<Listener> listeners;
    ControlCaptions captions { *this, FilterControlLook::captionFont() };     // the knob's, painted under it
    ControlCaptions buttonTips { *this };                                     // Solo and Mute say their words

    JUCE_DECLARE_NON_COPYABLE (FilterControlComponent)
};

