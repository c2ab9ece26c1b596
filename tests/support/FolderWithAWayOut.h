#pragma once

// A folder "root" beside a folder "outside", with a link "root/away" that leads outside: the
// way out of a folder that a path check has to see through.

#include "support/KVTestUtils.h"

namespace kvtest
{
    struct FolderWithAWayOut
    {
        FolderWithAWayOut()
        {
            root.createDirectory();
            outside.createDirectory();
            outside.createSymbolicLink (root.getChildFile ("away"), false);
        }

        bool ready() const { return root.isDirectory() && root.getChildFile ("away").isSymbolicLink(); }

        TempFolder temp;
        juce::File root = temp / "root";
        juce::File outside = temp / "outside";
    };
}
