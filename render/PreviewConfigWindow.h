#pragma once

// The configuration window of the preview MIDI: the file table on the left, the preview
// sequence on the right, "Import Files" and "Done". Selecting rows picks the sequence; more
// rows selected append the new ones at the end, any other change rebuilds it in list order.

#include "render/PreviewRendererManager.h"
#include "platform/KVFileChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PreviewRendererManager::MidiFileSequenceList : public juce::ListBoxModel
{
public:
    explicit MidiFileSequenceList (PreviewRendererManager& m);

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;

    juce::ListBox list;

private:
    PreviewRendererManager& manager;
};

class PreviewRendererManager::MidiFileTable : public juce::Component,
                                              public juce::TableListBoxModel,
                                              public juce::FileDragAndDropTarget,
                                              public juce::Button::Listener
{
public:
    explicit MidiFileTable (PreviewRendererManager& m);
    ~MidiFileTable() override;

    /** Empties the sequence, appends the ".mid" files and makes them the sequence. */
    void addMidiFiles (const juce::Array<juce::File>& files);

    /** Shows the lists again and selects the sequence's rows in its order. */
    void update();

    // TableListBoxModel.
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void deleteKeyPressed (int lastRowSelected) override;

    // FileDragAndDropTarget.
    bool isInterestedInFileDrag (const juce::StringArray&) override     { return true; }
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Draws a file's name as a cell of either list does. */
    static void paintName (juce::Graphics& g, const juce::File& file, int width, int height);

    juce::TableListBox fileTable;
    MidiFileSequenceList sequenceList;
    juce::Label sequenceLabel { {}, "Preview Sequence" };
    juce::TextButton importButton { "Import Files" }, doneButton { "Done" };

private:
    PreviewRendererManager& manager;
    std::unique_ptr<KVFileChooser::Choice> chooser;
};

class PreviewRendererManager::ConfigWindow : public juce::DocumentWindow
{
public:
    explicit ConfigWindow (MidiFileTable& content);
    ~ConfigWindow() override;

    void closeButtonPressed() override                                  { setVisible (false); }

private:
    juce::LookAndFeel_V4 skin;
};
