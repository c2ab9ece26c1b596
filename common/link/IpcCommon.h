#pragma once

// The records of the plug-in link. Both programs compile this one header: the desktop client
// fills the records from its library, the plug-in reads them (and builds its own requests).
// The byte work is here, inline; building records from the desktop's library items and users
// is the desktop's (client/comm/IpcRecordsFromLibrary.cpp), since the two programs have their
// own classes of those names.

#include "common/link/KVLinkFrames.h"
#include "platform/KVUtf8.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

class KVMediaLibFile;
class KVUser;

/**
    The fixed-size records of the plug-in link. Integers are 32-bit little-endian, flags one
    byte, texts UTF-8 in zero-filled fields, cut so that the terminating zero fits and no
    character is split. Lists inside a record end at the first entry not greater than 0.
*/
namespace IpcCommon
{
   #if ! JUCE_LITTLE_ENDIAN
    #error "the link's records are laid out for little-endian machines"
   #endif

    /** The frame marker of every link message. */
    constexpr juce::uint32 magicNumber = KVLinkFrames::magicNumber;

    //==============================================================================
    /** Copies a text into a fixed field: zero-terminated, cut before a split character; the
        rest of the field is zero. */
    inline void writeText (char* field, size_t fieldSize, const juce::String& text)
    {
        std::memset (field, 0, fieldSize);
        if (fieldSize == 0)
            return;

        const char* utf8 = text.toRawUTF8();
        size_t length = std::strlen (utf8);

        if (length > fieldSize - 1)
        {
            length = fieldSize - 1;
            // Never end inside a character: back off over its continuation bytes.
            while (length > 0 && (static_cast<unsigned char> (utf8[length]) & 0xc0) == 0x80)
                --length;
        }

        std::memcpy (field, utf8, length);
    }

    /** Reads a text field up to its terminator or the end of the field. */
    inline juce::String readText (const char* field, size_t fieldSize)
    {
        size_t length = 0;
        while (length < fieldSize && field[length] != 0)
            ++length;
        // A peer's bytes: broken UTF-8 becomes replacement characters, never a text the
        // framework would read past its end.
        return decodeUtf8WithReplacement (field, length);
    }

    /** Whether a text field holds its terminator: a peer's record whose text runs to the end
        of its field was not written by the link's rules and is refused. */
    inline bool isTerminated (const char* field, size_t fieldSize)
    {
        return std::memchr (field, 0, fieldSize) != nullptr;
    }

    template <size_t N> void writeText (char (&field)[N], const juce::String& text)   { writeText (field, N, text); }
    template <size_t N> juce::String readText (const char (&field)[N])                 { return readText (field, N); }
    template <size_t N> bool isTerminated (const char (&field)[N])                     { return isTerminated (field, N); }

    /** A 32-bit integer of a message at a byte offset; 0 when the message is shorter. */
    inline int readInt (const void* data, size_t size, size_t offset)
    {
        if (offset + 4 > size)
            return 0;
        int32_t value;
        std::memcpy (&value, static_cast<const char*> (data) + offset, 4);
        return value;
    }

    inline int readInt (const juce::MemoryBlock& message, size_t offset)
    {
        return readInt (message.getData(), message.getSize(), offset);
    }

    /** A zero-filled message of the size whose first integers are the values. */
    inline juce::MemoryBlock makeIntRecord (size_t size, std::initializer_list<int> values)
    {
        juce::MemoryBlock record (size, true);
        size_t offset = 0;
        for (const int value : values)
        {
            if (offset + 4 > size)
                break;
            const int32_t little = value;
            record.copyFrom (&little, (int) offset, 4);
            offset += 4;
        }
        return record;
    }

    /** A zero-filled message of the size holding the text at offset 0 in a field of fieldSize. */
    inline juce::MemoryBlock makeTextRecord (size_t size, const juce::String& text, size_t fieldSize)
    {
        juce::MemoryBlock record (size, true);
        writeText (static_cast<char*> (record.getData()), juce::jmin (size, fieldSize), text);
        return record;
    }

    /** The ids of a list in a record: from the first entry while entries are positive. */
    inline juce::Array<int> readIdList (const int32_t* entries, size_t count)
    {
        juce::Array<int> ids;
        for (size_t i = 0; i < count && entries[i] > 0; ++i)
            ids.add (entries[i]);
        return ids;
    }

    //==============================================================================
    constexpr int presetCountMarker = -1337;
    constexpr int kitCountMarker = -1338;
    constexpr int tagCountMarker = -1339;
    constexpr int numTagIds = 117;

    /** One media-library item (8280 bytes); with the id -1337 the count form before a bulk,
        the count in the rating field. */
    struct PresetData
    {
        char path[1024];
        char name[256];
        char ownerNick[64];
        uint8_t folder;
        uint8_t reserved1[3];
        int32_t id;
        int32_t rating;
        int32_t size;
        uint8_t favourite;
        uint8_t shared;
        uint8_t reserved2[2];
        int32_t ownerId;
        int32_t tags[numTagIds];
        char pluginData[5116];
        char modified[100];
        char created[100];
        char previewPath[1024];
        int32_t previewId;
        char hash[100];

        bool isCountForm() const noexcept   { return id == presetCountMarker; }

        /** Every text field holds its terminator. */
        bool isWellFormed() const noexcept
        {
            return isTerminated (path) && isTerminated (name) && isTerminated (ownerNick)
                && isTerminated (pluginData) && isTerminated (modified) && isTerminated (created)
                && isTerminated (previewPath) && isTerminated (hash);
        }

        /** Fills this (zeroed) record from a library item (desktop client). */
        void genPresetData (KVMediaLibFile* item);
    };

    /** One drum kit (110696 bytes): twelve sample records, the descriptor record and the
        kit's own fields; with the id -1338 the count form, the count in the rating field. */
    struct KitData
    {
        PresetData samples[12];
        PresetData descriptor;
        char path[1024];
        char name[256];
        char ownerNick[64];
        uint8_t folder;
        uint8_t reserved1[3];
        int32_t id;
        int32_t rating;
        uint8_t favourite;
        uint8_t shared;
        uint8_t reserved2[2];
        int32_t ownerId;
        int32_t tags[numTagIds];
        char pluginData[1024];
        char modified[100];
        char created[100];

        bool isCountForm() const noexcept   { return id == kitCountMarker; }

        bool isWellFormed() const noexcept
        {
            for (const auto& sample : samples)
                if (! sample.isWellFormed())
                    return false;

            return descriptor.isWellFormed() && isTerminated (path) && isTerminated (name)
                && isTerminated (ownerNick) && isTerminated (pluginData)
                && isTerminated (modified) && isTerminated (created);
        }

        /** The kit's own fields as a preset record (preview id -1). */
        PresetData toPresetData() const
        {
            PresetData record;
            std::memset (&record, 0, sizeof (record));
            std::memcpy (record.path, path, sizeof (path));
            std::memcpy (record.name, name, sizeof (name));
            std::memcpy (record.ownerNick, ownerNick, sizeof (ownerNick));
            record.folder = folder;
            record.id = id;
            record.rating = rating;
            record.favourite = favourite;
            record.shared = shared;
            record.ownerId = ownerId;
            std::memcpy (record.tags, tags, sizeof (tags));
            std::memcpy (record.pluginData, pluginData, sizeof (pluginData));
            std::memcpy (record.modified, modified, sizeof (modified));
            std::memcpy (record.created, created, sizeof (created));
            record.previewId = -1;
            return record;
        }

        /** Fills this (zeroed) record from a kit item and its children (desktop client). */
        void genKitsData (KVMediaLibFile* kit);
        void genSamplesData (const juce::Array<KVMediaLibFile*>& children, const juce::String& kitBaseName);
    };

    /** One library tag (272 bytes); with the id -1339 the count form, the count in the
        user-id field. */
    struct TagData
    {
        int32_t id;
        char type[6];
        char value[256];
        uint8_t reserved[2];
        int32_t userId;

        bool isCountForm() const noexcept   { return id == tagCountMarker; }
        bool isWellFormed() const noexcept  { return isTerminated (type) && isTerminated (value); }
    };

    /** One contact (1644 bytes); the same layout carries the contacts header (the count in
        the id, "NUMOFCONTACTS" as nick) and the plug-in's request ("REQCONTACTS"). */
    struct UserData
    {
        int32_t id;
        char nick[256];
        char firstName[180];
        char lastName[180];
        char avatarPath[1024];

        bool isWellFormed() const noexcept
        {
            return isTerminated (nick) && isTerminated (firstName) && isTerminated (lastName)
                && isTerminated (avatarPath);
        }

        bool isHeader() const    { return readText (nick) == "NUMOFCONTACTS"; }
        bool isRequest() const   { return readText (nick) == "REQCONTACTS"; }

        /** Makes this the contacts request: zero-filled with "REQCONTACTS" as nick. */
        void reqContactsMessage()
        {
            std::memset (this, 0, sizeof (*this));
            writeText (nick, "REQCONTACTS");
        }

        /** Fills this (zeroed) record from a user (desktop client). */
        void generateFrom (KVUser& user);
    };

    /** One plug-in a saved preset needs, inside the add-file record (450 bytes). */
    struct PluginEntry
    {
        char os[4];
        char manufacturer[256];
        char format[20];
        char type[20];
        char version[100];
        char name[50];
    };

    /** A preset file a plug-in saved, with up to five plug-ins it needs (3274 bytes). */
    struct AddPresetData
    {
        static constexpr int maxPlugins = 5;

        char path[1024];
        PluginEntry plugins[maxPlugins];

        AddPresetData()   { std::memset (this, 0, sizeof (*this)); }

        /** Zero-filled, then one entry per element of a parsed plug-in description text (an
            array; anything else fills none). The path stays empty. */
        explicit AddPresetData (const juce::var& description) : AddPresetData()
        {
            if (const auto* elements = description.getArray())
                for (int k = 0; k < juce::jmin (elements->size(), maxPlugins); ++k)
                {
                    const auto& element = elements->getReference (k);
                    auto& entry = plugins[k];
                    writeText (entry.os, element.getProperty ("plugin_os", {}).toString());
                    writeText (entry.manufacturer, element.getProperty ("plugin_manufacturer", {}).toString());
                    writeText (entry.format, element.getProperty ("plugin_format", {}).toString());
                    writeText (entry.type, element.getProperty ("plugin_type", {}).toString());
                    writeText (entry.version, element.getProperty ("plugin_version", {}).toString());
                    writeText (entry.name, element.getProperty ("plugin_name", {}).toString());
                }
        }

        bool isWellFormed() const noexcept
        {
            if (! isTerminated (path))
                return false;

            for (const auto& entry : plugins)
                if (! (isTerminated (entry.os) && isTerminated (entry.manufacturer) && isTerminated (entry.format)
                       && isTerminated (entry.type) && isTerminated (entry.version) && isTerminated (entry.name)))
                    return false;

            return true;
        }

        /** The entries as a plug-in description text: a JSON array of the filled entries. */
        juce::var toDescription() const
        {
            juce::Array<juce::var> elements;
            for (const auto& entry : plugins)
            {
                if (readText (entry.name).isEmpty() && readText (entry.manufacturer).isEmpty())
                    continue;

                auto* object = new juce::DynamicObject();
                object->setProperty ("plugin_manufacturer", readText (entry.manufacturer));
                object->setProperty ("plugin_format", readText (entry.format));
                object->setProperty ("plugin_type", readText (entry.type));
                object->setProperty ("plugin_version", readText (entry.version));
                object->setProperty ("plugin_name", readText (entry.name));
                object->setProperty ("plugin_os", readText (entry.os));
                elements.add (juce::var (object));
            }
            return elements;
        }
    };

    static_assert (sizeof (PresetData) == 8280, "the preset record is 8280 bytes on the wire");
    static_assert (offsetof (PresetData, id) == 1348 && offsetof (PresetData, ownerId) == 1364
                   && offsetof (PresetData, tags) == 1368 && offsetof (PresetData, pluginData) == 1836
                   && offsetof (PresetData, modified) == 6952 && offsetof (PresetData, previewId) == 8176
                   && offsetof (PresetData, hash) == 8180, "preset record layout");
    static_assert (sizeof (KitData) == 110696, "the kit record is 110696 bytes on the wire");
    static_assert (offsetof (KitData, descriptor) == 99360 && offsetof (KitData, path) == 107640
                   && offsetof (KitData, id) == 108988 && offsetof (KitData, rating) == 108992
                   && offsetof (KitData, ownerId) == 109000 && offsetof (KitData, tags) == 109004
                   && offsetof (KitData, pluginData) == 109472 && offsetof (KitData, modified) == 110496
                   && offsetof (KitData, created) == 110596, "kit record layout");
    static_assert (sizeof (TagData) == 272 && offsetof (TagData, value) == 10 && offsetof (TagData, userId) == 268,
                   "tag record layout");
    static_assert (sizeof (UserData) == 1644, "the contact record is 1644 bytes on the wire");
    static_assert (sizeof (PluginEntry) == 450 && sizeof (AddPresetData) == 3274, "add-file record layout");

    //==============================================================================
    /** The login record (520 bytes): user id, nick, password, main-user flag. */
    constexpr size_t loginRecordSize = 520;

    inline juce::MemoryBlock makeLoginRecord (juce::int64 userId, const juce::String& nick,
                                              const juce::String& password, bool mainUser)
    {
        auto record = makeIntRecord (loginRecordSize, { (int) userId });
        auto* bytes = static_cast<char*> (record.getData());
        writeText (bytes + 4, 256, nick);
        writeText (bytes + 260, 256, password);
        bytes[516] = mainUser ? 1 : 0;
        return record;
    }

    /** The library request: "a4pm" and its terminator. */
    inline juce::MemoryBlock askForPresetsMessage()   { return juce::MemoryBlock ("a4pm", 5); }

    // The lengths of the link's other messages.
    constexpr size_t controlWordSize = 7, favouriteSize = 8, progressSize = 8, ratingSize = 12,
                     tagBindingSize = 16, commandSize = 17, runningTasksSize = 24, downloadSize = 84,
                     multiDownloadSize = 92, notificationSize = 1024, deleteSize = 1080, shareSize = 2056;
    constexpr int maxMultiDownloadIds = 21, maxShareUserIds = 512;

    /** The deletion notice's command text, at 1024 of a 1080-byte message. */
    constexpr const char* deleteCommand = "DELETE_PRESET_FROM_PLUGIN";

    /** A record of a kind laid out in a message n times: how many whole records to read when
        n were announced, never more than the message holds. */
    template <typename Record>
    size_t recordsToRead (size_t messageSize, int announced)
    {
        if (announced <= 0)
            return 0;
        return juce::jmin ((size_t) announced, messageSize / sizeof (Record));
    }
}
