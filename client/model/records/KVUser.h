#pragma once

#include "client/library/KVThumbnailInterface.h"
#include "client/model/records/KVPortfolio.h"
#include "client/model/records/KVSkill.h"
#include "client/model/records/KVSoftware.h"
#include "client/model/records/KVStyle.h"
#include "client/model/StorageUpdaterThread.h"

#include <string>
#include <vector>

/**
    One user of the service as the desktop client knows it: the logged-in user, a contact, or
    any other user a view asked for by id. Built from the server's user object; the avatar
    address is the thumbnail base's address.
*/
class KVUser : public KVThumbnailInterface
{
public:
    KVUser() = default;
    /** An empty record filled from the object; the flag has no effect. */
    explicit KVUser (const juce::var& object, bool = false);
    /** Copies every field; the copy shares the source's storage poller. */
    KVUser (const KVUser& other);
    KVUser& operator= (const KVUser& other);
    ~KVUser() override;

    /** Overwrites every field from the object: keys that are missing reset their field to the
        key's default. The loaded avatar and the poller are kept. */
    void updateWithNewVarObj (const juce::var& object, bool = false);

    juce::int64 GetId() const                    { return id; }
    std::string GetUserNik() const               { return nick; }
    std::string GetFirstName() const             { return firstName; }
    std::string GetLastName() const              { return lastName; }
    float GetRating() const                      { return rating; }
    std::vector<KVSkill> GetSkills() const       { return skills; }
    std::vector<KVStyle> GetStyles() const       { return styles; }
    const std::vector<KVSoftware>& GetSoftwares() const    { return softwares; }
    const std::vector<KVPortfolio>& GetPortfolio() const   { return portfolio; }
    bool GetOnline() const                       { return online; }
    int getPermissions() const                   { return permissions; }

    juce::int64 getCountry() const               { return country; }
    juce::int64 getAvailableCollaborators() const { return availableCollaborators; }
    std::string getCity() const                  { return city; }
    int getGender() const                        { return gender; }
    std::string getAbout() const                 { return about; }
    float getHourlyRateLow() const               { return hourlyRateLow; }
    float getHourlyRateHigh() const              { return hourlyRateHigh; }
    std::string getMembership() const            { return membership; }

    /** Used by uploads, the media library and projects (not the portfolio), in bytes. */
    juce::int64 getUsedStorage() const;
    juce::int64 getAviableStorage() const;
    UserStorageInfo getUserStorageInfo() const;

    /** The last name and the first name with a blank between; the nick when both are empty. */
    juce::String getDisplayName();

    /** Asks for fresh storage figures; "StorageInfoUpdated" follows on the user-data
        manager's broadcaster. */
    void updateStorageInfo();

    /** Whether the record shares a poller with another one (for the views' bookkeeping). */
    StorageUpdaterThread* getStoragePoller() const  { return poller.get(); }

private:
    void setStorage (const UserStorageInfo& figures);

    juce::int64 id = 0;
    std::string nick;
    std::string firstName;
    std::string lastName;
    juce::int64 country = 0;
    juce::int64 availableCollaborators = 0;
    std::string city;
    int gender = 2;
    std::string about;
    float rating = 0.0f;
    float hourlyRateLow = 0.0f;
    float hourlyRateHigh = 0.0f;
    std::vector<KVSkill> skills;
    std::vector<KVStyle> styles;
    std::vector<KVSoftware> softwares;
    std::vector<KVPortfolio> portfolio;
    std::string membership;
    bool online = false;
    UserStorageInfo storage;
    int permissions = 0;
    StorageUpdaterThread::Ptr poller;
};
