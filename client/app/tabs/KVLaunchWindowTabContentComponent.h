#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KVLaunchWindowTabbedPanelInterface;

/**
    The base of every tab content of the launch window. Whoever registers a content with the
    tabbed panel stores the panel's interface, the layer and the index in it; the derived tab
    sets the text and picture of its tab button in its constructor.

    A content is also the delegate of the side buttons it owns: the virtual operations below
    are its answers for them (a click, whether one may be removed or two swapped, how many
    carry data and so may be dragged, files dropped on one).
*/
class KVLaunchWindowTabContentComponent : public juce::Component
{
public:
    KVLaunchWindowTabContentComponent();
    ~KVLaunchWindowTabContentComponent() override;

    virtual void sideButtonClicked (long index);
    virtual bool sideButtonRemoved (long index);
    virtual long getNumDatas();
    virtual bool swap (long first, long second);
    virtual void filesDroppedOnButton (long index, const juce::StringArray& files);
    virtual int getProgressBarY();

    /** Fills the parent (the panel's content area). */
    void parentSizeChanged() override;

    /** The panel's player bar, or null while no panel is set. */
    juce::Component* getPlayerComponent();
    void SetProgressBarBounds();

    void setTabbedPanelInterface (KVLaunchWindowTabbedPanelInterface* panel) { tabbedPanelInterface = panel; }
    KVLaunchWindowTabbedPanelInterface* getTabbedPanelInterface() const     { return tabbedPanelInterface; }

    void setLayer (long newLayer) { layer = newLayer; }
    void setIndex (long newIndex) { index = newIndex; }
    long getLayer() const         { return layer; }
    long getIndex() const         { return index; }

    const juce::String& getButtonText() const { return buttonText; }
    const juce::Image& getButtonImage() const { return buttonImage; }

protected:
    juce::String buttonText;
    juce::Image buttonImage;

private:
    KVLaunchWindowTabbedPanelInterface* tabbedPanelInterface = nullptr;   // not owned
    long layer = 0;
    long index = -1;   // no button of the tab column yet: no badge

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVLaunchWindowTabContentComponent)
};
