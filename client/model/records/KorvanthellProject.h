#pragma once

#include "common/preview/KVPrelistenEntity.h"
#include "client/library/KVThumbnailInterface.h"
#include "client/model/records/KVBranch.h"

#include <utility>
#include <vector>

class KVUser;

/**
    A cloud project of the service: its descriptive fields, owner, chat room, branches and
    contributors. The picture is the thumbnail base's, the mixdown preview the preview base's.
*/
class KorvanthellProject : public KVThumbnailInterface,
                           public KVPrelistenEntity
{
public:
    using Contributors = std::vector<std::pair<KVUser*, juce::String>>;

    /** Who asks the server for a project's contributor list and stores it in the record with
        setContributors: the project service, which installs itself while it exists. */
    class ContributorsSource
    {
    public:
        virtual ~ContributorsSource() = default;
        /** True when the list was stored; false when the request failed. */
        virtual bool updateProjectContributors (KorvanthellProject* project, bool lockMessageThread) = 0;
    };

    /** Installs the source (null: none, and then nothing is asked for). */
    static void setContributorsSource (ContributorsSource* source);

    explicit KorvanthellProject (juce::var& object);
    KorvanthellProject (int id, juce::String name);
    /** The project of a single project file's backup. */
    KorvanthellProject (const juce::String& name, long softwareId);
    KorvanthellProject (const KorvanthellProject&) = default;
    KorvanthellProject& operator= (const KorvanthellProject&) = default;
    ~KorvanthellProject() override;

    /** Re-reads the descriptive fields from a detail reply; id, name, branches and
        contributors stay. */
    void fillResults (juce::var& object);

    int getUuid() const                             { return id; }
    void setID (long long value)                    { id = (int) value; }
    juce::String getName() const                    { return name; }
    juce::int64 getOwnerID() const                  { return ownerId; }
    /** The owner's record from the user cache; never null. */
    KVUser* getOwner() const;

    std::vector<KVBranch>& getBranches()            { return branches; }
    const std::vector<KVBranch>& getBranches() const { return branches; }
    /** Replaces the branch with the same id in place, or appends the branch. */
    void addBranch (KVBranch branch);

    void setContributors (const Contributors& list);
    /** The contributors; with fetch, an unloaded list is first asked for, blocking the
        calling thread for the request. A failed request leaves the list unloaded, so the next
        call with fetch asks again. */
    Contributors& getContributors (bool fetch);
    bool getContributorsWereLoaded() const          { return contributorsLoaded; }

    juce::Time getCreationTime() const              { return created; }
    juce::Time getChangeTime() const                { return changed; }
    juce::String getTitle() const                   { return title; }
    juce::String getDescription() const             { return description; }
    juce::String getVideoURL() const                { return videoUrl; }
    juce::String getKey() const                     { return key; }
    juce::int64 getChatRoomID() const               { return roomId; }
    juce::uint16 getRating() const                  { return rating; }

    // Plain data that the new-project wizard writes directly.
    int openSounds = 0;
    int active = 0;
    int type = 0;
    int closed = 0;
    juce::String title;
    juce::String description;
    juce::String videoUrl;
    int language = 0;
    int softwareId = 0;
    juce::String key;
    int tempo = 0;

    // What the new-project wizard adds for the creation of a project on the server.
    bool commercial = false;
    bool terms = false;
    bool shared = false;
    std::vector<juce::int64> talentIds;
    std::vector<juce::int64> styleIds;
    std::vector<juce::int64> invitedUserIds;
    juce::int64 budgetHigh = 0;
    juce::int64 budgetLow = 0;

private:
    int id = 0;
    juce::int64 ownerId = 0;
    juce::String name;
    juce::Time created;
    juce::Time changed;
    std::vector<KVBranch> branches;
    juce::int64 roomId = 0;
    Contributors contributors;
    bool contributorsLoaded = false;
    juce::uint16 rating = 0;
};
