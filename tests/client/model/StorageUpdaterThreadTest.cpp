// The storage figures a person sees, refreshed from the service's "/users/self": a reply
// that is no record (a captive portal's page, text nested too deep, an empty body, a list)
// keeps the figures shown, as a failed call does. Real HTTP on loopback.

#include "client/model/StorageUpdaterThread.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace StorageUpdaterThreadTestFile
{

TEST (StorageFigures, AReplyThatIsNoRecordKeepsTheFiguresShown)
{
    kvtest::ClientSession session;
    ASSERT_TRUE (session.logIn ("jdoe", 1));

    StorageUpdaterThread::Ptr poller = new StorageUpdaterThread();
    UserStorageInfo figures;

    const auto refreshWith = [&] (const FakeReply& reply)
    {
        session.service.on ("GET", "/api/users/self", reply);
        const auto asked = session.service.requestsTo ("GET", "/api/users/self").size();
        poller->request (&figures);
        EXPECT_TRUE (kvtest::pumpUntil ([&] { return session.service.requestsTo ("GET", "/api/users/self").size() > asked
                                                     && ! poller->isTimerRunning(); }, 10000));
        return poller->read (figures);
    };

    const auto known = refreshWith (FakeReply::json (
        R"({"id":1,"storage":{"available":{"storage":"5000","portfolio":"70"},"used":{"portfolio":"7","storage":{"uploads":"1","media_library":"2","projects":"3"}}}})"));
    ASSERT_EQ (known.availableStorage, 5000);
    ASSERT_EQ (known.usedProjects, 3);

    struct Row { const char* what; FakeReply reply; };
    const Row rows[] = {
        { "a captive portal's page", FakeReply::text ("<!DOCTYPE html><html><body>Sign in</body></html>", 200, "text/html") },
        { "129 levels", FakeReply::json (std::string (129, '[') + std::string (129, ']')) },
        { "an empty body", FakeReply::json ("") },
        { "a list where a record belongs", FakeReply::json ("[]") },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto after = refreshWith (row.reply);
        EXPECT_EQ (after.availableStorage, 5000);
        EXPECT_EQ (after.availablePortfolio, 70);
        EXPECT_EQ (after.usedProjects, 3);
    }

    poller->forget (&figures);
    poller->stopTimer();
}

} // namespace StorageUpdaterThreadTestFile
