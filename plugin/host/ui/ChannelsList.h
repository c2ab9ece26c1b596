#pragma once

// The CHANNEL pane: the effect chain's slots as one button per slot, in processing order. The
// user fills a slot from the add-plug-in menu, empties it with the delete mark, opens the
// plug-in's window, bypasses it (alt-click) and reorders the chain by dragging a button to
// another row. The pane keeps no chain state of its own: every action is an edit of the
// "fxChain" tree, and the pane redraws itself from the tree's callbacks.
//
// Two rules are shared with the mixer and devices panes: the growth rule (filling the last
// empty slot appends a fresh one, so an empty slot is always at hand) and the add-plug-in menu.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/** A slot button: a grip, the plug-in's name and format, and a delete mark at the right. */
class ChannelsButtonLookAndFeel : public juce::LookAndFeel_V2
{
public:
    ChannelsButtonLookAndFeel();

    /** The delete mark, 13 x 13. */
    static juce::Image routing_window_fx_delete_png();

    /** The fill of a slot button in its state (focus, enablement, pointer over, pressed). */
    static juce::Colour baseColourFor (juce::Button&, juce::Colour background, bool isMouseOver, bool isButtonDown);

    /** The grip of three small bars at the left of a slot button. */
    static void drawGrip (juce::Graphics&, int height, juce::Colour colour);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;

private:
    juce::Image deleteImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelsButtonLookAndFeel)
};

class ChannelsList : public juce::Component,
                     public juce::ValueTree::Listener
{
public:
    static inline const juce::Colour COLOUR_CHANNELS_BUTTON_BG            { 87, 87, 87 };
    static inline const juce::Colour COLOUR_CHANNELS_BUTTON_BORDER        { 104, 104, 104 };
    static inline const juce::Colour COLOUR_CHANNELS_BUTTON_SMALL_RECT_BG { 58, 58, 58 };
    static inline const juce::Colour COLOUR_CHANNELS_BUTTON_TEXT          { 255, 255, 255 };
    static juce::Font FONT_CHANNELS_BUTTON();

    /** The right-hand strip of a slot button that deletes (here) or adds (devices pane). */
    static constexpr int deleteMarkWidth = 18;

    /** Built-in plug-ins' menu ids start here. */
    static constexpr int firstBuiltInMenuId = 100000;

    ChannelsList (juce::ValueTree chainTree, int width, int rowHeight, bool instrumentSwitch);
    ~ChannelsList() override;

    /** Appends one button; also used by the growth rule. */
    juce::TextButton* addSlot();

    /** Brings the button texts in step with the tree. */
    void refreshFromTree();

    /** The row a dragged button whose centre is at content height y would land on. */
    int getNewIndexFromDrag (int y);

    /** Opens the add-plug-in menu (asynchronously) for the button's slot. */
    void showPluginMenu (juce::Component* button);

    int getNumButtons() const noexcept                  { return buttons.size(); }
    juce::TextButton* getButton (int index) const       { return buttons[index]; }
    juce::Viewport& getViewport() noexcept              { return viewport; }
    int getRowHeight() const noexcept                   { return rowHeight; }

    //==============================================================================
    // Shared with the mixer and devices panes.

    /** A slot button's text: "name||format", the name framed by "*" while bypassed; empty for
        an empty slot. */
    static juce::String textForSlot (const juce::ValueTree& slot);

    /** A slot button's text in the devices pane: the name alone, framed the same way. */
    static juce::String nameForSlot (const juce::ValueTree& slot);

    /** Appends a slot button to content and buttons: no text, connected left and right, the
        listener's mouse events, named by its number, in the colour and skin given. */
    static juce::TextButton* appendSlotButton (juce::Component& content, juce::OwnedArray<juce::TextButton>& buttons,
                                               juce::MouseListener& listener, juce::Colour colour, juce::LookAndFeel& skin);

    /** Detaches the listener and the skin from every button and deletes them. */
    static void releaseSlotButtons (juce::OwnedArray<juce::TextButton>& buttons, juce::MouseListener& listener);

    /** The growth rule after a child was added anywhere in the chain: when every slot holds a
        plug-in (or there is none), appendElement() is called and a fresh slot with "uid" =
        slot count + 1 is appended. True when a slot was appended. */
    static bool keepOneEmptySlot (juce::ValueTree& chain, const std::function<void()>& appendElement);

    /** The add-plug-in menu: the built-in plug-ins (ids from firstBuiltInMenuId, green when other
        users shared presets for them), then the known external plug-ins. builtIns receives the
        built-in descriptions in menu order. */
    static juce::PopupMenu createPluginMenu (bool instrumentSwitch, juce::OwnedArray<juce::PluginDescription>& builtIns);

    /** Puts the plug-in chosen with menu result into the chain's slot at slotIndex, with its
        window open. Nothing for 0, 1 or a result that names no plug-in. */
    static void addChosenPlugin (juce::ValueTree chain, int slotIndex, int result,
                                 const juce::OwnedArray<juce::PluginDescription>& builtIns);

    /** Shows the add-plug-in menu for the chain's slot at slotIndex, targeted at target, then
        adds the choice; done (may be empty) runs after the menu closed. */
    static void showPluginMenuFor (juce::ValueTree chain, int slotIndex, bool instrumentSwitch,
                                   juce::Component* target, int standardItemHeight,
                                   std::function<void()> done);

    //==============================================================================
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override   { refreshFromTree(); }
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override        { refreshFromTree(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override                 { refreshFromTree(); }
    void valueTreeParentChanged (juce::ValueTree&) override                               {}

private:
    void clickedOn (int index, const juce::MouseEvent&);

    juce::ValueTree chainTree;
    juce::OwnedArray<juce::TextButton> buttons;
    ChannelsButtonLookAndFeel skin;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    int dropIndex = 0;
    int dragStartIndex = 0;
    const bool instrumentSwitch;
    const int width;
    const int rowHeight;
    juce::Component content;
    juce::Viewport viewport { "Plugins list viewport" };
    std::unique_ptr<juce::Component> menuTarget;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ChannelsList)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelsList)
};
