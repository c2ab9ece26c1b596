/*
 * Shows the state of a task list as a ring with a count and a cancel button. Each notice from the
 * list ends in follow, which discards the ring and builds a new one from what the list says now,
 * so no count is kept here that could drift. A ring is bound to its value when it is made, which
 * is why a change of task needs a new one. A click goes the other way, to the list's endFirstOne.
 */
#include "client/ui/kit/ProgressBarPanel.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVBuiltInImages.h"

JUCE_IMPLEMENT_SINGLETON (ProgressBarPanel)

namespace
{
    /** The ring while only failed tasks are listed: full, and nothing moves. The framework's
        bar would follow its value every 30 ms for as long as it is shown, and repaint on each
        tick while the value is full; this one shows the value it was made with. */
    class StillRing : public juce::ProgressBar
    {
    public:
        using juce::ProgressBar::ProgressBar;
        // The framework's bar starts its timer from this callback; doing nothing here leaves the
        // ring without one.
        void visibilityChanged() override {}
    };
}

ProgressBarPanel::ProgressBarPanel()
{
    countLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    countLabel.setFont (juce::Font (18.0f, juce::Font::bold));
    countLabel.setJustificationType (juce::Justification::centred);
    // The label lies over the ring and covers the whole panel, so it must let the mouse through
    // for the ring's tooltip to appear.
    countLabel.setInterceptsMouseClicks (false, false);

    // Invisible until the pointer is over it; pressed, the cross is washed out in white.
    const auto cross = KVBuiltInImages::cancelCross();
    // The images do not size the button, hence the setSize below. With no normal image it still
    // takes the pointer over its whole area, as the hit test's alpha threshold stays at its
    // default of 0.
    cancelButton.setImages (false, true, true,
                            juce::Image(), 1.0f, juce::Colours::transparentBlack,
                            cross, 1.0f, juce::Colours::transparentBlack,
                            cross, 1.0f, juce::Colours::white.withAlpha (0.7f));
    cancelButton.setSize (16, 16);
    cancelButton.addListener (this);

    setVisible (false);
}

ProgressBarPanel::~ProgressBarPanel()
{
    cancelButton.removeListener (this);
    // Clears the singleton's pointer, so that getInstance cannot return the deleted panel.
    clearSingletonInstance();
}

void ProgressBarPanel::forgetTasks (const TaskList& going)
{
    // A list other than the one last followed changes nothing. Afterwards numTasks gives 0 and a
    // click no longer calls into the list.
    if (tasks == &going)
        tasks = nullptr;
}

void ProgressBarPanel::beginOne (TaskList& list)
{
    follow (list);
}

void ProgressBarPanel::endOne (TaskList& list)
{
    follow (list);
}

void ProgressBarPanel::tasksChanged (TaskList& list)
{
    follow (list);
}

void ProgressBarPanel::follow (TaskList& list)
{
    tasks = &list;
    // Noted before the ring is discarded, so that the panel comes to the front for the first task
    // and not again with each change.
    const bool ringWasShown = progressBar != nullptr;

    if (progressBar != nullptr)
    {
        // The count and the button come off as well, because children are stacked in the order
        // they are added: a new ring added alone would cover them.
        removeChildComponent (progressBar.get());
        removeChildComponent (&countLabel);
        removeChildComponent (&cancelButton);
        progressBar.reset();
    }

    if (numTasks() == 0)
    {
        countLabel.setText ({}, juce::dontSendNotification);
        cancelButton.setTooltip ({});
        setVisible (false);
        toBack();
        resized();
        return;
    }

    const int active = list.getNumActive();
    // With 5 rows and 3 at work, 2 have failed: the count reads "3" and the tooltip "2 tasks
    // failed".
    const int failed = list.getNumRows() - active;

    // The ring is bound to the oldest task at work; with none left it tells of the failure.
    if (active > 0)
        progressBar = std::make_unique<juce::ProgressBar> (list.getFirstProgress());
    else
        progressBar = std::make_unique<StillRing> (full);
    progressBar->setPercentageDisplay (false);
    countLabel.setText (active > 0 ? juce::String (active) : juce::String ("!"), juce::dontSendNotification);
    const auto failure = failed == 0 ? juce::String()
                       : failed == 1 ? juce::String ("A task failed") : juce::String (failed) + " tasks failed";
    progressBar->setTooltip (failure);
    cancelButton.setTooltip (failure);
    addProgressBar();
    // Must follow addProgressBar, which sets the normal foreground colour.
    if (active == 0)
        progressBar->setColour (juce::ProgressBar::foregroundColourId, PROGRESS_BAR_FAILED);
    countLabel.setColour (juce::Label::textColourId, active == 0 ? PROGRESS_BAR_FAILED : juce::Colours::black);

    if (! ringWasShown)
    {
        toFront (false);
        setVisible (true);
    }

    resized();
}

void ProgressBarPanel::addProgressBar()
{
    if (progressBar == nullptr)
        return;

    progressBar->setSize (46, 46);
    progressBar->setColour (juce::ProgressBar::foregroundColourId, PROGRESS_BAR_FOREGROUND);
    progressBar->setColour (juce::ProgressBar::backgroundColourId, PROGRESS_BAR_BACKGROUND);

    addAndMakeVisible (*progressBar);
    addAndMakeVisible (countLabel);
    addAndMakeVisible (cancelButton);
}

void ProgressBarPanel::show()
{
    toFront (false);
    setVisible (true);
}

void ProgressBarPanel::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::HeaderBarBackgroundColour);
}

void ProgressBarPanel::resized()
{
    if (progressBar == nullptr)
        return;

    progressBar->setTopLeftPosition (0, 0);
    const auto bar = progressBar->getBounds();
    // Centres the button on the ring: 46 / 2 - 16 / 2 puts it at (15, 15).
    cancelButton.setTopLeftPosition (bar.getX() + bar.getWidth() / 2 - cancelButton.getWidth() / 2,
                                     bar.getY() + bar.getHeight() / 2 - cancelButton.getHeight() / 2);
    // The count is centred in the panel, not in the ring, so the two middles meet when the panel
    // is 46 x 46.
    countLabel.setBounds (getLocalBounds());
}

void ProgressBarPanel::buttonClicked (juce::Button* button)
{
    if (button != &cancelButton)
        return;

    // If this leads back into follow, the button is taken off the panel but not deleted, being a
    // member.
    if (tasks != nullptr)
        tasks->endFirstOne();

    // Asked afresh, since the call above may have ended the last task.
    if (numTasks() == 0)
    {
        setVisible (false);
        toBack();
    }
}
