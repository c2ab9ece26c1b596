#pragma once

// The prelisten part of a preset row: a play button, a pause button and an activity indicator
// that follow the record's player state, and prelisten(), which plays the record's preview
// (an instrument's rendered preview when it has one) through the preview player. Preset rows
// derive from it, call prelisten from their buttonClicked and updatePlayerButtonState when
// they paint and when the record's player state changes.

#include "plugin/presets/PresetFile.h"
#include "plugin/presets/ui/widgets/LoadingAnimating.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PlayerItem : public juce::Component,
                   public juce::Button::Listener,
                   public PresetFile::Listener
{
public:
    explicit PlayerItem (const juce::String& rowName);
    ~PlayerItem() override;

    /** Plays (or resumes) the record's preview; nothing for a record that cannot play or a
        row outside a preset list. */
    void prelisten (PresetFile* record);
    void updatePlayerButtonState (PresetFile* record);

    /** Whether the row lies inside a preset list: an ancestor named "PresetList" (the list
        overrides nothing; other owners may). */
    virtual bool isInPresetList() const;

    /** The record whose preview plays no longer hears the player (its owner is going). */
    static void stopFollowingRecords();

    /** The address the player asks for a library item's storage address. */
    static juce::String mediaAddress (int mediaId);

    juce::ImageButton& getPlayButton() noexcept         { return playButton; }
    juce::ImageButton& getPauseButton() noexcept        { return pauseButton; }
    LoadingAnimating& getIndicator() noexcept           { return indicator; }

protected:
    juce::ImageButton playButton, pauseButton { "pauseImageButton" };
    LoadingAnimating indicator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayerItem)
};
