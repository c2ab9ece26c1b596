/*
 * Builds, lays out and paints the sign-in form and runs the SoundCloud detour that fills it in.
 * Clicks split two ways: the sign-up and SoundCloud buttons report to the form itself, the submit
 * button to the one listener set from outside, which submit() also calls directly. In the
 * SoundCloud flow the page passes the address it is about to load to handleSoundCloudAddress,
 * which puts the resolved name and password into the fields and queues submit(), so both ways of
 * signing in end at the same listener.
 */
#include "client/app/KVLoginWindowContentComponent.h"

#include "client/app/soundcloud/KVSoundCloudSignIn.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/Web.h"
#include "client/projects/ProjectManager.h"
#include "client/ui/kit/KVAppColours.h"

namespace
{
    const juce::Colour COLOUR_FOOTER_BG (238, 238, 238);
    const juce::Colour COLOUR_CAPTIONS (136, 136, 136);
    // Colours the logo's disc as well as the link text.
    const juce::Colour COLOUR_HYPERLINKS (68, 180, 227);

    juce::Font captionsFont()
    {
        // Liberation Sans stands in for Arial.
        return juce::Font ("Liberation Sans", 12.0f, juce::Font::plain);
    }

    /** The product's mark, 71 x 71: a blue disc with a white "K". */
    juce::Image makeLogo()
    {
        juce::Image image (juce::Image::ARGB, 71, 71, true);
        juce::Graphics g (image);
        g.setColour (COLOUR_HYPERLINKS);
        // The half-pixel inset keeps the smoothed edge, 0.5 to 70.5, inside the 71-pixel image.
        g.fillEllipse (0.5f, 0.5f, 70.0f, 70.0f);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font ("Liberation Sans", 44.0f, juce::Font::bold));
        g.drawText ("K", 0, 0, 71, 71, juce::Justification::centred);
        return image;
    }

    // Called while the editor is still empty: a TextEditor applies its font and text colour to
    // text inserted afterwards.
    void styleEditor (juce::TextEditor& editor, const juce::String& emptyText)
    {
        editor.setIndents (11, 10);
        editor.setFont (juce::Font (15.0f, juce::Font::bold));
        editor.setColour (juce::TextEditor::textColourId, KVAppColours::LoginWindowTextEditorTextColour);
        editor.setColour (juce::TextEditor::backgroundColourId, KVAppColours::LoginWindowTextEditorBackgroundColour);
        editor.setColour (juce::TextEditor::highlightColourId, KVAppColours::LoginWindowTextEditorHighlight);
        // Focusing a field selects its content, so typing replaces a name that was filled in
        // beforehand.
        editor.setSelectAllWhenFocused (true);
        editor.setTextToShowWhenEmpty (emptyText, KVAppColours::LoginWindowTextEditorTextColour.brighter (0.4f));
    }
}

std::function<void (const juce::String&)> KVLoginWindowContentComponent::pageOpener = [] (const juce::String& address)
{
    ProjectManager::openWebPage (address);
};

KVLoginWindowContentComponent::KVLoginWindowContentComponent()
    : logo (makeLogo()),
      loginTextEditor ("loginTextEditor"),
      passwordTextEditor ("passwordTextEditor", (juce::juce_wchar) 0x2022),
      submitButton ("Sign in"),
      changeViewButton ("Sign up"),
      soundcloudButton ("SoundCloud")
{
    titleLabel.setComponentID ("titleLabel");
    titleLabel.setText ("Korvanthell ZOR", juce::dontSendNotification);
    titleLabel.setFont (titleLabel.getFont().boldened().withHeight (15.0f));
    titleLabel.setColour (juce::Label::textColourId, KVAppColours::LoginWindowTitleLaberTextColour);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setBorderSize ({});
    addAndMakeVisible (titleLabel);

    versionLabel.setComponentID ("versionLabel");
    versionLabel.setText ("v.0.5.0", juce::dontSendNotification);
    versionLabel.setFont (versionLabel.getFont().withHeight (10.0f));
    versionLabel.setColour (juce::Label::textColourId, KVAppColours::LoginWindowVersionLaberTextColour);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setBorderSize ({});
    addAndMakeVisible (versionLabel);

    addChildComponent (activity);

    loginTextEditor.setComponentID ("loginTextEditor");
    styleEditor (loginTextEditor, "Username");
    addAndMakeVisible (loginTextEditor);

    passwordTextEditor.setComponentID ("passwordTextEditor");
    styleEditor (passwordTextEditor, "Password");
    addAndMakeVisible (passwordTextEditor);

    // The login window compares this ID and the text "Sign in" before it starts a check, so
    // changing either here alone would make the button do nothing.
    submitButton.setComponentID ("submitButton");
    submitButton.setColour (juce::TextButton::textColourOffId, KVAppColours::LoginWindowTextButtonTextColour);
    submitButton.setColour (juce::TextButton::textColourOnId, KVAppColours::LoginWindowTextButtonTextColour);
    submitButton.setColour (juce::TextButton::buttonColourId, KVAppColours::LoginWindowTextButtonBackgroundColour);
    addAndMakeVisible (submitButton);

    changeViewButton.setComponentID ("changeViewButton");
    changeViewButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    changeViewButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    changeViewButton.setColour (juce::TextButton::textColourOffId, COLOUR_HYPERLINKS);
    changeViewButton.setColour (juce::TextButton::textColourOnId, COLOUR_HYPERLINKS);
    changeViewButton.addListener (this);
    addAndMakeVisible (changeViewButton);

    // The SoundCloud way in stays hidden; the flow behind it is complete.
    soundcloudButton.setComponentID ("soundcloudButton");
    soundcloudButton.addListener (this);
    addChildComponent (soundcloudButton);

    // Comes last because it triggers resized(), which measures the labels with the text and fonts
    // set above.
    setSize (250, 375);
}

// The page holds a reference to this form, so it is closed and deleted while the form's members
// still exist.
KVLoginWindowContentComponent::~KVLoginWindowContentComponent()
{
    changeViewButton.removeListener (this);
    soundcloudButton.removeListener (this);
    setSubmitButtonListener (nullptr);
    closeSoundCloudPage();
    signInPage.reset();
}

// Holds one listener at a time: the previous one is detached first, and null just detaches. The
// listener is not owned, so it must be cleared before it is deleted.
void KVLoginWindowContentComponent::setSubmitButtonListener (juce::Button::Listener* listener)
{
    if (submitListener != nullptr)
        submitButton.removeListener (submitListener);
    submitListener = listener;
    if (submitListener != nullptr)
        submitButton.addListener (submitListener);
}

void KVLoginWindowContentComponent::submit()
{
    // The login window disables the button while a check runs, so Return or a queued SoundCloud
    // sign-in is ignored then.
    if (submitListener != nullptr && submitButton.isEnabled())
        submitListener->buttonClicked (&submitButton);
}

void KVLoginWindowContentComponent::setAnimationEnabled (bool enabled)
{
    activity.setVisible (enabled);
}

// Covers just the two fields; the login window switches the submit button separately.
void KVLoginWindowContentComponent::setInputTextEnabled (bool enabled)
{
    loginTextEditor.setEnabled (enabled);
    passwordTextEditor.setEnabled (enabled);
}

void KVLoginWindowContentComponent::resized()
{
    // Positions run downwards, each taken from the one above, so the order of these calls matters.
    const int W = getWidth(), H = getHeight(), c = W / 2;

    const int titleWidth = titleLabel.getFont().getStringWidth (titleLabel.getText());
    const int titleHeight = (int) titleLabel.getFont().getHeight();
    // Centred on y = 71 + 45 = 116, which is 14 pixels below the logo that paint() draws from 31
    // to 102. With a height of 15 the title spans 109 to 124.
    titleLabel.setBounds (c - titleWidth / 2, logo.getHeight() + 45 - titleHeight / 2, titleWidth, titleHeight);

    const int versionWidth = versionLabel.getFont().getStringWidth (versionLabel.getText());
    // Starting one text width left of the centre and two wide, the label stays centred with room
    // to spare. Its top is 124 + 9 - 5 = 128.
    versionLabel.setBounds (c - versionWidth, titleLabel.getBottom() + 9 - (int) versionLabel.getFont().getHeight() / 2,
                            versionWidth * 2, 10);

    activity.setTopLeftPosition (c - 4, versionLabel.getBottom() + 2);

    // At the form's 250 x 375 the fields start at x = 125 - 101 = 24. The name field's top is 138
    // + 25 = 163, the password's 202 and the button's 241, which leaves gaps of 4 pixels.
    loginTextEditor.setBounds (c - 101, versionLabel.getBottom() + 25, 202, 35);
    passwordTextEditor.setBounds (loginTextEditor.getBounds().translated (0, 35 + 4));
    submitButton.setBounds (passwordTextEditor.getBounds().translated (0, 35 + 4));

    // The x position is fixed, like that of the caption in paint() which this link follows; a
    // different form width needs both adjusted.
    changeViewButton.setBounds (168, H - 25, 45, 14);
}

void KVLoginWindowContentComponent::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    g.fillAll (juce::Colours::white);
    g.drawImageAt (logo, W / 2 - logo.getWidth() / 2, 31);

    g.setColour (COLOUR_FOOTER_BG);
    g.fillRect (0, H - 40, W, 40);

    g.setColour (COLOUR_CAPTIONS);
    g.setFont (captionsFont().withHeight (13.0f));
    // The y value is the text's baseline: 375 - 20 + 6 = 361, just below the middle of the
    // 40-pixel footer.
    g.drawSingleLineText ("Don't have an account?", 38, H - 20 + (int) (captionsFont().getHeight() / 2));
}

void KVLoginWindowContentComponent::buttonClicked (juce::Button* button)
{
    // With an empty pageOpener a click on the link does nothing.
    if (button == &changeViewButton && pageOpener != nullptr)
        pageOpener (juce::String (URL_GENERAL()) + "/register/");
    else if (button == &soundcloudButton)
        openSoundCloudSignIn();
}

//==============================================================================
KVLoginWindowContentComponent::SouncloudLoginComponent::SouncloudLoginComponent (KVLoginWindowContentComponent& f)
    : juce::WebBrowserComponent (juce::WebBrowserComponent::Options {}), form (f)
{
}

bool KVLoginWindowContentComponent::SouncloudLoginComponent::pageAboutToLoad (const juce::String& url)
{
    return form.handleSoundCloudAddress (url);
}

void KVLoginWindowContentComponent::SouncloudLoginComponent::userTriedToCloseWindow()
{
    form.closeSoundCloudPage();
}

void KVLoginWindowContentComponent::openSoundCloudSignIn()
{
    // Ends the earlier page's modal state and takes it off the desktop before the assignment below
    // deletes it.
    closeSoundCloudPage();
    signInPage = std::make_unique<SouncloudLoginComponent> (*this);
    signInPage->goToURL (KVSoundCloudSignIn::connectPageAddress (KVSoundCloudSignIn::Settings::fromEnvironment()));

    signInPage->setVisible (true);
    signInPage->centreWithSize (350, 500);
    signInPage->addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasCloseButton
                              | juce::ComponentPeer::windowHasDropShadow);
    // The login window is itself always on top and would otherwise cover the page.
    signInPage->setAlwaysOnTop (true);
    signInPage->toFront (true);
    // Takes the keyboard focus. The page is not deleted when its modal state ends, so signInPage
    // stays its owner.
    signInPage->enterModalState (true);
}

bool KVLoginWindowContentComponent::handleSoundCloudAddress (const juce::String& url)
{
    using Outcome = KVSoundCloudSignIn::Outcome;

    // Pages of the connect flow itself pass through untouched.
    if (! KVSoundCloudSignIn::isRedirect (url))
        return true;

    const auto token = KVSoundCloudSignIn::accessToken (url);
    if (! token.has_value())
    {
        // A redirect without a token ends the flow without a message.
        closeSoundCloudPage();
        return true;
    }

    const auto outcome = KVSoundCloudSignIn::resolve (*token, KVSoundCloudSignIn::Settings::fromEnvironment());
    switch (outcome.kind)
    {
        case Outcome::Kind::refused:
            // The page is modal and always on top, so it goes before the message appears.
            closeSoundCloudPage();
            KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::NoIcon, "Login error", outcome.error);
            break;

        case Outcome::Kind::signIn:
            loginTextEditor.setText (outcome.userName, true);
            passwordTextEditor.setText (outcome.password, true);
            closeSoundCloudPage();
            // After the page's callback has returned, as a click would come.
            juce::MessageManager::callAsync ([form = juce::Component::SafePointer<KVLoginWindowContentComponent> (this)]
            {
                // The form may have been deleted before the queued call runs.
                if (form != nullptr)
                    form->submit();
            });
            break;

        case Outcome::Kind::failed:
            // Unlike a refusal, this closes the page without telling the user anything.
            closeSoundCloudPage();
            break;
    }
    return true;
}

// Does nothing before a page was first opened. The page object is kept until the next one replaces
// it or the form goes, because this can run inside the page's own callbacks, where deleting it
// would destroy the object still executing.
void KVLoginWindowContentComponent::closeSoundCloudPage()
{
    if (signInPage == nullptr)
        return;

    signInPage->goToURL ({});
    signInPage->exitModalState (0);
    signInPage->removeFromDesktop();
}
