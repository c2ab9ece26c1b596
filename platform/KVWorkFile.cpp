#include "platform/KVWorkFile.h"

#include "platform/KVWorkFileNames.h"

#include <cstdio>

namespace
{
    juce::File freeWorkFileFor (const juce::File& target)
    {
        const auto folder = target.getParentDirectory();
        auto& random = juce::Random::getSystemRandom();

        // A name taken (by another save of the same target) is drawn again; the last draw is
        // kept whatever it meets, and the caller's write fails there rather than loop forever.
        juce::File candidate;
        for (int attempt = 0; attempt < 64; ++attempt)
        {
            candidate = folder.getChildFile (KVWorkFileNames::workFileNameFor (target.getFileName(), (juce::uint32) random.nextInt()));
            if (! candidate.exists() && ! candidate.isSymbolicLink())
                break;
        }
        return candidate;
    }
}

KVWorkFile::KVWorkFile (const juce::File& t)
    : target (t), file (freeWorkFileFor (t))
{
}

KVWorkFile::~KVWorkFile()
{
    if (! placed)
        std::remove (file.getFullPathName().toRawUTF8());
}

bool KVWorkFile::replaceTarget()
{
    if (placed || target.isDirectory() || ! file.existsAsFile())
        return false;

    placed = std::rename (file.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
    return placed;
}
