// The editor around a host session: instruments switched from the top bar keep their own
// library record, a restored session's missing instrument is told once, and the desktop-link
// menu survives an editor closed under it.

#include "EditorFixture.h"

#include "plugin/presets/PresetFile.h"
#include "plugin/presets/PresetsTracker.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace EditorSessionTestFile
{

namespace
{
    using namespace editortest;

    class EditorSession : public EditorTest
    {
    protected:
        void waitForTask()
        {
            EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! editor->getIoTask().isBusy(); }, 20000));
            kvtest::pumpFor (20);
            tick();
        }

        /** An instrument in the instruments folder that the library knows under the id. */
        std::shared_ptr<PresetFile> libraryInstrument (const juce::String& name, int id)
        {
            const auto file = proc::writeInstrument (loaded->sandbox.instruments.getChildFile (name + "/" + name + ".sound"), { name });
            auto record = std::make_shared<PresetFile> (file, juce::Array<const juce::PluginDescription*>(), false);
            record->setID (id);
            PresetsTracker::getInstance()->addPreset (record, false, nullptr);
            return record;
        }

        /** The picker's id of the file. */
        int pickerIdOf (const juce::File& file)
        {
            const auto& files = editor->getKnownSoundFiles();
            const auto found = std::find (files.begin(), files.end(), file);
            return found == files.end() ? 0 : (int) (found - files.begin()) + 1;
        }
    };

    TEST_F (EditorSession, InstrumentsSwitchedFromTheTopBarKeepTheirOwnLibraryRecord)
    {
        const auto a = libraryInstrument ("Alto", 11);
        const auto b = libraryInstrument ("Bass", 12);
        ASSERT_TRUE (processor().loadSound (b));
        editor->updateAllContent();
        tick();
        ASSERT_EQ (processor().getCurrentClientPresetFile(), b.get());

        // The picker.
        const auto alto = pickerIdOf (a->GetItemAsFile (false));
        ASSERT_GT (alto, 0);
        editor->getSoundPool().setSelectedId (alto, juce::sendNotificationSync);
        waitForTask();
        ASSERT_EQ (processor().getSoundFile(), a->GetItemAsFile (false));
        EXPECT_EQ (processor().getCurrentClientPresetFile(), a.get());

        // The arrow to the next instrument: Bass follows Alto in the picker.
        ASSERT_EQ (pickerIdOf (b->GetItemAsFile (false)), alto + 1);
        dynamic_cast<juce::Button&> (*editor->findControl ("Next Preset Button")).triggerClick();
        kvtest::pumpUntil ([&] { return editor->getIoTask().isBusy() || processor().getSoundFile() == b->GetItemAsFile (false); });
        waitForTask();
        ASSERT_EQ (processor().getSoundFile(), b->GetItemAsFile (false));
        EXPECT_EQ (processor().getCurrentClientPresetFile(), b.get());

        // The instrument the fixture wrote is not in the library: no record at all.
        editor->getSoundPool().setSelectedId (pickerIdOf (loaded->file), juce::sendNotificationSync);
        waitForTask();
        ASSERT_EQ (processor().getSoundFile(), loaded->file);
        EXPECT_EQ (processor().getCurrentClientPresetFile(), nullptr);
    }

    TEST_F (EditorSession, ASessionWhoseInstrumentIsMissingIsToldOnce)
    {
        const auto gone = loaded->sandbox.instruments.getChildFile ("Gone/Gone.sound");
        juce::XmlElement xml (proc::Processor::getStateHeader());
        xml.createNewChildElement ("file")->setAttribute ("soundfilePath", gone.getFullPathName());
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (xml, state);

        processor().setStateInformation (state.getData(), (int) state.getSize());
        tick();
        EXPECT_EQ (editor->getLastAlertTitle(), "Instrument missing");
        EXPECT_TRUE (editor->getLastAlertMessage().contains (gone.getFullPathName()));
        ASSERT_TRUE (kvtest::pumpUntil ([] { return openAlerts().size() == 1; }));
        kvtest::writeScreenshot (*openAlerts().front(), "VirorovMainEditor-InstrumentMissing");

        for (int i = 0; i < 3; ++i)
            tick();
        EXPECT_EQ (openAlerts().size(), 1u);
    }

    TEST_F (EditorSession, TheLinkMenuOutlivesAnEditorClosedUnderItWithoutReachingIntoIt)
    {
        auto& bar = editor->getTopBar();
        CloudImageAnimation* cloud = nullptr;
        for (auto* child : bar.getChildren())
            if (auto* c = dynamic_cast<CloudImageAnimation*> (child))
                cloud = c;
        ASSERT_NE (cloud, nullptr);

        // A click on the cloud opens the menu.
        const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent click (mouse, { 5.0f, 5.0f }, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, cloud, cloud, now, { 5.0f, 5.0f }, now, 1, false);
        bar.mouseDown (click);
        ASSERT_TRUE (bar.isMenuOpen());

        juce::Component::SafePointer<juce::CallOutBox> menu;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                menu = box;
        ASSERT_NE (menu, nullptr);
        kvtest::pumpFor (50);

        // The host closes the editor; the menu closes later and may paint meanwhile.
        editor.reset();
        if (menu != nullptr)
            menu->createComponentSnapshot (menu->getLocalBounds());

        EXPECT_TRUE (kvtest::pumpUntil ([&] { return menu == nullptr; }));
    }

    TEST_F (EditorSession, AnEffectThatIsNotInstalledStaysInThePresetAndItsRowNamesIt)
    {
        // A preset made where a synth this machine lacks sits in the third slot of the chain.
        Preset withMissing (*preset());
        juce::XmlElement chain (*withMissing.getFilterGraphXml());
        auto* entry = chain.createNewChildElement ("FILTER");
        entry->setAttribute ("slotID", 3);
        entry->setAttribute ("filterID", "VST3-Nowhere Synth-1f2e3d4c-5a6b7c8d");
        entry->setAttribute ("editorVisible", 0);
        entry->setAttribute ("gain", 0.5);
        entry->createNewChildElement ("MidiLearn");
        entry->createNewChildElement ("STATE")->addTextElement ("AAECAw==");
        const auto saved = entry->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
        withMissing.setFilterGraphData (Preset::makeFilterGraphData (chain));

        ASSERT_TRUE (processor().setActivePreset (&withMissing));
        proc::settle (processor());
        tick();
        tick();

        EXPECT_EQ (editor->getFxContainer().getFxName (2), "Nowhere Synth (not installed)");
        EXPECT_FALSE (editor->getFxContainer().hasFx (2));
        kvtest::writeScreenshot (*editor, "VirorovMainEditor-MissingEffect");

        // The host's state keeps the entry as it came.
        const auto state = proc::stateOf (processor());
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        const juce::XmlElement* kept = nullptr;
        if (auto* active = xml->getChildByName ("activePreset"))
            if (auto* content = active->getChildByName ("KVVirorovPreset"))
                if (auto* data = content->getChildByName ("filterGraphData"))
                    if (auto* graph = data->getChildByName ("FILTERGRAPH"))
                        kept = graph->getChildByAttribute ("slotID", "3");
        ASSERT_NE (kept, nullptr);
        EXPECT_EQ (kept->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()), saved);
    }

    TEST_F (EditorSession, AnImportedSfzIsNamedAfterItsFileAndItsSampleKeepsItsNameWhenReopened)
    {
        // A WAV file and an SFZ that plays it, dropped on the editor.
        const auto folder = loaded->sandbox.folder / "drops";
        const auto wav = folder.getChildFile ("Soft Kick.wav");
        ASSERT_TRUE (folder.createDirectory());
        {
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (wav), 44100.0, 1, 16, {}, 0));
            ASSERT_NE (writer, nullptr);
            const auto audio = tone::sine (440.0, 44100.0, 4410, 1);
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
        }
        const auto sfz = folder.getChildFile ("Warm Drums.sfz");
        ASSERT_TRUE (sfz.replaceWithText ("<region> sample=Soft Kick.wav key=60\n"));

        editor->filesDropped ({ sfz.getFullPathName() }, 10, 10);
        waitForTask();
        ASSERT_EQ (processor().getSoundFile(), sfz);
        EXPECT_EQ (editor->getSoundPool().getText(), "Warm Drums");
        auto& label = dynamic_cast<juce::Label&> (control ("Sample name"));
        EXPECT_TRUE (label.getText().startsWith ("Soft Kick.wav")) << label.getText();

        // Saved as an instrument and opened again, as a host session does.
        const auto saved = loaded->sandbox.instruments.getChildFile ("Warm Drums/Warm Drums.sound");
        ASSERT_TRUE (processor().saveCurrentSound (saved));
        ASSERT_TRUE (processor().loadSound (saved));
        editor->updateAllContent();
        tick();
        EXPECT_EQ (editor->getSoundPool().getText(), "Warm Drums");
        EXPECT_TRUE (label.getText().startsWith ("Soft Kick.wav")) << label.getText();
        kvtest::writeScreenshot (*editor, "VirorovMainEditor-ImportedSfz");
    }

    // Here Quietforge is neither in the misc folder nor beside the program.
    TEST (EditorPreviews, SavesWithoutTheRenderProcessAreToldOnce)
    {
        proc::Sandbox sandbox;
        const auto file = proc::writeInstrument (sandbox.instruments.getChildFile ("Keys/Keys.sound"), { "Soft" });
        proc::Processor processor (true);
        ASSERT_TRUE (processor.loadSound (file));
        proc::prepare (processor);

        std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);

        for (int save = 0; save < 2; ++save)
        {
            editor->saveAudio (file);
            EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! editor->getIoTask().isBusy(); }, 20000));
            editor->timerCallback();
            kvtest::pumpFor (20);
        }

        EXPECT_EQ (editor->getLastAlertTitle(), "Preview not rendered");
        EXPECT_TRUE (editor->getLastAlertMessage().contains ("Quietforge"));
        EXPECT_EQ (openAlerts().size(), 1u);

        closeModalWindows();
        editor.reset();
    }
}

} // namespace EditorSessionTestFile
