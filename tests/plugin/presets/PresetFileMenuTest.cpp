// A catalogue record's context menu (its items and what each sends over the link) and the
// deletion of a record's file (asked first; the desktop deletes an own linked file, else the
// file goes to the trash).

#include "plugin/presets/PresetFileMenu.h"
#include "support/plugin/LinkSession.h"
#include "support/RecordedNotices.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PresetFileMenuTestFile
{

namespace
{
    using kvtest::pumpUntil;

    // Builds a record from the plain struct the desktop link carries, so the menu and deletion
    // code meet the same kind of object as with a real catalogue.
    std::shared_ptr<PresetFile> record (int id, const juce::String& path, bool faved, bool shared)
    {
        IpcCommon::PresetData r;
        // The struct has no initialisers, so without this the fields left unset below, such as the
        // owner and the plug-in text, would hold random bytes.
        std::memset (&r, 0, sizeof (r));
        r.id = id;
        IpcCommon::writeText (r.path, path);
        // The shown name comes from the path: "/lib/a.sound" is listed as "a.sound".
        IpcCommon::writeText (r.name, juce::File (path).getFileName());
        r.favourite = faved ? 1 : 0;
        r.shared = shared ? 1 : 0;
        r.previewId = -1;
        return std::make_shared<PresetFile> (r);
    }

    /** "id text" per item, sub-menus as "[name: ...]". */
    juce::String describe (const juce::PopupMenu& menu)
    {
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // A sub-menu is described by the same function, so nesting shows as nested brackets: a
            // contact inside Unshare reads "[Unshare: 9 Everyone, [Contacts: 41 anna]]".
            if (item.subMenu != nullptr)
                items.add ("[" + item.text + ": " + describe (*item.subMenu) + "]");
            else
                items.add (juce::String (item.itemID) + " " + item.text);
        }
        return items.joinIntoString (", ");
    }

    // Notes each action as a word and the record's id, in call order, so one comparison of the
    // joined text covers which actions ran, how often and in which sequence.
    struct Row : public PresetRowActions
    {
        bool isInPresetList() const override        { return inList; }
        void bindTags (PresetFile& r) override      { calls.add ("bind " + juce::String (r.getID())); }
        void requestDeletion (PresetFile& r) override { calls.add ("delete " + juce::String (r.getID())); }
        void showInfoPanel (PresetFile& r) override { calls.add ("info " + juce::String (r.getID())); }
        bool canPullAll() const override            { return pullAllOffered; }
        void pullAll() override                     { calls.add ("pull all"); }

        // pullAllOffered decides both whether the menu lists "Pull all" and whether choosing that
        // item reaches pullAll().
        bool inList = true, pullAllOffered = false;
        juce::StringArray calls;
    };

    // Takes the place of the on-screen dialogs for as long as it lives. The destructor puts null
    // back, since the installed pointer would otherwise outlive this object and be used by a later
    // test.
    struct Dialogs : public PluginDialogs::Presenter
    {
        Dialogs()           { PluginDialogs::install (this); }
        ~Dialogs() override { PluginDialogs::install (nullptr); }

        void showError (const juce::String& title, const juce::String& text) override { shown.add (title + "|" + text); }
        void confirm (const juce::String& title, const juce::String& text, const juce::String& button,
                      std::function<void (bool)> answer) override
        {
            // Noted before the answer is given: an error raised by the answer then lands behind
            // its question, which lets the tests read the question at index 0 and the refusal at
            // index 1.
            shown.add (title + "|" + text + "|" + button);
            // Answered within the call, so a deletion decided locally has finished by the time
            // deleteSound returns and the tests need not wait.
            answer (agree);
        }

        bool agree = false;
        juce::StringArray shown;
    };

    // Members are destroyed in reverse order: the dialogs are uninstalled first and the session,
    // with its home folder, goes last.
    struct PresetMenu : public ::testing::Test
    {
        /** The user's library folder, as the link names it. */
        juce::File libraryFolder()
        {
            // Only the name is set up here; a test that needs the folder on disk has to create it.
            const auto library = session.homeFolder / "Korvanthell/Sound library/Korvanthell";
            // The info is read, changed in one field and written back, so the other user settings
            // stay as they were.
            auto info = session.manager->getUserInfo();
            info.libraryMediaFolder = library.getFullPathName();
            session.manager->setUserInfo (info);
            return library;
        }

        kvtest::LinkSession session;
        Row row;
        Dialogs dialogs;
    };

    // Reads four bytes in the machine's own byte order. They are copied because a char buffer need
    // not be aligned for an int; the frame must hold at least offset + 4 bytes.
    int intAt (const std::vector<char>& frame, size_t offset)
    {
        int value = 0;
        std::memcpy (&value, frame.data() + offset, 4);
        return value;
    }
}

TEST_F (PresetMenu, ItsItemsFollowTheRecordAndTheRow)
{
    // The contact sub-menu is filled from the contacts manager, so one contact is added before a
    // menu is built. Her user id 31 turns up as item id 41, firstContact plus the id.
    IpcCommon::UserData anna;
    std::memset (&anna, 0, sizeof (anna));
    anna.id = 31;
    IpcCommon::writeText (anna.nick, "anna");
    ContactsManager::getInstance()->addContactOrUpdate (anna);

    const auto plain = record (5, "/lib/a.sound", false, false);
    // Not a favourite gives "Add", not shared leaves out the Unshare sub-menu, and the row's
    // default of false leaves out "Pull all".
    EXPECT_EQ (describe (PresetFileMenu::create (*plain, false, &row)),
               "1 Bind/unbind tag, 2 Pull, 7 Delete file, 3 Add file to favorites, 4 Show info panel");

    row.pullAllOffered = true;
    const auto sharedFave = record (6, "/lib/b.sound", true, true);
    // The opposite states: "Remove" for a favourite, "Pull all" because the row now offers it, and
    // Unshare because the record is shared. Item 4 is absent although a row is given.
    EXPECT_EQ (describe (PresetFileMenu::create (*sharedFave, true, &row)),
               "1 Bind/unbind tag, 2 Pull, 7 Delete file, 3 Remove file from favorites, 5 Pull all, "
               "[Unshare: 9 Everyone, [Contacts: 41 anna]]");

    // No row (a record shown outside a list): nothing of a row's is offered beyond the fixed items.
    EXPECT_EQ (describe (PresetFileMenu::create (*plain, true, nullptr)),
               "1 Bind/unbind tag, 2 Pull, 7 Delete file, 3 Add file to favorites");
}

TEST_F (PresetMenu, EachLinkItemSendsItsRecordToTheDesktop)
{
    // The link has to be up first, since the items handled below are checked by the frames the
    // peer receives.
    ASSERT_TRUE (session.connect());
    // It starts as no favourite, so the favourite item has to switch it on and send a 1.
    const auto r = record (12, "/lib/c.sound", false, true);

    PresetFileMenu::handleResult (*r, PresetFileMenu::favourite, &row);
    // Each item's frame is read before the next item is chosen, which keeps every frame matched to
    // the item that caused it.
    auto frame = session.peer->readFrame();
    ASSERT_TRUE (frame.has_value());
    EXPECT_EQ (frame->size(), 8u);
    EXPECT_EQ (intAt (*frame, 0), 12);
    EXPECT_EQ ((*frame)[4], 1);
    // The local record changes at once; the peer has sent no reply to the favourite frame.
    EXPECT_TRUE (r->isFaved());

    PresetFileMenu::handleResult (*r, PresetFileMenu::pull, &row);
    frame = session.peer->readFrame();
    ASSERT_TRUE (frame.has_value());
    EXPECT_EQ (frame->size(), 84u);
    EXPECT_EQ (intAt (*frame, 0), 12);
    EXPECT_EQ ((*frame)[4], 0);   // no end report asked for

    // The contact's item id carries the user: firstContact + 31 must arrive as user 31. User 0
    // stands for everyone.
    struct Case { int item; int expectedUser; };
    for (const auto c : { Case { PresetFileMenu::unshareEveryone, 0 }, Case { PresetFileMenu::firstContact + 31, 31 } })
    {
        PresetFileMenu::handleResult (*r, c.item, &row);
        frame = session.peer->readFrame();
        ASSERT_TRUE (frame.has_value());
        // Asserted, because the reads below go up to byte 12 of the frame.
        ASSERT_EQ (frame->size(), 2056u);
        EXPECT_EQ (intAt (*frame, 0), 12);
        EXPECT_EQ ((*frame)[4], 0) << "unshare";
        EXPECT_EQ (intAt (*frame, 8), c.expectedUser);
    }

    // The row's own items go to the row.
    for (const int item : { PresetFileMenu::deleteFile, PresetFileMenu::infoPanel, PresetFileMenu::bindTag })
        PresetFileMenu::handleResult (*r, item, &row);
    PresetFileMenu::handleResult (*r, PresetFileMenu::pullAll, &row);   // not offered: nothing
    // The favourite, pull and unshare items handled earlier left nothing in this list, so they
    // went over the link alone.
    EXPECT_EQ (row.calls.joinIntoString (","), "delete 12,info 12,bind 12");
}

TEST_F (PresetMenu, TagsCannotBeBoundToALocalFile)
{
    // A record made from a file instead of catalogue data has no library id, which is the
    // condition the refusal depends on. The assert below makes sure of it.
    const auto local = std::make_shared<PresetFile> (session.homeFolder / "mine.sound", juce::Array<const juce::PluginDescription*>(), false);
    ASSERT_EQ (local->getID(), PresetFile::noLibraryId);

    // The refusal comes before the row is asked: the error is shown and bindTags is not called.
    PresetFileMenu::handleResult (*local, PresetFileMenu::bindTag, &row);
    EXPECT_EQ (dialogs.shown.joinIntoString ("\n"), "Error|Cannot bind tags to local files");
    EXPECT_TRUE (row.calls.isEmpty());
}

TEST_F (PresetMenu, ALocalDeletionAsksAndMovesTheFileToTheTrash)
{
    // Names the library folder in the user info as well; a file outside it would be refused
    // instead of moved.
    const auto library = libraryFolder();
    const auto file = library.getChildFile ("Instruments/Keep me.sound");
    ASSERT_TRUE (file.getParentDirectory().createDirectory() && file.replaceWithText ("instrument"));
    const auto r = record (14, file.getFullPathName(), false, false);

    // Declined: the file stays.
    dialogs.agree = false;
    PresetDeletion::deleteSound (r.get(), true);
    // A declined question is the only dialog: no error follows it.
    ASSERT_EQ (dialogs.shown.size(), 1);
    EXPECT_EQ (dialogs.shown[0], "Delete file|Move \"Keep me.sound\" to the trash?|Delete");
    EXPECT_TRUE (file.existsAsFile());

    // Agreed, no desktop link: into the user's trash, not gone.
    dialogs.agree = true;
    PresetDeletion::deleteSound (r.get(), true);
    EXPECT_FALSE (file.exists());
    // The file keeps its name but not its "Instruments" sub-folder. The trash lies inside the
    // test's home, so the real user's trash is not touched.
    EXPECT_TRUE ((session.homeFolder / "data/Trash/files/Keep me.sound").existsAsFile());
}

TEST_F (PresetMenu, OnlyFilesInsideTheUsersLibraryAreEverMovedToTheTrash)
{
    const auto library = libraryFolder();
    // The folder must exist here, because the last case checks that the library itself is still on
    // disk afterwards.
    ASSERT_TRUE (library.createDirectory());
    const auto outside = session.homeFolder / "Elsewhere/Keep.sound";
    // The climbing path below leads here: the library is three folders deep in the home, so three
    // ".." steps end in the home itself. As text that path starts with the library's own path, so
    // comparing prefixes alone would accept it.
    const auto escaping = session.homeFolder / "Escape.sound";
    for (const auto& f : { outside, escaping })
        ASSERT_TRUE (f.getParentDirectory().createDirectory() && f.replaceWithText ("mine"));

    struct Case { const char* what; juce::String path; juce::File onDisk; };
    const Case cases[] = {
        { "a file outside the library", outside.getFullPathName(), outside },
        { "a path climbing out of the library", library.getFullPathName() + "/../../../Escape.sound", escaping },
        { "the library folder itself", library.getFullPathName(), library },
    };

    dialogs.agree = true;
    for (const auto& c : cases)
    {
        // Cleared for each case, so that index 0 is this case's question and index 1 its refusal.
        dialogs.shown.clearQuick();
        PresetDeletion::deleteSound (record (16, c.path, false, false).get(), true);
        // Two dialogs: the question is asked and agreed to, and only then is the path refused.
        ASSERT_EQ (dialogs.shown.size(), 2) << c.what;
        EXPECT_TRUE (dialogs.shown[1].startsWith ("Error|")) << c.what;
        EXPECT_TRUE (dialogs.shown[1].contains ("not in your library folder")) << c.what;
        EXPECT_TRUE (c.onDisk.exists()) << c.what;
    }
    // The trash folder was not even created, so none of the three agreed deletions moved anything.
    EXPECT_FALSE ((session.homeFolder / "data/Trash/files").exists());

    // Without a library folder nothing can be inside it.
    auto info = session.manager->getUserInfo();
    // An empty folder name must not count as a parent of every path; the same outside file is
    // refused again, with a question and an error.
    info.libraryMediaFolder = {};
    session.manager->setUserInfo (info);
    dialogs.shown.clearQuick();
    PresetDeletion::deleteSound (record (17, outside.getFullPathName(), false, false).get(), true);
    ASSERT_EQ (dialogs.shown.size(), 2);
    EXPECT_TRUE (outside.existsAsFile());
}

TEST_F (PresetMenu, AnOwnLinkedFileIsDeletedByTheDesktop)
{
    ASSERT_TRUE (session.connect());
    // This file lies directly in the home folder. With the link up the request goes to the
    // desktop, and the plug-in moves nothing itself.
    const auto file = session.homeFolder / "Linked.sound";
    ASSERT_TRUE (file.replaceWithText ("instrument"));
    const auto r = record (15, file.getFullPathName(), false, false);

    dialogs.agree = true;
    PresetDeletion::deleteSound (r.get(), true);

    const auto frame = session.peer->readFrame();
    ASSERT_TRUE (frame.has_value());
    // The request is a fixed 1080 bytes, with the path as zero-terminated text at the start and
    // the record's id in the last four bytes, at 1076.
    ASSERT_EQ (frame->size(), 1080u);
    EXPECT_EQ (juce::String (frame->data()), file.getFullPathName());
    EXPECT_EQ (intAt (*frame, 1076), 15);
    // A small progress above zero marks the record as busy from the moment of asking, before the
    // desktop has answered.
    EXPECT_DOUBLE_EQ (r->getTaskProgress(), 0.01);
    EXPECT_TRUE (file.existsAsFile());   // the desktop's library service deletes it
}

// A deletion asked of the desktop ends when the desktop confirms it, when the link goes, or when
// the desktop has said nothing of it for the bound; the file stays and the person is told.
TEST_F (PresetMenu, ADeletionTheDesktopDoesNotConfirmEndsWithANotice)
{
    // An empty notice means the round must end silently. closeTheLink is looked at only when
    // confirmWith is zero, and with neither set the desktop stays quiet.
    struct Case { const char* what; int confirmWith; bool closeTheLink; juce::String notice; };
    const Case cases[] = {
        { "confirmed", 1080, false, {} },
        { "the link goes", 0, true, "Korvanthell plugins|\"Linked.sound\" was not deleted: the link to Korvanthell ZOR was lost." },
        { "the desktop never answers", 0, false, "Korvanthell plugins|\"Linked.sound\" was not deleted: Korvanthell ZOR did not answer." },
    };

    // The bound is shared by all records in the process. The guard puts it back even when a failed
    // ASSERT leaves the test early, so later tests do not inherit the short one.
    const juce::ScopeGuard restore { [] { PresetFile::setTaskBound (120000); } };
    // Short enough for the silent round to run out quickly, and well below the 1500 waited after a
    // confirmed deletion.
    PresetFile::setTaskBound (600);
    dialogs.agree = true;

    // The losses of the link as the plug-in's views hear them: each round's has reached them
    // before the next round starts.
    struct Losses : public PluginsManager::Listener
    {
        void connectionLost() override   { ++count; }
        int count = 0;
    } losses;
    session.manager->addListener (&losses);
    // Declared after losses, so it runs first on the way out and the manager never holds a
    // listener that is already destroyed.
    const juce::ScopeGuard leave { [&losses] { PluginsManager::removeListener (&losses); } };

    auto user = session.manager->getUserInfo();
    // The listed record below takes this id as its owner, which makes the instrument the user's
    // own.
    user.id = 9;
    user.nick = "demo";
    session.manager->setUserInfo (user);

    int round = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ++round;
        // Made anew in each round, so a notice from the round before cannot satisfy this one.
        kvtest::RecordedNotices notices;
        ASSERT_TRUE (session.connect());
        const auto file = libraryFolder().getChildFile ("Instruments/Linked.sound");
        ASSERT_TRUE (file.getParentDirectory().createDirectory() && file.replaceWithText ("instrument"));

        // The user's own instrument, as the library lists it.
        IpcCommon::PresetData listed;
        std::memset (&listed, 0, sizeof (listed));
        listed.id = 15;
        listed.ownerId = session.manager->getUserId();
        IpcCommon::writeText (listed.path, file.getFullPathName());
        IpcCommon::writeText (listed.name, file.getFileName());
        // The text "null" is how a record says it requires no plug-in.
        IpcCommon::writeText (listed.pluginData, "null");
        listed.previewId = -1;
        // The record goes through the tracker because the desktop's confirmation names it only by
        // id and path; the plug-in has to find the waiting record from those.
        PresetsTracker::getInstance()->setMultPresets (&listed, 1);
        const auto r = PresetsTracker::getInstance()->getRecordWithId (15);
        ASSERT_NE (r, nullptr);

        PresetDeletion::deleteSound (r.get(), true);
        // Reading the request first makes sure it has left before the desktop confirms it or the
        // link closes.
        const auto frame = session.peer->readFrame();
        ASSERT_TRUE (frame && frame->size() == 1080u);
        EXPECT_TRUE (r->isTaskUnderWay());

        if (c.confirmWith != 0)
        {
            // The desktop's own record of the deleted file.
            std::vector<char> deleted (1080, 0);
            // The length leaves out the terminating zero; the zero-filled buffer supplies it.
            std::memcpy (deleted.data(), file.getFullPathName().toRawUTF8(), (size_t) file.getFullPathName().getNumBytesAsUTF8());
            // The command text starts at 1024, behind the path's field, and also ends on the
            // buffer's zeros.
            std::memcpy (deleted.data() + 1024, IpcCommon::deleteCommand, std::strlen (IpcCommon::deleteCommand));
            std::memcpy (deleted.data() + 1076, &listed.id, 4);
            ASSERT_TRUE (session.peer->sendFrame (deleted));
        }
        else if (c.closeTheLink)
        {
            session.peer->close();
        }

        // All three endings must clear the busy state. The long limit is only for slow machines,
        // since the bound itself is 600.
        ASSERT_TRUE (pumpUntil ([&] { return ! r->isTaskUnderWay(); }, 20000));
        EXPECT_EQ (r->getTaskProgress(), 0.0);

        if (c.notice.isEmpty())
        {
            // Long past the bound: nothing more is said of a confirmed deletion.
            kvtest::pumpFor (1500);
            // The wait outlasts the bound, so a time-out still running after the confirmation
            // would have shown its notice by now.
            EXPECT_TRUE (notices.all().isEmpty());
        }
        else
        {
            // Waited for separately, as the notice may arrive after the record has stopped being
            // busy.
            ASSERT_TRUE (pumpUntil ([&] { return notices.all().contains (c.notice); })) << notices.all().joinIntoString ("\n");
            EXPECT_TRUE (file.existsAsFile());
        }

        session.peer.reset();
        // Exactly one loss per round: in the round that closed the link itself, dropping the peer
        // must not count a second time.
        ASSERT_TRUE (pumpUntil ([&] { return losses.count == round; }));
    }
}

} // namespace PresetFileMenuTestFile
