#pragma once

// Kept apart from the client's box (client/ui/kit/lists): this one shows the ticked items' texts
// and has no caption of its own.

// A combo box whose items are ticked rather than chosen: several can be ticked at once, and
// items of one group exclude each other. Its pop-up menu opens asynchronously (the plug-in runs
// inside a host, where no modal loop may run) and a choice lands in popupMenuFinishedCallback.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class KVMulticheckedComboBox : public juce::Component
{
public:
    struct ItemInfo
    {
        juce::String text;
        int id = 0;
        bool enabled = true, heading = false, ticked = false;
        int group = 0;

        bool isSeparator() const noexcept   { return text.isEmpty() && id == 0; }
        bool isRealItem() const noexcept    { return ! heading && text.isNotEmpty(); }
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void comboBoxChanged (KVMulticheckedComboBox*) = 0;
    };

    explicit KVMulticheckedComboBox (const juce::String& name = {});
    ~KVMulticheckedComboBox() override;

    /** Ignored for id 0 or an empty text. A group of 0 means no group; a negative group
        keeps one item ticked, a positive one lets its item be unticked again. */
    void addItem (const juce::String& text, int id, int group = 0);
    /** A separator goes before the next added item (only once items exist). */
    void addSeparator();

    /** Items with a text that are not headings. */
    int getNumItems() const;
    /** The n-th such item, null past the end. */
    ItemInfo* getItemForIndex (int n);
    juce::Array<ItemInfo*> getItemsForGroup (int group);
    /** Flips the n-th item when it is enabled; tells whether it did. */
    bool selectIfEnabled (int n);

    void setTextWhenNothingSelected (const juce::String& text);
    juce::String getTextWhenNothingSelected() const     { return nothingSelectedText; }
    /** The ids of the ticked items, in item order. */
    juce::Array<int> getSelectedIds() const;
    /** What the box shows: the ticked items' texts, else the nothing-selected text. */
    juce::String getShownText() const;

    void addListener (Listener* l)                      { listeners.add (l); }
    void removeListener (Listener* l)                   { listeners.remove (l); }

    /** Opens the items' menu with check marks (asynchronously). */
    void showPopup();
    bool isPopupActive() const noexcept                 { return menuActive; }
    /** The menu that showPopup opens. */
    juce::PopupMenu buildMenu() const;

    /** Applies a menu result (0: dismissed) to the box; nothing for a null box. */
    static void popupMenuFinishedCallback (int result, KVMulticheckedComboBox* box);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

protected:
    void handleAsyncUpdate();

private:
    std::vector<ItemInfo> items;
    juce::String nothingSelectedText;
    bool separatorPending = false, menuActive = false;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVMulticheckedComboBox)
};

/** The box's skin: 15-point texts in the box and in its menu. */
class KVMulticheckedComboBoxLookAndFeel : public juce::LookAndFeel_V3
{
public:
    juce::Font getComboBoxFont (juce::ComboBox&) override   { return juce::Font (15.0f); }
    juce::Font getPopupMenuFont() override                  { return juce::Font (15.0f); }
};
