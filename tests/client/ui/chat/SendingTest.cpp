/*
 * Checks the way of a chat message from the input bar to the service: finding or creating the
 * room, uploading attachments, sending, and recovering from failures. Typed text and dropped files
 * become a pending message that ChatManager keeps per room, so two views of one room show the same
 * state and the tests can read it without a view. Uploads and sends run on worker threads; the
 * tests pump messages until the fake service has the request or the pending message changes. The
 * last two tests open the attachment chooser with a pointer click and close it from a callback.
 */
#include "client/ui/chat/ChatViewSession.h"

#include "client/ui/chat/workers/ChatAttachmentUploaderTask.h"
#include "client/ui/chat/workers/ChatWorkers.h"
#include "support/client/ModalCloser.h"
#include "support/client/StalledRequests.h"
#include "support/KVTestUtils.h"
#include "support/PeerPointer.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SendingTestFile
{

using kvtest::ChatViewSession;
using kvtest::pumpFor;
using kvtest::pumpUntil;

namespace
{
    // Reads one field of a form-encoded body: "title=Old%20Mix&type=chat" with key "title" gives
    // "Old Mix". Splitting comes before unescaping, so an escaped & or = inside a value does no
    // harm. A missing key and an empty value both give an empty string.
    juce::String formValue (const std::string& body, const juce::String& key)
    {
        juce::StringArray pairs;
        pairs.addTokens (juce::String (body), "&", {});
        for (const auto& pair : pairs)
            if (pair.upToFirstOccurrenceOf ("=", false, false) == key)
                return juce::URL::removeEscapeChars (pair.fromFirstOccurrenceOf ("=", false, false));
        return {};
    }

    // Searches the component and then its children, depth first, and returns the first file
    // browser found, or null when there is none.
    juce::FileBrowserComponent* browserIn (juce::Component& parent)
    {
        if (auto* browser = dynamic_cast<juce::FileBrowserComponent*> (&parent))
            return browser;
        for (auto* child : parent.getChildren())
            if (auto* browser = browserIn (*child))
                return browser;
        return nullptr;
    }

    struct Sending : public ChatViewSession
    {
        // The room is added to the server before the view attaches to it. A test that needs a
        // second view attaches it to the same room itself.
        KVChatTabWorkspaceView& roomView (long long id = 7)
        {
            server.addRoom (id, "Mix", "chat", { 1, 2 });
            auto& view = makeView();
            view.toDoAttachToConversation (roomRecord (id, "Mix", "chat", { 1, 2 }), true);
            return view;
        }

        static void press (KVChatTabWorkspaceView& view, const juce::String& text)
        {
            // Typing reaches the editor's listeners through the message thread before a key
            // that follows it.
            view.getInputBar()->getTextEditor().setText (text, true);
            kvtest::pumpFor (20);
            view.buttonClicked (&view.getInputBar()->getButton ("sendButton"));
        }

        std::vector<FakeRequest> posts (long long room) const
        {
            return session.service.requestsTo ("POST", "/api/rooms/" + std::to_string (room) + "/messages");
        }

        // Passing no view and an empty change makes updateMessage serve as a plain read. Sending
        // or cancelling empties the list, so tests call this again each time instead of keeping
        // the pointers.
        static std::vector<KVChatAttachmentFile*> pendingFiles (long long room)
        {
            auto* pending = ChatManager::getInstance()->updateMessage (nullptr, room, {});
            std::vector<KVChatAttachmentFile*> files;
            for (auto* f : pending->getAttachments())
                files.push_back (f);
            return files;
        }
    };
}

TEST_F (Sending, NewConversationCreatesOneChatRoomAddsTheRecipientsThenSends)
{
    auto& view = makeView();
    view.toDoNewMessage ({ user (2, "bob", "Bob", "Brown"), user (3, "cy", "Cy", "Clark") });
    press (view, "hello both");

    // Until the room arrives the header names the recipients.
    EXPECT_EQ (view.getHeaderBar()->getLabel(), "Brown Bob, Clark Cy - 2 members");
    // With the room still being created, a second send must not start.
    EXPECT_FALSE (view.isReadyToSend());

    ASSERT_TRUE (pumpUntil ([&] { return view.room.GetId() == 500; }));
    const auto created = session.service.requestsTo ("POST", "/api/rooms");
    ASSERT_EQ (created.size(), 1u);
    // The title is made of the recipients only, last name first; the user who writes is not in it.
    EXPECT_EQ (formValue (created[0].body, "title"), "Brown Bob, Clark Cy");
    EXPECT_EQ (formValue (created[0].body, "type"), "chat");

    const auto added = session.service.requestsTo ("POST", "/api/rooms/500/participants");
    // User 1 creates the room and is not added again, so two recipients mean two requests.
    ASSERT_EQ (added.size(), 2u);
    EXPECT_EQ (added[0].body, "user=2");
    EXPECT_EQ (added[1].body, "user=3");
    ASSERT_EQ (posts (500).size(), 1u);
    EXPECT_EQ (formValue (posts (500)[0].body, "message"), "hello both");

    // The participants went before the message.
    const auto all = session.service.requests();
    // Each index ends at the last match in the service's log. One message was posted, as checked
    // above, so comparing the two proves that every participant came first.
    size_t lastParticipant = 0, message = 0;
    for (size_t i = 0; i < all.size(); ++i)
    {
        if (all[i].path == "/api/rooms/500/participants" && all[i].method == "POST") lastParticipant = i;
        if (all[i].path == "/api/rooms/500/messages" && all[i].method == "POST") message = i;
    }
    EXPECT_LT (lastParticipant, message);
    EXPECT_TRUE (view.isReadyToSend());
    EXPECT_EQ (view.getHeaderBar()->getLabel(), "Brown Bob, Clark Cy");   // two participants now

    const auto sounds = KVSoundNotificationSystem::getInstance()->getRequestedSounds();
    EXPECT_EQ (std::count (sounds.begin(), sounds.end(), (int) KVSoundNotificationSystem::messageSentSound), 1);
}

TEST_F (Sending, AnExistingRoomOfTheseUsersIsReused)
{
    server.addRoom (7, "Old", "chat", { 1, 2 });
    // Loads the rooms into the manager, so that room 7 is known when the view looks for one
    // holding exactly the user and Bob.
    ChatManager::getInstance()->GetRooms (true);

    auto& view = makeView();
    view.toDoNewMessage ({ user (2, "bob", "Bob", "Brown") });
    press (view, "again");

    ASSERT_TRUE (pumpUntil ([&] { return view.room.GetId() == 7; }));
    EXPECT_EQ (requestsTo ("POST", "/api/rooms"), 0);
    EXPECT_TRUE (session.service.requestsTo ("POST", "/api/rooms/7/participants").empty());
    ASSERT_EQ (posts (7).size(), 1u);
    EXPECT_EQ (formValue (posts (7)[0].body, "message"), "again");
}

TEST_F (Sending, AttachmentIdsGoInTheOrderOfAttaching)
{
    auto& view = roomView();
    // The expected ids match the digits in the file names. Dropping 3, 1, 2 therefore tells the
    // order of attaching from alphabetical order, which would give "1,2,3".
    view.filesDropped ({ writeFile ("take3.wav").getFullPathName(), writeFile ("take1.wav").getFullPathName(),
                         writeFile ("take2.wav").getFullPathName() }, 0, 0);
    ASSERT_EQ (pendingFiles (7).size(), 3u);
    ASSERT_TRUE (pumpUntil ([&] { auto f = pendingFiles (7); return std::all_of (f.begin(), f.end(), [] (auto* x) { return x->uploaded; }); }));

    press (view, "three files");
    ASSERT_TRUE (pumpUntil ([&] { return posts (7).size() == 1; }));
    EXPECT_EQ (formValue (posts (7)[0].body, "attachments"), "3,1,2");
    EXPECT_TRUE (pendingFiles (7).empty());
    EXPECT_EQ (view.getInputBar()->getAttachmentView().getChips().size(), 0);
}

TEST_F (Sending, SendIsIgnoredWhileAnUploadRuns)
{
    // The upload is held by the service until the send has been tried.
    session.service.on ("PUT", "/storage/chat/slow1.wav", FakeReply::withStatus (200));
    kvtest::StalledRequests held (session.service, { { "PUT", "/storage/chat/slow1.wav" } });
    auto& view = roomView();
    view.filesDropped ({ writeFile ("slow1.wav").getFullPathName() }, 0, 0);
    // Waits until the upload has reached the service, so that the click below surely falls while
    // it is running.
    ASSERT_TRUE (pumpUntil ([&] { return held.haveArrived(); }));

    press (view, "wait for it");
    pumpFor (100);
    EXPECT_TRUE (posts (7).empty());
    EXPECT_EQ (view.getInputBar()->getTextEditor().getText(), "wait for it");   // the text stays

    held.release();
    ASSERT_TRUE (pumpUntil ([&] { return ! pendingFiles (7).empty() && pendingFiles (7)[0]->uploaded; }));
    // The second click needs no new typing, as the refused one left the text in the editor.
    view.buttonClicked (&view.getInputBar()->getButton ("sendButton"));
    ASSERT_TRUE (pumpUntil ([&] { return posts (7).size() == 1; }));
    EXPECT_EQ (formValue (posts (7)[0].body, "attachments"), "1");
}

TEST_F (Sending, AFailedUploadIsLeftOutAndShownAsFailed)
{
    session.service.on ("PUT", "/storage/chat/bad5.wav", FakeReply::withStatus (500));
    auto& view = roomView();
    view.filesDropped ({ writeFile ("bad5.wav").getFullPathName(), writeFile ("good6.wav").getFullPathName() }, 0, 0);

    // Files keep their place in the pending message whatever happens to them, so the first is the
    // failed one and the second the uploaded one.
    ASSERT_TRUE (pumpUntil ([&] { auto f = pendingFiles (7); return f.size() == 2 && f[0]->failed && f[1]->uploaded; }, 15000));
    auto& chips = view.getInputBar()->getAttachmentView().getChips();
    ASSERT_EQ (chips.size(), 2);
    ASSERT_TRUE (pumpUntil ([&] { chips[0]->repaint(); return chips[0]->getTextColour() == juce::Colours::red; }));
    EXPECT_FALSE (chips[0]->isSpinning());
    EXPECT_EQ (TaskPanel::getInstance()->getNumRows(), 0);   // both tasks ended

    press (view, "one of two");
    ASSERT_TRUE (pumpUntil ([&] { return posts (7).size() == 1; }));
    // Only the good file's id is sent: a failed upload neither blocks the message nor leaves a gap
    // in the list.
    EXPECT_EQ (formValue (posts (7)[0].body, "attachments"), "6");
}

TEST_F (Sending, AnUploadWithoutAddressFailsItsTask)
{
    // This request comes before the storage upload, so its failure ends the task with nothing to
    // upload to.
    session.service.on ("POST", "/api/files", FakeReply::withStatus (404));
    auto& view = roomView();
    view.filesDropped ({ writeFile ("lost.wav").getFullPathName() }, 0, 0);
    ASSERT_TRUE (pumpUntil ([&] { return pendingFiles (7)[0]->failed; }));
    // The file stays in the pending message marked as failed, but must no longer point to the task
    // that has ended.
    EXPECT_EQ (pendingFiles (7)[0]->task, nullptr);
    EXPECT_EQ (TaskPanel::getInstance()->getNumRows(), 0);
}

TEST_F (Sending, CancellingAnUploadTakesTheFileOutOfEveryView)
{
    session.service.on ("PUT", "/storage/chat/long.wav", FakeReply::withStatus (200).after (1500));
    auto& view = roomView();
    auto& other = makeView();
    other.toDoAttachToConversation (view.room, true);

    view.filesDropped ({ writeFile ("long.wav").getFullPathName() }, 0, 0);
    // Dropped on one view and checked on the other without pumping: the change reaches every view
    // of the room within the drop.
    ASSERT_EQ (other.getInputBar()->getAttachmentView().getChips().size(), 1);
    auto* task = pendingFiles (7)[0]->task;
    ASSERT_NE (task, nullptr);
    EXPECT_EQ (task->getTaskType(), ChatAttachmentUploaderTask::chatUploadType);

    task->abort();   // the task panel's Cancel: returns at once
    // The service would answer only after 1.5 seconds, yet the file has to be gone from the
    // message, both views and the task panel as soon as abort() returns.
    EXPECT_TRUE (pendingFiles (7).empty());
    EXPECT_EQ (view.getInputBar()->getAttachmentView().getChips().size(), 0);
    EXPECT_EQ (other.getInputBar()->getAttachmentView().getChips().size(), 0);
    EXPECT_EQ (TaskPanel::getInstance()->getNumRows(), 0);
}

TEST_F (Sending, TheTextStaysPendingUntilSentAndComesBackWithAnAlertOnFailure)
{
    auto& view = roomView();
    auto& other = makeView();
    other.toDoAttachToConversation (view.room, true);

    server.setSendReply (R"({"error":"room closed"})");
    press (view, "lost words");
    // The editor is emptied at the click, before the result is known; the pending message holds
    // the only copy to restore from.
    EXPECT_EQ (view.getInputBar()->getTextEditor().getText(), "");
    EXPECT_EQ (ChatManager::getInstance()->updateMessage (nullptr, 7, {})->text, "lost words");

    ASSERT_TRUE (pumpUntil ([&] { return view.getInputBar()->getTextEditor().getText() == "lost words"; }));
    // The restored text comes from the room's pending message, so the view that did not send shows
    // it too.
    EXPECT_EQ (other.getInputBar()->getTextEditor().getText(), "lost words");
    ASSERT_EQ (alerts.all().size(), 1);
    EXPECT_TRUE (alerts.all()[0].startsWith ("Message not sent|"));

    // Takes the error reply away, so sending the restored text again succeeds.
    server.setSendReply ("");
    view.buttonClicked (&view.getInputBar()->getButton ("sendButton"));
    ASSERT_TRUE (pumpUntil ([&] { return ChatManager::getInstance()->updateMessage (nullptr, 7, {})->text.isEmpty(); }));
    EXPECT_EQ (other.getInputBar()->getTextEditor().getText(), "");
    // Still the one alert from the failure: a successful send adds none.
    EXPECT_EQ (alerts.all().size(), 1);
}

TEST_F (Sending, ThreadsEndThroughTheReaperWhichJoinsOnlyItsOwn)
{
    auto& reaper = KVChatWorkers::getInstance();
    EXPECT_FALSE (reaper.reap (12345));   // a number it never gave out

    auto& view = roomView();
    press (view, "one");
    ASSERT_TRUE (pumpUntil ([&] { return posts (7).size() == 1; }));
    // The service sees the message before the sending thread has ended, so the end of the thread
    // is awaited separately.
    EXPECT_TRUE (pumpUntil ([&] { return reaper.getNumThreads() == 0; }));
    EXPECT_EQ (MessageSendThread::joinIds ({ 1, 22, 333 }), "1,22,333");
    EXPECT_EQ (MessageSendThread::joinIds ({}), "");
}


TEST_F (Sending, TheAttachmentChooserOpensInTheHomeFolder)
{
    // Started from elsewhere than the person's home, as a desktop launcher starts it.
    ASSERT_NE (juce::File::getCurrentWorkingDirectory(), session.home());
    auto& view = roomView();

    // The chooser is the framework's own window here (no desktop chooser program is
    // installed): the folder it shows first is read, and it is cancelled.
    auto shown = std::make_shared<juce::File>();
    // Set up before the click, because the chooser is modal and has to be closed from within the
    // message loop. The returned window title ends up in seen, which also signals that the
    // callback ran.
    auto seen = kvtest::closeNextModal ([shown] (juce::Component& modal) -> juce::String
    {
        if (auto* browser = SendingTestFile::browserIn (modal))
            *shown = browser->getRoot();
        kvtest::writeScreenshot (modal, "AttachmentChooser");
        return modal.getName();
    });

    auto& attach = view.getInputBar()->getButton ("attachButton");
    kvtest::PeerPointer pointer (view);
    pointer.click (pointer.at (attach, attach.getLocalBounds().getCentre()));

    ASSERT_TRUE (pumpUntil ([&] { return seen->isNotEmpty(); }));
    EXPECT_EQ (*seen, "Select files to attach.");
    EXPECT_EQ (shown->getFullPathName(), session.home().getFullPathName());
    EXPECT_TRUE (pendingFiles (7).empty()) << "cancelled: nothing attached";
}

TEST_F (Sending, TheAttachmentChooserStartsNoProgramToLookForADesktopChooser)
{
    // A `which` of the test's own first on $PATH tells whether anything asked it where a
    // chooser program is (a forked copy of the client that allocates before it runs a program
    // can hang in a program with threads).
    kvtest::TempFolder bin;
    const auto asked = bin.get().getChildFile ("which-was-asked");
    const auto which = bin.get().getChildFile ("which");
    // The script notes its arguments in a file and exits with 1, as if the program were not found.
    // The file comes into being only when the script runs, so its absence proves that nobody
    // asked.
    ASSERT_TRUE (which.replaceWithText ("#!/bin/sh\necho \"$@\" >> '" + asked.getFullPathName() + "'\nexit 1\n", false, false, "\n"));
    ASSERT_TRUE (which.setExecutePermission (true));
    // The test's folder goes first so that its script wins, and the rest of the path stays so that
    // other programs are still found.
    const auto path = bin.get().getFullPathName() + ":" + juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
    kvtest::ScopedEnv pathEnv ("PATH", path.toRawUTF8());

    auto& view = roomView();
    auto seen = kvtest::closeNextModal ([] (juce::Component& modal) -> juce::String { return modal.getName(); });
    auto& attach = view.getInputBar()->getButton ("attachButton");
    kvtest::PeerPointer pointer (view);
    pointer.click (pointer.at (attach, attach.getLocalBounds().getCentre()));

    ASSERT_TRUE (pumpUntil ([&] { return seen->isNotEmpty(); }));
    EXPECT_EQ (*seen, "Select files to attach.");
    // Leaves a program started in the background time to write its note before the test concludes
    // that there was none.
    pumpFor (200);
    EXPECT_FALSE (asked.exists()) << "asked for: " << asked.loadFileAsString();
}

} // namespace SendingTestFile
