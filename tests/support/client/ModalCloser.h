#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kvtest
{
    /** Waits on the message thread for the next modal component, tells what it was (by the
        namer, or its name) and closes it. Call it before whatever opens the modal loop. */
    inline std::shared_ptr<juce::String> closeNextModal (std::function<juce::String (juce::Component&)> namer = {})
    {
        auto seen = std::make_shared<juce::String>();
        auto attempt = std::make_shared<std::function<void()>>();
        *attempt = [seen, attempt, namer]
        {
            if (auto* modal = juce::Component::getCurrentlyModalComponent())
            {
                const auto name = namer != nullptr ? namer (*modal) : juce::String();
                *seen = name.isNotEmpty() ? name : modal->getName();
                modal->exitModalState (0);
                *attempt = nullptr;
                return;
            }
            juce::Timer::callAfterDelay (10, [attempt] { if (*attempt) (*attempt)(); });
        };
        juce::MessageManager::callAsync ([attempt] { if (*attempt) (*attempt)(); });
        return seen;
    }
}
