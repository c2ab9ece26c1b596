// JSON from outside as both programs read it: the raw bytes through the door's bytes entry with
// the bounds every caller has unless it names its own, then the same bytes as the transfer
// layer hands a reply over (decoded, broken sequences as U+FFFD) through the client's entry,
// and every record that is built from a reply, from the reply itself and from each element of
// a reply that is a list. A refused text always gives nothing.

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
#include "common/json/KVSafeJson.h"
#include "platform/KVUtf8.h"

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
    const auto* bytes = reinterpret_cast<const char*> (data);

    juce::var fromBytes (1);
    const auto verdict = KVSafeJson::parseBytes (bytes, size, fromBytes);
    if (verdict.failed() && (! fromBytes.isVoid() || verdict.getErrorMessage().isEmpty()))
        __builtin_trap();   // a refusal gives nothing, and says why

    juce::var reply (1);
    if (KVJson::parse (KVUtf8::text (bytes, size), reply).failed())
    {
        if (! reply.isVoid())
            __builtin_trap();
        return 0;
    }

    buildRecords (reply);

    if (const auto* list = KVJson::elements (reply))
        for (const auto& element : *list)
            buildRecords (element);

    return 0;
}
