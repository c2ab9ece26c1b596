// Saving, loading and importing from the editor: the work runs on the editor's task behind
// the overlay, failures show the file-error box, and processing is never left suspended.

#include "EditorFixture.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace EditorFilesTestFile
{

namespace
{
    using namespace editortest;

    // Runs the editor's file operations inside the fixture's sandbox and checks what ends up
    // loaded, saved or reported. A drop, load or save that is accepted starts the editor's I/O
    // task and returns while it runs; waitForTask() then pumps messages until the task is idle,
    // and only after that are results read. Names for saving are typed into an alert window, found
    // with openAlerts() and closed with result 1. The checks of isSuspended() hold the editor to
    // leaving processing as the request found it. Input audio comes from writeWav, which writes
    // 16-bit files at 44100 Hz.
    juce::File writeWav (const juce::File& file, double hz, int frames = 4410, int channels = 1)
    {
        file.getParentDirectory().createDirectory();
        // A JUCE FileOutputStream opens an existing file at its end, so an old file has to go
        // first or the new audio would be appended to it.
        file.deleteFile();
        const auto audio = tone::sine (hz, 44100.0, frames, channels);
        juce::WavAudioFormat wav;
        // The writer owns the stream it is given; its destruction on return completes the WAV
        // header and closes the file, so callers can load the file straight away.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0,
                                                                              (unsigned int) channels, 16, {}, 0));
        // ADD_FAILURE records the failure and carries on. The ASSERT macros cannot be used here,
        // as they return without a value.
        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (audio, 0, frames))
            ADD_FAILURE() << "could not write " << file.getFullPathName();
        return file;
    }

    class EditorFiles : public EditorTest
    {
    protected:
        // Waits up to 20 seconds for the task to go idle, then pumps another 20 ms for its
        // completion to be delivered and ticks, so that both processor and controls are up to
        // date.
        void waitForTask()
        {
            EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! editor->getIoTask().isBusy(); }, 20000));
            kvtest::pumpFor (20);
            tick();
        }

        // Only names the folder. A test that does not go through writeWav, which creates parent
        // folders, has to create it itself.
        juce::File work() const { return loaded->sandbox.folder / "drops"; }
    };

    TEST_F (EditorFiles, ADroppedFolderOfWavFilesBecomesOneInstrument)
    {
        const auto folder = work().getChildFile ("Kit");
        writeWav (folder.getChildFile ("a.wav"), 220.0);
        writeWav (folder.getChildFile ("b.wav"), 330.0);
        writeWav (folder.getChildFile ("c.wav"), 440.0);

        EXPECT_TRUE (editor->isInterestedInFileDrag ({ folder.getFullPathName() }));
        // Entering starts the hover state and the drop must end it, even though the import goes on
        // afterwards.
        editor->fileDragEnter ({ folder.getFullPathName() }, 10, 10);
        EXPECT_TRUE (editor->isFileDragHovering());
        editor->filesDropped ({ folder.getFullPathName() }, 10, 10);
        EXPECT_FALSE (editor->isFileDragHovering());
        EXPECT_TRUE (processor().isSuspended());        // from the request to the completion
        waitForTask();

        ASSERT_NE (processor().getSound(), nullptr);
        // Three files give one sound with three samples, not three instruments of which the last
        // one wins.
        EXPECT_EQ (processor().getSound()->getNumSamples(), 3);
        EXPECT_FALSE (processor().isSuspended());
        EXPECT_EQ (editor->getLastAlertTitle(), juce::String());
    }

    TEST_F (EditorFiles, AnSfzDroppedFirstWinsAndUnacceptedFilesAreIgnored)
    {
        const auto wav = writeWav (work().getChildFile ("tone.wav"), 440.0);
        // The folder already exists because writeWav has just created it, and the sample is named
        // relative to the .sfz file beside it.
        const auto sfz = work().getChildFile ("inst.sfz");
        ASSERT_TRUE (sfz.replaceWithText ("<region> sample=tone.wav key=60\n"));
        const auto text = work().getChildFile ("notes.txt");
        ASSERT_TRUE (text.replaceWithText ("nothing"));

        EXPECT_FALSE (editor->isInterestedInFileDrag ({ text.getFullPathName() }));
        // Calls the drop handler although the drag was declined, to show that it filters files by
        // itself and starts no task.
        editor->filesDropped ({ text.getFullPathName() }, 0, 0);
        EXPECT_FALSE (editor->getIoTask().isBusy());

        editor->filesDropped ({ sfz.getFullPathName(), wav.getFullPathName() }, 0, 0);
        waitForTask();
        // The .sfz becomes the sound file; the .wav dropped with it is not imported as an
        // instrument of its own.
        EXPECT_EQ (processor().getSoundFile(), sfz);
        EXPECT_FALSE (processor().isSuspended());
    }

    TEST_F (EditorFiles, SaveAsPresetUnderAnExistingNameNumbersIt)
    {
        // "Plain" is taken, so it gets a number; a name not yet in use comes back unchanged.
        EXPECT_EQ (editor->newPresetNameFor ("Plain"), "Plain (2)");
        EXPECT_EQ (editor->newPresetNameFor ("Fresh"), "Fresh");

        editor->saveAs (Editor::SaveType::preset, "Preset");
        auto alerts = openAlerts();
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts[0]->getName(), "Save Preset ...");
        EXPECT_EQ (alerts[0]->getTextEditorContents ("name"), "Plain");
        // Closes the box as if confirmed. The result is handled through the message loop, so the
        // pump must come before waitForTask(), which could otherwise find the task idle before the
        // save has started.
        alerts[0]->exitModalState (1);
        kvtest::pumpFor (20);
        waitForTask();

        EXPECT_EQ (preset()->getName(), "Plain (2)");
        EXPECT_TRUE (loaded->file.getSiblingFile ("Plain (2).lumrp").existsAsFile());
        // The preset that held the name keeps its file; saving under the number does not rename or
        // replace it.
        EXPECT_TRUE (loaded->file.getSiblingFile ("Plain.lumrp").existsAsFile());
    }

    TEST_F (EditorFiles, TypedNamesBecomeSingleLegalFileNames)
    {
        editor->saveAs (Editor::SaveType::sound, "Sound");
        auto alerts = openAlerts();
        ASSERT_EQ (alerts.size(), 1u);
        EXPECT_EQ (alerts[0]->getTextEditorContents ("name"), "Sine");
        // The slashes, the colon and the leading dots are dropped, which turns
        // "../../Escape/na:me" into "Escapename", used for both the folder and the file.
        alerts[0]->getTextEditor ("name")->setText ("../../Escape/na:me");
        alerts[0]->exitModalState (1);
        kvtest::pumpFor (20);
        waitForTask();

        const auto saved = loaded->sandbox.instruments.getChildFile ("Escapename/Escapename.sound");
        EXPECT_TRUE (saved.existsAsFile());
        EXPECT_EQ (processor().getSoundFile(), saved);
        EXPECT_FALSE (loaded->sandbox.folder.get().getChildFile ("Korvanthell/Sound library/Escape").exists());

        // Cancel and an empty name save nothing.
        editor->saveAs (Editor::SaveType::sound, "Sound");
        alerts = openAlerts();
        ASSERT_EQ (alerts.size(), 1u);
        alerts[0]->getTextEditor ("name")->setText ("  ");
        // Confirmed with result 1, yet a name of two spaces counts as empty and no task starts.
        alerts[0]->exitModalState (1);
        kvtest::pumpFor (20);
        EXPECT_FALSE (editor->getIoTask().isBusy());
    }

    TEST_F (EditorFiles, FailuresShowTheFileErrorBoxAndRestoreProcessing)
    {
        // Neither the file nor its parent folder exists, so the load fails with a reason, which
        // the message quotes after the path.
        const auto missing = work().getChildFile ("gone/Lost.sound");
        editor->loadAudio (missing, nullptr);
        waitForTask();
        EXPECT_EQ (editor->getLastAlertTitle(), "Korvanthell Lumri Virorov .sound File Error");
        EXPECT_EQ (editor->getLastAlertMessage(), missing.getFullPathName() + " could not be loaded.\n\n\""
                                                  + missing.getFullPathName() + "\" does not exist.");
        EXPECT_FALSE (processor().isSuspended());
        // A failed load keeps the instrument that was loaded before.
        EXPECT_EQ (processor().getSoundFile(), loaded->file);

        // A load asked for while processing was suspended leaves it suspended.
        processor().suspendProcessing (true);
        // Restoring means going back to the state before the request, not always resuming:
        // processing was suspended here, so it must still be so afterwards.
        editor->loadAudio (missing, nullptr);
        waitForTask();
        EXPECT_TRUE (processor().isSuspended());
        processor().suspendProcessing (false);

        // A save that cannot write names the file and ends in "saved".
        ASSERT_TRUE (work().createDirectory());
        // An ordinary file stands where the target needs a folder, so nothing can be created
        // beneath it and the save has to fail.
        const auto blocked = work().getChildFile ("file-not-folder");
        ASSERT_TRUE (blocked.replaceWithText ("x"));
        const auto target = blocked.getChildFile ("X.sound");
        editor->saveAudio (target);
        waitForTask();
        EXPECT_EQ (editor->getLastAlertMessage(), target.getFullPathName() + " could not be saved.");

        // An import choice without an accepted file reports the first file and loads nothing.
        const auto text = work().getChildFile ("readme.txt");
        ASSERT_TRUE (work().createDirectory());
        ASSERT_TRUE (text.replaceWithText ("x"));
        editor->handleImportChoice ({ text });
        // Read without waiting, since the choice is refused before any task starts.
        EXPECT_EQ (editor->getLastAlertMessage(), text.getFullPathName() + " could not be loaded.");
        EXPECT_FALSE (editor->getIoTask().isBusy());
    }

    TEST_F (EditorFiles, ADroppedFileAnInstrumentCouldNotKeepIsRefusedWithTheReason)
    {
        // An instrument file keeps its samples as FLAC, which takes at most eight channels: an
        // import of more would save a file that never opens again.
        const auto wide = writeWav (work().getChildFile ("Wide C3.wav"), 440.0, 441, 9);
        // The WAV file itself is valid; its nine channels are one more than FLAC can hold, and
        // that alone is the reason for refusal.
        editor->filesDropped ({ wide.getFullPathName() }, 10, 10);
        waitForTask();

        EXPECT_EQ (editor->getLastAlertTitle(), "Korvanthell Lumri Virorov .wav File Error");
        const auto message = editor->getLastAlertMessage();
        EXPECT_TRUE (message.startsWith (wide.getFullPathName() + " could not be loaded.\n\n")) << message;
        EXPECT_TRUE (message.contains ("cannot store audio of 9 channels")) << message;
        // The refusal leaves the previous instrument in place and processing running.
        EXPECT_EQ (processor().getSoundFile(), loaded->file);
        EXPECT_FALSE (processor().isSuspended());
    }

    TEST_F (EditorFiles, ARequestWhileBusyIsRefusedAndNeverLeavesProcessingSuspended)
    {
        editor->saveAudio (loaded->file);
        // The test needs the save to be in progress; with an idle task the next load would be
        // accepted and the refusal never reached.
        ASSERT_TRUE (editor->getIoTask().isBusy());

        const auto wav = writeWav (work().getChildFile ("late.wav"), 440.0);
        editor->loadAudios ({ wav });
        // A refused request has no completion of its own to resume processing, so it must not
        // suspend it in the first place.
        EXPECT_FALSE (processor().isSuspended());
        EXPECT_TRUE (editor->getLastAlertMessage().contains ("still running"));

        waitForTask();
        EXPECT_FALSE (processor().isSuspended());
        // The save finishes undisturbed, and the refused file is not loaded later.
        EXPECT_EQ (processor().getSoundFile(), loaded->file);
    }
}

} // namespace EditorFilesTestFile
