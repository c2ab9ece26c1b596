#include "StoredFiles.h"

#include <juce_cryptography/juce_cryptography.h>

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
}

StoredFiles::StoredFiles (FakeService& fake, const juce::File& where) : service (fake), folder (where)
{
    service.on ("*", R"(/storage/(.+))", [this] (const FakeRequest& request)
    {
        const auto name = request.pathMatches.at (0);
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
            const auto file = folder.getChildFile (name);
            return file.existsAsFile() ? FakeReply::file (file.getFullPathName().toStdString()) : FakeReply::withStatus (404);
        }

        if (request.method != "PUT")
            return FakeReply::withStatus (405);

        // Content stored under its hash is what the hash says, or nothing.
        std::string hash;
        if (isContentName (name, hash)
            && juce::SHA256 (request.body.data(), request.body.size()).toHexString().toStdString() != hash)
            return FakeReply::json (R"({"success": false, "error": "The bytes do not match their hash"})", 400);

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
    if (name.empty() || name.find ('\0') != std::string::npos || name.find ('\\') != std::string::npos)
        return false;

    juce::StringArray parts;
    parts.addTokens (juce::String::fromUTF8 (name.c_str(), (int) name.size()), "/", {});
    for (const auto& part : parts)
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    return true;
}

std::string StoredFiles::address (const std::string& name) const
{
    return service.storageUrl (name);
}

bool StoredFiles::has (const std::string& name) const
{
    std::lock_guard<std::mutex> guard (lock);
    if (folder == juce::File())
        return inMemory.count (name) > 0;
    return isSafeName (name) && folder.getChildFile (name).existsAsFile();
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

    // Written beside and moved in, so a reader never sees half a file.
    const auto target = folder.getChildFile (name);
    target.getParentDirectory().createDirectory();
    const auto part = target.getSiblingFile (target.getFileName() + ".part");
    if (part.replaceWithData (bytes.data(), bytes.size()))
        part.moveFileTo (target);
}
