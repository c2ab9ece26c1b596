#include "client/model/UserInfoManager.h"
#include "client/model/records/KVUser.h"
#include "client/net/CommonHelpers.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/charts/KVChartPie.h"
#include "support/KVTestUtils.h"
#include "support/client/KitPixels.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVChartPieTestFile
{

using kvtest::colourNear;

namespace
{
    const juce::int64 GB = 1024LL * 1024 * 1024;

    KVUser userWith (juce::int64 media, juce::int64 projects, juce::int64 uploads, juce::int64 available)
    {
        auto json = juce::String ("{\"id\": 7, \"username\": \"mia\", \"storage\": {\"available\": {\"storage\": \"")
                    + juce::String (available) + "\"}, \"used\": {\"storage\": {\"media_library\": \"" + juce::String (media)
                    + "\", \"projects\": \"" + juce::String (projects) + "\", \"uploads\": \"" + juce::String (uploads) + "\"}}}}";
        return KVUser (juce::JSON::parse (json));
    }
}

TEST (KVChartPie, SectorsSplitTheTurnByUsage)
{
    KVChartPie chart;
    chart.setSize (170, 220);

    struct Case { const char* name; juce::int64 media, projects, uploads, available; float angles[4]; };
    const Case cases[] = {
        { "partial", GB, GB, 0, 4 * GB,         { 1.57f, 1.57f, 0.0f, 3.14f } },
        { "full",    GB, 2 * GB, GB, 4 * GB,    { 1.57f, 3.14f, 1.57f, 0.0f } },
        { "over",    4 * GB, 0, 0, 2 * GB,      { 6.28f, 0.0f, 0.0f, 0.0f } },
        { "nothing", 0, 0, 0, 0,                { 0.0f, 0.0f, 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        chart.fill (userWith (c.media, c.projects, c.uploads, c.available));
        ASSERT_EQ (chart.getDiagram().getNumSectors(), 4) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (chart.getDiagram().getSectorAngle (i), c.angles[i], 0.001f) << c.name << " sector " << i;
    }

    // Over the limit the free space is listed as nothing, not as a negative size.
    chart.fill (userWith (4 * GB, 0, 0, 2 * GB));
    EXPECT_EQ (chart.getLegend().getSectors()[3].value, 0u);
}

TEST (KVChartPie, LegendNamesEachSectorWithItsSize)
{
    KVChartPie chart;
    chart.fill (userWith (0, 0, 1536, 0));
    const auto& rows = chart.getLegend().getSectors();
    ASSERT_EQ (rows.size(), 4u);
    EXPECT_EQ (rows[0].label, "Media library");
    EXPECT_EQ (rows[1].label, "Projects");
    EXPECT_EQ (rows[2].label, "Uploads");
    EXPECT_EQ (rows[3].label, "Free");
    EXPECT_EQ (KVCharPieDiagramInfo::rowText (rows[2]), "Uploads - " + storageSizeToString (1536));
    EXPECT_EQ (KVCharPieDiagramInfo::rowText ({ 0, juce::Colours::red, {} }), storageSizeToString (0));
}

TEST (KVChartPie, PaintsThePieInTheTopHalfAndTheLegendBelow)
{
    KVChartPie chart;
    chart.setSize (170, 220);

    // Nothing received yet: the whole pie in the free-space colour.
    chart.fill (userWith (0, 0, 0, 0));
    auto image = kvtest::paintOf (chart);
    EXPECT_TRUE (colourNear (image.getPixelAt (85, 55), juce::Colours::white.darker (0.07f), 2));
    EXPECT_TRUE (colourNear (image.getPixelAt (5, 55), juce::Colours::white, 0));   // the pie is 110 across, centred

    // Half media library, half projects: the right half media library, the left projects.
    chart.fill (userWith (GB, GB, 0, 2 * GB));
    image = kvtest::paintOf (chart);
    EXPECT_TRUE (colourNear (image.getPixelAt (110, 55), juce::Colour (68, 232, 165), 2));
    EXPECT_TRUE (colourNear (image.getPixelAt (60, 55), juce::Colour (68, 180, 227), 2));
    // The first legend dot, 10 below the middle plus 7, at x 10.
    EXPECT_TRUE (colourNear (image.getPixelAt (13, 110 + 10 + 10), juce::Colour (68, 232, 165), 10));
}

TEST (KVChartPie, StorageUpdatesRefillWithoutAddingSectors)
{
    KVChartPie chart;
    auto* manager = UserInfoManager::getInstance();
    manager->announce ("StorageInfoUpdated");
    manager->announce ("StorageInfoUpdated");
    manager->announce ("SomethingElse");
    kvtest::pumpFor (50);
    EXPECT_EQ (chart.getDiagram().getNumSectors(), 4);
    EXPECT_EQ (chart.getLegend().getSectors().size(), 4u);
}

TEST (KVChartPie, EmptyAndZeroSizedChartsPaintWithoutFault)
{
    KVCharPieOnlyDiagram diagram;
    KVCharPieDiagramInfo legend;
    kvtest::paintOf (diagram);
    kvtest::paintOf (legend);
    EXPECT_EQ (diagram.getSectorAngle (0), 0.0f);

    diagram.addSector (0, juce::Colours::red);
    diagram.setSize (0, 0);
    kvtest::paintOf (diagram);
}

} // namespace KVChartPieTestFile
