// Runs against the Secret Service of the private session bus that the test runner starts
// (gnome-keyring). Each test uses a service name of its own, so runs never share items.

#include "client/net/PasswordManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PasswordManagerTestFile
{

namespace
{
    struct Keyring : public ::testing::Test
    {
        void SetUp() override
        {
            service = "KorvanthellClientTest-" + juce::Uuid().toDashedString();
            // Without a session bus there is no keyring to test against; with one, the
            // runner has started a keyring on it.
            if (std::getenv ("DBUS_SESSION_BUS_ADDRESS") == nullptr)
                GTEST_SKIP() << "no session bus: run under dbus-run-session with gnome-keyring";
        }

        void TearDown() override { PasswordManager::RemovePassword (service); }

        juce::String service;
    };
}

TEST_F (Keyring, FindGivesExactlyWhatWasAddedNonAsciiIncluded)
{
    const juce::String account = juce::CharPointer_UTF8 ("bj\xc3\xb6rk");
    const juce::String password = juce::CharPointer_UTF8 ("p\xc3\xa4ss w\xe2\x80\xa2rd \xf0\x9f\x8e\xb9");
    ASSERT_TRUE (PasswordManager::AddPassword (service, account, password));

    juce::String foundAccount, foundPassword;
    ASSERT_TRUE (PasswordManager::FindAccountNameAndPassword (service, foundAccount, foundPassword));
    EXPECT_EQ (foundAccount, account);
    EXPECT_EQ (foundPassword, password);
}

TEST_F (Keyring, ANewPasswordOfTheSameAccountReplacesTheOld)
{
    ASSERT_TRUE (PasswordManager::AddPassword (service, "ann", "old"));
    ASSERT_TRUE (PasswordManager::AddPassword (service, "ann", "new"));

    juce::String account, password;
    ASSERT_TRUE (PasswordManager::FindAccountNameAndPassword (service, account, password));
    EXPECT_EQ (account, "ann");
    EXPECT_EQ (password, "new");
}

TEST_F (Keyring, NothingStoredLeavesTheOutArgumentsUntouched)
{
    juce::String account ("keep"), password ("these");
    EXPECT_FALSE (PasswordManager::FindAccountNameAndPassword (service, account, password));
    EXPECT_EQ (account, "keep");
    EXPECT_EQ (password, "these");
}

TEST_F (Keyring, RemoveForgetsEveryAccountOfTheServiceOnly)
{
    const auto other = service + "-other";
    ASSERT_TRUE (PasswordManager::AddPassword (service, "ann", "a"));
    ASSERT_TRUE (PasswordManager::AddPassword (service, "bob", "b"));
    ASSERT_TRUE (PasswordManager::AddPassword (other, "cid", "c"));

    EXPECT_TRUE (PasswordManager::RemovePassword (service));

    juce::String account, password;
    EXPECT_FALSE (PasswordManager::FindAccountNameAndPassword (service, account, password));
    EXPECT_TRUE (PasswordManager::FindAccountNameAndPassword (other, account, password));
    EXPECT_EQ (account, "cid");
    PasswordManager::RemovePassword (other);
}

} // namespace PasswordManagerTestFile
