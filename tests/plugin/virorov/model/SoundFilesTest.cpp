// Instrument (".sound") and preset (".lumrp") files: round trips, the older layouts, file
// names, failed writes and damaged input.

#include <gtest/gtest.h>

#include "support/plugin/SamplerFixture.h"
#include "support/KVTestUtils.h"

#include <csignal>
#include <sys/resource.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SoundFilesTestFile
{

using namespace sampler;

namespace
{
    /** Two samples and three presets, one of them under a name no file system takes and two
        with the same name. */
    std::unique_ptr<Sound> makeInstrument()
    {
        auto sound = std::make_unique<Sound>();
        // 441 Hz at 44100 gives a period of exactly 100 frames. The round-trip test compares frame
        // 25, a quarter of a period in, where a sine that starts at zero has its peak.
        auto* a = addSine (*sound, "/imports/piano C3.wav", 441.0, 44100.0, 3000);
        auto* b = addSine (*sound, "/imports/piano C4.wav", 882.0, 48000.0, 2000, 1);

        auto& lead = addPreset (*sound, "Lead", a, 60);
        // A second region, on the other sample, makes this preset depend on both; the test of the
        // oldest layout counts on the two regions.
        lead.addRegion (regionFor (b, 72, 70, 90));
        lead.getParams().setParamValue<float> (Preset::filterCutoff, 1234.5f);
        lead.setParameterRouted (Preset::spread, Preset::LFO1, true);
        lead.setFxAssignedParameter (2, 4, 9);

        auto& pad = addPreset (*sound, "Pad: soft/warm", b, 48);
        pad.getRegion (0)->setLoopMode (Region::Sustain);
        pad.getRegion (0)->getParams().setParamValue<uint> (Region::loopStart, 100);
        pad.getRegion (0)->getParams().setParamValue<uint> (Region::loopEnd, 1500);

        addPreset (*sound, "Lead", b, 50).getParams().setParamValue<bool> (Preset::legato, true);
        // Pad is active: a position other than 0 and a name that cannot serve as a file name, so a
        // loader that fell back on the first preset or on file names would be noticed.
        sound->setActivePreset (1);
        return sound;
    }

    std::vector<juce::String> presetXmls (const Sound& sound)
    {
        std::vector<juce::String> result;

        for (int i = 0; i < sound.getNumPresets(); ++i)
            result.push_back (xmlOf (*sound.getPreset (i)));

        // Loading follows the order of file names and not the order in which the presets were
        // added, so both sides are sorted before comparing.
        std::sort (result.begin(), result.end());
        return result;
    }

    // When the write fails, ASSERT leaves only this helper; the calling test goes on.
    void write (const juce::File& file, const juce::String& text)
    {
        ASSERT_TRUE (file.replaceWithText (text));
    }

}

TEST (SoundFiles, AnInstrumentWithSeveralPresetsReadsBackEqual)
{
    DefaultGraph graph;
    kvtest::TempFolder folder;
    const auto file = folder / "Piano.sound";
    auto sound = makeInstrument();

    ASSERT_TRUE (sound->saveToFile (file)) << sound->getLastError();

    // One file per preset, under legal, distinct names.
    EXPECT_TRUE ((folder / "Lead.lumrp").existsAsFile());
    EXPECT_TRUE ((folder / "Lead (2).lumrp").existsAsFile());
    EXPECT_EQ (folder.get().findChildFiles (juce::File::findFiles, false, "*.lumrp").size(), 3);
    // Saving replaces the import paths by positions in the sample list, in the sound in memory as
    // well as in the file; regions refer to their samples by these.
    EXPECT_EQ (sound->getSampleAt (0)->getPath(), "0");
    EXPECT_EQ (sound->getSampleAt (1)->getPath(), "1");

    juce::String error;
    auto loaded = Sound::loadFromFile (file, error);
    ASSERT_NE (loaded, nullptr) << error;
    EXPECT_TRUE (error.isEmpty()) << error;
    EXPECT_EQ (presetXmls (*loaded), presetXmls (*sound));
    EXPECT_EQ (loaded->getActivePresetName(), "Pad: soft/warm");
    EXPECT_EQ (loaded->getActivePreset()->getName(), "Pad: soft/warm");
    EXPECT_FALSE (loaded->hasLegacyPresetList);
    ASSERT_EQ (loaded->getNumSamples(), 2);
    EXPECT_EQ (loaded->getSampleAt (1)->getSampleRate(), 48000.0);
    EXPECT_EQ (loaded->getSampleAt (1)->getData().getNumChannels(), 1);
    EXPECT_NEAR (loaded->getSampleAt (0)->getData().getSample (0, 25), sound->getSampleAt (0)->getData().getSample (0, 25), 1.0e-5f);

    // Saved again, the files are the same.
    const auto before = (folder / "Lead.lumrp").loadFileAsString();
    ASSERT_TRUE (loaded->saveToFile (file));
    // Loading and saving again has to settle: a default added or a number rounded on the way would
    // show as a different text.
    EXPECT_EQ ((folder / "Lead.lumrp").loadFileAsString(), before);
}

TEST (SoundFiles, PresetFileNamesAreLegalAndDistinct)
{
    Sound sound;
    auto* s = addSine (sound, "0", 441.0, 44100.0, 100);

    for (auto name : { "A/B", "a/b", "..", "", "con:trol*?", "Lead", "LEAD", "  .hidden" })
        addPreset (sound, name, s);

    const auto names = sound.getPresetFileNames();
    ASSERT_EQ (names.size(), 8);

    for (const auto& name : names)
    {
        // createLegalFileName leaves a name alone only if it is legal already, so equality is the
        // test.
        EXPECT_EQ (juce::File::createLegalFileName (name), name);
        EXPECT_FALSE (name.containsChar ('/'));
        EXPECT_FALSE (name.startsWithChar ('.'));
        EXPECT_FALSE (name.isEmpty());
    }

    // Pairs are compared without regard to case, because on a file system that ignores it Lead and
    // LEAD, or A/B and a/b, could overwrite each other.
    for (int i = 0; i < names.size(); ++i)
        for (int j = i + 1; j < names.size(); ++j)
            EXPECT_FALSE (names[i].equalsIgnoreCase (names[j])) << names[i];
}

TEST (SoundFiles, AFailedWriteIsReportedAndLeavesTheEarlierFile)
{
    DefaultGraph graph;
    kvtest::TempFolder folder;
    const auto file = folder / "Big.sound";
    write (file, "earlier");
    write (folder / "Lead.lumrp", "earlier preset");

    // Files may not grow past 4 KiB while the instrument is written.
    auto sound = makeInstrument();
    struct rlimit old {};
    getrlimit (RLIMIT_FSIZE, &old);
    // Growing a file past the limit raises SIGXFSZ, which ends the process by default. Once it is
    // ignored, the write fails with an error instead, which saveToFile can report.
    auto* previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit goes down, so the process may raise it again afterwards.
    small.rlim_cur = 4096;
    setrlimit (RLIMIT_FSIZE, &small);

    const auto saved = sound->saveToFile (file);

    // Undone before the first check, so that neither the test's own output nor later tests run
    // under the limit.
    setrlimit (RLIMIT_FSIZE, &old);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (saved);
    EXPECT_TRUE (sound->getLastError().contains ("Big.sound")) << sound->getLastError();
    EXPECT_EQ (file.loadFileAsString(), "earlier");
    // The failure must not leave a half-renewed set: the preset file that shares its name with one
    // of the instrument's own stays as it was too.
    EXPECT_EQ ((folder / "Lead.lumrp").loadFileAsString(), "earlier preset");
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles), 2);   // no temporary file left

    // A folder standing where the file should go fails the same way.
    const auto blocked = folder / "Blocked.sound";
    ASSERT_TRUE (blocked.createDirectory());
    EXPECT_FALSE (sound->saveToFile (blocked));
    EXPECT_TRUE (blocked.isDirectory());
}

TEST (SoundFiles, TheOlderLayoutWithThePresetsInsideReads)
{
    DefaultGraph graph;
    kvtest::TempFolder folder;
    auto sound = makeInstrument();
    // Called before the presets are written below, because it changes the samples' paths to
    // positions; the regions then name the samples as the sample list does.
    auto xml = sound->writeToXml (true);

    // The older writer kept every preset in "PresetList" and no ".lumrp" files.
    auto* list = xml->getChildByName ("PresetList");
    list->deleteAllChildElements();

    for (int i = 0; i < sound->getNumPresets(); ++i)
        sound->getPreset (i)->writeToXml (list->createNewChildElement (Preset::getPresetXmlTag()));

    const auto file = folder / "Old.sound";
    ASSERT_TRUE (xml->writeTo (file));

    auto loaded = Sound::loadFromFile (file);
    ASSERT_NE (loaded, nullptr);
    EXPECT_TRUE (loaded->hasLegacyPresetList);
    // No .lumrp file stands beside this one, so the presets compared here can only have come from
    // the list.
    EXPECT_EQ (presetXmls (*loaded), presetXmls (*sound));
}

TEST (SoundFiles, WithoutTheActiveNameThePositionDecides)
{
    DefaultGraph graph;
    kvtest::TempFolder folder;
    auto sound = makeInstrument();
    sound->getPreset (2)->setName ("Zest");     // names apart, so that the position alone decides
    ASSERT_TRUE (sound->saveToFile (folder / "I.sound"));

    auto xml = juce::parseXML (folder.get().getChildFile ("I.sound"));
    xml->removeChildElement (xml->getChildByName ("ActivePresetName"), true);
    // In file name order the presets are Lead, Pad, Zest, so position 1 is Pad. Under its first
    // name the third one would be Lead (2) and take position 1 itself.
    xml->getChildByName ("SoundParameters")->getChildByName ("activePreset")->setAttribute ("value", 1);
    ASSERT_TRUE (xml->writeTo (folder / "I.sound"));

    auto loaded = Sound::loadFromFile (folder / "I.sound");
    ASSERT_NE (loaded, nullptr);
    EXPECT_FALSE (loaded->activePresetNameMissing);
    EXPECT_EQ (loaded->getActivePresetIndex(), 1);     // the second in loading (file name) order
    EXPECT_EQ (loaded->getActivePresetName(), "Pad: soft/warm");
}

TEST (SoundFiles, TheOldestSinglePresetLayoutReads)
{
    DefaultGraph graph;
    kvtest::TempFolder folder;
    auto sound = makeInstrument();
    auto modern = sound->writeToXml (true);
    const auto& lead = *sound->getPreset (0);

    juce::XmlElement old ("VIROROV_SOUND");
    old.createNewChildElement ("fileHeader")->setAttribute ("soundName", "");
    // An element belongs to one parent, which deletes it, so the old document gets a copy of the
    // list.
    old.addChildElement (new juce::XmlElement (*modern->getChildByName ("sampleList")));
    // Parameters, effect slots and regions go straight under the root, with no preset element
    // around them.
    lead.writeParamData (&old);

    // Its older element names still map.
    auto* params = old.getChildByName ("VirorovSoundparameters");
    // filteMix is the older spelling. The 0.25 set next has to arrive under filterMix, so the
    // loader must translate the name.
    params->getChildByName ("filterMix")->setTagName ("filteMix");
    params->getChildByName ("filteMix")->setAttribute ("value", 0.25);

    auto* graphData = old.createNewChildElement ("filterGraphData");
    graphData->createNewChildElement ("FILTERGRAPH");
    auto* slots = graphData->createNewChildElement ("filterGraphParams");
    auto* slot = slots->createNewChildElement ("filterGraphSlotParams");
    // Slot 3, assignment 2, parameter 11 is read back below as getFxAssignedParameter (3, 2) ==
    // 11; slot 0 lacks the other two attributes and reads as -1.
    slot->setAttribute ("slotNum", 3);
    slot->setAttribute ("slotAssignment", 2);
    slot->setAttribute ("slotParameter", 11);
    slots->createNewChildElement ("filterGraphSlotParams")->setAttribute ("slotNum", 0);     // incomplete: skipped
    lead.writeRegionData (&old);

    const auto file = folder / "Oldest.xml";
    ASSERT_TRUE (old.writeTo (file));

    auto loaded = Sound::loadFromFile (file);
    ASSERT_NE (loaded, nullptr);
    ASSERT_EQ (loaded->getNumPresets(), 1);
    const auto& preset = *loaded->getPreset (0);
    EXPECT_EQ (preset.getName(), "Oldest");
    EXPECT_EQ (preset.getNumRegions(), 2);
    EXPECT_FLOAT_EQ (preset.getParams().getParamValue<float> (Preset::filterMix), 0.25f);
    EXPECT_EQ (preset.getFxAssignedParameter (3, 2), 11);
    EXPECT_EQ (preset.getFxAssignedParameter (0, 0), -1);
    ASSERT_NE (preset.getFilterGraphXml(), nullptr);

    // Without slot assignments the file is refused.
    graphData->removeChildElement (slots, true);
    // slots and slot are deleted by now and must not be used again. The empty element takes their
    // place, so that the refusal comes from the lack of slots and not from the lack of the
    // element.
    graphData->createNewChildElement ("filterGraphParams");
    ASSERT_TRUE (old.writeTo (file));
    EXPECT_EQ (Sound::loadFromFile (file), nullptr);
}

TEST (SoundFiles, PresetFilesBesideTheInstrumentAreAllTaken)
{
    DefaultGraph graph;
    kvtest::TempFolder folder;
    auto sound = makeInstrument();
    ASSERT_TRUE (sound->saveToFile (folder / "I.sound"));

    // Another instrument's preset in the same folder loads too.
    auto other = makeInstrument();
    other->writeToXml (true);     // saved once: its samples go by position, as this one's do
    // Writes the active preset, Pad, under a file name given from outside, which makes it the
    // fourth loadable preset in the folder.
    ASSERT_TRUE (other->saveCurrentPresetToFile (folder / "Zed.lumrp"));

    // A damaged preset file is skipped; the ones after it still load.
    write (folder / "Broken.lumrp", "<KVVirorovPreset><fileHeader");

    juce::String error;
    auto loaded = Sound::loadFromFile (folder / "I.sound", error);
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->getNumPresets(), 4);
    // A result together with an error text is a partial success: it is a null result that means
    // the instrument did not load.
    EXPECT_TRUE (error.contains ("Broken.lumrp")) << error;
}

namespace
{
    struct BadInput
    {
        const char* what;
        // Changes the two documents in memory before they are written; a case that needs only one
        // leaves the other parameter unnamed.
        std::function<void (juce::XmlElement& instrument, juce::XmlElement& preset)> damage;
        bool loads;             // the instrument loads at all
        int presets;            // presets loaded when it does
    };

    class DamagedFiles : public testing::TestWithParam<BadInput> {};

    // Assumes that the list and at least one sample are there, as they are in makeInstrument's
    // output before any damage.
    juce::XmlElement* firstSample (juce::XmlElement& instrument)
    {
        return instrument.getChildByName ("sampleList")->getChildByName ("sample");
    }
}

// Writes the files itself and not through saveToFile, so that the damage can go in between. Only
// the first preset is handed to the case; the other two are written intact, so a preset that is
// refused leaves 2 of 3.
TEST_P (DamagedFiles, LoadWhatTheyCanOrFailClearly)
{
    DefaultGraph graph;
    kvtest::TempFolder folder;
    auto sound = makeInstrument();
    auto instrument = sound->writeToXml (true);
    const auto names = sound->getPresetFileNames();

    juce::XmlElement preset (Preset::getPresetXmlTag());
    sound->getPreset (0)->writeToXml (&preset);
    GetParam().damage (*instrument, preset);

    ASSERT_TRUE (instrument->writeTo (folder / "I.sound"));
    ASSERT_TRUE (preset.writeTo (folder / (names[0] + ".lumrp")));

    for (int i = 1; i < sound->getNumPresets(); ++i)
    {
        juce::XmlElement element (Preset::getPresetXmlTag());
        sound->getPreset (i)->writeToXml (&element);
        ASSERT_TRUE (element.writeTo (folder / (names[i] + ".lumrp")));
    }

    juce::String error;
    auto loaded = Sound::loadFromFile (folder / "I.sound", error);

    if (GetParam().loads)
    {
        ASSERT_NE (loaded, nullptr) << error;
        EXPECT_EQ (loaded->getNumPresets(), GetParam().presets);
    }
    else
    {
        EXPECT_EQ (loaded, nullptr);
        EXPECT_FALSE (error.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P (SoundFiles, DamagedFiles, testing::Values (
    BadInput { "sample without path", [] (auto& i, auto&) { firstSample (i)->removeAttribute ("path"); }, false, 0 },
    BadInput { "damaged audio", [] (auto& i, auto&) { firstSample (i)->setAttribute ("waveData", "12345.ABCDEF"); }, false, 0 },
    BadInput { "absurd audio size", [] (auto& i, auto&) { firstSample (i)->setAttribute ("waveData", "999999999999.AAAA"); }, false, 0 },
    BadInput { "no sample list", [] (auto& i, auto&) { i.removeChildElement (i.getChildByName ("sampleList"), true); }, false, 0 },
    BadInput { "no active preset at all", [] (auto& i, auto&) {
        // With neither name nor position there is nothing to choose the active preset by, and the
        // load fails; the next case keeps an impossible position and still loads all three.
        i.removeChildElement (i.getChildByName ("ActivePresetName"), true);
        i.removeChildElement (i.getChildByName ("SoundParameters"), true); }, false, 0 },
    BadInput { "absurd active position", [] (auto& i, auto&) {
        i.removeChildElement (i.getChildByName ("ActivePresetName"), true);
        i.getChildByName ("SoundParameters")->getChildByName ("activePreset")->setAttribute ("value", 2000000000); }, true, 3 },
    BadInput { "preset without header", [] (auto&, auto& p) { p.removeChildElement (p.getChildByName ("fileHeader"), true); }, true, 2 },
    BadInput { "preset without parameters", [] (auto&, auto& p) { p.removeChildElement (p.getChildByName ("VirorovSoundparameters"), true); }, true, 2 },
    BadInput { "preset without effect chain", [] (auto&, auto& p) { p.removeChildElement (p.getChildByName ("filterGraphData"), true); }, true, 2 },
    BadInput { "region on a missing sample", [] (auto&, auto& p) {
        // The list has samples 0 and 1 only. One region without its sample costs the whole preset,
        // although its other region is intact.
        p.getChildByName ("regions")->getChildByName ("region")->setAttribute ("regionSampleID", "7"); }, true, 2 },
    BadInput { "unknown and absurd parameters", [] (auto&, auto& p) {
        auto* params = p.getChildByName ("VirorovSoundparameters");
        // An unknown element is passed over and impossible values do not cost the preset, so all
        // three still load. 4000000000 fits an unsigned 32-bit number but not a signed one.
        params->createNewChildElement ("noSuchThing")->setAttribute ("value", 5);
        params->getChildByName ("filterCutoff")->setAttribute ("value", "1e300");
        params->getChildByName ("selectedWaveformIndex")->setAttribute ("value", "-77");
        auto* region = p.getChildByName ("regions")->getChildByName ("region")->getChildByName ("regionParameters");
        region->getChildByName ("end")->setAttribute ("value", "4000000000");
        region->getChildByName ("loopCount")->setAttribute ("value", "-1"); }, true, 3 },
    BadInput { "preset of another kind", [] (auto&, auto& p) { p.deleteAllChildElements(); p.setTagName ("x"); }, true, 2 }
));

TEST (SoundFiles, AbsurdValuesAreLimitedToTheirRanges)
{
    DefaultGraph graph;
    auto sound = makeInstrument();
    juce::XmlElement element (Preset::getPresetXmlTag());
    sound->getPreset (0)->writeToXml (&element);
    auto* params = element.getChildByName ("VirorovSoundparameters");
    params->getChildByName ("filterCutoff")->setAttribute ("value", "1e300");
    auto* region = element.getChildByName ("regions")->getChildByName ("region")->getChildByName ("regionParameters");
    // Taken as an unsigned 32-bit number, -5 is 4294967291, above the sample's 3000 frames, which
    // fits the 3000 expected below where one might look for 0.
    region->getChildByName ("end")->setAttribute ("value", "-5");

    Preset preset (*sound);
    ASSERT_TRUE (preset.readFromXml (element));
    EXPECT_FLOAT_EQ (preset.getParams().getParamValue<float> (Preset::filterCutoff), 20000.0f);
    EXPECT_EQ (preset.getRegion (0)->getParams().getParamValue<uint> (Region::end), 3000u);
}

TEST (SoundFiles, FilesThatAreNotInstrumentsAreRefusedWithAReason)
{
    kvtest::TempFolder folder;
    juce::String error;

    EXPECT_EQ (Sound::loadFromFile (folder / "missing.sound", error), nullptr);
    EXPECT_TRUE (error.contains ("does not exist"));

    write (folder / "text.sound", "this is no XML <<<");
    EXPECT_EQ (Sound::loadFromFile (folder / "text.sound", error), nullptr);
    EXPECT_TRUE (error.contains ("text.sound"));

    juce::MemoryBlock garbage (4096);
    juce::Random random (3);

    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) random.nextInt (256);

    ASSERT_TRUE ((folder / "garbage.sound").replaceWithData (garbage.getData(), garbage.getSize()));
    EXPECT_EQ (Sound::loadFromFile (folder / "garbage.sound", error), nullptr);

    // Well-formed and with the right root, yet without any content: it must fail as an instrument,
    // not as XML.
    write (folder / "empty.sound", "<KVVirorovSound/>");
    EXPECT_EQ (Sound::loadFromFile (folder / "empty.sound", error), nullptr);
    EXPECT_FALSE (error.isEmpty());
}

TEST (SoundFiles, TheBuiltInInstrumentLoadsFromText)
{
    DefaultGraph graph;
    auto sound = makeInstrument();
    // Again the sound goes first: it sets the samples' positions, by which presetElement then
    // refers to them.
    const auto instrumentText = sound->writeToXml (true)->toString();
    juce::XmlElement presetElement (Preset::getPresetXmlTag());
    sound->getPreset (0)->writeToXml (&presetElement);

    auto loaded = Sound::loadFromMemory (instrumentText);
    ASSERT_NE (loaded, nullptr);
    // Text has no folder beside it to search, so the presets have to be handed over one by one
    // with loadPresetFromMemory.
    EXPECT_EQ (loaded->getNumPresets(), 0);
    EXPECT_TRUE (loaded->loadPresetFromMemory (presetElement.toString()));
    EXPECT_EQ (loaded->getNumPresets(), 1);
    EXPECT_FALSE (loaded->loadPresetFromMemory ("<<<"));
    EXPECT_EQ (Sound::loadFromMemory ("<other/>"), nullptr);
}

} // namespace SoundFilesTestFile
