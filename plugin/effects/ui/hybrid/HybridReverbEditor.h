#pragma once

#include "plugin/effects/ui/look/SmallTextButtonLookAndFeel.h"
#include "plugin/ui/kit/ControlCaptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class HybridReverbProcessor;

/**
    The hybrid reverb's panel: the convolution and algorithmic reverb panels side by side, the
    algorithmic reverb's preset bar above them, a bypass switch on each, three routing buttons
    (convolution then reverb, reverb then convolution, parallel) and an "EQ" button that shows
    the equaliser in a window of its own. The routing and bypass flags live in the processor.
*/
class HybridReverbEditor : public juce::AudioProcessorEditor,
                           public juce::Button::Listener,
                           public juce::AudioProcessorListener
{
public:
    /** The always-on-top window of the equaliser; closing hides it. */
    class EQPrototypeWindow : public juce::DocumentWindow
    {
    public:
        EQPrototypeWindow (juce::AudioProcessor* eqStage, juce::ValueTree& eqTree);
        void closeButtonPressed() override;
    };

    explicit HybridReverbEditor (HybridReverbProcessor& processor);
    ~HybridReverbEditor() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    /** Where the reverb's preset bar goes. */
    static juce::Rectangle<int> presetBarBounds()   { return { 8, 8, 431, 32 }; }

    /** The preset bar a processor's panel shows instead of its own (not owned). Unset, the
        panel makes the reverb stage's preset bar itself (small layout) and keeps the bar's
        shown name in the processor's state. */
    static std::function<juce::Component* (HybridReverbProcessor&)> presetBarFor;

    /** The preset bar the panel made, or null when presetBarFor gave one. */
    juce::Component* getOwnPresetBar() const noexcept             { return ownPresetBar.get(); }

    juce::AudioProcessorEditor* getStageEditor (int i) const      { return stageEditors[i]; }
    juce::Button* getRoutingButton (int i) const                  { return routingButtons[i]; }
    juce::Button* getBypassButton (int i) const                   { return bypassButtons[i]; }
    juce::Button& getEQButton()                                   { return eqButton; }
    EQPrototypeWindow* getEQWindow() const noexcept               { return eqWindow.get(); }

    static juce::Image routingPanelImage();
    static juce::Image bypassIconImage();

private:
    void configureRoutingButtonsLookAndFeel();
    void configureBypassButtonsLookAndFeel();

    HybridReverbProcessor& processor;
    juce::OwnedArray<juce::AudioProcessorEditor> stageEditors;
    juce::OwnedArray<juce::Button> routingButtons;
    juce::OwnedArray<juce::ImageButton> bypassButtons;
    std::unique_ptr<EQPrototypeWindow> eqWindow;
    std::unique_ptr<juce::Component> ownPresetBar;
    SmallTextButtonLookAndFeel buttonSkin { 12.0f };
    juce::TextButton eqButton;
    juce::Image routingPanel;
    ControlCaptions captions { *this, juce::Font ("Liberation Sans", 9.0f, juce::Font::plain) };    // over the panels
    ControlCaptions buttonTips { *this };       // the EQ button says its own word

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HybridReverbEditor)
};
