/*
 * Dims its parent and catches the mouse while a task runs, showing a message and a progress bar.
 * Add it to a parent before calling freeze, which takes the parent's size. The caller's progress
 * value must outlive the bar, which is dropped when the overlay is hidden.
 */
#include "plugin/ui/kit/GrayOverlay.h"

// A value outside 0 to 1 makes a JUCE progress bar show activity without a percentage.
double GrayOverlay::dummyProgress = -1.0;

GrayOverlay::GrayOverlay()
{
    setName ("GrayLoadingOverlay");
    setInterceptsMouseClicks (true, true);
    setAlwaysOnTop (true);

    message.setJustificationType (juce::Justification::centred);
    message.setColour (juce::Label::textColourId, juce::Colours::white);
    message.setFont (juce::Font (16.0f));
    addAndMakeVisible (message);

    setVisible (false);
}

GrayOverlay::~GrayOverlay() = default;

void GrayOverlay::setMessageAndProgress (const juce::String& text, double& progress)
{
    // The bar keeps a reference to the value it shows, so a new value means a new bar.
    progressBar = std::make_unique<juce::ProgressBar> (progress);
    addAndMakeVisible (*progressBar);
    message.setText (text, juce::dontSendNotification);
    // The size may not have changed, so the new bar is placed by hand.
    resized();
}

void GrayOverlay::freeze (const juce::String& text, double& progress)
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());

    setMessageAndProgress (text, progress);
    setVisible (true);
    toFront (false);
}

void GrayOverlay::unfreeze()
{
    setVisible (false);
}

void GrayOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.6f));
}

void GrayOverlay::resized()
{
    // At a height of 400 the message spans 140 to 200 and the bar 220 to 240.
    message.setBounds (0, getHeight() / 2 - 60, getWidth(), 60);

    if (progressBar != nullptr)
        progressBar->setBounds ((getWidth() - 250) / 2, message.getBottom() + 20, 250, 20);
}

void GrayOverlay::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void GrayOverlay::visibilityChanged()
{
    if (isVisible())
        return;

    // Hiding by any route ends the bar's reference to the caller's value.
    progressBar.reset();
    message.setText ({}, juce::sendNotificationAsync);
}
