// The library panel's commands: the context menu per owner, busy items, new folders,
// deletion with its rule for others' items, favourites, the one-job rule of sharing, the
// reveal entry, and rows carried out of the window.

#include "PanelFixture.h"

#include <condition_variable>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace CommandsTestFile
{

using kvtest::PanelFixture;
using kvtest::pumpUntil;

namespace
{
    /** A server reply that waits until the test opens the gate. */
    struct Gate
    {
        // Taken once more before the gate goes: the server's thread left its wait under this
        // lock, and the reply reached the test through a socket, which orders nothing for the
        // thread checker.
        ~Gate() { std::lock_guard<std::mutex> guard (lock); }

        // The flag is set under the lock, whose guard ends with the inner braces, so the notice
        // goes out with the lock free. Nothing sets the flag back: once open, the gate lets later
        // waits through at once.
        void open()
        {
            { std::lock_guard<std::mutex> guard (lock); opened = true; }
            changed.notify_all();
        }
        // Runs on the server's thread, inside a reply handler. The flag is tested before sleeping,
        // so a gate opened before the request arrives does not hold it.
        void wait()
        {
            std::unique_lock<std::mutex> guard (lock);
            // The limit keeps a failed test from hanging: after 20 seconds the wait ends with the
            // gate still shut and the handler answers anyway.
            changed.wait_for (guard, std::chrono::seconds (20), [this] { return opened; });
        }
        std::mutex lock;
        std::condition_variable changed;
        // Read and written only under `lock`.
        bool opened = false;
    };

    // Lists the texts of the menu's top level in order, leaving separators out, so a test can
    // compare the whole menu with one list.
    juce::StringArray menuTexts (juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                texts.add (it.getItem().text);
        return texts;
    }

    // Builds an event by hand for calling the panel's mouse methods directly. `position` is
    // relative to `component`. The press point is fixed at (2, 5), so a distance from the drag's
    // start is measured from there and not from the earlier mouseDown.
    juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<int> position, bool dragged,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, position.toFloat(), mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                                 now, juce::Point<float> (2.0f, 5.0f), now, 1, dragged);
    }

    // The cast lets the count be compared with plain int literals without a signedness warning.
    int countRequests (FakeService& service, const std::string& method, const std::string& path)
    {
        return (int) service.requestsTo (method, path).size();
    }
}

TEST_F (PanelFixture, ContextMenuEntriesFollowTheItemsOwnerAndState)
{
    openTab (false);
    show ("User");
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE (row ("Drums")->getFile()->GetItemAsFile (false).createDirectory());

    // `entries` is the complete menu in order. It starts with the row's name, and for the two
    // sound files the tag list follows.
    struct Case { const char* rowName; juce::StringArray entries; };
    const std::vector<Case> cases {
        { "Drums", { "Drums", "Create", "Rename", "Delete", "Favorite", "Pull", "Reveal in Finder", "Bind/Unbind Tags(Set tempo)" } },
        { "Kick Hard.wav", { "Kick Hard.wav", "rock, loop", "Rename", "Delete", "Favorite", "Pull", "Unshare from ALL",
                             "Unshare from Users", "Bind/Unbind Tags(Set tempo)" } },
        { "Loop kick 90.wav", { "Loop kick 90.wav", "loop, calm", "Rename", "Delete", "Unfavorite", "Pull", "Bind/Unbind Tags(Set tempo)" } },
    };

    juce::StringArray seen;
    // The hook stands in for showing the menu. `seen` is overwritten at each showing, and the
    // answer 0 means dismissed, so no command runs after it.
    panel().runContextMenu = [&seen] (juce::PopupMenu& menu, juce::Component*) { seen = menuTexts (menu); return 0; };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.rowName);
        panel().showContextMenu (row (c.rowName));
        EXPECT_EQ (seen, c.entries);
    }

    // Someone else's shared item: no "Create", no "Rename".
    show ("Shared");
    panel().showContextMenu (row ("Bob pad.wav"));
    EXPECT_EQ (seen, (juce::StringArray { "Bob pad.wav", "rock", "Delete", "Favorite", "Pull", "Unshare from ALL",
                                          "Unshare from Users", "Bind/Unbind Tags(Set tempo)" }));
}

TEST_F (PanelFixture, ABusyItemGetsNoMenu)
{
    openTab (false);
    show ("Personal");
    int menus = 0;
    panel().runContextMenu = [&menus] (juce::PopupMenu&, juce::Component*) { ++menus; return 0; };

    auto* kick = row ("Kick Hard.wav");
    // The state is set by hand, so no worker has to be caught in the middle of a job.
    kick->getFile()->setFileState (KVMediaLibFile::busy);
    panel().showContextMenu (kick);
    EXPECT_EQ (menus, 0);
    // Alerts are recorded as "title|text". The loop is pumped because the alert need not be there
    // when the call returns.
    ASSERT_TRUE (pumpUntil ([this] { return alerts.all().contains (
        "One moment|We're working on your files right now, hold-on for a sec and they will be ready for you"); }));

    // The same row gets its menu once it is idle, which shows that the busy state alone held it
    // back.
    kick->getFile()->setFileState (KVMediaLibFile::idle);
    panel().showContextMenu (kick);
    EXPECT_EQ (menus, 1);
}

TEST_F (PanelFixture, NewFolderTakesTheNextFreeName)
{
    openTab (false);
    show ("Personal");
    auto* drums = row ("Drums");
    const auto folder = drums->getFile()->GetItemAsFile (false);
    // Both folders are made on disk after the tree was shown, so the name has to be checked
    // against the disk: "New Folder" and "New Folder 2" are taken, which leaves "New Folder 3".
    ASSERT_TRUE (folder.getChildFile ("New Folder").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("New Folder 2").createDirectory());

    // The second argument drops every other selection, leaving Drums as the one place for the new
    // folder.
    drums->setSelected (true, true);
    const int before = drums->getNumSubItems();
    panel().createNewEmptyDirectory();
    // Fatal on failure, because the next line uses the new row, expected last at index `before`.
    ASSERT_EQ (drums->getNumSubItems(), before + 1);
    EXPECT_EQ (dynamic_cast<SoundsTreeViewItem*> (drums->getSubItem (before))->getName(), "New Folder 3");

    // In the favourites view the root row has no item: nothing is added.
    tab->sideButtonClicked (4);
    // With no row selected, the command has only the root row to fall back on.
    tree().clearSelectedItems();
    const int rootRows = tree().getRootItem()->getNumSubItems();
    panel().createNewEmptyDirectory();
    EXPECT_EQ (tree().getRootItem()->getNumSubItems(), rootRows);
}

TEST_F (PanelFixture, DeleteRemovesOwnItemsAndOnlyTheLocalCopyOfOthers)
{
    // The pattern answers a DELETE for any id, so a wrong request for Bob's item would succeed and
    // show up in the counts below.
    session.service.on ("DELETE", R"(/api/media/\d+)", FakeReply::json (R"({"success":true})"));
    openTab (false);
    show ({});   // the whole library

    auto* kick = row ("Kick Hard.wav");
    // Bob's item gets a local file for the deletion to remove. The content does not matter, only
    // that the file exists.
    const auto bobCopy = row ("Bob pad.wav")->getFile()->GetItemAsFile (false);
    ASSERT_TRUE (bobCopy.getParentDirectory().createDirectory());
    ASSERT_TRUE (bobCopy.replaceWithText ("RIFF"));

    kick->setChecked (true);
    row ("Bob pad.wav")->setChecked (true);
    // Command 3 is Delete. It is called on one row but works on both ticked ones.
    panel().performMenuCommand (3, kick);
    ASSERT_TRUE (panel().waitForWorkers (20000));

    // Item 11 is the user's own and is deleted on the server. Item 80 is Bob's: no request goes
    // out, its local copy disappears and its row stays in the library.
    EXPECT_EQ (countRequests (session.service, "DELETE", "/api/media/11"), 1);
    EXPECT_EQ (countRequests (session.service, "DELETE", "/api/media/80"), 0);
    EXPECT_FALSE (bobCopy.exists());
    EXPECT_NE (row ("Bob pad.wav"), nullptr);
}

TEST_F (PanelFixture, BackspaceAsksFirstAndDeletesOnAWorker)
{
    Gate gate;
    // The handler holds the reply back, so the test can look at the panel while the deletion is
    // under way.
    session.service.on ("DELETE", R"(/api/media/\d+)", [&gate] (const FakeRequest&)
    {
        gate.wait();
        return FakeReply::json (R"({"success":true})");
    });
    openTab (false);
    show ("Personal");

    const auto backspace = juce::KeyPress (juce::KeyPress::backspaceKey);
    // False hands the key back as unused, and no question is asked.
    EXPECT_FALSE (panel().keyPressed (backspace, &panel()));   // nothing ticked
    EXPECT_EQ (alerts.questionsAsked(), 0);

    row ("snare.wav")->setChecked (true);
    alerts.presetAnswer = 1;   // "Cancel"
    EXPECT_TRUE (panel().keyPressed (backspace, &panel()));
    EXPECT_EQ (alerts.questionsAsked(), 1);
    EXPECT_EQ (row ("snare.wav")->getFile()->getFileState(), KVMediaLibFile::idle);

    // Confirmed: the key returns while the server still holds the request.
    alerts.presetAnswer = 0;
    // Answer 0 confirms. The item must already be busy when the key returns, since the next line
    // checks it without pumping messages.
    EXPECT_TRUE (panel().keyPressed (backspace, &panel()));
    EXPECT_EQ (row ("snare.wav")->getFile()->getFileState(), KVMediaLibFile::busy);
    ASSERT_TRUE (session.service.waitForRequests (1, 10000));
    ASSERT_TRUE (pumpUntil ([this] { return countRequests (session.service, "DELETE", "/api/media/12") == 1; }, 10000));
    gate.open();
    // The worker has to end inside the test, because the handler refers to the local gate.
    ASSERT_TRUE (panel().waitForWorkers (20000));
}

TEST_F (PanelFixture, DestroyingThePanelJoinsARunningDeletion)
{
    Gate gate;
    // Atomic because the server's thread counts and the test's thread reads.
    std::atomic<int> answered { 0 };
    session.service.on ("DELETE", R"(/api/media/\d+)", [&] (const FakeRequest&)
    {
        gate.wait();
        ++answered;
        return FakeReply::json (R"({"success":true})");
    });
    openTab (false);
    show ("Personal");
    row ("snare.wav")->setChecked (true);
    panel().performMenuCommand (3, row ("snare.wav"));
    // Waits until the request has reached the server, so the worker is certainly running when the
    // panel is destroyed.
    ASSERT_TRUE (pumpUntil ([this] { return countRequests (session.service, "DELETE", "/api/media/12") == 1; }, 10000));

    // Another thread opens the gate because this one blocks in the resets below. Opened after
    // them, the gate would hold the worker until its 20-second limit.
    std::thread opener ([&gate] { gate.open(); });
    window.reset();
    tab.reset();   // waits for the worker, which still uses the service
    opener.join();
    // The handler counts before it replies. A panel that went away without joining its worker
    // could leave this at 0.
    EXPECT_EQ (answered.load(), 1);
}

TEST_F (PanelFixture, FavouriteFlipsEachTickedItemOnItsOwn)
{
    // POST adds a favourite and DELETE removes one, so the method of each request shows which way
    // an item was flipped.
    session.service.on ("POST", R"(/api/media/favourites/\d+)", FakeReply::text ("true"));
    session.service.on ("DELETE", R"(/api/media/favourites/\d+)", FakeReply::text ("success"));
    openTab (false);
    show ("Personal");

    row ("Kick Hard.wav")->setChecked (true);
    row ("Loop kick 90.wav")->setChecked (true);
    // Command 6 is Favorite. Kick Hard.wav is not a favourite yet and Loop kick 90.wav is one
    // already. Each goes by its own state, not by that of the clicked row, so one POST and one
    // DELETE are expected.
    panel().performMenuCommand (6, row ("Kick Hard.wav"));
    ASSERT_TRUE (panel().waitForWorkers (20000));

    EXPECT_EQ (countRequests (session.service, "POST", "/api/media/favourites/11"), 1);
    EXPECT_EQ (countRequests (session.service, "DELETE", "/api/media/favourites/13"), 1);
    EXPECT_TRUE (row ("Kick Hard.wav")->getFile()->isFaved());
    EXPECT_FALSE (row ("Loop kick 90.wav")->getFile()->isFaved());
}

TEST_F (PanelFixture, SharingRunsOneJobAtATimeAndTakesTheServersAnswer)
{
    Gate gate;
    // Holding back the answer keeps the first job running while the second is tried.
    session.service.on ("DELETE", "/api/media/11/share/all", [&gate] (const FakeRequest&)
    {
        gate.wait();
        return FakeReply::json (R"({"success":true})");
    });
    openTab (false);
    show ("User");

    // Someone else's item cannot be unshared.
    panel().unshareFromAll (row ("Bob pad.wav"));
    ASSERT_TRUE (pumpUntil ([this] { return alerts.all().contains ("Error|You cannot unshare this item"); }));

    // A share with nothing of one's own ticked is refused.
    panel().shareItemsWithSelectionToUsers ({ UserInfoManager::getInstance()->GetSelf() });
    // `contains` on the list matches whole entries. Joining them allows a search for the title
    // alone.
    ASSERT_TRUE (pumpUntil ([this] { return alerts.all().joinIntoString ("\n").contains ("Nothing to share|"); }));

    auto* kick = row ("Kick Hard.wav")->getFile();
    panel().unshareFromAll (row ("Kick Hard.wav"));
    ASSERT_TRUE (pumpUntil ([this] { return alerts.all().contains (
        "Note|Notice that the items you share to specific users, won't be unshared at this point"); }));
    // Once the request is at the server, the job is certainly running.
    ASSERT_TRUE (pumpUntil ([this] { return countRequests (session.service, "DELETE", "/api/media/11/share/all") == 1; }, 10000));
    EXPECT_TRUE (kick->isShared());   // until the server has answered

    // This second call meets the running job. It is refused with an alert.
    panel().unshareFromAll (row ("Kick Hard.wav"));
    ASSERT_TRUE (pumpUntil ([this] { return alerts.all().contains ("Wait please|Wait untill the previous operation will finish"); }));

    gate.open();
    ASSERT_TRUE (pumpUntil ([kick] { return ! kick->isShared(); }, 10000));
    ASSERT_TRUE (panel().waitForWorkers (20000));
    // Still one request after all workers have ended: the refused call was neither sent nor queued
    // for later.
    EXPECT_EQ (countRequests (session.service, "DELETE", "/api/media/11/share/all"), 1);
}

TEST_F (PanelFixture, UnshareFromUsersOpensTheBoxAndRefusesAnEmptyChoice)
{
    openTab (false);
    show ("Personal");

    panel().unshareFromUsers (row ("Kick Hard.wav"));
    EXPECT_TRUE (panel().getShareViewport().isVisible());
    EXPECT_TRUE (panel().getShareBox().isUnshareMode());
    // The share box's viewport covers the whole panel.
    EXPECT_EQ (panel().getShareViewport().getBounds(), panel().getLocalBounds());

    juce::Array<KVMediaLibFile*> files { row ("Kick Hard.wav")->getFile() };
    // Called with no user chosen in the box, so the refusal is about the users and not the files.
    panel().unshareFilesFromUsers (files);
    ASSERT_TRUE (pumpUntil ([this] { return alerts.all().joinIntoString ("\n").contains ("Nothing to unshare|"); }));
    EXPECT_EQ (countRequests (session.service, "DELETE", "/api/media/11/share/all"), 0);
}

TEST_F (PanelFixture, RevealHandsTheItemsFileToTheFileManager)
{
    openTab (false);
    show ("Personal");
    const auto folder = row ("Drums")->getFile()->GetItemAsFile (false);
    ASSERT_TRUE (folder.createDirectory());

    juce::File revealed;
    // Replaces the real file manager, so the test opens no window and can read the file passed on.
    panel().revealFile = [&revealed] (const juce::File& f) { revealed = f; };
    panel().performMenuCommand (13, row ("Drums"));
    EXPECT_EQ (revealed, folder);
}

TEST_F (PanelFixture, RowsCarriedOutOfTheWindowHandOverTheirLocalFilesOnly)
{
    openTab (false);
    show ("Personal");
    auto* kick = row ("Kick Hard.wav");
    auto* snare = row ("snare.wav");
    // Only the kick gets a local file. The snare is selected too but has none, which the final
    // list of paths depends on.
    const auto kickFile = kick->getFile()->GetItemAsFile (false);
    ASSERT_TRUE (kickFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (kickFile.replaceWithText ("RIFF"));

    row ("Drums")->setOpen (true);
    kick->setSelected (true, true);
    // False keeps the kick selected, so both rows are carried.
    snare->setSelected (true, false);
    tree().updateNow();
    auto* component = kick->getComponent();
    ASSERT_NE (component, nullptr);
    // The press lands on the row's title, as the tree places it.
    int y = -1;
    // Probes the tree every 4 pixels and stops at the first hit. A row from 22 to 42 is missed at
    // 20 and found at 24, so `y` lies inside the row and need not be its top.
    for (int probe = 0; probe < tree().getHeight() && y < 0; probe += 4)
        if (tree().getItemAt (probe) == kick)
            y = probe;
    ASSERT_GE (y, 0);

    juce::StringArray handed;
    panel().dragFilesOut = [&handed] (const juce::StringArray& paths) { handed = paths; return true; };

    const juce::Point<int> onTitle (component->getX() + component->getTitleX() + 2, y);
    // The press and a drag of one pixel start the carrying inside the window: the holder then
    // shows both selected rows, with or without a local file.
    panel().mouseDown (mouseEvent (tree(), onTitle, false));
    panel().mouseDrag (mouseEvent (tree(), onTitle + juce::Point<int> (0, 1), true));
    ASSERT_NE (panel().getDragHolder(), nullptr);
    EXPECT_EQ (panel().getDragHolder()->getRootItem()->getNumSubItems(), 2);

    // A point 40 pixels past the panel's right edge, converted because the events are relative to
    // the tree.
    const auto outside = tree().getLocalPoint (&panel(), juce::Point<int> (panel().getWidth() + 40, 10));
    panel().mouseDrag (mouseEvent (tree(), outside, true));
    // Leaving the window hands over the paths that exist on disk, here the kick's alone. The inner
    // holder goes away as the external drag takes over.
    EXPECT_EQ (handed, juce::StringArray { kickFile.getFullPathName() });
    EXPECT_TRUE (panel().isExternalDrag());
    EXPECT_EQ (panel().getDragHolder(), nullptr);

    // The release ends the external drag and leaves no insert position behind, so the next drag
    // starts afresh.
    panel().mouseUp (mouseEvent (tree(), outside, true));
    EXPECT_FALSE (panel().isExternalDrag());
    EXPECT_EQ (panel().getLeftBarInsertIndex(), -1);
}

} // namespace CommandsTestFile
