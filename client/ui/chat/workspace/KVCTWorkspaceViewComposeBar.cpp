/*
 * Draws and lays out the recipients of a new conversation without holding them: users and chips
 * are read from the parent view each time, so a bar outside a KVChatTabWorkspaceView paints only
 * its background. A chip measures its name once, in its constructor, and the bar places it by that
 * width. Clicks travel upward: a chip asks the view to remove it, and the bar passes the plus
 * button's click to the view.
 */
#include "client/ui/chat/workspace/KVCTWorkspaceViewComposeBar.h"

#include "client/model/IUserDataManager.h"
#include "client/model/records/KVUser.h"
#include "client/ui/chat/KVChatImages.h"
#include "client/ui/chat/workspace/KVChatTabWorkspaceView.h"
#include "client/ui/chat/KVChatButtons.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVAppLookAndFeel.h"

namespace
{
    juce::Font lookFont (juce::Component& c)
    {
        // A component without a look of its own takes its parent's, so the answer can change once
        // it is added to a parent. Any look other than KVAppLookAndFeel gives the plain 15-point
        // font.
        if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&c.getLookAndFeel()))
            return look->getFont();
        return juce::Font (15.0f);
    }

    KVChatTabWorkspaceView* viewOf (juce::Component& bar)
    {
        return dynamic_cast<KVChatTabWorkspaceView*> (bar.getParentComponent());
    }
}

KVCTWVCBUserComponent::KVCTWVCBUserComponent (const juce::String& recipient) : name (recipient)
{
    KVChatButtons::setUp (closeButton, KVChatImages::get (KVChatImages::Kind::closeButton), this);
    // Set on the button itself, so it does not inherit a look from the components above it. The
    // destructor takes it off again.
    closeButton.setLookAndFeel (&juce::LookAndFeel::getDefaultLookAndFeel());
    // Added hidden; the bar's execute() shows the chip and this button together.
    addChildComponent (closeButton);
    textWidth = lookFont (*this).getStringWidth (name);
}

KVCTWVCBUserComponent::~KVCTWVCBUserComponent()
{
    closeButton.setLookAndFeel (nullptr);
}

void KVCTWVCBUserComponent::resized()
{
    closeButton.setBounds (textWidth + 1, 0, getHeight(), getHeight());
}

void KVCTWVCBUserComponent::paint (juce::Graphics& g)
{
    g.setColour (KVAppColours::LoginWindowVersionLaberTextColour);
    g.fillRoundedRectangle (0.5f, 0.5f, (float) getWidth() - 1.0f, (float) getHeight() - 1.0f, 4.0f);

    // The text line is placed by the bar's height, not the chip's: at 45 it starts at y = (45 -
    // 19) / 4 = 6.
    const int barHeight = getParentComponent() != nullptr ? getParentComponent()->getHeight() : KVCTWorkspaceViewComposeBar::COMPOSE_HEIGHT;
    g.setColour (KVAppColours::ChatHeaderCaptionColour);
    g.setFont (lookFont (*this));
    g.drawText (name, 5, (barHeight - 19) / 4, textWidth, 19, juce::Justification::centredRight, true);
}

void KVCTWVCBUserComponent::buttonClicked (juce::Button*)
{
    // Deleting the chip is the view's: nothing of this object is touched afterwards.
    if (auto* bar = getParentComponent())
        if (auto* view = dynamic_cast<KVChatTabWorkspaceView*> (bar->getParentComponent()))
            view->deleteRecipientsFromComponent (this);
}

//==============================================================================
KVCTWorkspaceViewComposeBar::KVCTWorkspaceViewComposeBar()
{
    KVChatButtons::setUp (plusButton, KVChatImages::get (KVChatImages::Kind::plus).rescaled (25, 25), this);
    plusButton.setLookAndFeel (&juce::LookAndFeel::getDefaultLookAndFeel());
    addChildComponent (plusButton);
}

KVCTWorkspaceViewComposeBar::~KVCTWorkspaceViewComposeBar()
{
    plusButton.setLookAndFeel (nullptr);
}

void KVCTWorkspaceViewComposeBar::execute()
{
    setVisible (true);
    plusButton.setVisible (true);
    if (auto* view = viewOf (*this))
    {
        for (auto* chip : view->getDialogUserComponents())
        {
            chip->setVisible (true);
            chip->getCloseButton().setVisible (true);
        }
    }
}

void KVCTWorkspaceViewComposeBar::resized()
{
    const int w = getWidth(), h = getHeight();
    plusButton.setBounds (w - h, 0, h, h);

    auto* view = viewOf (*this);
    if (view == nullptr)
        return;

    // With h = 45, s is 13 and y is 6, so a chip is 32 high. A name 60 pixels wide gives a chip 92
    // wide at x = 5, and the next chip starts at 102, leaving a gap of 5.
    const int s = (h - 19) / 2, y = (h - 19) / 4;
    int x = 5;
    for (auto* chip : view->getDialogUserComponents())
    {
        chip->setBounds (x, y, chip->getTextWidth() + s + 19, s + 19);
        x += chip->getTextWidth() + s + 24;
    }
}

void KVCTWorkspaceViewComposeBar::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabHeaderBackgroundColour);

    auto* view = viewOf (*this);
    // The avatar and name are drawn for exactly one recipient. With several, the chips stand in
    // the same place and only the background is painted here.
    if (view == nullptr || view->getDialogUsers().size() != 1 || view->getDialogUsers()[0] == nullptr)
        return;

    auto* user = view->getDialogUsers()[0];
    const juce::Rectangle<float> disc (12.0f, 3.0f, 38.0f, 38.0f);
    const auto picture = user->getThumbnail();
    if (picture.isValid())
    {
        // An image fill is anchored at the component's origin, so it is moved to the disc's
        // corner; otherwise the circle would cut out the wrong part of the picture.
        g.setFillType (juce::FillType (picture.rescaled (38, 38), juce::AffineTransform::translation (12.0f, 3.0f)));
        g.fillEllipse (disc);
    }
    else
    {
        g.setColour (KVAppColours::HeaderBarUserAvaBackground);
        g.fillEllipse (disc);
    }

    const auto font = lookFont (*this).boldened();
    const auto name = user->getDisplayName();
    g.setFont (font);
    g.setColour (KVAppColours::ChatHeaderCaptionColour);
    g.drawText (name, 62, 13, font.getStringWidth (name), 19, juce::Justification::centredRight, true);
}

void KVCTWorkspaceViewComposeBar::buttonClicked (juce::Button* button)
{
    if (auto* view = viewOf (*this))
        view->buttonClicked (button);
}
