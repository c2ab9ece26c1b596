/*
 * Keeps a conversation's title and up to three square buttons in one row and reports clicks to the
 * parent. enableButton() fills a button's slot at the first request and afterwards only changes
 * its visibility, then runs resized(), because the places depend on which buttons are visible.
 * Button clicks reach the parent if it is a Button::Listener, and title clicks reach its
 * mouseUp().
 */
#include "client/ui/chat/workspace/KVCTWorkspaceViewHeaderBar.h"

#include "client/ui/chat/KVChatButtons.h"
#include "client/ui/chat/KVChatImages.h"
#include "client/ui/kit/KVAppColours.h"

KVCTWorkspaceViewHeaderBar::KVCTWorkspaceViewHeaderBar()
{
    enableButton ("playButton", true);
    enableButton ("fileButton", true);
    enableButton ("tarvoButton", true);

    setLabel ("New message/<name of project> - <count> members");
    titleLabel.setColour (juce::Label::textColourId, KVAppColours::ChatHeaderCaptionColour);
    titleLabel.setJustificationType (juce::Justification::centred);
    // The label receives the mouse itself, so the bar has to listen to it to see clicks on the
    // title.
    titleLabel.addMouseListener (this, false);
    addAndMakeVisible (titleLabel);
    setAlpha (0.9f);
}

KVCTWorkspaceViewHeaderBar::~KVCTWorkspaceViewHeaderBar()
{
    titleLabel.removeMouseListener (this);
}

juce::ImageButton* KVCTWorkspaceViewHeaderBar::getButton (const juce::String& name) const
{
    if (name == "playButton")  return playButton.get();
    if (name == "fileButton")  return fileButton.get();
    if (name == "tarvoButton") return tarvoButton.get();
    return nullptr;
}

void KVCTWorkspaceViewHeaderBar::enableButton (const juce::String& name, bool enable)
{
    // Points at the member that belongs to the name, so that creating and showing are written once
    // for all three. An unknown name changes nothing.
    std::unique_ptr<juce::ImageButton>* slot = nullptr;
    if (name == "playButton")       slot = &playButton;
    else if (name == "fileButton")  slot = &fileButton;
    else if (name == "tarvoButton") slot = &tarvoButton;
    else return;

    if (*slot == nullptr)
    {
        *slot = std::make_unique<juce::ImageButton> (name);
        juce::Image image;
        if (name == "tarvoButton")
        {
            image = KVChatImages::get (KVChatImages::Kind::tarvo);
        }
        else
        {
            const auto source = KVChatImages::get (name == "playButton" ? KVChatImages::Kind::play : KVChatImages::Kind::file);
            // Scaled to 12 pixels wide with the proportions kept: a 24 by 30 picture becomes 12 by
            // 15. The lower limit of 1 keeps a very flat picture from ending up with no height.
            image = source.rescaled (12, juce::jmax (1, source.getHeight() * 12 / source.getWidth()),
                                     juce::Graphics::mediumResamplingQuality);
        }
        KVChatButtons::setUp (**slot, image, this);
        addChildComponent (slot->get());
    }

    (*slot)->setVisible (enable);
    resized();
}

void KVCTWorkspaceViewHeaderBar::setProjectButtonImage (const juce::Image& image)
{
    // Without the button the picture is dropped, not kept for later, so enableButton() has to come
    // first.
    if (tarvoButton == nullptr)
        return;
    // One picture serves all three states; only its opacity changes, from 0.6 at rest to 0.8 under
    // the mouse and 1.0 when pressed.
    tarvoButton->setImages (true, true, false,
                            image, 0.6f, juce::Colours::transparentBlack,
                            image, 0.8f, juce::Colours::transparentBlack,
                            image, 1.0f, juce::Colours::transparentBlack);
}

void KVCTWorkspaceViewHeaderBar::setLabel (const juce::String& text)
{
    labelText = text;
    titleLabel.setText (text, juce::dontSendNotification);
}

void KVCTWorkspaceViewHeaderBar::execute()
{
    setVisible (true);
}

void KVCTWorkspaceViewHeaderBar::resized()
{
    const int w = getWidth(), h = getHeight();
    int left = w;

    // Places are given from the right edge, and a hidden button gives up its place to the next. In
    // a bar 400 by 33 with all three visible, file is at 367, play at 334 and tarvo at 301; with
    // play hidden, tarvo moves to 334.
    const bool fileShown = fileButton != nullptr && fileButton->isVisible();
    if (fileButton != nullptr)
    {
        fileButton->setBounds (w - h, 0, h, h);
        left = w - h;
    }
    if (playButton != nullptr)
    {
        playButton->setBounds (w - (fileShown ? 2 : 1) * h, 0, h, h);
        left = playButton->getX();
    }
    if (tarvoButton != nullptr)
    {
        const int k = (fileShown ? 2 : 1) + (playButton != nullptr && playButton->isVisible() ? 1 : 0);
        tarvoButton->setBounds (w - k * h, 0, h, h);
        left = tarvoButton->getX();
    }

    // The title takes the width up to the x of the last button placed above.
    titleLabel.setBounds (0, 0, left, h);
}

void KVCTWorkspaceViewHeaderBar::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabHeaderBackgroundColour);
}

void KVCTWorkspaceViewHeaderBar::buttonClicked (juce::Button* button)
{
    if (auto* listener = dynamic_cast<juce::Button::Listener*> (getParentComponent()))
        listener->buttonClicked (button);
}

void KVCTWorkspaceViewHeaderBar::mouseUp (const juce::MouseEvent& e)
{
    // Mouse-ups on the bar itself arrive here too and are ignored; only those from the title go
    // on, with their position relative to the title.
    if (e.eventComponent == &titleLabel && e.mods.isLeftButtonDown() && getParentComponent() != nullptr)
        getParentComponent()->mouseUp (e.getEventRelativeTo (&titleLabel));
}
