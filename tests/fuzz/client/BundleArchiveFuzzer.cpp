// Plug-in backups from outside as the desktop client unpacks them before asking the person:
// the bytes as an archive file, unpacked into an empty folder. A refusal says why, and
// whatever the unpacking left is removed whole, however deep or long its paths.

#include "FuzzSupport.h"

#include "client/library/BundleArchive.h"
#include "client/library/FolderRemoval.h"

namespace
{
    // A fixed figure, so that an input is refused for its size the same way on every machine,
    // and large enough for the largest total an input of the fuzzer's length may declare.
    juce::int64 plentyOfSpace (int) { return 1024LL * 1024 * 1024; }

    // Likewise for the files and folders an input may make.
    juce::int64 plentyOfInodes (int) { return 1024 * 1024; }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    BundleArchive::setFreeSpace (plentyOfSpace);
    BundleArchive::setFreeInodes (plentyOfInodes);

    const auto archive = kvfuzz::writeScratchFile ("backup.zip", data, size);
    const auto folder = kvfuzz::scratchFolder().getChildFile ("bundle");
    if (! folder.createDirectory())
        __builtin_trap();

    const auto result = BundleArchive::unpack (archive, folder);
    if (result.failed() && result.getErrorMessage().isEmpty())
        __builtin_trap();   // a refusal always says why

    if (! FolderRemoval::removeFolder (folder) || folder.exists())
        __builtin_trap();   // whatever was unpacked can be removed

    return 0;
}
