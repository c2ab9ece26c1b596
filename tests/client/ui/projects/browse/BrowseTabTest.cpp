/*
 * Runs the whole browse tab against a fake service and checks what it asks for and what its grid
 * then shows. open() brings up the tab with its first searches, searches() gives the requests
 * recorded so far, settled() waits for the load to finish, and captions() reads the tiles in grid
 * order. A test that looks at later requests clears the recorded ones after open(), and one that
 * needs other replies sets them before the search that should get them. Further tests open the
 * information panel, the filter popup and the conversation view over the tab.
 */
#include "BrowseFixture.h"

#include "client/ui/projects/browse/KVBrowseTabHeaderBar.h"
#include "client/ui/projects/browse/softwares/KVSoftwareItemComponent.h"
#include "support/client/FakeChat.h"

#include <atomic>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace BrowseTabTestFile
{

using namespace kvtest;

namespace
{
    // Adds nothing of its own; the name only groups these tests as one suite.
    struct BrowseTab : public kvtest::BrowseViews {};

    /** The query values of a search request as "key=value" texts, sorted by key. */
    juce::StringArray queryOf (const FakeRequest& request)
    {
        // Sorting makes the text independent of the order in which the parameters were sent. The
        // values are the decoded ones, so an "&" typed into the search shows up as itself.
        juce::StringArray parts;
        for (const auto& [key, value] : request.query)
            parts.add (juce::String (key) + "=" + juce::String (value));
        parts.sort (false);
        return parts;
    }
}

TEST_F (BrowseTab, TheFirstSearchAsksForOpenSourceProjectsAndShowsThemNewestFirst)
{
    open();

    // The constructor's load and the one the sort box's first selection starts.
    const auto asked = searches();
    ASSERT_GE (asked.size(), 2u);
    for (const auto& request : asked)
        EXPECT_EQ (queryOf (request), (juce::StringArray { "limit=0", "offset=0", "type=os" }));

    EXPECT_EQ (tab->getHeaderBar().getSortBox().getSelectedId(), 1);
    EXPECT_EQ (captions(), (juce::StringArray { "Noon", "Dusk", "Dawn" }));
    EXPECT_TRUE (s.alerts.getShown().isEmpty());
}

TEST_F (BrowseTab, WithoutTheSortTilesComeInReplyOrder)
{
    open();
    tab->getHeaderBar().getSortBox().setSelectedId (0, juce::sendNotificationSync);
    ASSERT_TRUE (settled());
    EXPECT_EQ (captions(), (juce::StringArray { "Dawn", "Noon", "Dusk" }));

    tab->getHeaderBar().getSortBox().setSelectedId (1, juce::sendNotificationSync);
    ASSERT_TRUE (settled());
    EXPECT_EQ (captions(), (juce::StringArray { "Noon", "Dusk", "Dawn" }));
}

TEST_F (BrowseTab, EveryKeystrokeSearchesAgainWithTheText)
{
    open();
    s.client.service.clearRequests();

    auto& editor = tab->getHeaderBar().getSearchEditor();
    editor.grabKeyboardFocus();
    // The last piece goes in as one insertion, so it makes one search for "du &" and none for "du
    // ".
    for (auto* typed : { "d", "u", " &" })
    {
        editor.insertTextAtCaret (typed);
        // Waits for each request before typing on; otherwise a search could be overtaken by the
        // next and its text be missing from the list. The emptiness check guards back(), which
        // needs an element.
        ASSERT_TRUE (pumpUntil ([this, &editor] { return ! searches().empty()
                                                   && searches().back().queryValue ("query") == editor.getText().toStdString(); }));
    }
    ASSERT_TRUE (settled());

    juce::StringArray texts;
    for (const auto& request : searches())
        texts.add (request.queryValue ("query"));
    EXPECT_EQ (texts, (juce::StringArray { "d", "du", "du &" }));
    // The escaped text adds no parameter of its own.
    EXPECT_EQ (queryOf (searches().back()), (juce::StringArray { "limit=0", "offset=0", "query=du &", "type=os" }));

    // Clearing the text leaves the query text out again.
    editor.clear();
    // Started by hand because clear() sends no change notice of its own.
    tab->search();
    ASSERT_TRUE (settled());
    EXPECT_EQ (searches().back().query.count ("query"), 0u);
}

TEST_F (BrowseTab, TheSoftwareFilterSendsExactlyItsIdsInStoredOrder)
{
    open();
    exec ("INSERT INTO SOFTWARES_OSFILTER VALUES (3);");
    exec ("INSERT INTO SOFTWARES_OSFILTER VALUES (2);");
    s.client.service.clearRequests();

    ProjectSession::service()->sendActionMessage ("SoftwaresOSFilterUpdateFinished");
    // The message is delivered later, so the request it causes is awaited first; before that,
    // settled() could still be speaking of the old load.
    ASSERT_TRUE (pumpUntil ([this] { return ! searches().empty(); }));
    ASSERT_TRUE (settled());

    // The ids in the order the filter table yields them.
    const auto stored = rows ("SELECT id FROM SOFTWARES_OSFILTER;");
    ASSERT_EQ (stored.size(), 2u);
    EXPECT_EQ (queryOf (searches().back()),
               (juce::StringArray { "limit=0", "offset=0", "softwares[0]=" + juce::String (stored[0][0]),
                                    "softwares[1]=" + juce::String (stored[1][0]), "type=os" }));

    exec ("DELETE FROM SOFTWARES_OSFILTER;");
    tab->search();
    ASSERT_TRUE (settled());
    EXPECT_EQ (queryOf (searches().back()), (juce::StringArray { "limit=0", "offset=0", "type=os" }));
}

TEST_F (BrowseTab, AClickOnAStripProgramFiltersAndSearchesAgain)
{
    open();
    auto& strip = tab->getHeaderBar().getSoftwaresComponent();
    strip.update (true);
    ASSERT_EQ (strip.getButtons().size(), 2);
    s.client.service.clearRequests();

    auto* button = strip.getButtons()[1];
    // Read before the click, because the strip may have new buttons by the time the search is out;
    // the last check fetches the button again for the same reason.
    const auto id = button->getSoftware().GetId();
    button->getMainButton().triggerClick();

    ASSERT_TRUE (pumpUntil ([this] { return ! searches().empty(); }));
    ASSERT_TRUE (settled());
    EXPECT_EQ (searches().back().queryValue ("softwares[0]"), std::to_string (id));
    EXPECT_EQ (rows ("SELECT id FROM SOFTWARES_OSFILTER;"), (RawDb::Rows { { std::to_string (id) } }));
    ASSERT_TRUE (pumpUntil ([&strip] { return strip.getButtons().size() == 2 && strip.getButtons()[1]->isSelected(); }));
}

TEST_F (BrowseTab, AFailedRequestLeavesAnEmptyGridAndNoMessage)
{
    open();
    // Three tiles first, so that the empty grid below is a change and not the starting state.
    ASSERT_EQ (grid().getNumItems(), 3);

    s.client.service.on ("GET", "/api/new-projects", FakeReply::json (R"({"error": "down"})", 500));
    tab->search();
    ASSERT_TRUE (settled());
    EXPECT_EQ (grid().getNumItems(), 0);

    // A reply without projects is an empty grid as well.
    s.client.service.on ("GET", "/api/new-projects", FakeReply::json (R"({"limit": 0, "offset": 0, "all": 0, "count": 0})"));
    tab->search();
    ASSERT_TRUE (settled());
    EXPECT_EQ (grid().getNumItems(), 0);
    EXPECT_TRUE (s.alerts.getShown().isEmpty());
}

TEST_F (BrowseTab, AnAbandonedSlowSearchNeverReplacesANewerOne)
{
    open();

    // The search for "slow" is answered after the one for "fast" has been shown.
    auto release = std::make_shared<std::atomic<bool>> (false);
    s.client.service.on ("GET", "/api/new-projects", [release] (const FakeRequest& request)
    {
        if (request.queryValue ("query") == "slow")
        {
            // At most 1000 * 5 ms = 5 s or so, which lets a test that fails before the release
            // still end.
            for (int i = 0; i < 1000 && ! release->load(); ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            // Its time of 900 is later than the 100 and 50 of the others; if this reply were let
            // in, its project would stand first under the newest-first sort.
            return FakeReply::json (kvtest::searchReply ({ kvtest::publicProject (31, "Slow one", 900) }));
        }
        return FakeReply::json (kvtest::searchReply ({ kvtest::publicProject (41, "Fast one", 100),
                                                       kvtest::publicProject (42, "Fast two", 50) }));
    });

    auto& editor = tab->getHeaderBar().getSearchEditor();
    editor.setText ("slow", false);
    tab->search();
    // The slow request has to have reached the service before the newer search starts, or it might
    // be given up unsent.
    ASSERT_TRUE (pumpUntil ([this] { return ! searches().empty() && searches().back().queryValue ("query") == "slow"; }));
    const int slowNumber = tab->getLoadNumber();

    editor.setText ("fast", false);
    tab->search();
    // This is met while the slow handler is still waiting, which shows that the new search does
    // not wait for the old thread. That thread is set aside and counted as retired until it ends.
    ASSERT_TRUE (settled());
    EXPECT_GT (tab->getLoadNumber(), slowNumber);
    EXPECT_EQ (captions(), (juce::StringArray { "Fast one", "Fast two" }));
    EXPECT_EQ (tab->getNumRetiredThreads(), 1u);

    // The panel shows a project of the newer search while the abandoned one comes back.
    auto shown = grid().getItemAt (0)->getSharedProject();
    tab->showAudioInfo (grid().getItemAt (0));

    release->store (true);
    ASSERT_TRUE (pumpUntil ([this] { return tab->getNumRetiredThreads() == 0; }));
    // The thread is gone, but a result it posted could still be in the message queue; this gives
    // it the time to show up.
    pumpFor (50);
    EXPECT_EQ (captions(), (juce::StringArray { "Fast one", "Fast two" }));
    EXPECT_EQ (grid().getItemAt (0)->getProject(), shown.get());
    EXPECT_EQ (shown->getName(), "Fast one");
    EXPECT_TRUE (tab->getInfoPanel().isVisible());
}

TEST_F (BrowseTab, RecordsOfAReplacedResultStayValidForWhoShowsThem)
{
    open();
    auto kept = grid().getItemAt (0)->getSharedProject();
    const auto name = kept->getName();

    tab->search();
    ASSERT_TRUE (settled());
    // The new search made new records; the old one is still whole for its holder.
    EXPECT_NE (grid().getItemAt (0)->getProject(), kept.get());
    // One owner is left, the test: the tab and its old tiles have let go. As the record is still
    // alive, no new one can have its address, so the comparison above is reliable.
    EXPECT_EQ (kept.use_count(), 1);
    EXPECT_EQ (kept->getName(), name);
}

TEST_F (BrowseTab, TheCoverOpensThePanelOverTheTabAndClosingHidesIt)
{
    open (1000, 600);
    auto* tile = grid().getItemAt (1);
    ASSERT_NE (tile, nullptr);

    auto& cover = tile->getCover();
    for (auto* listener : tile->getListeners())
        ASSERT_EQ (listener, static_cast<KVTiledMediaBrowserItem::Listener*> (tab.get()));

    // The tile is the cover's mouse listener: the framework's dispatch reaches it.
    tile->mouseDown (mouseEvent (cover, { 20, 20 }, 1, false));
    auto& info = tab->getInfoPanel();
    ASSERT_TRUE (info.isVisible());
    // The last child is drawn on top in JUCE and index 0 at the very back, which is where closing
    // puts the panel.
    EXPECT_EQ (tab->getIndexOfChildComponent (&info), tab->getNumChildComponents() - 1);
    EXPECT_EQ (info.getBounds(), tab->getLocalBounds());
    EXPECT_EQ (info.getView().getBounds(), juce::Rectangle<int> (500, 0, 500, 600));

    EXPECT_TRUE (kvtest::writeScreenshot (*tab, "BrowseTabWithPanel").existsAsFile());

    tab->audioInfoCloseButtonPressed (&info);
    EXPECT_FALSE (info.isVisible());
    EXPECT_EQ (tab->getIndexOfChildComponent (&info), 0);

    // A press on the tile below the cover opens nothing.
    tile->mouseDown (mouseEvent (*tile, { 20, 160 }, 1, false));
    EXPECT_FALSE (info.isVisible());
}

TEST_F (BrowseTab, GeometryOfHeaderGridAndTiles)
{
    open (900, 600);
    auto& header = tab->getHeaderBar();

    EXPECT_EQ (header.getBounds(), juce::Rectangle<int> (0, 0, 900, 45));
    // From left to right: 161 for the editor, 45 for the square button, 140 for the sort box, then
    // 5 free pixels, so the strip starts at 206 + 140 + 5 = 351.
    EXPECT_EQ (header.getSearchEditor().getBounds(), juce::Rectangle<int> (0, 0, 161, 45));
    EXPECT_EQ (header.getSearchButton().getBounds(), juce::Rectangle<int> (161, 0, 45, 45));
    EXPECT_EQ (header.getSortBox().getBounds(), juce::Rectangle<int> (206, 0, 140, 45));
    EXPECT_EQ (header.getSoftwaresComponent().getBounds(), juce::Rectangle<int> (351, 0, 200, 45));
    EXPECT_EQ (tab->getProgressBarY(), 45);

    // The grid starts right under the header; the hidden resizer bar lies under its foot.
    EXPECT_EQ (tab->getTiledBrowser().getBounds(), juce::Rectangle<int> (0, 45, 900, 600 - 45 - 10));
    // Width and height in one number, 145179 for 145 by 179; this works as long as the height
    // stays below 1000.
    for (int i = 0; i < grid().getNumItems(); ++i)
        EXPECT_EQ (grid().getItemAt (i)->getBounds().getWidth() * 1000 + grid().getItemAt (i)->getHeight(), 145 * 1000 + 179);

    EXPECT_TRUE (kvtest::writeScreenshot (*tab, "BrowseTabWithTiles").existsAsFile());

    // A tab without area lays nothing out (off the desktop, where a window has at least a pixel).
    tab->removeFromDesktop();
    const auto before = header.getBounds();
    tab->setSize (0, 300);
    EXPECT_EQ (header.getBounds(), before);
    tab->setSize (300, 0);
    EXPECT_EQ (header.getBounds(), before);
}

TEST_F (BrowseTab, TheFilterPopupOpensFromTheStripOverTheTab)
{
    exec ("INSERT INTO SOFTWARES_OSFILTER VALUES (3);");
    open (900, 600);
    auto& strip = tab->getHeaderBar().getSoftwaresComponent();
    strip.update (true);
    ASSERT_EQ (strip.getButtons().size(), 2);

    auto& area = strip.getMouseArea();
    strip.mouseUp (mouseEvent (area, { 5, 5 }, 1, false));
    juce::CallOutBox* box = nullptr;
    ASSERT_TRUE (pumpUntil ([&box]
    {
        box = dynamic_cast<juce::CallOutBox*> (juce::Component::getCurrentlyModalComponent());
        return box != nullptr && box->isShowing();
    }));
    pumpFor (50);
    // The box is a child of the tab and not a window of its own, which is also why the tab's
    // screenshot contains it.
    EXPECT_EQ (box->getParentComponent(), tab.get());

    auto* popup = box->getChildComponent (0);
    ASSERT_NE (popup, nullptr);
    // One row of programs: the filter popup is 180 wide whatever size the strip asked for.
    EXPECT_EQ (popup->getWidth(), 180);

    EXPECT_TRUE (kvtest::writeScreenshot (*tab, "BrowseTabWithFilterPopup").existsAsFile());
    box->dismiss();
    // Lets the posted dismissal run while the tab still exists.
    pumpFor (50);
}

TEST_F (BrowseTab, TheCommentButtonOpensTheProjectConversationInTheTab)
{
    FakeChat chat { s.client.service };
    chat.addRoom (77, "Dusk room", "project", { 1, 7 });
    s.projects.setNewProjects (kvtest::searchReply ({ kvtest::publicProject (23, "Dusk", 200, 7, true, 2, 77),
                                                      kvtest::publicProject (24, "Dawn", 100, 7, true, 2, 78) }));
    // The user contributes to Dusk only; the search reply names no contributors, the tab asks.
    s.projects.setContributors (23, R"([{"id": 7, "type": "owner"}, {"id": 1, "type": "editor"}])");
    s.projects.setContributors (24, R"([{"id": 7, "type": "owner"}])");
    // Opened only now, because opening already searches and asks for the contributors.
    open();
    ASSERT_EQ (captions(), (juce::StringArray { "Dusk", "Dawn" }));
    // The comment button's visibility rests on this answer: user 1 stands in the list of project
    // 23 and not in that of 24.
    EXPECT_FALSE (s.client.service.requestsTo ("GET", "/api/projects/23/contributors").empty());

    auto* tile = grid().getItemAt (0);
    EXPECT_EQ (tile->getOwningTab(), static_cast<KVTiledMediaBrowserItem::WorkspaceOpener*> (tab.get()));
    EXPECT_TRUE (tile->getCommentButton().isVisible());
    EXPECT_FALSE (grid().getItemAt (1)->getCommentButton().isVisible());
    tile->getCommentButton().triggerClick();

    auto& view = tab->getWorkspaceView();
    ASSERT_TRUE (pumpUntil ([&view] { return view.isVisible() && view.getRoomId() == 77; }));
    EXPECT_EQ (view.type, "brows");
    EXPECT_EQ (view.getBounds(), tab->getLocalBounds());

    tab->closeWorckspace();
    EXPECT_FALSE (view.isVisible());
    EXPECT_EQ (tab->getIndexOfChildComponent (&view), 0);
}

} // namespace BrowseTabTestFile
