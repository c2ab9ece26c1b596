#pragma once

#include "client/ui/kit/LoadingAnimating.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The login form: logo, title and version, the activity indicator, the user-name and
    password fields, the "Sign in" button (whose listener is the window) and the "Sign up"
    link to the service's registration page.
*/
class KVLoginWindowContentComponent : public juce::Component,
                                      public juce::Button::Listener,
                                      public juce::TextEditor::Listener
{
public:
    KVLoginWindowContentComponent();
    ~KVLoginWindowContentComponent() override;

    void setSubmitButtonListener (juce::Button::Listener* listener);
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

private:
    juce::Image logo;
    juce::Label titleLabel, versionLabel;
    LoadingAnimating activity;
    juce::TextEditor loginTextEditor, passwordTextEditor;
    juce::TextButton submitButton, changeViewButton;
    juce::Button::Listener* submitListener = nullptr;

    JUCE_DECLARE_NON_COPYABLE (KVLoginWindowContentComponent)
};
