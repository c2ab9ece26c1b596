// The client's file and folder chooser with a desktop chooser program installed: programs of the
// test's own named zenity and kdialog, first on $PATH, record the arguments they were started
// with and print the answer a person would have given.

#include "client/ui/dialogs/KVFileChooser.h"
#include "platform/KVChildReaper.h"
#include "platform/KVFilenameField.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <optional>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVFileChooserTestFile
{

namespace
{
    struct Desktop
    {
        Desktop()
        {
            bin().createDirectory();
            for (const auto* name : { "zenity", "kdialog" })
            {
                const auto program = bin().getChildFile (name);
                // The script writes each argument on its own line, so "--title=Pick a sound" shows
                // as one line if passed whole and as three if it was split. The single > replaces
                // the record at each start. The "\n" line ending is given because JUCE would write
                // "\r\n", and the #! line would then name a program that does not exist.
                program.replaceWithText ("#!/bin/sh\n"
                                         "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + argumentsFile (name).getFullPathName() + "'\n"
                                         "cat '" + answerFile().getFullPathName() + "'\n", false, false, "\n");
                program.setExecutePermission (true);
            }
            // The file exists from the start, so a program run before any answer is set prints
            // nothing, just as when a person cancels.
            answerFile().create();
            home().createDirectory();
        }

        juce::File bin() const                         { return folder.get().getChildFile ("bin"); }
        juce::File home() const                        { return folder.get().getChildFile ("home"); }
        juce::File answerFile() const                  { return folder.get().getChildFile ("answer"); }
        juce::File argumentsFile (const char* name) const { return folder.get().getChildFile (juce::String (name) + ".args"); }

        juce::StringArray argumentsOf (const char* name) const
        {
            juce::StringArray lines;
            // The trailing newline is trimmed so that it adds no empty line. If the program was
            // not started there is no file, and the list is empty.
            lines.addLines (argumentsFile (name).loadFileAsString().trimEnd());
            return lines;
        }

        kvtest::TempFolder folder;
    };
}

TEST (KVFileChooser, TheDesktopsChooserProgramIsStartedWithAnArgumentListAndItsAnswerTaken)
{
    Desktop desktop;
    const auto sound = desktop.home().getChildFile ("kick.wav");
    ASSERT_TRUE (sound.replaceWithText ("RIFF"));
    const auto folder = desktop.home().getChildFile ("Mixes");
    ASSERT_TRUE (folder.createDirectory());
    const auto programs = desktop.bin().getFullPathName();
    const auto home = desktop.home().getFullPathName();

    // One choice and its outcome. An empty expected file stands for no choice.
    struct Case
    {
        const char* what;
        bool kde;
        bool chooseFolder;
        juce::String answer;
        juce::File expected;
        const char* program;
        juce::StringArray arguments;   // after the program
    };
    // Cancelling, a file that is not there and a file given for a folder all end in an empty
    // result, so the answer is checked and not just passed on. The two programs take the start
    // folder differently: zenity gets it with a closing slash, kdialog without one.
    const std::vector<Case> cases {
        { "a file chosen with zenity", false, false, sound.getFullPathName() + "\n", sound, "zenity",
          { "--file-selection", "--title=Pick a sound", "--file-filter=*.wav *.aiff", "--filename=" + home + "/" } },
        { "zenity cancelled", false, false, {}, {}, "zenity",
          { "--file-selection", "--title=Pick a sound", "--file-filter=*.wav *.aiff", "--filename=" + home + "/" } },
        { "a file zenity names that is not there", false, false, home + "/gone.wav\n", {}, "zenity",
          { "--file-selection", "--title=Pick a sound", "--file-filter=*.wav *.aiff", "--filename=" + home + "/" } },
        { "a folder chosen with zenity", false, true, folder.getFullPathName() + "\n", folder, "zenity",
          { "--file-selection", "--title=Pick a folder", "--directory", "--filename=" + home + "/" } },
        { "a file named where a folder was asked for", false, true, sound.getFullPathName() + "\n", {}, "zenity",
          { "--file-selection", "--title=Pick a folder", "--directory", "--filename=" + home + "/" } },
        { "a file chosen with kdialog in a KDE session", true, false, sound.getFullPathName() + "\n", sound, "kdialog",
          { "--title=Pick a sound", "--getopenfilename", home, "(*.wav *.aiff)" } },
    };

    // Taken before the first case, to compare with after each one: the working folder belongs to
    // the whole process, so a chooser that changed it would affect everything else.
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();
    // The test's folder comes first so that its programs win over installed ones; the system
    // folders stay because the scripts need cat.
    kvtest::ScopedEnv path ("PATH", (programs + ":/usr/bin:/bin").toRawUTF8());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both programs are present, so this variable alone decides between them. It is set to
        // empty in the other cases too, so the session the tests run in has no influence.
        kvtest::ScopedEnv kde ("KDE_FULL_SESSION", c.kde ? "true" : "");
        // Removed so that the record of an earlier case cannot pass for this one's if the program
        // is not started.
        desktop.argumentsFile ("zenity").deleteFile();
        desktop.argumentsFile ("kdialog").deleteFile();
        ASSERT_TRUE (desktop.answerFile().replaceWithText (c.answer, false, false, "\n"));

        EXPECT_EQ (KVFileChooser::desktopChooserProgram(), desktop.bin().getChildFile (c.program));
        // The patterns go in separated by a semicolon and must reach the program separated by a
        // space: "*.wav;*.aiff" becomes "*.wav *.aiff".
        const auto chosen = c.chooseFolder ? KVFileChooser::chooseFolder ("Pick a folder", desktop.home())
                                           : KVFileChooser::chooseFile ("Pick a sound", desktop.home(), "*.wav;*.aiff");
        EXPECT_EQ (chosen, c.expected);

        auto arguments = desktop.argumentsOf (c.program);
        EXPECT_EQ (arguments.joinIntoString ("\n"), c.arguments.joinIntoString ("\n"));
        // The program's working folder stays where it was.
        EXPECT_EQ (juce::File::getCurrentWorkingDirectory(), workingFolder);
    }

    // Every chooser program has been waited for.
    EXPECT_TRUE (kvtest::pumpUntil ([] { return KVChildReaper::getInstance().getNumHeld() == 0; }, 10000));
}

TEST (KVFileChooser, WithoutAChooserProgramNoneIsLookedForByStartingOne)
{
    Desktop desktop;
    desktop.bin().getChildFile ("zenity").deleteFile();
    desktop.bin().getChildFile ("kdialog").deleteFile();
    // The now empty folder is the whole path, so a zenity or kdialog installed on the machine
    // cannot be found either.
    kvtest::ScopedEnv path ("PATH", desktop.bin().getFullPathName().toRawUTF8());

    EXPECT_EQ (KVFileChooser::desktopChooserProgram(), juce::File());
}

// A file-name field's browse button, as the pull dialog shows it, and the plug-in's import (many
// files, asynchronous): the chooser program answers, and no `which` is ever started to find it.
TEST (KVFileChooser, ABrowseButtonAndAnAsynchronousChoiceStartNoProgramToLookForTheChooser)
{
    Desktop desktop;
    const auto whichRan = desktop.folder.get().getChildFile ("which.ran");
    const auto which = desktop.bin().getChildFile ("which");
    ASSERT_TRUE (which.replaceWithText ("#!/bin/sh\necho \"$@\" >> '" + whichRan.getFullPathName() + "'\nexit 1\n", false, false, "\n"));
    ASSERT_TRUE (which.setExecutePermission (true));
    kvtest::ScopedEnv path ("PATH", (desktop.bin().getFullPathName() + ":/usr/bin:/bin").toRawUTF8());
    kvtest::ScopedEnv kde ("KDE_FULL_SESSION", "");

    const auto folder = desktop.home().getChildFile ("Mixes");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (desktop.answerFile().replaceWithText (folder.getFullPathName() + "\n", false, false, "\n"));

    KVFilenameField field ("projectLocation", desktop.home(), true, true, {}, "New Project Location");
    field.setSize (400, 30);
    // The browse button is found by its type among the direct children; if there were several, the
    // last would be taken.
    juce::Button* browse = nullptr;
    for (auto* child : field.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            browse = button;
    ASSERT_NE (browse, nullptr);
    // The click is posted and the chooser runs as a separate process, so the result has to be
    // waited for with the message loop running.
    browse->triggerClick();
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return field.getCurrentFile() == folder; }, 10000));
    // The title comes from the field's own browsing and is not the "New Project Location" text
    // given to it above.
    const juce::StringArray expected { "--file-selection", "--title=Choose a new directory", "--directory",
                                       "--filename=" + desktop.home().getFullPathName() + "/" };
    EXPECT_EQ (desktop.argumentsOf ("zenity").joinIntoString ("\n"), expected.joinIntoString ("\n"));

    // Many files at once, one a line; what is not there is left out.
    const auto kick = desktop.home().getChildFile ("kick.wav"), snare = desktop.home().getChildFile ("snare.wav");
    ASSERT_TRUE (kick.replaceWithText ("RIFF") && snare.replaceWithText ("RIFF"));
    ASSERT_TRUE (desktop.answerFile().replaceWithText (kick.getFullPathName() + "\n" + desktop.home().getFullPathName() + "/gone.wav\n"
                                                       + snare.getFullPathName() + "\n", false, false, "\n"));
    // Empty until the callback runs, which tells "no answer yet" apart from an answer with no
    // files. It is declared before the choice and so outlives it, since the callback writes to it.
    std::optional<juce::Array<juce::File>> chosen;
    const auto choice = KVFileChooser::launch ({ "Import a file", desktop.home(), "*.wav", false, true },
                                               [&chosen] (const juce::Array<juce::File>& files) { chosen = files; });
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return chosen.has_value(); }, 10000));
    // If the wait above ran out, the empty fallback makes this an ordinary failed comparison and
    // not an exception. The two files keep the order of the answer, with gone.wav dropped from
    // between them.
    EXPECT_EQ (chosen.value_or (juce::Array<juce::File>()), juce::Array<juce::File> ({ kick, snare }));

    // On failure the recorded arguments are printed, which shows what was being looked for.
    EXPECT_FALSE (whichRan.exists()) << whichRan.loadFileAsString();
    EXPECT_TRUE (kvtest::pumpUntil ([] { return KVChildReaper::getInstance().getNumHeld() == 0; }, 10000));
}

} // namespace KVFileChooserTestFile
