#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

/**
    The three star images the rating displays of the preset library share: a lit star
    (12 x 11), an unlit star (20 x 18) and a grey unlit star (12 x 11). Made once, on the first
    call from any thread, and kept until the framework shuts down (in the plug-in, before the
    host unloads it).
*/
class KVUtilsManager : private juce::DeletedAtShutdown
{
public:
    /** The holder; null only when asked from inside its own construction. */
    static KVUtilsManager* getInstance();

    const juce::Image& GetActiveStarImage() const noexcept        { return activeStarImage; }
    const juce::Image& GetInactiveStarImage() const noexcept      { return inactiveStarImage; }
    const juce::Image& GetInactiveStarGreyImage() const noexcept  { return inactiveStarGreyImage; }

    /** How many holders were ever built (one). */
    static int getNumberOfHoldersBuilt() noexcept;

    ~KVUtilsManager() override;

private:
    KVUtilsManager();

    juce::Image activeStarImage, inactiveStarImage, inactiveStarGreyImage;
};
