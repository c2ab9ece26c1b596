#include "StoredFiles.h"

#include "LocalStore.h"

#include "platform/KVPathNames.h"

#include <juce_cryptography/juce_cryptography.h>

#include <sys/stat.h>

namespace
{
    bool isContentName (const std::string& name, std::string& hash)
    {
        for (const char* kind : { "files/", "media/" })
            if (name.rfind (kind, 0) == 0)
            {
                hash = name.substr (std::string (kind).size());
                return true;
            }
        return false;
    }

    constexpr const char* nameCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./";

    /** One part of a name the service hands out (its characters are checked for the whole
        name): a letter or digit first, no dot last, no "..". */
    bool isPlainName (const juce::String& part)
    {
        return isSinglePathComponent (part) && part.length() <= 128
            && juce::CharacterFunctions::isLetterOrDigit (part[0]) && ! part.endsWithChar ('.')
            && ! part.contains ("..");
    }

    bool isNumber (const juce::String& part)
    {
        return part.isNotEmpty() && part.length() <= 18 && part.containsOnly ("0123456789");
    }

    /** A name's parts after its kind, checked by the kind's rule. */
    bool fitsItsKind (const juce::String& kind, const juce::StringArray& rest)
    {
        if (kind == "files" || kind == "media")
            return rest.size() == 1 && StoredFiles::isHash (rest[0]);
        if (kind == "uploads")
            return rest.size() == 1 && isNumber (rest[0]);
        if (kind == "mixdowns")
            return rest.size() == 1 && isPlainName (rest[0]);
        if (kind == "demo")
        {
            if (rest.isEmpty() || rest.size() > 2)
                return false;
            for (const auto& part : rest)
                if (! isPlainName (part))
                    return false;
            return true;
        }
        return false;
    }

    /** A regular file, not a link, a device or a folder. */
    bool isRegularFile (const juce::File& file)
    {
        struct stat info;
        return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
    }
}

StoredFiles::StoredFiles (FakeService& fake, const juce::File& where) : service (fake), folder (where)
{
    // Every path under /storage/ comes here, line ends and all, so that each name that is not
    // a storage name gets the same clear refusal.
    service.on ("*", R"(/storage/([\s\S]*))", [this] (const FakeRequest& request)
    {
        const auto name = LocalStore::pieceIn (request);
        if (! isSafeName (name))
            return FakeReply::json (R"({"success": false, "error": "Not a storage name"})", 400);

        if (request.method == "GET")
        {
            std::lock_guard<std::mutex> guard (lock);
            if (folder == juce::File())
            {
                const auto found = inMemory.find (name);
                return found != inMemory.end() ? FakeReply::text (found->second, 200, "application/octet-stream")
                                               : FakeReply::withStatus (404);
            }
            if (fileOf (name) == juce::File())
                return FakeReply::json (R"({"success": false, "error": "The name leads out of the storage"})", 400);
            const auto file = existingFileOf (name);
            return file != juce::File() ? FakeReply::file (file.getFullPathName().toStdString()) : FakeReply::withStatus (404);
        }

        if (request.method != "PUT")
            return FakeReply::withStatus (405);

        // Content stored under its hash is what the hash says, or nothing.
        std::string hash;
        if (isContentName (name, hash) && sha256 (request.body) != hash)
            return FakeReply::json (R"({"success": false, "error": "The bytes do not match their hash"})", 400);

        if (folder != juce::File() && fileOf (name) == juce::File())
            return FakeReply::json (R"({"success": false, "error": "The name leads out of the storage"})", 400);

        put (name, request.body);
        return FakeReply::withStatus (200);
    });
}

juce::File StoredFiles::folderBeside (const juce::File& database)
{
    return database.getSiblingFile (database.getFileNameWithoutExtension() + "-files");
}

bool StoredFiles::isSafeName (const std::string& name)
{
    // Looked at byte by byte first: a zero, a backslash, "%", "~" or any byte beyond ASCII
    // ends it here.
    if (name.empty() || name.size() > 512 || name.find_first_not_of (nameCharacters) != std::string::npos)
        return false;

    // Split on every slash, empty parts kept: "files//x" and "/files/x" have one.
    auto parts = juce::StringArray::fromTokens (juce::String (name), "/", {});
    if (parts.size() < 2)
        return false;
    const auto kind = parts[0];
    parts.remove (0);
    return fitsItsKind (kind, parts);
}

std::string StoredFiles::sha256 (const std::string& bytes)
{
    return juce::SHA256 (bytes.data(), bytes.size()).toHexString().toStdString();
}

bool StoredFiles::isHash (const juce::String& text)
{
    return text.length() == 64 && text.containsOnly ("0123456789abcdef");
}

juce::File StoredFiles::fileOf (const std::string& name) const
{
    if (folder == juce::File() || ! isSafeName (name))
        return {};

    // Built part by part from the texts: the framework's getChildFile would read "~", ".."
    // and "/" in a name as places of their own.
    auto file = folder;
    for (const auto& part : juce::StringArray::fromTokens (juce::String (name), "/", {}))
        file = childOf (file, part);

    return file != juce::File() && isInside (folder, file) ? file : juce::File();
}

juce::File StoredFiles::existingFileOf (const std::string& name) const
{
    const auto file = fileOf (name);
    return file != juce::File() && isRegularFile (file) ? file : juce::File();
}

std::string StoredFiles::address (const std::string& name) const
{
    return service.storageUrl (name);
}

bool StoredFiles::has (const std::string& name) const
{
    if (! isSafeName (name))
        return false;

    std::lock_guard<std::mutex> guard (lock);
    if (folder == juce::File())
        return inMemory.count (name) > 0;
    return existingFileOf (name) != juce::File();
}

void StoredFiles::put (const std::string& name, const std::string& bytes)
{
    if (! isSafeName (name))
        return;

    std::lock_guard<std::mutex> guard (lock);
    if (folder == juce::File())
    {
        inMemory[name] = bytes;
        return;
    }

    const auto target = fileOf (name);
    if (target == juce::File() || ! target.getParentDirectory().createDirectory())
        return;

    // Written beside and moved in, so a reader never sees half a file; the move replaces a
    // link of that name rather than writing through it. The place is checked again once its
    // folders exist.
    const auto part = childOf (target.getParentDirectory(), target.getFileName() + ".part");
    if (isInside (folder, target) && part.replaceWithData (bytes.data(), bytes.size()))
        part.moveFileTo (target);
}
