#pragma once

#include "client/app/KVLoginWindowContentComponent.h"
#include "client/net/AsyncTask.h"
#include "client/net/KVLoginProtocol.h"
#include "client/ui/kit/skins/KVDialogLookAndFeels.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The login window, shown at start-up when no stored login succeeded. It checks the user
    name and password on a worker thread; after the server confirmed them it stores them in
    the keyring and hands them to its login protocol (the application object), and closes when
    the protocol is done. A failed check shows "Login failed" and keeps the window.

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
    bool isChecking() const                     { return loginTask.isRunning() || checking; }

    void closeButtonPressed() override;
    /** Shown, it is on the desktop again if a sign-in took it off. */
    void setVisible (bool shouldBeVisible) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    using juce::DocumentWindow::keyPressed;
    void buttonClicked (juce::Button*) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    void checkFinished (bool accepted, const std::string& user, const std::string& password);

    bool confirmOnClose = true;
    juce::ComponentDragger windowMover;
    juce::ComponentBoundsConstrainer onScreenLimits;
    std::unique_ptr<KVLoginWindowContentComponent> form;
    KVLoginWindowLookAndFeel lookAndFeel;   // the flat "Sign in" button and the window's own title bar
    KVLoginProtocol* activeProtocol = nullptr;
    bool checking = false;
    bool cancelled = false;   // the running check was cancelled by the person
    AsyncTask loginTask;

    JUCE_DECLARE_NON_COPYABLE (KVLoginWindow)
};
