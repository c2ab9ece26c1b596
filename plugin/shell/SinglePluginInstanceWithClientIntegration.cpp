#include "plugin/shell/SinglePluginInstanceWithClientIntegration.h"

#include "plugin/host/PluginsManager.h"
#include "plugin/presets/ContactsManager.h"
#include "plugin/presets/PresetsTracker.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"

#include <exception>
#include <mutex>

template <typename ProcessorType>
SinglePluginInstanceWithClientIntegration<ProcessorType>::SinglePluginInstanceWithClientIntegration()
    : ProcessorType (true),
      fxChain ("fxChain")
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel.get());
}

template <typename ProcessorType>
SinglePluginInstanceWithClientIntegration<ProcessorType>::~SinglePluginInstanceWithClientIntegration()
{
    // The last instance takes the shared skin with it: the framework must not keep pointing at it.
    if (lookAndFeel.getReferenceCount() == 1 && &juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel.get())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

template <typename ProcessorType>
void SinglePluginInstanceWithClientIntegration<ProcessorType>::callOnMessageThread (const std::function<void()>& function)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        function();
        return;
    }

    struct Call
    {
        const std::function<void()>& function;
        std::exception_ptr error;
    } call { function, nullptr };

    juce::MessageManager::getInstance()->callFunctionOnMessageThread ([] (void* data) -> void*
    {
        auto& c = *static_cast<Call*> (data);

        try         { c.function(); }
        catch (...) { c.error = std::current_exception(); }

        return nullptr;
    }, &call);

    if (call.error != nullptr)
        std::rethrow_exception (call.error);
}

template <typename ProcessorType>
void SinglePluginInstanceWithClientIntegration<ProcessorType>::prepareToPlay (double sampleRate, int blockSize)
{
    callOnMessageThread ([&] { ProcessorType::prepareToPlay (sampleRate, blockSize); });
}

template <typename ProcessorType>
void SinglePluginInstanceWithClientIntegration<ProcessorType>::releaseResources()
{
    callOnMessageThread ([&] { ProcessorType::releaseResources(); });
}

template <typename ProcessorType>
void SinglePluginInstanceWithClientIntegration<ProcessorType>::getStateInformation (juce::MemoryBlock& destination)
{
    callOnMessageThread ([&] { ProcessorType::getStateInformation (destination); });
}

template <typename ProcessorType>
void SinglePluginInstanceWithClientIntegration<ProcessorType>::setStateInformation (const void* data, int sizeInBytes)
{
    callOnMessageThread ([&] { ProcessorType::setStateInformation (data, sizeInBytes); });
}

template <typename ProcessorType>
juce::AudioProcessorEditor* SinglePluginInstanceWithClientIntegration<ProcessorType>::createEditor()
{
    return new Editor (*this, ProcessorType::createEditor());
}

//==============================================================================
template <typename ProcessorType>
SinglePluginInstanceWithClientIntegration<ProcessorType>::Editor::Editor (SinglePluginInstanceWithClientIntegration& o,
                                                                          juce::AudioProcessorEditor* processorEditor)
    : juce::AudioProcessorEditor (o), owner (o)
{
    setName ("AudioPluginInstanceEditor");

    const auto description = ProcessorType::getPluginDescription();
    content = std::make_unique<PluginUIWindowContent> (processorEditor, &owner, description.pluginFormatName,
                                                       description.manufacturerName, description.name, owner.fxChain);

    addAndMakeVisible (*content);
    content->addComponentListener (this);
    setBounds (content->getBounds());
    screenWatcher = std::make_unique<ScreenWatcher> (*this);
}

template <typename ProcessorType>
SinglePluginInstanceWithClientIntegration<ProcessorType>::Editor::~Editor()
{
    screenWatcher.reset();
    content->removeComponentListener (this);
    content.reset();
    stopTimer();
}

template <typename ProcessorType>
void SinglePluginInstanceWithClientIntegration<ProcessorType>::Editor::loadAudio (std::shared_ptr<PresetFile> record)
{
    if (auto* editor = dynamic_cast<KVVirorov::SamplerEditor*> (content->getEditor()))
        editor->loadAudio (std::move (record));
}

template <typename ProcessorType>
void SinglePluginInstanceWithClientIntegration<ProcessorType>::Editor::updateSoundProperties()
{
    if (auto* editor = dynamic_cast<KVVirorov::SamplerEditor*> (content->getEditor()))
        editor->updateSoundProperties();
}

template <typename ProcessorType>
void SinglePluginInstanceWithClientIntegration<ProcessorType>::Editor::showingChanged()
{
    // A host may make the editor long before it puts its window on screen, and may take it off
    // and back: the settle time starts each time the editor comes on screen.
    const bool showing = isShowing();
    if (showing == wasShowing)
        return;

    wasShowing = showing;
    if (showing)
        startTimer (linkDelayMs);
    else
        stopTimer();
}

template <typename ProcessorType>
void SinglePluginInstanceWithClientIntegration<ProcessorType>::Editor::timerCallback()
{
    stopTimer();

    // Gone from the screen within the settle time: the next arrival starts it again.
    if (! isShowing())
        return;

    // A tiny size and back makes the host lay its window out again around the editor. Not an
    // empty one: a host hands the size on to its X window, and X refuses a size of 0 (the
    // framework's own hosting ends the host program on that error).
    setBounds (0, 0, 1, 1);
    setBounds (content->getBounds());

    if (auto* manager = PluginsManager::getInstance())
    {
        // The catalogue and the contacts take the link's first records (presets, kits, tags,
        // contacts): they exist before the connection does, so none of those is dropped.
        PresetsTracker::getInstance();
        ContactsManager::getInstance();

        manager->addPluginUIWindowContent (content.get());
        manager->connectClientAsync (false);
    }
}

template <typename ProcessorType>
void SinglePluginInstanceWithClientIntegration<ProcessorType>::Editor::componentMovedOrResized (juce::Component& component,
                                                                                               bool, bool wasResized)
{
    if (&component == content.get() && wasResized)
        setBounds (content->getBounds());
}

template <typename ProcessorType>
void SinglePluginInstanceWithClientIntegration<ProcessorType>::Editor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (getLocalBounds());
}

template class SinglePluginInstanceWithClientIntegration<KVVirorov::VirorovAudioProcessor>;

//==============================================================================
juce::AudioProcessor* createLumriVirorovProcessor()
{
    // Effect chains inside the plug-in may hold a sampler of their own.
    static std::once_flag registered;
    std::call_once (registered, [] { KVVirorov::VirorovAudioProcessor::registerWithBuiltInFormat(); });

    // The processor makes components, timers and value-tree listeners that the message thread
    // serves: they are made there.
    LumriVirorovProcessor* processor = nullptr;
    LumriVirorovProcessor::callOnMessageThread ([&] { processor = new LumriVirorovProcessor(); });
    return processor;
}
