#include "client/comm/ChatRoom.h"

#include <algorithm>
#include <unordered_set>

ChatRoom::ChatRoom (const KVConversation& record)
{
    updateInfo (record);
}

void ChatRoom::updateInfo (const KVConversation& record)
{
    const bool empty = messages.empty();
    info = record;

    if (empty)
        messages = record.GetMessages();
}

void ChatRoom::mergePage (std::vector<KVMessage>& room, const std::vector<KVMessage>& page, bool updatePage)
{
    const auto idIs = [] (juce::int64 id) { return [id] (const KVMessage& m) { return m.GetId() == id; }; };

    if (updatePage)
    {
        if (room.empty() || room.back().GetId() == 0)
        {
            room = page;
            return;
        }

        const auto last = std::find_if (page.begin(), page.end(), idIs (room.back().GetId()));
        if (last != page.end())
            room.insert (room.end(), last + 1, page.end());
    }

    if (room.empty() || room.front().GetId() == 0)
        return;

    const auto firstId = room.front().GetId();
    const auto first = std::find_if (page.rbegin(), page.rend(), idIs (firstId));

    if (first != page.rend())
    {
        room.insert (room.begin(), page.begin(), first.base() - 1);
        return;
    }

    // A page of older messages that does not reach the room's first message lies before it,
    // unless it overlaps what the room holds: only the messages the room lacks go in front.
    // An update page without the first message carries only the newest ones, which the
    // append above has taken already.
    if (updatePage)
        return;

    std::unordered_set<juce::int64> held;
    for (const auto& m : room)
        held.insert (m.GetId());

    std::vector<KVMessage> older;
    for (const auto& m : page)
        if (m.GetId() == 0 || held.insert (m.GetId()).second)
            older.push_back (m);

    room.insert (room.begin(), older.begin(), older.end());
}
