#pragma once

#include <juce_core/juce_core.h>

/**
    The "Backup" button of the "Project scan finished" notice: backs up, as new cloud projects
    with automatic push, the project paths of the scan result whose index the notice carries.
*/
namespace KVScanBackupAction
{
    /** Makes the notification centre call backUpScanResult on a click. */
    void install();
    /** Backs up every path of the scanner's result with this index; nothing for an index
        without a result. Message thread. */
    void backUpScanResult (juce::int64 index);
}
