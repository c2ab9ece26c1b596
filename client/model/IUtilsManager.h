#pragma once

#include "client/model/records/KVCountry.h"
#include "client/model/records/KVSkill.h"
#include "client/model/records/KVSoftware.h"
#include "client/model/records/KVStyle.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

class KVNotification;

/**
    The reference-data manager as the rest of the client sees it: the server's reference lists,
    the notification list with its read marking, and the rating stars. Its broadcaster carries
    "Notifications" and the loaders' "STYLES_ARE_LOADED", "SKILLS_ARE_LOADED" and
    "SoftwaresAreLoaded".
*/
class IUtilsManager : public juce::ActionBroadcaster
{
public:
    ~IUtilsManager() override = default;

    static IUtilsManager* getManager();

    virtual std::vector<KVSkill> getSkills() = 0;
    virtual std::vector<KVStyle> getStyles() = 0;
    virtual std::vector<KVSoftware> getSoftware() = 0;
    virtual std::vector<KVCountry> getCountries() = 0;
    virtual void getNotifications() = 0;
    /** The list itself; walk it under getNotificationsLock(). */
    virtual juce::OwnedArray<KVNotification>& accessNotifications() = 0;
    virtual void markRead (KVNotification* notification) = 0;
    virtual void markAllRead() = 0;
    virtual bool isMarkingRead() = 0;
    virtual juce::Image& GetActiveStarImage() = 0;
    virtual juce::Image& GetInactiveStarImage() = 0;
};
