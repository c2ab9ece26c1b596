/*
 * Lists the plug-ins whose names resemble the current one's and passes the clicked one to the
 * panel. The names are gathered once, in the constructor, so later changes in the plug-in manager
 * don't show here. Painting and clicking both use the row as an index into that list.
 */
#include "plugin/presets/browser/PluginListBoxModel.h"

#include "plugin/host/PluginsManager.h"
#include "plugin/presets/PresetsTracker.h"
#include "plugin/presets/browser/PresetList.h"

namespace
{
    const juce::Colour COLOUR_NAME { 126, 126, 126 };
    const juce::Colour COLOUR_NAME_WITH_SHARED { 59, 200, 100 };

    /** Whether the two names share a run of three characters (the longer one is searched). */
    bool resembles (const juce::String& listed, const juce::String& current)
    {
        return listed.length() >= current.length() ? splitStringWithLengthOfWord (listed, current, 3)
                                                   : splitStringWithLengthOfWord (current, listed, 3);
    }
}

PluginListBoxModel::PluginListBoxModel (PresetList* p, const juce::PluginDescription* current)
    : panel (p)
{
    auto* manager = PluginsManager::getInstanceWithoutCreating();
    // Without a current plug-in or a manager the list simply stays empty.
    if (current == nullptr || manager == nullptr)
        return;

    for (int i = 0; i < manager->getNumPlugins(); ++i)
    {
        const auto name = manager->getPluginNameAtIndex (i);
        // The current plug-in's own name is left out.
        if (name != current->name && resembles (name, current->name))
            names.add (name);
    }
}

void PluginListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int, bool)
{
    if (! juce::isPositiveAndBelow (row, names.size()))
        return;

    const auto& name = names[row];
    // Painting must not create the catalogue as a side effect; while there is none, the name gets
    // the plain colour. The query copies the matching records for each row painted.
    auto* catalogue = PresetsTracker::getInstanceWithoutCreating();
    const bool shared = catalogue != nullptr && ! catalogue->accessPresets (false, name).empty();

    g.setColour (shared ? COLOUR_NAME_WITH_SHARED : COLOUR_NAME);
    g.setFont (12.0f);
    g.drawText (name, 5, 5, width, 24, juce::Justification::centredLeft, true);
}

void PluginListBoxModel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (panel == nullptr || ! juce::isPositiveAndBelow (row, names.size()))
        return;

    // Stays null when the manager is gone, and the panel is then called with null. Otherwise
    // ownership of the description passes to the panel.
    std::unique_ptr<juce::PluginDescription> description;
    if (auto* manager = PluginsManager::getInstanceWithoutCreating())
        description = manager->descriptionForPluginForName (names[row]);

    panel->showSharedOf (std::move (description));
}
