#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The 33-pixel title bar of a conversation view: the room's title, and at its right end up
    to three square buttons ("playButton", "fileButton", "tarvoButton"), created on demand and
    then only shown or hidden. Clicks go to the view; a click on the title too.
*/
class KVCTWorkspaceViewHeaderBar : public juce::Component,
                                   public juce::Button::Listener
{
public:
    KVCTWorkspaceViewHeaderBar();
    ~KVCTWorkspaceViewHeaderBar() override;

    void enableButton (const juce::String& name, bool enable);
    void setProjectButtonImage (const juce::Image& image);
    void setLabel (const juce::String& text);
    const juce::String& getLabel() const { return labelText; }
    void execute();

    juce::ImageButton* getButton (const juce::String& name) const;
    juce::Label& getTitleLabel() { return titleLabel; }

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    std::unique_ptr<juce::ImageButton> playButton, fileButton, tarvoButton;
    juce::String labelText;
    juce::Label titleLabel { "titleLabel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVCTWorkspaceViewHeaderBar)
};
