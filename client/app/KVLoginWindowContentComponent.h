#pragma once

#include "client/ui/kit/LoadingAnimating.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

/**
    The login form: logo, title and version, the activity indicator, the user-name and
    password fields, the "Sign in" button (whose listener is the window) and the "Sign up"
    link to the service's registration page.

    It also signs in through a SoundCloud account: SoundCloud's connect page opens in a web
    view of its own; its redirect is turned into the service account's name and password,
    which go into the fields before the form is submitted as if typed. The button that opens
    it is kept hidden.
*/
class KVLoginWindowContentComponent : public juce::Component,
                                      public juce::Button::Listener,
                                      public juce::TextEditor::Listener
{
public:
    KVLoginWindowContentComponent();
    ~KVLoginWindowContentComponent() override;

    void setSubmitButtonListener (juce::Button::Listener* listener);
    /** What a click on "Sign in" does, told to the submit listener at once. The button does not
        flash: the window closes when the sign-in succeeds, and a flash that is never painted
        would keep the button's timer waking the program ten times a second. */
    void submit();
    void setAnimationEnabled (bool enabled);
    void setInputTextEnabled (bool enabled);

    juce::TextEditor& getUserNameEditor()   { return loginTextEditor; }
    juce::TextEditor& getPasswordEditor()   { return passwordTextEditor; }
    juce::TextButton& getSubmitButton()     { return submitButton; }
    juce::TextButton& getSignUpButton()     { return changeViewButton; }
    LoadingAnimating& getActivityIndicator() { return activity; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Opens a web page; the registration link goes through it (tests replace it). */
    static std::function<void (const juce::String&)> pageOpener;

    /** The page of SoundCloud's connect flow, a window of its own while it is open. */
    class SouncloudLoginComponent : public juce::WebBrowserComponent
    {
    public:
        explicit SouncloudLoginComponent (KVLoginWindowContentComponent& form);

        bool pageAboutToLoad (const juce::String& url) override;
        void userTriedToCloseWindow() override;

    private:
        KVLoginWindowContentComponent& form;
    };

    juce::TextButton& getSoundCloudButton()  { return soundcloudButton; }

    /** Opens SoundCloud's connect page as a modal window (replacing an earlier page). */
    void openSoundCloudSignIn();

    /** What the page does with an address it is about to load: the client's own address ends
        the flow (the form is submitted, "Login error" is shown, or the page just closes).
        Always lets the navigation go on. */
    bool handleSoundCloudAddress (const juce::String& url);

    /** Navigates the page away, ends its modal state and takes it off the desktop. */
    void closeSoundCloudPage();

private:
    juce::Image logo;
    juce::Label titleLabel, versionLabel;
    LoadingAnimating activity;
    juce::TextEditor loginTextEditor, passwordTextEditor;
    juce::TextButton submitButton, changeViewButton, soundcloudButton;
    juce::Button::Listener* submitListener = nullptr;
    std::unique_ptr<SouncloudLoginComponent> signInPage;

    JUCE_DECLARE_NON_COPYABLE (KVLoginWindowContentComponent)
};
