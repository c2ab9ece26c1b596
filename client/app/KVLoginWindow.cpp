#include "client/app/KVLoginWindow.h"

#include "client/model/UserInfoManager.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/PasswordManager.h"

#include <utility>

KVLoginWindow::KVLoginWindow()
    : juce::DocumentWindow ("Korvanthell ZOR", juce::Colours::white, juce::DocumentWindow::allButtons),
      form (std::make_unique<KVLoginWindowContentComponent>()),
      activeProtocol (KVLoginManager::getInstance())
{
    setLookAndFeel (&lookAndFeel);
    setUsingNativeTitleBar (false);
    setTitleBarHeight (16);
    setTitleBarTextCentred (true);

    form->addMouseListener (this, false);
    form->addKeyListener (this);
    form->getUserNameEditor().addKeyListener (this);
    form->getPasswordEditor().addKeyListener (this);
    form->setSubmitButtonListener (this);

    setContentNonOwned (form.get(), true);

    onScreenLimits.setMinimumOnscreenAmounts (0xffff, 0xffff, 0xffff, 0xffff);
    centreWithSize (getWidth(), getHeight());
    setVisible (false);
    setDropShadowEnabled (true);
    setAlwaysOnTop (true);
    setConstrainer (&onScreenLimits);
}

KVLoginWindow::~KVLoginWindow()
{
    form->setSubmitButtonListener (nullptr);
    form->getUserNameEditor().removeKeyListener (this);
    form->getPasswordEditor().removeKeyListener (this);
    form->removeKeyListener (this);
    form->removeMouseListener (this);
    clearContentComponent();
    setConstrainer (nullptr);
    setLookAndFeel (nullptr);
}

void KVLoginWindow::setLoginProtocol (KVLoginProtocol* protocol)
{
    activeProtocol = protocol;
}

void KVLoginWindow::setVisible (bool shouldBeVisible)
{
    if (shouldBeVisible && ! isOnDesktop())
        addToDesktop();
    juce::DocumentWindow::setVisible (shouldBeVisible);
}

void KVLoginWindow::closeButtonPressed()
{
    // While the service is asked, closing cancels the sign-in: the call is abandoned and the
    // form comes back as it was, without asking to quit.
    if (confirmOnClose && loginTask.isRunning())
    {
        cancelled = true;
        loginTask.cancel();
        return;
    }

    if (! confirmOnClose)
    {
        exitModalState (0);
        setVisible (false);
        return;
    }

    const int answer = KVAlertPresenter::get().ask (juce::MessageBoxIconType::QuestionIcon, "Close application",
                                                    "Do you really wanna close the application?", { "OK", "Cancel" });
    if (answer == 0)
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
}

bool KVLoginWindow::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    if (key == juce::KeyPress::escapeKey)
    {
        closeButtonPressed();
        return true;
    }

    if (key == juce::KeyPress::returnKey)
    {
        if (origin == &form->getUserNameEditor())
        {
            form->getPasswordEditor().grabKeyboardFocus();
            return true;
        }

        if (origin == &form->getPasswordEditor())
        {
            form->submit();
            return true;
        }
    }

    return false;
}

void KVLoginWindow::buttonClicked (juce::Button* button)
{
    if (button->getComponentID() != "submitButton" || button->getButtonText() != "Sign in")
        return;

    // One check at a time: a second press while the worker runs is ignored.
    if (isChecking() || activeProtocol == nullptr || ! activeProtocol->preLogin (nullptr))
        return;

    const auto user = form->getUserNameEditor().getText().toStdString();
    const auto password = form->getPasswordEditor().getText().toStdString();

    checking = true;
    cancelled = false;
    form->getSubmitButton().setEnabled (false);
    form->setAnimationEnabled (true);
    form->setInputTextEnabled (false);

    loginTask.runTask ([user, password] { return UserInfoManager::getInstance()->TryLogIn (user, password); },
                       [this, user, password] (bool accepted) { checkFinished (accepted, user, password); });
}

void KVLoginWindow::checkFinished (bool accepted, const std::string& user, const std::string& password)
{
    checking = false;
    form->getSubmitButton().setEnabled (true);
    form->setAnimationEnabled (false);
    form->setInputTextEnabled (true);

    // A cancelled check ends quietly: the person asked for it.
    if (std::exchange (cancelled, false))
        return;

    if (! accepted)
    {
        KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Login failed", "Failed to login user");
        return;
    }

    // Only a login the server confirmed is stored: an offline login (the server could not be
    // reached) proves nothing about the password.
    if (UserInfoManager::getInstance()->IsOnlineMode())
        PasswordManager::AddPassword (PasswordManager::clientService(), juce::String::fromUTF8 (user.c_str()),
                                      juce::String::fromUTF8 (password.c_str()));

    // The credentials were just checked: the protocol completes the login without asking
    // the service again.
    if (activeProtocol != nullptr && activeProtocol->loginChecked (user, password) && activeProtocol->postLogin (nullptr))
    {
        confirmOnClose = false;
        closeButtonPressed();
        confirmOnClose = true;
        // The launch window takes over. A window on the desktop, hidden or not, wakes the
        // program at the display's rate for as long as it is there.
        if (! isVisible())
            removeFromDesktop();
    }
}

void KVLoginWindow::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == form.get())
        windowMover.startDraggingComponent (this, e.getEventRelativeTo (this));
    else
        juce::DocumentWindow::mouseDown (e);
}

void KVLoginWindow::mouseDrag (const juce::MouseEvent& e)
{
    if (e.eventComponent != form.get())
        juce::DocumentWindow::mouseDrag (e);
    else if (e.mouseWasDraggedSinceMouseDown())
        windowMover.dragComponent (this, e.getEventRelativeTo (this), &onScreenLimits);
}
