#pragma once

// The small editor of the effects-chain host processor: a 148-pixel "FX" strip. Its right 18
// pixels open and close the list of effect slots below it (the channel pane's slot list); its
// left part shows or hides the routing window through the chain root's "editorVisible". When it
// becomes visible it asks the plug-in manager, once and 300 ms later, to connect to the desktop
// application.

#include "plugin/host/PluginsManager.h"
#include "plugin/host/ui/ChannelsList.h"
#include "plugin/host/ui/skins/MixerSkins.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class KorvanthellAudioProcessor;

class KorvanthellAudioProcessorEditor : public juce::AudioProcessorEditor,
                                        public PluginsManager::Listener,
                                        public juce::Timer
{
public:
    static constexpr int stripHeight = 25;
    static constexpr int toggleWidth = 18;
    static constexpr int connectDelayMs = 300;

    explicit KorvanthellAudioProcessorEditor (KorvanthellAudioProcessor& processor);
    ~KorvanthellAudioProcessorEditor() override;

    /** Opens or closes the slot list. */
    void showFxList();

    ChannelsList* getSlotList() const noexcept          { return slotList.get(); }
    juce::DrawableButton& getFxButton() noexcept        { return fxButton; }

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;
    void visibilityChanged() override;
    void timerCallback() override;

private:
    juce::ValueTree& chainTree;
    std::unique_ptr<ChannelsList> slotList;
    juce::DrawableButton fxButton { "FXButton", juce::DrawableButton::ImageOnButtonBackground };
    KorvanthellAudioProcessor& processor;
    juce::SharedResourcePointer<MixerFXButtonLookAndFeel> buttonSkin;
    juce::SharedResourcePointer<ChannelsButtonLookAndFeel> listSkin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvanthellAudioProcessorEditor)
};
