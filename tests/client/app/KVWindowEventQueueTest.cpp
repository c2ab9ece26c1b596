// Window events that a round trip read off the X connection: the framework's loop does not wake
// for them, and the client hands them on itself. Shown with a window's focus, read along with
// the answer to a question while the socket then stays quiet.

#include "client/app/KVWindowEventQueue.h"
#include "support/KVTestUtils.h"
#include "support/OtherX11Clients.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVWindowEventQueueTestFile
{

namespace
{
    struct FocusableWindow : public juce::Component
    {
        FocusableWindow()
        {
            setWantsKeyboardFocus (true);
            setBounds (100, 100, 240, 120);
            addToDesktop (0);
            setVisible (true);
        }

        ~FocusableWindow() override { removeFromDesktop(); }

        void focusGained (FocusChangeType) override { ++gained; }

        int gained = 0;
    };
}

TEST (KVWindowEventQueue, AFocusEventReadWithAnAnswerIsHandedToTheWindow)
{
    FocusableWindow window;
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window.isShowing() && window.getPeer() != nullptr; }, 5000));
    auto& peer = *window.getPeer();

    // Another program's window has the focus, and the window knows it has not.
    kvtest::OtherProgramsWindow other (600, 100, 200, 100);
    ASSERT_TRUE (other.isOpen());
    other.takeFocus();
    ASSERT_TRUE (other.hasFocus());
    kvtest::pumpFor (300);
    ASSERT_FALSE (peer.isFocused());
    window.gained = 0;

    // The window asks for the focus; the question that follows (is it focused?) brings the
    // server's focus event back with its answer, into the library's queue.
    peer.grabFocus();
    ASSERT_TRUE (peer.isFocused());
    ASSERT_GE (KVWindowEventQueue::numWaitingEvents(), 1);

    // Nothing else arrives on the socket, so the framework's loop leaves it there.
    kvtest::pumpFor (300);
    EXPECT_EQ (window.gained, 0);
    EXPECT_GE (KVWindowEventQueue::numWaitingEvents(), 1);

    KVWindowEventQueue::handleWaitingEvents();
    EXPECT_EQ (KVWindowEventQueue::numWaitingEvents(), 0);
    EXPECT_EQ (window.gained, 1);
    EXPECT_TRUE (window.hasKeyboardFocus (false));

    // Handed on, the focus event counts: losing the focus again is told too.
    other.takeFocus();
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! window.hasKeyboardFocus (true); }, 3000));
}

TEST (KVWindowEventQueue, WhileAHandOverLivesWhatIsReadIsHandedOnAtOnceAndNothingWakesWhileNothingComes)
{
    FocusableWindow window;
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window.isShowing() && window.getPeer() != nullptr; }, 5000));
    auto& peer = *window.getPeer();

    kvtest::OtherProgramsWindow other (600, 100, 200, 100);
    ASSERT_TRUE (other.isOpen());
    other.takeFocus();
    ASSERT_TRUE (other.hasFocus());
    kvtest::pumpFor (300);
    ASSERT_FALSE (peer.isFocused());
    window.gained = 0;

    KVWindowEventQueue::HandOver handOver;
    kvtest::pumpFor (300);

    // Nothing arrives: the message thread is not woken to look.
    auto before = KVWindowEventQueue::numWakeUps();
    kvtest::pumpFor (1500);
    EXPECT_EQ (KVWindowEventQueue::numWakeUps(), before);

    // The focus event read with an answer is handed on without anyone asking for it.
    before = KVWindowEventQueue::numWakeUps();
    peer.grabFocus();
    ASSERT_TRUE (peer.isFocused());
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return window.gained == 1; }, 3000));
    EXPECT_EQ (KVWindowEventQueue::numWaitingEvents(), 0);
    EXPECT_TRUE (window.hasKeyboardFocus (false));
    EXPECT_GE (KVWindowEventQueue::numWakeUps(), before + 1);

    other.takeFocus();
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! window.hasKeyboardFocus (true); }, 3000));
}

} // namespace KVWindowEventQueueTestFile
