// The index of the image cache (IMAGES): which file in the images folder holds the picture
// downloaded from which address, and when it was last used.

#include "client/model/db/DBWrapper.h"

#include "client/model/IUserDataManager.h"
#include "client/model/records/KVUser.h"
#include "client/model/MissingFolders.h"
#include "platform/KVPathNames.h"
#include "platform/KVSafeImage.h"
#include "platform/KVWorkFile.h"

#include <juce_cryptography/juce_cryptography.h>

using DBStatement::textOf;

namespace
{
    /** The images folder of the logged-in user; none before a login. */
    juce::File imagesFolder()
    {
        const auto path = IUserDataManager::getManager()->getImagesDirectory();
        return path.startsWithChar ('/') ? juce::File (path) : juce::File();
    }
}

void DBWrapper::addImageInfoToDB (juce::Image& image, juce::String const& url, juce::ImageFileFormat* format)
{
    if (format == nullptr || ! image.isValid())
        return;

    const auto folder = imagesFolder();
    if (folder == juce::File())
        return;

    // A format that cannot write (GIF) gives no bytes: no file and no row, so the picture is
    // simply fetched again next time.
    juce::MemoryOutputStream encoded;
    if (! format->writeImageToStream (image, encoded) || encoded.getDataSize() == 0)
        return;

    // The file is named by the digest of its bytes, so addresses of the same picture share it.
    const auto digest = juce::SHA256 (encoded.getData(), encoded.getDataSize()).toHexString();
    const auto file = childOf (folder, digest + "." + format->getFormatName().toLowerCase());

    if (file == juce::File() || ! WEB::createMissingFolders (file, folder.getParentDirectory()))
        return;

    // Written beside its place and moved there whole: a reader never finds half a picture.
    KVWorkFile partial (file);
    {
        juce::FileOutputStream out (partial.getFile(), 32768);
        if (! out.openedOk() || ! out.write (encoded.getData(), encoded.getDataSize()))
            return;
        out.flush();
        if (out.getStatus().failed())
            return;
    }

    if (! partial.replaceTarget())
        return;

    run ("INSERT OR REPLACE INTO IMAGES (path, url) VALUES(?1,?2)", { file.getFullPathName(), url });
}

juce::Image DBWrapper::getImageWithURL (juce::String const& url, juce::File& file)
{
    for (const auto& row : select ("SELECT * FROM IMAGES WHERE url=?1;", { url }))
    {
        if (textOf (row, "url") != url)
            continue;

        const auto path = textOf (row, "path");
        if (! juce::File::isAbsolutePath (path))
            return {};

        file = juce::File (path);
        // The images folder and its index are shared with the plug-in: read as outside input.
        auto image = KVSafeImage::decodeFile (file);
        run ("UPDATE IMAGES SET lastused=CURRENT_TIMESTAMP WHERE url =?1;", { url });
        return image;
    }

    return {};
}

std::map<std::string, juce::Image> DBWrapper::getAllImages()
{
    std::map<std::string, juce::Image> images;

    // Only the statements hold the connection's lock, never the decoding: every other
    // statement on the connection waits for that lock, and the pictures of a start can take
    // long to read and decode.
    const auto found = select ("SELECT * FROM IMAGES;", {});

    juce::StringArray used;
    for (const auto& row : found)
    {
        const auto path = textOf (row, "path");
        if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
            continue;

        const auto url = textOf (row, "url");
        // A copy the door refuses is left out, so that the address is fetched again.
        auto image = KVSafeImage::decodeFile (juce::File (path));
        if (! image.isValid())
            continue;

        images[url.toStdString()] = image;
        used.add (url);
    }

    if (used.isEmpty())
        return images;

    std::lock_guard<std::recursive_mutex> guard (statementLock);

    // Only a transaction begun here is committed here: another one open on the shared
    // connection belongs to its own writer.
    const bool ownTransaction = run ("BEGIN TRANSACTION", {});

    for (const auto& url : used)
        run ("UPDATE IMAGES SET lastused=CURRENT_TIMESTAMP WHERE url =?1;", { url });

    if (ownTransaction)
        run ("COMMIT TRANSACTION", {});

    return images;
}

void DBWrapper::clearOldImages()
{
    const auto folder = imagesFolder();

    for (const auto& row : select ("SELECT * FROM IMAGES WHERE lastused < datetime('now', '-7 days');", {}))
    {
        run ("DELETE FROM IMAGES WHERE url=?1;", { textOf (row, "url") });

        // The path comes from a file that the plug-in shares: only a picture file of the
        // images folder itself is ever deleted.
        const auto path = textOf (row, "path");
        if (folder == juce::File() || ! juce::File::isAbsolutePath (path))
            continue;

        const juce::File file (path);
        if (file.getParentDirectory() == folder && isInside (folder, file) && file.existsAsFile())
            file.deleteFile();
    }
}

juce::String DBWrapper::getAvatarCachePathForUserWithID (long long userID)
{
    // The picture of a user the client knows (the logged-in user or a contact) is indexed
    // under the address of the user's avatar.
    auto* users = IUserDataManager::getManager();
    juce::String address;

    if (auto* self = users->GetSelf(); self != nullptr && self->GetId() == userID)
        address = self->getThumbnailURL();

    if (address.isEmpty())
        for (auto* contact : users->AccessContactList())
            if (contact != nullptr && contact->GetId() == userID)
            {
                address = contact->getThumbnailURL();
                break;
            }

    if (address.trim().isEmpty())
        return {};

    for (const auto& row : select ("SELECT path FROM IMAGES WHERE url=?1;", { address }))
    {
        const auto path = textOf (row, "path");
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
            return path;
    }

    return {};
}
