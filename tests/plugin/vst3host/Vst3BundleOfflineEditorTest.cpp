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
}

TEST (Vst3BundleOfflineEditor, DISABLED_AfterAClientThatNeverListensTheEditorTakesClicks)
{
    Sandbox sandbox;

    // Nobody else answers on the link's port while the check runs.
    const int port = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address {};
    socklen_t length = 0;
    ASSERT_TRUE (kvtest::makeAddress ("127.0.0.1", linkPort, address, length));
    ASSERT_EQ (::bind (port, reinterpret_cast<sockaddr*> (&address), length), 0) << "port " << linkPort << " is in use";
    const juce::ScopeGuard closePort { [port] { ::close (port); } };

    const auto starts = sandbox.folder.get().getChildFile ("starts.txt");
    const auto standIn = sandbox.folder.get().getChildFile ("bin/korvanthell-zor");
    ASSERT_TRUE (standIn.create());
    ASSERT_TRUE (standIn.replaceWithText ("#!/bin/sh\necho $$ >> \"" + starts.getFullPathName() + "\"\nexec sleep 600\n", false, false, "\n"));
    ASSERT_TRUE (standIn.setExecutePermission (true));
    kvtest::ScopedEnv client ("KORVANTHELL_ZOR", standIn.getFullPathName().toRawUTF8());
    const juce::ScopeGuard endStandIn { [starts]
    {
        for (const auto& pid : juce::StringArray::fromLines (starts.loadFileAsString().trim()))
            if (pid.getIntValue() > 0)
                ::kill ((pid_t) pid.getIntValue(), SIGTERM);
    } };

    auto plugin = kvtest::vst3BundleFactory (bundle)();
    ASSERT_NE (plugin, nullptr);
    auto* editor = plugin->createEditorIfNeeded();
    ASSERT_NE (editor, nullptr);

    {
        juce::DocumentWindow window ("Host", juce::Colours::black, 0, true);
        window.setUsingNativeTitleBar (false);
        window.setContentNonOwned (editor, true);
        window.setTopLeftPosition (120, 80);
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
        window.clearContentComponent();
    }

    plugin->editorBeingDeleted (editor);
    delete editor;
    pumpFor (100);
}

} // namespace Vst3BundleOfflineEditorTestFile
