// The preset: its parameter table, modulation routing, effect-control assignments and region
// list.

#include <gtest/gtest.h>

#include "support/plugin/SamplerFixture.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PresetTestFile
{

using namespace sampler;

TEST (Preset, HasTheEightySevenParametersOfItsTable)
{
    Sound sound;
    Preset preset (sound);
    const auto& p = preset.getParams();
    ASSERT_EQ (p.size(), 87);

    struct Row { int index; const char* tag; };

    for (const auto& row : { Row { 0, "lFO1LowRate" }, Row { 4, "filterCutoff" }, Row { 16, "filterMix" },
                             Row { 29, "volume" }, Row { 30, "polyphony" }, Row { 45, "lFO1SyncType" },
                             Row { 47, "lFO2SyncType" }, Row { 52, "selectedWaveformIndex" },
                             Row { 53, "fxSlotAssignment0" }, Row { 82, "fxSlotAssignment29" },
                             Row { 83, "modWheelAssignmentsBitFlags" }, Row { 84, "lFO1RoutingAssignments" },
                             Row { 86, "velocityBitFlags" } })
        EXPECT_EQ (p.getParam (row.index)->getXmlTag(), row.tag) << row.index;

    EXPECT_FLOAT_EQ (p.getParamValue<float> (Preset::filterCutoff), 5000.0f);
    EXPECT_FLOAT_EQ (p.getParamValue<float> (Preset::lfo2Rate), 4.0f);
    EXPECT_FLOAT_EQ (p.getParamValue<float> (Preset::fadeOutAmount), 0.011f);
    EXPECT_TRUE (p.getParamValue<bool> (Preset::polyphony));
    EXPECT_TRUE (p.getParamValue<bool> (Preset::trackCurrentRegionsInViewer));
    EXPECT_EQ (p.getParamValue<int> (Preset::spreadMode), 1);
    EXPECT_EQ (p.getParamValue<int> (Preset::selectedFXSlot), -1);
    EXPECT_EQ (p.getParam (Preset::filterMix)->getLegacyTags(), juce::StringArray ("filteMix"));
    EXPECT_EQ (p.getParam (Preset::lfo2SyncType)->getLegacyTags(), juce::StringArray ("tremoloSyncType"));
    EXPECT_TRUE (preset.getName().isEmpty());
    EXPECT_EQ (preset.getNumRegions(), 0);
}

TEST (Preset, ConvertsBetweenValuesAndNormalisedPositions)
{
    Sound sound;
    Preset preset (sound);
    auto& p = preset.getParams();

    struct Case { int index; float normalised; float value; };

    for (const auto& c : { Case { Preset::fadeOutAmount, 1.0f, 0.5f }, Case { Preset::crossfadeAmount, 1.0f, 0.76f },
                           Case { Preset::filterCutoff, 0.5f, 632.4555f }, Case { Preset::filterGain, 0.0f, 0.000630957f },
                           Case { Preset::filterAttackTime, 0.0f, 0.0f }, Case { Preset::filterDecayTime, 0.0f, 0.01f },
                           Case { Preset::lfo1LowRate, 1.0f, 10.0f }, Case { Preset::lfo2Rate, 0.5f, 7.65f },
                           Case { Preset::filterEnvelopeAmount, 0.25f, -0.5f } })
    {
        p.setParamWithNormalizedValue<float> (c.index, c.normalised);
        EXPECT_NEAR (p.getParamValue<float> (c.index), c.value, std::abs (c.value) * 1.0e-4f + 1.0e-7f) << c.index;
    }

    p.setParamValue<float> (Preset::filterAttackTime, 0.0f);
    EXPECT_FLOAT_EQ (p.getNormalizedParamValue<float> (Preset::filterAttackTime), 0.0f);
}

TEST (Preset, EffectControlsStartUnassignedButOne)
{
    Sound sound;
    Preset preset (sound);

    for (int slot = 0; slot < 5; ++slot)
        for (int control = 0; control < 6; ++control)
            EXPECT_EQ (preset.getFxAssignedParameter (slot, control), slot == 1 && control == 3 ? 6 : -1);

    EXPECT_EQ (preset.getFxAssignedParameter (5, 0), -1);
    EXPECT_EQ (preset.getFxAssignedParameter (0, 6), -1);

    preset.setFxAssignedParameter (4, 5, 17);
    preset.setFxAssignedParameter (5, 0, 3);    // ignored
    preset.setFxAssignedParameter (0, 0, -9);   // limited
    EXPECT_EQ (preset.getFxAssignedParameter (4, 5), 17);
    EXPECT_EQ (preset.getFxAssignedParameter (0, 0), -1);
}

TEST (Preset, RoutesEachParameterToOneSource)
{
    Sound sound;
    Preset preset (sound);

    preset.setParameterRouted (Preset::filterCutoff, Preset::ModWheel, true);
    preset.setParameterRouted (Preset::filterCutoff, Preset::LFO2, true);
    EXPECT_FALSE (preset.isParameterRouted (Preset::filterCutoff, Preset::ModWheel));
    EXPECT_TRUE (preset.isParameterRouted (Preset::filterCutoff, Preset::LFO2));

    preset.setParameterRouted (Preset::filterCutoff, Preset::ModWheel, false);     // another source: no change
    EXPECT_TRUE (preset.isParameterRouted (Preset::filterCutoff, Preset::LFO2));
    preset.setParameterRouted (Preset::filterCutoff, Preset::LFO2, false);
    EXPECT_FALSE (preset.isParameterRoutedToAnyModSources (Preset::filterCutoff));
    EXPECT_EQ (preset.getRoutingMask (Preset::LFO2), 0u);
}

TEST (Preset, RoutingToLfoOneHandsItsMixToTheModWheel)
{
    Sound sound;

    {
        Preset preset (sound);
        preset.setParameterRouted (Preset::filterCutoff, Preset::LFO1, true);
        EXPECT_TRUE (preset.isParameterRouted (Preset::lfo1LowHighMix, Preset::ModWheel));
    }
    {
        Preset preset (sound);
        preset.setParameterRouted (Preset::lfo1LowHighMix, Preset::LFO1, true);
        EXPECT_EQ (preset.getRoutingMask (Preset::ModWheel), 0u);
    }
    {
        Preset preset (sound);
        preset.setParameterRouted (Preset::lfo1LowHighMix, Preset::LFO2, true);
        preset.setParameterRouted (Preset::filterCutoff, Preset::LFO1, true);
        EXPECT_TRUE (preset.isParameterRouted (Preset::lfo1LowHighMix, Preset::LFO2));
        EXPECT_FALSE (preset.isParameterRouted (Preset::lfo1LowHighMix, Preset::ModWheel));
    }

    EXPECT_EQ (Preset::getModSourceName (Preset::Velocity), "Velocity");
    EXPECT_EQ (Preset::getModSourceName (Preset::LFO1), "LFO 1");
}

TEST (Preset, AddsOnlyRegionsWithASampleAndChecksTheirMarkers)
{
    Sound sound;
    auto* sample = addSine (sound, "0", 441.0, 44100.0, 1000);
    Preset preset (sound);

    preset.addRegion (std::make_unique<Region>());
    preset.addRegion (nullptr);
    EXPECT_EQ (preset.getNumRegions(), 0);

    preset.addRegion (regionFor (sample, 60));
    ASSERT_EQ (preset.getNumRegions(), 1);
    EXPECT_EQ (preset.getRegion (0)->getPreset(), &preset);
    EXPECT_EQ (preset.getRegion (0)->getParams().getParamValue<uint> (Region::end), 999u);
    EXPECT_EQ (preset.getRegion (1), nullptr);
    EXPECT_EQ (preset.getRegion (-1), nullptr);
}

TEST (Preset, InsertingARegionReplacesTheContentAtItsPlace)
{
    Sound sound;
    auto* a = addSine (sound, "0", 441.0, 44100.0, 1000);
    auto* b = addSine (sound, "1", 441.0, 44100.0, 2000);
    Preset preset (sound);
    preset.addRegion (regionFor (a, 60));
    auto* kept = preset.getRegion (0);

    preset.insertRegion (regionFor (b, 72), 0);
    ASSERT_EQ (preset.getNumRegions(), 1);
    EXPECT_EQ (preset.getRegion (0), kept);
    EXPECT_EQ (kept->getSample(), b);
    EXPECT_EQ (kept->getParams().getParamValue<uchar> (Region::rootKey), 72);
    EXPECT_EQ (kept->getParams().getParamValue<uint> (Region::end), 1999u);

    preset.insertRegion (regionFor (b, 40), 3);     // not a position: nothing
    EXPECT_EQ (kept->getParams().getParamValue<uchar> (Region::rootKey), 72);
}

TEST (Preset, SortsRegionsByRootKeyKeepingTheOrderOfEquals)
{
    Sound sound;
    auto* s = addSine (sound, "0", 441.0, 44100.0, 1000);
    Preset preset (sound);

    for (auto root : { 64, 40, 64, 52 })
        preset.addRegion (regionFor (s, root));

    auto* firstOf64 = preset.getRegion (0);
    preset.sortRegionsByRootNote();

    std::vector<int> roots;

    for (auto* r : preset.getRegions())
        roots.push_back (r->getParams().getParamValue<uchar> (Region::rootKey));

    EXPECT_EQ (roots, (std::vector<int> { 40, 52, 64, 64 }));
    EXPECT_EQ (preset.getRegion (2), firstOf64);
}

TEST (Preset, TheDisplayedRegionFollowsTheSelectedIndex)
{
    Sound sound;
    auto* s = addSine (sound, "0", 441.0, 44100.0, 1000);
    Preset preset (sound);
    EXPECT_EQ (preset.getDisplayedRegion(), nullptr);

    preset.addRegion (regionFor (s, 40));
    preset.addRegion (regionFor (s, 50));

    for (int i = 0; i < 4; ++i)
        preset.incWaveformRegionIndex();

    EXPECT_EQ (preset.getParams().getParamValue<int> (Preset::selectedWaveformIndex), 1);
    EXPECT_EQ (preset.getDisplayedRegion(), preset.getRegion (1));

    preset.getParams().setParamValue<int> (Preset::selectedWaveformIndex, 3);
    EXPECT_EQ (preset.getDisplayedRegion(), nullptr);

    for (int i = 0; i < 5; ++i)
        preset.decWaveformRegionIndex();

    EXPECT_EQ (preset.getParams().getParamValue<int> (Preset::selectedWaveformIndex), 0);

    preset.setRegionParam<bool> (Region::reversePlayback, true, false);
    EXPECT_TRUE (preset.getRegion (0)->getParams().getParamValue<bool> (Region::reversePlayback));
    EXPECT_FALSE (preset.getRegion (1)->getParams().getParamValue<bool> (Region::reversePlayback));

    preset.setRegionFloatParamWithNormalizedValue (Region::gain, 0.5f, true);
    EXPECT_FLOAT_EQ (preset.getRegion (1)->getParams().getParamValue<float> (Region::gain), 10.0f);
}

TEST (Preset, ACopyHasItsOwnRegionsAndEffectChain)
{
    DefaultGraph graph;
    Sound sound;
    auto* s = addSine (sound, "0", 441.0, 44100.0, 1000);
    Preset preset (sound);
    preset.setName ("Lead");
    preset.addRegion (regionFor (s, 40));
    preset.getParams().setParamValue<float> (Preset::filterCutoff, 800.0f);
    ASSERT_NE (preset.getFilterGraphXml(), nullptr);

    Preset copy (preset);
    EXPECT_EQ (xmlOf (copy), xmlOf (preset));
    ASSERT_EQ (copy.getNumRegions(), 1);
    EXPECT_NE (copy.getRegion (0), preset.getRegion (0));
    EXPECT_EQ (copy.getRegion (0)->getSample(), s);
    EXPECT_EQ (copy.getRegion (0)->getPreset(), &copy);
    EXPECT_NE (copy.getFilterGraphData(), preset.getFilterGraphData());

    copy.getParams().setParamValue<float> (Preset::filterCutoff, 300.0f);
    copy.getRegion (0)->getParams().setParamValue<uchar> (Region::rootKey, 90);
    EXPECT_FLOAT_EQ (preset.getParams().getParamValue<float> (Preset::filterCutoff), 800.0f);
    EXPECT_EQ (preset.getRegion (0)->getParams().getParamValue<uchar> (Region::rootKey), 40);
}

TEST (Preset, TheEffectChainIsRebuiltOnlyFromAFilterGraphDataElement)
{
    Sound sound;
    Preset preset (sound);
    EXPECT_EQ (preset.getFilterGraphData(), nullptr);     // no default chain known yet
    EXPECT_EQ (preset.getFilterGraphXml(), nullptr);

    preset.setFilterGraphData (std::make_unique<juce::XmlElement> ("somethingElse"));
    EXPECT_EQ (preset.getFilterGraphXml(), nullptr);

    preset.setFilterGraphData (Preset::makeFilterGraphData (juce::XmlElement ("FILTERGRAPH")));
    ASSERT_NE (preset.getFilterGraphXml(), nullptr);
    EXPECT_TRUE (preset.getFilterGraphXml()->hasTagName ("FILTERGRAPH"));
}

TEST (Preset, RemovingARegionLeavesItWithWhoeverStillPlaysIt)
{
    Sound sound;
    auto* s = addSine (sound, "0", 441.0, 44100.0, 1000);
    Preset preset (sound);
    preset.addRegion (regionFor (s, 40));
    preset.addRegion (regionFor (s, 50));

    const Region::Ptr playing (preset.getRegion (0));
    preset.removeRegion (playing.get());
    preset.removeRegion (playing.get());    // no longer there: nothing
    preset.removeRegion (nullptr);

    ASSERT_EQ (preset.getNumRegions(), 1);
    EXPECT_EQ (preset.getRegion (0)->getParams().getParamValue<uchar> (Region::rootKey), 50);
    EXPECT_EQ (playing->getPreset(), nullptr);
    EXPECT_EQ (playing->getSample(), s);
}

} // namespace PresetTestFile
