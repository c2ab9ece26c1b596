/*
 * Runs the single-instance logic over real Unix sockets, with XDG_RUNTIME_DIR pointed at a
 * temporary folder for each test. Instances in one process stand in for separate program starts:
 * the first becomes primary and gets later command lines through its callback. The tests also
 * bring about states a normal start would not leave, such as a dead socket file, raw broken bytes
 * and a folder open to others. Texts arrive asynchronously, so a test waits on its collector
 * before it looks at them.
 */
#include "platform/KVSingleInstance.h"

#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <iterator>
#include <string>
#include <mutex>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVSingleInstanceTestFile
{

namespace
{
    // Collects what the callback delivers; the lock and condition let the callback run on another
    // thread than the waiting test.
    struct Received
    {
        void add (const juce::String& text)
        {
            std::lock_guard<std::mutex> guard (lock);
            lines.add (text);
            arrived.notify_all();
        }

        // Succeeds as soon as at least count lines are there, including ones that came before the
        // call, and gives false after five seconds so a lost message fails the test instead of
        // hanging it.
        bool waitFor (int count)
        {
            std::unique_lock<std::mutex> guard (lock);
            return arrived.wait_for (guard, std::chrono::seconds (5), [&] { return lines.size() >= count; });
        }

        std::mutex lock;
        std::condition_variable arrived;
        juce::StringArray lines;
    };

    struct SingleInstance : public ::testing::Test
    {
        kvtest::TempFolder runtime;
        // Declared after runtime because members are built in order: the folder's path must exist
        // before it goes into the variable, and the folder outlives this setting on teardown.
        kvtest::ScopedEnv env { "XDG_RUNTIME_DIR", runtime.get().getFullPathName().toRawUTF8() };
    };
}

TEST_F (SingleInstance, ALaterStartHandsItsCommandLineToTheFirst)
{
    // Declared before the instance whose callback holds a reference to it, so it is destroyed
    // after that instance.
    Received received;
    KVSingleInstance first ("instance");
    ASSERT_EQ (first.start ("", [&] (const juce::String& text) { received.add (text); }), KVSingleInstance::Outcome::primary);

    // Only this user may enter the socket's folder.
    struct stat info {};
    ASSERT_EQ (::stat (KVSingleInstance::socketFolder().getFullPathName().toRawUTF8(), &info), 0);
    // The mask drops the file-type bits that st_mode also carries: a directory's 040700 becomes
    // 0700.
    EXPECT_EQ (info.st_mode & 0777, 0700u);

    KVSingleInstance second ("instance");
    EXPECT_EQ (second.start ("-h true korvan://pull?a=1", nullptr), KVSingleInstance::Outcome::handedOver);
    ASSERT_TRUE (received.waitFor (1));
    EXPECT_EQ (received.lines[0], "-h true korvan://pull?a=1");
}

TEST_F (SingleInstance, ASocketLeftByACrashedInstanceIsTakenOver)
{
    // The file name matches the name given to the instance below, so the dead socket sits exactly
    // where that instance wants to listen.
    const auto socketFile = KVSingleInstance::socketFolder().getChildFile ("instance");
    ASSERT_TRUE (KVSingleInstance::socketFolder().createDirectory());
    ::chmod (KVSingleInstance::socketFolder().getFullPathName().toRawUTF8(), 0700);

    // A bound socket that nobody listens on any more.
    const int dead = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, socketFile.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    // bind() creates the file and close() does not remove it, so the path stays taken while
    // connecting to it is refused.
    ASSERT_EQ (::bind (dead, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ::close (dead);

    Received received;
    KVSingleInstance instance ("instance");
    EXPECT_EQ (instance.start ("", [&] (const juce::String& t) { received.add (t); }), KVSingleInstance::Outcome::primary);
    // Being told it is primary is not enough: a text sent to the same path must reach the new
    // listener.
    EXPECT_TRUE (KVSingleInstance::send (socketFile, "again"));
    EXPECT_TRUE (received.waitFor (1));
}

TEST_F (SingleInstance, BytesThatAreNotACommandLineArriveAsValidText)
{
    Received received;
    KVSingleInstance instance ("instance");
    ASSERT_EQ (instance.start ("", [&] (const juce::String& t) { received.add (t); }), KVSingleInstance::Outcome::primary);

    // What another process of the user may send: broken sequences, one cut off at the end.
    struct Case { std::string bytes; juce::String text; };
    const juce::String replacement = juce::String::charToString ((juce::juce_wchar) 0xfffd);
    // Each broken byte gives one U+FFFD, so the cut-off pair e2 82 gives two. The explicit length
    // 7 keeps the zero byte in the input, and the text then arrives without it as "-htrue".
    const Case cases[] = {
        { "korvan://pull?t=\xff\xfe&b=7", "korvan://pull?t=" + replacement + replacement + "&b=7" },
        { std::string ("-h\0true", 7), "-htrue" },
        { "korvan://\xe2\x82", "korvan://" + replacement + replacement },
        { "\xf0\x9f\x8e\xb5 song", juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5 song") },
    };

    for (const auto& c : cases)
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, instance.getSocketFile().getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
        ASSERT_EQ (::connect (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
        // MSG_NOSIGNAL turns a closed peer into a failed assertion instead of a SIGPIPE that ends
        // the whole test program.
        ASSERT_EQ (::send (fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), (ssize_t) c.bytes.size());
        ::close (fd);
    }

    ASSERT_TRUE (received.waitFor ((int) std::size (cases)));
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        // Comparing by index also requires the connections to be delivered in the order they were
        // made.
        EXPECT_EQ (received.lines[(int) i], cases[i].text) << i;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (received.lines[(int) i].toRawUTF8(), 1 << 20)) << i;
    }
}

TEST_F (SingleInstance, AFolderThatOthersMayEnterIsClosedFirst)
{
    // The folder exists with wide permissions before the start, so this covers tightening an
    // existing folder, not creating a new one.
    ASSERT_TRUE (KVSingleInstance::socketFolder().createDirectory());
    ::chmod (KVSingleInstance::socketFolder().getFullPathName().toRawUTF8(), 0777);

    KVSingleInstance instance ("instance");
    ASSERT_EQ (instance.start ("", [] (const juce::String&) {}), KVSingleInstance::Outcome::primary);
    struct stat info {};
    ::stat (KVSingleInstance::socketFolder().getFullPathName().toRawUTF8(), &info);
    EXPECT_EQ (info.st_mode & 0777, 0700u);
}

} // namespace KVSingleInstanceTestFile
