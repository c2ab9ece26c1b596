#pragma once

#include <juce_core/juce_core.h>

/**
    The names of the files and folders the programs make while they work in a person's
    folders, and the one rule by which every walk over those folders passes them over: what
    they hold is half-done work of the programs, never the person's own files.

    - A pull's staging folder, beside the folder it pulls into (".<name>.pulling-<id>") or
      inside it (".korvanthell-pulling-<id>"); <id> is twelve lower-case hexadecimal digits.
    - A download's or a save's hidden file beside its target (".<name>_temp<hex><ext>"),
      renamed into place when it is complete (a save writes it through KVWorkFile).
*/
class KVWorkFileNames
{
public:
    /** The length of a staging folder's id. */
    static constexpr int stagingIdLength = 12;

    /** The start of the name of a staging folder inside the folder pulled into. */
    static const juce::String innerStagingPrefix;

    /** What stands between the pulled folder's name and the id in a staging folder beside it. */
    static const juce::String besideStagingMark;

    /** Whether the text is a staging folder's id. */
    static bool isStagingId (const juce::String& text);

    /** Whether the name is that of a staging folder inside a pulled folder. */
    static bool isInnerStagingName (const juce::String& name);

    /** Whether the name is that of a staging folder, beside a pulled folder or inside it. */
    static bool isStagingName (const juce::String& name);

    /** The name of a hidden file that is written beside its target and renamed over it when
        complete (a download's, a save's): ".<name>_temp<suffix in hexadecimal><ext>". */
    static juce::String workFileNameFor (const juce::String& targetName, juce::uint32 suffix);

    /** The name a download's hidden file is renamed to when complete; empty when the name is
        no such file's. */
    static juce::String downloadTargetName (const juce::String& name);

    /** Whether a walk over a person's folders passes over the name: a staging folder's or a
        running download's. */
    static bool isPassedOver (const juce::String& name);
};
