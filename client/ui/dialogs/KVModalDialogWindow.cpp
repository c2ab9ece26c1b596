#include "client/ui/dialogs/KVModalDialogWindow.h"

#include "client/app/KVMainWindows.h"

KVModalDialogWindow::KVModalDialogWindow (const juce::String& title, std::unique_ptr<juce::LookAndFeel> lookAndFeel, Style s)
    : juce::DocumentWindow (title, juce::Colours::white, juce::DocumentWindow::closeButton, true),
      look (std::move (lookAndFeel)), style (s)
{
    setUsingNativeTitleBar (false);
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    setTitleBarTextCentred (true);
    setTitleBarHeight (style.titleBarHeight);
    setLookAndFeel (look.get());
    setResizable (false, false);

    // The whole window stays on screen while it is dragged.
    dragConstrainer.setMinimumOnscreenAmounts (65536, 65536, 65536, 65536);
}

KVModalDialogWindow::~KVModalDialogWindow()
{
    if (listenedContent != nullptr)
        listenedContent->removeMouseListener (this);
    clearContentComponent();
    setLookAndFeel (nullptr);
}

juce::Component* KVModalDialogWindow::centreComponent() const
{
    auto* window = KVMainWindows::launchWindow();
    return window != nullptr && window->isShowing() ? window : nullptr;
}

void KVModalDialogWindow::setUpContent (juce::Component* content, bool fitWindowToContent)
{
    setContentOwned (content, fitWindowToContent);

    if (style.movable)
    {
        listenedContent = content;
        content->addMouseListener (this, style.dragByChildren);
    }

    centre();
    setDropShadowEnabled (true);
    setAlwaysOnTop (true);
    if (style.movable)
    {
        setVisible (false);
        setConstrainer (&dragConstrainer);
    }
}

void KVModalDialogWindow::centre()
{
    centreAroundComponent (centreComponent(), getWidth(), getHeight());
    givenPlace = getBounds();
}

void KVModalDialogWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();

    // Shown over the launch window where it is now (it may have moved since the dialog was made).
    if (isVisible())
    {
        movedByPerson = false;
        placeRestores = 0;
        centre();
    }
}

void KVModalDialogWindow::moved()
{
    juce::DocumentWindow::moved();

    // A window manager that placed the new window by rules of its own has moved it: it goes back
    // where it was put, a few times at most (a manager that insists keeps its way).
    if (isVisible() && ! movedByPerson && ! givenPlace.isEmpty() && getBounds() != givenPlace && placeRestores < 3)
    {
        ++placeRestores;
        setBounds (givenPlace);
    }
}

void KVModalDialogWindow::closeButtonPressed()
{
    exitModalState (0);
    if (style.hideWhenClosed)
        setVisible (false);
}

void KVModalDialogWindow::close()
{
    if (style.movable)
        closeButtonPressed();
    else
        exitModalState (0);
}

void KVModalDialogWindow::mouseDown (const juce::MouseEvent& e)
{
    // A press on the title bar (or a movable dialog's content) may start a drag: from now on the
    // place is the person's.
    movedByPerson = true;

    if (! style.movable)
    {
        juce::DocumentWindow::mouseDown (e);
        return;
    }
    dragger.startDraggingComponent (this, e.getEventRelativeTo (this));
}

void KVModalDialogWindow::mouseDrag (const juce::MouseEvent& e)
{
    if (! style.movable)
    {
        juce::DocumentWindow::mouseDrag (e);
        return;
    }
    if (e.mouseWasDraggedSinceMouseDown())
        dragger.dragComponent (this, e.getEventRelativeTo (this), &dragConstrainer);
}

bool KVModalDialogWindow::keyPressed (const juce::KeyPress& key)
{
    if (style.movable && key == juce::KeyPress::escapeKey)
    {
        closeButtonPressed();
        return true;
    }
    return juce::DocumentWindow::keyPressed (key);
}

void closeEnclosingDialog (juce::Component& content)
{
    if (auto* window = content.findParentComponentOfClass<KVModalDialogWindow>())
        window->close();
}
