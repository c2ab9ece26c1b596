#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

/**
    The suggestion list of a token editor: the known values that contain the filter text
    (case-insensitively), with the matches drawn in blue. It is its own model and floats in a
    window of its own under the editor.
*/
class KVObjectTextEditorListBox : public juce::ListBox,
                                  public juce::ListBoxModel
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void valueChosen (const juce::String& value) = 0;
    };

    KVObjectTextEditorListBox();
    ~KVObjectTextEditorListBox() override;

    void setMaxHeight (long value);
    void updateData (const juce::String& filter);
    void setTotalStrings (const juce::Array<juce::String>& strings);

    void addListener (Listener*);
    void removeListener (Listener*);

    void setAutoWidth (bool shouldBe) { autoWidth = shouldBe; }
    long getListWidth() const         { return listWidth; }
    long getMaxHeight() const         { return maxHeight; }
    const juce::String& getFilterText() const { return filterText; }

    /** The text of a row, or empty outside the rows. */
    juce::String getRowText (int row) const;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;

    void focusLost (FocusChangeType) override;
    void resized() override;
    /** Hidden, it leaves the desktop: a window there, hidden or not, wakes the program at the
        display's rate. Its owner puts it there again as it shows it. */
    void visibilityChanged() override;

    static constexpr int rowHeightPixels = 25;

private:
    void choose (int row);
    int wantedHeight() const;
    void setListSize (int width, int height);

    juce::Array<juce::String> totalStrings;
    juce::String filterText;
    std::map<int, juce::String> rows;
    juce::Font font;
    bool autoWidth = true;
    long listWidth = 100;
    long maxHeight = 100;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVObjectTextEditorListBox)
};
