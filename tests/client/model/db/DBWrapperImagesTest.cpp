#include "common/link/IpcCommon.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVUser.h"
#include "support/client/ClientSession.h"
#include "support/client/UserDatabaseTest.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>
#include <sqlite3.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DBWrapperImagesTestFile
{

namespace
{
    // The image-cache index of a logged-in user's database, with the pictures in its
    // IMGSCACHE folder.
    struct ImageIndex : public kvtest::UserDatabaseTest
    {
        void SetUp() override
        {
            auto self = juce::JSON::parse (FakeUsers::userJson (1, "jdoe"));
            self.getDynamicObject()->setProperty ("avatar", "http://pics/jdoe.png");
            session.users.addAccount ("jdoe", "secret", juce::JSON::toString (self, true).toStdString());
            ASSERT_TRUE (UserInfoManager::getInstance()->TryLogIn ("jdoe", "secret"));

            ASSERT_TRUE (openDatabase());
            images = juce::File (UserInfoManager::getInstance()->getImagesDirectory());
        }

        static juce::Image picture (juce::Colour colour)
        {
            juce::Image image (juce::Image::ARGB, 8, 6, true);
            juce::Graphics (image).fillAll (colour);
            return image;
        }

        /** Stores a picture as PNG for the address; the file it went to. */
        juce::File store (juce::Image image, const juce::String& url)
        {
            db->addImageInfoToDB (image, url, &png);
            const auto found = rows ("SELECT path FROM IMAGES WHERE url='" + url.replace ("'", "''").toStdString() + "'");
            return found.empty() ? juce::File() : juce::File (found[0][0]);
        }

        void age (const juce::String& url, int days)
        {
            exec ("UPDATE IMAGES SET lastused=datetime('now', '-" + std::to_string (days) + " days') WHERE url='"
                  + url.toStdString() + "'");
        }

        juce::File images;
        juce::PNGImageFormat png;
    };
}

TEST_F (ImageIndex, ThePictureIsFiledUnderTheDigestOfItsBytesAndSharedByItsAddresses)
{
    const auto image = picture (juce::Colours::orange);
    const auto first = store (image, "http://pics/a.png");
    const auto second = store (image, "http://pics/b.png?size=8");

    juce::MemoryOutputStream encoded;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, encoded));
    EXPECT_EQ (first, images.getChildFile (juce::SHA256 (encoded.getData(), encoded.getDataSize()).toHexString() + ".png"));
    EXPECT_EQ (first, second);
    EXPECT_EQ (images.findChildFiles (juce::File::findFiles, false).size(), 1);

    juce::File found ("/unchanged");
    const auto loaded = db->getImageWithURL ("http://pics/b.png?size=8", found);
    EXPECT_EQ (found, first);
    EXPECT_EQ (loaded.getWidth(), 8);
    EXPECT_EQ (loaded.getPixelAt (3, 3), juce::Colours::orange);

    // An address that is not indexed gives no image and leaves the file argument alone.
    juce::File untouched ("/unchanged");
    EXPECT_FALSE (db->getImageWithURL ("http://pics/none.png", untouched).isValid());
    EXPECT_EQ (untouched, juce::File ("/unchanged"));

    // A format that cannot write leaves neither a file nor a row.
    juce::GIFImageFormat gif;
    auto image2 = picture (juce::Colours::blue);
    db->addImageInfoToDB (image2, "http://pics/c.gif", &gif);
    EXPECT_TRUE (rows ("SELECT * FROM IMAGES WHERE url='http://pics/c.gif'").empty());
}

TEST_F (ImageIndex, UseRenewsThePictureAndAWeekWithoutUseClearsIt)
{
    const auto recent = store (picture (juce::Colours::red), "http://pics/recent.png");
    const auto old = store (picture (juce::Colours::green), "http://pics/old.png");
    const auto renewed = store (picture (juce::Colours::blue), "http://pics/renewed.png");

    age ("http://pics/recent.png", 3);
    age ("http://pics/old.png", 8);
    age ("http://pics/renewed.png", 8);

    // A file the index names outside the images folder is never deleted.
    kvtest::TempFolder elsewhere;
    const auto foreign = elsewhere / "keep.png";
    ASSERT_TRUE (foreign.replaceWithText ("not a cached picture"));
    exec ("INSERT INTO IMAGES (path, url, lastused) VALUES ('" + foreign.getFullPathName().toStdString()
          + "', 'http://pics/foreign.png', datetime('now', '-30 days'))");

    juce::File file;
    ASSERT_TRUE (db->getImageWithURL ("http://pics/renewed.png", file).isValid());

    db->clearOldImages();

    EXPECT_EQ (rows ("SELECT url FROM IMAGES ORDER BY url"), (Rows { { "http://pics/recent.png" }, { "http://pics/renewed.png" } }));
    EXPECT_TRUE (recent.existsAsFile());
    EXPECT_TRUE (renewed.existsAsFile());
    EXPECT_FALSE (old.existsAsFile());
    EXPECT_TRUE (foreign.existsAsFile());

    // Storing an address again replaces its row and marks it used now.
    age ("http://pics/recent.png", 8);
    store (picture (juce::Colours::red), "http://pics/recent.png");
    EXPECT_EQ (rows ("SELECT COUNT(*) FROM IMAGES WHERE url='http://pics/recent.png' AND lastused > datetime('now', '-1 minute')"),
               (Rows { { "1" } }));
}

TEST_F (ImageIndex, LoadingEveryPictureSkipsAndKeepsRowsWhoseFileIsGone)
{
    store (picture (juce::Colours::red), "http://pics/one.png");
    const auto gone = store (picture (juce::Colours::green), "http://pics/it's gone.png");
    ASSERT_TRUE (gone.deleteFile());
    age ("http://pics/one.png", 5);

    const auto loaded = db->getAllImages();
    ASSERT_EQ (loaded.size(), 1u);
    EXPECT_EQ (loaded.at ("http://pics/one.png").getPixelAt (1, 1), juce::Colours::red);
    EXPECT_EQ (rows ("SELECT COUNT(*) FROM IMAGES"), (Rows { { "2" } }));
    EXPECT_EQ (rows ("SELECT COUNT(*) FROM IMAGES WHERE url='http://pics/one.png' AND lastused > datetime('now', '-1 minute')"),
               (Rows { { "1" } }));
}

TEST_F (ImageIndex, AnotherThreadsStatementOnTheConnectionRunsWhileThePicturesAreDecoded)
{
    store (picture (juce::Colours::red), "http://pics/one.png");

    // A picture whose bytes come through a pipe: its reading lasts until the test writes them.
    const auto arriving = images.getChildFile ("arriving.png");
    const auto pipePath = arriving.getFullPathName();
    ASSERT_EQ (::mkfifo (pipePath.toRawUTF8(), 0600), 0);
    exec ("INSERT INTO IMAGES (path, url) VALUES ('" + pipePath.replace ("'", "''").toStdString() + "', 'http://pics/arriving.png')");
    juce::MemoryOutputStream bytes;
    ASSERT_TRUE (png.writeImageToStream (picture (juce::Colours::blue), bytes));

    std::map<std::string, juce::Image> loaded;
    std::atomic<bool> loadingEnded { false };
    std::thread loader ([&] { loaded = db->getAllImages(); loadingEnded = true; });

    // The pipe opens for writing once the loader has opened it for reading: the decoding of
    // the pictures is under way.
    int pipe = -1;
    const bool decoding = kvtest::pumpUntil ([&] { pipe = ::open (pipePath.toRawUTF8(), O_WRONLY | O_NONBLOCK); return pipe >= 0; }, 10000);

    std::atomic<bool> answered { false };
    std::thread other ([&]
    {
        juce::File file;
        DBWrapper (connection).getImageWithURL ("http://pics/one.png", file);
        answered = true;
    });
    const bool answeredWhileDecoding = decoding && kvtest::pumpUntil ([&] { return answered.load(); }, 10000) && ! loadingEnded;

    // The bytes arrive and the decoding ends (a pipe opened for reading and writing never waits).
    if (pipe < 0)
        pipe = ::open (pipePath.toRawUTF8(), O_RDWR);
    ASSERT_GE (pipe, 0);
    EXPECT_EQ (::write (pipe, bytes.getData(), bytes.getDataSize()), (ssize_t) bytes.getDataSize());
    ::close (pipe);
    loader.join();
    other.join();

    EXPECT_TRUE (decoding);
    EXPECT_TRUE (answeredWhileDecoding) << "the other statement waited for the decoding";
    ASSERT_EQ (loaded.size(), 2u);
    EXPECT_EQ (loaded.at ("http://pics/arriving.png").getPixelAt (1, 1), juce::Colours::blue);
    EXPECT_EQ (loaded.at ("http://pics/one.png").getPixelAt (1, 1), juce::Colours::red);
    EXPECT_EQ (rows ("SELECT COUNT(*) FROM IMAGES WHERE lastused > datetime('now', '-1 minute')"), (Rows { { "2" } }));
}

TEST_F (ImageIndex, AUsersCachedAvatarGoesIntoTheContactRecord)
{
    auto* self = UserInfoManager::getInstance()->GetSelf();
    ASSERT_EQ (self->getThumbnailURL(), "http://pics/jdoe.png");
    EXPECT_EQ (db->getAvatarCachePathForUserWithID (1), "");

    const auto avatar = store (picture (juce::Colours::purple), "http://pics/jdoe.png");
    EXPECT_EQ (db->getAvatarCachePathForUserWithID (1), avatar.getFullPathName());
    EXPECT_EQ (db->getAvatarCachePathForUserWithID (2), "");

    IpcCommon::UserData record {};
    record.generateFrom (*self);
    EXPECT_EQ (IpcCommon::readText (record.avatarPath, sizeof (record.avatarPath)), avatar.getFullPathName());
}

} // namespace DBWrapperImagesTestFile
