#include "client/ui/kit/KVPopupDialog.h"
#include "support/KVTestUtils.h"
#include "support/PeerPointer.h"
#include "support/XvfbAtoms.h"

#include <gtest/gtest.h>

#include <functional>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVPopupDialogTestFile
{

namespace
{
    struct ClosedCounter : public juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override
        {
            if (message == "KVPopupDialogClosed")
                ++count;
        }
        int count = 0;
    };

    struct Content : public juce::Component
    {
        explicit Content (bool* deletedFlag = nullptr) : deleted (deletedFlag) { setSize (100, 50); }
        ~Content() override { if (deleted != nullptr) *deleted = true; }
        bool* deleted;
    };

    /** A parent window on the desktop, 1000 x 800 at the screen's origin. */
    struct PopupFixture : public ::testing::Test
    {
        void SetUp() override
        {
            KVPopupDialog::setForegroundCheck ([] { return true; });
            parent.setBounds (0, 0, 1000, 800);
            parent.addToDesktop (0);
            parent.setVisible (true);
        }

        void TearDown() override
        {
            KVPopupDialog::setForegroundCheck ({});
        }

        juce::Component parent;
    };
}

TEST_F (PopupFixture, ArrowGoesToTheSideThatKeepsTheBoxNearestToTheTarget)
{
    // Content 100 x 50: the popup is 122 x 72 with an 11-pixel border.
    struct Case { const char* edge; juce::Rectangle<int> target; juce::Point<float> tip; juce::Point<int> position; };
    const Case cases[] = {
        { "top edge: opens below",    { 450, 0, 100, 20 },   { 500.0f, 20.0f },  { 439, 20 } },
        { "bottom edge: opens above", { 450, 780, 100, 20 }, { 500.0f, 780.0f }, { 439, 708 } },
        { "left edge: opens right",   { 0, 0, 20, 800 },     { 20.0f, 400.0f },  { 20, 364 } },
        { "right edge: opens left",   { 980, 0, 20, 800 },   { 980.0f, 400.0f }, { 858, 364 } },
        { "middle: opens below",      { 450, 380, 100, 40 }, { 500.0f, 420.0f }, { 439, 420 } },
    };

    for (const auto& c : cases)
    {
        Content content;
        KVPopupDialog popup (content, c.target, &parent);
        EXPECT_EQ (popup.getWidth(), 122) << c.edge;
        EXPECT_EQ (popup.getHeight(), 72) << c.edge;
        EXPECT_EQ (content.getPosition(), juce::Point<int> (11, 11)) << c.edge;
        EXPECT_EQ (popup.getTargetPoint(), c.tip) << c.edge;
        EXPECT_EQ (popup.getPosition(), c.position) << c.edge;
        EXPECT_TRUE (parent.getLocalBounds().contains (popup.getBounds())) << c.edge;
    }
}

TEST_F (PopupFixture, WithNoRoomAnywhereTheNearestCandidateWins)
{
    juce::Component small;
    small.setBounds (0, 0, 100, 60);
    Content content;
    // Every candidate line lies outside the area the centre may take: each carries the same
    // penalty and the tip nearest to the one possible centre (61, 36) wins, the right one.
    KVPopupDialog popup (content, { 40, 20, 20, 20 }, &small);
    EXPECT_EQ (popup.getTargetPoint(), juce::Point<float> (60.0f, 30.0f));
    EXPECT_EQ (popup.getPosition(), juce::Point<int> (0, 0));
}

TEST_F (PopupFixture, ZeroArrowKeepsThePlaceUntilTheContentChangesSize)
{
    Content content;
    content.setSize (300, 270);
    KVPopupDialog popup (content, { 450, 0, 100, 20 }, &parent);
    EXPECT_EQ (popup.getBounds().getWidth(), 322);
    EXPECT_EQ (popup.getBounds().getHeight(), 292);

    popup.setArrowSize (0.0f);
    EXPECT_EQ (popup.getWidth(), 322);
    EXPECT_EQ (content.getPosition(), juce::Point<int> (11, 11));
    EXPECT_EQ (popup.getOutline().getBounds(), juce::Rectangle<float> (10.0f, 10.0f, 302.0f, 272.0f));

    content.setSize (200, 100);
    EXPECT_EQ (popup.getWidth(), 202);
    EXPECT_EQ (popup.getHeight(), 102);
    EXPECT_EQ (content.getPosition(), juce::Point<int> (1, 1));
}

TEST_F (PopupFixture, ClicksOutsideTheBubbleFallThrough)
{
    Content content;
    KVPopupDialog popup (content, { 450, 380, 100, 40 }, &parent);
    EXPECT_FALSE (popup.hitTest (121, 71));   // a corner beside the bubble
    EXPECT_TRUE (popup.hitTest (60, 40));
    EXPECT_TRUE (popup.hitTest (61, 2));      // the arrow, on the top edge
}

TEST_F (PopupFixture, DismissAndEscapeCloseAndAnnounceIt)
{
    Content content;
    ClosedCounter listener;
    KVPopupDialog popup (content, { 450, 380, 100, 40 }, &parent);
    popup.addActionListener (&listener);

    EXPECT_FALSE (popup.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (popup.isVisible());

    popup.dismiss();
    EXPECT_TRUE (popup.isVisible());   // the command is posted
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return listener.count == 1; }));
    EXPECT_FALSE (popup.isVisible());

    KVPopupDialog second (content, { 450, 380, 100, 40 }, &parent);
    second.addActionListener (&listener);
    EXPECT_TRUE (second.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return listener.count == 2; }));
    EXPECT_FALSE (second.isVisible());
}

TEST_F (PopupFixture, AClickOnTheTargetClosesLaterAClickElsewhereAtOnce)
{
    const juce::Rectangle<int> target { 450, 380, 100, 40 };
    kvtest::PeerPointer pointer (parent);

    bool deleted = false;
    auto& onTarget = KVPopupDialog::launchAsynchronously (new Content (&deleted), target, &parent);
    juce::Desktop::setMousePosition (parent.localPointToGlobal (target.getCentre()));
    pointer.press (target.getCentre());
    EXPECT_TRUE (onTarget.isVisible());
    pointer.release();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return deleted; }));

    deleted = false;
    auto& elsewhere = KVPopupDialog::launchAsynchronously (new Content (&deleted), target, &parent);
    ClosedCounter listener;
    elsewhere.addActionListener (&listener);
    juce::Desktop::setMousePosition (parent.localPointToGlobal (juce::Point<int> (900, 50)));
    pointer.press ({ 900, 50 });
    EXPECT_FALSE (elsewhere.isVisible());
    pointer.release();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return deleted; }));
    EXPECT_EQ (listener.count, 1);
}

TEST_F (PopupFixture, LaunchedPopupDeletesItsContentAndItsListenersHearOfIt)
{
    bool deleted = false;
    ClosedCounter listener;
    auto& popup = KVPopupDialog::launchAsynchronously (new Content (&deleted), { 450, 380, 100, 40 }, &parent);
    popup.addActionListener (&listener);
    EXPECT_TRUE (popup.isCurrentlyModal());

    popup.dismiss();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return deleted; }));
    EXPECT_EQ (listener.count, 1);
}

TEST_F (PopupFixture, LaunchedPopupClosesWhenTheApplicationGoesToTheBackground)
{
    bool deleted = false;
    KVPopupDialog::launchAsynchronously (new Content (&deleted), { 450, 380, 100, 40 }, &parent);
    kvtest::pumpFor (50);
    EXPECT_FALSE (deleted);

    KVPopupDialog::setForegroundCheck ([] { return false; });
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return deleted; }));
}

namespace
{
    /** Another client of the X server, as a window manager is: it moves and resizes the
        application's windows, tells them where they are, and marks them minimised. */
    class OtherXClient
    {
    public:
        using XID = unsigned long;

        OtherXClient()
        {
            if (auto* x11 = kvtest::x11Library())
            {
                open = (Open) x11->getFunction ("XOpenDisplay");
                closeDisplay = (Close) x11->getFunction ("XCloseDisplay");
                moveResizeWindow = (MoveResize) x11->getFunction ("XMoveResizeWindow");
                syncDisplay = (Sync) x11->getFunction ("XSync");
                sendEvent = (SendEvent) x11->getFunction ("XSendEvent");
                intern = (Intern) x11->getFunction ("XInternAtom");
                changeProperty = (ChangeProperty) x11->getFunction ("XChangeProperty");
                if (open != nullptr && closeDisplay != nullptr && moveResizeWindow != nullptr && syncDisplay != nullptr
                    && sendEvent != nullptr && intern != nullptr && changeProperty != nullptr)
                    display = open (nullptr);
            }
        }

        ~OtherXClient()
        {
            if (display != nullptr)
                closeDisplay (display);
        }

        bool isOpen() const { return display != nullptr; }

        void moveResize (XID window, juce::Rectangle<int> r)
        {
            moveResizeWindow (display, window, r.getX(), r.getY(), (unsigned) r.getWidth(), (unsigned) r.getHeight());
            syncDisplay (display, 0);
        }

        /** The synthetic ConfigureNotify a window manager sends when it leaves a window's
            place as it is. */
        void tellWhereItIs (XID window, juce::Rectangle<int> r)
        {
            long event[24] = {};
            event[0] = 22;                      // type: ConfigureNotify
            event[2] = 1;                       // send_event
            event[4] = (long) window;           // event
            event[5] = (long) window;           // window
            auto* ints = reinterpret_cast<int*> (&event[6]);
            ints[0] = r.getX(); ints[1] = r.getY(); ints[2] = r.getWidth(); ints[3] = r.getHeight();
            sendEvent (display, window, 0, 1L << 17 /* StructureNotifyMask */, event);
            syncDisplay (display, 0);
        }

        void markMinimised (XID window)
        {
            const auto state = intern (display, "WM_STATE", 0);
            const long iconic[2] = { 3 /* IconicState */, 0 };
            changeProperty (display, window, state, state, 32, 0 /* PropModeReplace */, iconic, 2);
            syncDisplay (display, 0);
        }

    private:
        using Open = void* (*) (const char*);
        using Close = int (*) (void*);
        using MoveResize = int (*) (void*, XID, int, int, unsigned, unsigned);
        using Sync = int (*) (void*, int);
        using SendEvent = int (*) (void*, XID, int, long, void*);
        using Intern = XID (*) (void*, const char*, int);
        using ChangeProperty = int (*) (void*, XID, XID, XID, int, int, const void*, int);

        Open open = nullptr;
        Close closeDisplay = nullptr;
        MoveResize moveResizeWindow = nullptr;
        Sync syncDisplay = nullptr;
        SendEvent sendEvent = nullptr;
        Intern intern = nullptr;
        ChangeProperty changeProperty = nullptr;
        void* display = nullptr;
    };

    OtherXClient::XID windowOf (juce::Component& c)
    {
        return (OtherXClient::XID) (juce::pointer_sized_uint) c.getPeer()->getNativeHandle();
    }

    /** A titled application window at (100, 100) with a launched popup pointing into it. The
        windowing system tells the framework of every change to a titled window, and the
        framework then tells the modal popup as it does of a press elsewhere. */
    struct OverATitledWindow : public ::testing::Test
    {
        void SetUp() override
        {
            if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr || ! x.isOpen())
                GTEST_SKIP() << "needs an X display";
            KVPopupDialog::setForegroundCheck ([] { return true; });
            window.setBounds (windowBounds);
            window.addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
            window.setVisible (true);
            ASSERT_TRUE (kvtest::pumpUntil ([&] { return window.isShowing(); }));
            kvtest::pumpFor (200);   // the window's own first configures are in

            juce::Desktop::setMousePosition ({ 20, 20 });   // the pointer is on nothing of the test
            auto& launched = KVPopupDialog::launchAsynchronously (new Content (&deleted), { 300, 200, 80, 30 }, nullptr);
            launched.addActionListener (&closed);
            popup = &launched;
            ASSERT_TRUE (launched.isCurrentlyModal());
            ASSERT_TRUE (window.isCurrentlyBlockedByAnotherModalComponent());
            kvtest::pumpFor (100);
        }

        void TearDown() override
        {
            if (auto* modal = dynamic_cast<KVPopupDialog*> (juce::Component::getCurrentlyModalComponent()))
                modal->dismiss();
            kvtest::pumpUntil ([&] { return deleted; }, 3000);
            KVPopupDialog::setForegroundCheck ({});
        }

        /** Waits until the framework has read every change told so far: a window made after
            the popup (so not one it stands over, and without a title bar, so not one the
            framework tells it of) is moved last and waited for. */
        bool everyChangeRead()
        {
            juce::Component sentinel;
            sentinel.setBounds (1200, 10, 50, 50);
            sentinel.addToDesktop (0);
            sentinel.setVisible (true);
            kvtest::pumpFor (50);
            const juce::Rectangle<int> moved { 1300, 20, 50, 50 };
            return kvtest::pumpUntil ([&]
            {
                x.moveResize (windowOf (sentinel), moved);   // again each time: new news wakes the reader
                return sentinel.getScreenBounds() == moved;
            }, 5000);
        }

        /** The window back where it was, in a new native window, with a new popup over it. */
        void reopen()
        {
            window.removeFromDesktop();
            window.setBounds (windowBounds);
            window.addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
            window.setVisible (true);
            ASSERT_TRUE (kvtest::pumpUntil ([&] { return window.isShowing(); }));
            kvtest::pumpFor (200);
            deleted = false;
            closed.count = 0;
            auto& launched = KVPopupDialog::launchAsynchronously (new Content (&deleted), { 300, 200, 80, 30 }, nullptr);
            launched.addActionListener (&closed);
            popup = &launched;
            ASSERT_TRUE (window.isCurrentlyBlockedByAnotherModalComponent());
            kvtest::pumpFor (100);
        }

        bool popupClosed()
        {
            return kvtest::pumpUntil ([&] { return deleted; }, 5000);
        }

        const juce::Rectangle<int> windowBounds { 100, 100, 600, 400 };
        OtherXClient x;
        juce::Component window;
        juce::Component::SafePointer<KVPopupDialog> popup;
        bool deleted = false;
        ClosedCounter closed;
    };
}

TEST_F (OverATitledWindow, ItStaysWhileTheWindowIsToldOfAPlaceItStillHas)
{
    // The framework sets a window's unchanged bounds again whenever it repaints after some idle
    // seconds; a window manager answers such a request with a synthetic notice; a notice read
    // late may name a place the window has already left again. None of these moved anything.
    x.moveResize (windowOf (window), windowBounds);
    x.tellWhereItIs (windowOf (window), windowBounds);
    x.moveResize (windowOf (window), windowBounds.translated (40, 0));
    x.moveResize (windowOf (window), windowBounds);
    ASSERT_TRUE (everyChangeRead());
    kvtest::pumpFor (100);

    EXPECT_FALSE (deleted);
    EXPECT_EQ (closed.count, 0);
    EXPECT_EQ (window.getScreenBounds(), windowBounds);
}

TEST_F (OverATitledWindow, ItClosesWhenTheWindowMovesChangesSizeOrIsMinimised)
{
    struct Case { const char* change; std::function<void (OtherXClient&, OtherXClient::XID, juce::Rectangle<int>)> make; };
    const Case cases[] = {
        { "moved",     [] (OtherXClient& c, OtherXClient::XID w, juce::Rectangle<int> r) { c.moveResize (w, r.translated (60, 30)); } },
        { "resized",   [] (OtherXClient& c, OtherXClient::XID w, juce::Rectangle<int> r) { c.moveResize (w, r.withWidth (500)); } },
        { "minimised", [] (OtherXClient& c, OtherXClient::XID w, juce::Rectangle<int>) { c.markMinimised (w); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.change);
        if (&c != cases)
            ASSERT_NO_FATAL_FAILURE (reopen());

        c.make (x, windowOf (window), windowBounds);
        EXPECT_TRUE (popupClosed());
        EXPECT_EQ (closed.count, 1);
    }
}

TEST_F (OverATitledWindow, APressOnTheWindowClosesItAtOnce)
{
    kvtest::PeerPointer pointer (window);
    juce::Desktop::setMousePosition (window.localPointToGlobal (juce::Point<int> (500, 350)));
    pointer.press ({ 500, 350 });
    EXPECT_TRUE (popup == nullptr || ! popup->isVisible()) << "closed by the press itself";
    pointer.release();
    EXPECT_TRUE (popupClosed());
    EXPECT_EQ (closed.count, 1);
}

} // namespace KVPopupDialogTestFile
