#pragma once

#include "client/model/records/KVSoftware.h"
#include "client/ui/projects/browse/softwares/ISoftwareViewComponent.h"
#include "client/ui/projects/browse/softwares/KVApplicationsGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The square button of one music program in the views that list programs, or (with an empty
    record, id 0) the add item that opens the applications grid.

    What a click does depends on the owner view's mode. In the enabling mode a program item's
    delete button (shown on hover) stops using the program and the add item's grid starts using
    one; in the filter mode a click puts the program into the software filter or takes it out.
    The database change and the owner's rebuild run after the click handler has returned, since
    the rebuild deletes every item, this one included.
*/
class KVSoftwareItemComponent : public juce::Component,
                                public juce::Button::Listener,
                                public KVApplicationsGrid::Listener
{
public:
    /** An item for a program. */
    KVSoftwareItemComponent (ISoftwareViewComponent* view, const KVSoftware& program);
    /** The add item. */
    explicit KVSoftwareItemComponent (ISoftwareViewComponent* view);
    ~KVSoftwareItemComponent() override;

    /** A selectable item never shows its delete button. */
    void setSelectable (bool shouldBeSelectable);
    void setSelected (bool shouldBeSelected);
    bool isSelectable() const                   { return selectable; }
    bool isSelected() const                     { return selected; }

    bool isAddItem() const                      { return software.GetId() == 0; }
    const KVSoftware& getSoftware() const       { return software; }
    ISoftwareViewComponent* getView() const     { return view; }

    juce::ImageButton& getMainButton()          { return mainButton; }
    juce::ImageButton& getDeleteButton()        { return deleteButton; }

    /** Applies the choice of a program in the owner view's mode (asynchronously). */
    void softwareChosen (const KVSoftware& program);
    /** The applications grid's choice. */
    void softwareChosen (KVApplicationsGrid* grid) override;

    /** The database change of a choice (`add`) or a removal of a program in a mode, with its
        broadcasts and, in the enabling mode, a new project scan. Message thread. */
    static void applyChange (ISoftwareViewComponent::Mode mode, const KVSoftware& program, bool add);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    void setUp();
    void openApplicationsGrid();
    /** Posts applyChange and then the owner's update() to the message thread. */
    void postChange (const KVSoftware& program, bool add);

    KVSoftware software;
    ISoftwareViewComponent* view;   // not owned
    bool selectable = false, selected = false, hasIcon = false;
    juce::ImageButton mainButton { "mainImageButton" };
    juce::ImageButton deleteButton { "deleteImageButton" };
    juce::Component::SafePointer<KVApplicationsGrid> openGrid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVSoftwareItemComponent)
};
