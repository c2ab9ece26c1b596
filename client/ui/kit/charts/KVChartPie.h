#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KVUser;

/** The pie of the storage chart: one segment per sector, in the order added. */
class KVCharPieOnlyDiagram : public juce::Component
{
public:
    void addSector (unsigned long long value, juce::Colour colour);
    void clear();

    /** The angle of a sector's segment (a full turn is 6.28 here). */
    float getSectorAngle (int index) const;
    int getNumSectors() const { return (int) sectors.size(); }

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    std::vector<std::pair<unsigned long long, juce::Colour>> sectors;
    unsigned long long total = 0;
};

/** The storage chart's legend: a coloured dot and "label - size" per sector. */
class KVCharPieDiagramInfo : public juce::Component
{
public:
    struct Set
    {
        unsigned long long value;
        juce::Colour colour;
        juce::String label;
    };

    void addSector (unsigned long long value, const juce::Colour& colour, juce::String label);
    void clear();

    /** The text of a row as the legend writes it. */
    static juce::String rowText (const Set&);
    const std::vector<Set>& getSectors() const { return sectors; }

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    std::vector<Set> sectors;
};

/**
    How the user's cloud storage is used: a pie of media library, projects, uploads and free
    space over a legend with their sizes. It follows the logged-in user's figures and refills
    on every "StorageInfoUpdated" of the user-data manager.
*/
class KVChartPie : public juce::Component,
                   public juce::ActionListener
{
public:
    KVChartPie();
    ~KVChartPie() override;

    void addSector (unsigned long long value, juce::Colour colour, juce::String label);

    /** Empties the chart and adds the four sectors from the user's figures. */
    void fill (const KVUser&);

    void actionListenerCallback (const juce::String& message) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    const KVCharPieOnlyDiagram& getDiagram() const { return diagram; }
    const KVCharPieDiagramInfo& getLegend() const { return legend; }

private:
    KVCharPieOnlyDiagram diagram;
    KVCharPieDiagramInfo legend;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVChartPie)
};
