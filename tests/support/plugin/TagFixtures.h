#pragma once

// Tags and library nodes for the tag views' tests, and what the desktop end of the link read
// of the bind and unbind requests.

#include "plugin/presets/KVMediaLibFile.h"
#include "support/plugin/LinkSession.h"

#include <memory>
#include <vector>

namespace kvtest
{
    struct TagSet
    {
        KVMediaLibTag* add (int id, const juce::String& type, const juce::String& value)
        {
            tags.push_back (std::make_unique<KVMediaLibTag> (id, type, value, 1));
            return tags.back().get();
        }

        juce::Array<KVMediaLibTag*> all() const
        {
            juce::Array<KVMediaLibTag*> list;
            for (const auto& tag : tags)
                list.add (tag.get());
            return list;
        }

        std::vector<std::unique_ptr<KVMediaLibTag>> tags;
    };

    inline std::unique_ptr<KVMediaLibFile> nodeWith (int id, const juce::Array<KVMediaLibTag*>& tags)
    {
        auto node = std::make_unique<KVMediaLibFile>();
        node->setID (id);
        node->setTags (tags);
        return node;
    }

    /** The bind and unbind requests the desktop end reads, as "bind 7 3" / "unbind 7 3", up to
        the favourite request (other requests are skipped) the test sends afterwards as an end mark. */
    inline juce::StringArray tagRequestsUntilMark (LinkSession& session, int markId)
    {
        session.client().likePreset (markId, true);
        juce::StringArray requests;
        for (int i = 0; i < 64; ++i)
        {
            const auto frame = session.peer->readFrame();
            if (! frame)
            {
                requests.add ("no frame");
                return requests;
            }

            int32_t words[2];
            std::memcpy (words, frame->data(), 8);
            if (frame->size() == 8 && words[0] == markId)
                return requests;
            if (frame->size() == 16)
                requests.add (juce::String ((*frame)[8] != 0 ? "bind " : "unbind ") + juce::String (words[0]) + " " + juce::String (words[1]));
        }
        return requests;
    }

    inline bool connectOnline (LinkSession& session)
    {
        return session.connect() && pumpUntil ([&] { return session.client().isOnline(); });
    }
}
