/*
 * Holds the process-wide skill, style and software maps with their loaded flags, and looks
 * software up in them by id or by file pattern. Records read from the server and records made from
 * separate values both keep the pattern text as well as its parsed list.
 */
#include "client/model/records/KVSoftware.h"

#include "client/model/KVJson.h"
#include "client/net/CommonHelpers.h"

KVRecordMap<KVSkill, std::map> global_skills;
KVRecordMap<KVStyle, std::map> global_styles;
KVRecordMap<KVSoftware, std::unordered_map> global_softwares;

std::atomic<bool> skills_loaded { false };
std::atomic<bool> styles_loaded { false };
std::atomic<bool> softwares_loaded { false };

KVSoftware::KVSoftware (const juce::var& object)
{
    id = KVJson::largeInteger (object, "id");
    name = KVJson::text (object, "name");
    thumbnailUrl = KVJson::text (object, "url");
    patterns = KVJson::text (object, "project_patterns");
    patternList = WEB::parseWildCards (patterns);
    ignored = KVJson::text (object, "ignored_patterns");
}

KVSoftware::KVSoftware (long long softwareId, juce::String softwareName, juce::String projectPatterns,
                        juce::String ignoredPatterns, juce::File executableFile, juce::String iconAddress)
    : id (softwareId),
      name (softwareName),
      patterns (projectPatterns),
      ignored (ignoredPatterns),
      patternList (WEB::parseWildCards (projectPatterns)),
      executable (executableFile)
{
    thumbnailUrl = iconAddress;
}

int KVSoftware::getIdByWildCard (const juce::String& pattern)
{
    // The lower-cased text is compared case-sensitively, so only a lower-case entry in a pattern
    // list can match.
    const auto wanted = pattern.toLowerCase();

    // The snapshot's pointers stay usable after the lock is released, because the map keeps
    // replaced records alive. If several programs share a pattern, the map's unspecified order
    // decides which one is found.
    for (const auto& entry : global_softwares.snapshot())
        if (entry.second->patternList.contains (wanted, false))
            return (int) entry.second->GetId();

    return 0;
}

KVSoftware& KVSoftware::getSoftwareById (long softwareId)
{
    if (auto* found = global_softwares.find (softwareId))
        return *found;

    // Unknown ids all share this one record, so a change made through the returned reference would
    // show for each of them.
    static KVSoftware none;
    return none;
}
