/*
 * Collects a sentence for each unreadable name a folder walk reports, under one lock, and shows
 * them as one capped notice.
 */
#include "client/library/UnreadableNames.h"

#include "platform/KVNotificationCenter.h"
#include "platform/KVUtf8.h"

const juce::String UnreadableNames::title ("Some files were not added");

void UnreadableNames::listenTo (KVFolderWalk::Options& options)
{
    // The callback keeps this object's address, so the collection must outlive every walk using
    // these options.
    options.onUnreadableName = [this] (const juce::String& folder, const std::string& rawName, bool) { add (folder, rawName); };
}

void UnreadableNames::add (const juce::String& folder, const std::string& rawName)
{
    std::lock_guard<std::mutex> guard (lock);
    found.addIfNotAlreadyThere (KVUtf8::unreadableName (folder, rawName));
}

juce::StringArray UnreadableNames::sentences() const
{
    std::lock_guard<std::mutex> guard (lock);
    return found;
}

void UnreadableNames::tell() const
{
    // Works on a copy, so the lock is not held while the notice is shown.
    const auto all = sentences();
    if (all.isEmpty())
        return;

    juce::StringArray listed;
    for (int i = 0; i < juce::jmin (all.size(), mostListed); ++i)
        listed.add (all[i]);
    // With 13 sentences, ten are listed and "and 3 more" follows.
    if (all.size() > mostListed)
        listed.add ("and " + juce::String (all.size() - mostListed) + " more");

    KVNotificationCenter::displayMessage (title, listed.joinIntoString ("\n"), {}, 0);
}
