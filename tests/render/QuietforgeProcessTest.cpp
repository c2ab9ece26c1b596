// The built Quietforge, started by the plug-in side's launcher as the plug-in starts it.

#include "platform/KVChildReaper.h"
#include "plugin/host/FXTree.h"
#include "plugin/host/KorvanthellAudioProcessor.h"
#include "plugin/host/PluginHostPreviewRenderer.h"
#include "plugin/effects/DelayAudioProcessor.h"
#include "plugin/host/KorvanthellPluginFormat.h"
#include "render/RenderTestSupport.h"
#include "render/VirorovPreviewRenderer.h"
#include "support/ChildrenOfEndedThreads.h"
#include "support/plugin/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <sys/wait.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace QuietforgeProcessTestFile
{

namespace
{
    struct RenderFixture : public ::testing::Test
    {
        RenderFixture()
        {
            instrument = proc::writeInstrument (sandbox.instruments.getChildFile ("Piano/Piano.sound"), { "Soft", "Bright" });
            rendertest::installQuietforge();
            record = std::make_shared<rendertest::ListeningRecord> (instrument);
        }

        /** A sampler with the instrument loaded through its record, and a preview renderer. */
        std::unique_ptr<proc::Processor> makeSampler (const juce::String& preset = "Soft")
        {
            auto sampler = std::make_unique<proc::Processor> (true);
            EXPECT_TRUE (sampler->loadSound (record));
            EXPECT_TRUE (sampler->setActivePreset (preset));
            return sampler;
        }

        bool waitForEnd (int count = 1)
        {
            return kvtest::pumpUntil ([&] { return record->finished >= count; }, 60000);
        }

        proc::Sandbox sandbox;
        juce::File instrument;
        std::shared_ptr<rendertest::ListeningRecord> record;
    };

    /** The render processes a test has seen: the children of this program that the program's
        reaper started. The framework starts children of its own (its X11 code asks gsettings
        for the scale factor and the theme) and lets one go without waiting for it when it
        answers late; such a child is none of ours to count. */
    class RenderProcesses
    {
    public:
        /** Render processes that an earlier test left are not this test's. */
        RenderProcesses() : before (rendersNow()) {}

        /** Takes note of the render processes running now; answers how many were noted so far. */
        int noteRunning()
        {
            for (const auto pid : rendersNow())
                if (before.count (pid) == 0)
                    seen.insert (pid);

            return (int) seen.size();
        }

        /** Those noted that are still children of this program, running or ended and not yet
            waited for (looked at without waiting for them). */
        int countLeft() const
        {
            return (int) std::count_if (seen.begin(), seen.end(), [] (int pid)
            {
                siginfo_t info {};
                return ::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 || errno != ECHILD;
            });
        }

    private:
        /** The children of this program that the reaper started and has not waited for. Every
            thread has its own children: a child belongs to the thread that started it. */
        static std::set<int> rendersNow()
        {
            std::set<int> pids;

            for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
                for (const auto& pid : juce::StringArray::fromTokens (task.getChildFile ("children").loadFileAsString(), false))
                    if (pid.getIntValue() > 0 && KVChildReaper::getInstance().holds (pid.getIntValue()))
                        pids.insert (pid.getIntValue());

            return pids;
        }

        const std::set<int> before;
        std::set<int> seen;
    };
}

TEST_F (RenderFixture, EveryRenderProcessIsWaitedForAfterItsRenderAndWhenThePluginGoesFirst)
{
    RenderProcesses renders;
    auto sampler = makeSampler();
    auto& previews = *sampler->getPreviewRenderer();
    previews.importMidiFiles ({ rendertest::writeMidiFile (sandbox.folder / "midi/C3.mid", 480, 0.0, 0.5) });

    // Two saved previews, then one that fails (the instrument holds no preset of that name).
    ASSERT_TRUE (sampler->renderPreview());
    ASSERT_EQ (renders.noteRunning(), 1);
    ASSERT_TRUE (waitForEnd (1));
    ASSERT_TRUE (sampler->renderPreview());
    ASSERT_EQ (renders.noteRunning(), 2);
    ASSERT_TRUE (waitForEnd (2));
    sampler->getActivePreset()->setName ("Renamed");
    ASSERT_TRUE (sampler->renderPreview());
    ASSERT_EQ (renders.noteRunning(), 3);
    ASSERT_TRUE (waitForEnd (3));
    sampler->takeNotice();

    EXPECT_TRUE (kvtest::pumpUntil ([&] { return renders.countLeft() == 0; }, 20000)) << "a render process was left behind";
    EXPECT_EQ (previews.getLauncher().getNumEnding(), 0);

    // The plug-in goes while its render runs: the child does not outlive it.
    ASSERT_TRUE (sampler->renderPreview());
    ASSERT_EQ (renders.noteRunning(), 4);
    ASSERT_EQ (renders.countLeft(), 1);
    sampler.reset();
    EXPECT_EQ (renders.countLeft(), 0);
}

TEST_F (RenderFixture, ARenderProcessThatNeverEndsByItselfIsEndedWhenTheLauncherGoes)
{
    // A program that starts but never takes part in the link, nor ends.
    const auto silent = PluginsManager::getMiscFolder().getChildFile ("Quietforge");
    silent.deleteFile();
    ASSERT_TRUE (silent.replaceWithText ("#!/bin/sh\nexec sleep 600\n", false, false, "\n"));
    ASSERT_TRUE (silent.setExecutePermission (true));

    RenderProcesses renders;
    {
        MasterProcessorRenderer launcher;
        QuietforgeIPCMessage request;
        request.setProperties ("Lumri Virorov", {}, instrument.getSiblingFile ("x.ogg").getFullPathName(), 44100.0, instrument.getFullPathName());
        launcher.launchChildProcessAndRender (request, record.get());
        ASSERT_EQ (renders.noteRunning(), 1);
    }

    EXPECT_EQ (renders.countLeft(), 0);
}

TEST_F (RenderFixture, ChildrenThatEndedHostThreadsLeftBehindAreNotTakenForRenderProcesses)
{
    // Threads of the host start programs of their own and end while renders are launched: the
    // system hands those programs to the message thread, which launches the renders.
    RenderProcesses renders;
    {
        kvtest::ChildrenOfEndedThreads others (100, 10);
        {
            MasterProcessorRenderer launcher (300);   // a render process that lingers is soon killed

            for (int i = 0; i < 6; ++i)
            {
                QuietforgeIPCMessage request;
                request.setProperties ("Lumri Virorov", {}, instrument.getSiblingFile ("Piano-" + juce::String (i) + ".wav").getFullPathName(),
                                       22050.0, instrument.getFullPathName());
                request.setProperty ("PresetName", i % 2 == 0 ? "Soft" : "No Such Preset", nullptr);
                ASSERT_TRUE (launcher.launchChildProcessAndRender (request, record.get()));
                ASSERT_EQ (renders.noteRunning(), i + 1);
            }

            others.stop();
            ASSERT_FALSE (others.pids().empty());
            ASSERT_TRUE (waitForEnd (6));
            EXPECT_TRUE (instrument.getSiblingFile ("Piano-4.wav").existsAsFile()) << rendertest::logText();

            // Every render process is waited for; the others stay as they were, past the time
            // in which a lingering render process would have been killed.
            EXPECT_TRUE (kvtest::pumpUntil ([&] { return launcher.getNumEnding() == 0; }, 20000));
            kvtest::pumpFor (500);
            EXPECT_TRUE (others.allRunning());

            // One more render, and the plug-in goes while it runs.
            QuietforgeIPCMessage request;
            request.setProperties ("Lumri Virorov", {}, instrument.getSiblingFile ("Piano-last.wav").getFullPathName(),
                                   22050.0, instrument.getFullPathName());
            request.setProperty ("PresetName", "Soft", nullptr);
            ASSERT_TRUE (launcher.launchChildProcessAndRender (request, record.get()));
            ASSERT_EQ (renders.noteRunning(), 7);
        }

        EXPECT_TRUE (others.allRunning());
        EXPECT_TRUE (others.endAllAndTakeTheirStatus());
    }

    // Nothing else is left: every render process has been waited for.
    EXPECT_EQ (renders.countLeft(), 0);
}

// A render that outlasts its bound (ten minutes of notes against a twentieth of a second here; a
// hosted plug-in that hangs in its render in life) is given up on: the record hears its end
// without a preview, the person is told that the preview was not rendered, and the render
// process does not run on.
TEST_F (RenderFixture, ARenderThatOutlastsItsBoundIsGivenUpOnAndItsProcessEnds)
{
    const juce::ScopeGuard restore { [] { MasterProcessorRenderer::setRenderBound (120000); } };
    MasterProcessorRenderer::setRenderBound (50);

    RenderProcesses renders;
    auto sampler = makeSampler();
    auto& previews = *sampler->getPreviewRenderer();
    previews.importMidiFiles ({ rendertest::writeMidiFile (sandbox.folder / "midi/Long.mid", 480, 0.0, 1200.0) });

    ASSERT_TRUE (sampler->renderPreview());
    ASSERT_EQ (renders.noteRunning(), 1);
    ASSERT_TRUE (waitForEnd());
    EXPECT_EQ (previews.getLauncher().getNumRunning(), 0);
    EXPECT_EQ (record->previewAtFinish, juce::File());
    EXPECT_EQ (sampler->takeNotice().title, "Preview not rendered");
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return renders.countLeft() == 0; }, 30000)) << "the render process ran on";
}

TEST_F (RenderFixture, ASamplerPreviewIsRenderedBesideTheInstrumentAndTheRecordHearsItsStartAndEnd)
{
    auto sampler = makeSampler();
    auto& previews = *sampler->getPreviewRenderer();

    // One second of note, its end marker half a second later: 1.5 s of render.
    previews.importMidiFiles ({ rendertest::writeMidiFile (sandbox.folder / "midi/C3.mid", 480) });

    ASSERT_TRUE (sampler->renderPreview());
    EXPECT_EQ (record->started, 1);
    EXPECT_EQ (previews.getLauncher().getNumRunning(), 1);

    ASSERT_TRUE (waitForEnd());
    EXPECT_EQ (record->finished, 1);

    const auto preview = instrument.getSiblingFile ("Piano-Soft.ogg");
    ASSERT_TRUE (preview.existsAsFile()) << rendertest::logText();
    EXPECT_EQ (record->getPreviewFile(), preview);
    EXPECT_EQ (record->previewAtFinish, preview);

    double rate = 0;
    const auto audio = rendertest::decode (preview, &rate);
    EXPECT_EQ (rate, 44100.0);
    EXPECT_EQ (audio.getNumSamples(), 44100 * 3 / 2 + 1);
    EXPECT_GT (audio.getMagnitude (0, 44100), 0.5f);

    const auto log = rendertest::logText();
    for (const auto* line : { "log start", "waiting for master message", "message is valid", "info received from master :Lumri Virorov",
                              "starting to process...", "processed 65 buffers", "finished writing to file" })
        EXPECT_TRUE (log.contains (line)) << line << "\n" << log;

    // The child ends once the launcher lets go of it.
    EXPECT_TRUE (kvtest::pumpUntil ([] { return rendertest::logText().contains ("log end"); }, 15000));
    EXPECT_EQ (previews.getLauncher().getNumRunning(), 0);
}

TEST_F (RenderFixture, ASessionRestoredWhileTheRenderRunsLeavesTheRecordToHearItsEnd)
{
    // The record belongs to the processor alone, as a record made by a restored state does.
    std::weak_ptr<rendertest::ListeningRecord> watched;
    proc::Processor sampler (true);
    {
        auto only = std::make_shared<rendertest::ListeningRecord> (instrument);
        watched = only;
        ASSERT_TRUE (sampler.loadSound (only));
    }

    auto& previews = *sampler.getPreviewRenderer();
    previews.importMidiFiles ({ rendertest::writeMidiFile (sandbox.folder / "midi/C3.mid", 480) });
    ASSERT_TRUE (sampler.renderPreview());

    // The host reopens another session while Quietforge renders: another instrument and
    // another record.
    const auto organ = proc::writeInstrument (sandbox.instruments.getChildFile ("Organ/Organ.sound"), { "Full" });
    juce::XmlElement xml (proc::Processor::getStateHeader());
    xml.createNewChildElement ("file")->setAttribute ("soundfilePath", organ.getFullPathName());
    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (xml, state);
    sampler.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_EQ (sampler.getSoundFile(), organ);

    // The render ends and reports to the record it was started for.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return previews.getLauncher().getNumRunning() == 0; }, 60000));
    const auto record = watched.lock();
    ASSERT_NE (record, nullptr) << "the render's record was freed before the render ended";
    EXPECT_EQ (record->started, 1);
    EXPECT_EQ (record->finished, 1);
    EXPECT_EQ (record->getPreviewFile(), instrument.getSiblingFile ("Piano-Soft.ogg"));
}

TEST_F (RenderFixture, AWavRequestIsWrittenAsWavAndAnEmptySequencePlaysTheDefaultNote)
{
    QuietforgeIPCMessage request;
    const auto output = instrument.getSiblingFile ("Piano-Bright.wav");
    request.setProperties ("Lumri Virorov", {}, output.getFullPathName(), 22050.0, instrument.getFullPathName());
    request.setProperty ("PresetName", "Bright", nullptr);

    MasterProcessorRenderer launcher;
    ASSERT_TRUE (launcher.launchChildProcessAndRender (request, record.get()));
    ASSERT_TRUE (waitForEnd());

    double rate = 0;
    const auto audio = rendertest::decode (output, &rate);
    EXPECT_EQ (rate, 22050.0);
    EXPECT_EQ (audio.getNumSamples(), 22050 * 8 + 1001);
    EXPECT_GT (audio.getMagnitude (0, audio.getNumSamples()), 0.5f);
    EXPECT_TRUE (std::unique_ptr<juce::AudioFormatReader> (juce::WavAudioFormat().createReaderFor (new juce::FileInputStream (output), true)) != nullptr);
}

TEST_F (RenderFixture, AFailedRenderIsAnsweredButItsOlderFileIsNotTakenForTheNewPreview)
{
    auto sampler = makeSampler();
    const auto preview = instrument.getSiblingFile ("Piano-Soft.ogg");
    preview.replaceWithText ("an older preview");
    preview.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));

    // A preset the instrument does not hold: the render process cannot load it.
    QuietforgeIPCMessage request;
    request.setProperties ("Lumri Virorov", {}, preview.getFullPathName(), 44100.0, instrument.getFullPathName());
    request.setProperty ("PresetName", "No Such Preset", nullptr);

    MasterProcessorRenderer launcher;
    ASSERT_TRUE (launcher.launchChildProcessAndRender (request, record.get()));
    ASSERT_TRUE (waitForEnd());
    EXPECT_EQ (preview.loadFileAsString(), "an older preview");
    EXPECT_TRUE (rendertest::logText().contains ("could not load state"));

    // Through the sampler's renderer: the render fails (no preset of that name in the file),
    // and the record keeps the preview it had.
    sampler->getActivePreset()->setName ("Renamed");
    const auto renamedPreview = instrument.getSiblingFile ("Piano-Renamed.ogg");
    renamedPreview.replaceWithText ("stale");
    renamedPreview.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1));
    const auto previewBefore = record->getPreviewFile();
    ASSERT_TRUE (sampler->renderPreview());
    ASSERT_TRUE (waitForEnd (2));
    EXPECT_EQ (record->previewAtFinish, previewBefore);
    EXPECT_NE (record->getPreviewFile(), renamedPreview);
    EXPECT_EQ (renamedPreview.loadFileAsString(), "stale");

    // The failure is told to the user, with the log to look at.
    const auto notice = sampler->takeNotice();
    EXPECT_EQ (notice.title, "Preview not rendered");
    EXPECT_TRUE (notice.message.contains ("Log.txt")) << notice.message;
}

TEST_F (RenderFixture, RequestsTheRenderProcessCannotServeAreAnsweredAtOnce)
{
    // A "channel preset" that is itself an ".ogg" file: a preview of it would replace it.
    const auto oggPreset = sandbox.folder / "chain.ogg";
    oggPreset.replaceWithText ("<FILTERGRAPH/>");

    struct Case { const char* plugin; juce::File preset; const char* presetName; juce::File output; };
    const Case cases[] = {
        { "lumri virorov", instrument, "Soft", instrument.getSiblingFile ("out1.ogg") },    // letter case differs
        { "Lumri Virorov", instrument, "", instrument.getSiblingFile ("out2.ogg") },        // no preset name
        { "Lumri Virorov", sandbox.folder / "none.sound", "Soft", instrument.getSiblingFile ("out3.ogg") },
        { "Korvanthell", oggPreset, "", oggPreset },                                         // output over the preset
    };

    MasterProcessorRenderer launcher;
    int n = 0;

    for (const auto& c : cases)
    {
        QuietforgeIPCMessage request;
        request.setProperties (c.plugin, {}, c.output.getFullPathName(), 44100.0, c.preset.getFullPathName());
        request.setProperty ("PresetName", c.presetName, nullptr);
        ASSERT_TRUE (launcher.launchChildProcessAndRender (request, record.get()));
        ASSERT_TRUE (waitForEnd (++n)) << n;

        if (c.output != oggPreset)
            EXPECT_FALSE (c.output.exists()) << n;
    }

    EXPECT_EQ (oggPreset.loadFileAsString(), "<FILTERGRAPH/>");
    EXPECT_TRUE (rendertest::logText().contains ("couldn't instanitate renderer from message info"));
}

TEST_F (RenderFixture, WithoutTheProgramNothingStartsAndNothingIsHeard)
{
    PluginsManager::getMiscFolder().getChildFile ("Quietforge").deleteFile();
    auto sampler = makeSampler();

    EXPECT_FALSE (MasterProcessorRenderer::getExecutable().existsAsFile());
    EXPECT_FALSE (sampler->renderPreview());
    EXPECT_EQ (sampler->getPreviewRenderer()->getLauncher().getNumRunning(), 0);
    EXPECT_EQ (record->started, 0);
    EXPECT_EQ (record->finished, 0);

    // The user hears it once, not at every save.
    const auto notice = sampler->takeNotice();
    EXPECT_EQ (notice.title, "Preview not rendered");
    EXPECT_TRUE (notice.message.contains ("Quietforge")) << notice.message;
    EXPECT_FALSE (sampler->renderPreview());
    EXPECT_EQ (sampler->takeNotice().title, juce::String());
}

TEST_F (RenderFixture, StartedWithoutALinkTheProgramLogsAndExitsWithMinusOne)
{
    for (const auto& arguments : { juce::StringArray { KV_QUIETFORGE_EXECUTABLE },
                                   juce::StringArray { KV_QUIETFORGE_EXECUTABLE, "--something-else:p123" } })
    {
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (arguments, 0));
        ASSERT_TRUE (child.waitForProcessToFinish (30000));
        EXPECT_EQ (child.getExitCode(), 255u);
    }

    const auto log = rendertest::logText();
    EXPECT_TRUE (log.contains ("log start"));
    EXPECT_TRUE (log.contains ("failed to connect & load renderer"));
}

TEST_F (RenderFixture, ALongLogIsCutToItsLastPartWhenTheProgramStarts)
{
    const auto logFile = PluginsManager::getMiscFolder().getChildFile ("Preview Rendering/Log.txt");
    logFile.getParentDirectory().createDirectory();
    juce::MemoryOutputStream text;   // appending to one text 60000 times copies it each time
    for (int i = 0; i < 20000; ++i)
        text << "old line " << i << "\n";
    ASSERT_TRUE (logFile.replaceWithData (text.getData(), text.getDataSize()));

    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { KV_QUIETFORGE_EXECUTABLE }, 0));
    ASSERT_TRUE (child.waitForProcessToFinish (30000));

    const auto log = logFile.loadFileAsString();
    EXPECT_LT (logFile.getSize(), 131072 + 1024);
    EXPECT_FALSE (log.contains ("old line 100\n"));
    EXPECT_TRUE (log.contains ("old line 19999"));
    EXPECT_TRUE (log.trimStart().startsWith ("old line ")) << log.substring (0, 40);
}

TEST_F (RenderFixture, AChannelPresetIsRenderedToAPreviewBesideItAndNeverOverIt)
{
    // A chain that holds a sampler, so the default note sounds.
    const auto presets = sandbox.folder / "Channel Presets";
    presets.createDirectory();
    const auto preset = presets.getChildFile ("Warm Keys.kgraph");
    {
        juce::ValueTree chain (FX::Ids::fxChain);
        FX::appendEmptySlots (chain, 2);
        FilterGraph graph (chain, true);
        FX::addFxToChain (chain, *KorvanthellPluginFormat::getSamplerDescription().createXml(), 0, false, false);
        FX::addFxToChain (chain, *DelayAudioProcessor::getPluginDescription().createXml(), 1, false, false);
        kvtest::pumpUntil ([&] { return graph.isReadyForProcessing(); });
        ASSERT_TRUE (graph.saveDocument (preset, nullptr).wasOk());
    }
    const auto presetBytes = rendertest::bytesOf (preset);

    KorvanthellAudioProcessor host (true);
    auto* renderer = host.getPreviewRenderer();
    ASSERT_NE (renderer, nullptr);

    // The program name in the request is the one the render process serves.
    const auto request = PluginHostPreviewRenderer::makeRequest (preset, PluginHostPreviewRenderer::getPreviewFileFor (preset));
    EXPECT_EQ (request.getProperty (QuietforgeIPCMessage::PluginName).toString(), "Korvanthell");

    PresetFile presetRecord (preset, {}, false);
    renderer->presetAdded (&presetRecord);
    ASSERT_EQ (renderer->getLauncher().getNumRunning(), 1);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return renderer->getLauncher().getNumRunning() == 0; }, 60000));

    const auto preview = presets.getChildFile ("Warm Keys.ogg");
    ASSERT_TRUE (preview.existsAsFile()) << rendertest::logText();
    EXPECT_EQ (rendertest::bytesOf (preset), presetBytes);
    const auto audio = rendertest::decode (preview);
    EXPECT_EQ (audio.getNumSamples(), 44100 * 8 + 1001);
    EXPECT_TRUE (rendertest::logText().contains ("info received from master :Korvanthell"));

    // A preset that is itself named ".ogg" gets no preview, rather than one over itself.
    EXPECT_EQ (PluginHostPreviewRenderer::getPreviewFileFor (presets.getChildFile ("odd.ogg")), juce::File());
}

} // namespace QuietforgeProcessTestFile
