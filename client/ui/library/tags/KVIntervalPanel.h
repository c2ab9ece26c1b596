#pragma once

#include "client/ui/kit/KVIntervalBar.h"

/**
    The tempo filter of the tags panel: a metronome switch, the range bar over 40 to 300 and
    the two values. While the switch is off the bar is disabled at the full range. The tags
    panel hears of a drag once, when it ends, and of every change made with notification.
    In edit mode (binding a tempo) the bar has one thumb and the lower value is the tempo.
*/
class KVIntervalPanel : public juce::Component,
                        public KVIntervalBar::Listener,
                        public juce::Button::Listener
{
public:
    KVIntervalPanel();
    ~KVIntervalPanel() override;

    void setEditMode (bool edit);
    bool getIsOnMode() const                { return onMode; }
    bool isInEditMode() const               { return editMode; }

    void intervalChanged (KVIntervalBar*) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    KVIntervalBar& getBar()                 { return intervalBar; }
    juce::Label& getLeftLabel()             { return leftValueLabel; }
    juce::Label& getRightLabel()            { return rightValueLabel; }
    juce::ImageButton& getSearchButton()    { return searchButton; }

    static constexpr int lowestTempo = 40;
    static constexpr int highestTempo = 300;

private:
    void resetRange();

    KVIntervalBar intervalBar;
    juce::Label leftValueLabel { "leftValueLabel" }, rightValueLabel { "rightValueLabel" };
    juce::ImageButton searchButton { "searchImageButton" };
    juce::Image searchImage;
    bool editMode = false;
    bool onMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVIntervalPanel)
};
