/*
 * Describes a file attached to something, either as the server's JSON reports it or as a local
 * path about to be sent. Both constructors fill the same fields, so the rest of the class need not
 * know the origin. Whether an attachment can be played is decided by its file name alone, against
 * one shared set of audio formats.
 */
#include "client/model/records/KVAttachment.h"

#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/model/records/KVUser.h"
#include "client/net/KVFileUploader.h"
#include "platform/KVMp3AudioFormat.h"
#include "platform/KVUtf8.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
    /** The readers the client builds in; made once, since every attachment row asks. */
    const juce::AudioFormatManager& audioFormats()
    {
        static const auto formats = []
        {
            auto manager = std::make_unique<juce::AudioFormatManager>();
            manager->registerBasicFormats();
            // The manager takes ownership of the format; false means it does not become the
            // default one.
            manager->registerFormat (new KVMp3AudioFormat(), false);
            return manager;
        }();
        return *formats;
    }
}

KVAttachment::KVAttachment (const juce::var& object)
{
    id = KVJson::largeInteger (object, "id");
    fileName = KVJson::utf8 (object, "file_name");
    niceName = KVJson::utf8 (object, "nice_name");
    mimeType = KVJson::utf8 (object, "mime_type");
    url = KVJson::utf8 (object, "url");
    uploaderId = KVJson::largeInteger (object, "uploader_id");
    date = KVJson::secondsToTime (KVJson::largeInteger (object, "date"));
    sourceType = KVJson::utf8 (object, "type_source");

    // Only attachments that stand for a revision carry the ids read below.
    if (sourceType != "revision")
        return;

    // The revision comes as an object or as an array whose first element is the object.
    auto described = KVJson::value (object, "revision");
    if (auto* list = described.getArray())
    {
        if (list->isEmpty())
            return;
        described = list->getFirst();
    }

    revisionProjectId = KVJson::largeInteger (described, "project_id");
    revisionBranchId = KVJson::largeInteger (described, "branch_id");
    revisionSoftwareId = KVJson::largeInteger (described, "software_id");
    revisionId = KVJson::largeInteger (described, "revision_id");
}

KVAttachment::KVAttachment (const juce::String& path)
{
    const juce::File file (path);

    // A local file has no server id yet; -1 stands in for it.
    id = -1;
    localFile = true;
    fileName = file.getFileName().toStdString();
    // The full path goes here, while fileName holds just the last part.
    niceName = path.toStdString();
    mimeType = KVFileUploader::get_mime_type (file.getFileExtension().removeCharacters (".").toStdString());

    auto* self = IUserDataManager::getManager()->GetSelf();
    uploaderId = self != nullptr ? self->GetId() : 0;
    date = juce::Time::getCurrentTime();
}

void KVAttachment::setName (std::string name)
{
    // Copied before the move below, which leaves name without a dependable value.
    fileName = name;
    niceName = std::move (name);
}

bool KVAttachment::IsPlayable() const
{
    const auto dot = fileName.rfind ('.');
    if (fileName.empty() || dot == std::string::npos)
        return false;

    // The last dot counts: "song.final.mp3" is looked up as ".mp3".
    const auto extension = KVUtf8::text (fileName.substr (dot));
    return audioFormats().findFormatForFileExtension (extension) != nullptr;
}
