#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    The description of a revision by its files: one entry per file with the SHA-256 of its
    content, its extension, its path relative to the revision's folder ("/" separators), its
    size and its content type; and the revision hash, the SHA-256 of that list written as the
    framework's multi-line JSON text.

    The entries are sorted by relative path (bytewise over UTF-8), so the same content gives
    the same revision hash on every machine whatever order the file system lists it in. The
    files are hashed on all cores, each streamed through a small buffer, so memory stays the
    same whatever their sizes. A file that cannot be read fails the whole list, naming the
    file: a revision is never described with a hash that is not its content's.
*/
class RevisionFileList
{
public:
    struct Result
    {
        /** The array of entries, or void when there was nothing to list (and on failure). */
        juce::var files;
        bool cancelled = false;
        /** The relative path of the first file that could not be read, and why. */
        juce::String unreadableFile;
        juce::String reason;
        /** The file could not be named: its name is not UTF-8, and the reason is the sentence
            that says so. */
        bool nameNotUtf8 = false;

        bool failed() const { return cancelled || unreadableFile.isNotEmpty(); }
    };

    /** Called on the calling thread before any file is read and then every few tens of
        milliseconds, with the name of the file begun last; returning false cancels. */
    using Poll = std::function<bool (const juce::String& currentFileName)>;

    /** What a link that leads nowhere does to a list. A revision cannot hold it (it has no
        content), so it fails the list like any file that cannot be read; a pull, which only
        compares the folder with a revision, passes over it and sets it aside when it is in
        the way of a file of the revision. */
    enum class DeadLinks { failTheList, passOver };

    /** Every file below the folder, recursively, hidden ones included, down to the folder
        walks' depth bound, except those whose own name matches one of the skip patterns
        (compared without regard to case) and what the walks pass over (a pull's staging
        folder, a running download). Links to folders are not entered; a link to a file is
        described by the file. Relative paths are taken from root. A file or folder whose name
        is not UTF-8 fails the list with the sentence that names it, as a dead link does; with
        DeadLinks::passOver it is passed over.
        threads 0 means one per core. */
    static Result ofFolder (const juce::File& folder, const juce::File& root, const juce::StringArray& skipPatterns,
                            const Poll& poll = {}, int threads = 0, DeadLinks deadLinks = DeadLinks::failTheList);

    /** A revision that is a single file: one entry named by the file's name. */
    static Result ofFile (const juce::File& file);

    /** The SHA-256 of the list's multi-line JSON text, 64 lower-case hexadecimal digits. A void
        list hashes the text null. */
    static juce::String revisionHash (const juce::var& files);

    /** The skip patterns of a pattern text: split at ";" and "," (quoted parts kept together),
        trimmed, empty ones dropped. */
    static juce::StringArray parsePatterns (const juce::String& text);

    /** Whether a file name matches one of the patterns, without regard to case. */
    static bool matchesAny (const juce::String& fileName, const juce::StringArray& patterns);

    /** One entry, keys in the order the revision hash is taken over. */
    static juce::var makeEntry (const juce::String& hash, const juce::File& file, const juce::String& relativePath,
                                juce::int64 size);
};
