#include "client/net/KVAlertPresenter.h"

#include <atomic>

namespace
{
    class WindowPresenter : public KVAlertPresenter
    {
    public:
        void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) override
        {
            juce::MessageManager::callAsync ([icon, title, text]
            {
                juce::AlertWindow::showMessageBoxAsync (icon, title, text);
            });
        }
    };

    WindowPresenter windowPresenter;
    std::atomic<KVAlertPresenter*> installed { nullptr };
}

KVAlertPresenter& KVAlertPresenter::get()
{
    if (auto* presenter = installed.load())
        return *presenter;

    return windowPresenter;
}

void KVAlertPresenter::install (KVAlertPresenter* presenter)
{
    installed.store (presenter);
}
