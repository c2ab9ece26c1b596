#pragma once

#include "client/ui/kit/buttons/KVTextIconButton.h"
#include "client/ui/kit/containers/KVMultilinedLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KVTip;
class KVTipsManager;

/** The content of a tip's call-out: title, text, and "Stop tips", "Next" and "Done". */
class KVTipContentComponent : public juce::Component,
                              public juce::Button::Listener
{
public:
    KVTipContentComponent (KVTipsManager& manager, const KVTip& tip);
    ~KVTipContentComponent() override;

    void buttonClicked (juce::Button*) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    /** Title, buttons and text at the current width, with the margins. */
    void updateHeight();

    static constexpr int margin = 13, buttonHeight = 28;

private:
    void dismissPopup();
    /** The height of the text's lines as the label lays them out at that width. */
    int laidOutTextHeight (int width);

    KVTipsManager& manager;
    juce::Label titleLabel { "titleLabel" };
    KVMultilinedLabel text;
    juce::Viewport textViewport { "tipTextViewport" };
    KVTextIconButton stopButton { "stopTipsButton", {}, "Stop tips", true };
    juce::TextButton nextButton { "nextTextButton" }, doneButton { "doneTextButton" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTipContentComponent)
};
