#pragma once

// The strip under the preset browser's tags: how many presets are listed, the minimum-rating
// stars, and a box for a filter button that the browser owns.

#include "plugin/presets/KVRatingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SearchRatingComponent : public juce::Component
{
public:
    /** The outside button is not owned; null leaves the third box empty. */
    explicit SearchRatingComponent (juce::Button* outsideButton);
    ~SearchRatingComponent() override;

    void setNumPresets (int number);
    int getNumPresets() const noexcept                  { return numPresets; }
    KVRatingComponent& getRating() noexcept             { return rating; }
    const KVRatingComponent& getRating() const noexcept { return rating; }

    /** The three boxes' areas for the current width. */
    juce::Rectangle<float> getBox (int index) const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    KVRatingComponent rating;
    juce::Button* outsideButton = nullptr;
    int numPresets = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SearchRatingComponent)
};
