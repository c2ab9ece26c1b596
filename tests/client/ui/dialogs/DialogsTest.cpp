// The small modal dialogs, run modally under Xvfb against the fake service: their sizes, texts
// and results. Each test acts from inside the modal loop, as the user would.

#include "client/app/KVCommonFlags.h"
#include "client/app/contacts/KVContactsCollectionComponent.h"
#include "client/comm/KVNotificationCenter.h"
#include "client/library/PluginsManager.h"
#include "client/model/UserInfoManager.h"
#include "client/model/records/KVUser.h"
#include "client/projects/ProjectScanner.h"
#include "client/ui/dialogs/KVAddScanDirDialog.h"
#include "client/ui/dialogs/KVAddTagDialog.h"
#include "client/ui/dialogs/KVPluginsBackupDialog.h"
#include "client/ui/dialogs/KVShareSoundLibDialog.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "support/KVTestUtils.h"
#include "support/Screenshots.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DialogsTestFile
{

namespace
{
    // Puts itself in place as the presenter on construction and installs null on destruction.
    // Tests declare it before the dialog, so it is destroyed after the dialog and still catches
    // notices raised while the dialog closes.
    struct Notices : public KVNotificationCenter::Presenter
    {
        Notices()  { KVNotificationCenter::install (this); }
        ~Notices() override { KVNotificationCenter::install (nullptr); }
        void display (const juce::String& title, const juce::String& text, const juce::String&, juce::int64) override
        {
            // Title and text are joined with a bar so that one string checks both; the last two
            // arguments are not recorded.
            shown.add (title + "|" + text);
        }
        juce::StringArray shown;
    };

    // Searches depth first: a child is tested before its own descendants, and its whole subtree
    // before the next sibling, so the first match in that order wins. The parent itself is not
    // tested, and null means nothing matched.
    template <typename Fn>
    juce::Component* findChild (juce::Component& parent, Fn&& matches)
    {
        for (auto* child : parent.getChildren())
        {
            if (matches (*child))
                return child;
            if (auto* found = findChild (*child, matches))
                return found;
        }
        return nullptr;
    }

    juce::Component* byId (juce::Component& parent, const juce::String& id)
    {
        return findChild (parent, [&id] (juce::Component& c) { return c.getComponentID() == id; });
    }

    /** Runs the dialog's modal loop; the action runs inside it, once the dialog is modal. */
    template <typename Dialog, typename Action>
    void runModally (Dialog& dialog, Action&& action)
    {
        // The action is queued before the loop starts and is dispatched from inside runModalLoop.
        // This frame is still alive at that moment, which keeps the captured references valid.
        bool ran = false;
        juce::MessageManager::callAsync ([&dialog, &action, &ran]
        {
            ran = true;
            action();
            // Without this fallback an action that leaves the dialog open would keep runModalLoop
            // from returning, and the whole test run would hang.
            if (dialog.isCurrentlyModal())
                dialog.exitModalState (0);   // an action that forgot to close
        });
        dialog.runModalLoop();
        // Catches a loop that ended before the queued action was dispatched; the caller's later
        // checks would then say nothing about the action.
        EXPECT_TRUE (ran);
    }

    // Logs in before each test and tears the singletons down after it. The look is declared before
    // the session, so it is destroyed last.
    struct Dialogs : public ::testing::Test
    {
        void SetUp() override
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&look);
            // A fatal failure here makes gtest skip the test body, so no test goes on without a
            // login. User id 1 matters to the contact tree test, which expects that user to be
            // left out.
            ASSERT_TRUE (session.logIn ("demo", 1));
        }

        void TearDown() override
        {
            // Singletons outlive a test unless they are deleted. Dropping them here, while the
            // session member still exists, lets the next test create fresh ones.
            ProjectScanner::deleteInstance();
            PluginsManager::deleteInstance();
            // The default is a pointer to this fixture's member, so it has to be cleared before
            // the member is destroyed.
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        KVAppLookAndFeel look;
        kvtest::ClientSession session;
    };
}

TEST_F (Dialogs, AddTagHandsTheThreeListsToTheLibraryAndCloses)
{
    Notices notices;
    KVAddTagDialog dialog;
    EXPECT_EQ (dialog.getName(), "Add tags");
    EXPECT_EQ (dialog.getBounds().getWidth(), 263);
    EXPECT_EQ (dialog.getHeight(), 276);
    auto& content = dialog.getContent();
    // The content starts 36 pixels down and leaves one pixel on the other sides: 263 - 2 = 261
    // wide and 276 - 36 - 1 = 239 high. The button position below is relative to this area.
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (1, 36, 261, 239));
    EXPECT_EQ (content.getMoodEditor().getTextToShowWhenEmpty(), "Mood tags ie. aggresive, soft");
    EXPECT_EQ (content.getDoneButton().getRight(), 261 - 9);
    EXPECT_EQ (content.getDoneButton().getBottom(), 239 - 9);

    runModally (dialog, [&]
    {
        kvtest::writeScreenshot (dialog, "AddTagDialog");
        // Two tags separated by a comma and a space, with the other two editors left empty; the
        // request counts below depend on this.
        content.getMoodEditor().setText ("soft, calm");
        content.getDoneButton().triggerClick();
    });

    EXPECT_FALSE (dialog.isCurrentlyModal());
    // The whole array is compared, so a missing notice fails as well as a second one.
    EXPECT_EQ (notices.shown, juce::StringArray ("Added tags|You have successfully added new tags"));
    // Each tag goes out in its own request: "soft, calm" gives two posts with MOOD in the body.
    // Any other post with "tag" in its path lands in the second counter, which shows that the
    // empty editors sent nothing. The conditional yields the counter itself, so the addition
    // changes the chosen one.
    int moodPosts = 0, otherPosts = 0;
    for (const auto& request : session.service.requests())
        if (request.method == "POST" && juce::String (request.path).contains ("tag"))
            (juce::String (request.body).contains ("MOOD") ? moodPosts : otherPosts) += 1;
    EXPECT_EQ (moodPosts, 2);
    EXPECT_EQ (otherPosts, 0);
}

TEST_F (Dialogs, AddTagEscapeClosesWithoutTags)
{
    Notices notices;
    KVAddTagDialog dialog;
    runModally (dialog, [&]
    {
        dialog.getContent().getGenresEditor().setText ("rock");
        // A true result means the dialog consumed the key, so it is not passed on to another
        // handler.
        EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    });
    EXPECT_TRUE (notices.shown.isEmpty());
}

TEST_F (Dialogs, ScanFoldersStoresTheEditedList)
{
    // The scanner starts with one folder, so the dialog has an existing list to show and the test
    // can tell a folder added to it from a list that was replaced.
    const auto first = session.home().getChildFile ("Music"), second = session.home().getChildFile ("Projects");
    first.createDirectory();
    second.createDirectory();
    ProjectScanner::getInstance()->syncScanDirs (juce::FileSearchPath (first.getFullPathName()));
    ProjectScanner::getInstance()->stopScanning();

    KVAddScanDirDialog dialog;
    EXPECT_EQ (dialog.getName(), "Select folders to scan...");
    EXPECT_EQ (dialog.getBounds().getWidth(), 500);
    EXPECT_EQ (dialog.getHeight(), 320);
    auto& content = dialog.getContent();
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (1, 31, 498, 288));
    EXPECT_EQ (content.getFolderList().getPath().toString(), first.getFullPathName());

    runModally (dialog, [&]
    {
        kvtest::writeScreenshot (dialog, "ScanFoldersDialog");
        // The edit is made on a local copy, and the list changes when the copy is set back as a
        // whole.
        auto path = content.getFolderList().getPath();
        path.add (second);
        content.getFolderList().setPath (path);
        content.getScanButton().triggerClick();
    });

    // Read back from the scanner and not from the dialog, so this proves that the list was handed
    // over. The order counts too: the old folder first, the added one after it.
    const auto stored = ProjectScanner::getInstance()->getScanDirs();
    ASSERT_EQ (stored.size(), 2);
    EXPECT_EQ (stored[0], first);
    EXPECT_EQ (stored[1], second);
}

TEST_F (Dialogs, BackupListsTheInstalledBundlesAndHandsOnTheTickedKinds)
{
    // The kinds a Linux computer has: VST3 and LV2 bundles, VST libraries; LADSPA libraries
    // and bundles of other systems are none of them.
    for (const auto* name : { ".vst3/Alpha.vst3", ".vst3/Beta.vst3", ".lv2/Delta.lv2", ".vst/Old.vst" })
        session.home().getChildFile (name).createDirectory();
    // These are plain files, while the names above are folders. Of all eight, libGamma.so is the
    // one expected under ".so"; the stray library in .lv2 is not a bundle, and Old.vst is a
    // folder. They are created before the dialog because its labels are read below without a
    // refresh.
    for (const auto* name : { ".vst3/notes.txt", ".vst/libGamma.so", ".ladspa/libamp.so", ".lv2/libstray.so" })
        session.home().getChildFile (name).create();

    KVPluginsBackupDialog dialog;
    EXPECT_EQ (dialog.getName(), "Plugins Backup...");
    EXPECT_EQ (dialog.getBounds().getWidth(), 402);
    EXPECT_EQ (dialog.getHeight(), 288);
    auto& content = dialog.getContent();
    EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (1, 31, 400, 256));
    EXPECT_EQ (content.getMessageLabel().getText(),
               "You are about to backup your audio plugins,\n please select the types you want backup:");
    EXPECT_EQ (content.getOkButton().getY(), 223);
    EXPECT_EQ (KVPluginsBackupDialogContent::formats, juce::StringArray ({ "VST3", "LV2", "VST" }));
    // A format missing from the list has no toggle at all, so callers get null and must check
    // before using it.
    EXPECT_EQ (content.getToggle ("AU"), nullptr);
    EXPECT_EQ (content.getToggle ("AAX"), nullptr);
    // All the toggles start ticked. The extensions are those searched for and not the format
    // names, so "VST" becomes ".so".
    EXPECT_EQ (content.getChosenExtensions(), juce::StringArray ({ ".vst3", ".lv2", ".so" }));

    EXPECT_EQ (content.getFoundLabel ("VST3")->getText(), "2 bundles installed");
    // The system's own LV2 bundles count too (the test machine has some in /usr/lib/lv2).
    const auto lv2 = PluginsManager::findInstalled (".lv2");
    EXPECT_TRUE (lv2.contains (session.home().getChildFile (".lv2/Delta.lv2").getFullPathName()));
    EXPECT_FALSE (lv2.contains (session.home().getChildFile (".lv2/libstray.so").getFullPathName()));
    // The number depends on the machine, so the expected text is built from the same search, with
    // the singular for exactly one.
    EXPECT_EQ (content.getFoundLabel ("LV2")->getText(), lv2.size() == 1 ? juce::String ("1 bundle installed")
                                                                         : juce::String (lv2.size()) + " bundles installed");
    EXPECT_EQ (content.getFoundLabel ("VST")->getText(), "1 bundle installed");
    // Compared in full, unlike the LV2 list above: the order has to match, and one more VST3
    // bundle on the machine would make this fail.
    const auto bundles = PluginsManager::findInstalled (".vst3");
    juce::StringArray expected;
    expected.add (session.home().getChildFile (".vst3/Alpha.vst3").getFullPathName());
    expected.add (session.home().getChildFile (".vst3/Beta.vst3").getFullPathName());
    EXPECT_EQ (bundles, expected);
    EXPECT_EQ (PluginsManager::findInstalled (".so"), juce::StringArray (session.home().getChildFile (".vst/libGamma.so").getFullPathName()));

    struct Case { std::vector<const char*> unticked; juce::StringArray expected; };
    for (const auto& c : { Case { { "VST3", "VST" }, { ".lv2" } },
                           Case { { "VST3", "LV2", "VST" }, {} } })
    {
        // Everything is ticked again first, so a case does not inherit the unticked formats of the
        // one before. No notification is sent, so the result has to come from the toggles' current
        // state. Unticking VST3 and VST leaves ".lv2"; unticking all three leaves an empty list.
        for (const auto& format : KVPluginsBackupDialogContent::formats)
            content.getToggle (format)->setToggleState (true, juce::dontSendNotification);
        for (const auto* format : c.unticked)
            content.getToggle (format)->setToggleState (false, juce::dontSendNotification);
        EXPECT_EQ (content.getChosenExtensions(), c.expected);
    }

    runModally (dialog, [&]
    {
        kvtest::writeScreenshot (dialog, "PluginsBackupDialog");
        content.getCancelButton().triggerClick();
    });
    EXPECT_FALSE (dialog.isCurrentlyModal());
}

TEST_F (Dialogs, ShareReturnsTheTickedContactsOnlyWhenConfirmed)
{
    session.users.setContacts ("[" + FakeUsers::userJson (2, "mira") + "," + FakeUsers::userJson (3, "olek") + "]");
    // Checked before any dialog is built, because the tile index used below needs both contacts.
    ASSERT_EQ (UserInfoManager::getInstance()->GetContacts().size(), 2u);

    // Each pass builds a new dialog, so neither the flag nor the ticked tile carries over from the
    // confirmed pass to the dismissed one.
    for (const bool share : { true, false })
    {
        KVShareSoundLibDialog dialog (false);
        EXPECT_EQ (dialog.getBounds().getWidth(), 632);
        EXPECT_EQ (dialog.getHeight(), 313);
        auto& content = dialog.getContent();
        EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (1, 1, 630, 311));
        EXPECT_EQ (content.getCover().getWidth(), 468 - 2 * 51);
        EXPECT_EQ (content.getPicker().getBounds(), juce::Rectangle<int> (334, 19, 286, 283));

        // A cast to a reference throws if the view is of another type, which fails the test here
        // and not at a later null pointer.
        auto& grid = dynamic_cast<KVContactsCollection&> (content.getPicker().getView());
        ASSERT_EQ (grid.getNumTiles(), 2);

        runModally (dialog, [&]
        {
            if (share)
                kvtest::writeScreenshot (dialog, "ShareSoundLibDialog");
            // Tile 1 is the second contact, the one with id 3. triggerClick posts the click, and
            // the pump below lets the tile handle it before the dialog's own button is clicked.
            grid.getTile (1)->triggerClick();
            kvtest::pumpFor (10);
            (share ? content.getShareButton() : static_cast<juce::Button&> (content.getCloseDark())).triggerClick();
        });

        // The ticked contacts can be read after either way of closing, so a caller has to look at
        // this flag before it shares with them.
        EXPECT_EQ (dialog.shareConfirmed, share);
        const auto chosen = dialog.getChosenRecipients();
        ASSERT_EQ (chosen.size(), 1u);
        EXPECT_EQ (chosen[0]->GetId(), 3);
    }
}

TEST_F (Dialogs, ShareEscapeLeavesTheFlagAndThanksModeHidesThePicker)
{
    KVShareSoundLibDialog dialog (false);
    runModally (dialog, [&] { dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); });
    EXPECT_FALSE (dialog.shareConfirmed);
    EXPECT_FALSE (dialog.isVisible());

    // This one is not run modally: the constructor argument alone decides what is shown, and the
    // dialog is made visible further down for the screenshot.
    KVShareSoundLibDialog thanks (true);
    EXPECT_FALSE (thanks.getContent().getPicker().isVisible());
    EXPECT_TRUE (thanks.getContent().getCloseWhite().isVisible());
    EXPECT_TRUE (thanks.getChosenRecipients().empty());
    auto* label = byId (thanks.getContent(), "thanksForSharingLabel");
    ASSERT_NE (label, nullptr);
    EXPECT_TRUE (label->isVisible());
    thanks.setVisible (true);
    kvtest::writeScreenshot (thanks, "ShareSoundLibDialogThanks");
}

TEST_F (Dialogs, MovableDialogsStayOnScreen)
{
    KVShareSoundLibDialog dialog (false);
    const auto& constrainer = dialog.getDragConstrainer();
    // This is how much of the dialog must stay on screen past that edge. An amount larger than the
    // dialog means all of it: for a height of 313, min (65536 - 313, 0) is 0, so the top cannot go
    // above the edge.
    EXPECT_EQ (constrainer.getMinimumWhenOffTheTop(), 65536);
    EXPECT_EQ (constrainer.getMinimumWhenOffTheLeft(), 65536);
}

//==============================================================================
// The contact picker.

namespace
{
    // Owns the users and offers plain pointers to them in the form the views take, so it must
    // outlive any view built on it. Each user is allocated separately, so the pointers stay valid
    // while the vectors grow.
    struct People
    {
        explicit People (std::vector<std::pair<juce::int64, juce::String>> list)
        {
            for (auto& [id, name] : list)
            {
                // The var created below takes over this reference-counted object, so it is not
                // deleted by hand. Only the first name has text, which makes it the name the views
                // have to go by.
                auto* object = new juce::DynamicObject();
                object->setProperty ("id", id);
                object->setProperty ("user", juce::String());
                object->setProperty ("firstname", name);
                object->setProperty ("lastname", juce::String());
                juce::var json (object);
                records.push_back (std::make_unique<KVUser> (json));
                pointers.push_back (records.back().get());
            }
        }
        std::vector<std::unique_ptr<KVUser>> records;
        std::vector<KVUser*> pointers;
    };

    struct CountingListener : public KVContactsCollectionInfo::CListener
    {
        void UserSelectedChanged() override { ++calls; }
        int calls = 0;
    };
}

TEST_F (Dialogs, GridPlacesTilesByColumnsAndNeverDividesByZero)
{
    People people ({ { 11, "a" }, { 12, "b" }, { 13, "c" }, { 14, "d" }, { 15, "e" }, { 16, "f" }, { 17, "g" } });
    KVContactsCollection grid (&people.pointers);

    // At this width seven tiles take two columns and so four rows: 4 * 115 = 460. The seventh tile
    // starts the last row, at 3 * 115 = 345.
    grid.setSize (200, 10);
    EXPECT_EQ (grid.calculateHeight(), 460);
    EXPECT_EQ (grid.getTile (6)->getPosition(), juce::Point<int> (0, 345));

    grid.setSize (40, 10);   // narrower than a tile: one column
    // A plain division of the width would give no columns here, and the row count would then
    // divide by zero; the count stays at one or more.
    EXPECT_EQ (grid.getNumColumns(), 1);
    EXPECT_EQ (grid.calculateHeight(), 7 * 115);
    EXPECT_EQ (grid.getTile (6)->getPosition(), juce::Point<int> (0, 6 * 115));

    // An empty list has no rows, so the height is 0 and not that of one row.
    std::vector<KVUser*> none;
    KVContactsCollection nobody (&none);
    EXPECT_EQ (nobody.calculateHeight(), 0);
    EXPECT_TRUE (nobody.getChosenContacts().empty());
}

TEST_F (Dialogs, TreeGroupsByLetterSkipsSelfAndTicksOnClick)
{
    // This flag is global and outlives the test, so it is set before the picker is built and put
    // back at the end.
    KVCommonFlags::loadedContacts = true;
    People people ({ { 1, "Demo" }, { 21, "bob" }, { 22, "Anna" }, { 23, "alan" }, { 24, "" }, { 25, "9lives" },
                     { 26, juce::CharPointer_UTF8 ("\xc3\xa9mile") } });

    KVContactsCollectionComponent picker (KVContactsCollectionInfo::Tree, "Invite", &people.pointers);
    picker.setSize (300, 400);
    auto& tree = dynamic_cast<KVContactsTreeView&> (picker.getView());
    auto* root = tree.getRootItem();
    ASSERT_NE (root, nullptr);

    // The headings are joined in tree order, so one comparison checks the letters, their order and
    // that none repeats. Small b and a are filed under capitals, while the é heading keeps the
    // form it has in the name.
    juce::String headings;
    for (int i = 0; i < root->getNumSubItems(); ++i)
        headings << dynamic_cast<KVContactsHeadingTreeViewItem*> (root->getSubItem (i))->getLetter() << ",";
    // The logged-in user (1) and the nameless user are left out; é comes after Z.
    EXPECT_EQ (headings, juce::String ("9,A,B,") + juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")) + ",");

    // Item 0 is the heading "9", so "A" is item 1. Case is ignored within it: a plain character
    // comparison would put "Anna" before "alan".
    auto* a = root->getSubItem (1);
    ASSERT_EQ (a->getNumSubItems(), 2);
    EXPECT_EQ (dynamic_cast<KVContactInfoTreeViewItem*> (a->getSubItem (0))->getUser()->GetId(), 23) << "ALAN before ANNA";

    CountingListener listener;
    // The same listener is added twice and a null one after it. The single call expected below
    // shows that a duplicate is not notified again and that null does no harm.
    picker.AddListener (&listener);
    picker.AddListener (&listener);
    picker.AddListener (nullptr);
    // The click is handed straight to the second item under "A", Anna with id 22, in a mouse event
    // built by hand, so it does not depend on layout or on a real pointer.
    a->getSubItem (1)->itemClicked ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0,
                                      &tree, &tree, {}, {}, {}, 1, false });
    EXPECT_EQ (listener.calls, 1);
    ASSERT_EQ (picker.getChosenContacts().size(), 1u);
    EXPECT_EQ (picker.getChosenContacts()[0]->GetId(), 22);
    KVCommonFlags::loadedContacts = false;
}

} // namespace DialogsTestFile
