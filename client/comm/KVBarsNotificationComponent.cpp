#include "client/comm/KVBarsNotificationComponent.h"

#include "client/app/KVMainWindows.h"
#include "client/app/KVWindowEventQueue.h"
#include "client/app/KVWindowShape.h"
#include "client/comm/KVBNNotificationsView.h"
#include "client/model/UserInfoManager.h"
#include "client/net/Web.h"
#include "client/projects/ProjectManager.h"
#include "client/ui/kit/KVBuiltInImages.h"
#include "client/ui/library/KVSamplesTab.h"
#include "client/ui/library/KVSoundLibraryPlayerBar.h"

const juce::Colour KVBarsNotificationComponent::COLOUR_TEXT_STATUS ((juce::uint8) 135, (juce::uint8) 135, (juce::uint8) 135, (juce::uint8) 254);
const juce::Colour KVBarsNotificationComponent::COLOUR_TOP_HEADER_BG ((juce::uint8) 60, (juce::uint8) 60, (juce::uint8) 60, (juce::uint8) 254);
const juce::Colour KVBarsNotificationComponent::COLOUR_TAB_BUTTON_BG ((juce::uint8) 235, (juce::uint8) 238, (juce::uint8) 240, (juce::uint8) 254);

namespace
{
    /** The folder sign of the title row, 14 x 14, white (the button tints it). */
    juce::Image folderIcon()
    {
        juce::Image image (juce::Image::ARGB, 14, 14, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        juce::Path p;
        p.startNewSubPath (1.0f, 3.0f);
        p.lineTo (5.5f, 3.0f);
        p.lineTo (7.0f, 4.5f);
        p.lineTo (13.0f, 4.5f);
        p.lineTo (13.0f, 12.0f);
        p.lineTo (1.0f, 12.0f);
        p.closeSubPath();
        g.fillPath (p);
        return image;
    }

    /** The web sign of the title row: a globe, 14 x 14. */
    juce::Image webIcon()
    {
        juce::Image image (juce::Image::ARGB, 14, 14, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.drawEllipse (1.0f, 1.0f, 12.0f, 12.0f, 1.3f);
        g.drawEllipse (4.5f, 1.0f, 5.0f, 12.0f, 1.0f);
        g.drawHorizontalLine (7, 1.0f, 13.0f);
        return image;
    }

    void setUpImageButton (juce::ImageButton& button, const juce::Image& image)
    {
        button.setImages (false, true, true,
                          image, 1.0f, juce::Colours::white,
                          image, 1.0f, juce::Colours::white.withAlpha (0.4f),
                          image, 1.0f, juce::Colours::white.withAlpha (0.7f));
        button.setSize (14, 14);
    }

    juce::String moreText (int rows)
    {
        return "Show " + juce::String (rows - 3) + " more";
    }
}

namespace
{
    KVBarsNotificationComponent::TaskPanelSource& taskPanelSource()
    {
        static KVBarsNotificationComponent::TaskPanelSource source;
        return source;
    }
}

void KVBarsNotificationComponent::setTaskPanelSource (TaskPanelSource source)
{
    taskPanelSource() = std::move (source);
}

juce::Component* KVBarsNotificationComponent::getTaskPanel (bool create)
{
    return taskPanelSource() != nullptr ? taskPanelSource() (create) : nullptr;
}

int KVBarsNotificationComponent::taskRowsHeight()
{
    auto* list = dynamic_cast<ProgressBarPanel::TaskList*> (getTaskPanel (false));
    return list != nullptr ? juce::jmin (list->getNumRows(), 3) * 55 : 0;
}

//==============================================================================
KVBNDownloadsView::KVBNDownloadsView() = default;

KVBNDownloadsView::~KVBNDownloadsView()
{
    // The task panel lives on: it only stood here.
    if (auto* panel = KVBarsNotificationComponent::getTaskPanel (false))
        if (panel->getParentComponent() == this)
            removeChildComponent (panel);
}

void KVBNDownloadsView::resized()
{
    // The panel moves in when the popup is first shown; until then whoever made it lays it out.
    auto* panel = KVBarsNotificationComponent::getTaskPanel (false);
    if (panel == nullptr)
        return;
    if (panel->getParentComponent() != this)
    {
        if (! getTopLevelComponent()->isOnDesktop())
            return;
        addAndMakeVisible (panel);
    }
    panel->setBounds (getLocalBounds());
    panel->resized();
}

//==============================================================================
KVBNMediaLibraryView::KVBNMediaLibraryView()
    : samplesTab (std::make_unique<KVSamplesTab> (true)),
      playerBar (std::make_unique<KVSoundLibraryPlayerBar> (true))
{
    holder.addAndMakeVisible (*samplesTab);
    addAndMakeVisible (holder);
    addAndMakeVisible (*playerBar);
}

KVBNMediaLibraryView::~KVBNMediaLibraryView()
{
    holder.removeAllChildren();
}

void KVBNMediaLibraryView::resized()
{
    static bool firstTime = true;
    if (firstTime)
    {
        firstTime = false;
        if (auto* popup = findParentComponentOfClass<KVBarsNotificationComponent>())
            samplesTab->setTabbedPanelInterface (popup->getOwner().getTabsInterface());
        samplesTab->setLayer (0);
        samplesTab->setIndex (0);
    }

    auto area = getLocalBounds();
    playerBar->setBounds (area.removeFromBottom (juce::jmin (getHeight(), 80)));
    holder.setBounds (area);
    samplesTab->setBounds (holder.getLocalBounds());
}

//==============================================================================
KVBarsNotificationComponent::KVBarsNotificationComponent (Owner& item)
    : owner (item),
      tick (KVBuiltInImages::checkedTick()),
      notificationsView (std::make_unique<KVBNNotificationsView>()),
      mediaLibraryView (std::make_unique<KVBNMediaLibraryView>()),
      moreButton (std::make_unique<KVTextIconButton> ("moreTextIconButton", juce::Image(), "3 more", false))
{
    setName ("barsNotification");
    setLookAndFeel (&lookAndFeel);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);

    titleLabel.setComponentID ("korvanthilLabel");
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.addMouseListener (this, false);
    addAndMakeVisible (titleLabel);

    statusTextLabel.setComponentID ("statusTextLabel");
    statusTextLabel.setColour (juce::Label::textColourId, COLOUR_TEXT_STATUS);
    addAndMakeVisible (statusTextLabel);

    for (auto* tab : { &notificationsButton, &soundsButton })
    {
        tab->setClickingTogglesState (true);
        tab->setRadioGroupId (1);
        tab->setColour (juce::TextButton::buttonColourId, COLOUR_TAB_BUTTON_BG);
        tab->setColour (juce::TextButton::buttonOnColourId, juce::Colours::white);
        tab->setColour (juce::TextButton::textColourOffId, COLOUR_TOP_HEADER_BG);
        tab->setColour (juce::TextButton::textColourOnId, COLOUR_TOP_HEADER_BG);
        tab->setButtonText (tab->getName());
        tab->addListener (this);
        addAndMakeVisible (tab);
    }
    soundsButton.setToggleState (true, juce::dontSendNotification);

    setUpImageButton (folderButton, folderIcon());
    setUpImageButton (webButton, webIcon());
    for (auto* button : { &folderButton, &webButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    addAndMakeVisible (downloadsView);
    addAndMakeVisible (*notificationsView);
    addChildComponent (*mediaLibraryView);

    busyIndicator.setOverlayColour (juce::Colours::white);
    addChildComponent (busyIndicator);

    moreButton->setComponentID ("moreTextIconButton");
    moreButton->setTextColour (juce::Colours::black);
    moreButton->addListener (this);
    addChildComponent (*moreButton);

    juce::Desktop::getInstance().addFocusChangeListener (this);
    owner.getKeptNotices().addListener (this);

    // A first layout, so that the task view has its place before the first height is asked.
    setSize (popupWidth, 200);
}

KVBarsNotificationComponent::~KVBarsNotificationComponent()
{
    waitingWindowEvents.reset();
    listenToKeysOf (nullptr);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    owner.getKeptNotices().removeListener (this);
    if (auto* tasks = dynamic_cast<juce::ChangeBroadcaster*> (listenedTaskPanel.getComponent()))
        tasks->removeChangeListener (this);
    // A fade still running holds a picture of the popup on the desktop: it goes with the popup.
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations (false);
    folderButton.removeListener (this);
    webButton.removeListener (this);
    moreButton->removeListener (this);
    titleLabel.removeMouseListener (this);
    if (isOnDesktop())
        removeFromDesktop();
    setLookAndFeel (nullptr);
}

int KVBarsNotificationComponent::numTaskRows() const
{
    if (auto* list = dynamic_cast<ProgressBarPanel::TaskList*> (getTaskPanel (false)))
        return list->getNumRows();
    return 0;
}

void KVBarsNotificationComponent::setUpToDate (bool state)
{
    upToDate = state;
    showState();
}

void KVBarsNotificationComponent::showState()
{
    // Rows of failed tasks stay until the user closes them, but nothing works on them.
    const auto* list = dynamic_cast<ProgressBarPanel::TaskList*> (getTaskPanel (false));
    const int failed = list != nullptr ? list->getNumRows() - list->getNumActive() : 0;
    failedShown = upToDate && failed > 0;

    statusTextLabel.setText (! upToDate   ? juce::String ("Working on your files")
                             : failed == 0 ? juce::String ("Ready to roll")
                             : failed == 1 ? juce::String ("A task failed")
                                           : juce::String (failed) + " tasks failed",
                             juce::dontSendNotification);
    busyIndicator.setVisible (! upToDate);
    repaint();
}

int KVBarsNotificationComponent::computeHeight() const
{
    const int y0 = downloadsView.getY();
    if (soundsButton.getToggleState())
        return y0 + 26 + extraHeight + 392;

    int height = y0 + taskRowsHeight() + 26;
    if (notificationsView->getNumItems() > 0)
        height += juce::jmin (notificationsView->getTotalHeightOfAllItems() + 32, 350) + 47;
    else
        height += 47;
    if (numTaskRows() > 3)
        height += 50;
    return height;
}

void KVBarsNotificationComponent::updateBounds()
{
    if (! soundsButton.getToggleState())
        notificationsView->setVisible (notificationsView->getNumItems() > 0 && notificationsButton.getToggleState());

    const juce::Rectangle<int> target (getX(), getY(), popupWidth, computeHeight());

    if (isOnDesktop())
    {
        juce::Desktop::getInstance().getAnimator().animateComponent (this, target, 1.0f, 220, false, 1.0, 1.0);
    }
    else
    {
        setBounds (target);
        childBoundsChanged (nullptr);
    }
}

void KVBarsNotificationComponent::show()
{
    // Above the others from its first moment: made so afterwards, the window would be made
    // anew, and the old one's going would read as a focus that left the popup.
    setAlwaysOnTop (true);
    if (! isOnDesktop())
    {
        // Without a compositing manager the transparent room round the bubble (its shadow's)
        // would show black over whatever lies beneath: the window is then cut to the bubble,
        // and fades neither in nor out (no fade shows there either).
        composited = KVWindowShape::screenIsComposited();
        addToDesktop (0, nullptr);
        cutWindowToTheBubble();
    }

    const auto bounds = getBounds();
    if (composited)
        juce::Desktop::getInstance().getAnimator().fadeIn (this, 300);
    setBounds (bounds);

    // The rows come and go while the popup is closed, and while it is open.
    auto* panel = getTaskPanel (true);
    if (panel != listenedTaskPanel.getComponent())
    {
        if (auto* tasks = dynamic_cast<juce::ChangeBroadcaster*> (panel))
            tasks->addChangeListener (this);
        listenedTaskPanel = panel;
    }
    showState();
    // A notice that no bubble showed is what the user opens the popup for.
    if (owner.getKeptNotices().hasUnseen())
    {
        notificationsButton.setToggleState (true, juce::dontSendNotification);
        showTab (false);
        owner.getKeptNotices().markSeen();
    }

    resized();
    downloadsView.resized();
    notificationsView->update();
    setVisible (true);

    // It asks for the keyboard focus also when another program's window has it (the desktop's
    // panel that passed on the click); the window manager may give it a moment later.
    // A tap sends its press and release back to back: the window that had the focus hears
    // that it lost it to the press only now, after the release has opened the popup.
    focusedBeforeShown = juce::Component::getCurrentlyFocusedComponent();
    hadFocus = false;
    if (waitingWindowEvents == nullptr)
        waitingWindowEvents = std::make_unique<KVWindowEventQueue::HandOver>();
    toFront (true);
}

void KVBarsNotificationComponent::hide()
{
    waitingWindowEvents.reset();
    listenToKeysOf (nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    if (composited)
        juce::Desktop::getInstance().getAnimator().fadeOut (this, 300);
    setVisible (false);   // as the fade leaves it
    if (isOnDesktop())
        removeFromDesktop();
    setAlwaysOnTop (false);
}

bool KVBarsNotificationComponent::isShowing() const
{
    return isOnDesktop() && isVisible();
}

void KVBarsNotificationComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showState();
    if (! isOnDesktop())
        return;
    updateBounds();
    resized();
}

void KVBarsNotificationComponent::hideThroughOwner()
{
    owner.hide();
}

bool KVBarsNotificationComponent::mouseIsOverPopup() const
{
    if (! isOnDesktop())
        return false;
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    return getScreenBounds().contains (mouse);
}

void KVBarsNotificationComponent::focusGained (FocusChangeType)
{
    hadFocus = true;
}

void KVBarsNotificationComponent::focusLost (FocusChangeType)
{
    if (! isOnDesktop() || mouseIsOverPopup())
        return;
    hideThroughOwner();
}

void KVBarsNotificationComponent::globalFocusChanged (juce::Component* focused)
{
    if (! isOnDesktop())
        return;
    if (focused != nullptr && (focused == this || focused->findParentComponentOfClass<KVBarsNotificationComponent>() != nullptr))
    {
        hadFocus = true;
        listenToKeysOf (focused != this ? focused : nullptr);
        return;
    }
    listenToKeysOf (nullptr);
    if (mouseIsOverPopup())
        return;
    // Until the popup has had the focus, the focus is told again where it was when it opened
    // (nowhere in this program when another program's panel passed on the click) whenever a
    // window of the program comes or goes: nothing the user did elsewhere.
    if (! hadFocus && focused == focusedBeforeShown.get())
        return;
    hideThroughOwner();
}

bool KVBarsNotificationComponent::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    hideThroughOwner();
    return true;
}

bool KVBarsNotificationComponent::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Heard before the focused field: a text field takes Escape for itself and would leave
    // the popup open.
    return isShowing() && keyPressed (key);
}

void KVBarsNotificationComponent::listenToKeysOf (juce::Component* focused)
{
    if (focused == keysHeard.getComponent())
        return;
    if (auto* before = keysHeard.getComponent())
        before->removeKeyListener (this);
    keysHeard = focused;
    if (focused != nullptr)
        focused->addKeyListener (this);
}

void KVBarsNotificationComponent::visibilityChanged()
{
    if (auto* window = KVMainWindows::launchWindow())
        titleLabel.setColour (juce::Label::textColourId, window->isVisible() ? juce::Colours::white : juce::Colours::skyblue);
}

void KVBarsNotificationComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent != &titleLabel)
        return;
    if (titleLabel.findColour (juce::Label::textColourId) == juce::Colours::white)
        return;

    KVMainWindows::setLaunchWindowVisibleWithDock (true);
    hideThroughOwner();
}

void KVBarsNotificationComponent::buttonClicked (juce::Button* button)
{
    if (button == &folderButton)
    {
        const auto folder = IUserDataManager::getManager()->GetKorvanthellDirectory();
        hideThroughOwner();
        // Opened by the desktop's opener with an argument list, never through a shell.
        ProjectManager::openWebPage (juce::File (folder).getFullPathName() + juce::File::getSeparatorString());
    }
    else if (button == &webButton)
    {
        hideThroughOwner();
        ProjectManager::openWebPage (juce::String (URL_GENERAL()));
    }
    else if (button == moreButton.get())
    {
        const int rows = numTaskRows();
        if (rows < 4)
            return;
        expanded = ! expanded;
        moreButton->setText (expanded ? juce::String ("Hide all tasks") : moreText (rows));
        resized();
    }
    else if (button == &notificationsButton || button == &soundsButton)
    {
        showTab (button == &notificationsButton ? ! notificationsButton.getToggleState()
                                                : soundsButton.getToggleState());
    }
}

void KVBarsNotificationComponent::showTab (bool library)
{
    mediaLibraryView->setVisible (library);
    notificationsView->setVisible (! library);
    updateBounds();
}

void KVBarsNotificationComponent::keptNoticesChanged()
{
    notificationsView->update();

    // Open on its list, the new notice is seen at once.
    if (isShowing() && notificationsButton.getToggleState())
        owner.getKeptNotices().markSeen();
}

void KVBarsNotificationComponent::setArrowX (std::optional<int> x)
{
    if (hasArrow == x.has_value() && (! x.has_value() || arrowX == x))
        return;

    hasArrow = x.has_value();
    arrowX = x;
    cutWindowToTheBubble();
    repaint();
}

std::optional<int> KVBarsNotificationComponent::getArrowX() const
{
    if (! hasArrow)
        return {};

    // The bubble draws its arrow only between its top corners and the arrow's half base.
    const int lowest = 5 + 5 + 12;
    return juce::jlimit (lowest, juce::jmax (lowest, getWidth() - lowest - 1), arrowX.value_or (getWidth() / 2));
}

juce::Rectangle<float> KVBarsNotificationComponent::bubbleBody() const
{
    const auto area = getLocalBounds().reduced (5).toFloat();
    return area.withTrimmedTop (juce::jmin (12.0f, area.getHeight()));
}

juce::Point<float> KVBarsNotificationComponent::arrowTip() const
{
    // Without an arrow the tip lies in the body, where the bubble draws none.
    const auto x = getArrowX();
    return x.has_value() ? juce::Point<float> ((float) *x, 5.0f) : bubbleBody().getCentre();
}

juce::Path KVBarsNotificationComponent::bubblePath() const
{
    juce::Path bubble;
    bubble.addBubble (bubbleBody(), getLocalBounds().reduced (5).toFloat(), arrowTip(), 5.0f, 12.0f);
    return bubble;
}

void KVBarsNotificationComponent::cutWindowToTheBubble()
{
    if (isOnDesktop() && ! composited)
        KVWindowShape::cutTo (*this, bubblePath());
}

void KVBarsNotificationComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto body = bubbleBody();
    const auto tip = arrowTip();
    const auto bubble = bubblePath();

    // The blur of the shadow is by far the dearest thing the popup draws, and every repaint of
    // a child draws the popup beneath it: it is made once for each size and arrow. Only a
    // compositing manager shows it.
    if (composited)
    {
        if (shadow.getWidth() != w || shadow.getHeight() != h || shadowTip != tip)
        {
            shadowTip = tip;
            shadow = juce::Image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
            juce::Graphics shadowGraphics (shadow);
            juce::DropShadow (juce::Colours::black.withAlpha (0.4f), 13, {}).drawForPath (shadowGraphics, bubble);
        }
        g.drawImageAt (shadow, 0, 0);
    }
    g.setColour (COLOUR_TOP_HEADER_BG);
    g.fillPath (bubble);

    g.setColour (juce::Colour ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254));
    g.fillRect (5, 49, w - 10, h - 64);
    g.fillRoundedRectangle (5.0f, (float) (h - 33), (float) (w - 10), 28.0f, 4.0f);

    g.setColour (juce::Colour ((juce::uint8) 235, (juce::uint8) 235, (juce::uint8) 235, (juce::uint8) 254));
    g.drawLine (5.0f, (float) (h - 37), (float) (w - 5), (float) (h - 37));

    g.setColour (COLOUR_TAB_BUTTON_BG);
    g.fillRoundedRectangle (tabBarArea.toFloat(), 4.0f);

    const int markY = (int) body.getBottom() - 32 + (32 - tick.getHeight()) / 2;
    if (failedShown)
    {
        // A red disc with "!" where the tick stands.
        const juce::Rectangle<float> mark ((float) body.getX() + 10, (float) markY, (float) tick.getWidth(), (float) tick.getHeight());
        const auto disc = mark.withSizeKeepingCentre (juce::jmin (mark.getWidth(), mark.getHeight()), juce::jmin (mark.getWidth(), mark.getHeight()));
        g.setColour (PROGRESS_BAR_FAILED);
        g.fillEllipse (disc);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (disc.getHeight() * 0.8f, juce::Font::bold));
        g.drawText ("!", disc, juce::Justification::centred, false);
    }
    else if (! busyIndicator.isVisible())
    {
        g.drawImageAt (tick, (int) body.getX() + 10, markY);
    }
}

void KVBarsNotificationComponent::resized()
{
    cutWindowToTheBubble();

    const auto bounds = getLocalBounds();
    const int iw = juce::jmax (getWidth() - 12, 0);
    const int ih0 = juce::jmax (getHeight() - 12, 0);
    const int a = juce::jmin (ih0, 12);
    const int left = bounds.getX() + 6;
    const int top = bounds.getY() + 6 + a;
    const int ih = ih0 - a;

    busyIndicator.setBounds (left + 12, top + ih - 32 + (32 - tick.getHeight()) / 2, tick.getWidth(), tick.getHeight());
    webButton.setTopLeftPosition (12, top + (int) ((32 - webButton.getHeight()) * 0.5));
    folderButton.setTopRightPosition (left + iw - 12, top + (int) ((32 - folderButton.getHeight()) * 0.5));
    titleLabel.setBounds (6, top, iw, 32);

    const int stateX = left + 12 + tick.getWidth();
    statusTextLabel.setBounds (stateX, top + ih - 32, juce::jmax (0, (left + iw - 12) - stateX - 6), 32);

    const int n = numTaskRows();
    if (n < 4)
    {
        expanded = false;
        moreButton->setVisible (false);
    }
    else
    {
        if (! expanded)
            moreButton->setText (moreText (n));
        moreButton->setVisible (true);
    }

    if (expanded)
    {
        downloadsView.setBounds (left, top + 32, iw, juce::jmax (ih - 64, 0) - 25);
        moreButton->setBounds (left, downloadsView.getBottom(), iw, 25);
        notificationsView->setVisible (false);
        mediaLibraryView->setVisible (false);
        return;
    }

    downloadsView.setBounds (left, top + 32, iw, taskRowsHeight());
    downloadsView.resized();

    const int half = (getWidth() - 34) / 2;
    tabBarArea = { 17, downloadsView.getBottom() + 6, 2 * half, 26 };
    soundsButton.setBounds (19, downloadsView.getBottom() + 8, juce::jmax (half - 4, 0), 22);
    notificationsButton.setBounds (half + 19, tabBarArea.getY() + 2, juce::jmax (half - 4, 0), 22);

    int m = 0;
    if (n >= 4)
    {
        moreButton->setBounds (left, tabBarArea.getBottom(), iw, 25);
        m = 25;
    }

    if (notificationsView->getNumItems() > 0)
    {
        notificationsView->setBounds (left, tabBarArea.getBottom() + m, iw, 350 - m);
        notificationsView->setVisible (notificationsButton.getToggleState());
    }

    mediaLibraryView->setBounds (left, tabBarArea.getBottom(), iw, 350 - downloadsView.getHeight() + extraHeight);
    mediaLibraryView->setVisible (soundsButton.getToggleState());
}
