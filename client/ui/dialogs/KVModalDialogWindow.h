#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The window of the client's small modal dialogs: a white window with a 1-pixel border, a
    title bar of the dialog's own height drawn by the dialog's look, the close button alone on
    its right, centred over the launch window, always on top, with a drop shadow. It owns its
    look and its content. Results travel through the content, never through the modal loop's
    value (always 0).

    Movable dialogs are dragged by their content as well (with or without its children) and
    can never leave the screen, even partly; Escape closes them.

    The window is centred again when it is shown, and keeps that place until the person moves
    it: some window managers put a new window where their own rules say (the screen's top-left
    corner), whatever place the window asked for.
*/
class KVModalDialogWindow : public juce::DocumentWindow
{
public:
    struct Style
    {
        int titleBarHeight = 30;
        bool movable = false;            // dragged by the content, kept on screen, Escape closes
        bool dragByChildren = false;     // a press on any child of the content drags too
        bool hideWhenClosed = false;     // the close button hides the window as well
    };

    KVModalDialogWindow (const juce::String& title, std::unique_ptr<juce::LookAndFeel> look, Style style);
    ~KVModalDialogWindow() override;

    void closeButtonPressed() override;
    /** Called by the content when one of its buttons ends the dialog. */
    virtual void close();

    void visibilityChanged() override;
    void moved() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    const juce::ComponentBoundsConstrainer& getDragConstrainer() const { return dragConstrainer; }

protected:
    /** Hands the content to the window, fits the window to it (or not), and finishes the set-up:
        centre over the launch window, shadow, always on top, mouse listening. */
    void setUpContent (juce::Component* content, bool fitWindowToContent);

private:
    /** Where windows centre: the launch window, or the screen when there is none. */
    juce::Component* centreComponent() const;
    /** Centres the window over the launch window now, and remembers that place. */
    void centre();

    std::unique_ptr<juce::LookAndFeel> look;
    Style style;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer dragConstrainer;
    juce::Component* listenedContent = nullptr;
    juce::Rectangle<int> givenPlace;   // where the window was put when it was last shown
    bool movedByPerson = false;        // since then
    int placeRestores = 0;             // since then

    JUCE_DECLARE_NON_COPYABLE (KVModalDialogWindow)
};

/** Finds the dialog window a content lies in and closes it; nothing without one. */
void closeEnclosingDialog (juce::Component& content);
