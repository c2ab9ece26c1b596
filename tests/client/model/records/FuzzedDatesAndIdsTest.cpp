// Ids and dates at and past the 64-bit limits, as a fuzzer found them: every record that reads
// them holds the nearest limit, never a wrapped value.

#include "client/model/KVJson.h"
#include "client/model/records/KVAttachment.h"
#include "client/model/records/KVInvite.h"
#include "client/model/records/KVMessage.h"
#include "client/model/records/KorvanthellProject.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

#include <limits>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace FuzzedDatesAndIdsTestFile
{

namespace
{
    constexpr auto most = std::numeric_limits<juce::int64>::max();
    constexpr auto least = std::numeric_limits<juce::int64>::min();

    // The latest and earliest times whole seconds can give in 64-bit milliseconds.
    constexpr auto latestMillis = most / 1000 * 1000;
    constexpr auto earliestMillis = least / 1000 * 1000;

    juce::var fixture()
    {
        const juce::File file (juce::String (KV_TEST_FIXTURES) + "/fuzz/json_records/KVF-8_dates_and_ids");
        juce::var object;
        EXPECT_TRUE (KVJson::parse (file.loadFileAsString(), object).wasOk());
        EXPECT_TRUE (object.isObject());
        return object;
    }
}

TEST (FuzzedRecords, ChatRecordsHoldClampedIdsAndDates)
{
    const auto object = fixture();

    const KVAttachment attachment (object);
    EXPECT_EQ (attachment.getId(), most);                      // 1e19
    EXPECT_EQ (attachment.getDate().toMilliseconds(), latestMillis);  // "9223372036854775807" seconds
    EXPECT_EQ (attachment.getSourceType(), "revision");
    EXPECT_EQ (attachment.getRevisionProjectId(), 0);

    const KVMessage message (object);
    EXPECT_EQ (message.GetId(), most);
    EXPECT_EQ (message.GetDateTime().toMilliseconds(), latestMillis);  // "99999999999999999999" seconds
}

TEST (FuzzedRecords, ProjectHoldsClampedDates)
{
    auto object = fixture();
    const KorvanthellProject project (object);
    EXPECT_EQ (project.getCreationTime().toMilliseconds(), latestMillis);   // 9223372036854775807
    EXPECT_EQ (project.getChangeTime().toMilliseconds(), earliestMillis);   // -9223372036854775808
    // A 32-bit id keeps the low 32 bits of the clamped number, as for any larger number.
    EXPECT_EQ (project.getUuid(), -1);
}

TEST (FuzzedRecords, InvitationHoldsAClampedDate)
{
    kvtest::ClientSession session;
    ASSERT_TRUE (session.logIn ("jdoe", 42));

    auto object = fixture();
    const KVInvite invite (object);
    EXPECT_EQ (invite.date.toMilliseconds(), latestMillis);
    EXPECT_EQ (invite.GetID(), -1);
}

} // namespace FuzzedDatesAndIdsTestFile
