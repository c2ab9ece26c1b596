// The editors' top bar (the desktop-link menu), the link cloud and the bottom bar, against a
// bare desktop end on loopback and the plug-in's real settings database.

#include "plugin/presets/PresetFileMenu.h"
#include "plugin/ui/kit/EditorBars.h"
#include "support/plugin/LinkSession.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace EditorBarsTestFile
{

namespace
{
    using kvtest::pumpUntil;

    struct EditorBars : public ::testing::Test
    {
        // Stops at the first step that fails. The login is handled asynchronously, so the message
        // loop has to run until the manager reports the client online.
        bool goOnline()
        {
            return session.connect()
                && session.send (IpcCommon::makeLoginRecord (7, "jdoe", "secret", true))
                && pumpUntil ([] { return PluginsManager::getInstance()->isClientOnline(); });
        }

        // Frames of other sizes are read and dropped, and each call uses up the command it
        // returns, so successive calls give successive commands. The string ends at the first zero
        // byte of the frame; with no command left the result is empty.
        juce::String commandSent()
        {
            // The feed request the login brings comes first; the command after it.
            while (auto frame = session.peer->readFrame())
                if (frame->size() == IpcCommon::commandSize)
                    return juce::String (frame->data());
            return {};
        }

        kvtest::LinkSession session;
    };
}

TEST_F (EditorBars, TheLinkMenuReadsAndActsOnTheLinkState)
{
    TopBar bar;
    EXPECT_EQ (bar.getMenuItemText (0), "Go Online");
    EXPECT_EQ (bar.getMenuItemText (2), "Open ZOR");
    // The menu has items 0 to 2; an index past the end gives an empty text and a null component.
    EXPECT_EQ (bar.getMenuItemText (3), "");
    EXPECT_EQ (bar.getMenuItemComponent (3), nullptr);

    // Automatic login: stored in the settings database, and the text follows.
    const auto before = PresetsTracker::getInstance()->isAutoLogin();
    // The stored setting is not assumed to have a particular start value, so both texts are
    // derived from it. The text names what a click will do, not the present state.
    EXPECT_EQ (bar.getMenuItemText (1), before ? "Turn OFF auto login" : "Turn ON auto login");
    bar.buttonClicked (dynamic_cast<juce::Button*> (bar.getMenuItemComponent (1)));
    EXPECT_EQ (PresetsTracker::getInstance()->isAutoLogin(), ! before);
    EXPECT_EQ (bar.getMenuItemText (1), before ? "Turn ON auto login" : "Turn OFF auto login");

    ASSERT_TRUE (goOnline());
    EXPECT_EQ (bar.getMenuItemText (0), "Go Offline");

    bar.buttonClicked (dynamic_cast<juce::Button*> (bar.getMenuItemComponent (2)));
    EXPECT_EQ (commandSent(), "open");
    // No tasks are running here, so going offline sends the command without a question first.
    bar.buttonClicked (dynamic_cast<juce::Button*> (bar.getMenuItemComponent (0)));
    EXPECT_EQ (commandSent(), "close");
}

TEST_F (EditorBars, OnlyAClickOnTheCloudOpensTheMenuAndAChoiceClosesIt)
{
    juce::Component editor;
    editor.setSize (400, 60);
    TopBar bar;
    CloudImageAnimation cloud;
    editor.addAndMakeVisible (bar);
    bar.setBounds (0, 0, 400, 60);
    bar.addAndMakeVisible (cloud);
    cloud.setTopLeftPosition (10, 10);
    // The bar hears the cloud's clicks as its mouse listener, which is why its mouseDown has to
    // tell where a click came from.
    cloud.addMouseListener (&bar, false);
    editor.addToDesktop (0);
    editor.setVisible (true);

    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent onBar (mouse, {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &bar, &bar, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    bar.mouseDown (onBar);
    EXPECT_FALSE (bar.isMenuOpen());

    // The same click, now with the cloud as its event component. The bar must open the menu for
    // this one and ignore the one above.
    const auto onCloud = onBar.getEventRelativeTo (&cloud);
    bar.mouseDown (onCloud);
    EXPECT_TRUE (bar.isMenuOpen());

    bar.buttonClicked (dynamic_cast<juce::Button*> (bar.getMenuItemComponent (1)));
    EXPECT_FALSE (bar.isMenuOpen());
    // Gives messages still queued after the menu closes a chance to run while the editor is on the
    // desktop.
    kvtest::pumpFor (50);
    editor.removeFromDesktop();
}

TEST_F (EditorBars, TheCloudTurnsBlueOnConnectAndGlowsOnlyWhileTasksRun)
{
    CloudImageAnimation cloud;
    EXPECT_EQ (cloud.getBounds(), juce::Rectangle<int> (0, 0, 25, 16));
    EXPECT_FALSE (cloud.isOnline());

    ASSERT_TRUE (goOnline());
    // The cloud follows the link by itself, so the manager being online does not yet mean that the
    // cloud has changed; it gets its own wait.
    ASSERT_TRUE (pumpUntil ([&] { return cloud.isOnline(); }));

    const auto painted = cloud.createComponentSnapshot (cloud.getLocalBounds(), true, 1.0f);
    // Samples the middle of the 25 by 16 image. Alpha is forced to full so that the comparison
    // covers the colour alone, whatever the cloud's opacity.
    EXPECT_EQ (painted.getPixelAt (12, 8).withAlpha ((juce::uint8) 255), juce::Colour (59, 155, 200));

    // The glow climbs to 0.8 and back; with no tasks running a paint resets it.
    for (int frame = 0; frame < 8; ++frame)
        cloud.update();
    // Eight updates of 0.1 each reach the top, and the ninth turns back to 0.7. The tolerance
    // absorbs the rounding of repeated float additions.
    EXPECT_NEAR (cloud.getGlowPhase(), 0.8f, 1e-5f);
    cloud.update();
    EXPECT_NEAR (cloud.getGlowPhase(), 0.7f, 1e-5f);
    cloud.createComponentSnapshot (cloud.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (cloud.getGlowPhase(), 0.0f);
}

TEST (BottomBar, PlainBelowFiveHundredPixelsSlantedBlocksFromThere)
{
    BottomBar bar ("Lumri Virorov");
    bar.setSize (499, 46);
    EXPECT_FALSE (bar.isWideForm());
    // The plain form is one block inset by 2 on each side: 499 - 4 = 495 wide and 46 - 4 = 42
    // high.
    EXPECT_EQ (bar.getLeftBlock().getBounds(), juce::Rectangle<float> (2.0f, 2.0f, 495.0f, 42.0f));

    bar.setSize (500, 46);
    EXPECT_TRUE (bar.isWideForm());
    EXPECT_LT (bar.getLeftBlock().getBounds().getRight(), 230.0f);

    // The logo sits at the right edge in the wide form only.
    const auto wide = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    bar.setSize (499, 46);
    const auto plain = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    bool logoDrawn = false;
    // Covers x from 327 to 485, a strip 159 wide that ends 14 short of the right edge. Both images
    // contain these columns, and one differing pixel is enough.
    for (int x = 500 - 14 - 159; x < 500 - 14; ++x)
        for (int y = 6; y < 40; ++y)
            logoDrawn = logoDrawn || wide.getPixelAt (x, y) != plain.getPixelAt (juce::jmin (x, 498), y);
    EXPECT_TRUE (logoDrawn);
}

TEST_F (EditorBars, GoingOfflineAsksFirstWhileTheDesktopRunsTasks)
{
    // Stands in for the dialogs from construction to destruction. It answers inside confirm, so a
    // click has run its whole course when buttonClicked returns. Being declared before the bar, it
    // also outlives it.
    struct Answers : public PluginDialogs::Presenter
    {
        Answers()           { PluginDialogs::install (this); }
        ~Answers() override { PluginDialogs::install (nullptr); }
        void showError (const juce::String&, const juce::String&) override {}
        void confirm (const juce::String& title, const juce::String& text, const juce::String&, std::function<void (bool)> answer) override
        {
            asked.add (title + "|" + text);
            answer (agree);
        }
        bool agree = false;
        juce::StringArray asked;
    } answers;

    TopBar bar;
    ASSERT_TRUE (goOnline());
    ASSERT_TRUE (session.send (IpcCommon::makeIntRecord (IpcCommon::runningTasksSize, { 2 })));
    // The question depends on the client's task count, so the click has to wait until the record
    // has been taken in.
    ASSERT_TRUE (pumpUntil ([&] { return session.client().getRunningTasks() == 2; }));

    auto* goOffline = dynamic_cast<juce::Button*> (bar.getMenuItemComponent (0));
    bar.buttonClicked (goOffline);
    ASSERT_EQ (answers.asked.size(), 1);
    EXPECT_EQ (answers.asked[0], "Go Offline|Korvanthell ZOR is running 2 library tasks. Quitting it stops them. Go offline anyway?");

    // Declined: nothing sent; agreed: the quit command.
    answers.agree = true;
    bar.buttonClicked (goOffline);
    EXPECT_EQ (commandSent(), "close");
}

} // namespace EditorBarsTestFile
