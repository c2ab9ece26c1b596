/*
 * Keeps notices in arrival order, dropping the oldest past the limit, and tells listeners
 * synchronously of each arrival and of the first viewing after it.
 */
#include "client/comm/KVKeptNotices.h"

void KVKeptNotices::add (const juce::String& title, const juce::String& text)
{
    notices.push_back ({ ++lastNumber, title, text, juce::Time::getCurrentTime() });
    if (notices.size() > maxKept)
        notices.erase (notices.begin());

    unseen = true;
    listeners.call ([] (Listener& l) { l.keptNoticesChanged(); });
}

void KVKeptNotices::markSeen()
{
    if (! unseen)
        return;

    // Cleared before the call, so a listener that calls markSeen() again returns at once.
    unseen = false;
    listeners.call ([] (Listener& l) { l.keptNoticesChanged(); });
}
