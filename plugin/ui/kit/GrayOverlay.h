#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The dark cover that freezes a plug-in view while something runs that the view must not
    interfere with (a download, the desktop link's connect attempts, a background task): black
    at 60 % over the whole parent, a centred message and a progress bar, and it swallows every
    mouse click. Hidden, it forgets its bar and its message.

    The progress bar follows a double that the caller owns and must keep alive while the overlay
    shows it; a value outside 0..1 (dummyProgress) shows the indeterminate bar.
*/
class GrayOverlay : public juce::Component
{
public:
    /** Shared by every overlay that has no real progress to show: always indeterminate. */
    static double dummyProgress;

    GrayOverlay();
    ~GrayOverlay() override;

    /** A new progress bar bound to the variable (the previous one goes) and the message. */
    void setMessageAndProgress (const juce::String& message, double& progress);

    /** Shows the overlay over its whole parent with the message and the progress variable. */
    void freeze (const juce::String& message, double& progress);

    /** Hides the overlay; the progress variable is no longer read. */
    void unfreeze();

    bool isFrozen() const noexcept                      { return isVisible(); }
    juce::String getMessage() const                     { return message.getText(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;
    void visibilityChanged() override;

private:
    juce::Label message;
    std::unique_ptr<juce::ProgressBar> progressBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GrayOverlay)
};
