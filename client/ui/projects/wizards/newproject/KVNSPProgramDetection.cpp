#include "client/ui/projects/wizards/newproject/KVNSPProgramDetection.h"

#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVSoftware.h"
#include "platform/KVFolderWalk.h"

namespace
{
    int programOf (const juce::File& entry)
    {
        return KVSoftware::getIdByWildCard ("*" + entry.getFileExtension());
    }

    struct Pass
    {
        const int audioProgram;
        int result = 0;
        int audioEntries = 0;

        /** Looks at the entries in name order; true when a program answered. */
        bool run (const juce::File& folder, bool recursive)
        {
            const auto entries = recursive ? KVFolderWalk::allBelow (folder, juce::File::findFilesAndDirectories)
                                           : KVFolderWalk::childrenOf (folder);
            for (const auto& entry : entries)
            {
                const int program = programOf (entry);

                if (program > 0 && program != audioProgram)
                {
                    result = program;
                    return true;
                }

                if (program == audioProgram)
                {
                    ++audioEntries;
                    result = -1;
                }
                else
                {
                    result = program;
                }
            }
            return false;
        }
    };

    /** Whether a file of the tree matches one of the program's project patterns. The
        patterns are matched ignoring case, as on the file systems the programs come from, so
        "Take 1.WAV" counts like "take 1.wav" (the lookup by extension ignores case too). */
    bool holdsFileOf (const juce::File& folder, const KVSoftware& program)
    {
        const auto& patterns = program.getPatternList();
        if (patterns.isEmpty())
            return false;

        for (const auto& file : KVFolderWalk::allBelow (folder))
            for (const auto& pattern : patterns)
                if (file.getFileName().matchesWildcard (pattern, true))
                    return true;

        return false;
    }

    void markUsed (DBWrapper* database, int program)
    {
        if (database != nullptr)
            database->setSoftEnabled (program, true, true);
    }
}

namespace KVNSPProgramDetection
{
    int detect (const juce::File& folder, DBWrapper* database)
    {
        Pass pass { KVSoftware::getIdByWildCard ("*.wav") };

        if (pass.run (folder, false) || (pass.result == 0 && pass.run (folder, true)))
        {
            markUsed (database, pass.result);
            return pass.result;
        }

        if (pass.result <= 0 && pass.audioEntries > 0 && pass.audioProgram > 0)
        {
            if (holdsFileOf (folder, KVSoftware::getSoftwareById (pass.audioProgram)))
            {
                markUsed (database, pass.audioProgram);
                return pass.audioProgram;
            }
        }

        return pass.result;
    }
}
