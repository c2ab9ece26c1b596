/*
 * Turns the server's user object into plain fields and treats the storage figures apart from them,
 * because a poller may write those as well. While the record has a poller, the figures are read
 * and written through it; without one, the field is used directly. Copies share the poller but
 * hold figures of their own, so assignment and destruction make the poller forget this record's
 * address first.
 */
#include "client/model/records/KVUser.h"

#include "client/model/KVJson.h"
#include "platform/KVUtf8.h"

KVUser::KVUser (const juce::var& object, bool)
{
    updateWithNewVarObj (object);
}

// The poller is still null here, so the assignment has nothing to forget and just takes over the
// source's poller.
KVUser::KVUser (const KVUser& other) : KVThumbnailInterface (other)
{
    *this = other;
}

KVUser& KVUser::operator= (const KVUser& other)
{
    if (this == &other)
        return *this;

    KVThumbnailInterface::operator= (other);

    id = other.id;
    nick = other.nick;
    firstName = other.firstName;
    lastName = other.lastName;
    country = other.country;
    availableCollaborators = other.availableCollaborators;
    city = other.city;
    gender = other.gender;
    about = other.about;
    rating = other.rating;
    hourlyRateLow = other.hourlyRateLow;
    hourlyRateHigh = other.hourlyRateHigh;
    skills = other.skills;
    styles = other.styles;
    softwares = other.softwares;
    portfolio = other.portfolio;
    membership = other.membership;
    online = other.online;
    permissions = other.permissions;

    // The old poller may know this record's address from an earlier request and must forget it
    // before the pointer changes. When both records already share one poller, nothing is
    // forgotten.
    if (poller != other.poller)
    {
        if (poller != nullptr)
            poller->forget (&storage);
        poller = other.poller;
    }

    // Comes after the switch, so the write goes through the poller that this record now shares
    // with the source.
    setStorage (other.getUserStorageInfo());

    return *this;
}

KVUser::~KVUser()
{
    // A run that writes into this record's figures finishes before the record goes; the
    // poller itself lives on for the copies that share it.
    if (poller != nullptr)
        poller->forget (&storage);
}

void KVUser::updateWithNewVarObj (const juce::var& object, bool)
{
    id = KVJson::largeInteger (object, "id");
    permissions = KVJson::integer (object, "permissions");
    nick = KVJson::utf8 (object, "user");
    firstName = KVJson::utf8 (object, "firstname");
    lastName = KVJson::utf8 (object, "lastname");
    city = KVJson::utf8 (object, "city");
    country = KVJson::largeInteger (object, "country");
    availableCollaborators = KVJson::largeInteger (object, "available_collaborators");

    // The 2 stays when the text is empty or starts with another character. The test is
    // case-sensitive: "Female" gives 1, "female" gives 2.
    gender = 2;
    const auto genderText = KVJson::text (object, "gender");
    if (genderText.isNotEmpty())
    {
        if (genderText[0] == 'F')
            gender = 1;
        else if (genderText[0] == 'M')
            gender = 0;
    }

    about = KVJson::utf8 (object, "about");

    // The four marks count as whole numbers: "4.5" counts 4.
    int marks = 0;
    for (auto* key : { "rating_meeting_deadlines", "rating_musical_skill", "rating_pq_ratio", "rating_sound_qa" })
        marks += KVJson::text (object, key).getIntValue();
    // The divisor is four whatever the marks hold: 5, 4, 4 and 4 add up to 17 and give 4.25.
    rating = (float) marks * 0.25f;

    online = KVJson::truth (object, "online");

    // The loops below only append, so without clearing, a second update would double the entries.
    // A key that yields no list leaves its vector empty.
    skills.clear();
    styles.clear();
    softwares.clear();
    portfolio.clear();

    if (auto* list = KVJson::elements (KVJson::value (object, "skills")))
        for (const auto& element : *list)
            skills.emplace_back (element);

    if (auto* list = KVJson::elements (KVJson::value (object, "styles")))
        for (const auto& element : *list)
            styles.emplace_back (element);

    if (auto* list = KVJson::elements (KVJson::value (object, "software")))
        for (const auto& element : *list)
            softwares.emplace_back (element);

    if (auto* list = KVJson::elements (KVJson::value (object, "portfolio")))
        for (const auto& element : *list)
            portfolio.emplace_back (element);

    hourlyRateHigh = (float) KVJson::number (object, "hourly_rate_high");
    hourlyRateLow = (float) KVJson::number (object, "hourly_rate_low");
    thumbnailUrl = KVJson::text (object, "avatar");
    membership = KVJson::utf8 (object, "membership");

    // Goes through setStorage because a poller kept from before the update may be using the same
    // figures.
    setStorage (StorageUpdaterThread::figuresFrom (object));
}

void KVUser::setStorage (const UserStorageInfo& figures)
{
    if (poller != nullptr)
        poller->write (storage, figures);
    else
        storage = figures;
}

juce::int64 KVUser::getUsedStorage() const
{
    // One snapshot feeds the whole sum, so the total can't mix figures from before and after a
    // poller's write.
    const auto figures = getUserStorageInfo();
    return figures.usedUploads + figures.usedMediaLibrary + figures.usedProjects;
}

juce::int64 KVUser::getAviableStorage() const
{
    return getUserStorageInfo().availableStorage;
}

UserStorageInfo KVUser::getUserStorageInfo() const
{
    return poller != nullptr ? poller->read (storage) : storage;
}

juce::String KVUser::getDisplayName()
{
    auto result = KVUtf8::text (lastName);
    const auto first = KVUtf8::text (firstName);

    if (first.isNotEmpty())
    {
        if (result.isNotEmpty())
            result << " ";
        result << first;
    }

    return result.isEmpty() ? KVUtf8::text (nick) : result;
}

void KVUser::updateStorageInfo()
{
    // Created at the first request and then kept. Copies made earlier have no poller from this
    // record; copies made later share this one.
    if (poller == nullptr)
        poller = new StorageUpdaterThread();

    // The poller gets the field's address, not a copy, which is why the record has to call forget
    // before it goes.
    poller->request (&storage);
}
