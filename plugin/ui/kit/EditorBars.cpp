/*
 * Draws the editors' two strips and gives the user control of the link to the desktop application.
 * The cloud re-reads the connection state when the manager calls it, and polls the task count on
 * each paint, which also picks the next frame rate. A press on the cloud that reaches TopBar opens
 * a menu with the bar as its adapter; the bar hands over its own buttons, whose clicks come back
 * to buttonClicked, act on the manager or its client and close the menu. BottomBar builds its
 * outlines in resized, and paint fills and strokes them.
 */
#include "plugin/ui/kit/EditorBars.h"

#include "plugin/presets/IpcClient.h"
#include "plugin/presets/PresetFileMenu.h"
#include "plugin/presets/PresetsTracker.h"

#include <cmath>

//==============================================================================
CloudImageAnimation::CloudImageAnimation (int) : image (cloudImage())
{
    setSize (image.getWidth(), image.getHeight());
    setFramesPerSecond (10);
    setOpaque (false);

    auto* manager = PluginsManager::getInstance();
    // Read once here because the callbacks below refresh it only when the link changes.
    online = manager->isClientOnline();
    manager->addListener (this);
}

CloudImageAnimation::~CloudImageAnimation()
{
    // Called on the class, so the destructor does not itself ask for a manager instance.
    PluginsManager::removeListener (this);
}

// Only the coverage matters: paint uses the picture as a mask and fills it with the state's
// colour, so the white is never seen there.
juce::Image CloudImageAnimation::cloudImage()
{
    juce::Image cloud (juce::Image::ARGB, 25, 16, true);
    juce::Graphics g (cloud);
    g.setColour (juce::Colours::white);
    g.fillEllipse (1.0f, 6.0f, 10.0f, 9.0f);
    g.fillEllipse (6.0f, 1.0f, 12.0f, 12.0f);
    g.fillEllipse (14.0f, 5.0f, 10.0f, 10.0f);
    g.fillRect (5.0f, 10.0f, 15.0f, 5.0f);
    return cloud;
}

int CloudImageAnimation::runningTasks()
{
    // Asking for the count must not create a manager; with no manager or no client it is 0, which
    // paint shows as idle.
    auto* manager = PluginsManager::getInstanceWithoutCreating();
    auto* client = manager != nullptr ? manager->getInterProcessConnection() : nullptr;
    return client != nullptr ? client->getRunningTasks() : 0;
}

void CloudImageAnimation::update()
{
    // The phase climbs in steps of 0.1 to about 0.8, turns, and falls back to 0. The clamp
    // guarantees that the lower turn is reached: if paint reset the phase to 0 while the step was
    // negative, the next update stays at 0 and flips the step upwards.
    phase = juce::jlimit (0.0f, 1.0f, phase + step);

    if ((double) phase <= 0.0 || (double) phase >= 0.8)
        step = -step;
}

void CloudImageAnimation::paint (juce::Graphics& g)
{
    const auto colour = online ? juce::Colour (59, 155, 200) : juce::Colours::grey;
    const auto x = (getWidth() - image.getWidth()) / 2, y = (getHeight() - image.getHeight()) / 2;

    if (runningTasks() < 1)
    {
        // Idle: the next pulse starts from no glow, and one frame a second is enough to poll for
        // new tasks, so a glow can start about a second late.
        phase = 0.0f;
        g.setColour (colour);
        g.drawImageAt (image, x, y, true);
        setFramesPerSecond (1);
        return;
    }

    // The glow is made from the picture's own alpha, so the tinted cloud first goes into a
    // transparent image. It is at least 1 x 1 so that a component without a size still gives a
    // valid image.
    juce::Image masked (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
    {
        juce::Graphics mg (masked);
        mg.setColour (colour);
        mg.drawImageAt (image, x, y, true);
    }

    juce::GlowEffect glow;
    glow.setGlowProperties (10.0f, juce::Colours::lightskyblue.withAlpha (std::abs (phase)));
    glow.applyEffect (masked, g, 0.5f, 1.0f);
    setFramesPerSecond (10);
}

// Neither callback repaints; the new colour appears with the animation's next frame, up to about a
// second later when idle.
void CloudImageAnimation::connectionLost()  { online = PluginsManager::getInstance()->isClientOnline(); }
void CloudImageAnimation::connectionMade()  { online = PluginsManager::getInstance()->isClientOnline(); }

//==============================================================================
TopBar::TopBar()
{
    for (auto& button : buttons)
        button.addListener (this);
}

TopBar::~TopBar()
{
    // The open menu was launched with this bar as its adapter and uses its buttons, so it is told
    // to close when the bar goes. The pointer is null if the box has already been deleted.
    if (box != nullptr)
        box->dismiss();
}

// Worked out at each call from the current state, and names the change a click would make: "Go
// Offline" while connected.
juce::String TopBar::getMenuItemText (int index) const
{
    switch (index)
    {
        case 0:  return juce::String ("Go ") + (PluginsManager::getInstance()->isClientOnline() ? "Offline" : "Online");
        case 1:  return juce::String ("Turn ") + (PresetsTracker::getInstance()->isAutoLogin() ? "OFF" : "ON") + " auto login";
        case 2:  return "Open ZOR";
        default: return {};
    }
}

juce::Component* TopBar::getMenuItemComponent (int index)
{
    return index >= 0 && index < 3 ? &buttons[index] : nullptr;
}

void TopBar::buttonClicked (juce::Button* button)
{
    auto* manager = PluginsManager::getInstance();
    auto* client = manager->getInterProcessConnection();
    const auto connected = manager->isClientOnline();

    if (button == &buttons[0])
    {
        // Quitting needs both a live link and a client object; otherwise the click tries to
        // connect.
        if (connected && client != nullptr)
        {
            // Quitting the desktop application ends its downloads and uploads: asked first.
            const auto tasks = client->getRunningTasks();
            if (tasks < 1)
                client->terminateClient();
            else
                PluginDialogs::confirm ("Go Offline",
                                        "Korvanthell ZOR is running " + juce::String (tasks)
                                            + (tasks == 1 ? " library task" : " library tasks")
                                            + ". Quitting it stops them. Go offline anyway?",
                                        "Go Offline",
                                        [] (bool agreed)
                                        {
                                            // Captures nothing and looks the client up again, so
                                            // the answer does not depend on this bar or on the
                                            // earlier pointer still being valid.
                                            auto* m = PluginsManager::getInstanceWithoutCreating();
                                            if (auto* c = m != nullptr ? m->getInterProcessConnection() : nullptr; agreed && c != nullptr)
                                                c->terminateClient();
                                        });
        }
        else
        {
            manager->connectClientAsync (true);
        }
    }
    else if (button == &buttons[1])
    {
        PresetsTracker::setAutoLogin (! PresetsTracker::getInstance()->isAutoLogin());
    }
    else if (button == &buttons[2])
    {
        if (connected && client != nullptr)
            client->setClientVisible();
        else
            manager->connectClientAsync (true);
    }

    if (box != nullptr)
    {
        // Any of the buttons closes the menu. Clearing the pointer makes isMenuOpen false at once,
        // without waiting for the box to be deleted.
        box->exitModalState (0);
        box = nullptr;
    }
}

void TopBar::mouseDown (const juce::MouseEvent& event)
{
    // Presses on the bar itself arrive here too; only those whose event component is a cloud open
    // the menu.
    auto* cloud = dynamic_cast<CloudImageAnimation*> (event.eventComponent);
    if (cloud == nullptr)
        return;

    box = &ListBoxMenu::launch (*this, *cloud);
}

//==============================================================================
const juce::ColourGradient BottomBar::BOTTOM_BAR_SHAPES_BACKGROUND (juce::Colour (73, 75, 77), 0.0f, 0.0f,
                                                                    juce::Colour (92, 95, 97), 0.0f, 46.0f, false);

BottomBar::BottomBar (const juce::String& barTitle) : title (barTitle), logo (logoImage())
{
    volume.addListener (this);
    volumeCaption.setText (juce::String ("Master volume").toUpperCase(), juce::dontSendNotification);
    volumeCaption.setFont (juce::Font (10.0f));
    volumeValue.setFont (juce::Font (8.0f));
    volumeValue.setColour (juce::Label::textColourId, juce::Colour (211, 134, 31));
}

juce::Image BottomBar::logoImage()
{
    juce::Image image (juce::Image::ARGB, 159, 34, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (153, 155, 157));
    g.setFont (juce::Font (20.0f, juce::Font::bold));
    g.drawText ("KORVANTHELL", image.getBounds(), juce::Justification::centred, false);
    return image;
}

void BottomBar::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    if (getWidth() >= wideFormWidth)
    {
        // The right edge slants from 185 at the top to 225 at the bottom.
        juce::Path left;
        left.startNewSubPath (2.0f, 2.0f);
        left.lineTo (185.0f, 2.0f);
        left.lineTo (225.0f, h - 2.0f);
        left.lineTo (2.0f, h - 2.0f);
        left.closeSubPath();
        leftBlock = left.createPathWithRoundedCorners (4.0f);

        rightBlock = leftBlock;
        // Mirrors x to w - x: at a width of 800 the block's inner bottom corner moves from 225 to
        // 575.
        rightBlock.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (w, 0.0f));

        const auto l = leftBlock.getBounds(), r = rightBlock.getBounds();
        juce::Path middle;
        // Keeps a 6 pixel gap along both slants. The left block's bounds end at its bottom corner,
        // 225, so the top starts 40 further left: 225 + 6 - 40 = 191, which is 6 past the top
        // corner at 185.
        middle.startNewSubPath (l.getRight() + 6.0f - 40.0f, 2.0f);
        middle.lineTo (r.getX() - 6.0f + 40.0f, 2.0f);
        middle.lineTo (r.getX() - 6.0f, h - 2.0f);
        middle.lineTo (l.getRight() + 6.0f, h - 2.0f);
        middle.closeSubPath();
        middleBlock = middle.createPathWithRoundedCorners (4.0f);

        volume.setBounds (45, 25, 125, 10);
    }
    else
    {
        // One block fills the bar; the other two paths are left as they were, and paint skips them
        // in this form.
        leftBlock.clear();
        leftBlock.addRectangle (2.0f, 2.0f, w - 4.0f, h - 4.0f);
    }

    volumeCaption.setBounds (volume.getX(), volume.getY() - 10, volume.getWidth(), 10);
    volumeValue.setBounds (volume.getRight(), 25, 30, 8);
}

void BottomBar::paint (juce::Graphics& g)
{
    const auto wide = isWideForm();

    g.fillAll (juce::Colour (33, 33, 33));
    g.setColour (juce::Colour (58, 58, 58));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);

    // The gradient runs in the bar's coordinates, so the blocks share one continuous shading.
    g.setGradientFill (BOTTOM_BAR_SHAPES_BACKGROUND);
    g.fillPath (leftBlock);
    if (wide)
    {
        g.fillPath (rightBlock);
        g.fillPath (middleBlock);
    }

    const juce::PathStrokeType outline (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
    g.setColour (juce::Colours::black);
    g.strokePath (leftBlock, outline);
    if (wide)
    {
        g.strokePath (rightBlock, outline);
        g.strokePath (middleBlock, outline);
    }

    g.setColour (juce::Colour (153, 155, 157));
    g.setFont (juce::Font (16.0f));
    g.drawText (title, getLocalBounds(), juce::Justification::centred, false);

    if (wide)
        g.drawImageAt (logo, getWidth() - logo.getWidth() - 14, (getHeight() - logo.getHeight()) / 2);
}

void BottomBar::sliderValueChanged (juce::Slider* slider)
{
    // With a slider's default range of 0 to 10 this gives 0 to 100%; the cast drops the fraction,
    // so 7.25 shows "72%".
    volumeValue.setText (juce::String ((int) (slider->getValue() * 10.0)) + "%", juce::dontSendNotification);
}
