#include "client/library/MediaLibManager.h"
#include "client/net/DownloadThread.h"
#include "support/KVTestUtils.h"
#include "support/client/FakeService.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace MediaLibContentTypeTestFile
{

TEST (MediaLibContentTypes, ExtensionsAreLookedUpInLowerCaseWithoutDots)
{
    const std::pair<const char*, const char*> cases[] = {
        { ".WAV", "audio/wav" },   { "WAV", "audio/wav" },  { "wav", "audio/wav" },  { ".wave", "audio/wav" },
        { ".ogg", "audio/ogg" },   { ".aifc", "audio/aiff" }, { "AIF", "audio/aiff" }, { "mp3", "audio/mpeg" },
        { "mid", "audio/mid" },    { "m4a", "audio/m4a" },  { "png", "image/png" },  { "xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" },
        { "vbox-extpack", "application/x-virtualbox-vbox-extpack" }, { "PowerShell", "application/octet-stream" },
        { "psc1", "application/PowerShell" },
        // No entry: the generic type, as for the few extensions the table maps to it.
        { ".flac", "application/octet-stream" }, { "", "application/octet-stream" }, { "...", "application/octet-stream" },
        { "hxd", "application/octet-stream" },   { "tar.gz", "application/octet-stream" }, { "sound", "application/octet-stream" },
    };

    for (const auto& [extension, type] : cases)
        EXPECT_EQ (MediaLibManager::getContentType (extension), type) << extension;
}

TEST (MediaLibContentTypes, AStorageUploadDeclaresTheTypeOfItsExtension)
{
    kvtest::TempFolder temp;
    FakeService service;

    const std::pair<const char*, const char*> cases[] = {
        { "Loop.AIF", "audio/aiff" }, { "Take 1.wav", "audio/wav" }, { "Kit.sound", "application/octet-stream" },
    };

    for (const auto& [name, type] : cases)
    {
        const auto file = temp / name;
        ASSERT_TRUE (file.replaceWithText ("bytes"));

        DownloadThread transfer (service.storageUrl ("item"), file.getFullPathName().toStdString(), nullptr, "up", nullptr);
        transfer.run();
        EXPECT_TRUE (transfer.hasSucceeded()) << name;

        const auto puts = service.requestsTo ("PUT", "/storage/item");
        ASSERT_FALSE (puts.empty());
        EXPECT_EQ (puts.back().header ("Content-Type"), type) << name;
        EXPECT_EQ (service.stored ("item"), "bytes");
    }
}

} // namespace MediaLibContentTypeTestFile
