/*
 * Packs user data into records of fixed layout and reads text back out of their fields. Text goes
 * through writeText(), which fills a field with zero-terminated UTF-8, and readText() is its
 * counterpart. User ids are stored as 32 bits in little-endian order on every machine. Filling a
 * UserData also looks up the avatar path in the SQLite database of the misc directory.
 */
#include "client/comm/IpcCommon.h"

#include "client/model/db/DBConnector.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/IUserDataManager.h"
#include "client/model/records/KVUser.h"

#include <cstring>

namespace
{
    /** Where the image cache keeps the user's avatar, as the logged-in user's database
        records it; empty when it has none. */
    juce::String cachedAvatarPath (juce::int64 userId)
    {
        const auto misc = IUserDataManager::getManager()->GetMiscDirectory();
        // juce::File expects an absolute path, so an empty or relative directory ends the lookup
        // before a database is opened.
        if (! juce::File::isAbsolutePath (misc))
            return {};

        const auto file = juce::File (misc).getChildFile ("korvanthell.sqlite");
        auto* connection = DBConnector::getInstance()->add_connection (file.getFullPathName().toStdString());
        return connection != nullptr ? DBWrapper (connection).getAvatarCachePathForUserWithID (userId) : juce::String();
    }
}

namespace IpcCommon
{
    void writeText (char* field, size_t fieldSize, const juce::String& text)
    {
        // Clearing the whole field supplies the terminator and leaves no old bytes behind the
        // text.
        std::memset (field, 0, fieldSize);
        if (fieldSize == 0)
            return;

        const char* utf8 = text.toRawUTF8();
        size_t length = std::strlen (utf8);

        if (length > fieldSize - 1)
        {
            // With a field of 4 bytes, "abé" takes 4 bytes and is cut to 3; byte 3 continues the
            // "é", so the length drops to 2 and "ab" is stored.
            length = fieldSize - 1;
            // Never end inside a character: back off over its continuation bytes.
            while (length > 0 && (static_cast<unsigned char> (utf8[length]) & 0xc0) == 0x80)
                --length;
        }

        std::memcpy (field, utf8, length);
    }

    juce::String readText (const char* field, size_t fieldSize)
    {
        size_t length = 0;
        // The size bound comes first, so a field filled without a terminator is not read past its
        // end.
        while (length < fieldSize && field[length] != 0)
            ++length;
        return juce::String::fromUTF8 (field, (int) length);
    }

    void UserData::generateFrom (KVUser& user)
    {
        id = (int32_t) juce::ByteOrder::swapIfBigEndian ((juce::uint32) user.GetId());
        writeText (nick, sizeof (nick), juce::String::fromUTF8 (user.GetUserNik().c_str()));
        writeText (firstName, sizeof (firstName), juce::String::fromUTF8 (user.GetFirstName().c_str()));
        writeText (lastName, sizeof (lastName), juce::String::fromUTF8 (user.GetLastName().c_str()));
        writeText (avatarPath, sizeof (avatarPath), cachedAvatarPath (user.GetId()));
    }

    juce::MemoryBlock makeLoginRecord (juce::int64 userId, const juce::String& nick,
                                       const juce::String& password, bool mainUser)
    {
        // The layout is id at 0, nick at 4, password at 260 (4 + 256) and flag at 516 (260 + 256),
        // so loginRecordSize must be at least 517. Each text holds up to 255 bytes.
        juce::MemoryBlock record (loginRecordSize, true);
        auto* bytes = static_cast<char*> (record.getData());

        const auto id = juce::ByteOrder::swapIfBigEndian ((juce::uint32) userId);
        std::memcpy (bytes, &id, 4);
        writeText (bytes + 4, 256, nick);
        writeText (bytes + 260, 256, password);
        bytes[516] = mainUser ? 1 : 0;
        return record;
    }
}
