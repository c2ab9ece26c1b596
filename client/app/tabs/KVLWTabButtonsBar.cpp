/*
 * Keeps a column of equally high tab buttons with an optional back button on top. The panel
 * creates the buttons, but the bar owns them and shares one listener among them. Adding, deleting
 * and swapping end in resized(), which places each button by its index, so array order is screen
 * order. While the panel drags a button, the layout passes over it and leaves its slot open.
 */
#include "client/app/tabs/KVLWTabButtonsBar.h"

#include "client/app/tabs/KVLaunchWindowTabBarButton.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanel.h"
#include "client/ui/kit/KVAppColours.h"

KVLWTabButtonsBar::KVLWTabButtonsBar (KVLaunchWindowTabbedPanel& owner) : panel (owner)
{
    // The panel drags buttons, so it must hear presses on all of them.
    addMouseListener (&panel, true);
}

KVLWTabButtonsBar::~KVLWTabButtonsBar()
{
    removeMouseListener (&panel);
    // The buttons are deleted here, while the bar they are children of is still whole.
    backButton.reset();
    buttons.clear();
}

KVLaunchWindowTabBarButton* KVLWTabButtonsBar::addButton (const juce::String& text, const juce::Image& image, long position,
                                                          KVLaunchWindowTabContentComponent* delegate)
{
    auto* button = panel.createTabBarButton (text, *this, image, delegate);
    if (listener != nullptr)
        button->addListener (listener);

    button->setSize (getWidth(), (int) buttonHeight);

    // With three buttons, position 1 inserts before the second, while -1 or 3 appends.
    if (position < 0 || position >= buttons.size())
        buttons.add (button);
    else
        buttons.insert ((int) position, button);

    addAndMakeVisible (button);
    resized();
    return button;
}

long KVLWTabButtonsBar::indexOfButton (const KVLaunchWindowTabBarButton* button) const
{
    return buttons.indexOf (button);
}

KVLaunchWindowTabBarButton* KVLWTabButtonsBar::buttonByIndex (unsigned long index) const
{
    // noActiveIndex is the largest unsigned long, so it fails this test and yields null like any
    // index past the end.
    return index < (unsigned long) buttons.size() ? buttons.getUnchecked ((int) index) : nullptr;
}

int KVLWTabButtonsBar::getNumOfButtons() const
{
    return buttons.size();
}

void KVLWTabButtonsBar::setActiveTabButtonIndex (unsigned long index)
{
    if (index < (unsigned long) buttons.size())
        activeIndex = index;
}

void KVLWTabButtonsBar::addBackButton()
{
    // A second call changes nothing, so there is at most one back button.
    if (backButton != nullptr)
        return;

    backButton.reset (panel.createTabBarButton ("< Back", *this, {}, nullptr));
    if (listener != nullptr)
        backButton->addListener (listener);

    backButton->setSize (getWidth(), (int) buttonHeight);
    backButton->setButtonType (KVLaunchWindowTabBarButton::ButtonBack);
    addAndMakeVisible (*backButton);
    // Lays the stack out again, one row lower, to make room at the top.
    resized();
}

void KVLWTabButtonsBar::removeBackButton()
{
    if (backButton == nullptr)
        return;

    removeChildComponent (backButton.get());
    backButton.reset();
    resized();
}

void KVLWTabButtonsBar::setButtonsHeight (long height)
{
    // Zero and negative heights are ignored, since every row position is a multiple of this value.
    if (height <= 0)
        return;

    buttonHeight = height;
    for (auto* button : buttons)
        button->setSize (getWidth(), (int) height);
}

void KVLWTabButtonsBar::setListener (juce::Button::Listener* newListener)
{
    // Takes the old listener off before adding the new one, so a button does not report to both.
    // It reads the listener member, which is why that is replaced only after all buttons have been
    // moved.
    auto move = [this, newListener] (juce::Button& button)
    {
        if (listener != nullptr)
            button.removeListener (listener);
        if (newListener != nullptr)
            button.addListener (newListener);
    };

    if (backButton != nullptr)
        move (*backButton);
    for (auto* button : buttons)
        move (*button);

    listener = newListener;
}

long KVLWTabButtonsBar::calculateBestHeight() const
{
    return (long) buttons.size() * buttonHeight;
}

void KVLWTabButtonsBar::deleteButton (long index)
{
    if (index < 0 || index >= buttons.size())
        return;

    // Removing the button from the array also deletes it, so the drag pointer must be cleared
    // first or the layout would compare against a dead button.
    if (draggedButton == buttons.getUnchecked ((int) index))
        draggedButton = nullptr;

    buttons.remove ((int) index);
    repaint();
    resized();
}

void KVLWTabButtonsBar::swapButtons (long first, long second)
{
    // Indices out of range leave the order alone. After a swap, resized() moves the buttons to
    // their new slots.
    if (first >= 0 && second >= 0 && first < buttons.size() && second < buttons.size())
        buttons.swap ((int) first, (int) second);

    repaint();
    resized();
}

KVLaunchWindowTabBarButton* KVLWTabButtonsBar::getButtonAtPosition (int, int y, KVLaunchWindowTabBarButton* except) const
{
    for (auto* button : buttons)
    {
        // Both bounds are exclusive, so with 33 pixel buttons y = 33 hits neither the first nor
        // the second. Passing the dragged button as the exception finds the one beneath it.
        if (button != except && button->getY() < y && y < button->getBottom())
            return button;
    }
    return nullptr;
}

void KVLWTabButtonsBar::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabBarBackground.withAlpha (0.95f));
}

void KVLWTabButtonsBar::resized()
{
    // The back button pushes the stack down by one row: at 33 pixels, the button with index 2 sits
    // at 99 instead of 66.
    int row = 0;
    if (backButton != nullptr)
    {
        backButton->setBounds (0, 0, getWidth(), (int) buttonHeight);
        row = 1;
    }

    for (int i = 0; i < buttons.size(); ++i)
    {
        auto* button = buttons.getUnchecked (i);
        if (button != draggedButton)
            button->setBounds (0, (i + row) * (int) buttonHeight, getWidth(), (int) buttonHeight);
    }
}

void KVLWTabButtonsBar::parentSizeChanged()
{
    // Fills the parent but grows past it when the stack is taller: five buttons of 33 in a parent
    // 120 high give 165.
    if (auto* parent = getParentComponent())
        setSize (parent->getWidth(), juce::jmax (parent->getHeight(), (int) calculateBestHeight()));
}
