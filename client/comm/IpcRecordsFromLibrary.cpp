/*
 * Fills the link's preset, kit and contact records from library items and users. A kit fills its
 * own fields first, then hands its children to genSamplesData(), which passes each chosen child
 * through genPresetData(), so samples and descriptor have the same layout as a single preset.
 * Owner nicks and avatar paths are looked up through the user-data manager and the database while
 * a record is filled. A null item or kit leaves its record untouched.
 */
#include "common/link/IpcCommon.h"

#include "client/library/KVMediaLibFile.h"
#include "common/db/DBConnector.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/IUserDataManager.h"
#include "client/model/records/KVMediaLibTag.h"
#include "client/model/records/KVUser.h"
#include "platform/KVUtf8.h"

namespace
{
    /** Where the image cache keeps the user's avatar, as the logged-in user's database
        records it; empty when it has none. */
    juce::String cachedAvatarPath (juce::int64 userId)
    {
        // Without an absolute directory there is no database to open, so the path stays empty and
        // nothing is created relative to the working directory.
        const auto misc = IUserDataManager::getManager()->GetMiscDirectory();
        if (! juce::File::isAbsolutePath (misc))
            return {};

        const auto file = juce::File (misc).getChildFile ("korvanthell.sqlite");
        auto* connection = DBConnector::getInstance()->add_connection (file.getFullPathName().toStdString());
        return connection != nullptr ? DBWrapper (connection).getAvatarCachePathForUserWithID (userId) : juce::String();
    }

    juce::String nickOf (const KVUser* user)
    {
        return user != nullptr ? KVUtf8::text (user->GetUserNik()) : juce::String();
    }

    /** The nick of the item's own user, else of the user the owner id names. */
    juce::String ownerNickOf (KVMediaLibFile& item)
    {
        // A user record whose nick is empty counts as missing, so the owner id is tried as well.
        if (auto* own = item.getUser())
            if (const auto nick = nickOf (own); nick.isNotEmpty())
                return nick;

        return nickOf (IUserDataManager::getManager()->AccessUserById (item.getOwnerID()));
    }

    // Takes the field as an array reference, so one of another length does not compile. Tags
    // beyond numTagIds are dropped, a null tag writes 0, and entries after the last tag keep what
    // the record held.
    void writeTagIds (int32_t (&field)[IpcCommon::numTagIds], const juce::Array<KVMediaLibTag*>& tags)
    {
        for (int i = 0; i < juce::jmin (tags.size(), IpcCommon::numTagIds); ++i)
            field[i] = tags.getUnchecked (i) != nullptr ? tags.getUnchecked (i)->getIdent() : 0;
    }
}

namespace IpcCommon
{
    void PresetData::genPresetData (KVMediaLibFile* item)
    {
        if (item == nullptr)
            return;

        writeText (path, item->getPath());
        writeText (name, item->getName (false));
        writeText (ownerNick, ownerNickOf (*item));
        folder = item->isFolder() ? 1 : 0;
        id = item->getID();
        rating = (int32_t) item->getRating();
        // Going through uint32_t keeps the low 32 bits as they are: 3000000000 bytes is stored as
        // -1294967296, which reads as 3000000000 again when taken as unsigned.
        size = (int32_t) (uint32_t) (item->getSize() & 0xffffffff);
        favourite = item->isFaved() ? 1 : 0;
        shared = item->isShared() ? 1 : 0;
        ownerId = item->getOwnerID();
        writeText (created, item->getCreatedTime());
        writeText (modified, item->getModifiedTime());
        writeText (hash, item->getHash());

        // Only ".sound" items carry a preview; for the others -1 stays and previewPath is not
        // written.
        previewId = -1;
        if (item->GetItemAsFile (false).hasFileExtension (".sound"))
        {
            writeText (previewPath, item->getPreviewFile().getFullPathName());
            previewId = item->getPreviewFileId();
        }

        writeTagIds (tags, item->getTags());
        writeText (pluginData, item->getPluginData());
    }

    void KitData::genKitsData (KVMediaLibFile* kit)
    {
        if (kit == nullptr)
            return;

        writeText (path, kit->getPath());
        writeText (name, kit->getName (false));
        writeText (ownerNick, ownerNickOf (*kit));
        folder = kit->isFolder() ? 1 : 0;
        id = kit->getID();
        rating = (int32_t) kit->getRating();
        favourite = kit->isFaved() ? 1 : 0;
        shared = kit->isShared() ? 1 : 0;
        ownerId = kit->getOwnerID();
        writeTagIds (tags, kit->getTags());
        writeText (pluginData, kit->getPluginData());
        writeText (modified, kit->getModifiedTime());
        writeText (created, kit->getCreatedTime());

        genSamplesData (kit->getContentCopy(), kit->GetItemAsFile (false).getFileNameWithoutExtension());
    }

    // For a kit file "Drums.tkit" the child "Drums.dat" becomes the descriptor, while a child
    // "Kick.wav" of type "file" takes the next sample slot.
    void KitData::genSamplesData (const juce::Array<KVMediaLibFile*>& children, const juce::String& kitBaseName)
    {
        int slot = 0;

        for (auto* child : children)
        {
            if (child == nullptr)
                continue;

            const auto file = child->GetItemAsFile (false);

            if (file.getFileNameWithoutExtension() == kitBaseName && file.getFileExtension() == ".dat")
            {
                // genPresetData() does not write every field for every item, so the descriptor
                // starts from zero.
                std::memset (&descriptor, 0, sizeof (descriptor));
                descriptor.genPresetData (child);
            }
            else if (child->getType() == "file")
            {
                // The slot advances only for a file that is taken, so skipped children leave no
                // gaps. The twelfth sample ends the walk.
                samples[slot++].genPresetData (child);
                if (slot == 12)
                    break;
            }
        }
    }

    void UserData::generateFrom (KVUser& user)
    {
        id = (int32_t) user.GetId();
        writeText (nick, nickOf (&user));
        writeText (firstName, KVUtf8::text (user.GetFirstName()));
        writeText (lastName, KVUtf8::text (user.GetLastName()));
        // The lookup uses the full user id, while the record's own id field holds 32 bits.
        writeText (avatarPath, cachedAvatarPath (user.GetId()));
    }
}
