#pragma once

// The preset bar of the host editor document: the channel presets of the graph it shows, as a
// pool of names with arrows around it, a save button ("Save", "Save As"), a context menu on the
// pool ("Remove", "Rename..."), and, for the catalogue record the graph loaded last, a favourite
// button, a share button and a five-star rating that act over the desktop link.
//
// The pool mirrors a "PRESETS" tree of "PRESET" children ("presetName"), built from the channel
// preset folder when the document opens; every file operation goes through the graph. Names
// typed by the user become a legal single file name before they reach the graph, and a preset
// whose file could not be written is reported instead of entering the pool. Menus and the name
// editor run asynchronously (no modal loop inside a host).

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class FilterGraph;
class PresetManager;

/** The pool's skin: no box of its own, only its centred text on the bar's background. */
class LookAndFeelComboBox : public juce::LookAndFeel_V2
{
public:
    void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};

/** Stars 1..sections; hovering shows the stars under the pointer, a click sets the rating. */
class RatingButton : public juce::Button
{
public:
    RatingButton (int sections, const juce::Image& normal, const juce::Image& over, const juce::Image& selected);

    void setOwner (PresetManager* bar) noexcept         { owner = bar; }
    void setSelectedSection (int section);
    int getSelectedSection() const noexcept             { return selected; }
    int getHoverSection() const noexcept                { return hover; }

    /** The star under the point (1..sections), 0 outside every star. */
    int getSectionFromPoint (const juce::Point<int>&) const;

    /** The image star k is drawn with now (1..sections). */
    const juce::Image& imageForStar (int k) const;

    void clicked() override;
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    int sections;
    juce::Point<int> lastPointer;       // where the pointer was last seen on the button
    juce::Image normalImage, overImage, selectedImage;
    int hover = 0, selected = 0;
    PresetManager* owner = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RatingButton)
};

class PresetManager : public juce::Component,
                      public juce::ComboBox::Listener,
                      public juce::Button::Listener,
                      public juce::TextEditor::Listener,
                      public juce::ValueTree::Listener,
                      public juce::KeyListener
{
public:
    enum MenuItem { renameItem = 1, removeItem = 2, saveItem = 3, saveAsItem = 4 };

    static inline const juce::Colour COLOUR_BUTTONS_BG { 100, 101, 101 };

    static juce::Image presets_rating_black_star_png();
    static juce::Image presets_rating_yellow_star_png();

    PresetManager (FilterGraph& graph, const juce::ValueTree& presetList);
    ~PresetManager() override;

    void updatePresetPool();
    void savePreset (const juce::String& name);
    void loadPreset (const juce::String& name);

    /** Completion of the preset and save menus. */
    static void onContextMenuClicked (int result, PresetManager* bar);

    /** Completion of the share menu: a share sent (result not 0, link up) marks the record
        shared; the button then shows the record's flag. */
    static void onShareMenuClicked (int result, PresetManager* bar, int mediaId);

    /** Asks for a name in an editor over the pool: done gets the text after Return, or an
        empty text after Escape or when the editor loses the focus. */
    void getNameForPreset (const juce::String& initial, std::function<void (const juce::String&)> done);

    /** The graph made a catalogue record its active preset. */
    void presetFileLoaded();

    /** A user's preset name as a legal single file name, or empty when nothing is left. */
    static juce::String legalPresetName (const juce::String& name);

    FilterGraph& getGraph() noexcept                        { return graph; }
    juce::ValueTree& getPresetList() noexcept               { return presetList; }
    juce::ComboBox& getPool() noexcept                      { return pool; }
    juce::ImageButton& getPreviousButton() noexcept         { return previousButton; }
    juce::ImageButton& getNextButton() noexcept             { return nextButton; }
    juce::ImageButton& getFavouriteButton() noexcept        { return favouriteButton; }
    juce::ImageButton& getSaveButton() noexcept             { return saveButton; }
    juce::ImageButton& getShareButton() noexcept            { return shareButton; }
    RatingButton& getRating() noexcept                      { return rating; }
    const juce::PopupMenu& getPresetMenu() const noexcept   { return presetMenu; }
    const juce::PopupMenu& getSaveMenu() const noexcept     { return saveMenu; }
    const juce::String& getCurrentPresetName() const        { return currentPresetName; }
    juce::TextEditor* getNameEditor() const noexcept        { return nameEditor.get(); }

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override  { return false; }
    void mouseDown (const juce::MouseEvent&) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override          { updatePresetPool(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override   { updatePresetPool(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override            {}
    void valueTreeParentChanged (juce::ValueTree&) override                          {}

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::ValueTree findPreset (const juce::String& name) const;
    void finishNameEditing (bool accepted);
    void renamePreset (const juce::String& oldName, const juce::String& typed);
    bool canWritePreset (const juce::String& name) const;

    FilterGraph& graph;
    juce::ValueTree presetList;
    LookAndFeelComboBox comboSkin;
    juce::ComboBox pool { "PresetPool" };
    juce::ImageButton previousButton { "Previous Preset button" }, nextButton { "Next Preset button" },
                      favouriteButton { "Favourite button" }, saveButton { "Save button" },
                      shareButton { "Share button" };
    juce::PopupMenu presetMenu, saveMenu;
    RatingButton rating;
    juce::String currentPresetName;

    std::unique_ptr<juce::TextEditor> nameEditor, retiredEditor;
    std::function<void (const juce::String&)> nameDone;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
