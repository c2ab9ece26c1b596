#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The three star images the rating displays of the preset library share: a lit star
    (12 x 11), an unlit star (20 x 18) and a grey unlit star (12 x 11). Made once, on the first
    call from any thread, and kept until deleteInstance() (the plug-in calls it when the host
    releases it, before unloading it).
*/
class KVUtilsManager
{
public:
    /** The holder; null only when asked from inside its own construction. */
    static KVUtilsManager* getInstance();

    const juce::Image& GetActiveStarImage() const noexcept        { return activeStarImage; }
    const juce::Image& GetInactiveStarImage() const noexcept      { return inactiveStarImage; }
    const juce::Image& GetInactiveStarGreyImage() const noexcept  { return inactiveStarGreyImage; }

    /** How many holders were ever built (one). */
    static int getNumberOfHoldersBuilt() noexcept;

    /** Deletes the holder; a later getInstance() makes another. */
    static void deleteInstance();

private:
    KVUtilsManager();

    juce::Image activeStarImage, inactiveStarImage, inactiveStarGreyImage;
};
