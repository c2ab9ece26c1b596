#pragma once

// The logged-in user as the desktop link reports it, with the folders derived from the user
// record. The link client builds it; the plug-in manager keeps the current one.

#include <juce_core/juce_core.h>

struct UserInfo
{
    /** The id of no user (nobody has logged in through the link). */
    static constexpr int invalidUserId = -33;

    int id = invalidUserId;
    juce::String nick, password;
    juce::String userFolder, libraryMediaFolder;
    juce::String pluginPresetsFolder, channelPresetsFolder, kitsFolder, instrumentsFolder;
    bool mainUser = false;
};
