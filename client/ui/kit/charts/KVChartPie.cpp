/*
 * Shows how the logged-in user's storage is divided, as a pie above a legend. KVChartPie listens
 * to the user manager and refills on its message; every sector goes through its addSector, which
 * hands the same value and colour to both halves, so their order and colours agree. The pie keeps
 * a running total and works out angles only when asked, so each sector added shrinks the share of
 * the earlier ones.
 */
#include "client/ui/kit/charts/KVChartPie.h"

#include "client/model/UserInfoManager.h"
#include "client/model/records/KVUser.h"
#include "client/net/CommonHelpers.h"
#include "client/ui/kit/KVAppColours.h"

namespace
{
    // A full turn of the pie, as the chart has always drawn it.
    constexpr float fullTurn = 6.28f;

    // A negative figure cast to unsigned would become enormous and swamp the pie, so it counts as
    // zero.
    unsigned long long bytes (juce::int64 figure)
    {
        return figure > 0 ? (unsigned long long) figure : 0ull;
    }
}

void KVCharPieOnlyDiagram::addSector (unsigned long long value, juce::Colour colour)
{
    // The total must stay the sum of the stored values, because the angles are shares of it.
    total += value;
    sectors.emplace_back (value, colour);
    repaint();
}

void KVCharPieOnlyDiagram::clear()
{
    sectors.clear();
    total = 0;
    repaint();
}

float KVCharPieOnlyDiagram::getSectorAngle (int index) const
{
    // Returning early on a zero total also avoids a division by zero. With values 1 and 3, sector
    // 0 gets 1 / 4 of 6.28, which is 1.57.
    if (total == 0 || index < 0 || index >= (int) sectors.size())
        return 0.0f;
    return (float) ((double) sectors[(size_t) index].first / (double) total * fullTurn);
}

void KVCharPieOnlyDiagram::paint (juce::Graphics& g)
{
    if (sectors.empty())
        return;

    // The largest centred square: in a 200 by 100 component r is 50 and the square starts at x =
    // 50, y = 0.
    const int r = juce::jmin (getWidth(), getHeight()) / 2;
    const juce::Rectangle<float> square ((float) (getWidth() / 2 - r), (float) (getHeight() / 2 - r), (float) (2 * r), (float) (2 * r));

    if (total == 0)
    {
        // No figures yet: all of it reads as free space.
        juce::Path whole;
        whole.addPieSegment (square, 0.0f, fullTurn, 0.0f);
        // The last sector gives the colour, so this relies on fill() adding the free space last.
        g.setColour (sectors.back().second);
        g.fillPath (whole);
        return;
    }

    float start = 0.0f;
    for (size_t i = 0; i < sectors.size(); ++i)
    {
        // Segments join end to end, clockwise from the top. An empty sector has no width and is
        // skipped, but its legend row remains.
        const float end = start + getSectorAngle ((int) i);
        if (end > start)
        {
            juce::Path segment;
            segment.addPieSegment (square, start, end, 0.0f);
            g.setColour (sectors[i].second);
            g.fillPath (segment);
        }
        start = end;
    }
}

void KVCharPieDiagramInfo::addSector (unsigned long long value, const juce::Colour& colour, juce::String label)
{
    sectors.push_back ({ value, colour, label });
    repaint();
}

void KVCharPieDiagramInfo::clear()
{
    sectors.clear();
    repaint();
}

juce::String KVCharPieDiagramInfo::rowText (const Set& set)
{
    juce::String text = set.label;
    if (text.isNotEmpty())
        text << " - ";
    // A value above the signed maximum would turn negative in the cast, so it is capped first.
    const auto value = (juce::int64) juce::jmin (set.value, (unsigned long long) std::numeric_limits<juce::int64>::max());
    return text + storageSizeToString (value);
}

void KVCharPieDiagramInfo::paint (juce::Graphics& g)
{
    for (size_t i = 0; i < sectors.size(); ++i)
    {
        // Rows are 20 high from y = 10: row 2 starts at 50, and its 6-pixel dot sits in the
        // middle, from 57 to 63.
        const int rowTop = 10 + 20 * (int) i;
        g.setColour (sectors[i].colour);
        g.fillEllipse (10.0f, (float) (rowTop + 7), 6.0f, 6.0f);

        g.setColour (KVAppColours::FramesCommentLabelTextColour);
        g.drawText (rowText (sectors[i]), 22, rowTop, getWidth() - 22, 20, juce::Justification::centredLeft, true);
    }
}

KVChartPie::KVChartPie()
{
    UserInfoManager::getInstance()->addActionListener (this);
    addAndMakeVisible (diagram);
    addAndMakeVisible (legend);
    // The result of GetSelf() is dereferenced, so a user must be present before the chart is
    // created.
    fill (*UserInfoManager::getInstance()->GetSelf());
}

KVChartPie::~KVChartPie()
{
    // Asks for the manager without creating it: if it is already gone at shutdown, there is
    // nothing to leave and no new one should be made.
    if (auto* users = UserInfoManager::getInstanceWithoutCreating())
        users->removeActionListener (this);
}

void KVChartPie::addSector (unsigned long long value, juce::Colour colour, juce::String label)
{
    diagram.addSector (value, colour);
    legend.addSector (value, colour, label);
    resized();
}

void KVChartPie::fill (const KVUser& user)
{
    diagram.clear();
    legend.clear();

    const auto figures = user.getUserStorageInfo();
    // Use beyond the allowance reads as no free space: 100 available and 120 used gives 0, not
    // -20. It relies on the user's own used figure, not on the sum of the three sectors.
    const auto free = juce::jmax ((juce::int64) 0, user.getAviableStorage() - user.getUsedStorage());

    addSector (bytes (figures.usedMediaLibrary), juce::Colour ((juce::uint8) 68, (juce::uint8) 232, (juce::uint8) 165), "Media library");
    addSector (bytes (figures.usedProjects), juce::Colour ((juce::uint8) 68, (juce::uint8) 180, (juce::uint8) 227), "Projects");
    addSector (bytes (figures.usedUploads), juce::Colour ((juce::uint8) 148, (juce::uint8) 56, (juce::uint8) 219), "Uploads");
    addSector (bytes (free), juce::Colours::white.darker (0.07f), "Free");
}

void KVChartPie::actionListenerCallback (const juce::String& message)
{
    if (message == "StorageInfoUpdated")
        fill (*UserInfoManager::getInstance()->GetSelf());
}

void KVChartPie::resized()
{
    diagram.setBounds (0, 0, getWidth(), getHeight() / 2);
    legend.setBounds (0, getHeight() / 2, getWidth(), getHeight() / 2);
}

void KVChartPie::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}
