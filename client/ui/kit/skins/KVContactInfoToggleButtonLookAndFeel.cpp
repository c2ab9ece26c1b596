/*
 * Stacks a contact tile in paint order: the round picture, the tick disc over it, then the nick
 * below. Measures derive from the tile's width, so the nick gets only the height beyond a square
 * of that width.
 */
#include "client/ui/kit/skins/KVContactInfoToggleButtonLookAndFeel.h"

#include "client/model/IUserDataManager.h"
#include "client/model/records/KVUser.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVBuiltInImages.h"
#include "platform/KVUtf8.h"

void KVContactInfoToggleButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                             bool isMouseOver, bool isButtonDown)
{
    const int w = button.getWidth(), h = button.getHeight();
    auto* tile = dynamic_cast<Tile*> (&button);
    KVUser* user = tile != nullptr ? tile->getTileUser() : nullptr;

    juce::Image avatar;
    if (user != nullptr)
        avatar = user->getThumbnail();
    // Serves both a tile without a contact and a contact without a picture; only the first also
    // lacks the nick.
    if (avatar.isNull())
        avatar = IUserDataManager::getManager()->getDefaulfUserImage();

    // A tile 100 wide gets a circle of 80 from 10 to 90. At 20 or less there is no picture to
    // scale, so the step is skipped.
    const int d = w - 20;
    if (d > 0)
    {
        // Filling the ellipse with the image cuts it round. The anchor 10, 10 matches the
        // ellipse's corner, so one copy covers it without a seam.
        if (avatar.isValid())
            g.setTiledImageFill (avatar.rescaled (d, d, juce::Graphics::mediumResamplingQuality), 10, 10, 1.0f);
        else
            g.setColour (KVAppColours::HeaderBarUserAvaBackground);
        g.fillEllipse (10.0f, 10.0f, (float) d, (float) d);
    }

    drawTickBox (g, button, (float) (w - 35), 5.0f, 25.0f, 25.0f, button.getToggleState(), button.isEnabled(),
                 isMouseOver, isButtonDown);

    if (user != nullptr)
    {
        g.setColour (KVAppColours::StdTextColour);
        g.setFont (getFont().withHeight (14.0f).boldened());
        // A 100 x 130 tile leaves 30 pixels for up to two lines.
        g.drawFittedText (KVUtf8::text (user->GetUserNik()), 10, w, w - 20, h - w,
                          juce::Justification::centred, 2, 1.0f);
    }
}

void KVContactInfoToggleButtonLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                                        bool ticked, bool, bool, bool)
{
    // An unpicked tile shows no empty box, just the avatar.
    if (! ticked)
        return;

    g.setColour (juce::Colours::white);
    g.fillEllipse (x, y, w, h);

    const auto tick = KVBuiltInImages::contactTick();
    g.drawImageAt (tick, (int) (x + (w - (float) tick.getWidth()) * 0.5f), (int) (y + (h - (float) tick.getHeight()) * 0.5f));
}
