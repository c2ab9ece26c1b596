#include "plugin/ui/kit/GrayOverlay.h"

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

void GrayOverlay::freeze (const juce::String& text, double& progress)
{
    message.setText (text, juce::dontSendNotification);

    // The bar keeps a reference to the value it shows, so a new value means a new bar.
    progressBar = std::make_unique<juce::ProgressBar> (progress);
    addAndMakeVisible (*progressBar);

    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());

    resized();
    setVisible (true);
    toFront (false);
}

void GrayOverlay::unfreeze()
{
    setVisible (false);
    progressBar.reset();
}

void GrayOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::grey.withAlpha (0.6f));
}

void GrayOverlay::resized()
{
    auto area = getLocalBounds().withSizeKeepingCentre (juce::jmin (360, getWidth()), 60);
    message.setBounds (area.removeFromTop (30));

    if (progressBar != nullptr)
        progressBar->setBounds (area.reduced (20, 6));
}

void GrayOverlay::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}
