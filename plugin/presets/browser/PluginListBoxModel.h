#pragma once

// The rows of the preset browser's plug-in chooser: the known plug-ins whose names resemble the
// shown plug-in's name; choosing one lists the presets others shared for it.

#include <juce_audio_processors/juce_audio_processors.h>

class PresetList;

class PluginListBoxModel : public juce::ListBoxModel
{
public:
    PluginListBoxModel (PresetList* panel, const juce::PluginDescription* current);

    int getNumRows() override                       { return names.size(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    const juce::StringArray& getNames() const noexcept { return names; }

private:
    juce::StringArray names;
    PresetList* panel;
};
