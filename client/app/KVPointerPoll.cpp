#include "client/app/KVPointerPoll.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    // The look is the desktop object's own timer, a base it keeps to itself. A cast in the
    // C form reaches a base class whatever its access, as the language defines it.
    juce::Timer& lookOfTheDesktop()
    {
        return (juce::Timer&) juce::Desktop::getInstance();
    }

    /** Waits once, for what putting a window away sets off to pass. */
    struct LaterStop : public juce::Timer,
                       public juce::DeletedAtShutdown
    {
        ~LaterStop() override { clearSingletonInstance(); }
        void timerCallback() override
        {
            stopTimer();
            KVPointerPoll::stopWhileNothingNeedsIt();
        }
        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (LaterStop)
    };

    JUCE_IMPLEMENT_SINGLETON (LaterStop)

    /** Long enough for the pointer's leaving of a window that went, a popup's fading and a
        last listener's going. */
    constexpr int settleMs = 1000;
}

void KVPointerPoll::stopWhileNothingNeedsIt()
{
    // The framework's menus are modal while they show.
    if (juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0
         || juce::Desktop::getInstance().getNumDraggingMouseSources() > 0)
        return;

    lookOfTheDesktop().stopTimer();
}

void KVPointerPoll::stopOnceSettled()
{
    LaterStop::getInstance()->startTimer (settleMs);
}

bool KVPointerPoll::isPolling()
{
    return lookOfTheDesktop().isTimerRunning();
}
