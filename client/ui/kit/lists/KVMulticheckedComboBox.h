#pragma once

// Kept apart from the plug-in's box (plugin/presets/ui/widgets): this one always shows its one
// caption, edits it in a label and draws through its own look-and-feel methods.

#include "client/ui/kit/skins/KVSoundLibLookAndFeels.h"

#include <vector>

/**
    A combo box whose drop-down list carries check marks. Every item has its own tick; items
    of a group above 0 are ticked at most one at a time, items of a group below 0 exactly one
    at a time once one is ticked, and group 0 items independently. The box always shows its
    one caption; each opening of the menu changes one item and tells the listeners at once.
*/
class KVMulticheckedComboBox : public juce::Component,
                               public juce::SettableTooltipClient,
                               public juce::Label::Listener,
                               public juce::Value::Listener,
                               public juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void comboBoxChanged (KVMulticheckedComboBox*) = 0;
    };

    class LookAndFeelMethods
    {
    public:
        virtual ~LookAndFeelMethods() = default;
        virtual void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                                   int buttonW, int buttonH, KVMulticheckedComboBox&) = 0;
        virtual juce::Font getComboBoxFont (KVMulticheckedComboBox&) = 0;
        virtual juce::Label* createComboBoxTextBox (KVMulticheckedComboBox&) = 0;
        virtual void positionComboBoxText (KVMulticheckedComboBox&, juce::Label&) = 0;
    };

    explicit KVMulticheckedComboBox (const juce::String& name);
    ~KVMulticheckedComboBox() override;

    void addItem (const juce::String& text, int itemId, int group);
    void addSeparator();
    int getNumItems() const;
    bool selectIfEnabled (int index);
    void setTextWhenNothingSelected (const juce::String&);
    juce::String getTextWhenNothingSelected() const { return textWhenNothingSelected; }
    std::vector<juce::uint64> getSelectedIds() const;

    void addListener (Listener*);
    void removeListener (Listener*);

    void setTooltip (const juce::String&) override;
    juce::String getTooltip() override;

    virtual void showPopup();
    virtual void addItemsToMenu (juce::PopupMenu&) const;
    static void popupMenuFinishedCallback (int result, KVMulticheckedComboBox* box);

    bool isMenuActive() const { return menuActive; }
    juce::Label* getLabel() const { return label.get(); }

    void handleAsyncUpdate() override;
    void labelTextChanged (juce::Label*) override;
    void valueChanged (juce::Value&) override {}
    void enablementChanged() override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void colourChanged() override;
    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

private:
    struct Item
    {
        juce::String name;
        int itemId = 0;
        bool ticked = false;
        int group = 0;
        bool isReal() const { return name.isNotEmpty(); }
    };

    void openMenuIfInactive();

    std::vector<Item> items;
    bool isButtonDown = false, separatorPending = false, menuActive = false;
    juce::Array<Listener*> listeners;
    std::unique_ptr<juce::Label> label;
    juce::String textWhenNothingSelected;
    juce::String noChoicesMessage;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KVMulticheckedComboBox)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVMulticheckedComboBox)
};

/** The skin a multi-check box needs: a square white box with a down arrow (an orange picture
    or a grey triangle) and a caption label left of the button area. */
class KVMulticheckedComboBoxLookAndFeel : public KVSoundLibHeaderBarLookAndFeel,
                                          public KVMulticheckedComboBox::LookAndFeelMethods
{
public:
    explicit KVMulticheckedComboBoxLookAndFeel (bool useArrowImage);

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, KVMulticheckedComboBox&) override;
    juce::Font getComboBoxFont (KVMulticheckedComboBox&) override;
    juce::Label* createComboBoxTextBox (KVMulticheckedComboBox&) override;
    void positionComboBoxText (KVMulticheckedComboBox&, juce::Label&) override;

    using KVSoundLibHeaderBarLookAndFeel::drawComboBox;
    using KVSoundLibHeaderBarLookAndFeel::getComboBoxFont;
    using KVSoundLibHeaderBarLookAndFeel::positionComboBoxText;

private:
    bool useArrowImage;
};
