#pragma once

#include "client/app/KVLoginWindowContentComponent.h"
#include "client/net/AsyncTask.h"
#include "client/net/KVLoginProtocol.h"
#include "client/ui/kit/skins/KVDialogLookAndFeels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

/**
    The login window, shown at start-up when no stored login succeeded. It checks the user
    name and password on a worker thread; after the server confirmed them it stores them in
    the keyring and hands them to its login protocol (the application object), and closes when
    the protocol is done. A failed check shows "Login failed" and keeps the window.

    The stored login at start runs the same way (signInWithStoredLogin): the form shows the
    stored name with its spinner turning while the service is asked, so the message thread
    never waits for the service, however slowly it answers.

    Closing it while a check runs cancels the check (its call is abandoned at once, the form
    comes back, nothing is said); otherwise closing asks whether to quit the client. Deleting it
    abandons a check in progress and waits for it, so a completion never reaches a deleted
    window.
*/
class KVLoginWindow : public juce::DocumentWindow,
                      public juce::KeyListener,
                      public juce::Button::Listener
{
public:
    KVLoginWindow();
    ~KVLoginWindow() override;

    void setLoginProtocol (KVLoginProtocol* protocol);
    KVLoginProtocol* getLoginProtocol() const  { return activeProtocol; }

    /** The same as pressing the close button. */
    void close()  { closeButtonPressed(); }

    KVLoginWindowContentComponent& getForm()   { return *form; }
    /** Whether a check is running on the worker. */
    bool isChecking() const                     { return (loginTask != nullptr && loginTask->isRunning()) || checking; }

    /** Checks the stored login on the worker as a typed sign-in is checked, the stored name in
        the form and the spinner turning. Signed in (online, or offline where the service
        cannot be reached), the protocol completes the login and the window goes; refused, the
        window is shown with the stored name for the person to sign in; cancelled by closing
        the window, nobody is signed in. The stored password is neither shown nor stored again.
        whenDone hears, last of all, whether the user was signed in. */
    void signInWithStoredLogin (const std::string& user, const std::string& password,
                                std::function<void (bool signedIn)> whenDone);

    /** Abandons a running check and waits for its worker to end; no check starts afterwards.
        For the client's quit, before the services the check uses go. */
    void stopChecking();

    void closeButtonPressed() override;
    /** Shown, it is on the desktop again if a sign-in took it off. */
    void setVisible (bool shouldBeVisible) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    using juce::DocumentWindow::keyPressed;
    void buttonClicked (juce::Button*) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    /** Starts the check on the worker, the form waiting with its spinner turning. */
    bool startCheck (const std::string& user, const std::string& password, bool storedLogin);
    void checkFinished (bool accepted, const std::string& user, const std::string& password, bool storedLogin);
    /** Hands checked credentials to the protocol and closes the window; false when the
        protocol does not complete the login. */
    bool completeLogin (const std::string& user, const std::string& password, bool storedLogin);

    bool confirmOnClose = true;
    juce::ComponentDragger windowMover;
    juce::ComponentBoundsConstrainer onScreenLimits;
    std::unique_ptr<KVLoginWindowContentComponent> form;
    KVLoginWindowLookAndFeel lookAndFeel;   // the flat "Sign in" button and the window's own title bar
    KVLoginProtocol* activeProtocol = nullptr;
    bool checking = false;
    bool cancelled = false;   // the running check was cancelled by the person
    std::function<void (bool)> storedLoginDone;
    std::unique_ptr<AsyncTask> loginTask = std::make_unique<AsyncTask>();   // null once stopped for good

    JUCE_DECLARE_NON_COPYABLE (KVLoginWindow)
};
