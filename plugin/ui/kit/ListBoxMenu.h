#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The small pop-up menu of the plug-in editors: a list box whose rows an adapter supplies,
    shown in a call-out box pointing at the control that opened it. Each row shows the
    adapter's text and, on top of it, an optional component (usually a transparent image button)
    that takes the click.
*/
class ListBoxMenu : public juce::ListBox,
                    public juce::ListBoxModel
{
public:
    /** Supplies the rows; implemented by the menu's owner. The menu closes asynchronously,
        so it may outlive its owner (an editor closed under an open menu): from then on it
        shows no rows and calls nothing. */
    class Adapter
    {
    public:
        virtual ~Adapter() = default;
        virtual int getNumMenuItems() const = 0;
        virtual juce::String getMenuItemText (int index) const = 0;
        /** The row's component, owned by the adapter; may be null. */
        virtual juce::Component* getMenuItemComponent (int index) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Adapter)
    };

    /** Holds one item component, 5 pixels in from the left and the right. */
    class CComponentWrapper : public juce::Component
    {
    public:
        explicit CComponentWrapper (juce::Component& item);
        void resized() override;

    private:
        juce::Component::SafePointer<juce::Component> item;
    };

    /** Draws image buttons' images at the right edge of the row, centred vertically. */
    class ListBoxMenuLookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                              const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;
    };

    static constexpr int menuWidth = 130;

    explicit ListBoxMenu (Adapter& adapter);
    ~ListBoxMenu() override;

    virtual void setMenuItemHeight (int height);
    virtual void setMenuItemOffset (int offset);

    int getNumRows() override;
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;

    /** Opens a menu for the adapter in a call-out box aimed at the control (asynchronous; the
        box owns the menu and deletes it when it closes). */
    static juce::CallOutBox& launch (Adapter& adapter, juce::Component& control);

private:
    void updateSize();

    juce::WeakReference<Adapter> adapter;
    ListBoxMenuLookAndFeel skin;
    int itemHeight = 23, itemOffset = 1;
    juce::Colour background { juce::Colours::white.withAlpha (0.0f) };
    juce::Colour textColour { 216, 216, 217 };
};
