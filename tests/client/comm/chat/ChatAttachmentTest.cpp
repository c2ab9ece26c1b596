/*
 * Checks how the chat shows attachments and how it downloads them, against a fake service or a raw
 * reply. An attachment made from JSON goes to the chat, which picks a tile by its file name or
 * loads the picture, then asks for a repaint over the broadcast bus. Downloads run as tasks
 * registered with the chat, and a row object counts how they end. Loading and downloading finish
 * in the background, so the tests pump messages until a counter or flag changes and only then look
 * at pictures, files and tasks.
 */
#include "client/comm/chat/ChatSession.h"

#include "client/comm/ChatAttachment.h"
#include "client/comm/ChatFileDownloaderTask.h"
#include "client/net/TaskPanel.h"
#include "platform/KVBroadcastBus.h"
#include "support/client/RawHttpReply.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ChatAttachmentTestFile
{

using kvtest::ChatSession;
using kvtest::RecordingWorkspace;

namespace
{
    // Builds an attachment the way a server describes one, with the same text as file name and
    // display name. JSON::toString adds the quotes and escapes, so paths and odd names survive the
    // parse.
    KVAttachment attachmentAt (juce::int64 id, const juce::String& name, const std::string& url)
    {
        return KVAttachment (KVJson::parse ("{\"id\":" + juce::String (id) + ",\"file_name\":" + juce::JSON::toString (name)
                                            + ",\"nice_name\":" + juce::JSON::toString (name) + ",\"url\":"
                                            + juce::JSON::toString (juce::String (url)) + "}"));
    }

    // Encodes a plain orange picture in memory. The string is made with an explicit length, since
    // PNG data contains zero bytes that would otherwise cut it short.
    std::string pngBytes (int width, int height)
    {
        juce::Image image (juce::Image::RGB, width, height, true);
        image.clear (image.getBounds(), juce::Colours::orange);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return std::string ((const char*) out.getData(), out.getDataSize());
    }

    /** Notes the attachments whose tiles the views are asked to repaint. */
    struct RepaintRequests : public juce::ActionListener
    {
        RepaintRequests()            { KVBroadcastBus::getInstance().registerBroadcastListener (this); }
        ~RepaintRequests() override  { KVBroadcastBus::getInstance().deregisterBroadcastListener (this); }

        void actionListenerCallback (const juce::String& message) override
        {
            // The id is what follows the first space, so "REPAINT_ITEM_PICTURE_IS_LOAD 12" adds 12
            // and other broadcasts are passed over. Repeats are kept, which lets a test notice a
            // second repaint for one picture.
            if (message.startsWith ("REPAINT_ITEM_PICTURE_IS_LOAD "))
                ids.add (message.fromFirstOccurrenceOf (" ", false, false).getLargeIntValue());
        }

        juce::Array<juce::int64> ids;
    };

    // Plays both the chat's download row and the download's progress listener, so one object can
    // be given to a task in either role. It must outlive the task that reports to it.
    struct Row : public KVChatDownloadRow, public DownloadThreadHandler
    {
        void downloadFinished() override                { ++finished; }
        void downloadFailed() override                  { ++failed; }
        void handleProgress (void*, double p) override  { last = p; }
        int finished = 0, failed = 0;
        // Atomic so that progress can be written from a download thread; -1 means that none has
        // come yet.
        std::atomic<double> last { -1.0 };
    };
}

TEST_F (ChatSession, AttachmentTilesByKindAndOneDisplayPerAttachment)
{
    // Pairs a file name with its expected tile. Endings are compared with their case, so "a.wav"
    // gets the wave tile while "a.WAV" gets the plain file tile, as does a name without an ending.
    struct Case { const char* name; ChatAttachment::Tile tile; };
    const Case cases[] = {
        { "a.midi", ChatAttachment::Tile::midi }, { "a.wav", ChatAttachment::Tile::wave },
        { "a.arr", ChatAttachment::Tile::arrangement }, { "a.cwb", ChatAttachment::Tile::cubase },
        { "a.WAV", ChatAttachment::Tile::file }, { "a.PNG", ChatAttachment::Tile::file }, { "noext", ChatAttachment::Tile::file },
    };

    juce::int64 id = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Ids run from 11 to 17, a new one for each case. These kinds are not loading right after
        // the call: the tile comes from the name, and the address plays no part in it.
        auto* shown = chat().getChatAttachment (attachmentAt (++id, c.name, "http://127.0.0.1:1/x"));
        const auto expected = ChatAttachment::makeTile (c.tile, false);
        EXPECT_EQ (shown->mainImage.getWidth(), expected.getWidth());
        // One pixel is compared with that of a freshly made tile, since the size alone would not
        // tell two kinds apart.
        EXPECT_EQ (shown->mainImage.getPixelAt (16, 4), expected.getPixelAt (16, 4));
        EXPECT_FALSE (shown->isLoading());
        // The same id with an empty address gives the same object, so displays are shared by
        // attachment id and not by address.
        EXPECT_EQ (chat().getChatAttachment (attachmentAt (id, c.name, "")), shown);
        EXPECT_EQ (chat().findChatAttachment (shown->getDisplayId()), shown);
    }

    EXPECT_EQ (chat().findChatAttachment (-3), nullptr);
}

TEST_F (ChatSession, PicturesLoadOnceAndAskForARepaint)
{
    // Registered before the first attachment is asked for, so that no repaint request can be
    // missed.
    RepaintRequests repaints;
    session.service.putStored ("pic.png", pngBytes (100, 50));
    session.service.putStored ("notapic.png", "<html>gone</html>");

    auto* picture = chat().getChatAttachment (attachmentAt (1, "pic.png", session.service.storageUrl ("pic.png")));
    auto* broken = chat().getChatAttachment (attachmentAt (2, "notapic.png", session.service.storageUrl ("notapic.png")));
    auto* missing = chat().getChatAttachment (attachmentAt (3, "missing.jpg", session.service.storageUrl ("missing.jpg")));
    auto* nowhere = chat().getChatAttachment (attachmentAt (4, "file.gif", "file:///etc/passwd"));
    // Asked for again straight after the first request. It must join the display already there;
    // the request count at the end shows that the picture was fetched once.
    EXPECT_EQ (chat().getChatAttachment (attachmentAt (1, "pic.png", "")), picture);

    // Only two of the four ask for a repaint, the good picture and the unreadable one. The other
    // two show nothing new, so their end is seen from isLoading.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return repaints.ids.size() == 2 && ! missing->isLoading() && ! nowhere->isLoading(); }));
    // Gives a surplus repaint time to arrive before the ids are counted again.
    kvtest::pumpFor (50);
    EXPECT_TRUE (repaints.ids.contains (picture->getDisplayId()));
    EXPECT_TRUE (repaints.ids.contains (broken->getDisplayId()));
    EXPECT_EQ (repaints.ids.size(), 2);

    // The 100 by 50 picture ends up in a 64 by 64 tile, with its orange still at the centre.
    EXPECT_EQ (picture->mainImage.getBounds(), juce::Rectangle<int> (0, 0, 64, 64));
    EXPECT_EQ (picture->mainImage.getPixelAt (32, 32).getRed(), juce::Colours::orange.getRed());
    // Data that arrived but is no picture gets a 256 wide tile and a 32 wide small one. A download
    // that brought nothing leaves the image invalid.
    EXPECT_EQ (broken->mainImage.getWidth(), 256);
    EXPECT_EQ (broken->secondImage.getWidth(), 32);
    EXPECT_FALSE (missing->mainImage.isValid());
    EXPECT_FALSE (nowhere->mainImage.isValid());
    EXPECT_EQ (session.service.requestsTo ("GET", "/storage/pic.png").size(), 1u);
}

TEST_F (ChatSession, LocalPictureNotYetSentNeedsNoDownload)
{
    const auto file = session.home().getChildFile ("local.png");
    const auto bytes = pngBytes (20, 10);
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    auto* shown = chat().getChatAttachment (KVAttachment (file.getFullPathName()));
    // An attachment made from a path is read during the call: the picture is there at once, at its
    // own width of 20.
    EXPECT_EQ (shown->mainImage.getWidth(), 20);
    EXPECT_FALSE (shown->isLoading());
    EXPECT_NE (chat().getChatAttachment (KVAttachment (file.getFullPathName())), shown);   // local ones are never shared
}

// Only the user's own file about to be sent is read from the disk: a server's attachment with
// the id such a file has and a local path for its display name is loaded from its address like
// any other, and shows nothing of the local file.
TEST_F (ChatSession, AServersAttachmentNeverReadsTheFileItsNameSpells)
{
    const auto file = session.home().getChildFile ("local.png");
    const auto bytes = pngBytes (20, 10);
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    auto* shown = chat().getChatAttachment (attachmentAt (-1, file.getFullPathName(), session.service.storageUrl ("missing.png")));
    // Waiting for the request as well as for the end of loading proves that the address was used.
    // An invalid image alone could also mean that nothing was tried.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return session.service.requestsTo ("GET", "/storage/missing.png").size() == 1 && ! shown->isLoading(); }));
    EXPECT_FALSE (shown->mainImage.isValid());
}

// The user's own picture that cannot be read (here a JPEG cut short) shows the refused tile
// while it waits to be sent, as a downloaded one does.
TEST_F (ChatSession, LocalPictureThatCannotBeReadShowsTheRefusedTile)
{
    const auto file = session.home().getChildFile ("cut.jpg");
    ASSERT_TRUE (juce::File (KV_TEST_FIXTURES).getChildFile ("fuzz/pictures/jpeg_truncated.jpg").copyFileTo (file));

    auto* shown = chat().getChatAttachment (KVAttachment (file.getFullPathName()));
    const auto refused = ChatAttachment::makeTile (ChatAttachment::Tile::prohibited, false);
    // Asserted, not just expected, because the pixel comparison after it makes sense only for
    // images of one size.
    ASSERT_EQ (shown->mainImage.getBounds(), refused.getBounds());
    EXPECT_EQ (shown->mainImage.getPixelAt (128, 128), refused.getPixelAt (128, 128));
    EXPECT_EQ (shown->secondImage.getWidth(), 32);
    EXPECT_FALSE (shown->isLoading());
}

TEST_F (ChatSession, FinishedDownloadEndsItsTaskAndTellsItsRow)
{
    session.service.putStored ("song.wav", std::string (300000, 'x'));
    RecordingWorkspace view (7, "workspace");
    // The chat keeps a pointer to this local view, so it has to be deregistered before the test
    // returns.
    chat().registerWorkspace (&view);

    const auto target = ChatFileDownloaderTask::targetIn (session.home(), attachmentAt (9, "song.wav", ""));
    ASSERT_EQ (target, session.home().getChildFile ("song.wav"));

    Row row;
    // Made with new and handed to the chat. Once the download has finished the chat no longer
    // finds the task, so the checks after the wait use the row, the view and the file, not this
    // pointer.
    auto* task = new ChatFileDownloaderTask (attachmentAt (9, "song.wav", session.service.storageUrl ("song.wav")),
                                             target.getFullPathName(), {}, &row);
    EXPECT_EQ (task->getTaskType(), 136);
    EXPECT_EQ (task->getStatusText(), "Downloading 'song.wav'");
    chat().addTask (task);
    task->addHandler (&row);
    EXPECT_EQ (chat().findTask (9), task);
    EXPECT_EQ (view.count ("addTask"), 1);

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return row.finished == 1; }));
    EXPECT_EQ (chat().findTask (9), nullptr);
    EXPECT_EQ (view.count ("eraseTask"), 1);
    EXPECT_EQ (target.getSize(), 300000);
    EXPECT_EQ (row.failed, 0);
    EXPECT_EQ (TaskPanel::getInstance()->getNumRows(), 0);
    chat().deregisterWorkspace (&view);
}

TEST_F (ChatSession, FailedDownloadMarksItsRowAndLeavesNoPartialFile)
{
    // Sends 20000 of the 50000 bytes and then breaks off, so the failure comes in the middle of
    // the transfer with part of the file already received.
    session.service.on ("GET", "/storage/cut.wav", FakeReply::text (std::string (50000, 'y'), 200, "audio/wav").cutAfter (20000));
    // A refusal whose page never ends (megabytes, then a connection held open far beyond the
    // wait): only the transfer's own stop can end it in time.
    session.service.on ("GET", "/storage/denied.wav", FakeReply::text ("<p>Access denied</p>", 403, "text/html")
                                                          .floodTo (8 << 20).stallFor (60000));

    // A folder of its own, so that counting its children also catches a partial file left under
    // some other name.
    const auto downloads = session.home().getChildFile ("Downloads");
    ASSERT_TRUE (downloads.createDirectory());

    // The three ways to fail are no such file, a broken transfer and a refusal. All use attachment
    // id 9, which works only because each round ends by removing its task.
    for (const char* name : { "missing.wav", "cut.wav", "denied.wav" })
    {
        SCOPED_TRACE (name);
        const auto target = downloads.getChildFile (name);
        Row row;
        auto* task = new ChatFileDownloaderTask (attachmentAt (9, name, session.service.storageUrl (name)),
                                                 target.getFullPathName(), {}, &row);
        chat().addTask (task);

        ASSERT_TRUE (kvtest::pumpUntil ([&] { return row.failed == 1; }, 20000));
        // The task can still be read here, since a failed one is kept, unlike a finished one.
        EXPECT_TRUE (task->hasFailed());
        EXPECT_EQ (task->getStatusText(), "Download failed");
        EXPECT_EQ (chat().findTask (9), task);   // stays until the user cancels
        EXPECT_FALSE (target.exists());
        EXPECT_EQ (downloads.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);

        task->abort();   // the row's Cancel
        // Cancelling a failed download also reports it to the row as finished. From here on only
        // the row is looked at, not the aborted task.
        EXPECT_EQ (row.finished, 1);
        EXPECT_EQ (chat().findTask (9), nullptr);
    }
}

TEST_F (ChatSession, AnAttachmentThatInflatesPastTheChatBoundFailsAndLeavesNothing)
{
    // 64 MB of one byte packed into some 64 KB and sent as a transfer coding nobody asked for;
    // the attachment's size is declared nowhere.
    const kvtest::RawHttpReply storage ("HTTP/1.1 200 OK\r\nContent-Type: audio/wav\r\nTransfer-Encoding: gzip\r\nConnection: close",
                                        kvtest::gzipped (std::string (64 << 20, 'z')));
    // Lowers all three limits to 1 MB (1 << 20 bytes), which the 64 MB of unpacked data passes
    // many times over. The destructor puts the defaults back even when an assertion leaves the
    // test early, so later tests are not held to the small bound.
    struct SmallBound
    {
        SmallBound()  { DownloadThread::setUndeclaredSizeLimits ({ 1 << 20, 1 << 20, 1 << 20 }); }
        ~SmallBound() { DownloadThread::setUndeclaredSizeLimits ({}); }
    } smallBound;

    const auto downloads = session.home().getChildFile ("Downloads");
    ASSERT_TRUE (downloads.createDirectory());
    const auto target = downloads.getChildFile ("loop.wav");

    Row row;
    auto* task = new ChatFileDownloaderTask (attachmentAt (9, "loop.wav", storage.url ("/loop.wav")), target.getFullPathName(), {}, &row);
    chat().addTask (task);

    // Waits for either outcome. A download that wrongly succeeds then fails the next check at once
    // and does not use up the 20 seconds.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return row.failed == 1 || row.finished == 1; }, 20000));
    EXPECT_EQ (row.failed, 1);
    EXPECT_EQ (task->getStatusText(), "Download failed");
    EXPECT_FALSE (target.exists());
    EXPECT_EQ (downloads.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);

    // The task is aborted only while the chat still lists it, so the pointer is not used for one
    // that is already gone.
    if (chat().findTask (9) != nullptr)
        task->abort();
}

TEST (ChatDownloadTarget, NamesFromTheServerStayInTheFolder)
{
    const kvtest::TempFolder folder;
    // Each name must yield an empty File, meaning no target at all, and not a cleaned-up name.
    // That holds for "a/b.wav" too, although it would stay below the folder: a name has to be a
    // single plain file name.
    for (const char* name : { "../escape.wav", "a/b.wav", "..", "", "~root" })
    {
        SCOPED_TRACE (name);
        const KVAttachment a (KVJson::parse ("{\"id\":1,\"file_name\":" + juce::JSON::toString (juce::String (name)) + "}"));
        EXPECT_EQ (ChatFileDownloaderTask::targetIn (folder.get(), a), juce::File());
    }
}

} // namespace ChatAttachmentTestFile
