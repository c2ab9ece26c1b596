#include "client/app/KVLoginWindow.h"

#include "client/model/UserInfoManager.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/PasswordManager.h"
#include "platform/KVUtf8.h"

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
    if (confirmOnClose && loginTask != nullptr && loginTask->isRunning())
    {
        cancelled = true;
        loginTask->cancel();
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

    startCheck (form->getUserNameEditor().getText().toStdString(), form->getPasswordEditor().getText().toStdString(), false);
}

void KVLoginWindow::signInWithStoredLogin (const std::string& user, const std::string& password,
                                           std::function<void (bool)> whenDone)
{
    // The stored name is shown as the one being signed in; the password stays out of the form.
    form->getUserNameEditor().setText (KVUtf8::text (user), false);
    form->getPasswordEditor().clear();

    storedLoginDone = std::move (whenDone);
    if (! startCheck (user, password, true))
        checkFinished (false, user, password, true);
}

bool KVLoginWindow::startCheck (const std::string& user, const std::string& password, bool storedLogin)
{
    // One check at a time: a second press while the worker runs is ignored.
    if (loginTask == nullptr || isChecking() || activeProtocol == nullptr || ! activeProtocol->preLogin (nullptr))
        return false;

    checking = true;
    cancelled = false;
    form->getSubmitButton().setEnabled (false);
    form->setAnimationEnabled (true);
    form->setInputTextEnabled (false);

    loginTask->runTask ([user, password]
                        {
                            auto* users = UserInfoManager::getInstance();
                            return users != nullptr && users->TryLogIn (user, password);
                        },
                        [this, user, password, storedLogin] (bool accepted) { checkFinished (accepted, user, password, storedLogin); });
    return true;
}

void KVLoginWindow::stopChecking()
{
    // Told to exit, the worker abandons its call; it is waited for, and a completion it has
    // not delivered yet is dropped.
    loginTask.reset();
    checking = false;
    cancelled = false;
    storedLoginDone = nullptr;
}

void KVLoginWindow::checkFinished (bool accepted, const std::string& user, const std::string& password, bool storedLogin)
{
    checking = false;
    form->getSubmitButton().setEnabled (true);
    form->setAnimationEnabled (false);
    form->setInputTextEnabled (true);

    auto whenDone = storedLogin ? std::exchange (storedLoginDone, nullptr) : std::function<void (bool)>();
    const bool wasCancelled = std::exchange (cancelled, false);

    if (! wasCancelled && ! accepted && ! storedLogin)
        KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Login failed", "Failed to login user");

    const bool signedIn = ! wasCancelled && accepted && completeLogin (user, password, storedLogin);

    // A stored login that no longer holds leaves the window to the person, the stored name in
    // place. A cancelled check ends quietly, and so does a refused stored one: nobody typed it.
    if (storedLogin && ! signedIn && ! isVisible())
    {
        setVisible (true);
        toFront (true);
    }

    if (whenDone != nullptr)
        whenDone (signedIn);
}

bool KVLoginWindow::completeLogin (const std::string& user, const std::string& password, bool storedLogin)
{
    // Only a login the server confirmed is stored: an offline login (the server could not be
    // reached) proves nothing about the password. A stored login is in the keyring already.
    if (! storedLogin && UserInfoManager::getInstance()->IsOnlineMode())
        PasswordManager::AddPassword (PasswordManager::clientService(), KVUtf8::text (user), KVUtf8::text (password));

    // The credentials were just checked: the protocol completes the login without asking
    // the service again.
    if (activeProtocol == nullptr || ! activeProtocol->loginChecked (user, password) || ! activeProtocol->postLogin (nullptr))
        return false;

    confirmOnClose = false;
    closeButtonPressed();
    confirmOnClose = true;
    // The launch window takes over. A window on the desktop, hidden or not, wakes the
    // program at the display's rate for as long as it is there.
    if (! isVisible())
        removeFromDesktop();
    return true;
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
