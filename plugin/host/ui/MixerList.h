#pragma once

// The MIXER pane: one channel strip per slot of the effect chain, in chain order, and an
// "Output" strip for the whole chain. Gain, pan, solo and mute are the slots' properties in the
// "fxChain" tree; the pane writes them and the graph applies them. Solo and mute have no audio
// path of their own: they become the slots' "bypass" flags. The meters read the levels that the
// graph's nodes publish, on the pane's 30 ms timer.
//
// Solo and mute go through MixerSoloMute, which keeps them apart from the user's own bypass.

#include "plugin/host/ui/MixerSoloMute.h"
#include "plugin/host/ui/skins/MixerSkins.h"
#include "plugin/ui/kit/Meters.h"
#include "plugin/ui/kit/ValueSliders.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

class FilterGraph;

class MixerPlate : public juce::Component,
                   public juce::Slider::Listener,
                   public juce::Button::Listener
{
public:
    /** The Output strip's uid: the graph's audio output node. */
    static constexpr int outputUid = 101;
    static constexpr double maxGain = 3.981071705534973;     // +12 dB

    static juce::Font FONT_MIXER_PLATE();
    static inline const juce::Colour COLOUR_MIXER_PLATE_BG     { 131, 131, 131 };
    static inline const juce::Colour COLOUR_MIXER_PLATE_BORDER { 74, 74, 74 };
    static inline const juce::Colour COLOUR_MIXER_PLATE_TEXT   { 255, 255, 255 };

    explicit MixerPlate (juce::ValueTree chainTree);
    ~MixerPlate() override;

    /** Re-reads the strip's slot. */
    void update();

    void setUid (int newUid) noexcept               { uid = newUid; }
    int getUid() const noexcept                     { return uid; }
    const juce::String& getPlateName() const        { return name; }
    bool isOutput() const noexcept                  { return uid == outputUid; }

    BalanceSlider& getPanKnob() noexcept            { return panKnob; }
    DecibelSlider& getGainFader() noexcept          { return gainFader; }
    juce::TextButton& getSoloButton() noexcept      { return soloButton; }
    juce::TextButton& getMuteButton() noexcept      { return muteButton; }
    AbstractMeter& getMeter (int channel)           { return *meters[channel]; }
    MeterComponent& getMeterView (int channel)      { return channel == 0 ? leftMeterView : rightMeterView; }

    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::ValueTree chainTree;
    int uid = -1;
    juce::String name;
    MixerGainSliderLookAndFeel faderSkin;
    BalanceSlider panKnob;
    DecibelSlider gainFader;
    MeterComponent leftMeterView, rightMeterView;
    juce::OwnedArray<AbstractMeter> meters;
    juce::TextButton soloButton { "S" }, muteButton { "M" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerPlate)
};

class MixerList : public juce::Component,
                  public juce::ValueTree::Listener,
                  public juce::Timer
{
public:
    MixerList (juce::ValueTree chainTree, int stripWidth, int height, bool instrumentSwitch);
    ~MixerList() override;

    /** Appends a strip. */
    MixerPlate* addSlot();

    void refreshFromTree();

    /** The add-plug-in menu for the strip (asynchronous). */
    void showPluginMenu (juce::Component* strip);

    int getNumStrips() const noexcept               { return strips.size(); }
    MixerPlate* getStrip (int index) const          { return strips[index]; }
    juce::Viewport& getViewport() noexcept          { return viewport; }

    /** The graph whose meters the strips show: the parent document's, while it has a canvas. */
    FilterGraph* getShownGraph() const;

    void timerCallback() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override        { refreshFromTree(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override                 { refreshFromTree(); }
    void valueTreeParentChanged (juce::ValueTree&) override                               {}

private:
    MixerPlate* firstStripWithUid (int uid) const;

    juce::ValueTree chainTree;
    juce::OwnedArray<MixerPlate> strips;
    juce::Component content;
    juce::Viewport viewport { "Mixer list viewport" };
    const bool instrumentSwitch;
    const int stripWidth;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerList)
};
