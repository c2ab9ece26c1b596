// The plug-in's processor and its host-facing editor, in this process as the format wrappers
// make them: identity, the embedded sampler editor, the delayed start of the desktop link,
// size following, the shared skin, and an instrument arriving while the editor is open.

#include "plugin/presets/IpcClient.h"
#include "ShellSupport.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ShellEditorTestFile
{

using namespace proc;
using kvtest::pumpFor;
using kvtest::pumpUntil;
using Editor = LumriVirorovProcessor::Editor;

namespace
{
    /** Counts the editor's size changes. */
    struct ResizeCounter : juce::ComponentListener
    {
        explicit ResizeCounter (juce::Component& c) : component (&c) { c.addComponentListener (this); }
        // The editor may have been closed first.
        ~ResizeCounter() override { if (component != nullptr) component->removeComponentListener (this); }

        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
        {
            if (wasResized)
                ++resizes;
        }

        juce::Component::SafePointer<juce::Component> component;
        int resizes = 0;
    };

    /** A sandbox whose link client knocks at a port where nobody listens, and a plug-in. */
    struct ShellSandbox
    {
        ShellSandbox()
        {
            juce::StreamingSocket probe;
            EXPECT_TRUE (probe.createListener (0, "127.0.0.1"));
            IpcClient::setServerPort (probe.getBoundPort());
        }

        ~ShellSandbox()
        {
            if (auto* client = PluginsManager::getInstance()->getInterProcessConnection())
                pumpUntil ([client] { return ! client->isConnecting(); });

            IpcClient::setServerPort (IpcClient::defaultPort);
        }

        int linkAttempts() const
        {
            auto* client = PluginsManager::getInstance()->getInterProcessConnection();
            return client != nullptr ? client->getRunCount() : -1;
        }

        Sandbox sandbox;
        std::unique_ptr<LumriVirorovProcessor> plugin { shell::makeShell() };
    };

    std::unique_ptr<Editor> makeEditor (LumriVirorovProcessor& plugin)
    {
        auto* editor = dynamic_cast<Editor*> (plugin.createEditorIfNeeded());
        EXPECT_NE (editor, nullptr);
        return std::unique_ptr<Editor> (editor);
    }

    /** The window a host puts the editor in. */
    struct HostWindow : juce::DocumentWindow
    {
        explicit HostWindow (juce::Component& editor) : juce::DocumentWindow ("Host", juce::Colours::black, 0, true)
        {
            setUsingNativeTitleBar (false);
            setContentNonOwned (&editor, true);
        }

        ~HostWindow() override { clearContentComponent(); }
    };

    void closeEditor (LumriVirorovProcessor& plugin, std::unique_ptr<Editor>& editor)
    {
        plugin.editorBeingDeleted (editor.get());
        editor.reset();
    }
}

TEST (PluginShell, IsTheSamplerWithItsIdentityAndTheSharedSkin)
{
    ShellSandbox s;
    ASSERT_NE (s.plugin, nullptr);

    EXPECT_EQ (s.plugin->getName(), "Lumri Virorov");
    EXPECT_TRUE (s.plugin->acceptsMidi());
    EXPECT_FALSE (s.plugin->producesMidi());
    EXPECT_EQ (s.plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (s.plugin->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (s.plugin->getParameters().size(), KVVirorov::VirorovAudioProcessor::numHostParameters);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &s.plugin->getLookAndFeel());
    EXPECT_TRUE (s.plugin->getFxChain().hasType ("fxChain"));
    EXPECT_EQ (s.plugin->getFxChain().getNumChildren(), 0);
}

TEST (PluginShell, TwoInstancesShareOneSkinThatOutlivesTheFirst)
{
    ShellSandbox s;
    auto second = shell::makeShell();
    ASSERT_NE (second, nullptr);

    // Compared as the framework's type: the skin's framework part sits behind a virtual base,
    // which cannot be reached through a pointer to a skin that has gone.
    juce::LookAndFeel* skin = &s.plugin->getLookAndFeel();
    EXPECT_EQ (&second->getLookAndFeel(), skin);

    s.plugin.reset();
    EXPECT_EQ (&second->getLookAndFeel(), skin);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), skin);

    // A window drawn with the default skin still draws.
    juce::Label label ("l", "text");
    label.setSize (100, 20);
    EXPECT_TRUE (label.createComponentSnapshot (label.getLocalBounds()).isValid());

    // The last instance gone, the framework's own skin is the default again.
    second.reset();
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), skin);
}

TEST (PluginShell, EditorEmbedsTheSamplerEditorAtItsTopLeftCorner)
{
    ShellSandbox s;
    auto editor = makeEditor (*s.plugin);
    ASSERT_NE (editor, nullptr);

    EXPECT_EQ (editor->getName(), "AudioPluginInstanceEditor");
    EXPECT_EQ (s.plugin->getActiveEditor(), editor.get());

    auto& content = editor->getContent();
    auto* inner = content.getEditor();
    ASSERT_NE (inner, nullptr);
    EXPECT_EQ (inner->getName(), "VirorovMainEditor");
    EXPECT_EQ (inner->getPosition(), juce::Point<int>());
    EXPECT_TRUE (content.holdsSampler());
    EXPECT_FALSE (content.isFrozen());
    EXPECT_EQ (editor->getLocalBounds(), content.getBounds());
    EXPECT_EQ (content.getBounds().getWidth(), inner->getWidth());
    EXPECT_EQ (content.getBounds().getHeight(), inner->getHeight());

    // The content is known to the plug-in manager while it exists.
    EXPECT_TRUE (PluginsManager::getInstance()->hasPluginUIWindowContent (&content));
    auto* contentPointer = &content;
    closeEditor (*s.plugin, editor);
    EXPECT_FALSE (PluginsManager::getInstance()->hasPluginUIWindowContent (contentPointer));
    EXPECT_EQ (s.plugin->getActiveEditor(), nullptr);
}

TEST (PluginShell, EditorFollowsTheSamplerEditorsSizeButNotItsMoves)
{
    ShellSandbox s;
    auto editor = makeEditor (*s.plugin);
    auto* inner = editor->getContent().getEditor();

    inner->setSize (720, 410);
    EXPECT_EQ (editor->getWidth(), 720);
    EXPECT_EQ (editor->getHeight(), 410);

    ResizeCounter counter (*editor);
    inner->setTopLeftPosition (0, 0);
    EXPECT_EQ (counter.resizes, 0);
    EXPECT_EQ (editor->getWidth(), 720);

    closeEditor (*s.plugin, editor);
}

TEST (PluginShell, ShownEditorStartsTheDesktopLinkAfterHalfASecondOnce)
{
    ShellSandbox s;
    auto editor = makeEditor (*s.plugin);
    ResizeCounter counter (*editor);
    HostWindow window (*editor);
    EXPECT_EQ (s.linkAttempts(), 0);

    // Not before the delay (timed from before the window shows, so a slow machine can only
    // make the wait look longer): then the window is laid out again (empty size and back) and
    // the link starts.
    const auto shownAt = juce::Time::getMillisecondCounterHiRes();
    window.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return s.linkAttempts() == 1; }, 3000));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - shownAt, Editor::linkDelayMs - 20.0);
    EXPECT_EQ (counter.resizes, 2);
    EXPECT_EQ (editor->getLocalBounds(), editor->getContent().getBounds());

    // Only once per time the editor is shown.
    pumpFor (Editor::linkDelayMs * 2);
    EXPECT_EQ (counter.resizes, 2);

    // Hidden and shown again (as a host does with the editor it embeds), the start-up work
    // runs again.
    editor->setVisible (false);
    editor->setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return counter.resizes == 4; }, 3000));
    EXPECT_TRUE (pumpUntil ([&] { return s.linkAttempts() == 2; }, 3000));

    window.setVisible (false);
    closeEditor (*s.plugin, editor);
}

// A host may make the editor, put it in its window and bring that window on screen much later
// (a slow machine, or a host that shows its window only when laid out): the link starts once the
// editor is on screen, whenever that is.
TEST (PluginShell, AnEditorPutOnScreenLateStillStartsTheLink)
{
    struct Case { const char* what; std::function<std::unique_ptr<juce::Component> (Editor&)> embed;
                  std::function<void (juce::Component&)> putOnScreen; };
    const std::vector<Case> cases {
        // A window that exists from the start and is shown late.
        { "window shown late",
          [] (Editor& e) -> std::unique_ptr<juce::Component> { return std::make_unique<HostWindow> (e); },
          [] (juce::Component& w) { w.setVisible (true); } },
        // A visible holder given its native window late, as a host's view is attached.
        { "holder put on the desktop late",
          [] (Editor& e)
          {
              auto holder = std::make_unique<juce::Component>();
              holder->setSize (e.getWidth(), e.getHeight());
              holder->addAndMakeVisible (e);
              holder->setVisible (true);
              return holder;
          },
          [] (juce::Component& h) { h.addToDesktop (juce::ComponentPeer::windowIsTemporary); } },
    };

    for (const auto& c : cases)
    {
        ShellSandbox s;
        auto editor = makeEditor (*s.plugin);
        auto holder = c.embed (*editor);
        EXPECT_TRUE (editor->isVisible()) << c.what;
        EXPECT_FALSE (editor->isShowing()) << c.what;

        // Far longer than the settle time: nothing starts while the editor is off screen.
        pumpFor (Editor::linkDelayMs * 3);
        EXPECT_EQ (s.linkAttempts(), 0) << c.what;

        c.putOnScreen (*holder);
        ASSERT_TRUE (pumpUntil ([&] { return editor->isShowing(); })) << c.what;
        EXPECT_TRUE (pumpUntil ([&] { return s.linkAttempts() == 1; }, 3000)) << c.what;

        holder->setVisible (false);
        holder.reset();
        closeEditor (*s.plugin, editor);
    }
}

TEST (PluginShell, EditorNeverShownOrHiddenTooSoonStartsNothing)
{
    ShellSandbox s;

    {
        auto editor = makeEditor (*s.plugin);
        ResizeCounter counter (*editor);
        pumpFor (Editor::linkDelayMs * 2);
        EXPECT_EQ (counter.resizes, 0);
        EXPECT_EQ (s.linkAttempts(), 0);
        closeEditor (*s.plugin, editor);
    }

    auto editor = makeEditor (*s.plugin);
    ResizeCounter counter (*editor);
    // The editor counts its delay from the moment it is made visible in the host's window,
    // which is when the window takes it in (a slow machine takes a while to make the window).
    const auto shownAt = juce::Time::getMillisecondCounterHiRes();
    HostWindow window (*editor);
    window.setVisible (true);
    pumpFor (Editor::linkDelayMs / 3);
    window.setVisible (false);
    const auto hiddenAfter = juce::Time::getMillisecondCounterHiRes() - shownAt;
    pumpFor (Editor::linkDelayMs * 2);

    // Only meaningful when the machine hid it before the delay could pass.
    if (hiddenAfter < Editor::linkDelayMs - 50)
    {
        EXPECT_EQ (counter.resizes, 0);
        EXPECT_EQ (s.linkAttempts(), 0);
    }
    closeEditor (*s.plugin, editor);
}

TEST (PluginShell, FreezeCoversEveryOpenWindowUntilItIsRemoved)
{
    ShellSandbox s;
    auto second = shell::makeShell();
    auto a = makeEditor (*s.plugin);
    auto b = makeEditor (*second);

    PluginsManager::getInstance()->freezeAllUIWindows ("Connecting to Korvanthell ZOR...", -1.0);
    ASSERT_TRUE (pumpUntil ([&] { return a->getContent().isFrozen() && b->getContent().isFrozen(); }));
    EXPECT_EQ (a->getContent().getOverlay().getMessage(), "Connecting to Korvanthell ZOR...");
    EXPECT_EQ (a->getContent().getOverlay().getBounds(), a->getContent().getLocalBounds());

    // A window closed while the removal is on its way is simply not there any more.
    closeEditor (*second, b);
    PluginsManager::getInstance()->removeFreezeFromAllUIWindows();
    ASSERT_TRUE (pumpUntil ([&] { return ! a->getContent().isFrozen(); }));
    closeEditor (*s.plugin, a);
}

// The processor loads a downloaded instrument through its open editor; the host's editor is the
// shell's, which hands the instrument to the sampler editor inside it.
TEST (PluginShell, InstrumentDownloadedWhileTheEditorIsOpenIsLoaded)
{
    ShellSandbox s;
    const auto file = s.sandbox.instruments.getChildFile ("Late/Late.sound");
    auto editor = makeEditor (*s.plugin);

    const auto state = shell::stateNaming (file, 77);
    s.plugin->setStateInformation (state.getData(), (int) state.getSize());
    // Meanwhile the built-in instrument plays with the state's parameters.
    EXPECT_EQ (s.plugin->getSoundFile(), juce::File());

    // The download arrives.
    writeInstrument (file, { "Arrived" });
    s.plugin->downloadFinished (77);   // the editor reads it on its own task, then hands it over
    ASSERT_TRUE (pumpUntil ([&] { return s.plugin->getSoundFile() == file; }));
    EXPECT_EQ (s.plugin->getSoundFile(), file);
    ASSERT_NE (s.plugin->getActivePreset(), nullptr);
    EXPECT_EQ (s.plugin->getActivePreset()->getName(), "Arrived");

    closeEditor (*s.plugin, editor);
}

} // namespace ShellEditorTestFile
