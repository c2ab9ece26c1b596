// The image cache against pictures served over loopback HTTP, with the logged-in user's real
// database and images folder.

#include "client/library/ImageCacher.h"
#include "client/library/KVThumbnailInterface.h"
#include "support/client/StalledRequests.h"
#include "support/client/UserDatabaseTest.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <atomic>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ImageCacherTestFile
{

using kvtest::pumpFor;
using kvtest::pumpUntil;

namespace
{
    // The smallest record that can ask for a picture. Setting the address starts nothing; the
    // tests call getThumbnail for that.
    struct PictureRecord : public KVThumbnailInterface
    {
        explicit PictureRecord (const juce::String& address) { setThumbnailURL (address); }
    };

    // Counts the message the cacher sends when its work has settled, and passes over other
    // messages.
    struct SettleCounter : public juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override
        {
            if (message == "ALL_THUMBNAILS_LOADED")
                ++count;
        }
        int count = 0;
    };

    // Runs each test with a logged-in user, an open database and a cacher of its own. The cacher
    // is made by the first call of cacher() or by a record's first request, after SetUp has set
    // the short settling interval.
    struct ImageCacherTest : public kvtest::UserDatabaseTest
    {
        void SetUp() override
        {
            ASSERT_TRUE (session.logIn ("jdoe", 1));
            ASSERT_TRUE (openDatabase());
            ImageCacher::setSettleIntervalMs (20);
            imagesFolder = juce::File (UserInfoManager::getInstance()->getImagesDirectory());
        }

        void TearDown() override
        {
            // The cacher goes first, while the database and the server are still there for jobs
            // that have not ended. Both this and the interval are shared by the whole process, so
            // the interval is put back for later tests.
            ImageCacher::deleteInstance();
            ImageCacher::setSettleIntervalMs (500);
        }

        static std::string pngBytes (int width, int height, juce::Colour colour)
        {
            juce::Image image (juce::Image::ARGB, width, height, true);
            // The graphics object is a temporary, so drawing has ended before the image is written
            // out below.
            juce::Graphics (image).fillAll (colour);
            juce::MemoryOutputStream out;
            juce::PNGImageFormat().writeImageToStream (image, out);
            // The size is passed along because picture bytes contain zeros, at which a plain C
            // string would end.
            return std::string ((const char*) out.getData(), out.getDataSize());
        }

        std::string address (const std::string& path) const { return session.service.site() + path; }

        static ImageCacher& cacher() { return *ImageCacher::getInstance(); }

        static bool allJobsEnded()
        {
            // Asking must not make a cacher, since getInstance would create one after a test has
            // deleted it. No cacher counts as no running jobs.
            auto* c = ImageCacher::getInstanceWithoutCreating();
            return c == nullptr || c->getNumRunningJobs() == 0;
        }

        juce::File imagesFolder;
    };
}

TEST_F (ImageCacherTest, RecordsWaitingForOneAddressShareOneDownloadAndOneDiskCopy)
{
    const auto bytes = pngBytes (300, 200, juce::Colours::orange);
    // The reply is held back for 300 ms so that the first download is still running while the
    // other 19 records ask for the same address.
    session.service.on ("GET", "/pics/avatar.png", FakeReply::text (bytes, 200, "image/png").after (300));

    std::vector<std::unique_ptr<PictureRecord>> records;
    for (int i = 0; i < 20; ++i)
    {
        records.push_back (std::make_unique<PictureRecord> (address ("/pics/avatar.png")));
        EXPECT_FALSE (records.back()->getThumbnail().isValid());
    }

    EXPECT_EQ (cacher().getNumJobsMade(), 1);
    // The wait covers both the records and the jobs, as the checks below read the file on disk and
    // its database row as well as the pictures in memory.
    ASSERT_TRUE (pumpUntil ([&] {
        for (auto& r : records)
            if (! r->isThumbnailLoaded())
                return false;
        return allJobsEnded();
    }, 10000));

    EXPECT_EQ (session.service.requestsTo ("GET", "/pics/avatar.png").size(), 1u);
    for (auto& r : records)
    {
        EXPECT_EQ (r->getLoadedThumbnail().getWidth(), 300);
        // The small picture is 15 high and keeps the proportions: 300 * 15 / 200 is 22.5, which is
        // cut to 22.
        EXPECT_EQ (r->getLoadedThumbnail15().getWidth(), 22);
        EXPECT_EQ (r->getLoadedThumbnail15().getHeight(), 15);
        EXPECT_FALSE (r->isThumbnailRequested());
    }

    // One file named by the digest of its bytes, written whole, and its row.
    const auto rowsFound = rows ("SELECT path, url FROM IMAGES");
    ASSERT_EQ (rowsFound.size(), 1u);
    EXPECT_EQ (rowsFound[0][1], address ("/pics/avatar.png"));
    const juce::File stored (rowsFound[0][0]);
    EXPECT_EQ (stored.getParentDirectory(), imagesFolder);
    EXPECT_TRUE (stored.getFileName().endsWith (".png"));
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (stored.loadFileAsData (onDisk));
    // The digest is worked out again from what is on disk, so a file that was only partly written
    // would not match its own name.
    EXPECT_EQ (stored.getFileNameWithoutExtension(), juce::SHA256 (onDisk).toHexString());
    EXPECT_EQ (imagesFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // The count above leaves out hidden files. This one looks for names that start with a dot, so
    // a hidden working file left in the folder would be noticed.
    EXPECT_EQ (imagesFolder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);

    // Asked again, answered from memory: no request, no new job.
    for (auto& r : records)
        r->getThumbnail();
    PictureRecord late (address ("/pics/avatar.png"));
    // The picture is returned by the very first request of a new record, with no pumping in
    // between, which only works from memory.
    EXPECT_TRUE (late.getThumbnail().isValid());
    EXPECT_EQ (cacher().getNumJobsMade(), 1);
    // Gives a download that was started by mistake time to reach the server before the requests
    // are counted.
    pumpFor (50);
    EXPECT_EQ (session.service.requestsTo ("GET", "/pics/avatar.png").size(), 1u);
}

TEST_F (ImageCacherTest, AnAddressThatGivesNoPictureIsTriedOncePerRunAndWritesNothing)
{
    struct Case { const char* path; FakeReply reply; };
    // The second row sends a real picture with status 500, so the status must be looked at and not
    // only the bytes. The third claims to be a PNG with status 200, so the claimed type is not
    // enough either.
    const std::vector<Case> cases {
        { "/pics/missing.png", FakeReply::withStatus (404) },
        { "/pics/error.png",   FakeReply::text (pngBytes (4, 4, juce::Colours::red), 500, "image/png") },
        { "/pics/text.png",    FakeReply::text ("no picture here", 200, "image/png") },
    };

    for (const auto& c : cases)
    {
        session.service.on ("GET", c.path, c.reply);
        PictureRecord record (address (c.path));
        // The first request finds nothing in memory, starts the job and returns an empty picture.
        EXPECT_FALSE (record.getThumbnail().isValid()) << c.path;
        ASSERT_TRUE (pumpUntil ([] { return allJobsEnded(); }, 10000)) << c.path;

        // Nobody was told of a picture; the next request is answered with the stored null.
        EXPECT_FALSE (record.isThumbnailLoaded()) << c.path;
        EXPECT_FALSE (record.getThumbnail().isValid()) << c.path;
        // Loaded means that the record has its answer, even when that answer is no picture. The
        // flag turns true only with the request above, after the job has failed.
        EXPECT_TRUE (record.isThumbnailLoaded()) << c.path;

        PictureRecord again (address (c.path));
        EXPECT_FALSE (again.getThumbnail().isValid()) << c.path;
        // A new record for the same address gets the stored failure too, so the server is not
        // asked again in this run.
        EXPECT_EQ (session.service.requestsTo ("GET", c.path).size(), 1u) << c.path;
    }

    EXPECT_EQ (cacher().getNumJobsMade(), (int) cases.size());
    EXPECT_TRUE (rows ("SELECT * FROM IMAGES").empty());
    EXPECT_EQ (imagesFolder.getNumberOfChildFiles (juce::File::findFiles, "*"), 0);
}

TEST_F (ImageCacherTest, RecordsWithoutAddressOrWithANonWebAddressFetchNothing)
{
    PictureRecord empty ({});
    EXPECT_FALSE (empty.getThumbnail().isValid());
    EXPECT_FALSE (empty.getThumbnail15().isValid());
    // An empty address is turned away before a job is made for it.
    EXPECT_EQ (cacher().getNumJobsMade(), 0);

    const auto local = juce::File::createTempFile (".png");
    PictureRecord file ("file://" + local.getFullPathName());
    EXPECT_FALSE (file.getThumbnail().isValid());
    // Holds at once if no job was started, so the test does not depend on where the address is
    // turned away.
    ASSERT_TRUE (pumpUntil ([] { return allJobsEnded(); }, 5000));
    EXPECT_FALSE (file.isThumbnailLoaded());
    local.deleteFile();
}

TEST_F (ImageCacherTest, AtMostEightDownloadsRunAtOnce)
{
    // The handler runs on the server's threads, several at a time, so both counters are atomic:
    // running is the number of requests being answered now, and most is the highest number seen.
    std::atomic<int> running { 0 }, most { 0 };
    const auto bytes = pngBytes (6, 6, juce::Colours::blue);

    session.service.on ("GET", R"(/pics/many/(\d+)\.png)", [&] (const FakeRequest&) {
        const int now = ++running;
        // Raises the maximum without a lock. When another thread got in first, the exchange fails
        // and loads the current value into seen, so the loop tries again only while its own number
        // is larger. With now at 5 and another thread having stored 6, seen becomes 6 and the loop
        // ends.
        for (int seen = most.load(); now > seen && ! most.compare_exchange_weak (seen, now);) {}
        // Keeps each request open long enough for the downloads to overlap. With instant replies
        // the limit might not be reached at all.
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        --running;
        return FakeReply::text (bytes, 200, "image/png");
    });

    std::vector<std::unique_ptr<PictureRecord>> records;
    // Twelve addresses are more than the eight jobs allowed at once, so some have to wait for
    // their turn.
    for (int i = 0; i < 12; ++i)
    {
        records.push_back (std::make_unique<PictureRecord> (address ("/pics/many/" + std::to_string (i) + ".png")));
        records.back()->getThumbnail();
    }

    ASSERT_TRUE (pumpUntil ([&] {
        for (auto& r : records)
            if (! r->isThumbnailLoaded())
                return false;
        return allJobsEnded();
    }, 15000));

    // Only the upper limit is checked, since how many requests really overlap depends on the
    // machine.
    EXPECT_LE (most.load(), ImageCacher::maxJobs);
    EXPECT_EQ (cacher().getNumJobsMade(), 12);
    size_t downloads = 0;
    // Searching backwards from position 0 can only match at the very start, so this counts the
    // paths that begin with the prefix.
    for (const auto& r : session.service.requests())
        downloads += r.path.rfind ("/pics/many/", 0) == 0 ? 1 : 0;
    EXPECT_EQ (downloads, 12u);
}

TEST_F (ImageCacherTest, TheSettlingMessageComesOnceWhenTheLastJobHasEnded)
{
    // The 100 ms delay is several settling intervals long, so the timer comes round while the
    // downloads are still running and must not send its message then.
    session.service.on ("GET", R"(/pics/s(\d)\.png)", FakeReply::text (pngBytes (5, 5, juce::Colours::green), 200, "image/png").after (100));

    SettleCounter counter;
    cacher().addActionListener (&counter);

    // The download threads are there only from the first download to the settling message.
    EXPECT_FALSE (cacher().hasDownloadThreads());
    PictureRecord a (address ("/pics/s1.png")), b (address ("/pics/s2.png"));
    a.getThumbnail();
    b.getThumbnail();
    EXPECT_TRUE (cacher().hasDownloadThreads());

    ASSERT_TRUE (pumpUntil ([&] { return counter.count > 0; }, 10000));
    EXPECT_TRUE (a.isThumbnailLoaded());
    EXPECT_TRUE (b.isThumbnailLoaded());
    EXPECT_FALSE (cacher().hasDownloadThreads());
    // Several intervals of 20 ms fit in here. A timer that went on running after the settling
    // would send its message again.
    pumpFor (150);
    EXPECT_EQ (counter.count, 1);

    // A new job starts the timer, and the threads, again.
    PictureRecord c (address ("/pics/s3.png"));
    c.getThumbnail();
    EXPECT_TRUE (cacher().hasDownloadThreads());
    ASSERT_TRUE (pumpUntil ([&] { return counter.count == 2; }, 10000));
    EXPECT_TRUE (c.isThumbnailLoaded());
    EXPECT_FALSE (cacher().hasDownloadThreads());
    pumpFor (100);
    EXPECT_EQ (counter.count, 2);

    // The counter lives on the test's stack and the cacher is deleted only in TearDown, so it is
    // taken off the list before it goes.
    cacher().removeActionListener (&counter);
}

TEST_F (ImageCacherTest, TheNextRunFindsThePicturesOnDiskWithoutTheNetwork)
{
    session.service.on ("GET", "/pics/cover.jpg", FakeReply::text (pngBytes (40, 20, juce::Colours::purple), 200, "image/png"));

    {
        PictureRecord record (address ("/pics/cover.jpg"));
        record.getThumbnail();
        ASSERT_TRUE (pumpUntil ([&] { return record.isThumbnailLoaded() && allJobsEnded(); }, 10000));
    }
    ASSERT_EQ (rows ("SELECT * FROM IMAGES").size(), 1u);
    // Deleting the cacher empties its memory but leaves the database row and the file, which is
    // the state a restarted client finds.
    ImageCacher::deleteInstance();

    // From the index at start-up...
    cacher().loadImagesFromDB();
    EXPECT_EQ (cacher().getCachedImage (address ("/pics/cover.jpg")).getWidth(), 40);
    // The third cacher is not given the index, so its memory starts out empty and the record below
    // has to go through a job.
    ImageCacher::deleteInstance();

    // ...or by a job that reads the disk copy before it would go to the network.
    PictureRecord record (address ("/pics/cover.jpg"));
    record.getThumbnail();
    ASSERT_TRUE (pumpUntil ([&] { return record.isThumbnailLoaded() && allJobsEnded(); }, 10000));
    // The picture is 40 by 20, and at a height of 15 that gives 40 * 15 / 20 = 30.
    EXPECT_EQ (record.getLoadedThumbnail15().getWidth(), 30);
    // Still the one request of the first run, after three cachers have provided the picture.
    EXPECT_EQ (session.service.requestsTo ("GET", "/pics/cover.jpg").size(), 1u);
}

// A picture cut short (one that ended the client when the framework decoded it) is no picture:
// the record keeps its default, nothing is written to the images folder, and a disk copy that
// was damaged since is passed over and fetched again.
TEST_F (ImageCacherTest, APictureTheDoorRefusesIsNeitherShownNorKept)
{
    // The same bytes are used twice: first as the server's reply, and later to overwrite a good
    // picture on disk.
    juce::MemoryBlock cut;
    ASSERT_TRUE (juce::File (KV_TEST_FIXTURES).getChildFile ("fuzz/pictures/jpeg_truncated.jpg").loadFileAsData (cut));
    const std::string cutBytes (static_cast<const char*> (cut.getData()), cut.getSize());
    session.service.on ("GET", "/pics/cut.jpg", FakeReply::text (cutBytes, 200, "image/jpeg"));

    {
        PictureRecord record (address ("/pics/cut.jpg"));
        record.getThumbnail();
        // The record is not going to be marked as loaded, so the wait is for the request to have
        // arrived and the job to have ended.
        ASSERT_TRUE (pumpUntil ([&] { return ! session.service.requestsTo ("GET", "/pics/cut.jpg").empty() && allJobsEnded(); }, 10000));
        pumpFor (50);
        EXPECT_FALSE (record.isThumbnailLoaded());
        EXPECT_FALSE (record.getLoadedThumbnail().isValid());
    }
    EXPECT_FALSE (cacher().getCachedImage (address ("/pics/cut.jpg")).isValid());
    EXPECT_TRUE (rows ("SELECT * FROM IMAGES").empty());
    EXPECT_EQ (imagesFolder.getNumberOfChildFiles (juce::File::findFiles, "*"), 0);

    // A good picture kept on disk, then damaged there before the next run.
    session.service.on ("GET", "/pics/cover.png", FakeReply::text (pngBytes (40, 20, juce::Colours::purple), 200, "image/png"));
    {
        PictureRecord record (address ("/pics/cover.png"));
        record.getThumbnail();
        ASSERT_TRUE (pumpUntil ([&] { return record.isThumbnailLoaded() && allJobsEnded(); }, 10000));
    }
    const auto stored = rows ("SELECT path FROM IMAGES");
    ASSERT_EQ (stored.size(), 1u);
    // The file keeps its name and its row, so the index still points to it and the damage only
    // shows when its contents are read.
    ASSERT_TRUE (juce::File (stored[0][0]).replaceWithData (cut.getData(), cut.getSize()));
    ImageCacher::deleteInstance();

    cacher().loadImagesFromDB();
    // Loading the index passes over the damaged file and leaves the address without a picture, not
    // with a stored failure, so the request below can still fetch it.
    EXPECT_FALSE (cacher().getCachedImage (address ("/pics/cover.png")).isValid());

    PictureRecord again (address ("/pics/cover.png"));
    again.getThumbnail();
    ASSERT_TRUE (pumpUntil ([&] { return again.isThumbnailLoaded() && allJobsEnded(); }, 10000));
    EXPECT_EQ (again.getLoadedThumbnail().getWidth(), 40);
    // One request came from the first run and one from this run, after the disk copy was refused.
    EXPECT_EQ (session.service.requestsTo ("GET", "/pics/cover.png").size(), 2u);
}

TEST_F (ImageCacherTest, ARecordDeletedWhileItsDownloadRunsIsNeverTold)
{
    // The delay keeps the download running while one of its two waiting records is deleted.
    session.service.on ("GET", "/pics/slow.png", FakeReply::text (pngBytes (10, 10, juce::Colours::white), 200, "image/png").after (200));

    auto gone = std::make_unique<PictureRecord> (address ("/pics/slow.png"));
    PictureRecord stays (address ("/pics/slow.png"));
    gone->getThumbnail();
    stays.getThumbnail();
    // The record goes while the job still has it down as waiting, so it has to be taken off that
    // list or the finished job would call a deleted object. The other record must still get the
    // picture.
    gone.reset();

    ASSERT_TRUE (pumpUntil ([&] { return stays.isThumbnailLoaded() && allJobsEnded(); }, 10000));
    EXPECT_TRUE (stays.getLoadedThumbnail().isValid());
}

TEST_F (ImageCacherTest, TheCacherStopsAStalledDownloadWhenItGoes)
{
    // Ten bytes are sent and then nothing for 600000 ms, which is ten minutes. The client is then
    // in the middle of reading a reply, not waiting for one to begin.
    session.service.on ("GET", "/pics/stalled.png", FakeReply::text (pngBytes (10, 10, juce::Colours::white), 200, "image/png").cutAfter (10).stallFor (600000));

    PictureRecord record (address ("/pics/stalled.png"));
    record.getThumbnail();
    // The cacher is deleted only after the request has reached the server, so there is a running
    // download for it to stop.
    ASSERT_TRUE (pumpUntil ([&] { return ! session.service.requestsTo ("GET", "/pics/stalled.png").empty(); }, 5000));

    // The stall outlasts the test's time-out: only a broken-off read lets the cacher go.
    ImageCacher::deleteInstance();
    // The record outlives the cacher and is not told of a picture that did not arrive in full.
    EXPECT_FALSE (record.isThumbnailLoaded());
}

TEST_F (ImageCacherTest, APictureWhoseServerAcceptsAndNeverAnswersEndsItsDownloadAfterTheWait)
{
    // The server holds the request far beyond the picture's wait.
    ImageCacher::setPictureWaitMs (1000);
    // Takes in the requests for this path and leaves them without an answer, so the download gets
    // not even the start of a reply.
    kvtest::StalledRequests silent (session.service, "GET", "/pics/silent.png");

    PictureRecord record (address ("/pics/silent.png"));
    EXPECT_FALSE (record.getThumbnail().isValid());
    // Makes sure that the request is out before its end is waited for, so the test measures the
    // wait for an answer.
    ASSERT_TRUE (pumpUntil ([&] { return silent.haveArrived(); }, 5000));

    // The result is kept in a variable so that the usual wait is put back before the assertion can
    // leave the test. The limit of 15000 ms is far above the 1000 ms set for the picture.
    const bool ended = pumpUntil ([] { return allJobsEnded(); }, 15000);
    ImageCacher::setPictureWaitMs (10000);
    ASSERT_TRUE (ended) << "the download waited for the server";
    // The server was still holding the request when the job ended, so it was the client's own wait
    // that ended it and not a late reply.
    EXPECT_FALSE (silent.areReleased());
    EXPECT_FALSE (record.isThumbnailLoaded());
}

TEST (ImageCacherStatic, EmbeddedPicturesAreDecodedAndScaledWhenBothSizesAreGiven)
{
    juce::Image image (juce::Image::ARGB, 30, 10, true);
    juce::Graphics (image).fillAll (juce::Colours::red);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);

    EXPECT_EQ (ImageCacher::getImageFromBinaryData (out.getData(), out.getDataSize()).getWidth(), 30);
    EXPECT_EQ (ImageCacher::getImageFromBinaryData (out.getData(), out.getDataSize(), 15, 5).getWidth(), 15);
    // A height of 0 counts as not given, so the picture keeps its full width of 30 and is not
    // scaled by the width alone.
    EXPECT_EQ (ImageCacher::getImageFromBinaryData (out.getData(), out.getDataSize(), 15, 0).getWidth(), 30);
    // Missing data and bytes that are no picture both give an invalid image, which callers have to
    // check for.
    EXPECT_FALSE (ImageCacher::getImageFromBinaryData (nullptr, 0).isValid());
    EXPECT_FALSE (ImageCacher::getImageFromBinaryData ("abc", 3).isValid());
}

} // namespace ImageCacherTestFile
