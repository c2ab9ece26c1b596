#pragma once

#include "client/ui/projects/wizards/KVNSPFrameInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

/**
    What the two wizards of the new-project tab share: the bold "New Project" heading, one
    frame per step with only the current one visible, the Cancel, Back, Next and Finish
    buttons in the bottom-right corner, and the values the steps gather, by key.

    Layout: the heading at (16, 17); Next and Finish 27 high, fitted to their captions, on the
    same place 16 from the right and 17 from the bottom; Back 8 to the left of whichever of
    them shows, Cancel 8 to the left of Back (or of Next/Finish while Back is hidden); every
    frame at x 16 under the heading, 32 narrower than the panel, ending 8 above Cancel.
*/
class KVWizardPanel : public juce::Component,
                      public juce::Button::Listener
{
public:
    KVWizardPanel();
    ~KVWizardPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextButton& getCancelButton()  { return cancelButton; }
    juce::TextButton& getBackButton()    { return backButton; }
    juce::TextButton& getNextButton()    { return nextButton; }
    juce::TextButton& getFinishButton()  { return finishButton; }
    juce::Label& getHeading()            { return heading; }

    juce::int64 getCurrentStep() const   { return currentStep; }
    /** The frame of a step, or null. */
    KVNSPFrameInterface* getFrame (int step) const { return frames[step]; }
    int getNumFrames() const                       { return frames.size(); }

    /** The bold "New Project" heading of the new-project tab's panels. */
    static void makeHeading (juce::Label& label);

    /** A value a step stored; void when none did. */
    juce::var getValue (const juce::String& key) const;
    int getNumValues() const { return (int) values.size(); }

protected:
    /** Adds the next step's frame (owned, hidden, named). */
    void addFrame (KVNSPFrameInterface* frame, const juce::String& name);

    /** Hides every frame and shows the step's one, which becomes current, and lays out. */
    void goToStep (juce::int64 step);

    /** Back to the first step with Cancel and Next showing, made visible and brought to the
        front with the focus. Values and frame contents stay. */
    void openOnFirstStep();

    /** Hides the panel behind its siblings, resets every frame and forgets the values. */
    void closeAndReset();

    std::map<juce::String, juce::var> values;

private:
    juce::Label heading;
    juce::TextButton cancelButton { "Cancel" }, nextButton { "Next" }, backButton { "Back" }, finishButton { "Finish" };
    juce::OwnedArray<KVNSPFrameInterface> frames;
    juce::int64 currentStep = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVWizardPanel)
};
