#pragma once

#include "client/ui/projects/browse/softwares/ISoftwareViewComponent.h"
#include "client/ui/projects/browse/softwares/KVSoftwaresItemsContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The call-out list of the music programs the user works with, in one of the two modes: in
    the enabling mode (from the launch window's header) programs are removed or added from the
    applications grid; in the filter mode (from the browse tab's software strip) programs go
    into the filter of public projects or out of it. The items do the work and ask the popup to
    rebuild itself afterwards; the popup listens to nothing else.
*/
class KVSoftwaresPopupComponent : public juce::Component,
                                  public juce::Button::Listener,
                                  public ISoftwareViewComponent,
                                  private juce::ActionListener
{
public:
    /** The size a caller gives the popup when its mouse area was clicked ... */
    static constexpr int labelPopupWidth = 230, labelPopupHeight = 55;
    /** ... and when its "more" button was pressed. */
    static constexpr int morePopupWidth = 280, morePopupHeight = 47;

    explicit KVSoftwaresPopupComponent (ISoftwareViewComponent::Mode mode);
    ~KVSoftwaresPopupComponent() override;

    /** Opens a popup of the mode, sized width x height, in a modal call-out box (arrow size
        10) launched asynchronously on the window that holds `pointAt`, pointing at
        `pointAt`'s bounds. The box owns the popup and deletes it when dismissed (a click
        outside, or a filter item's click). Message thread. */
    static juce::CallOutBox& launch (ISoftwareViewComponent::Mode mode, juce::Component& pointAt, int width, int height);

    KVSoftwaresItemsContainer& getContainer()   { return container; }
    juce::Viewport& getViewport()               { return viewport; }

    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button*) override {}
    void update() override;
    Mode getMode() const override               { return mode; }

private:
    /** "SoftwaresAreLoaded" while the popup waits for the software list. */
    void actionListenerCallback (const juce::String& message) override;

    const Mode mode;
    bool waitingForSoftwares = false;
    KVSoftwaresItemsContainer container { this };
    juce::Viewport viewport { "itemsContainerViewport" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVSoftwaresPopupComponent)
};
