// The sampler processor's host parameters and saved state: the parameter table, round trips
// with an instrument on disk, a state whose instrument is missing (asked of the catalogue and
// applied when it arrives), saving into the instruments folder, and damaged state blocks.

#include <gtest/gtest.h>

#include "support/plugin/ProcessorFixture.h"
#include "plugin/presets/PresetFile.h"
#include "render/VirorovPreviewRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace VirorovProcessorStateTestFile
{

using namespace proc;

namespace
{
    // Holds key 69 for 0.3 s and looks for a peak above 0.01. The note-off and the further 0.5 s
    // come before the return, so the key is not left sounding for whatever the caller does next
    // with the processor.
    bool playsSomething (Processor& processor)
    {
        juce::MidiBuffer events;
        sampler::noteOn (events, 0, 69);
        const auto out = render (processor, (int) (0.3 * rate), events);
        juce::MidiBuffer off;
        sampler::noteOff (off, 0, 69);
        render (processor, (int) (0.5 * rate), off);
        return out.getMagnitude (0, 0, out.getNumSamples()) > 0.01f;
    }

    // Gives null when the block does not begin with the header JUCE writes before such XML.
    // Callers that use the result without a check therefore have to pass a state that a processor
    // or binaryOf made.
    std::unique_ptr<juce::XmlElement> xmlOfState (const juce::MemoryBlock& state)
    {
        return juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    }

    // The inverse of xmlOfState. Together they let a test open a saved state, change an element
    // and hand it back in the form a host would store.
    juce::MemoryBlock binaryOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    }
}

//==============================================================================
TEST (VirorovHostParameters, TheTableMapsHostIndicesToPresetParametersBothWays)
{
    // The position in the table is the host index, and the number beside each name is the preset
    // parameter's index: host index 12, "VoiceSpread", is preset parameter 19. The numbers 0 to 19
    // each occur once, which is what makes the way back unambiguous. They are written out here, so
    // reordering the parameters on either side fails the test.
    const std::pair<const char*, int> table[] = {
        { "Cutoff", 4 }, { "Envelope", 6 }, { "FilterAttackTime", 7 }, { "FilterDecayTime", 9 },
        { "FilterSustainTime", 11 }, { "FilterReleaseTime", 12 }, { "LFO 1 Low Rate", 0 },
        { "LFO 1 Low Depth", 1 }, { "LFO 1 High Rate", 2 }, { "LFO 1 High Depth", 3 }, { "LFO 2 Rate", 17 },
        { "LFO 2 Depth", 18 }, { "VoiceSpread", 19 }, { "FilterResonance", 5 }, { "FilterSaturation", 14 },
        { "FilterAttackCurve", 8 }, { "FilterDecayCurve", 10 }, { "FilterReleaseCurve", 13 },
        { "FilterGain", 15 }, { "FilterMix", 16 } };

    for (int h = 0; h < 20; ++h)
    {
        EXPECT_EQ (Processor::getHostParameterName (h), table[h].first);
        EXPECT_EQ (Processor::getSoundParamForAutomatableParam (h), table[h].second);
        EXPECT_EQ (Processor::getAutomatableParamForSoundParam (table[h].second), h);
    }

    // -1 and 20 lie directly outside the valid range at either end. Both index spaces run from 0
    // to 19, so the same values serve as preset indices in the first call and as host indices in
    // the second.
    for (const int outside : { -1, 20, 29, 1000 })
    {
        EXPECT_EQ (Processor::getAutomatableParamForSoundParam (outside), -1);
        EXPECT_EQ (Processor::getHostParameterName (outside), juce::String());
    }
}

TEST (VirorovHostParameters, HostParametersReadAndWriteTheActivePreset)
{
    Sandbox sandbox;
    Processor processor (false);
    auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 20);
    EXPECT_EQ (params[12]->getName (100), "VoiceSpread");
    EXPECT_TRUE (params[12]->isAutomatable());

    // A fresh instance shows the defaults, and a write before the first preparation is kept
    // (the built-in instrument's preset is there from the start).
    EXPECT_EQ (params[12]->getValue(), params[12]->getDefaultValue());
    params[12]->setValue (0.25f);
    EXPECT_FLOAT_EQ (params[12]->getValue(), 0.25f);

    prepare (processor);
    EXPECT_FLOAT_EQ (params[12]->getValue(), 0.25f);
    const auto preset = processor.getActivePreset();
    params[12]->setValue (0.5f);

    // The write went in through the host parameter and is read back from the preset, which shows
    // that both reach the same value. The range is linear here: a normalised 0.5 is the start plus
    // half the length.
    auto& spread = preset->getParams().getTypedParam<float> (Preset::spread);
    EXPECT_FLOAT_EQ (spread.getNormalizedValue(), 0.5f);
    EXPECT_FLOAT_EQ (spread.getValue(), spread.getRange().getStart() + 0.5f * spread.getRange().getLength());
    EXPECT_FLOAT_EQ (params[12]->getValue(), 0.5f);

    // Values are limited to the range.
    params[0]->setValue (3.0f);
    // The 3.0 written above arrives as 1.0, the top of the normalised range.
    EXPECT_FLOAT_EQ (preset->getParams().getNormalizedParamValue<float> (Preset::filterCutoff), 1.0f);
    // Index 25 is past the last host parameter, 19. The write must do no harm, and reading the
    // index gives 0.
    processor.setHostParameterValue (25, 0.3f);
    EXPECT_EQ (processor.getHostParameterValue (25), 0.0f);
}

//==============================================================================
TEST (VirorovState, SavingAndRestoringKeepsInstrumentPresetAndEdits)
{
    Sandbox sandbox;
    // Presets come back in the order of their file names.
    const auto file = writeInstrument (sandbox.instruments.getChildFile ("Pads/Pads.sound"), { "Bright", "Soft" });

    juce::MemoryBlock state;
    juce::String edited;
    {
        Processor original (true);
        prepare (original);
        // Loading through a PresetFile record, not a bare path, gives the processor a current
        // record, so the restored one can be checked for having its record back too.
        ASSERT_TRUE (original.loadSound (std::make_shared<PresetFile> (file, juce::Array<const juce::PluginDescription*>(), false)));
        // In file name order "Soft" follows "Bright", so choosing it by name here makes index 1
        // the value expected in the state.
        ASSERT_TRUE (original.setActivePreset (juce::String ("Soft")));
        original.getParameters()[0]->setValue (0.25f);
        original.getActivePreset()->getParams().setParamValue<bool> (Preset::fxBypassed, true);
        settle (original);
        state = stateOf (original);
        // Read after stateOf, so the copy shows the preset as it stands once its state has been
        // taken.
        edited = xmlOf (original.getActivePreset());
    }

    const auto xml = xmlOfState (state);
    ASSERT_NE (xml, nullptr);
    // Tag and attribute names are spelled out because a round trip alone would not notice a
    // renamed one: the writer and the reader would change together, and sessions already stored
    // would no longer load.
    EXPECT_EQ (xml->getTagName(), "LumriVirorov-state");
    ASSERT_NE (xml->getChildByName ("file"), nullptr);
    EXPECT_EQ (xml->getChildByName ("file")->getStringAttribute ("soundfilePath"), file.getFullPathName());
    EXPECT_EQ (xml->getChildByName ("activePreset")->getIntAttribute ("value"), 1);
    EXPECT_NE (xml->getChildByName ("previewRenderingState"), nullptr);

    // Here the state arrives after the preparation. The test of the built-in instrument below
    // covers the opposite order.
    Processor restored (true);
    prepare (restored);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    settle (restored);

    EXPECT_EQ (restored.getSoundFile(), file);
    EXPECT_EQ (restored.getSound()->getActivePresetIndex(), 1);
    // Comparing the whole preset as XML also covers values that no host parameter shows, such as
    // the bypass switch of the effect chain set above.
    EXPECT_EQ (xmlOf (restored.getActivePreset()), edited);
    EXPECT_FLOAT_EQ (restored.getParameters()[0]->getValue(), 0.25f);
    ASSERT_NE (restored.getCurrentClientPresetFile(), nullptr);
    EXPECT_EQ (restored.getCurrentClientPresetFile()->GetItemAsFile (false), file);
    EXPECT_TRUE (playsSomething (restored));

    // And once more: the same state again.
    EXPECT_EQ (xmlOfState (stateOf (restored))->toString(), xml->toString());
}

TEST (VirorovState, AStateWhoseInstrumentIsMissingWaitsForItsDownload)
{
    Sandbox sandbox;
    const auto file = writeInstrument (sandbox.instruments.getChildFile ("Keys/Keys.sound"), { "One", "Two" });

    // A state saved on another computer: library id 4711, preset "Two" with an edit.
    juce::MemoryBlock state;
    juce::String edited;
    {
        Processor elsewhere (false);
        prepare (elsewhere);
        ASSERT_TRUE (elsewhere.loadSound (file));
        ASSERT_TRUE (elsewhere.setActivePreset (1));
        elsewhere.getParameters()[6]->setValue (0.75f);
        settle (elsewhere);
        auto xml = xmlOfState (stateOf (elsewhere));
        edited = xmlOf (elsewhere.getActivePreset());   // with the chain as the state holds it
        // The instrument was loaded by its path alone, so the library id is written into the XML
        // by hand.
        xml->getChildByName ("file")->setAttribute ("soundfileId", 4711);
        state = binaryOf (*xml);
    }

    const auto kept = sandbox.folder / "kept";
    // The whole folder is moved aside rather than deleted: the path in the state now leads
    // nowhere, and the same instrument can be put back later.
    ASSERT_TRUE (file.getParentDirectory().moveFileTo (kept));

    Processor processor (false);
    prepare (processor);
    processor.setStateInformation (state.getData(), (int) state.getSize());

    // The catalogue was asked for it; the built-in instrument plays meanwhile.
    const auto queue = PresetsTracker::getInstance()->getAutoPullQueue();
    // The ASSERT protects the uses of queue[0] below. The queued record carries both the id and
    // the path from the state, and the processor already holds that same record as its current one
    // while it waits.
    ASSERT_EQ (queue.size(), 1u);
    EXPECT_EQ (queue[0]->getID(), 4711);
    EXPECT_EQ (queue[0]->GetItemAsFile (false), file);
    EXPECT_TRUE (PresetsTracker::getInstance()->isAutoPullTimerRunning());
    EXPECT_EQ (processor.getCurrentClientPresetFile(), queue[0].get());
    EXPECT_EQ (processor.getActivePreset()->getName(), "First Synth");
    EXPECT_TRUE (playsSomething (processor));

    // The state's parameters are in use meanwhile, and the user hears why the instrument is
    // not the session's.
    EXPECT_FLOAT_EQ (processor.getParameters()[6]->getValue(), 0.75f);
    // Taking the notice also clears it, so a second call returns an empty title and the user is
    // told once.
    const auto notice = processor.takeNotice();
    EXPECT_EQ (notice.title, "Instrument missing");
    EXPECT_TRUE (notice.message.contains (file.getFullPathName())) << notice.message;
    EXPECT_EQ (processor.takeNotice().title, juce::String());

    // Saved again meanwhile, the state still names the missing instrument and its edits.
    EXPECT_EQ (stateOf (processor), state);

    // Another item's download changes nothing; then the file arrives and the catalogue's pull
    // reports it.
    PluginsManager::getInstance()->callDownloadFinishedListeners (17);
    // Id 17 is not the awaited 4711. The wait gives a load started by mistake the time to show
    // itself before the name is checked.
    kvtest::pumpFor (50);
    EXPECT_EQ (processor.getActivePreset()->getName(), "First Synth");

    // The order matters: the file has to be back at its path before the pull, because the pull is
    // what takes the entry off the queue and reports the arrival to the processor.
    ASSERT_TRUE (kept.moveFileTo (file.getParentDirectory()));
    PresetsTracker::getInstance()->markPresetsReceived();
    PresetsTracker::getInstance()->pullAutoPullFiles();
    EXPECT_TRUE (PresetsTracker::getInstance()->getAutoPullQueue().empty());

    // The sound need not have changed by the time the pull returns, so the messages are pumped
    // until it has.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return processor.getSoundFile() == file; }));
    settle (processor);
    // The index and the edits come from the waiting state. The instrument file holds neither the
    // choice of "Two" nor the changed parameter.
    EXPECT_EQ (processor.getSound()->getActivePresetIndex(), 1);
    EXPECT_EQ (xmlOf (processor.getActivePreset()), edited);

    // The state is applied once: the next state is the processor's own.
    const auto now = xmlOfState (stateOf (processor));
    EXPECT_EQ (now->getChildByName ("file")->getIntAttribute ("soundfileId"), 4711);
    EXPECT_EQ (now->getChildByName ("activePreset")->getIntAttribute ("value"), 1);
}

TEST (VirorovState, WithItsEditorOpenTheArrivedInstrumentIsLoadedThroughTheEditor)
{
    Sandbox sandbox;
    // Nothing is written at this path yet, so the instrument is missing when the state is set
    // further down.
    const auto file = sandbox.instruments.getChildFile ("Late/Late.sound");

    // The state is built by hand with a file element and nothing else, so restoring it also has to
    // cope with the absent activePreset and preview elements.
    juce::XmlElement xml (Processor::getStateHeader());
    auto* fileElement = xml.createNewChildElement ("file");
    fileElement->setAttribute ("soundfilePath", file.getFullPathName());
    fileElement->setAttribute ("soundfileId", 99);
    const auto state = binaryOf (xml);

    Processor processor (true);
    prepare (processor);
    // createEditorIfNeeded registers the editor as the processor's active one, which createEditor
    // alone does not. The pointer is declared after the processor so that the editor is destroyed
    // first, as JUCE requires.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    processor.setStateInformation (state.getData(), (int) state.getSize());

    // The instrument has to exist before its arrival is announced. The listeners are called
    // directly with id 99 here, without a pull through the catalogue's queue.
    writeInstrument (file, { "Late" });
    PluginsManager::getInstance()->callDownloadFinishedListeners (99);

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return processor.getSoundFile() == file; }));
    EXPECT_EQ (processor.getActivePreset()->getName(), "Late");
    EXPECT_EQ (processor.getCurrentClientPresetFile()->getID(), 99);
}

TEST (VirorovState, ChoosingAnotherInstrumentWhileWaitingEndsTheWait)
{
    Sandbox sandbox;
    const auto other = writeInstrument (sandbox.instruments.getChildFile ("Other/Other.sound"), { "Only" });

    juce::XmlElement xml (Processor::getStateHeader());
    // This state names a path without a library id, so the wait has to work for such a state as
    // well.
    xml.createNewChildElement ("file")->setAttribute ("soundfilePath", (sandbox.instruments.getChildFile ("Gone/Gone.sound")).getFullPathName());
    const auto state = binaryOf (xml);

    Processor processor (false);
    prepare (processor);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    // While the instrument is missing, the processor hands back the state it was given, byte for
    // byte, so saving the session in between loses nothing.
    EXPECT_EQ (stateOf (processor), state);

    auto record = std::make_shared<PresetFile> (other, juce::Array<const juce::PluginDescription*>(), false);
    ASSERT_TRUE (processor.loadSound (record));
    EXPECT_EQ (processor.getSoundFile(), other);
    EXPECT_EQ (processor.getActivePreset()->getName(), "Only");

    // Once the user has chosen, the waiting state must be gone. If it were still returned, the
    // next save would name the missing instrument again.
    const auto now = xmlOfState (stateOf (processor));
    EXPECT_EQ (now->getChildByName ("file")->getStringAttribute ("soundfilePath"), other.getFullPathName());
}

TEST (VirorovState, TheBuiltInInstrumentIsSavedWithoutAFileAndComesBackWithItsEdits)
{
    Sandbox sandbox;
    const auto other = writeInstrument (sandbox.instruments.getChildFile ("Other/Other.sound"), { "Only" });

    // Cutoff, Envelope, Resonance and Mix edited on the built-in sound, as a user turns them.
    const std::pair<int, float> edits[] = { { 0, 0.3f }, { 1, 0.8f }, { 13, 0.55f }, { 19, 0.25f } };
    juce::MemoryBlock state;
    juce::String edited;
    {
        Processor original (true);
        prepare (original);
        // The pairs hold host indices and normalised values, for example index 13 for the
        // resonance.
        for (const auto& [h, value] : edits)
            original.getParameters()[h]->setValue (value);
        // This one is set on the preset directly and not through a host parameter, so it comes
        // back only if the preset's own content is part of the state.
        original.getActivePreset()->getParams().setParamValue<bool> (Preset::legato, true);
        settle (original);
        state = stateOf (original);
        edited = xmlOf (original.getActivePreset());
    }

    const auto xml = xmlOfState (state);
    ASSERT_NE (xml, nullptr);
    // The built-in instrument has no path to name, so the element is left out altogether. The
    // preset's content is still there and carries the edits.
    EXPECT_EQ (xml->getChildByName ("file"), nullptr);
    ASSERT_NE (xml->getChildByName ("activePreset"), nullptr);

    // Reopened as hosts do: the state first, then the preparation; and over another
    // instrument the user had loaded.
    const std::function<void (Processor&)> before[] = { [] (Processor&) {},
                                                        [&] (Processor& p) { prepare (p); ASSERT_TRUE (p.loadSound (other)); } };

    // Each round uses a fresh processor. The first has not been prepared when the state arrives,
    // and the second is prepared and already holds another instrument.
    for (const auto& setUp : before)
    {
        Processor restored (true);
        setUp (restored);
        // The preparation after the state must not put a fresh built-in instrument over the
        // restored one. In the second round the state also has to remove the loaded file and its
        // record, although it names no file itself.
        restored.setStateInformation (state.getData(), (int) state.getSize());
        prepare (restored);

        EXPECT_EQ (restored.getSoundFile(), juce::File());
        EXPECT_EQ (restored.getActivePreset()->getName(), "First Synth");
        EXPECT_EQ (restored.getCurrentClientPresetFile(), nullptr);
        for (const auto& [h, value] : edits)
            EXPECT_FLOAT_EQ (restored.getParameters()[h]->getValue(), value) << Processor::getHostParameterName (h);
        EXPECT_EQ (xmlOf (restored.getActivePreset()), edited);
        EXPECT_TRUE (playsSomething (restored));
        // Saving the restored processor gives the same XML, so repeated saving and loading does
        // not make the state drift.
        EXPECT_EQ (xmlOfState (stateOf (restored))->toString(), xml->toString());
    }
}

TEST (VirorovHostParameters, EachDefaultIsTheValueOfAFreshInstance)
{
    Sandbox sandbox;
    Processor fresh (false);
    auto& params = fresh.getParameters();
    ASSERT_EQ (params.size(), 20);

    // Not 0 across the board: the LFO 1 rates sit at 1 Hz of 0.1..10, Sustain, Gain and Mix at 1.
    EXPECT_NEAR (params[6]->getDefaultValue(), 0.5f, 1.0e-6f);
    // The 0.5 checked above fits a logarithmic scale: 1 Hz is the geometric middle of 0.1 and 10,
    // while a linear scale would put it near 0.09. Index 4 is the sustain and index 19 the mix.
    EXPECT_FLOAT_EQ (params[4]->getDefaultValue(), 1.0f);
    EXPECT_FLOAT_EQ (params[19]->getDefaultValue(), 1.0f);

    // The values are compared twice, here on the new instance and again after the preparation,
    // because a host may read them at either moment and the preparation must not shift them.
    for (int h = 0; h < 20; ++h)
        EXPECT_FLOAT_EQ (params[h]->getValue(), params[h]->getDefaultValue()) << "made " << Processor::getHostParameterName (h);

    prepare (fresh);
    ASSERT_NE (fresh.getActivePreset(), nullptr);
    for (int h = 0; h < 20; ++h)
        EXPECT_FLOAT_EQ (params[h]->getValue(), params[h]->getDefaultValue()) << "prepared " << Processor::getHostParameterName (h);

    // A host's "reset to default" brings back what a fresh instance plays.
    params[19]->setValue (0.1f);
    params[19]->setValue (params[19]->getDefaultValue());
    // Read from the preset and not from the host parameter, so it shows that the reset reached
    // what is played.
    EXPECT_FLOAT_EQ (fresh.getActivePreset()->getParams().getNormalizedParamValue<float> (Preset::filterMix), 1.0f);
}

TEST (VirorovState, PreviewSettingsTravelWithTheState)
{
    Sandbox sandbox;
    const auto midi = sandbox.folder / "C3.mid";
    // Four bytes are no complete MIDI file, but they make the path exist, which is enough for it
    // to stay in the list. gone.mid below is never created.
    ASSERT_TRUE (midi.replaceWithText ("MThd"));

    juce::XmlElement xml (Processor::getStateHeader());
    auto* manager = xml.createNewChildElement ("previewRenderingState")->createNewChildElement ("PreviewManagerState");
    auto* files = manager->createNewChildElement ("MidiFiles");
    files->setAttribute ("N0", midi.getFullPathName());
    files->setAttribute ("N1", (sandbox.folder / "gone.mid").getFullPathName());
    auto* order = manager->createNewChildElement ("MidiInputSequence");
    order->setAttribute ("N0", 0);
    // The sequence refers to files by their index. There is no file with index 5, so this entry
    // has to be dropped.
    order->setAttribute ("N1", 5);
    const auto state = binaryOf (xml);

    // The processor is never prepared here, so the preview settings must not depend on a
    // preparation.
    Processor processor (true);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_NE (processor.getPreviewRenderer(), nullptr);
    // Of the two entries in each list, the one that leads to something is kept: the existing file,
    // and index 0 that points to it.
    EXPECT_EQ (processor.getPreviewRenderer()->getMidiFiles(), juce::Array<juce::File> { midi });
    EXPECT_EQ (processor.getPreviewRenderer()->getSequence(), juce::Array<int> { 0 });

    // The preview is named after the instrument and the preset, beside the instrument.
    EXPECT_EQ (KVVirorov::VirorovPreviewRenderer::getPreviewFileFor (juce::File ("/x/Piano.sound"), "Soft 1.5"),
               juce::File ("/x/Piano-Soft 1.ogg"));
    // In the name checked above, ".5" is gone from "Soft 1.5": what follows the last dot gives way
    // to .ogg. This processor has neither been prepared nor loaded from a file, and the request
    // for a preview returns false.
    EXPECT_FALSE (processor.renderPreview());
}

TEST (VirorovState, TheLibraryRecordIsAlwaysTheLoadedInstruments)
{
    Sandbox sandbox;
    // A and B lie in the instruments folder and get records with the ids 11 and 12 below. C lies
    // outside it and gets none, so it stands for a file the library does not know.
    const juce::File files[] = { writeInstrument (sandbox.instruments.getChildFile ("A/A.sound"), { "A" }),
                                 writeInstrument (sandbox.instruments.getChildFile ("B/B.sound"), { "B" }),
                                 writeInstrument (sandbox.folder / "elsewhere/C.sound", { "C" }) };
    std::shared_ptr<PresetFile> records[2];

    for (int i = 0; i < 2; ++i)
    {
        records[i] = std::make_shared<PresetFile> (files[i], juce::Array<const juce::PluginDescription*>(), false);
        records[i]->setID (11 + i);
        PresetsTracker::getInstance()->addPreset (records[i], false, nullptr);
    }

    const auto wav = sandbox.folder / "Kick.wav";
    {
        // The scope matters: the writer completes the WAV header and closes the file when it is
        // destroyed, and that has to happen before the import reads it. After a successful
        // createWriterFor the writer owns the stream.
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (wav), rate, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        const auto audio = tone::sine (440.0, rate, 4410, 1);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }

    // One way of changing the instrument and the record expected afterwards. The pointer is not
    // owned; the records array above keeps the object alive, and the check compares identity, not
    // content.
    struct Switch
    {
        const char* how;
        std::function<bool (Processor&)> load;
        PresetFile* expected;
    };

    // Each switch starts from B loaded through its record.
    const Switch switches[] = {
        { "the picker or its arrows", [&] (Processor& p) { return p.loadSound (files[0]); }, records[0].get() },
        { "the editor's file job", [&] (Processor& p) { return p.adoptLoadedSound (Sound::loadFromFile (files[0]), files[0], nullptr); }, records[0].get() },
        { "a file the library does not know", [&] (Processor& p) { return p.loadSound (files[2]); }, nullptr },
        { "an imported audio file", [&] (Processor& p) { return p.importAudio (wav); }, nullptr },
        { "the built-in instrument", [&] (Processor& p) { return p.loadDefaultSound(); }, nullptr },
        { "the library's record", [&] (Processor& p) { return p.loadSound (records[0]); }, records[0].get() },
    };

    for (const auto& change : switches)
    {
        SCOPED_TRACE (change.how);
        Processor processor (false);
        prepare (processor);
        // Starting from B's record makes a leftover visible: a switch that forgot to update the
        // record would still show this one.
        ASSERT_TRUE (processor.loadSound (records[1]));
        ASSERT_EQ (processor.getCurrentClientPresetFile(), records[1].get());

        ASSERT_TRUE (change.load (processor));
        EXPECT_EQ (processor.getCurrentClientPresetFile(), change.expected);

        // The host state never names B's library id for another instrument.
        const auto xml = xmlOfState (stateOf (processor));
        // The built-in instrument's state has no file element, so there is no id to check for it.
        if (auto* file = xml->getChildByName ("file"))
        {
            // With a record, the state must carry that record's id. Without one, a missing
            // attribute reads as 0 and passes. The check excludes B's id instead of demanding 0,
            // because taking the state of an imported audio file first saves it as an instrument,
            // which may then have a record of its own.
            if (change.expected != nullptr)
                EXPECT_EQ (file->getIntAttribute ("soundfileId", 0), change.expected->getID());
            else
                EXPECT_NE (file->getIntAttribute ("soundfileId", 0), records[1]->getID());
        }
    }
}

//==============================================================================
TEST (VirorovState, SavingIntoTheInstrumentsFolderNumbersNewFoldersAndFilesTheCatalogue)
{
    Sandbox sandbox;
    Processor processor (false);
    prepare (processor);

    // An empty name falls back to "New Sound", used for both the folder and the file in it. Saving
    // also makes the new file the current one and adds its record to the catalogue, as the checks
    // below show.
    ASSERT_TRUE (processor.saveCurrentSound (juce::String()));
    const auto first = sandbox.instruments.getChildFile ("New Sound/New Sound.sound");
    EXPECT_TRUE (first.existsAsFile());
    EXPECT_EQ (processor.getSoundFile(), first);
    ASSERT_NE (processor.getCurrentClientPresetFile(), nullptr);
    EXPECT_EQ (processor.getCurrentClientPresetFile()->getPluginName (0), "Lumri Virorov");
    EXPECT_EQ (PresetsTracker::getInstance()->getInstrumentAtPath (first).get(), processor.getCurrentClientPresetFile());

    // The name is taken now, so the folder and the file both get the number 2. The first
    // instrument is not overwritten.
    ASSERT_TRUE (processor.saveCurrentSound (juce::String()));
    EXPECT_TRUE ((sandbox.instruments.getChildFile ("New Sound (2)/New Sound (2).sound")).existsAsFile());
    EXPECT_EQ (PresetsTracker::getInstance()->getNumInstruments(), 2);

    // Saving again at a known path files nothing new.
    ASSERT_TRUE (processor.saveCurrentSound (first));
    // Given a file instead of a name, the call writes to that path without numbering, and the
    // record already filed for the path is used again.
    EXPECT_EQ (PresetsTracker::getInstance()->getNumInstruments(), 2);

    // A name cannot leave the instruments folder.
    ASSERT_TRUE (processor.saveCurrentSound (juce::String ("../../escape")));
    // The first check looks at one place outside the instruments folder. The second holds whatever
    // name was made of the input: the file must lie inside the folder.
    EXPECT_FALSE ((sandbox.folder / "Korvanthell/Sound library/escape").exists());
    EXPECT_TRUE (processor.getSoundFile().isAChildOf (sandbox.instruments));

    // The preset goes beside its instrument, under its own name.
    processor.getActivePreset()->getParams().setParamValue<bool> (Preset::legato, true);
    // With an empty argument the preset's own name, "First Synth", becomes the file name.
    ASSERT_TRUE (processor.saveCurrentPreset ({}));
    const auto presetFile = processor.getSoundFile().getSiblingFile ("First Synth.lumrp");
    ASSERT_TRUE (presetFile.existsAsFile());
    // Reading the file back as text shows that the parameter was written to disk and is not just
    // held in memory.
    EXPECT_TRUE (presetFile.loadFileAsString().contains ("legato"));
}

TEST (VirorovState, WithoutAUserFolderNothingIsSavedAnywhere)
{
    Sandbox sandbox;
    // Clearing the user information takes away the folder that instruments would be saved in.
    PluginsManager::getInstance()->setUserInfo ({});
    Processor processor (false);
    prepare (processor);

    EXPECT_FALSE (processor.saveCurrentSound (juce::String ("Lost")));
    // A failed save must leave the processor as it was, without a path to a file that does not
    // exist.
    EXPECT_EQ (processor.getSoundFile(), juce::File());
    // Without a base folder the bare name could be taken as a relative path, which would end up in
    // the working directory, so that is where the test looks.
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("Lost").exists());
}

TEST (VirorovState, AnImportedAudioFileIsSavedAsAnInstrumentBeforeTheStateNamesIt)
{
    Sandbox sandbox;
    const auto wav = sandbox.folder / "Kick.wav";
    // The file on disk holds four bytes and no audio. The samples are in the sound built below, so
    // the save has to take them from memory and cannot read the WAV again.
    ASSERT_TRUE (wav.replaceWithText ("RIFF"));

    auto sound = std::make_unique<Sound>();
    auto* sample = addSine (*sound, "Kick.wav", 441.0, rate, 4410);
    addPreset (*sound, "Kick", sample);

    Processor processor (false);
    prepare (processor);
    // The processor takes ownership of the sound here. The sample pointer from above is used for
    // the preset before this move and not after it.
    processor.setCurrentSound (std::move (sound), wav);
    ASSERT_EQ (processor.getSoundFile(), wav);

    // Asking for the state has a side effect here: the imported sound is first written as
    // Kick/Kick.sound, and that becomes the current file. The state can then name an instrument
    // that can be loaded again, not the audio file.
    const auto xml = xmlOfState (stateOf (processor));
    const auto saved = sandbox.instruments.getChildFile ("Kick/Kick.sound");
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_EQ (processor.getSoundFile(), saved);
    ASSERT_NE (xml->getChildByName ("file"), nullptr);
    EXPECT_EQ (xml->getChildByName ("file")->getStringAttribute ("soundfilePath"), saved.getFullPathName());
}

TEST (VirorovState, MovingAnEffectSlotTakesItsControlAssignmentsAlong)
{
    Sandbox sandbox;
    Processor processor (false);
    prepare (processor);
    auto preset = processor.getActivePreset();

    // The values differ by slot and by control, 10 to 15 for slot 1 and 30 to 35 for slot 3, so a
    // lost or mixed-up assignment shows in the numbers.
    for (int c = 0; c < 6; ++c)
    {
        preset->setFxAssignedParameter (1, c, 10 + c);
        preset->setFxAssignedParameter (3, c, 30 + c);
    }

    // The tree is changed directly, without an undo manager and without telling the processor. The
    // assignments are checked right after it, so they have to follow as part of the tree's own
    // change notification.
    processor.getFxChainTree().moveChild (1, 3, nullptr);

    for (int c = 0; c < 6; ++c)
    {
        EXPECT_EQ (preset->getFxAssignedParameter (3, c), 10 + c);
        EXPECT_EQ (preset->getFxAssignedParameter (1, c), 30 + c);
    }
}

//==============================================================================
namespace
{
    // One kind of damage. make receives an intact state and the instrument file it names, and
    // returns the block to load; it may also change the file itself.
    struct DamagedState
    {
        const char* what;
        std::function<juce::MemoryBlock (const juce::MemoryBlock& good, const juce::File& file)> make;
        // True where the damage leaves no instrument to load, so the built-in one stays. False
        // where the named instrument still loads despite the damage.
        bool keepsFirstSynth;
    };

    // Damages the XML but wraps it again with a correct header and length, so the block still
    // parses and the damage reaches the code that reads the elements.
    juce::MemoryBlock withXml (const juce::MemoryBlock& good, const std::function<void (juce::XmlElement&)>& change)
    {
        auto xml = xmlOfState (good);
        change (*xml);
        return binaryOf (*xml);
    }

    // The entries are created at program start, but their functions run inside the test, when the
    // sandbox and its instrument file exist.
    const DamagedState damagedStates[] = {
        { "empty", [] (const auto&, const auto&) { return juce::MemoryBlock(); }, true },
        { "noise", [] (const auto&, const auto&)
            {
                juce::MemoryBlock block (5000);
                // The fixed seed gives the same bytes in each run, so a failure can be repeated.
                juce::Random random (42);
                random.fillBitsRandomly (block.getData(), block.getSize());
                return block;
            }, true },
        { "cut short", [] (const auto& good, const auto&) { return juce::MemoryBlock (good.getData(), good.getSize() / 2); }, true },
        { "size field too large", [] (const auto& good, const auto&)
            {
                auto block = good;
                // JUCE puts a 4-byte marker and a 4-byte little-endian length before the text.
                // Byte 6 is the third byte of that length, so 0x7f there claims more than 8
                // million bytes. The instrument is still expected to load, because the reader
                // limits the length to the size of the block.
                static_cast<char*> (block.getData())[6] = (char) 0x7f;
                return block;
            }, false },
        { "another plug-in's root", [] (const auto& good, const auto&)
            { return withXml (good, [] (juce::XmlElement& x) { x.setTagName ("Delay-Settings"); }); }, true },
        { "relative instrument path", [] (const auto& good, const auto&)
            { return withXml (good, [] (juce::XmlElement& x) { x.getChildByName ("file")->setAttribute ("soundfilePath", "../Keys.sound"); }); }, true },
        { "instrument path without attribute", [] (const auto& good, const auto&)
            { return withXml (good, [] (juce::XmlElement& x) { x.getChildByName ("file")->removeAttribute ("soundfilePath"); }); }, true },
        { "preset index far out of range", [] (const auto& good, const auto&)
            { return withXml (good, [] (juce::XmlElement& x) { x.getChildByName ("activePreset")->setAttribute ("value", 2147483647); }); }, false },
        { "preset content without regions or parameters", [] (const auto& good, const auto&)
            { return withXml (good, [] (juce::XmlElement& x) { x.getChildByName ("activePreset")->getChildByName ("KVVirorovPreset")->deleteAllChildElements(); }); }, false },
        { "preset content of foreign elements", [] (const auto& good, const auto&)
            { return withXml (good, [] (juce::XmlElement& x)
                {
                    auto* p = x.getChildByName ("activePreset")->getChildByName ("KVVirorovPreset");
                    // Renaming the elements does not disturb the iteration over them. The
                    // regionList is added after the loop and so keeps its real name, which gives
                    // the reader one list it knows among elements it does not.
                    for (auto* e : p->getChildIterator())
                        e->setTagName ("Nonsense");
                    p->createNewChildElement ("regionList")->createNewChildElement ("region")->setAttribute ("regionSampleID", "999");
                }); }, false },
        { "instrument file that is not an instrument", [] (const auto& good, const auto& file)
            {
                // Here the state stays intact and the file it names is overwritten. The sample
                // count in it does not fit into 32 bits.
                file.replaceWithText ("<KVVirorovSound><samples count=\"99999999999\"/></KVVirorovSound>");
                return good;
            }, true },
    };

    class DamagedStates : public testing::TestWithParam<DamagedState> {};
}

TEST_P (DamagedStates, LoadWhatTheyCanAndNeverCrash)
{
    const auto& c = GetParam();
    Sandbox sandbox;
    const auto file = writeInstrument (sandbox.instruments.getChildFile ("Keys/Keys.sound"), { "One", "Two" });

    // The good state is taken before make is called, because one of the cases overwrites the
    // instrument file that this source processor loads.
    juce::MemoryBlock good;
    {
        Processor source (false);
        prepare (source);
        ASSERT_TRUE (source.loadSound (file));
        ASSERT_TRUE (source.setActivePreset (1));
        good = stateOf (source);
    }

    const auto damaged = c.make (good, file);
    Processor processor (true);
    // After the preparation the processor holds the built-in instrument, which is what a state
    // that cannot be used must leave in place.
    prepare (processor);
    processor.setStateInformation (damaged.getData(), (int) damaged.getSize());
    settle (processor);

    ASSERT_NE (processor.getActivePreset(), nullptr) << c.what;
    // Both sides are truth values, so the check works in both directions: the built-in instrument
    // must stay where that is expected and must be replaced where it is not.
    EXPECT_EQ (processor.getActivePreset()->getName() == "First Synth", c.keepsFirstSynth) << c.what;
    EXPECT_TRUE (playsSomething (processor)) << c.what;

    // A processor that has read a damaged state must still be able to save one of its own.
    juce::MemoryBlock again;
    processor.getStateInformation (again);
    EXPECT_GT (again.getSize(), 0u) << c.what;
}

INSTANTIATE_TEST_SUITE_P (VirorovState, DamagedStates, testing::ValuesIn (damagedStates));

TEST (VirorovState, EveryDamagedByteOfAStateIsSurvived)
{
    Sandbox sandbox;
    const auto file = writeInstrument (sandbox.instruments.getChildFile ("Keys/Keys.sound"), { "One", "Two" });
    Processor processor (false);
    prepare (processor);
    ASSERT_TRUE (processor.loadSound (file));
    const auto good = stateOf (processor);

    // A fixed seed makes the run of damaged states repeatable.
    juce::Random random (7);

    // The same processor takes 200 damaged states in a row without being rebuilt, so anything one
    // of them leaves behind meets the next. The damage itself does not add up, since each copy
    // starts from the intact state.
    for (int i = 0; i < 200; ++i)
    {
        auto damaged = good;
        auto* bytes = static_cast<unsigned char*> (damaged.getData());

        // One to four bytes are hit, depending on i: one for i = 0, four for i = 3, then one
        // again. The hits can fall on the header as well as on the text.
        for (int k = 0; k < 1 + i % 4; ++k)
            bytes[random.nextInt ((int) damaged.getSize())] = (unsigned char) random.nextInt (256);

        processor.setStateInformation (damaged.getData(), (int) damaged.getSize());
    }

    // Which instrument is left depends on the bytes that were hit, so the test does not ask for a
    // name: there must be a preset, and it must sound.
    settle (processor);
    ASSERT_NE (processor.getActivePreset(), nullptr);
    EXPECT_TRUE (playsSomething (processor));
}

} // namespace VirorovProcessorStateTestFile
