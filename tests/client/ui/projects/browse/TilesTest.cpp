/*
 * Builds tiles from the JSON of public projects, puts them in a bare grid or in the scrolling
 * browser around it, and checks captions, layout, lookups, listeners, play-list use and painting.
 * A grid gets its width first, then its tiles, then its height, and last the places of the tiles;
 * fill keeps that order. Most layout numbers follow from a tile of 145 by 179 and a row of 185.
 * The preview test also goes through the shared audio player, which keeps a pointer to the grid it
 * steps through, so that test ends by stopping it.
 */
#include "BrowseFixture.h"

#include "client/model/KVJson.h"
#include "client/model/UserInfoManager.h"
#include "client/ui/library/tags/KVTagsPanel.h"
#include "client/ui/projects/browse/KVBrowseImages.h"
#include "client/ui/projects/browse/KVTiledMediaBrowser.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace TilesTestFile
{

using namespace kvtest;

namespace
{
    struct Tiles : public kvtest::ProjectViews
    {
        // The project goes through the JSON parser, so a tile sees a record built from parsed text
        // and not one filled in by hand. The default owner 5 is what the button test expects back
        // from getOwner.
        std::shared_ptr<KorvanthellProject> project (int id, const std::string& title, bool withPreview = true, long long owner = 5)
        {
            auto object = KVJson::parse (kvtest::publicProject (id, title, 100 + id, owner, withPreview));
            return std::make_shared<KorvanthellProject> (object);
        }

        // Returns a bare pointer that the tests hand to addNewItem and never delete themselves.
        KVTiledMediaBrowserItem* tile (int id, bool withPreview = true)
        {
            auto* item = new KVTiledMediaBrowserItem();
            item->setCaption ("T" + juce::String (id));
            item->setProject (project (id, "T" + std::to_string (id), withPreview));
            return item;
        }

        /** A grid of n tiles at the width; tiles of odd ids have no preview when asked. */
        void fill (KVTiledMediaBrowserContainer& grid, int n, int width, bool oddWithoutPreview = false)
        {
            // The height of 10 is only a start: changeHeight replaces it, even for an empty grid,
            // which ends 6 high. The width has to be right from here on, as it decides the number
            // of columns.
            grid.setSize (width, 10);
            // The id of each tile equals its index, so with oddWithoutPreview the indexes 1, 3, 5
            // and so on are the ones that cannot play.
            for (int i = 0; i < n; ++i)
                grid.addNewItem (tile (i, ! (oddWithoutPreview && i % 2 == 1)));
            grid.changeHeight (width, 0, 0);
            grid.updatePositions();
        }

        // Keeps the order and the number of the showAudioInfo calls. The other two callbacks are
        // there because the listener interface asks for them, and leave no trace.
        struct Recorder : public KVTiledMediaBrowserItem::Listener
        {
            void playButtonClicked (KVTiledMediaBrowserItem*) override {}
            void commentButtonClicked (KVTiledMediaBrowserItem*) override {}
            void showAudioInfo (KVTiledMediaBrowserItem* item) override { shown.push_back (item); }
            std::vector<KVTiledMediaBrowserItem*> shown;
        };
    };
}

TEST_F (Tiles, CaptionsAreCutAboveThirtyCharacters)
{
    struct Case { juce::String title, shown; };
    // The limit counts the dots: 31 letters become 27 plus three dots, which is 30 again, while
    // exactly 30 letters stay whole. An empty caption is replaced by a fixed word.
    const Case cases[] = {
        { "", "noCaption" },
        { "Short", "Short" },
        { juce::String::repeatedString ("a", 30), juce::String::repeatedString ("a", 30) },
        { juce::String::repeatedString ("b", 31), juce::String::repeatedString ("b", 27) + "..." },
        { juce::String::repeatedString ("c", 80), juce::String::repeatedString ("c", 27) + "..." },
    };

    // One tile serves all cases, so each caption must fully replace the one before it.
    KVTiledMediaBrowserItem item;
    for (const auto& c : cases)
    {
        item.setCaption (c.title);
        EXPECT_EQ (item.getCaption(), c.shown) << c.title;
        EXPECT_LE (item.getCaption().length(), 30);
    }
}

TEST_F (Tiles, ColumnsAndHeightsAsOneTable)
{
    struct Case { int width, tiles, columns, height; };
    // Rows are rounded up: 7 tiles in 3 columns need 3 rows, so 3 * 185 + 6 = 561. A width of 100,
    // narrower than a tile, still gives one column, and no tiles leave just the 6. The widths 175,
    // 326 and 477 lie 151 apart and gain one column each.
    const Case cases[] = {
        { 100, 3, 1, 3 * 185 + 6 },
        { 174, 1, 1, 185 + 6 },
        { 175, 2, 1, 2 * 185 + 6 },
        { 326, 3, 2, 2 * 185 + 6 },
        { 326, 4, 2, 2 * 185 + 6 },
        { 477, 7, 3, 3 * 185 + 6 },
        { 477, 0, 3, 6 },
    };

    for (const auto& c : cases)
    {
        KVTiledMediaBrowserContainer grid;
        fill (grid, c.tiles, c.width);
        EXPECT_EQ (KVTiledMediaBrowserContainer::columnsFor (c.width), c.columns) << c.width;
        EXPECT_EQ (grid.getHeight(), c.height) << c.width << " / " << c.tiles;
        EXPECT_EQ (grid.getWidth(), c.width);
    }
}

TEST_F (Tiles, TilesShareTheSpareWidthAndRowsFollowAt179Pixels)
{
    KVTiledMediaBrowserContainer grid;
    // Five tiles in two columns leave the last row half full, which must not move its single tile
    // from the left column.
    fill (grid, 5, 326);

    // Spare 4: half 2, one more pixel per column, left margin 1.
    const juce::Point<int> expected[] = { { 13, 12 }, { 168, 12 }, { 13, 197 }, { 168, 197 }, { 13, 376 } };
    // The second row starts 185 below the first (12 + 185 = 197), the third 179 below the second
    // (197 + 179 = 376), which is exactly the height of a tile.
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (grid.getItemAt (i)->getPosition(), expected[i]) << i;
        EXPECT_EQ (grid.getItemAt (i)->getBounds().getWidth(), 145);
        EXPECT_EQ (grid.getItemAt (i)->getHeight(), 179);
    }

    // A visible tags panel pushes the rows down by its height and adds it to the grid's height.
    KVTiledMediaBrowser browser;
    browser.setSize (326, 400);
    for (int i = 0; i < 2; ++i)
        browser.addNewItem (tile (i));
    KVTagsPanel tags (true);
    tags.setSize (326, 60);
    // Adding the panel does not show it. Its height counts only after setVisible and a new
    // updatePositions, so both calls come before the positions are read.
    browser.addTagsPanel (&tags);
    EXPECT_FALSE (tags.isVisible());
    tags.setVisible (true);
    browser.updatePositions();
    // The top margin of 12 plus the panel's 60 gives 72; the column at 168 is the same as in the
    // bare grid of this width.
    EXPECT_EQ (browser.getContainer().getItemAt (1)->getPosition(), juce::Point<int> (168, 72));
    EXPECT_EQ (browser.getContainer().getHeight(), 185 + 60 + 6);

    // Clearing the tiles keeps the panel.
    browser.clearItems();
    EXPECT_EQ (browser.getContainer().getNumItems(), 0);
    EXPECT_EQ (browser.getContainer().getTagsPanel(), &tags);
    browser.addTagsPanel (nullptr);
    EXPECT_EQ (browser.getContainer().getTagsPanel(), nullptr);
}

TEST_F (Tiles, LookupsOutsideTheGridGiveNothing)
{
    // With three tiles the valid indexes are 0 to 2, so -1 and 3 are the nearest ones outside. A
    // tile that was never added has the index -1.
    KVTiledMediaBrowserContainer grid;
    fill (grid, 3, 326);
    KVTiledMediaBrowserItem foreign;

    EXPECT_EQ (grid.getItemAt (-1), nullptr);
    EXPECT_EQ (grid.getItemAt (3), nullptr);
    EXPECT_NE (grid.getItemAt (2), nullptr);
    EXPECT_EQ (grid.getIndexOf (&foreign), -1);
    EXPECT_EQ (grid.getIndexOf (grid.getItemAt (2)), 2);
}

TEST_F (Tiles, ButtonsFollowThePreviewAndTheContributors)
{
    // No preview: no play button. Not a contributor: no comment button, and the program icon
    // takes its place.
    KVTiledMediaBrowserItem lonely;
    // The default owner is user 5 and no contributors are set, so the user of the session has no
    // part in this project.
    lonely.setProject (project (1, "Lonely", false));
    EXPECT_FALSE (lonely.getPlayButton().isVisible());
    EXPECT_FALSE (lonely.getCommentButton().isVisible());
    // The hidden comment button must still have its bounds, because the icon borrows them.
    EXPECT_EQ (lonely.getApplicationImage().getBounds(), lonely.getCommentButton().getBounds());
    EXPECT_EQ (lonely.getOwner()->GetId(), 5);

    // With a preview and the user among the contributors both show, laid out on the cover.
    auto shared = project (2, "Shared");
    // The contributors are set before the tile gets the project, so that they are there when it
    // decides on its buttons.
    shared->setContributors ({ { UserInfoManager::getInstance()->AccessUserById (6), "member" },
                               { UserInfoManager::getInstance()->GetSelf(), "owner" } });
    KVTiledMediaBrowserItem item;
    item.setProject (shared);
    EXPECT_TRUE (item.getPlayButton().isVisible());
    EXPECT_TRUE (item.getCommentButton().isVisible());
    // Nothing here sets a size: the tile brings its own, a square cover of 145 with a strip of 34
    // below it.
    EXPECT_EQ (item.getBounds(), juce::Rectangle<int> (0, 0, 145, 179));
    EXPECT_EQ (item.getCover().getBounds(), juce::Rectangle<int> (0, 0, 145, 145));
    EXPECT_EQ (item.getPlayButton().getPosition(), juce::Point<int> (5, 5));
    EXPECT_EQ (item.getCommentButton().getRight(), 138);
    EXPECT_EQ (item.getCommentButton().getY(), 124);
    // With the comment button shown, the icon moves above it: it ends at 98 + 16 = 114, ten pixels
    // over the button's top at 124.
    EXPECT_EQ (item.getApplicationImage().getBounds(), juce::Rectangle<int> (123, 98, 16, 16));
    EXPECT_EQ (item.getCaptionLabel().getX(), 5);
    EXPECT_EQ (item.getCaptionLabel().getRight(), item.getCommentButton().getX() - 5);
    EXPECT_EQ (item.getCaptionLabel().getBottom(), 140);
}

TEST_F (Tiles, ACoverPressTellsTheListenersInOrderAndOtherPressesNothing)
{
    KVTiledMediaBrowserContainer grid;
    fill (grid, 2, 326);
    Recorder first, second;
    grid.addListener (&first);
    grid.addListener (&second);
    // A listener added twice is kept once and in its first place; otherwise a press would be
    // recorded twice in first.
    grid.addListener (&first);

    // A tile added later takes over the first tile's listeners.
    grid.addNewItem (tile (9));
    auto* item = grid.getItemAt (2);
    EXPECT_EQ (item->getListeners(), (std::vector<KVTiledMediaBrowserItem::Listener*> { &first, &second }));

    item->mouseDown (mouseEvent (item->getCover(), { 10, 10 }, 1, false));
    EXPECT_EQ (first.shown, (std::vector<KVTiledMediaBrowserItem*> { item }));
    EXPECT_EQ (second.shown, (std::vector<KVTiledMediaBrowserItem*> { item }));

    // A y of 160 lies below the cover, which ends at 145, so this press lands on the tile itself.
    item->mouseDown (mouseEvent (*item, { 10, 160 }, 1, false));
    EXPECT_EQ (first.shown.size(), 1u);

    grid.removeListener (&second);
    // Removing a listener from the grid also reaches the tiles already in it: second stays at one
    // call while first goes to two.
    item->mouseDown (mouseEvent (item->getCover(), { 10, 10 }, 1, false));
    EXPECT_EQ (first.shown.size(), 2u);
    EXPECT_EQ (second.shown.size(), 1u);
}

TEST_F (Tiles, PreviewsUseTheGridAsPlayList)
{
    // Held by pointer so that the grid can be destroyed in the middle of the test.
    auto grid = std::make_unique<KVTiledMediaBrowserContainer>();
    fill (*grid, 5, 326, true);   // tiles 1 and 3 have no preview
    auto* player = AudioPlayManager::getInstance();

    grid->getItemAt (0)->getPlayButton().triggerClick();
    // triggerClick only posts the click; the message loop has to run before the player has been
    // started.
    pumpFor (20);
    auto* started = grid->getItemAt (0)->getProject();
    EXPECT_EQ (started->getIndex(), 0);
    EXPECT_EQ (started->getTiledContainer(), grid.get());
    EXPECT_EQ (player->getStepper(), grid.get());

    // Next skips the tile without a preview; previous walks back the same way; past either
    // end there is nothing to play.
    EXPECT_TRUE (grid->playNeighbour (0, 1));
    EXPECT_EQ (grid->getItemAt (2)->getProject()->getIndex(), 2);
    // An index of -1 marks a project that was never given a place in the play list, which shows
    // that tile 1 was passed over and not tried.
    EXPECT_EQ (grid->getItemAt (1)->getProject()->getIndex(), -1);
    EXPECT_TRUE (grid->playNeighbour (4, -1));
    EXPECT_FALSE (grid->playNeighbour (4, 1));
    EXPECT_FALSE (grid->playNeighbour (0, -1));
    EXPECT_EQ (grid->getItemAt (3)->getProject()->getIndex(), -1);

    // A tile outside any grid plays alone, without a play-list place.
    KVTiledMediaBrowserItem alone;
    alone.setProject (project (50, "Alone"));
    alone.notifyPlay();
    // notifyPlay acts at once, unlike a click, so no pumping is needed before these checks.
    EXPECT_EQ (alone.getProject()->getIndex(), -1);
    EXPECT_EQ (alone.getProject()->getTiledContainer(), nullptr);
    EXPECT_EQ (player->getStepper(), nullptr);

    // A grid that goes is no play list any more.
    grid->getItemAt (4)->notifyPlay();
    EXPECT_EQ (player->getStepper(), grid.get());
    // The player holds a plain pointer to its stepper, so the grid has to take itself out when
    // destroyed, or the next step would use freed memory.
    grid.reset();
    EXPECT_EQ (player->getStepper(), nullptr);
    player->stop();
}

TEST_F (Tiles, AWidthChangeKeepsTheMiddleOfTheVisiblePart)
{
    KVTiledMediaBrowser browser;
    // Wide enough for three columns beside the scroll bar.
    browser.setSize (520, 300);
    for (int i = 0; i < 30; ++i)
        browser.addNewItem (tile (i));
    browser.updatePositions();
    browser.resized();
    // The rest of the test measures against this height, so a wrong one ends it here: 30 tiles in
    // three columns are 10 rows, 1856 pixels.
    ASSERT_EQ (browser.getContainer().getHeight(), 10 * 185 + 6);

    auto& bar = browser.getViewport().getVerticalScrollBar();
    browser.getViewport().setViewPosition (0, 700);
    // Taken before the resize, which changes the range. With 300 visible from 700 on, the middle
    // is 850 and its share 850 / 1856, about 0.458.
    const double middle = (bar.getCurrentRange().getStart() + bar.getCurrentRange().getEnd()) / 2.0;
    const double relative = middle / browser.getContainer().getHeight();

    browser.setSize (360, 300);   // two columns: fifteen rows
    // The same share of the new 2781 pixels is about 1274, so the view has to start near 1124. The
    // tolerance of 0.01 allows about 28 pixels.
    const double newMiddle = (bar.getCurrentRange().getStart() + bar.getCurrentRange().getEnd()) / 2.0;
    EXPECT_EQ (browser.getContainer().getHeight(), 15 * 185 + 6);
    EXPECT_NEAR (newMiddle / browser.getContainer().getHeight(), relative, 0.01);
    EXPECT_NEAR (browser.getViewport().getViewPositionY(), bar.getCurrentRange().getStart(), 1.0);
    EXPECT_EQ (browser.getContainer().getWidth(), 360 - browser.getViewport().getScrollBarThickness());
}

TEST_F (Tiles, ATileWithoutCoverPaintsTheDefaultPictureUnderTheDarkLayer)
{
    KVTiledMediaBrowserItem item;
    item.setCaption ("No cover");
    item.setProject (project (3, "No cover"));
    // At a scale of 1 the pixels of the picture match the tile's own coordinates, so getPixelAt
    // can use layout positions.
    const auto image = item.createComponentSnapshot (item.getLocalBounds(), true, 1.0f);

    // Beside the buttons the cover is the default picture darkened by a quarter.
    const auto expected = KVBrowseImages::defaultItemThumbnail().getPixelAt (100, 30)
                              .overlaidWith (juce::Colours::black.withAlpha (0.25f));
    // The point lies on the cover, right of the play button and above the icon. The margin of 3
    // per channel leaves room for rounding in the blend.
    const auto seen = image.getPixelAt (100, 30);
    EXPECT_NEAR (seen.getRed(), expected.getRed(), 3);
    EXPECT_NEAR (seen.getGreen(), expected.getGreen(), 3);
    EXPECT_NEAR (seen.getBlue(), expected.getBlue(), 3);
}

} // namespace TilesTestFile
