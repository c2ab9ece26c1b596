/*
 * Holds a plug-in's editor together with a preset bar and an overlay that can be shown above both.
 * The editor's size leads: when it changes, or when the preset list is toggled, the content
 * resizes itself, and resized() then stretches the bar and the overlay over the whole area. Each
 * content is registered with the plug-in manager from init() until its destructor.
 */
#include "plugin/host/PluginUIWindowContent.h"

#include "plugin/presets/PluginPresetFiles.h"
#include "plugin/virorov/VirorovDescription.h"

namespace
{
    bool isSamplerName (const juce::String& name)
    {
        return name == KVVirorov::getVirorovDescription().name;
    }

    // Falls back to the generic editor when the plug-in supplies none; only a null processor gives
    // no editor at all. createEditorIfNeeded() returns an editor that is already active, so two
    // contents must not ask for the same processor's own editor, as both would then own it.
    juce::AudioProcessorEditor* editorFor (juce::AudioProcessor* processor, bool useGenericEditor)
    {
        if (processor == nullptr)
            return nullptr;

        juce::AudioProcessorEditor* made = useGenericEditor ? nullptr : processor->createEditorIfNeeded();
        return made != nullptr ? made : new juce::GenericAudioProcessorEditor (*processor);
    }
}

// Works on the caller's chain tree, so property changes made through it show up in the chain.
PluginUIWindowContent::PluginUIWindowContent (juce::AudioProcessor* p, const juce::String& format,
                                              const juce::String& manufacturer, const juce::String& name,
                                              juce::ValueTree& t, bool useGenericEditor)
    : editor (editorFor (p, useGenericEditor)), processor (p), formatName (format), manufacturerName (manufacturer),
      pluginName (name), tree (t), isSampler (isSamplerName (name))
{
    init (true);
}

// Takes ownership of an editor that is already made. The tree is a deep copy, so changes made here
// do not reach the caller's tree.
PluginUIWindowContent::PluginUIWindowContent (juce::AudioProcessorEditor* e, juce::AudioProcessor* p,
                                              const juce::String& format, const juce::String& manufacturer,
                                              const juce::String& name, const juce::ValueTree& t)
    : editor (e), processor (p), formatName (format), manufacturerName (manufacturer), pluginName (name),
      tree (t.createCopy()), isSampler (isSamplerName (name))
{
    init (false);
}

PluginUIWindowContent::~PluginUIWindowContent()
{
    PluginsManager::removePluginUIWindowContent (this);

    if (editor != nullptr)
    {
        editor->removeComponentListener (this);

        // The processor keeps a pointer to its active editor and has to drop it before the editor
        // is deleted below.
        if (processor != nullptr)
            processor->editorBeingDeleted (editor.get());
    }

    removeChildComponent (&overlay);
    editor.reset();
    presetBar.reset();
}

// Without an editor there is no preset bar either, but the overlay is still added and the content
// still registered, so the destructor can undo the same steps in every case.
void PluginUIWindowContent::init (bool presetBarFlag)
{
    if (editor != nullptr)
    {
        if (isSampler)
        {
            editor->setTopLeftPosition (0, 0);
        }
        else
        {
            // The sampler gets no bar, which the other methods recognise by presetBar being null.
            // Passing this as the button listener is what brings the bar's clicks to
            // buttonClicked().
            const auto presets = PluginPresetFiles::getPresetListForPlugin (formatName, manufacturerName, pluginName);
            presetBar = std::make_unique<PluginPresetManager> (processor, presets, pluginName,
                                                               static_cast<juce::Button::Listener*> (this), presetBarFlag,
                                                               editor->getWidth(), &tree);
            addAndMakeVisible (*presetBar);
            editor->setTopLeftPosition (1, presetBar->getTopBarHeight() + 2);
        }

        editor->addComponentListener (this);
        editor->toFront (false);
        // The listener reports only later changes, so the first fit has to be made by hand.
        fitToEditor();
        addAndMakeVisible (*editor);
    }

    // Added after the bar and the editor so that it lies above them, and hidden until
    // freezeWindow() needs it.
    addChildComponent (overlay);

    if (presetBar != nullptr && presetBar->getBottomBarHeight() != 0)
        presetBar->presetListSetVisible (true);

    if (auto* manager = PluginsManager::getInstance())
        manager->addPluginUIWindowContent (this);
}

void PluginUIWindowContent::fitToEditor()
{
    if (editor == nullptr)
        return;

    if (presetBar == nullptr)
    {
        // The editor sits at 0, 0 in this case, so its right and bottom edges are its width and
        // height.
        setSize (editor->getRight(), editor->getBottom());
        return;
    }

    // The list beside the editor widens the window; without it the list would cover the
    // editor's right part, which it pushed aside.
    const int extra = presetBar->isListVisible() ? presetListExtraWidth : 0;
    // With a 600 x 400 editor, bars of 50 and 30 and an extra width of 200, the content becomes
    // 800 x 480, or 600 x 480 with the list hidden.
    setSize (extra + editor->getWidth(),
             editor->getHeight() + presetBar->getTopBarHeight() + presetBar->getBottomBarHeight());
}

void PluginUIWindowContent::setPresetSideBarListVisible (bool visible)
{
    if (presetBar != nullptr)
        presetBar->presetListSetVisible (visible);
}

void PluginUIWindowContent::setFreezContent (bool freeze, const juce::String& message, double progress)
{
    if (freeze)
        freezeWindow (message, progress);
    else
        unfreezeWindow();
}

void PluginUIWindowContent::freezeWindow (const juce::String& text, double progress)
{
    progressShown = progress;
    // Brings the overlay to the current size before it appears.
    resized();
    overlay.freeze (text, progressShown);
}

void PluginUIWindowContent::unfreezeWindow()
{
    overlay.unfreeze();
}

// The editor is left out on purpose: its size determines this one, and setting it here would call
// back through componentMovedOrResized().
void PluginUIWindowContent::resized()
{
    if (presetBar != nullptr)
        presetBar->setBounds (getLocalBounds());

    overlay.setBounds (getLocalBounds());
}

void PluginUIWindowContent::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colours::black);
    g.drawHorizontalLine (54, 0.0f, (float) getWidth());
}

void PluginUIWindowContent::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    // Moves are ignored, since the content's size depends only on the editor's size and the bar.
    if (&component == editor.get() && wasResized)
        fitToEditor();
}

void PluginUIWindowContent::buttonClicked (juce::Button* button)
{
    // The button is recognised by its component name, so renaming it in the bar would make the
    // click do nothing here.
    if (presetBar == nullptr || editor == nullptr || button == nullptr
        || button->getName() != "showHidePresetsImageButton")
        return;

    // Uses the list's visibility as it stands when the click arrives, with the same sum as
    // fitToEditor().
    const int extra = presetBar->isListVisible() ? presetListExtraWidth : 0;
    presetBar->setSize (extra + editor->getWidth(), getHeight());
    setSize (extra + editor->getWidth(),
             editor->getHeight() + presetBar->getTopBarHeight() + presetBar->getBottomBarHeight());
}
