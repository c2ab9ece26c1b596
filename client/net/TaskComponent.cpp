#include "client/net/TaskComponent.h"

#include "client/net/ServerTask.h"

namespace
{
    const juce::Colour rowBackground ((juce::uint8) 234, (juce::uint8) 238, (juce::uint8) 241, (juce::uint8) 254);
}

const juce::Colour TaskComponent::failedTextColour ((juce::uint8) 196, (juce::uint8) 30, (juce::uint8) 30);

TaskComponent::TaskComponent (ServerTask* t)
    : task (t), shownProgress (ServerTask::readValue (*t->getProgress())), progressBar (shownProgress)
{
    // Rows are made by task constructors on workers too: such a row is built there, off screen,
    // and the panel takes it on the message thread.
    addAndMakeVisible (progressBar);

    statusLabel.setText (task->getStatusText(), juce::dontSendNotification);
    statusLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    statusLabel.setJustificationType (juce::Justification::bottomLeft);
    statusLabel.setFont (juce::Font (12.0f, juce::Font::plain));
    addAndMakeVisible (statusLabel);

    cancelButton.addListener (task);
    addChildComponent (cancelButton);

    iconView.setImage (task->getIcon());
    addAndMakeVisible (iconView);

    // Hovering over any part of the row counts as hovering over the row.
    addMouseListener (this, true);

    resized();
    startTimer (40);
}

TaskComponent::~TaskComponent()
{
    stopTimer();
    cancelPendingUpdate();
    removeMouseListener (this);
}

void TaskComponent::timerCallback()
{
    shownProgress = ServerTask::readValue (*task->getProgress());
}

void TaskComponent::setStatusLabelText (const juce::String& text)
{
    {
        const juce::ScopedLock guard (pendingLock);
        pendingStatus = text;
    }
    triggerAsyncUpdate();
}

void TaskComponent::handleAsyncUpdate()
{
    juce::String text;
    {
        const juce::ScopedLock guard (pendingLock);
        text = pendingStatus;
    }
    statusLabel.setText (text, juce::dontSendNotification);
}

void TaskComponent::showAsFailed()
{
    if (shownAsFailed)
        return;

    shownAsFailed = true;
    stopTimer();
    statusLabel.setColour (juce::Label::textColourId, failedTextColour);
    // Nothing moves any more: a bar stopped half way would read as work still going on. Hidden,
    // the bar stops its own timer, and the row no longer follows the task's value.
    progressBar.setVisible (false);
    cancelButton.setButtonText ("Close");
    repaint();
}

void TaskComponent::mouseEnter (const juce::MouseEvent&)
{
    cancelButton.setVisible (true);
}

void TaskComponent::mouseExit (const juce::MouseEvent&)
{
    cancelButton.setVisible (false);
}

void TaskComponent::paint (juce::Graphics& g)
{
    g.fillAll (rowBackground);
}

void TaskComponent::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    iconView.setBounds (10, 10, 17, 17);
    statusLabel.setBounds (iconView.getRight() + 5, iconView.getY(), w - 64, 17);
    progressBar.setBounds (10, iconView.getY(), w - 20, 31);
    cancelButton.setBounds (w - 88, (int) (0.25 * h - 5), 80, (int) (0.5 * h));
}
