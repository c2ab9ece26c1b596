#include "client/net/KVAlertPresenter.h"

#include "client/app/KVPointerPoll.h"

#include <atomic>
#include <memory>

namespace
{
    /** Every box ends here. The person's pointer in the box started the framework's look at
        the pointer again; with the box gone it is stopped (it starts again with the next press
        or move in a window of the client's), or a client closed to its icon would go on waking
        for it. */
    void boxEnded()
    {
        KVPointerPoll::stopOnceSettled();
    }

    class WindowPresenter : public KVAlertPresenter
    {
    public:
        void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) override
        {
            juce::MessageManager::callAsync ([icon, title, text]
            {
                juce::AlertWindow::showMessageBoxAsync (icon, title, text, {}, nullptr,
                                                        juce::ModalCallbackFunction::create ([] (int) { boxEnded(); }));
            });
        }
    };

    WindowPresenter windowPresenter;
    std::atomic<KVAlertPresenter*> installed { nullptr };
}

void KVAlertPresenter::showAddress (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                                    const juce::String& address)
{
    juce::MessageManager::callAsync ([icon, title, text, address]
    {
        auto* box = new juce::AlertWindow (title, text, icon);
        box->addTextEditor ("address", address);
        if (auto* field = box->getTextEditor ("address"))
        {
            field->setReadOnly (true);
            field->setCaretVisible (true);
            field->selectAll();
        }
        box->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
        box->enterModalState (true, juce::ModalCallbackFunction::create ([] (int) { boxEnded(); }), true);
    });
}

int KVAlertPresenter::ask (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                           const juce::StringArray& buttons)
{
    struct Answer
    {
        juce::WaitableEvent given;
        std::atomic<int> button { -1 };
    };

    auto answer = std::make_shared<Answer>();

    auto show = [icon, title, text, buttons, answer]
    {
        auto* box = new juce::AlertWindow (title, text, icon);

        // The escape key dismisses the box: that is no answer (-1).
        for (int i = 0; i < buttons.size(); ++i)
            box->addButton (buttons[i], i + 1, i == 0 ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress());

        box->enterModalState (true, juce::ModalCallbackFunction::create ([answer] (int result)
        {
            answer->button = result - 1;
            answer->given.signal();
            boxEnded();
        }), true);
    };

    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        show();

        // The message thread runs the box's own loop until it is answered.
        while (! answer->given.wait (0))
            if (! juce::MessageManager::getInstance()->runDispatchLoopUntil (20))
                break;

        return answer->button;
    }

    juce::MessageManager::callAsync (show);

    // A worker that is told to stop gives the question up rather than keep its owner waiting.
    while (! answer->given.wait (50))
        if (juce::Thread::currentThreadShouldExit())
            return -1;

    return answer->button;
}

KVAlertPresenter& KVAlertPresenter::get()
{
    if (auto* presenter = installed.load())
        return *presenter;

    return windowPresenter;
}

void KVAlertPresenter::warn (const juce::String& title, const juce::String& text)
{
    get().showMessage (juce::MessageBoxIconType::WarningIcon, title, text);
}

void KVAlertPresenter::install (KVAlertPresenter* presenter)
{
    installed.store (presenter);
}
