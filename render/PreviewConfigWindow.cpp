/*
 * Lets the user gather MIDI files and arrange a chosen subset of them, with the file table on the
 * left and the ordered choice on the right. The manager holds the shared state: the files, and a
 * sequence of indices into them. Imported, dropped and deleted files all go through addMidiFiles,
 * whose update turns the new sequence into table selections. Selection changes, made by the user
 * or by code, come back through selectedRowsChanged, which rewrites the sequence and refreshes the
 * right-hand list.
 */
#include "render/PreviewConfigWindow.h"

namespace
{
    const juce::Colour COLOUR_BUTTON { 63, 163, 206 };
    const juce::Colour COLOUR_ODD_ROW { 0xFFEEEEEE };
}

//==============================================================================
PreviewRendererManager::MidiFileSequenceList::MidiFileSequenceList (PreviewRendererManager& m)
    : manager (m)
{
    list.setSize (100, 240);
    list.setModel (this);
}

int PreviewRendererManager::MidiFileSequenceList::getNumRows()
{
    return manager.sequence.size();
}

void PreviewRendererManager::MidiFileSequenceList::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (! juce::isPositiveAndBelow (row, manager.sequence.size()))
        return;

    // The row is a place in the sequence and its value an index into the files, so each is checked
    // against its own array before use.
    const auto index = manager.sequence.getUnchecked (row);

    if (juce::isPositiveAndBelow (index, manager.midiFiles.size()))
        MidiFileTable::paintName (g, manager.midiFiles.getReference (index), width, height);
}

//==============================================================================
PreviewRendererManager::MidiFileTable::MidiFileTable (PreviewRendererManager& m)
    : sequenceList (m), manager (m)
{
    fileTable.setModel (this);
    // Choosing several rows is what builds a sequence of more than one file; with single selection
    // each click would replace the last.
    fileTable.setMultipleSelectionEnabled (true);
    fileTable.setOutlineThickness (1);
    fileTable.setColour (juce::ListBox::outlineColourId, juce::Colours::grey);
    fileTable.getHeader().addColumn ("Midi Files", 1, 310);

    for (auto* button : { &importButton, &doneButton })
    {
        button->setColour (juce::TextButton::buttonColourId, COLOUR_BUTTON);
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    addAndMakeVisible (fileTable);
    addAndMakeVisible (sequenceList.list);
    sequenceLabel.setColour (juce::Label::textColourId, juce::Colours::black);
    sequenceLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (sequenceLabel);
    setSize (300, 350);
}

PreviewRendererManager::MidiFileTable::~MidiFileTable()
{
    // Both lists let go of their models before the members are destroyed, so neither can call back
    // into an object that is going.
    fileTable.setModel (nullptr);
    sequenceList.list.setModel (nullptr);
}

void PreviewRendererManager::MidiFileTable::addMidiFiles (const juce::Array<juce::File>& files)
{
    // The new files replace the sequence but join the file list: with three files listed, adding
    // two gives the sequence 3, 4.
    manager.sequence.clear();

    for (const auto& file : files)
    {
        if (file.getFileExtension() == ".mid")
        {
            manager.midiFiles.add (file);
            manager.sequence.add (manager.midiFiles.size() - 1);
        }
    }

    update();
}

void PreviewRendererManager::MidiFileTable::update()
{
    // A copy, because the calls below can reach selectedRowsChanged, which clears and refills
    // manager.sequence while this loop would be walking it.
    const auto order = manager.sequence;

    fileTable.updateContent();
    fileTable.deselectAllRows();

    // Rows are selected one at a time, keeping the others, so that selectedRowsChanged appends
    // them in this order: for 2, 0 it first holds 2, then 2, 0.
    for (const auto row : order)
        fileTable.selectRow (row, false, false);

    sequenceList.list.updateContent();
    sequenceList.list.repaint();
}

int PreviewRendererManager::MidiFileTable::getNumRows()
{
    return manager.midiFiles.size();
}

void PreviewRendererManager::MidiFileTable::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected)
        g.fillAll (juce::Colours::lightblue);
    else if (row % 2 == 1)
        g.fillAll (COLOUR_ODD_ROW);
}

void PreviewRendererManager::MidiFileTable::paintName (juce::Graphics& g, const juce::File& file, int width, int height)
{
    g.setColour (juce::Colours::black);
    g.drawText (file.getFileNameWithoutExtension(), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.fillRect (width - 1, 0, 1, height);
}

void PreviewRendererManager::MidiFileTable::paintCell (juce::Graphics& g, int row, int, int width, int height, bool)
{
    if (juce::isPositiveAndBelow (row, manager.midiFiles.size()))
        paintName (g, manager.midiFiles.getReference (row), width, height);
}

void PreviewRendererManager::MidiFileTable::selectedRowsChanged (int)
{
    auto& sequence = manager.sequence;
    const int numSelected = fileTable.getNumSelectedRows();

    // A larger selection keeps the order so far and appends: 2, 0 plus row 1 gives 2, 0, 1. When
    // it is the same size or smaller, the sequence is rebuilt in row order: dropping row 0 from
    // that leaves 1, 2.
    if (numSelected <= sequence.size())
        sequence.clear();

    for (int i = 0; i < manager.midiFiles.size(); ++i)
        if (fileTable.isRowSelected (i) && ! sequence.contains (i))
            sequence.add (i);

    sequenceList.list.updateContent();
    sequenceList.list.repaint();
}

void PreviewRendererManager::MidiFileTable::deleteKeyPressed (int)
{
    juce::Array<juce::File> kept;

    // The survivors are gathered before the list is cleared, since selection is known only by row.
    // Adding them again renumbers them: without row 0, old rows 1 and 2 become 0 and 1.
    for (int i = 0; i < manager.midiFiles.size(); ++i)
        if (! fileTable.isRowSelected (i))
            kept.add (manager.midiFiles.getReference (i));

    manager.midiFiles.clear();
    addMidiFiles (kept);
    // addMidiFiles has just selected every file it took; clearing that selection empties the
    // sequence too, through selectedRowsChanged.
    fileTable.deselectAllRows();
}

void PreviewRendererManager::MidiFileTable::filesDropped (const juce::StringArray& files, int, int)
{
    juce::Array<juce::File> dropped;

    for (const auto& path : files)
        if (juce::File::isAbsolutePath (path))
            dropped.add (juce::File (path));

    addMidiFiles (dropped);
}

void PreviewRendererManager::MidiFileTable::buttonClicked (juce::Button* button)
{
    if (button == &importButton)
    {
        // The plug-in runs inside a host: the chooser is asynchronous.
        juce::Component::SafePointer<MidiFileTable> self (this);
        // The table may be deleted while the chooser is open; self is then null and the choice is
        // dropped.
        chooser = KVFileChooser::launch ({ "Import Midi Files...", {}, "*.mid", false, true },
                                         [self] (const juce::Array<juce::File>& chosen)
                                         {
                                             if (self != nullptr)
                                                 self->addMidiFiles (chosen);
                                         });
    }
    else if (button == &doneButton)
    {
        // Done takes the same route as the title bar's close button, and does nothing when no
        // document window surrounds the table.
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->closeButtonPressed();
    }
}

void PreviewRendererManager::MidiFileTable::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void PreviewRendererManager::MidiFileTable::resized()
{
    const int half = getWidth() / 2;
    // 55 is the 20-pixel top row plus the 35-pixel strip for the button: at a height of 350 the
    // lists get 295 and end at 315.
    const int listHeight = getHeight() - 55;

    importButton.setBounds (0, 0, half, 20);
    sequenceLabel.setBounds (half, 0, half, 20);
    fileTable.setBounds (0, 20, half, listHeight);
    // Two pixels less for the one-pixel outline on both sides, and at least 1 when the table has
    // no width yet.
    fileTable.getHeader().setColumnWidth (1, juce::jmax (1, fileTable.getWidth() - 2));
    sequenceList.list.setBounds (half, 20, half, listHeight);

    const int strip = juce::jmin (getHeight(), 35);
    doneButton.setBounds (juce::Rectangle<int> (75, 25).withCentre ({ getWidth() / 2, getHeight() - strip / 2 }));
}

//==============================================================================
PreviewRendererManager::ConfigWindow::ConfigWindow (MidiFileTable& content)
    : juce::DocumentWindow ("Preview Rendering Configuration", juce::Colours::white, juce::DocumentWindow::closeButton, false)
{
    skin.setColourScheme (juce::LookAndFeel_V4::getLightColourScheme());
    setLookAndFeel (&skin);
    setUsingNativeTitleBar (false);
    setTitleBarHeight (30);
    setTitleBarTextCentred (true);
    setDropShadowEnabled (true);
    setAlwaysOnTop (true);
    // The window takes its size from the content but does not own it, so the table must outlive
    // the window or be detached first.
    setContentNonOwned (&content, true);
}

PreviewRendererManager::ConfigWindow::~ConfigWindow()
{
    clearContentComponent();
    // The skin is a member and is destroyed before the base window, which must not still point to
    // it.
    setLookAndFeel (nullptr);
}
