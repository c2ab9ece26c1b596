// The built "Lumri Virorov.vst3" in a host's window when the desktop client it starts never
// opens the link: after its connect tries the editor takes clicks again. The bundle keeps its
// own link settings (the link's port, fifteen tries a second apart), so this check holds the
// link's port itself, bound and refusing, and waits as long as the tries take: it is left out of
// the runs and run by hand with --gtest_also_run_disabled_tests.

#include "support/plugin/HostChecks.h"
#include "support/plugin/ProcessorFixture.h"
#include "support/HandClick.h"
#include "support/RawLinkSocket.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace Vst3BundleOfflineEditorTestFile
{

using namespace proc;
using kvtest::pumpFor;
using kvtest::pumpUntil;

namespace
{
    const juce::File bundle (KV_VIROROV_VST3_BUNDLE);
    constexpr int linkPort = 1337;

    /** The output of a command, or an empty text when it could not run. */
    juce::String outputOf (const juce::StringArray& command)
    {
        juce::ChildProcess child;
        if (! child.start (command))
            return {};
        const auto output = child.readAllProcessOutput();
        child.waitForProcessToFinish (10000);
        return output;
    }

    /** This process's windows that the X server shows. */
    int windowsShown()
    {
        const auto list = outputOf ({ "xdotool", "search", "--onlyvisible", "--pid", juce::String ((int) ::getpid()), "--name", "" });
        auto windows = juce::StringArray::fromLines (list);
        windows.removeEmptyStrings();
        return windows.size();
    }

    /** The link's port bound and refusing (nobody else answers there while the check runs),
        and a stand-in desktop client that notes each start and never listens. */
    struct HeldPortAndStandIn
    {
        explicit HeldPortAndStandIn (Sandbox& sandbox)
            : starts (sandbox.folder.get().getChildFile ("starts.txt")),
              standIn (sandbox.folder.get().getChildFile ("bin/korvanthell-zor"))
        {
            sockaddr_storage address {};
            socklen_t length = 0;
            bound = port >= 0 && kvtest::makeAddress ("127.0.0.1", linkPort, address, length)
                      && ::bind (port, reinterpret_cast<sockaddr*> (&address), length) == 0;

            written = standIn.create()
                        && standIn.replaceWithText ("#!/bin/sh\necho $$ >> \"" + starts.getFullPathName() + "\"\nexec sleep 600\n",
                                                    false, false, "\n")
                        && standIn.setExecutePermission (true);
        }

        ~HeldPortAndStandIn()
        {
            for (const auto& pid : juce::StringArray::fromLines (starts.loadFileAsString().trim()))
                if (pid.getIntValue() > 0)
                    ::kill ((pid_t) pid.getIntValue(), SIGTERM);
            if (port >= 0)
                ::close (port);
        }

        bool ready() const   { return bound && written; }

        const juce::File starts, standIn;
        const int port = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        kvtest::ScopedEnv client { "KORVANTHELL_ZOR", standIn.getFullPathName().toRawUTF8() };
        bool bound = false, written = false;
    };
}

namespace
{
    /** The bundle's plug-in with its editor in a host's window, not yet shown, beside the held
        port and the stand-in client. */
    struct Vst3BundleOfflineEditor : public testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (desktop.ready()) << "port " << linkPort << " is in use";
            ASSERT_NE (plugin, nullptr);
            editor = plugin->createEditorIfNeeded();
            ASSERT_NE (editor, nullptr);

            window.setUsingNativeTitleBar (false);
            window.setContentNonOwned (editor, true);
            window.setTopLeftPosition (120, 80);
        }

        void TearDown() override
        {
            window.setVisible (false);
            window.clearContentComponent();

            if (editor != nullptr)
            {
                plugin->editorBeingDeleted (editor);
                delete editor;
            }
            pumpFor (100);
        }

        Sandbox sandbox;
        HeldPortAndStandIn desktop { sandbox };
        const juce::File& starts = desktop.starts;
        std::unique_ptr<juce::AudioPluginInstance> plugin = kvtest::vst3BundleFactory (bundle)();
        juce::AudioProcessorEditor* editor = nullptr;
        juce::DocumentWindow window { "Host", juce::Colours::black, 0, true };
    };
}

TEST_F (Vst3BundleOfflineEditor, DISABLED_AfterAClientThatNeverListensTheEditorTakesClicks)
{
    window.setVisible (true);

    const auto shownAt = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (pumpUntil ([&] { return starts.existsAsFile(); }, 10000)) << "the plug-in never started the client";
    const auto startedAt = juce::Time::getMillisecondCounterHiRes();
    std::cout << "client started " << (startedAt - shownAt) / 1000.0 << " s after the editor showed" << std::endl;

    // The cloud at the top right of the sampler's top bar opens the link menu, a window of
    // its own; a frozen editor swallows the click.
    const auto cloud = editor->getScreenPosition() + juce::Point<int> (editor->getWidth() - 30, 33);
    const int before = windowsShown();
    bool menuOpened = false;
    int clicks = 0;

    while (! menuOpened && juce::Time::getMillisecondCounterHiRes() - startedAt < 90000.0)
    {
        ASSERT_TRUE (kvtest::handClickAt (cloud));
        ++clicks;
        menuOpened = pumpUntil ([&] { return windowsShown() > before; }, 2000);
    }

    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - startedAt) / 1000.0;
    std::cout << (menuOpened ? "the link menu opened " : "no menu after ") << seconds
              << " s after the client started, at click " << clicks << std::endl;
    EXPECT_TRUE (menuOpened);
    EXPECT_EQ (juce::StringArray::fromLines (starts.loadFileAsString().trim()).size(), 1);

    // The menu closes with a press of the escape key, as a person closes it.
    outputOf ({ "xdotool", "key", "Escape" });
    pumpFor (300);
}

// A host that makes the editor and puts its window on screen only a while later (here 1.5 s, three
// times the editor's settle time): the plug-in still starts the desktop client once the window
// shows. Run by hand like the check above; it uses the same port and stand-in client.
TEST_F (Vst3BundleOfflineEditor, DISABLED_AWindowShownLateStillStartsTheClient)
{
    pumpFor (1500);
    EXPECT_FALSE (starts.existsAsFile()) << "the client was started before the editor showed";

    window.setVisible (true);
    const auto shownAt = juce::Time::getMillisecondCounterHiRes();
    const bool started = pumpUntil ([&] { return starts.existsAsFile(); }, 10000);
    std::cout << (started ? "client started " : "no client after ")
              << (juce::Time::getMillisecondCounterHiRes() - shownAt) / 1000.0 << " s after the window showed" << std::endl;
    EXPECT_TRUE (started);
}

} // namespace Vst3BundleOfflineEditorTestFile
