// The service's JSON replies as the desktop client reads them: the reply's text through the one
// entry for server JSON, then every record that is built from a reply, from the reply itself
// and from each element of a reply that is a list.

#include "FuzzSupport.h"

#include "client/model/KVJson.h"
#include "client/model/records/GenericProject.h"
#include "client/model/records/KVAttachment.h"
#include "client/model/records/KVBranch.h"
#include "client/model/records/KVConversation.h"
#include "client/model/records/KVCountry.h"
#include "client/model/records/KVMediaLibTag.h"
#include "client/model/records/KVMessage.h"
#include "client/model/records/KVParticipant.h"
#include "client/model/records/KVPortfolio.h"
#include "client/model/records/KVSkill.h"
#include "client/model/records/KVSoftware.h"
#include "client/model/records/KVStyle.h"
#include "client/model/records/KVUser.h"
#include "client/model/records/KorvanthellProject.h"

namespace
{
    /** Builds one record of each type from the object, and drops them. */
    template <typename... Records>
    void build (const juce::var& object)
    {
        (static_cast<void> (Records (object)), ...);
    }

    void buildRecords (juce::var object)
    {
        build<KVAttachment, KVConversation, KVCountry, KVMediaLibTag, KVMessage, KVParticipant, KVPortfolio,
              KVSkill, KVSoftware, KVStyle, KVUser, KVBranch> (object);
        const GenericProject revision (object, 1);

        // A project of the project list, with its branches and their revisions, as the
        // project list is read.
        KorvanthellProject project (object);

        if (const auto* branches = KVJson::elements (object.getProperty ("branches", {})))
        {
            for (const auto& b : *branches)
            {
                KVBranch withRevisions (b);

                if (const auto* revisions = KVJson::elements (b.getProperty ("revisions", {})))
                    for (const auto& r : *revisions)
                        withRevisions.addRevision (GenericProject (r, project.getUuid()));

                project.addBranch (withRevisions);
            }
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The transfer layer hands replies over as UTF-8 text.
    if (! kvfuzz::isUtf8 (data, size))
        return 0;

    juce::var reply;

    if (KVJson::parse (kvfuzz::utf8Text (data, size), reply).failed())
        return 0;

    buildRecords (reply);

    if (const auto* list = KVJson::elements (reply))
        for (const auto& element : *list)
            buildRecords (element);

    return 0;
}
