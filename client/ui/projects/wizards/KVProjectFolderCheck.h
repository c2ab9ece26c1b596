#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/**
    The folder step of the register wizard: is the chosen path a folder the user may register,
    and which music program's project does it hold (a folder named like a project of a known
    program is one by its name alone; otherwise its entries tell, as for a new project). The
    program found is recorded in the local database as one the user works with.
*/
namespace KVProjectFolderCheck
{
    /** A refused step: the title and the text of its warning. */
    struct Refusal
    {
        juce::String title, text;
    };

    /** The path checks, in this order: a path of blanks, a path that is no existing folder, the
        Desktop or the Documents folder itself (the XDG user folders). Nothing when it passes. */
    std::optional<Refusal> checkPath (const juce::String& path);

    /** checkPath, then the program: its id, or the refusal to show. */
    struct Outcome
    {
        int softwareId = 0;
        std::optional<Refusal> refusal;
    };
    Outcome check (const juce::String& path);
}
