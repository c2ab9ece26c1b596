#pragma once

#include "client/ui/projects/browse/info/KVAudioInfoView.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The browse tab's hidden child over its content that holds the project information panel:
    it dims the tab and puts the panel on its right half. A click on the dimmed half, or the
    panel's close button, asks the listener to close it.
*/
class KVAudioInfoComponent : public juce::Component,
                             public KVAudioInfoView::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void audioInfoCloseButtonPressed (KVAudioInfoComponent* component) = 0;
    };

    KVAudioInfoComponent();
    ~KVAudioInfoComponent() override;

    /** Replaces the single listener (null: none). */
    void setListener (Listener* newListener)               { listener = newListener; }
    /** Shows a project in the panel; the panel keeps its own copy. */
    void updateInfo (const KorvanthellProject* project)    { view.updateInfo (project); }
    KVAudioInfoView& getView()                             { return view; }

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void audioInfoViewClose (KVAudioInfoView*) override;

private:
    KVAudioInfoView view;
    Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVAudioInfoComponent)
};
