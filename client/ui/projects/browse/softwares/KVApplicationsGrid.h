#pragma once

#include "client/model/records/KVSoftware.h"
#include "client/ui/kit/buttons/KVImageButtonsGroup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The small square grid of music-program icons that an add item opens: pointing at an icon
    shows the program's name, a click chooses the program, tells the listeners and closes the
    popup that holds the grid.
*/
class KVApplicationsGrid : public juce::Component,
                           public juce::Button::Listener
{
public:
    /** 0: every program of the server's list; 1: the programs enabled in the local database. */
    enum PossibleSoftwares
    {
        allSoftwares = 0,
        enabledSoftwares = 1
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void softwareChosen (KVApplicationsGrid* grid) = 0;
    };

    explicit KVApplicationsGrid (PossibleSoftwares which);
    ~KVApplicationsGrid() override;

    /** Appends an icon button for the program. */
    void addSoftware (KVSoftware& program);
    /** Appends without a duplicate check. */
    void addListener (Listener* listener);
    /** Removes every registration of the listener (an item that goes while its grid is open). */
    void removeListener (Listener* listener);
    /** Forgets the listeners and deletes the buttons (the programs stay). */
    void clear();

    /** The clicked program's index, -1 before a click; the programs in display order. */
    int getChosenIndex() const                          { return chosenIndex; }
    const std::vector<KVSoftware>& getSoftwares() const { return softwares; }
    /** The chosen program, or null before a choice. */
    const KVSoftware* getChosenSoftware() const;

    int getNumButtons() const                           { return buttons.size(); }
    juce::ImageButton* getButton (int index) const      { return buttons[index]; }
    KVFilledComponent& getCaptionBackdrop()             { return backdrop; }
    juce::Label& getCaptionLabel()                      { return captionLabel; }

    /** The grid's columns and rows for n buttons. */
    static juce::Point<int> gridFor (int numButtons);
    /** Where the caption backdrop goes for the mouse at `mouse` (grid coordinates), for a
        backdrop of `size` in a grid of `gridSize`. */
    static juce::Point<int> captionPosition (juce::Point<int> mouse, juce::Point<int> size, juce::Point<int> gridSize);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button*) override;

    static constexpr int cellSize = 16;

private:
    void sizeGrid();

    juce::Array<Listener*> listeners;
    std::vector<KVSoftware> softwares;
    juce::OwnedArray<juce::ImageButton> buttons;
    int chosenIndex = -1;
    KVFilledComponent backdrop { juce::Colours::transparentBlack };
    juce::Label captionLabel { "captionLabel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVApplicationsGrid)
};
