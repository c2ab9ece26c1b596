#pragma once

#include "plugin/effects/ui/eq/ParametricEQSkins.h"
#include "plugin/ui/kit/ControlCaptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ParametricEQ;

/** The controls of the seven middle filters, 232 x 106: a tab per filter, Solo and Mute, and
    frequency, curve and gain knobs for the active tab (the band stop has no gain). */
class FilterControlPanel : public juce::Component,
                           public juce::Button::Listener,
                           public juce::Slider::Listener
{
public:
    static constexpr int bandStopTab = 5;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void controlPanelActiveFilterNumberChanged (FilterControlPanel*, int) = 0;
        virtual void controlPanelMuteButtonClicked (FilterControlPanel*, bool) = 0;
        virtual void controlPanelSoloButtonClicked (FilterControlPanel*, bool) = 0;
        virtual void controlPanelSliderValueChanged (FilterControlPanel*, int, double) = 0;
        /** A knob's drag begins or ends (a host gesture). */
        virtual void controlPanelSliderDragged (FilterControlPanel*, int /*slot*/, bool /*started*/) {}
    };

    explicit FilterControlPanel (ParametricEQ& eq);
    ~FilterControlPanel() override;

    /** Makes tab k (filter k + 1) active; ignored for k < 0 or the active tab. */
    void setActiveFilterIdx (int k);
    int getActiveFilterIdx() const noexcept      { return activeFilter; }

    void setSlider (int slot, double value, juce::NotificationType);
    void setMute (bool on, juce::NotificationType);
    void setSolo (bool on, juce::NotificationType);

    void addListener (Listener* l)              { listeners.add (l); }
    void removeListener (Listener* l)           { listeners.remove (l); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::TextButton* getFilterButton (int k) const  { return filterButtons[(size_t) (k - 1)].get(); }
    juce::Slider& getKnob (int slot)                 { return knobs[slot]; }
    const ParametricEQLookAndFeelKnob& getKnobSkin() const noexcept { return knobSkin; }

    juce::TextButton soloButton { "Solo button" }, muteButton { "Mute button" };

private:
    int slotOf (const juce::Slider*) const;
    void captionControls();

    ParametricEQ& eq;
    int activeFilter = -1;
    ParametricEQLookAndFeelKnob knobSkin;
    LookAndFeelButtons buttonSkin;
    juce::Image background, backgroundTwoKnobs;
    juce::ListenerList<Listener> listeners;
    std::unique_ptr<juce::TextButton> filterButtons[7];
    juce::Slider knobs[3] { juce::Slider ("Frequency slider"), juce::Slider ("Curve slider"), juce::Slider ("Gain slider") };
    ControlCaptions captions;           // the active filter's knobs, painted under them
    ControlCaptions buttonTips;         // the tabs, Solo and Mute say their words

    JUCE_DECLARE_NON_COPYABLE (FilterControlPanel)
};
