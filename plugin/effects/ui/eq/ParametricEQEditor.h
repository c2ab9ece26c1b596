#pragma once

#include "plugin/effects/ui/eq/FilterControlComponent.h"
#include "plugin/effects/ui/eq/FilterControlPanel.h"
#include "plugin/effects/ui/eq/MagnitudeResponseDisplay.h"
#include "plugin/ui/kit/XYmultiNodeEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

class ParametricEQ;

/**
    The equaliser's panel, 585 x 386: the response curve behind a node per filter (x the
    frequency, y the gain), and along the bottom the high-pass controls, the tabbed controls of
    the seven middle filters and the low-pass controls. Writes go to the host as gestures;
    parameter notifications (from any thread) bring the nodes and controls in line.
*/
class ParametricEQEditor : public juce::AudioProcessorEditor,
                           public juce::AudioProcessorListener,
                           public juce::Button::Listener,
                           public XYmultiNodeEditor::Listener,
                           public FilterControlPanel::Listener,
                           public FilterControlComponent::Listener
{
public:
    explicit ParametricEQEditor (ParametricEQ* eq);
    ~ParametricEQEditor() override;

    static juce::Colour getColourForFilter (int filter);

    void resized() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override {}

    void updateAllNodes();
    void updateFilterControlComponents();
    void updateFilterControlPanel();

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void buttonClicked (juce::Button*) override {}

    void nodeMoved (XYmultiNodeEditor*, int index) override;

    void controlPanelActiveFilterNumberChanged (FilterControlPanel*, int) override;
    void controlPanelMuteButtonClicked (FilterControlPanel*, bool) override;
    void controlPanelSoloButtonClicked (FilterControlPanel*, bool) override;
    void controlPanelSliderValueChanged (FilterControlPanel*, int, double) override;
    void controlPanelSliderDragged (FilterControlPanel*, int, bool) override;
    void controlComponentMuteButtonClicked (FilterControlComponent*, bool) override;
    void controlComponentSoloButtonClicked (FilterControlComponent*, bool) override;
    void controlComponentSliderValueChanged (FilterControlComponent*, double) override;
    void controlComponentSliderDragged (FilterControlComponent*, bool) override;

    MagnitudeResponseDisplay& getDisplay()          { return display; }
    XYmultiNodeEditor& getNodeEditor()              { return nodeEditor; }
    FilterControlPanel& getControlPanel()           { return controlPanel; }
    FilterControlComponent& getHighPassComponent()  { return highPass; }
    FilterControlComponent& getLowPassComponent()   { return lowPass; }

private:
    /** Sets a filter's slot through the host (a value outside 0..1 is held at the end of the
        range). */
    void setSlot (int filter, int slot, double normalised);
    void setSwitch (int filter, int slot, bool on);
    void refreshFromProcessor();

    ParametricEQ& eq;
    MagnitudeResponseDisplay display;
    XYmultiNodeEditor nodeEditor;
    FilterControlPanel controlPanel;
    FilterControlComponent highPass, lowPass;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParametricEQEditor)
};
