#pragma once

// The plug-in format "BuiltIn": the sampler and the built-in effects, offered to the effect
// chains like any other plug-in. A description is matched to a built-in processor by its
// identifier and uid; the plug-in manager registers this format first, so built-ins are
// created here and every other description goes on to the standard formats.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

class KorvanthellPluginFormat : public juce::AudioPluginFormat
{
public:
    static constexpr const char* formatName = "BuiltIn";

    /** With excludeInstruments, the lists hold effects only (the sampler's own effect list). */
    explicit KorvanthellPluginFormat (bool excludeInstruments = false);
    ~KorvanthellPluginFormat() override;

    /** Orders descriptions by name, naturally (numbers by value, case ignored), unless it is
        told to keep the order. */
    struct PluginSorter
    {
        bool keepOrder = false;
        int compareElements (const juce::PluginDescription* a, const juce::PluginDescription* b) const;
    };

    using Factory = std::function<std::unique_ptr<juce::AudioPluginInstance>()>;

    /** One built-in processor: its description and how it is made. */
    struct BuiltIn
    {
        std::function<juce::PluginDescription()> describe;
        Factory create;         // null, or answering null: not in this build
        bool listed;            // offered in menus
    };

    /** How the sampler is made. The sampler sits above the host code (it hosts an effect
        chain), so its side hands the format this factory when the plug-in starts; until then
        the sampler is listed but cannot be created. Called once at start-up, on the message
        thread, before any effect chain is built. */
    static void setSamplerFactory (Factory factory);

    /** The built-ins, in the order in which descriptions are matched. */
    static const std::vector<BuiltIn>& getBuiltIns();

    /** The sampler's description (the instrument the sampler processor describes itself as,
        KVVirorov::getVirorovDescription). */
    static juce::PluginDescription getSamplerDescription();

    /** A new, prepared built-in processor for the description, or null when the description
        names no built-in processor of this build. */
    static std::unique_ptr<juce::AudioPluginInstance> createBuiltIn (const juce::PluginDescription& description,
                                                                     double sampleRate, int blockSize);

    //==============================================================================
    juce::String getName() const override                                       { return formatName; }

    /** Lists the sampler and the offered effects (and the own effect bundles the plug-in
        manager knows), sorted by name. The argument is not looked at. */
    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results,
                              const juce::String& fileOrIdentifier) override;

    /** True for the identifiers of the built-in processors only: the framework's format
        manager picks the format that claims a description, and nothing on disk is ours. */
    bool fileMightContainThisPluginType (const juce::String& fileOrIdentifier) override;

    juce::String getNameOfPluginFromIdentifier (const juce::String& identifier) override { return identifier; }
    bool pluginNeedsRescanning (const juce::PluginDescription&) override       { return false; }
    bool doesPluginStillExist (const juce::PluginDescription&) override        { return true; }
    bool canScanForPlugins() const override                                     { return false; }
    bool isTrivialToScan() const override                                       { return true; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override                 { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override { return false; }

private:
    void createPluginInstance (const juce::PluginDescription& description, double sampleRate,
                               int blockSize, PluginCreationCallback callback) override;

    const bool excludeInstruments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvanthellPluginFormat)
};
