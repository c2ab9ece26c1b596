// Seeds of the desktop client's fuzz targets: the service's replies as the fake service builds
// them (JSON written by the framework from objects of the reply's shape), the committed
// findings of the project list without the byte that chose the list, and the desktop's link
// frames with the login record its writer makes.

#include "seeds/DoorSeeds.h"
#include "seeds/SeedWriter.h"

#include "client/comm/ChatAttachment.h"
#include "client/ui/chat/KVChatImages.h"
#include "common/link/IpcCommon.h"

#include <cstring>

namespace
{
    using kvfuzz::SeedWriter;

    /** A reply object from (key, value) pairs. */
    juce::var object (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        auto* o = new juce::DynamicObject();

        for (const auto& [key, value] : properties)
            o->setProperty (key, value);

        return juce::var (o);
    }

    juce::var list (std::initializer_list<juce::var> elements)
    {
        return juce::Array<juce::var> (elements);
    }

    void writeJsonSeeds (SeedWriter& seeds)
    {
        const auto user = [] (juce::int64 id, const char* nick)
        {
            return object ({ { "id", id }, { "user", nick }, { "firstname", "Jo" }, { "lastname", "Doe" },
                             { "email", "jo@example.org" }, { "thumbnail", "https://example.org/a.png" },
                             { "skills", list ({ object ({ { "id", 1 }, { "name", "Mixing" } }) }) },
                             { "styles", list ({ object ({ { "id", 2 }, { "name", "Jazz" } }) }) } });
        };

        const auto revision = [] (int id, const char* hash)
        {
            return object ({ { "id", id }, { "hash", hash }, { "comment", "take two" }, { "software_id", 3 },
                             { "version_id", 1 }, { "user_id", 42 }, { "commit_date", "1450000000" },
                             { "mixdown", object ({ { "link", "https://example.org/m.ogg" }, { "file_name", "m.ogg" } }) } });
        };

        const auto project = object ({
            { "id", 5 }, { "title", "Song" }, { "tempo", 120 }, { "user_id", 42 }, { "key", "C" },
            { "date_created", 1450000000 }, { "date_mod", "1450000100" }, { "room_id", 9 }, { "rate", 4 },
            { "branches", list ({ object ({ { "id", 1 }, { "project_id", 5 }, { "version_name", "master" },
                                            { "revisions", list ({ revision (10, "ab12"), revision (11, "cd34") }) } }) }) } });

        const auto message = object ({
            { "id", 31 }, { "participant_id", 5 }, { "message", "Take two" }, { "time", 1450000000 }, { "ridden", 1 },
            { "attachments", list ({ object ({ { "id", 1 }, { "file_name", "a.wav" }, { "date", "1450000000" },
                                               { "type_source", "revision" },
                                               { "revision", object ({ { "project_id", 5 }, { "revision_id", 10 } }) } }) }) } });

        const juce::var replies[] = {
            user (7, "jdoe"),
            list ({ user (5, "anna"), user (6, "ben") }),
            list ({ project }),
            object ({ { "id", 12345678901LL }, { "title", "Mix notes" }, { "status", "2" }, { "project_id", 77 },
                      { "type", "private" },
                      { "participants", list ({ object ({ { "id", 5 }, { "user_id", 42 }, { "role", 1 }, { "active", true } }) }) },
                      { "last_message", message }, { "messages", list ({ message }) } }),
            object ({ { "id", 3 }, { "from_user", 42 }, { "to_user", 7 }, { "job_id", 5 }, { "status", 0 },
                      { "message", "Join us" }, { "name", "Song" }, { "date", 1450000000 } }),
            list ({ object ({ { "id", 1 }, { "type", "genre" }, { "value", "Rock 'n' Roll" }, { "user_id", 7 } }) }),
            list ({ object ({ { "id", 3 }, { "name", "Ardour" }, { "version", "8" }, { "extension", ".ardour" } }) }),
            list ({ object ({ { "id", 1 }, { "name", "Norway" }, { "code", "NO" } }) }),
            object ({ { "success", true }, { "id", 42 } }),
            list ({ object ({ { "pr_id", 5 }, { "rev_id", 10 }, { "ver_id", 1 } }) }),
        };

        int n = 0;
        for (const auto& reply : replies)
        {
            // Every other reply on one line, as compact servers send them; the JSON door's
            // entry for bytes reads the same replies.
            for (const auto* target : { "json_records", "json_bytes" })
                seeds.write (target, "writer-" + juce::String (n) + ".json", juce::JSON::toString (reply, n % 2 == 0));
            ++n;
        }

        // The project-list finding's first byte chose the list reader.
        seeds.copyWithoutFirstByte ("json_records", juce::File (KV_TEST_FIXTURES).getChildFile ("fuzz/project_list"));
    }

    void writeLinkSeeds (SeedWriter& seeds)
    {
        // A contact record: id, nick, first and last name, avatar path.
        juce::MemoryBlock contact (sizeof (IpcCommon::UserData), true);
        auto* record = static_cast<IpcCommon::UserData*> (contact.getData());
        record->id = 5;
        std::strcpy (record->nick, "anna");
        std::strcpy (record->firstName, "Anna");
        std::strcpy (record->lastName, "Berg");

        seeds.write ("link_records", "writer-desktop-login",
                     kvfuzz::framesOf ({ IpcCommon::makeLoginRecord (7, "jdoe", "secret", true),
                                         IpcCommon::makeLoginRecord (8, "guest", "", false), contact }),
                     kvfuzz::byte (0));
    }

    juce::MemoryBlock encoded (juce::ImageFileFormat& format, const juce::Image& picture)
    {
        juce::MemoryOutputStream out;
        format.writeImageToStream (picture, out);
        return out.getMemoryBlock();
    }

    /** The client's own pictures (its chat icons and attachment tiles) and a picture like the
        local service's demo avatars and covers, written by the framework's PNG and JPEG
        writers, and the good pictures of every kind the tests decode. */
    void writePictureSeeds (SeedWriter& seeds)
    {
        juce::Array<std::pair<juce::String, juce::Image>> pictures;

        for (int kind = 0; kind <= (int) KVChatImages::Kind::emptyInvites; ++kind)
            pictures.add ({ "chat-icon-" + juce::String (kind), KVChatImages::get ((KVChatImages::Kind) kind) });

        for (int tile = 0; tile <= (int) ChatAttachment::Tile::prohibited; ++tile)
            pictures.add ({ "tile-" + juce::String (tile), ChatAttachment::makeTile ((ChatAttachment::Tile) tile, tile % 2 == 1) });

        juce::Image demo (juce::Image::RGB, 160, 160, true);
        {
            juce::Graphics g (demo);
            g.setGradientFill (juce::ColourGradient (juce::Colours::darkorange, 0.0f, 0.0f, juce::Colours::purple, 160.0f, 160.0f, false));
            g.fillAll();
            g.setColour (juce::Colours::white.withAlpha (0.3f));
            g.fillEllipse (30.0f, 40.0f, 70.0f, 70.0f);
        }
        pictures.add ({ "demo-picture", demo });

        juce::PNGImageFormat png;
        juce::JPEGImageFormat jpeg;

        for (const auto& [name, picture] : pictures)
        {
            if (! picture.isValid())
                continue;

            seeds.write ("pictures", name + ".png", encoded (png, picture));
            seeds.write ("pictures", name + ".jpg", encoded (jpeg, picture));
        }

        for (const auto& file : juce::File (KV_TEST_FIXTURES).getChildFile ("pictures").findChildFiles (juce::File::findFiles, false))
        {
            juce::MemoryBlock bytes;
            if (file.loadFileAsData (bytes))
                seeds.write ("pictures", file.getFileName(), bytes);
        }
    }

    /** Plug-in bundles packed as the client packs them for a backup (the framework's zip
        writer, stored) and compressed, with folders and a name outside ASCII. The committed
        findings hold the hostile archives. */
    void writeBundleArchiveSeeds (SeedWriter& seeds)
    {
        const std::pair<const char*, juce::String> files[] {
            { "Contents/x86_64-linux/Echo.so", juce::String::repeatedString ("\x7f" "ELF library bytes ", 40) },
            { "Contents/Resources/moduleinfo.json", "{\"Name\": \"Echo\"}" },
            { "Contents/Resources/Presets/D\xc3\xa9j\xc3\xa0 vu.vstpreset", "preset" },
        };

        for (const int level : { 0, 9 })
        {
            juce::ZipFile::Builder builder;
            for (const auto& [name, text] : files)
            {
                const auto bytes = text.toStdString();
                builder.addEntry (new juce::MemoryInputStream (bytes.data(), bytes.size(), true), level,
                                  juce::String::fromUTF8 (name), juce::Time (2020, 0, 1, 0, 0));
            }

            juce::MemoryOutputStream out;
            builder.writeToStream (out, nullptr);
            seeds.write ("bundle_archive", "writer-level-" + juce::String (level) + ".zip", out.getMemoryBlock());
        }
    }

    void writeSeeds (SeedWriter& seeds)
    {
        writeJsonSeeds (seeds);
        writeLinkSeeds (seeds);
        writePictureSeeds (seeds);
        writeBundleArchiveSeeds (seeds);
        kvfuzz::writeDoorSeeds (seeds);
    }
}

int main (int argc, char** argv)
{
    return kvfuzz::runSeedProgram (argc, argv, writeSeeds);
}
