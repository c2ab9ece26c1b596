#include "plugin/host/PluginUIWindowContent.h"

#include "plugin/virorov/VirorovDescription.h"

PluginUIWindowContent::PluginUIWindowContent (juce::AudioProcessorEditor* e, juce::AudioProcessor* p,
                                              const juce::String& format, const juce::String& manufacturer,
                                              const juce::String& name, const juce::ValueTree& t)
    : editor (e), processor (p), formatName (format), manufacturerName (manufacturer), pluginName (name),
      tree (t.createCopy()),
      isSampler (name == KVVirorov::getVirorovDescription().name)
{
    initialise (false);
}

PluginUIWindowContent::~PluginUIWindowContent()
{
    PluginsManager::removePluginUIWindowContent (this);

    if (editor != nullptr)
    {
        editor->removeComponentListener (this);

        if (processor != nullptr)
            processor->editorBeingDeleted (editor.get());

        editor.reset();
    }
}

void PluginUIWindowContent::initialise (bool /*withPresetList*/)
{
    if (editor != nullptr)
    {
        // The sampler's editor takes the whole window; the other plug-ins get their preset bar
        // above the editor with the hosted plug-in windows.
        addAndMakeVisible (*editor);
        editor->setTopLeftPosition (0, 0);
        editor->addComponentListener (this);
        editor->toFront (false);
        setSize (editor->getWidth(), editor->getHeight());
    }

    addChildComponent (overlay);

    if (auto* manager = PluginsManager::getInstance())
        manager->addPluginUIWindowContent (this);
}

void PluginUIWindowContent::freezeWindow (const juce::String& text, double progress)
{
    progressShown = progress;
    overlay.setBounds (getLocalBounds());
    overlay.freeze (text, progressShown);
}

void PluginUIWindowContent::unfreezeWindow()
{
    overlay.unfreeze();
}

void PluginUIWindowContent::resized()
{
    overlay.setBounds (getLocalBounds());
}

void PluginUIWindowContent::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (&component == editor.get() && wasResized)
        setSize (editor->getRight(), editor->getBottom());
}
