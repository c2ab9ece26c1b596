#pragma once

#include "client/library/KVThumbnailInterface.h"
#include "client/model/records/KVRecordMap.h"
#include "client/model/records/KVSkill.h"
#include "client/model/records/KVStyle.h"

#include <atomic>

/**
    One music program of the server's list: its name, icon and the patterns by which a file on
    disk is recognised as one of its projects.
*/
class KVSoftware : public KVThumbnailInterface
{
public:
    KVSoftware() = default;
    explicit KVSoftware (const juce::var& object);
    KVSoftware (long long id, juce::String name, juce::String patterns, juce::String ignored,
                juce::File executable, juce::String iconAddress);
    KVSoftware (const KVSoftware&) = default;
    KVSoftware& operator= (const KVSoftware&) = default;
    ~KVSoftware() override = default;

    long long GetId() const                       { return id; }
    juce::String GetName() const                  { return name; }
    juce::String GetPatterns() const              { return patterns; }
    juce::String GetIgnored() const               { return ignored; }
    const juce::StringArray& getPatternList() const { return patternList; }
    juce::String getExecutablePath() const        { return executable.getFullPathName(); }
    void setID (long long newId)                  { id = newId; }

    /** The local picture chosen for a program the user describes before the server knows
        it; empty for every program that came from the server. */
    juce::String getIconFile() const              { return iconFile; }
    void setIconFile (const juce::String& path)   { iconFile = path; }

    /** The id of the program whose pattern list holds the pattern (compared after
        lower-casing the pattern), narrowed to 32 bits; 0 when none does. */
    static int getIdByWildCard (const juce::String& pattern);

    /** The record of an id in global_softwares, or one shared empty record. */
    static KVSoftware& getSoftwareById (long id);

private:
    long long id = 0;
    juce::String name;
    juce::String patterns;
    juce::String ignored;
    juce::StringArray patternList;
    juce::File executable;
    juce::String iconFile;
};

/** The process-wide reference lists, filled by the loaders after the login. */
extern KVRecordMap<KVSkill, std::map> global_skills;
extern KVRecordMap<KVStyle, std::map> global_styles;
extern KVRecordMap<KVSoftware, std::unordered_map> global_softwares;

/** Set (release) once the matching map is complete; read with acquire. */
extern std::atomic<bool> skills_loaded;
extern std::atomic<bool> styles_loaded;
extern std::atomic<bool> softwares_loaded;
