/*
 * Draws three star images once and hands them out through a lazily built shared object. The
 * pointer is atomic, so getInstance() takes no lock once the object exists, while building and
 * deleting it are serialised by singletonLock.
 */
#include "plugin/ui/kit/KVUtilsManager.h"

#include <atomic>
#include <mutex>

namespace
{
    std::atomic<KVUtilsManager*> singletonInstance { nullptr };
    std::recursive_mutex singletonLock;   // a call from inside the construction gets null, not a deadlock
    // Guarded by singletonLock. The recursive lock lets the building thread back in, so this flag
    // is what stops a second construction there.
    bool alreadyInside = false;
    std::atomic<int> built { 0 };

    /** A five-pointed star filling the image, filled or outlined in the colour. */
    juce::Image starImage (int width, int height, juce::Colour colour, bool filled)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        juce::Path star;
        const auto outer = juce::jmin (width, height) * 0.5f;
        // The lower points of a star reach less far than the top one, so its centre sits a little
        // low: 12 x 11 gives outer 5.5 and centre (6, 5.94).
        star.addStar ({ width * 0.5f, height * 0.5f + outer * 0.08f }, 5, outer * 0.42f, outer, 0.0f);
        g.setColour (colour);

        if (filled)
            g.fillPath (star);
        else
            g.strokePath (star, juce::PathStrokeType (1.0f));

        return image;
    }
}

KVUtilsManager* KVUtilsManager::getInstance()
{
    if (auto* instance = singletonInstance.load (std::memory_order_acquire))
        return instance;

    std::lock_guard<std::recursive_mutex> guard (singletonLock);

    if (singletonInstance.load() == nullptr && ! alreadyInside)
    {
        alreadyInside = true;
        auto* instance = new KVUtilsManager();
        alreadyInside = false;
        // Published after the constructor has finished, so a thread that loads the pointer with
        // acquire sees complete images.
        singletonInstance.store (instance, std::memory_order_release);
    }

    return singletonInstance.load();
}

int KVUtilsManager::getNumberOfHoldersBuilt() noexcept   { return built.load(); }

void KVUtilsManager::deleteInstance()
{
    std::lock_guard<std::recursive_mutex> guard (singletonLock);
    // Pointers and image references obtained earlier dangle from here on.
    delete singletonInstance.exchange (nullptr, std::memory_order_acq_rel);
}

KVUtilsManager::KVUtilsManager()
    : activeStarImage (starImage (12, 11, juce::Colour (255, 196, 0), true)),
      inactiveStarImage (starImage (20, 18, juce::Colour (216, 216, 217), false)),
      inactiveStarGreyImage (starImage (12, 11, juce::Colour (110, 110, 110), true))
{
    ++built;
}
