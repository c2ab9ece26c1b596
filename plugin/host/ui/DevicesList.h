#pragma once

// The DEVICES pane: one button per slot of the effect chain, in chain order, and the generic
// parameter editor of one slot at a time right after that slot's button. Which slot shows its
// editor is the slots' "genericVisible" flag: a click sets the flag, and the pane opens or
// closes the editor when the flag changes.
//
// The pane lays its buttons out as a column; the host editor document turns the whole pane a
// quarter turn to the left, so the slots stand side by side on screen, and the pane turns the
// editor's viewport a quarter turn to the right, so the editor stands upright.

#include "plugin/host/ui/PluginAudioProcessorEditor.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

class FilterGraph;

class DevicesButtonLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
};

class DevicesList : public juce::Component,
                    public juce::ValueTree::Listener
{
public:
    static juce::Font FONT_DEVICES_BUTTON();
    static inline const juce::Colour COLOUR_DEVICES_BUTTON_BG            { 131, 131, 131 };
    static inline const juce::Colour COLOUR_DEVICES_BUTTON_BORDER        { 74, 74, 74 };
    static inline const juce::Colour COLOUR_DEVICES_BUTTON_BORDER_LIGHT  { 140, 140, 140 };
    static inline const juce::Colour COLOUR_DEVICES_BUTTON_CROSS         { 168, 168, 168 };
    static inline const juce::Colour COLOUR_DEVICES_BUTTON_SMALL_RECT_BG { 74, 74, 74 };
    static inline const juce::Colour COLOUR_DEVICES_BUTTON_TEXT          { 255, 255, 255 };
    static inline const juce::Colour COLOUR_DEVICE_LIST_BG               { 131, 131, 131 };

    /** The narrowest the generic editor is made. */
    static constexpr int minimumEditorWidth = 256;

    DevicesList (juce::ValueTree chainTree, int width, int rowHeight, bool unused);
    ~DevicesList() override;

    juce::TextButton* addSlot();
    void refreshFromTree();

    int getNumButtons() const noexcept                          { return buttons.size(); }
    juce::TextButton* getButton (int index) const               { return buttons[index]; }
    PluginAudioProcessorEditor* getGenericEditor() const noexcept { return genericEditor.get(); }
    juce::Viewport* getGenericViewport() const noexcept         { return genericViewport.get(); }
    juce::Viewport& getListViewport() noexcept                  { return listViewport; }
    int getShownUid() const noexcept                            { return shownUid; }

    /** The graph shown on the parent document's canvas, or null. */
    FilterGraph* getShownGraph() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override        { refreshFromTree(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override                 { refreshFromTree(); }
    void valueTreeParentChanged (juce::ValueTree&) override                               {}

private:
    void closeEditor();
    void openEditorFor (int uid);

    juce::ValueTree chainTree;
    juce::OwnedArray<juce::TextButton> buttons;
    DevicesButtonLookAndFeel skin;
    const int width;
    const int rowHeight;
    juce::Component content;
    juce::Viewport listViewport { "Plugins list viewport" };
    std::unique_ptr<PluginAudioProcessorEditor> genericEditor;
    std::unique_ptr<juce::Viewport> genericViewport;
    int shownUid = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DevicesList)
};
