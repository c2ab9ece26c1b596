/*
 * Checks what name and folder a chat attachment is saved under, and what the chat view does with a
 * folder dropped among files. The naming rules are tested by calling KVChatDownloads directly,
 * then through the interface: a message row and the attachments view download the same file one
 * after the other into one folder. What the first leaves on disk decides the name the second gets.
 * Transfers finish later, so the tests pump messages until the file exists before reading it.
 */
#include "client/ui/chat/ChatViewSession.h"

#include "client/ui/chat/KVChatDownloads.h"
#include "client/ui/chat/files/KVChatTabWorkspaceFileView.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DownloadsTestFile
{

using kvtest::ChatViewSession;
using kvtest::pumpUntil;

TEST_F (ChatViewSession, AttachmentNamesBecomeOneLegalName)
{
    // Only the part after the last slash or backslash survives, so "a\..\b.txt" gives "b.txt". A
    // leading tilde and control characters are dropped, and a name with nothing usable left
    // becomes "attachment".
    struct Case { const char* server; const char* name; };
    const Case cases[] = {
        { "song.wav", "song.wav" },
        { "../x", "x" },
        { "/etc/passwd", "passwd" },
        { "a\\..\\b.txt", "b.txt" },
        { "..", "attachment" },
        { "", "attachment" },
        { "~root", "root" },
        { "tab\tname.mid", "tabname.mid" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KVChatDownloads::legalName (c.server), c.name) << c.server;
}

TEST_F (ChatViewSession, DownloadsGoIntoTheDesktopsFolderUnderAFreeName)
{
    // The desktop's own name for the folder, created when missing.
    const auto config = session.home().getChildFile (".config");
    config.createDirectory();
    // $HOME has to be resolved to the session's home; taken literally it would not give the folder
    // expected below.
    config.getChildFile ("user-dirs.dirs").replaceWithText ("XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
    const auto folder = KVChatDownloads::downloadsFolder();
    EXPECT_EQ (folder, session.home().getChildFile ("Fetched"));
    EXPECT_TRUE (folder.isDirectory());

    EXPECT_EQ (KVChatDownloads::freeTarget (folder, "song.wav").getFileName(), "song.wav");
    // The content is irrelevant here: a file's mere existence takes the name. Numbering starts at
    // 2, before the extension.
    folder.getChildFile ("song.wav").replaceWithText ("1");
    EXPECT_EQ (KVChatDownloads::freeTarget (folder, "song.wav").getFileName(), "song(2).wav");
    folder.getChildFile ("song(2).wav").replaceWithText ("2");
    EXPECT_EQ (KVChatDownloads::freeTarget (folder, "song.wav").getFileName(), "song(3).wav");

    // The parent must be the folder itself, so a name carrying path parts cannot steer the file
    // elsewhere.
    for (const auto* hostile : { "../x", "/tmp/evil", "../../.bashrc" })
        EXPECT_EQ (KVChatDownloads::freeTarget (folder, hostile).getParentDirectory(), folder) << hostile;

    // Without the desktop's file: Downloads in the home folder.
    config.getChildFile ("user-dirs.dirs").deleteFile();
    // The same call must look at the settings again: an answer remembered from above would still
    // be Fetched.
    EXPECT_EQ (KVChatDownloads::downloadsFolder(), session.home().getChildFile ("Downloads"));
}

TEST_F (ChatViewSession, RowsAndTheAttachmentsViewDownloadUnderTheSameFreeName)
{
    session.service.putStored ("chat/song.wav", "RIFF....");
    const auto attachment = "[{\"id\":41,\"file_name\":\"song.wav\",\"url\":\"" + session.service.storageUrl ("chat/song.wav")
                          + "\",\"uploader_id\":2,\"date\":\"1425549600\"}]";
    server.addRoom (7, "Mix", "chat", { 1, 2 });
    server.addMessage (7, "a song", attachment);

    const auto downloads = KVChatDownloads::downloadsFolder();
    // Takes the plain name before the download starts, which forces song(2).wav and lets the test
    // see that the existing file keeps its content.
    downloads.getChildFile ("song.wav").replaceWithText ("mine");

    auto& view = makeView();
    view.toDoAttachToConversation (roomRecord (7, "Mix", "chat", { 1, 2 }), true);
    ASSERT_TRUE (pumpUntil ([&] { return rowsOf (view) == 1; }));

    rowOf (view, 0)->download (0, true);
    ASSERT_TRUE (pumpUntil ([&] { return downloads.getChildFile ("song(2).wav").existsAsFile(); }));
    EXPECT_EQ (downloads.getChildFile ("song.wav").loadFileAsString(), "mine");
    EXPECT_EQ (downloads.getChildFile ("song(2).wav").loadFileAsString(), "RIFF....");

    // The attachments view: one row, 60 high, its date, and the next free name.
    view.buttonClicked (view.getHeaderBar()->getButton ("fileButton"));
    auto* files = view.getFileView();
    ASSERT_NE (files, nullptr);
    EXPECT_EQ (files->getHeaderBar()->getLabel(), "1 file");
    EXPECT_EQ (files->getHeaderBar()->getHeight(), 33);
    EXPECT_EQ (files->getList()->getRowHeight(), 60);
    auto* item = dynamic_cast<KVListBoxFileItem*> (files->getList()->getComponentForRowNumber (0));
    ASSERT_NE (item, nullptr);
    // The attachment's 1425549600 seconds are 5 March 2015, 10:00 UTC, shown day first and without
    // leading zeros.
    EXPECT_EQ (item->dateText(), "5/3/2015");
    EXPECT_EQ (item->getDownloadButton().getX(), item->getWidth() - 32);

    item->buttonClicked (&item->getDownloadButton());
    // The target is settled at the click, so it can be read before the transfer is done. song.wav
    // and song(2).wav are both taken by now.
    EXPECT_EQ (item->getLocalFile().getFileName(), "song(3).wav");
    ASSERT_TRUE (pumpUntil ([&] { return downloads.getChildFile ("song(3).wav").existsAsFile(); }));
    kvtest::writeScreenshot (*files, "ChatAttachmentsView");
}

TEST_F (ChatViewSession, DroppedFoldersAreSkippedWithAMessage)
{
    server.addRoom (7, "Mix", "chat", { 1, 2 });
    auto& view = makeView();
    view.toDoAttachToConversation (roomRecord (7, "Mix", "chat", { 1, 2 }), true);

    const auto folder = session.home().getChildFile ("a folder");
    folder.createDirectory();
    // A folder and a real file go in together, to show that the folder is skipped without losing
    // the file beside it.
    view.filesDropped ({ folder.getFullPathName(), writeFile ("take1.wav").getFullPathName() }, 0, 0);

    EXPECT_EQ (view.getInputBar()->getAttachmentView().getChips().size(), 1);
    ASSERT_EQ (alerts.all().size(), 1);
    EXPECT_TRUE (alerts.all()[0].startsWith ("Folders are not sent|"));
}

} // namespace DownloadsTestFile
