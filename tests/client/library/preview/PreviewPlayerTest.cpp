/*
 * Plays short tones through the preview player and checks what it tells its listener. Each test
 * hands player() an Entry, pumps until enough calls are recorded, then checks their order, the
 * output's loud block count and the thread the player holds. A start that works is heard as
 * "stopped", "goToPlay" with the name, then "played"; the end of the sound adds another "stopped".
 * Tests that need sound call startOutput() first, since the fixture begins without an output.
 */
#include "client/library/preview/PreviewSession.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PreviewPlayerTestFile
{

using kvtest::Entry;
using kvtest::PreviewSession;

TEST_F (PreviewSession, LocalFilesOfEveryFormatPlay)
{
    startOutput();
    const auto folder = session.home().getChildFile ("previews");
    ASSERT_TRUE (folder.createDirectory());

    juce::Array<juce::File> files;
    for (const char* name : { "tone.wav", "tone.flac", "tone.ogg" })
    {
        const auto file = folder.getChildFile (name);
        ASSERT_TRUE (kvtest::writeTone (file, 0.5)) << name;
        files.add (file);
    }
    files.add (juce::File (KV_TEST_FIXTURES).getChildFile ("audio/sine-a440-mono.mp3"));

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        // Cleared for each file, so that indexes 2 and 3 below belong to this file. The loud block
        // count runs on through the whole test and is therefore compared with its value before the
        // start.
        heard.clear();
        const int loudBefore = output->loudBlocks.load();

        Entry entry (file.getFileName(), " ", file);
        player().play (entry);
        // Nothing is pumped before this check, so both calls must come from within play(). The
        // leading "stopped" is told even when no preview was running.
        EXPECT_EQ (heard.all(), juce::StringArray ("stopped", "goToPlay " + file.getFileName()));

        ASSERT_TRUE (kvtest::pumpUntil ([&] { return heard.all().size() >= 4; }, 30000)) << heard.all().joinIntoString (", ");
        EXPECT_EQ (heard.all()[2], "played");
        EXPECT_EQ (heard.all()[3], "stopped");   // ended by itself
        EXPECT_GT (output->loudBlocks.load(), loudBefore);
    }
}

TEST_F (PreviewSession, WithoutAnOutputNothingIsPlayable)
{
    const auto file = session.home().getChildFile ("tone.wav");
    ASSERT_TRUE (kvtest::writeTone (file, 0.2));

    EXPECT_FALSE (player().isPlayable());
    Entry entry ("tone", " ", file);
    player().play (entry);

    // Without an output, play() still tells "stopped" but goes no further: no "goToPlay", and no
    // thread is left.
    EXPECT_EQ (heard.all(), juce::StringArray ({ "stopped" }));
    EXPECT_EQ (player().getCurrentThread(), nullptr);
    // With no thread to act on, resume() and setPosition() tell the listener nothing, while
    // pause() still reports "paused", so the list grows by exactly one call.
    player().resume();
    player().setPosition (0.1);
    player().pause();
    kvtest::pumpFor (30);
    EXPECT_EQ (heard.all(), juce::StringArray ({ "stopped", "paused" }));
}

TEST_F (PreviewSession, SwitchingTellsStoppedThenGoToPlayAndTheSameOneChangesNothing)
{
    startOutput();
    const auto first = session.home().getChildFile ("first.wav");
    const auto second = session.home().getChildFile ("second.wav");
    // The tones are long because the output pulls faster than real time: a preview that ended
    // during the checks would add a "stopped" of its own.
    ASSERT_TRUE (kvtest::writeTone (first, 20.0));
    ASSERT_TRUE (kvtest::writeTone (second, 20.0, 660.0));

    Entry a ("first", " ", first), b ("second", " ", second);
    player().play (a);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return heard.has ("played"); }));
    // Kept to show that playing the same entry again leaves the running thread in place instead of
    // replacing it by a new one.
    auto* running = player().getCurrentThread();

    heard.clear();
    player().play (a);   // the same preview while it plays
    kvtest::pumpFor (30);
    EXPECT_EQ (heard.all().size(), 0);
    EXPECT_EQ (player().getCurrentThread(), running);

    player().play (b);
    EXPECT_EQ (heard.all(), juce::StringArray ({ "stopped", "goToPlay second" }));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return heard.has ("played"); }));

    // An entry with a blank address and no file plays nothing.
    heard.clear();
    // The second preview is still running here, so its thread must be gone afterwards as well.
    Entry nothing ("nothing", " ", session.home().getChildFile ("missing.wav"));
    player().play (nothing);
    EXPECT_EQ (heard.all(), juce::StringArray ({ "stopped" }));
    EXPECT_EQ (player().getCurrentThread(), nullptr);
}

TEST_F (PreviewSession, StreamedPreviewPlaysThroughItsBuffer)
{
    startOutput();
    const auto file = session.home().getChildFile ("stream.wav");
    ASSERT_TRUE (kvtest::writeTone (file, 1.0));
    session.service.putStored ("stream.wav", kvtest::bytesOf (file));

    // The local file does not exist, so the sound can only come from the address.
    Entry entry ("streamed", session.service.storageUrl ("stream.wav"), session.home().getChildFile ("not-here.wav"));
    player().play (entry);

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return heard.all().size() >= 4; }, 30000)) << heard.all().joinIntoString (", ");
    EXPECT_EQ (heard.all()[2], "played");
    EXPECT_EQ (heard.all()[3], "stopped");
    EXPECT_GT (output->loudBlocks.load(), 0);
    EXPECT_DOUBLE_EQ (heard.lastFraction.load(), 1.0);
    // The player keeps its thread after the preview has ended, which is what lets the test look at
    // the stream now.
    ASSERT_NE (player().getCurrentThread()->getBufferedStream(), nullptr);
    EXPECT_TRUE (player().getCurrentThread()->getBufferedStream()->isComplete());

    // Without a length from the server, the preview plays as well.
    session.service.on ("GET", "/storage/nolength.wav", FakeReply::text (kvtest::bytesOf (file), 200, "audio/wav").noLength());
    heard.clear();
    Entry unsized ("unsized", session.service.storageUrl ("nolength.wav"), {});
    player().play (unsized);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return heard.all().size() >= 4; }, 30000)) << heard.all().joinIntoString (", ");
    EXPECT_EQ (heard.all()[3], "stopped");
}

TEST_F (PreviewSession, StalledStreamEndsThePreview)
{
    startOutput();
    const auto file = session.home().getChildFile ("long.wav");
    ASSERT_TRUE (kvtest::writeTone (file, 5.0));
    // One second of the tone takes 44100 * 2 channels * 2 bytes = 176400 bytes, so the 100000
    // bytes that arrive hold about 0.57 of the 5 seconds. That is enough to start playing. The
    // stall of 60000 outlasts both the fixture's stall timeout of 1000 and the wait below, so only
    // the timeout can end the preview in time.
    session.service.on ("GET", "/storage/stall.wav",
                        FakeReply::text (kvtest::bytesOf (file), 200, "audio/wav").cutAfter (100000).stallFor (60000));

    Entry entry ("stalling", session.service.storageUrl ("stall.wav"), {});
    player().play (entry);

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return heard.all().size() >= 4; }, 30000)) << heard.all().joinIntoString (", ");
    EXPECT_EQ (heard.all()[2], "played");
    EXPECT_EQ (heard.all()[3], "stopped");
    auto* stream = player().getCurrentThread()->getBufferedStream();
    ASSERT_NE (stream, nullptr);
    EXPECT_TRUE (stream->hasFailed());
    // About 100000 of 882000 bytes arrived, a fraction near 0.11, so progress must stop well short
    // of half.
    EXPECT_LT (heard.lastFraction.load(), 0.5);
}

TEST_F (PreviewSession, UnreachableOrTinyStreamsReportTheConnection)
{
    startOutput();
    session.service.putStored ("tiny.wav", "RIFF");

    // Three ways to fail: a body of four bytes that holds no audio, a name with nothing stored
    // under it, and an address that is not HTTP.
    for (const auto address : { session.service.storageUrl ("tiny.wav"), session.service.storageUrl ("absent.wav"),
                                std::string ("file:///etc/passwd") })
    {
        SCOPED_TRACE (address);
        heard.clear();
        Entry entry ("broken", address, {});
        player().play (entry);
        // Three calls suffice here, as a preview that cannot start goes from "goToPlay" straight
        // to "stopped".
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return heard.all().size() >= 3; }, 20000)) << heard.all().joinIntoString (", ");
        EXPECT_EQ (heard.all()[2], "stopped");
        EXPECT_FALSE (heard.has ("played"));
    }

    // The alerts are not cleared between the rounds, so three equal entries mean one alert for
    // each address.
    EXPECT_EQ (alerts.all(), juce::StringArray ({ "Error!|Can't connet to server!", "Error!|Can't connet to server!",
                                                  "Error!|Can't connet to server!" }));
}

} // namespace PreviewPlayerTestFile
