/*
 * Places a box with an arrow beside a target rectangle and handles its closing. updatePosition()
 * chooses the side and sets the bounds; the resulting resize or move rebuilds the outline, which
 * serves both painting and hit testing. The ways to close meet in close(), which dismiss() reaches
 * through a posted command message. A launched popup lives inside a modal callback object, which
 * also watches by timer whether the application is still in front.
 */
#include "client/ui/kit/KVPopupDialog.h"

#include "client/ui/kit/KVAppLookAndFeel.h"

namespace
{
    constexpr int dismissCommandId = 0x4F83A04B;

    std::function<bool()>& foregroundCheck()
    {
        static std::function<bool()> check;
        return check;
    }

    /** Owns a launched popup's content and the popup; the modal manager deletes it when the
        modal state ends, which deletes the popup and then the content. */
    class KVPopupDialogCallback : public juce::ModalComponentManager::Callback,
                                  private juce::Timer
    {
    public:
        KVPopupDialogCallback (juce::Component* c, const juce::Rectangle<int>& area, juce::Component* parent)
            : content (c), popup (*c, area, parent)
        {
            popup.setVisible (true);
            // The last argument is false because the popup is a member of this object, which the
            // modal manager deletes; a manager that deleted the popup as well would free it twice.
            popup.enterModalState (true, this, false);
            startTimer (200);
        }

        void modalStateFinished (int) override {}

        void timerCallback() override
        {
            if (! KVPopupDialog::isApplicationInFront())
                popup.dismiss();
        }

        std::unique_ptr<juce::Component> content;
        KVPopupDialog popup;
    };
}

KVPopupDialog::KVPopupDialog (juce::Component& c, const juce::Rectangle<int>& area, juce::Component* parent)
    : content (c)
{
    addAndMakeVisible (content);
    setColour (backgroundColourId, juce::Colour ((juce::uint8) 77, (juce::uint8) 77, (juce::uint8) 77, (juce::uint8) 242));
    setColour (outlineColourId, juce::Colours::white);

    if (parent != nullptr)
    {
        // Added hidden, so that it has its place before it first appears.
        parent->addChildComponent (this);
        updatePosition (area, parent->getLocalBounds());
        setVisible (true);
    }
    else
    {
        setAlwaysOnTop (true);
        updatePosition (area, juce::Desktop::getInstance().getDisplays().getDisplayForRect (area)->userArea);
        noteWindowsBelow();
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
    }
}

KVPopupDialog::~KVPopupDialog()
{
    removeAllActionListeners();
    // The content belongs to someone else and may have been given another parent meanwhile, so it
    // is detached only while it is still a child of this popup.
    if (content.getParentComponent() == this)
        removeChildComponent (&content);
}

KVPopupDialog& KVPopupDialog::launchAsynchronously (juce::Component* content, const juce::Rectangle<int>& area, juce::Component* parent)
{
    jassert (content != nullptr);
    // Nothing is leaked here: entering the modal state hands the callback object to the modal
    // manager. The returned reference must not be used once the popup has closed.
    return (new KVPopupDialogCallback (content, area, parent))->popup;
}

void KVPopupDialog::setForegroundCheck (std::function<bool()> check)
{
    foregroundCheck() = std::move (check);
}

bool KVPopupDialog::isApplicationInFront()
{
    // An empty function counts as no check, which is how the framework's answer comes back.
    if (auto& check = foregroundCheck())
        return check();
    return juce::Process::isForegroundProcess();
}

void KVPopupDialog::setArrowSize (float newSize)
{
    arrowSize = newSize;
    refreshPath();
}

void KVPopupDialog::dismiss()
{
    // Posting lets the caller, such as a button inside the content, return before close() runs.
    postCommandMessage (dismissCommandId);
}

void KVPopupDialog::updatePosition (const juce::Rectangle<int>& target, const juce::Rectangle<int>& available)
{
    targetArea = target;
    availableArea = available;

    // With the default arrow size of 10 and the gap of 1 the border is 11, so a content of 200 x
    // 100 makes a box of 222 x 122. Its half width is 111 and hwReduced is 89: the centre may
    // slide 89 pixels either way from the tip, which keeps the arrow 22 pixels away from the box's
    // ends.
    const int b = border();
    juce::Rectangle<int> bounds (content.getWidth() + 2 * b, content.getHeight() + 2 * b);
    const int hw = bounds.getWidth() / 2, hh = bounds.getHeight() / 2;
    const float hwReduced = (float) (hw - 2 * b), hhReduced = (float) (hh - 2 * b);
    const float fhw = (float) hw, fhh = (float) hh;

    // Arrow tips below, right of, left of and above the target, and the line along which the
    // popup's centre may lie for each.
    const juce::Point<float> tips[] = { juce::Point<int> (target.getCentreX(), target.getBottom()).toFloat(),
                                        juce::Point<int> (target.getRight(), target.getCentreY()).toFloat(),
                                        juce::Point<int> (target.getX(), target.getCentreY()).toFloat(),
                                        juce::Point<int> (target.getCentreX(), target.getY()).toFloat() };
    const juce::Line<float> lines[] = { { tips[0].translated (-hwReduced, fhh), tips[0].translated (hwReduced, fhh) },
                                        { tips[1].translated (fhw, -hhReduced), tips[1].translated (fhw, hhReduced) },
                                        { tips[2].translated (-fhw, -hhReduced), tips[2].translated (-fhw, hhReduced) },
                                        { tips[3].translated (-hwReduced, -fhh), tips[3].translated (hwReduced, -fhh) } };

    // The places where the box's centre may lie with the whole box still inside the available
    // area.
    const auto centreArea = available.reduced (hw, hh).toFloat();
    const auto targetCentre = target.getCentre().toFloat();

    float nearest = std::numeric_limits<float>::max();
    for (int i = 0; i < 4; ++i)
    {
        const juce::Line<float> constrained (centreArea.getConstrainedPoint (lines[i].getStart()),
                                             centreArea.getConstrainedPoint (lines[i].getEnd()));
        const auto centre = constrained.findNearestPointTo (targetCentre);
        float score = centre.getDistanceFrom (tips[i]);
        // The penalty makes a side without room lose to one that has it. Take the 222 x 122 box,
        // an area of 1000 x 800 and a target from y 760 to 790, well away from the sides: the line
        // below lies at 851, past the limit of 739, and is penalised, while the line above, at
        // 699, scores 61 and wins.
        if (! centreArea.intersects (lines[i]))
            score += 1000.0f;

        // The strict comparison lets the earlier side win a tie, in the order below, right, left,
        // above.
        if (score < nearest)
        {
            nearest = score;
            targetPoint = tips[i];
            bounds.setPosition ((int) (centre.x - fhw), (int) (centre.y - fhh));
        }
    }

    setBounds (bounds);
}

void KVPopupDialog::refreshPath()
{
    repaint();
    background = {};
    outline.clear();

    // The tip is kept in the coordinates of the parent or the screen, so the popup's position is
    // taken off to get its own. That is why moved() has to rebuild the path too.
    const auto body = content.getBounds().toFloat();
    outline.addBubble (body.expanded (gap, gap), body.expanded ((float) border(), (float) border()),
                       targetPoint - getPosition().toFloat(), gap, arrowSize * 0.7f);
}

void KVPopupDialog::resized()
{
    content.setTopLeftPosition (border(), border());
    refreshPath();
}

void KVPopupDialog::moved()
{
    refreshPath();
}

void KVPopupDialog::childBoundsChanged (juce::Component*)
{
    // The content decides the size of the box, so a content that resizes itself has the popup
    // placed again for the remembered areas. When resized() shifts the content it lands here as
    // well, but the same bounds come out and setBounds() then changes nothing, which ends the
    // recursion.
    updatePosition (targetArea, availableArea);
}

bool KVPopupDialog::hitTest (int x, int y)
{
    // The empty border beside the arrow does not belong to the popup, so a press there counts as
    // one outside.
    return outline.contains ((float) x, (float) y, 1.0f);
}

void KVPopupDialog::paint (juce::Graphics& g)
{
    if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&getLookAndFeel()))
        look->drawPopupDialogBackground (*this, g, outline, background);
}

void KVPopupDialog::close()
{
    // The message goes out before the modal state ends, so that it is delivered before the
    // modal manager deletes a launched popup (the framework drops messages of a broadcaster
    // that is gone).
    sendActionMessage ("KVPopupDialogClosed");
    exitModalState (0);
    // The modal manager deletes a launched popup later, from a message of its own, so the popup
    // still exists here and can be hidden at once.
    setVisible (false);
}

void KVPopupDialog::inputAttemptWhenModal()
{
    if (aPressOutside() || aWindowBelowMovedOrWent())
        closeAsAsked();
}

void KVPopupDialog::closeAsAsked()
{
    // Brought into the coordinates of the parent or the screen, the ones targetArea is kept in.
    const auto mousePos = getMouseXYRelative() + getBounds().getPosition();
    if (targetArea.contains (mousePos))
        dismiss();   // the click on what opened the popup must not reopen it at once
    else
        close();
}

bool KVPopupDialog::aPressOutside() const
{
    // The framework marks a source's button down before it hands the press to the component
    // under it; a press on a component the popup blocks is one outside the popup.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumDraggingMouseSources(); ++i)
        if (auto* source = desktop.getDraggingMouseSource (i))
            if (auto* under = source->getComponentUnderMouse(); under == nullptr || (under != this && ! isParentOf (under)))
                return true;
    return false;
}

void KVPopupDialog::noteWindowsBelow()
{
    // The application's own windows; tooltips, menus and other popups come and go by
    // themselves.
    windowsBelow.clear();
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window != nullptr && window != this && window->isShowing())
            if (auto* peer = window->getPeer(); peer != nullptr && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) == 0)
                windowsBelow.push_back ({ window, window->getScreenBounds() });
}

bool KVPopupDialog::aWindowBelowMovedOrWent() const
{
    for (const auto& below : windowsBelow)
    {
        auto* window = below.window.getComponent();
        if (window == nullptr)
            continue;   // closed: nothing of it is left for the popup to stand over
        auto* peer = window->getPeer();
        if (peer == nullptr || ! window->isShowing() || peer->isMinimised() || window->getScreenBounds() != below.bounds)
            return true;
    }
    return false;
}

void KVPopupDialog::handleCommandMessage (int commandId)
{
    juce::Component::handleCommandMessage (commandId);
    if (commandId == dismissCommandId)
        close();
}

bool KVPopupDialog::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        // Escape takes the same choice as a click outside: with the mouse over the target, the
        // popup closes by message rather than at once.
        closeAsAsked();
        return true;
    }
    return false;
}
