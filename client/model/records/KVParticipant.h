#pragma once

#include <juce_core/juce_core.h>

/** One member of a chat room. Messages name their author by the participant id. */
class KVParticipant
{
public:
    explicit KVParticipant (const juce::var& object);

    juce::int64 GetId() const      { return id; }
    juce::int64 GetUserId() const  { return userId; }
    int GetRole() const            { return role; }
    int GetActive() const          { return active; }

private:
    juce::int64 id = 0;
    int userId = 0;
    int role = 0;
    int active = 0;
};
