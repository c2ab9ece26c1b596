/*
 * Checks how the host finds, makes and lists its built-in processors. Each description is fed back
 * into the static createBuiltIn, directly or through the host's format manager, and the instance
 * or null that comes back is examined. The sampler depends on a factory held as static state, so
 * whether it can be made depends on what was registered earlier in the process, while listing it
 * needs no factory.
 */
#include "HostTestSupport.h"

#include "plugin/host/KorvanthellPluginFormat.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KorvanthellPluginFormatTestFile
{

using namespace kvtest;

TEST (KorvanthellPluginFormat, CreatesEachBuiltInEffectPreparedFromItsDescription)
{
    struct Case { const char* name; const char* identifier; int uid; };

    for (const auto& c : { Case { "Delay", "IntDl", 3 }, Case { "Analogue Filter", "IntAnalLP", 9 },
                           Case { "Reverb", "IntRv", 5 } })
    {
        // The begin and end iterators come from separate getBuiltIns() calls, so this relies on
        // each call returning a reference to the same container.
        const auto it = std::find_if (KorvanthellPluginFormat::getBuiltIns().begin(), KorvanthellPluginFormat::getBuiltIns().end(),
                                      [&] (const auto& b) { return b.describe().name == c.name; });
        ASSERT_NE (it, KorvanthellPluginFormat::getBuiltIns().end()) << c.name;

        const auto description = it->describe();
        EXPECT_EQ (description.fileOrIdentifier, c.identifier);
        EXPECT_EQ (description.uniqueId, c.uid);
        EXPECT_EQ (description.pluginFormatName, "BuiltIn");
        EXPECT_FALSE (description.isInstrument);

        // Nothing here calls prepareToPlay, so the rate, block size and stereo layout checked
        // below must already be set by createBuiltIn. It is given 48000 and 256 so that a fixed
        // 44100 or 512 would show up.
        const auto instance = KorvanthellPluginFormat::createBuiltIn (description, 48000.0, 256);
        ASSERT_NE (instance, nullptr) << c.name;
        EXPECT_EQ (instance->getName(), c.name);
        EXPECT_EQ (instance->getSampleRate(), 48000.0);
        EXPECT_EQ (instance->getBlockSize(), 256);
        EXPECT_EQ (instance->getTotalNumInputChannels(), 2);
        EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);

        // Matching is by identifier and uid only.
        auto renamed = description;
        renamed.name = "Something else";
        EXPECT_NE (KorvanthellPluginFormat::createBuiltIn (renamed, 44100.0, 512), nullptr) << c.name;
        auto otherUid = description;
        // The identifier still matches and only the uid differs, for example 103 instead of 3 for
        // the delay, so a match on the identifier alone would fail here.
        otherUid.uniqueId += 100;
        EXPECT_EQ (KorvanthellPluginFormat::createBuiltIn (otherUid, 44100.0, 512), nullptr) << c.name;
    }
}

TEST (KorvanthellPluginFormat, OtherDescriptionsGoOnToTheOtherFormats)
{
    HostSandbox sandbox;
    auto& formats = sandbox.manager->getFormatManager();

    // Another maker's plug-in is not ours, whatever it is called.
    auto foreign = testPlugin ("Delay", 0.5f);
    EXPECT_EQ (KorvanthellPluginFormat::createBuiltIn (foreign, 44100.0, 512), nullptr);
    juce::String error;
    auto created = formats.createPluginInstance (foreign, 44100.0, 512, error);
    ASSERT_NE (created, nullptr) << error;
    // The cast tells the two apart, since the foreign description shares the name "Delay" with a
    // built-in effect.
    EXPECT_NE (dynamic_cast<TestPlugin*> (created.get()), nullptr);

    // The manager picks the built-in format for a built-in's description.
    const auto delay = sandbox.manager->descriptionForPluginForName ("Delay");
    auto builtIn = formats.createPluginInstance (*delay, 44100.0, 512, error);
    ASSERT_NE (builtIn, nullptr) << error;
    EXPECT_EQ (builtIn->getName(), "Delay");

    // The sampler is listed and made like the effects.
    auto sampler = KorvanthellPluginFormat::createBuiltIn (KorvanthellPluginFormat::getSamplerDescription(), 44100.0, 512);
    ASSERT_NE (sampler, nullptr);
    EXPECT_EQ (sampler->getName(), "Lumri Virorov");

    KorvanthellPluginFormat format;
    // A built-in is known by its bare identifier, so a path to a plug-in file must be turned down.
    // There is nothing on disk to look for: scanning is off, the search path is empty, and even
    // the foreign description counts as still existing.
    EXPECT_TRUE (format.fileMightContainThisPluginType ("IntRv"));
    EXPECT_FALSE (format.fileMightContainThisPluginType ("/usr/lib/vst3/Some.vst3"));
    EXPECT_FALSE (format.canScanForPlugins());
    EXPECT_TRUE (format.doesPluginStillExist (foreign));
    EXPECT_TRUE (format.searchPathsForPlugins ({}, true, false).isEmpty());
}

TEST (KorvanthellPluginFormat, ListsAreSortedByNameWithAndWithoutTheSampler)
{
    for (const bool effectsOnly : { false, true })
    {
        juce::OwnedArray<juce::PluginDescription> found;
        // The format adds new descriptions to the array, which owns and deletes them. The file
        // name plays no part in what is listed.
        KorvanthellPluginFormat (effectsOnly).findAllTypesForFile (found, "ignored");

        juce::StringArray names;
        for (auto* d : found)
            names.add (d->name);

        EXPECT_EQ (names.joinIntoString (","), effectsOnly ? "Analogue Filter,Delay,Parametric EQ,Reverb"
                                                           : "Analogue Filter,Delay,Lumri Virorov,Parametric EQ,Reverb");
    }

    const auto sampler = KorvanthellPluginFormat::getSamplerDescription();
    EXPECT_EQ (sampler.fileOrIdentifier, "IntVirorov");
    EXPECT_TRUE (sampler.isInstrument);
    EXPECT_EQ (sampler.numInputChannels, 0);
    EXPECT_EQ (sampler.numOutputChannels, 2);
}

TEST (KorvanthellPluginFormat, MakesTheSamplerOnlyThroughTheFactoryTheSamplerSideHandsIt)
{
    const auto description = KorvanthellPluginFormat::getSamplerDescription();

    // Without the factory the sampler stays listed but cannot be made.
    KorvanthellPluginFormat::setSamplerFactory (nullptr);
    // The description is the same one that succeeds further down, so the null comes from the
    // cleared factory alone.
    EXPECT_EQ (KorvanthellPluginFormat::createBuiltIn (description, 44100.0, 512), nullptr);
    EXPECT_TRUE (KorvanthellPluginFormat().fileMightContainThisPluginType ("IntVirorov"));

    // The sampler side's factory: a sampler of an effect chain renders no previews.
    KVVirorov::VirorovAudioProcessor::registerWithBuiltInFormat();
    // Registering again also puts the static factory back for tests that run later in the same
    // process.
    auto made = KorvanthellPluginFormat::createBuiltIn (description, 44100.0, 512);
    auto* sampler = dynamic_cast<KVVirorov::VirorovAudioProcessor*> (made.get());
    ASSERT_NE (sampler, nullptr);
    EXPECT_EQ (sampler->getPreviewRenderer(), nullptr);
    EXPECT_EQ (sampler->getSampleRate(), 44100.0);
}

TEST (KorvanthellPluginFormat, TheSorterComparesNamesNaturally)
{
    const auto named = [] (const char* n) { juce::PluginDescription d; d.name = n; return d; };

    juce::OwnedArray<juce::PluginDescription> list;
    for (const auto* n : { "Comp 10", "comp 2", "Alpha", "Comp 1" })
        list.add (new juce::PluginDescription (named (n)));

    // Case is ignored and digits compare as numbers, so "comp 2" falls between "Comp 1" and "Comp
    // 10". A plain character comparison would put "Comp 10" before "comp 2".
    KorvanthellPluginFormat::PluginSorter sorter;
    list.sort (sorter, true);
    juce::StringArray names;
    for (auto* d : list)
        names.add (d->name);
    EXPECT_EQ (names.joinIntoString (","), "Alpha,Comp 1,comp 2,Comp 10");

    const auto a = named ("B"), b = named ("A");
    // The names are swapped on purpose: a is called "B" and b is called "A". A sorter built with
    // true reports them as equal, while the default one gives a positive result because "B" comes
    // after "A".
    EXPECT_EQ ((KorvanthellPluginFormat::PluginSorter { true }).compareElements (&a, &b), 0);
    EXPECT_GT (sorter.compareElements (&a, &b), 0);
}

} // namespace KorvanthellPluginFormatTestFile
