#pragma once

#include "client/ui/kit/KVAppLookAndFeel.h"

/**
    Title bars of the client's windows and dialogs: white, without title text, with at most a
    small close button at the end the window puts its buttons on.
*/
class KVAddRecipientsDialogLookAndFeel : public KVAppLookAndFeel
{
public:
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX, int titleSpaceW,
                                     const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW, int titleBarH,
                                        juce::Button* minimiseButton, juce::Button* maximiseButton, juce::Button* closeButton,
                                        bool positionTitleBarButtonsOnLeft) override;

    /** The title bars' close button: "closeButton" with the 10 x 10 cross, fading in under the
        pointer. Shared by every skin of this family that has one. */
    static juce::Button* makeCloseButton();
    static void placeCloseButton (int titleBarX, int titleBarY, int titleBarW, int titleBarH, juce::Button* closeButton,
                                  bool onLeft);
};

/** The add-tag, add-scan-folder and plug-in backup dialogs: the parent's title bar with the
    window's name in bold and a light line under it. */
class KVAddTagDialogLookAndFeel : public KVAddRecipientsDialogLookAndFeel
{
public:
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX, int titleSpaceW,
                                     const juce::Image* icon, bool drawTitleTextOnLeft) override;
};

/** The share dialog: a white title bar with no button at all. */
class KVShareSoundLibDialogLookAndFeel : public KVAddRecipientsDialogLookAndFeel
{
public:
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX, int titleSpaceW,
                                     const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int, int, int, int, juce::Button*, juce::Button*, juce::Button*,
                                        bool) override {}
};

/** The login window: flat rounded buttons in their own colours, and the dialogs' title bar. */
class KVLoginWindowLookAndFeel : public KVAppLookAndFeel
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX, int titleSpaceW,
                                     const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW, int titleBarH,
                                        juce::Button* minimiseButton, juce::Button* maximiseButton, juce::Button* closeButton,
                                        bool positionTitleBarButtonsOnLeft) override;
};
