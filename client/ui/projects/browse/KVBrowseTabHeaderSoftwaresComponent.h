#pragma once

#include "client/model/records/KVSoftware.h"
#include "client/ui/projects/browse/softwares/ISoftwareViewComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class KVSoftwareItemComponent;

/**
    The music-program filter in the browse tab's header bar: the bold label "Software" with a
    small down arrow and, under it, up to eight small buttons, one per program the user has
    enabled, each marked while the program is in the filter of public projects. A click on the
    label opens the softwares popup in a call-out; with more programs than buttons a "more"
    button opens it too.

    The filter lives in the local database; the program buttons change it and announce it, the
    strip only shows it. It rebuilds its buttons when the software list or the pictures arrive
    and when the projects or the enabled programs change.
*/
class KVBrowseTabHeaderSoftwaresComponent : public juce::Component,
                                            public juce::Button::Listener,
                                            public juce::ActionListener,
                                            public ISoftwareViewComponent
{
public:
    static constexpr int maxButtons = 8;

    explicit KVBrowseTabHeaderSoftwaresComponent (ISoftwareViewComponent::Mode mode);
    ~KVBrowseTabHeaderSoftwaresComponent() override;

    /** Re-reads the programs and the marks, keeping the buttons. */
    void update() override;
    /** With the flag: deletes the buttons and makes them again for the programs read. */
    void update (bool rebuild);
    Mode getMode() const override                                  { return mode; }

    /** Marks the buttons whose program is in the filter (filter mode only). */
    void updateSoftwareButtonsUI();
    /** Forgets the programs and deletes the buttons. */
    void clear();

    const std::vector<KVSoftware>& getPrograms() const             { return programs; }
    const juce::OwnedArray<KVSoftwareItemComponent>& getButtons() const { return buttons; }
    juce::Component& getMouseArea()                                { return mouseArea; }
    juce::ImageButton& getMoreButton()                             { return moreButton; }

    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button*) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** The filter's ids, or none when it cannot be read. */
    static juce::Array<int> readFilter();
    void showMoreButtonForProgramCount();
    int boldFontHeight() const;

    const Mode mode;
    std::vector<KVSoftware> programs;
    juce::OwnedArray<KVSoftwareItemComponent> buttons;
    juce::Component mouseArea { "mouseListenerComponent" };
    juce::ImageButton moreButton { "moreSoftwaresButton" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVBrowseTabHeaderSoftwaresComponent)
};
