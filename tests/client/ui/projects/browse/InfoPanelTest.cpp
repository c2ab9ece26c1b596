/*
 * Checks the information panel of a project: the load of its branches and revisions, the tree
 * built from them, rating, the branches menu, dragging a revision out and the layout. updateInfo()
 * takes a project and starts a load on a worker thread; the fake service answers from the
 * fixture's map of revisions, and the result reaches the panel through the message loop, after
 * which isLoading() is false. So a test sees the panel during the load by not pumping, and after
 * it by using show(). Where a reply has to come late, a Gate holds the service's handler until the
 * test lets it go.
 */
#include "client/ui/projects/ProjectViewsFixture.h"

#include "client/model/IUtilsManager.h"
#include "client/ui/chat/workers/KVChatWorkers.h"
#include "client/ui/kit/LoadingAnimating.h"
#include "client/ui/kit/buttons/KVTextIconButton.h"
#include "client/ui/kit/containers/KVMultilinedLabel.h"
#include "client/ui/projects/browse/info/KVAudioInfoComponent.h"
#include "client/ui/projects/tree/KVProjectRowImages.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace InfoPanelTestFile
{

namespace
{
    using kvtest::pumpUntil;

    /** A revision of the fake service's branch replies. */
    struct Rev
    {
        long long id;
        std::string title;
        int software;
    };

    // Makes the JSON list that a branch request is answered with, in the order given. The dates
    // rise with the id, 1501 for revision 501, and are sent as text.
    std::string revisionsJson (long long branch, const std::vector<Rev>& revisions)
    {
        juce::Array<juce::var> list;
        for (const auto& r : revisions)
        {
            auto* o = new juce::DynamicObject();
            o->setProperty ("id", r.id);
            o->setProperty ("software_id", r.software);
            o->setProperty ("version_id", branch);
            o->setProperty ("commit_date", juce::String (1000 + r.id));
            o->setProperty ("title", juce::String (r.title));
            list.add (juce::var (o));
        }
        return juce::JSON::toString (list, true).toStdString();
    }

    /** A gate the fake service's handler waits at until the test opens it. */
    struct Gate
    {
        // Runs on the service's thread. entered is set before the wait, so that the test can tell
        // a request that has arrived from one not yet sent. The wait gives the mutex up meanwhile,
        // which lets wasEntered() and release() in, and ends after 10 s at the latest.
        void waitOpen()
        {
            std::unique_lock<std::mutex> lock (m);
            entered = true;
            cv.wait_for (lock, std::chrono::seconds (10), [this] { return open; });
        }
        void release()
        {
            std::lock_guard<std::mutex> lock (m);
            open = true;
            cv.notify_all();
        }
        bool wasEntered()
        {
            std::lock_guard<std::mutex> lock (m);
            return entered;
        }

        std::mutex m;
        std::condition_variable cv;
        bool open = false, entered = false;
    };

    struct InfoPanel : public kvtest::ProjectViews,
                       public KVAudioInfoComponent::Listener
    {
        InfoPanel()
        {
            // Project 40: master with a table of titles, dev with one revision, empty without.
            s.projects.addBranch (40, 400, "master");
            s.projects.addBranch (40, 401, "dev");
            s.projects.addBranch (40, 402, "empty");
            s.projects.addBranch (41, 410, "master");
            // Each title stands for one case of the tree: a star inside the text, two slashes in a
            // row, no text, the same path twice, the name of an existing folder, a slash at the
            // end.
            revisions[400] = revisionsJson (400, { { 501, "Song/Mix/final*take", 3 },
                                                   { 502, "a//b", 2 },
                                                   { 503, "", 2 },
                                                   { 504, "dup", 2 },
                                                   { 505, "dup", 2 },
                                                   { 506, "Song", 2 },
                                                   { 507, "x/", 9 } });
            revisions[401] = revisionsJson (401, { { 601, "dev take", 2 } });
            revisions[410] = revisionsJson (410, { { 701, "other", 3 } });

            // The pattern has two groups, project and branch, counted from 0: for branch 401 of
            // project 40, pathMatches.at (1) is 401. A branch without an entry in the map, such as
            // 402, gets an empty list.
            s.client.service.on ("GET", R"(/api/projects/(\d+)/branches/(\d+))", [this] (const FakeRequest& r)
            {
                const auto branch = std::stoll (r.pathMatches.at (1));
                // Handlers run outside the test's thread, so the map is read under the lock.
                std::lock_guard<std::mutex> guard (revisionsLock);
                const auto found = revisions.find (branch);
                return FakeReply::json (found != revisions.end() ? found->second : "[]");
            });

            wrapper.setListener (this);
            wrapper.setBounds (0, 0, 1000, 640);
        }

        ~InfoPanel() override
        {
            // Opening the gate first frees a handler that a failed test left waiting. Then the
            // workers must run out, as the handlers use members of this object. The pool is asked
            // for without creating it, since a test may never have started a load.
            gate.release();
            pumpUntil ([] { auto* w = KVChatWorkers::getInstanceWithoutCreating(); return w == nullptr || w->getNumThreads() == 0; }, 10000);
        }

        void audioInfoCloseButtonPressed (KVAudioInfoComponent* c) override { closes.push_back (c); }

        static KorvanthellProject project (int id, const std::string& extra = {})
        {
            // extra is put in right before the closing brace and so has to begin with a comma.
            auto json = juce::JSON::parse ("{\"id\": " + juce::String (id) + ", \"title\": \"Project " + juce::String (id)
                                           + "\", \"user_id\": 5, \"rate\": 2, \"description\": \"one<br />two\"" + extra + "}");
            return KorvanthellProject (json);
        }

        KVAudioInfoView& panel() { return wrapper.getView(); }

        /** Shows the project and waits until its load has been delivered. */
        void show (const KorvanthellProject& p)
        {
            wrapper.updateInfo (&p);
            ASSERT_TRUE (pumpUntil ([this] { return ! panel().isLoading(); }, 10000));
        }

        static ProjectTreeViewItem* row (juce::TreeViewItem& parent, const juce::String& name)
        {
            return child (parent, name);
        }

        std::mutex revisionsLock;
        std::map<long long, std::string> revisions;
        Gate gate;
        KVAudioInfoComponent wrapper;
        std::vector<KVAudioInfoComponent*> closes;
    };
}

TEST_F (InfoPanel, ShowsUnknownBranchCountThenTheCountAndTheMasterTree)
{
    const auto p = project (40);
    wrapper.updateInfo (&p);

    // Nothing has been pumped yet, so no result can have been delivered, and this is the panel's
    // state during a load.
    EXPECT_EQ (panel().getBranchesButton().getText(), "? branches");
    EXPECT_FALSE (panel().getBranchesButton().isVisible());
    EXPECT_FALSE (panel().getTreeView().isVisible());
    EXPECT_TRUE (panel().getActivityIndicator().isVisible());
    EXPECT_EQ (panel().getCaptionLabel().getText(), "Project 40");
    // The two words meet because the line-break tag is dropped and not turned into a line break.
    EXPECT_EQ (panel().getDescription().getAttributedText().getText(), "onetwo");
    EXPECT_EQ (panel().getRatingComponent().getRating(), 2);
    EXPECT_FALSE (panel().getPlayButton().isVisible());   // no preview address

    ASSERT_TRUE (pumpUntil ([this] { return ! panel().isLoading(); }, 10000));
    EXPECT_EQ (panel().getBranchesButton().getText(), "3 branches");
    EXPECT_TRUE (panel().getBranchesButton().isVisible());
    EXPECT_TRUE (panel().getBranchesButton().isEnabled());
    EXPECT_FALSE (panel().getActivityIndicator().isVisible());
    EXPECT_TRUE (panel().getTreeView().isVisible());
    EXPECT_EQ (panel().getVersionLabel().getText(), "master");
    EXPECT_EQ (panel().getCurrentBranchId(), 400);

    // The structure: every revision's title and program, in the branch's order.
    const std::vector<std::string> master { "Song/Mix/final*take*3", "a//b*2", "*2", "dup*2", "dup*2", "Song*2", "x/*9" };
    EXPECT_EQ (panel().getStructure().at (400), master);
    EXPECT_EQ (panel().getStructure().at (401), std::vector<std::string> { "dev take*2" });
    EXPECT_EQ (panel().getStructure().count (402), 0u);
}

TEST_F (InfoPanel, BuildsTheTreeFromTitlesSplitAtSlashesWithTheProgramAfterTheLastStar)
{
    show (project (40));
    auto& root = panel().getRootRow();
    // Seven revisions give four rows: 501 and 506 share Song, 504 and 505 share dup, and 503 with
    // its empty title adds none.
    EXPECT_EQ (root.getNumSubItems(), 4) << names (root).joinIntoString (",");   // Song, a, dup, x

    // Three parts, the last with a "*": two folder rows and a leaf with its "*".
    auto* song = row (root, "Song");
    ASSERT_NE (song, nullptr);
    auto* mix = row (*song, "Mix");
    ASSERT_NE (mix, nullptr);
    auto* leaf = row (*mix, "final*take");
    ASSERT_NE (leaf, nullptr);
    EXPECT_TRUE (mix->mayHaveSubItems);
    EXPECT_FALSE (leaf->mayHaveSubItems);
    EXPECT_EQ (leaf->buttonText, "Push");
    EXPECT_EQ (leaf->getRevision().getID(), 501);
    EXPECT_EQ (leaf->getRevision().getComment(), "Project 40/master");
    // FL has no icon: the default program image.
    EXPECT_EQ (leaf->buttonIcon, KVProjectRowImages::favIcon());

    // An empty part between two "/" is a folder row with empty text.
    auto* a = row (root, "a");
    ASSERT_NE (a, nullptr);
    auto* empty = row (*a, "");
    ASSERT_NE (empty, nullptr);
    // The parts of "a//b" are "a", "" and "b", so b lies two levels below a and not one.
    EXPECT_NE (row (*empty, "b"), nullptr);

    // The same path twice: one row holding the later revision.
    auto* dup = row (root, "dup");
    ASSERT_NE (dup, nullptr);
    EXPECT_EQ (dup->getRevision().getID(), 505);

    // A leaf named like a folder at the same level reuses the folder row.
    EXPECT_EQ (song->getRevision().getID(), 506);
    EXPECT_EQ (song->getNumSubItems(), 1);

    // A "/" at the very end adds no part; program 9 is known but has no icon.
    auto* x = row (root, "x");
    ASSERT_NE (x, nullptr);
    EXPECT_EQ (x->getNumSubItems(), 0);
    EXPECT_EQ (x->buttonIcon, KVProjectRowImages::favIcon());
}

TEST (InfoPanelTexts, SplitsAsATable)
{
    struct Case { const char* text; juce::StringArray parts; };
    // A separator at the end closes the last part and opens no new one; at the start or doubled it
    // gives an empty part. An empty text has no parts at all.
    const Case cases[] = {
        { "",        {} },
        { "a",       { "a" } },
        { "a/",      { "a" } },
        { "a//b",    { "a", "", "b" } },
        { "/a",      { "", "a" } },
        { "a/b/c/",  { "a", "b", "c" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KVAudioInfoView::splitParts (c.text, '/'), c.parts) << c.text;

    struct Revision { const char* text; const char* name; juce::int64 id; };
    // The cut is at the last star: "a*b*12" is "a*b" and 12. The empty text, with no star to cut
    // at, gives an empty name and id 0.
    const Revision revisions[] = {
        { "Song*3",      "Song",      3 },
        { "a*b*12",      "a*b",       12 },
        { "*2",          "",          2 },
        { "x/y/z*w*0",   "x/y/z*w",   0 },
        { "",            "",          0 },
    };
    for (const auto& r : revisions)
    {
        const auto [name, id] = KVAudioInfoView::splitRevisionText (r.text);
        EXPECT_EQ (name, juce::String (r.name)) << r.text;
        EXPECT_EQ (id, r.id) << r.text;
    }
}

TEST_F (InfoPanel, WithoutBranchesShowsZeroOnADisabledButtonAndNoTree)
{
    // Project 42 has no branch; project 43's branch list fails.
    s.client.service.on ("GET", R"(/api/projects/43/branches)", FakeReply::json (R"({"error":"x"})", 500));
    // A failed list and an empty one must look the same, and show() also proves that the load
    // comes to an end in both cases.
    for (int id : { 42, 43 })
    {
        show (project (id));
        EXPECT_EQ (panel().getBranchesButton().getText(), "0 branches") << id;
        EXPECT_TRUE (panel().getBranchesButton().isVisible());
        EXPECT_FALSE (panel().getBranchesButton().isEnabled());
        EXPECT_FALSE (panel().getActivityIndicator().isVisible());
        EXPECT_FALSE (panel().getTreeView().isVisible());
        EXPECT_EQ (panel().getRootRow().getNumSubItems(), 0);
    }
}

TEST_F (InfoPanel, TheSameProjectIdAgainChangesNothing)
{
    show (project (40));
    const auto asked = s.client.service.requestsTo ("GET", "/api/projects/40/branches").size();
    // Same id, other description: the id alone decides, so the new text is not taken over.
    auto* dev = new KorvanthellProject (project (40, ", \"description\": \"other\""));
    wrapper.updateInfo (dev);
    delete dev;   // the panel keeps its own copy
    kvtest::pumpFor (50);
    EXPECT_EQ (s.client.service.requestsTo ("GET", "/api/projects/40/branches").size(), asked);
    EXPECT_EQ (panel().getDescription().getAttributedText().getText(), "onetwo");
    EXPECT_EQ (panel().getRootRow().getNumSubItems(), 4);
    EXPECT_EQ (panel().getShownProject()->getUuid(), 40);
}

TEST_F (InfoPanel, ALoadLeftBehindIsNeitherWaitedForNorAppliedAndThePanelUsesItsOwnCopy)
{
    s.client.service.on ("GET", R"(/api/projects/44/branches)", [this] (const FakeRequest&)
    {
        gate.waitOpen();
        return FakeReply::json (R"([{"id": 440, "project_id": 44, "version_name": "master"}])");
    });
    // Gives the late load a tree it could show; without a revision its absence at the end would
    // prove nothing.
    revisions[440] = revisionsJson (440, { { 801, "late", 2 } });

    auto first = std::make_unique<KorvanthellProject> (project (44));
    wrapper.updateInfo (first.get());
    first.reset();   // the records of a replaced search go; the panel keeps its copy
    ASSERT_TRUE (pumpUntil ([this] { return gate.wasEntered(); }));

    // The loader of project 44 is inside its server call: the next project does not wait.
    show (project (41));
    // The one thread left is the loader of 44, still held by the gate, while 41 has been loaded
    // and shown.
    EXPECT_EQ (KVChatWorkers::getInstance().getNumThreads(), 1);
    gate.release();
    ASSERT_TRUE (pumpUntil ([] { return KVChatWorkers::getInstance().getNumThreads() == 0; }, 10000));
    // A result posted by the old loader in its last moments would be delivered here.
    kvtest::pumpFor (30);

    EXPECT_EQ (panel().getShownProject()->getUuid(), 41);
    EXPECT_EQ (panel().getBranchesButton().getText(), "1 branches");
    EXPECT_EQ (panel().getStructure().count (440), 0u);
    ASSERT_NE (row (panel().getRootRow(), "other"), nullptr);
    EXPECT_EQ (row (panel().getRootRow(), "late"), nullptr);
}

TEST_F (InfoPanel, APanelDestroyedDuringALoadLetsItsLoaderEndAlone)
{
    s.client.service.on ("GET", R"(/api/projects/44/branches)", [this] (const FakeRequest&)
    {
        gate.waitOpen();
        return FakeReply::json ("[]");
    });
    auto panelAlone = std::make_unique<KVAudioInfoView>();
    const auto p = project (44);
    panelAlone->updateInfo (&p);
    ASSERT_TRUE (pumpUntil ([this] { return gate.wasEntered(); }));
    // The gate is still shut, so a destructor that waited for its loader would stand here until
    // the gate's 10 s are over.
    panelAlone.reset();
    EXPECT_EQ (KVChatWorkers::getInstance().getNumThreads(), 1);
    gate.release();
    EXPECT_TRUE (pumpUntil ([] { return KVChatWorkers::getInstance().getNumThreads() == 0; }, 10000));
}

TEST_F (InfoPanel, RatingSetsTheStarsOrPutsTheOldRatingBack)
{
    struct Case { const char* reply; int shown; bool alert; };
    // Both cases start from 2 stars and click on the fourth. Success keeps the 4; failure puts
    // back the 2 and shows the service's text.
    const Case cases[] = {
        { R"({"success": true, "error": ""})",      4, false },
        { R"({"success": false, "error": "Nope"})", 2, true },
    };

    show (project (40));
    for (const auto& c : cases)
    {
        s.projects.setRateReply (c.reply);
        s.alerts.asked.clear();
        auto& stars = panel().getRatingComponent();
        stars.setRating (2);
        // Three star widths with their gaps of 5, plus 2 to be inside the next: with stars of 15
        // that is 3 * 20 + 2 = 62.
        const int x = 3 * (stars.getStarSize() + 5) + 2;   // the fourth star
        stars.mouseDown (mouseEvent (stars, { x, 5 }, 1, false));
        stars.mouseUp (mouseEvent (stars, { x, 5 }, 1, false));
        // The stars change at the click, before any reply; the reply only decides whether they
        // stay.
        EXPECT_EQ (stars.getRating(), 4);
        EXPECT_TRUE (panel().isRating());

        ASSERT_TRUE (pumpUntil ([this] { return ! panel().isRating(); }, 10000)) << c.reply;
        EXPECT_EQ (stars.getRating(), c.shown) << c.reply;
        EXPECT_EQ (s.alerts.getAsked().contains ("Error!: Nope"), c.alert) << c.reply;
    }

    const auto sent = s.client.service.requestsTo ("PUT", "/api/projects/40/rate");
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].body, R"({"rate":"4"})");
}

TEST_F (InfoPanel, ARatingReplyForAProjectNoLongerShownIsIgnored)
{
    s.client.service.on ("PUT", R"(/api/projects/40/rate)", [this] (const FakeRequest&)
    {
        gate.waitOpen();
        return FakeReply::json (R"({"success": true})");
    });
    show (project (40));
    panel().getRatingComponent().setRating (5);
    panel().applyRating (5);
    ASSERT_TRUE (pumpUntil ([this] { return gate.wasEntered(); }));

    // The request for project 40 hangs at the gate while 41 takes over with its own 2 stars. Five
    // stars at the end would mean that the old reply was applied to the new project.
    show (project (41));
    EXPECT_EQ (panel().getRatingComponent().getRating(), 2);
    gate.release();
    ASSERT_TRUE (pumpUntil ([] { return KVChatWorkers::getInstance().getNumThreads() == 0; }, 10000));
    kvtest::pumpFor (30);
    EXPECT_EQ (panel().getRatingComponent().getRating(), 2);
}

TEST_F (InfoPanel, TheBranchesMenuListsTheBranchesInItsOwnLookAndShowsTheChosenOne)
{
    show (project (40));
    // Noted first, to show at the end that the transparent background was set on the menu's own
    // look and not on the default that other components share.
    const auto defaultBackground = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::PopupMenu::backgroundColourId);

    struct Case { int answer; bool tree; const char* version; };
    // The order matters, as each choice starts from the state the last one left. Branch 402 has no
    // revisions, so the tree and the label are hidden and the label keeps "dev"; 0 is a menu
    // closed without a choice and changes nothing; 400 brings both back.
    const Case cases[] = { { 401, true, "dev" }, { 402, false, "dev" }, { 0, false, "dev" }, { 400, true, "master" } };
    for (const auto& c : cases)
    {
        menus.clear();
        menuAnswer = c.answer;
        panel().buttonClicked (&panel().getBranchesButton());
        ASSERT_EQ (menus.size(), 1u);
        EXPECT_EQ (menus[0], (std::vector<std::string> { "400:master", "401:dev", "402:empty" }));
        EXPECT_EQ (panel().getTreeView().isVisible(), c.tree) << c.answer;
        EXPECT_EQ (panel().getVersionLabel().isVisible(), c.tree) << c.answer;
        EXPECT_EQ (panel().getVersionLabel().getText(), c.version) << c.answer;
    }
    EXPECT_NE (row (panel().getRootRow(), "Song"), nullptr);

    EXPECT_EQ (panel().getBranchesMenuLook().findColour (juce::PopupMenu::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::PopupMenu::backgroundColourId), defaultBackground);
}

TEST_F (InfoPanel, TheBranchesMenuIsOfferedOnlyWithRevisions)
{
    s.projects.addBranch (45, 450, "solo");
    show (project (45));
    EXPECT_EQ (panel().getBranchesButton().getText(), "1 branches");
    EXPECT_FALSE (panel().getTreeView().isVisible());   // no "master" branch, no revisions
    // The click opens nothing although the branch count is 1: it takes revisions, not just
    // branches, to get the menu.
    panel().buttonClicked (&panel().getBranchesButton());
    EXPECT_TRUE (menus.empty());
}

TEST_F (InfoPanel, ARevisionFolderDragsOutAfterTenPixelsOncePerPressWhenRegisteredAndPresent)
{
    show (project (40));
    auto& tree = panel().getTreeView();
    auto* leaf = row (panel().getRootRow(), "dup");
    ASSERT_NE (leaf, nullptr);
    const auto folder = s.folder ("Dup");
    ASSERT_TRUE (folder.createDirectory());
    leaf->revision = GenericProject (folder, 40, 505, 2, 400, "h");
    // getItemPosition() spans the open rows below as well; cut to the item's own height, its
    // centre lies on this row.
    const auto y = leaf->getItemPosition (true).withHeight (leaf->getItemHeight()).getCentreY();

    struct Case { int revisionId; bool folderThere; int distance; int drags; };
    // The case without a folder deletes it and no later case makes it again, so it has to stay
    // last.
    const Case cases[] = {
        { 505, true, 9, 0 },   // still a click
        { 505, true, 10, 1 },
        { 0, true, 20, 0 },    // not registered
        { 505, false, 20, 0 }, // no local folder
    };
    for (const auto& c : cases)
    {
        drags.clear();
        leaf->revision = GenericProject (folder, 40, c.revisionId, 2, 400, "h");
        if (! c.folderThere)
            folder.deleteRecursively();
        panel().mouseDrag (movedEvent (tree, { 100, y }, { 100, y + c.distance }));
        EXPECT_EQ (drags.size(), c.drags) << c.revisionId << " " << c.distance;
        if (c.drags > 0)
        {
            EXPECT_EQ (drags[0], folder.getFullPathName() + "|copy");
            panel().mouseDrag (movedEvent (tree, { 100, y }, { 100, y + c.distance + 5 }));   // the same press
            EXPECT_EQ (drags.size(), 1);
        }
        // The release ends the press. Without it, the cases after the successful drag would give
        // none simply because that press had already been used.
        panel().mouseUp (movedEvent (tree, { 100, y }, { 100, y }));
    }
}

TEST_F (InfoPanel, TheWrapperDimsTheTabAndPutsThePanelOnItsRightHalf)
{
    juce::Component tab;
    // With an odd width the half is rounded down: 1001 / 2 = 500, so the panel starts at 500, is
    // 500 wide and leaves one pixel column at the right.
    tab.setSize (1001, 640);
    tab.addAndMakeVisible (wrapper);
    wrapper.setBounds (tab.getLocalBounds());
    EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (500, 0, 500, 640));

    const auto p = project (40, R"(, "mixdown": {"url": "http://127.0.0.1:1/m.ogg", "name": "m.ogg"})");
    show (p);
    const int w = panel().getWidth();
    EXPECT_TRUE (panel().getPlayButton().isVisible());
    EXPECT_EQ (panel().getCloseButton().getRight(), w - 8);
    EXPECT_EQ (panel().getCloseButton().getY(), 8);
    // Only the centres are compared: the button is centred in the 57-pixel square and may have
    // another size.
    EXPECT_EQ (panel().getPlayButton().getBounds().getCentre(), juce::Rectangle<int> (8, 8, 57, 57).getCentre());
    EXPECT_EQ (panel().getRatingComponent().getBounds(), juce::Rectangle<int> (w - 105, 72, 100, 20));
    EXPECT_EQ (panel().getBranchesButton().getRight(), w - 8);
    EXPECT_EQ (panel().getBranchesButton().getY(), panel().getCaptionLabel().getBottom() + 8);
    EXPECT_EQ (panel().getDescriptionViewport().getBounds().getX(), 8);
    EXPECT_EQ (panel().getDescriptionViewport().getWidth(), w - 16);
    EXPECT_EQ (panel().getTreeView().getBottom(), 640);
    EXPECT_EQ (panel().getTreeView().getWidth(), w - 2);

    // A release on the dimmed half and the close button both ask to close.
    wrapper.mouseUp (mouseEvent (wrapper, { 100, 100 }, 1, false));
    panel().buttonClicked (&panel().getCloseButton());
    EXPECT_EQ (closes, (std::vector<KVAudioInfoComponent*> { &wrapper, &wrapper }));

    // A project's tree is laid out again after a pull, at the same place.
    const auto bounds = panel().getTreeView().getBounds();
    IProjectManager::GetManager()->sendActionMessage ("RevisionJustPulled");
    kvtest::pumpFor (30);
    EXPECT_EQ (panel().getTreeView().getBounds(), bounds);
    EXPECT_EQ (panel().getRootRow().getNumSubItems(), 4);

    tab.setVisible (true);
    const auto shot = kvtest::writeScreenshot (tab, "BrowseTabInformationPanel");
    EXPECT_TRUE (shot.existsAsFile());
    // The wrapper is a member of the fixture and outlives the local tab, so it is taken out before
    // the tab goes.
    tab.removeChildComponent (&wrapper);
}

} // namespace InfoPanelTestFile
