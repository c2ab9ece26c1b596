// The preset browser panel under Xvfb on a catalogue filled by the fake desktop end of the link
// (and offline from a real SQLite file): the placeholder until the catalogue is ready, the
// refresh timer, the filters and sort orders as one table, the modes by label, combo box and
// cursor keys, the scope buttons, the tag-panel toggle, the binding mode, the menus (opened
// asynchronously), the layout, and screenshots of the panel in each mode.

#include "PanelFixture.h"

#include "plugin/presets/ChannelPresetList.h"
#include "plugin/presets/VirorovInstrumentList.h"
#include "common/db/DBConnector.h"
#include "plugin/presets/db/DatabasePaths.h"

#include <sqlite3.h>

#include <set>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PresetListTestFile
{

using kvtest::pumpUntil;

namespace
{
    struct PresetListPanel : public kvtest::PanelLibrary
    {
        const juce::PluginDescription qwxzk = describe ("Qwxzk");
    };

    /** Whether a popup menu is open (menus are modal components of their own). */
    bool aMenuIsOpen()
    {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
    }
}

TEST_F (PresetListPanel, LoadingSoundLibraryUntilTheCatalogueIsReadyThenTheTimerRebuilds)
{
    PresetList panel (&qwxzk, true, PresetsTracker::pluginPresets);
    kvtest::PanelLibrary::OnScreen window (panel, 211, 500);

    // Before the catalogue is ready only the placeholder shows, whatever the filters.
    EXPECT_TRUE (panel.getPlaceholder().isVisible());
    EXPECT_EQ (panel.getPlaceholder().getText(), "Loading Sound library");
    EXPECT_TRUE (panel.getPlaceholder().getAnimation().isVisible());
    EXPECT_EQ (panel.getPlaceholder().getBounds(), panel.getTree().getBounds());
    panel.sortFilterMenuChosen (1);
    EXPECT_TRUE (panel.getPlaceholder().isVisible());
    panel.sortFilterMenuChosen (1);
    kvtest::writeScreenshot (panel, "PresetList-placeholder");

    ASSERT_TRUE (goOnline());
    ASSERT_TRUE (sendLibrary());

    // The catalogue's notices only mark the panel; the timer rebuilds it.
    ASSERT_TRUE (pumpUntil ([&] { return ! panel.getPlaceholder().isVisible(); }));
    EXPECT_EQ (shown (panel), "Alpha beta Epsilon Gamma");
    EXPECT_FALSE (panel.isTimerRunning());

    // A tags notice alone changes nothing and starts nothing.
    PresetsTracker::getInstance()->addTagOrUpdate (KVMediaLibTag (77, "genre", "Techno", user));
    panel.presetsTrackerTagsChanged();
    EXPECT_TRUE (panel.areTagsChangesPending());
    EXPECT_FALSE (panel.isTimerRunning());
    EXPECT_EQ (panel.getTagsPanel().getButtonForTag (catalogueTag (77)), nullptr);

    // The next presets notice takes the tag in and reloads the list.
    auto latest = preset ({ 27, "Plugin Presets/Zeta.preset", user, 1, 100, "2024-01-01", { 77 }, "Qwxzk", true, false });
    ASSERT_TRUE (session.send (latest));
    ASSERT_TRUE (pumpUntil ([&] { return shown (panel) == "Alpha beta Epsilon Gamma Zeta"; }));
    EXPECT_NE (panel.getTagsPanel().getButtonForTag (catalogueTag (77)), nullptr);
    EXPECT_FALSE (panel.areTagsChangesPending() || panel.arePresetsChangesPending());
    EXPECT_TRUE (shownTags (panel).contains ("Techno"));
    EXPECT_TRUE (pumpUntil ([&] { return ! panel.isTimerRunning(); }));
}

TEST_F (PresetListPanel, FiltersAndSortOrdersAsOneTable)
{
    ASSERT_TRUE (goOnline());
    ASSERT_TRUE (sendLibrary());

    using Setup = std::function<void (PresetList&)>;
    auto search = [] (const char* text, bool tagsScope) -> Setup
    {
        return [=] (PresetList& p)
        {
            if (tagsScope)
                p.buttonClicked (&p.getTagsScopeButton());
            p.getSearchField().setText (text, false);
            p.textEditorTextChanged (p.getSearchField());
        };
    };
    auto tagOn = [] (int id) -> Setup
    {
        return [=] (PresetList& p) { p.getTagsPanel().getButtonForTag (catalogueTag (id))->setToggleState (true, juce::sendNotificationSync); };
    };
    auto menu = [] (std::vector<int> ids) -> Setup
    {
        return [=] (PresetList& p) { for (int id : ids) p.sortFilterMenuChosen (id); };
    };

    struct Case { const char* what; Setup setup; const char* rows; const char* buttonText; const char* subBank; };
    const Case cases[] = {
        { "no filter",                 [] (PresetList&) {},           "Alpha beta Epsilon Gamma", "",       "SubBank: ALL" },
        { "search ignores case",       search ("A", false),          "Alpha beta Gamma",         "",       "SubBank: ALL" },
        { "search narrows",            search ("ph", false),         "Alpha",                    "",       "SubBank: ALL" },
        { "TAGS scope: no search",     search ("ph", true),          "Alpha beta Epsilon Gamma", "",       "SubBank: ALL" },
        { "a tag",                     tagOn (house),                "Alpha Gamma",              "",       "SubBank: ALL" },
        { "minimum rating",            [] (PresetList& p) { p.getTagsPanel().getRatingBox().getRating().setRating (4, juce::sendNotificationSync); },
                                                                     "Gamma",                    "",       "SubBank: ALL" },
        { "sub-bank",                  [] (PresetList& p) { p.subBankMenuChosen (2); },
                                                                     "Gamma",                    "",       "SubBank: Bank B " },
        { "sub-bank chosen again",     [] (PresetList& p) { p.subBankMenuChosen (1); p.subBankMenuChosen (1); },
                                                                     "Alpha beta Epsilon Gamma", "",       "SubBank: ALL" },
        { "local only",                menu ({ 1 }),                 "Alpha Gamma",              "LOCAL",  "SubBank: ALL" },
        { "cloud only",                menu ({ 2 }),                 "beta Epsilon",             "CLOUD",  "SubBank: ALL" },
        { "cloud clears local",        menu ({ 1, 2 }),              "beta Epsilon",             "CLOUD",  "SubBank: ALL" },
        { "local toggled off",         menu ({ 1, 1 }),              "Alpha beta Epsilon Gamma", "NAME",   "SubBank: ALL" },
        { "by name",                   menu ({ 3 }),                 "Alpha beta Epsilon Gamma", "NAME",   "SubBank: ALL" },
        { "by rating, ties by name",   menu ({ 4 }),                 "Gamma Alpha beta Epsilon", "RATING", "SubBank: ALL" },
        { "by size, ties by name",     menu ({ 5 }),                 "Alpha Epsilon Gamma beta", "SIZE",   "SubBank: ALL" },
        { "by date: the icon",         menu ({ 6 }),                 "beta Epsilon Alpha Gamma", "",       "SubBank: ALL" },
        { "sorted and filtered",       [&] (PresetList& p) { menu ({ 4, 1 }) (p); },
                                                                     "Gamma Alpha",              "LOCAL",  "SubBank: ALL" },
        { "nothing chosen",            menu ({ 0 }),                 "Alpha beta Epsilon Gamma", "NAME",   "SubBank: ALL" },
        { "shared mode",               [this] (PresetList& p) { p.forceToShowShared (&qwxzk); },
                                                                     "Delta",                    "",       "SubBank: ALL" },
    };

    for (const auto& c : cases)
    {
        PresetList panel (&qwxzk, true, PresetsTracker::pluginPresets);
        panel.setSize (211, 500);
        c.setup (panel);
        EXPECT_EQ (shown (panel), juce::String (c.rows)) << c.what;
        EXPECT_EQ (panel.getSortFilterButton().getButtonText(), juce::String (c.buttonText)) << c.what;
        EXPECT_EQ (panel.getSubBankText().getText(), juce::String (c.subBank)) << c.what;
    }
}

TEST_F (PresetListPanel, TagsShownFollowTheRowsAndSubBankTagsOnlyInBindingMode)
{
    ASSERT_TRUE (goOnline());
    ASSERT_TRUE (sendLibrary());

    PresetList panel (&qwxzk, true, PresetsTracker::pluginPresets);
    kvtest::PanelLibrary::OnScreen window (panel, 211, 500);

    // Untyped tags never show; sub-bank tags only in the binding mode.
    EXPECT_EQ (shownTags (panel), "Dark House");
    EXPECT_EQ (panel.getTagsPanel().getButtonForTag (catalogueTag (untyped)), nullptr);

    // Sub-bank tags are offered by the sub-bank menu instead, by name.
    const auto used = panel.getTagsPanel().getUsedSubBankTags();
    ASSERT_EQ (used.size(), 2);
    EXPECT_EQ (used[0]->getValue(), "Bank A");

    // The TAGS scope filters the tag buttons with the search text instead of the rows.
    panel.buttonClicked (&panel.getTagsScopeButton());
    panel.getSearchField().setText ("ou", false);
    panel.textEditorTextChanged (panel.getSearchField());
    EXPECT_EQ (shownTags (panel), "House");
    EXPECT_EQ (shown (panel), "Alpha beta Epsilon Gamma");

    // Binding a record's tags shows the tags panel (even when hidden) and every tag of the
    // catalogue's kinds, sub-banks included; leaving it puts the panel back as it was.
    panel.buttonClicked (panel.getTagPanelToggle());
    EXPECT_FALSE (panel.isTagsPanelShown());
    auto record = PresetsTracker::getInstance()->getRecordWithId (21);
    ASSERT_NE (record, nullptr);
    panel.bindUnbindTags (record.get());
    EXPECT_TRUE (panel.isTagsPanelShown());
    EXPECT_TRUE (panel.getTagsPanel().isVisible());
    EXPECT_TRUE (panel.getPresetsScopeButton().getToggleState());
    EXPECT_TRUE (shownTags (panel).contains ("Bank A"));
    kvtest::writeScreenshot (panel, "PresetList-binding");

    // Every tag button, sub-banks included, is 15 high and its text's width plus half that.
    for (auto* button : panel.getTagsPanel().getShownButtons())
    {
        EXPECT_EQ (button->getHeight(), 15) << button->getButtonText();
        EXPECT_EQ (button->getWidth(), button->getLookAndFeel().getTextButtonWidthToFitText (*button, 15) + 7) << button->getButtonText();
    }

    panel.getTagsPanel().setEditMode (false);
    EXPECT_FALSE (panel.isTagsPanelShown());
    EXPECT_FALSE (panel.getTagsPanel().isVisible());
}

TEST_F (PresetListPanel, ModesByTheLabelTheComboBoxAndTheCursorKeys)
{
    ASSERT_TRUE (goOnline());
    ASSERT_TRUE (sendLibrary());

    struct Case { const char* what; PresetsTracker::TypeOfContent content; const char* start; const char* labels; };
    const Case cases[] = {
        // Own → shared → own for every list but the instruments, which go on to favourites.
        { "plug-in presets", PresetsTracker::pluginPresets,  "My presets", "Shared presets|My presets|Shared presets" },
        { "channel presets", PresetsTracker::channelPresets, "My presets", "Shared presets|My presets|Shared presets" },
        { "instruments",     PresetsTracker::instruments,    "My presets", "My presets|Shared presets|Favorites|Factory|My presets" },
    };

    for (const auto& c : cases)
    {
        PresetList panel (c.content == PresetsTracker::pluginPresets ? &qwxzk : nullptr, true, c.content);
        panel.setSize (211, 500);
        EXPECT_EQ (panel.getModeLabel().getText(), juce::String (c.start)) << c.what;

        juce::StringArray labels;
        const int steps = juce::StringArray::fromTokens (c.labels, "|", {}).size();
        for (int i = 0; i < steps; ++i)
        {
            panel.mouseUp (mouseOn (panel.getModeLabel()));
            labels.add (panel.getModeLabel().getText());
        }
        EXPECT_EQ (labels.joinIntoString ("|"), c.labels) << c.what;
    }

    // Each mode lists its own records (instruments: factory, own, others', favourites).
    PresetList instruments (nullptr, true, PresetsTracker::instruments);
    instruments.setSize (211, 500);
    struct Mode { void (PresetList::*show)(); PresetsTracker::PresetOwnership mode; const char* label; const char* rows; };
    const Mode modes[] = {
        { &PresetList::forceToShowFactory,   PresetsTracker::factory,    "Factory",    "Grand" },
        { &PresetList::forceToShowMy,        PresetsTracker::own,        "My presets", "Mine" },
        { &PresetList::forceToShowFavorites, PresetsTracker::favourites, "Favorites",  "Mine" },
    };
    for (const auto& m : modes)
    {
        (instruments.*m.show)();
        EXPECT_EQ (instruments.getMode(), m.mode);
        EXPECT_EQ (instruments.getModeLabel().getText(), juce::String (m.label));
        EXPECT_EQ (shown (instruments), juce::String (m.rows)) << m.label;
    }
    instruments.forceToShowShared (nullptr);
    EXPECT_EQ (shown (instruments), "Theirs");

    // The hidden combo box still reaches all four modes through the cursor keys, cyclically;
    // the panel leaves the keys to others.
    ChannelPresetList channel (nullptr);
    channel.setSize (240, 500);
    const juce::KeyPress right (juce::KeyPress::rightKey), left (juce::KeyPress::leftKey);
    struct Key { juce::KeyPress key; PresetsTracker::PresetOwnership mode; };
    const Key keys[] = { { right, PresetsTracker::own }, { right, PresetsTracker::others }, { right, PresetsTracker::favourites },
                         { right, PresetsTracker::factory }, { left, PresetsTracker::favourites } };
    for (const auto& k : keys)
    {
        EXPECT_FALSE (channel.keyPressed (k.key));
        ASSERT_TRUE (pumpUntil ([&] { return channel.getMode() == k.mode; })) << (int) k.mode;
    }
    EXPECT_EQ (shown (channel), "Narrow");   // favourites of channel presets: the others' list
    EXPECT_FALSE (channel.keyPressed (juce::KeyPress ('x')));
}

TEST_F (PresetListPanel, WithTheLinkDownOnlyEntriesWithAFileOnDiskShow)
{
    // Offline: the catalogue comes from the main folder's database and the instruments folder.
    const auto instruments = session.homeFolder.get().getChildFile ("Korvanthell/Sound library/Instruments");
    ASSERT_TRUE (instruments.getChildFile ("Scanned").createDirectory());
    ASSERT_TRUE (instruments.getChildFile ("Kept.sound").replaceWithText ("<x/>"));
    ASSERT_TRUE (instruments.getChildFile ("Scanned/Local.sound").replaceWithText ("<x/>"));

    auto* db = DBConnector::getInstance()->add_connection (DatabasePaths::mainDatabase().toStdString());
    ASSERT_NE (db, nullptr);
    const auto folder = instruments.getFullPathName();
    const auto sql = "INSERT INTO TAGS VALUES (3, 'House', 'genre', 7);"
                     "INSERT INTO MEDIA VALUES (11, '" + folder + "/Kept.sound', 'Kept', 'file', 7, 4, '[]', 1, 0);"
                     "INSERT INTO MEDIA VALUES (12, '" + folder + "/Gone.sound', 'Gone', 'file', 7, 5, '[]', 1, 0);"
                     "INSERT INTO MEDIATAGS VALUES (3, 11);";
    ASSERT_EQ (sqlite3_exec (db, sql.toRawUTF8(), nullptr, nullptr, nullptr), SQLITE_OK);
    PresetsTracker::getInstance()->localOnly();
    ASSERT_EQ (PresetsTracker::getInstance()->accessInstruments (PresetsTracker::own).size(), 3u);
    ASSERT_FALSE (session.manager->isClientOnline());

    VirorovInstrumentList list (nullptr);
    list.setSize (211, 600);
    list.forceToShowMy();

    struct Case { int menuItem; const char* rows; };
    const Case cases[] = { { 0, "Kept Local" }, { 2, "Kept Local" }, { 4, "Kept Local" } };   // cloud only too
    for (const auto& c : cases)
    {
        list.sortFilterMenuChosen (c.menuItem);
        EXPECT_EQ (shown (list), juce::String (c.rows)) << c.menuItem;
    }
    EXPECT_EQ (list.getSortFilterButton().getButtonText(), "CLOUD");
}

TEST_F (PresetListPanel, WithoutTheDesktopAFilledCatalogueStillListsOnlyFilesOnDisk)
{
    // The catalogue holds the library (as the link files it), but no desktop is connected.
    auto info = session.manager->getUserInfo();
    info.id = user;
    session.manager->setUserInfo (info);
    auto* tracker = PresetsTracker::getInstance();
    const auto houseTag = tag (house, "genre", "House");
    tracker->setMultTags (&houseTag, 1);
    std::vector<IpcCommon::PresetData> presets;
    for (const auto& s : entries())
        presets.push_back (preset (s));
    tracker->setMultPresets (presets.data(), presets.size());
    ASSERT_TRUE (tracker->isReady());
    ASSERT_FALSE (session.manager->isClientOnline());

    PresetList panel (&qwxzk, true, PresetsTracker::pluginPresets);
    panel.setSize (211, 500);

    struct Case { int menuItem; const char* rows; const char* text; };
    const Case cases[] = { { 0, "Alpha Gamma", "NAME" }, { 2, "Alpha Gamma", "CLOUD" }, { 1, "Alpha Gamma", "LOCAL" },
                           { 1, "Alpha Gamma", "NAME" } };
    for (const auto& c : cases)
    {
        panel.sortFilterMenuChosen (c.menuItem);
        EXPECT_EQ (shown (panel), juce::String (c.rows)) << c.menuItem;
        EXPECT_EQ (panel.getSortFilterButton().getButtonText(), juce::String (c.text)) << c.menuItem;
    }
}

TEST_F (PresetListPanel, ScopeButtonsTheTagPanelToggleAndTheLayout)
{
    ASSERT_TRUE (goOnline());
    ASSERT_TRUE (sendLibrary());

    PresetList panel (&qwxzk, true, PresetsTracker::pluginPresets);
    kvtest::PanelLibrary::OnScreen window (panel, 211, 500);
    auto& tags = panel.getTagsScopeButton();
    auto& presets = panel.getPresetsScopeButton();

    EXPECT_FALSE (tags.getToggleState());
    EXPECT_TRUE (presets.getToggleState());
    ASSERT_TRUE (click (tags));
    EXPECT_TRUE (tags.getToggleState());
    EXPECT_FALSE (presets.getToggleState());

    // PRESETS only acts while the tags panel shows.
    ASSERT_TRUE (click (*panel.getTagPanelToggle()));
    EXPECT_FALSE (panel.getTagsPanel().isVisible());
    ASSERT_TRUE (click (presets));
    EXPECT_TRUE (tags.getToggleState());
    ASSERT_TRUE (click (*panel.getTagPanelToggle()));
    ASSERT_TRUE (click (presets));
    EXPECT_FALSE (tags.getToggleState());
    EXPECT_TRUE (presets.getToggleState());
    EXPECT_EQ (panel.getSearchField().getLeftImageButton()->getName(), "searchLeftImageButton");

    using R = juce::Rectangle<int>;
    struct Case { int width, height; bool tagsShown; R search, tagsButton, presetsButton, label, subBank; };
    const Case cases[] = {
        { 211, 500, true,  R (7, 75, 168, 24), R (179, 75, 30, 12), R (179, 87, 30, 12), R (7, 7, 201, 35), R (7, 47, 201, 20) },
        { 211, 500, false, R (7, 75, 168, 24), R (179, 75, 30, 12), R (179, 87, 30, 12), R (7, 7, 201, 35), R (7, 47, 201, 20) },
        { 320, 640, true,  R (7, 75, 277, 24), R (288, 75, 30, 12), R (288, 87, 30, 12), R (7, 7, 310, 35), R (7, 47, 310, 20) },
    };
    for (const auto& c : cases)
    {
        if (panel.isTagsPanelShown() != c.tagsShown)
            ASSERT_TRUE (click (*panel.getTagPanelToggle()));
        panel.setSize (c.width, c.height);

        EXPECT_EQ (panel.getSearchField().getBounds(), c.search) << c.width;
        EXPECT_EQ (tags.getBounds(), c.tagsButton) << c.width;
        EXPECT_EQ (presets.getBounds(), c.presetsButton) << c.width;
        EXPECT_EQ (panel.getModeLabel().getBounds(), c.label) << c.width;
        EXPECT_EQ (panel.getSubBankLabel().getBounds(), c.subBank) << c.width;
        EXPECT_EQ (panel.getPlaceholder().getBounds(), panel.getTree().getBounds()) << c.width;

        const auto tree = panel.getTree().getBounds();
        if (c.tagsShown)
        {
            const auto tagsPanel = panel.getTagsPanel().getBounds();
            EXPECT_EQ (tagsPanel.getPosition(), juce::Point<int> (2, 104)) << c.width;
            EXPECT_EQ (tagsPanel.getWidth(), c.width - 2) << c.width;
            EXPECT_EQ (tree, R (3, tagsPanel.getBottom(), c.width - 2, c.height - tagsPanel.getBottom())) << c.width;
        }
        else
        {
            EXPECT_FALSE (panel.getTagsPanel().isVisible());
            EXPECT_EQ (tree, R (3, 104, c.width - 11, c.height - 104)) << c.width;
        }
        kvtest::writeScreenshot (panel, juce::String ("PresetList-") + (c.tagsShown ? "tags-shown-" : "tags-hidden-") + juce::String (c.width));
    }

}

TEST_F (PresetListPanel, ACollapsedTagsPanelShowsThreeRowsAndMore)
{
    ASSERT_TRUE (goOnline());
    ASSERT_TRUE (sendLibrary());

    // Twenty tags on one more preset of the plug-in.
    std::vector<IpcCommon::TagData> many;
    kvtest::PresetEntry entry { 28, "Plugin Presets/Many.preset", user, 1, 100, "2024-01-01", {}, "Qwxzk", true, false };
    for (int i = 0; i < 20; ++i)
    {
        many.push_back (tag (100 + i, "genre", "Genre" + juce::String (i)));
        entry.tags.push_back (100 + i);
    }
    ASSERT_TRUE (sendBulk (IpcCommon::tagCountMarker, many));
    ASSERT_TRUE (session.send (preset (entry)));
    ASSERT_TRUE (pumpUntil ([] { return PresetsTracker::getInstance()->getRecordWithId (28) != nullptr; }));

    PresetList panel (&qwxzk, true, PresetsTracker::pluginPresets);
    kvtest::PanelLibrary::OnScreen window (panel, 211, 500);

    auto& tagsPanel = panel.getTagsPanel();
    std::set<int> rows;
    for (auto* button : tagsPanel.getShownButtons())
        if (button->isVisible())
            rows.insert (button->getY());
    EXPECT_EQ (rows.size(), 3u);
    ASSERT_NE (tagsPanel.getMoreLessButton(), nullptr);
    EXPECT_TRUE (tagsPanel.getMoreLessButton()->isVisible());
    EXPECT_EQ (tagsPanel.getMoreLessButton()->getButtonText(), "More...");
    const int collapsedBottom = panel.getTree().getY();

    // "More..." opens every row and the tree moves down under the taller panel.
    ASSERT_TRUE (click (*tagsPanel.getMoreLessButton()));
    EXPECT_EQ (tagsPanel.getMoreLessButton()->getButtonText(), "...Less");
    EXPECT_GT (panel.getTree().getY(), collapsedBottom);
    EXPECT_EQ (panel.getTree().getY(), tagsPanel.getBottom());
}

TEST_F (PresetListPanel, MenusOpenAsynchronouslyAndActOnlyWhileThePanelExists)
{
    ASSERT_TRUE (goOnline());
    ASSERT_TRUE (sendLibrary());

    auto panel = std::make_unique<PresetList> (&qwxzk, true, PresetsTracker::pluginPresets);
    kvtest::PanelLibrary::OnScreen window (*panel, 211, 500);

    // The sort/filter menu: when the panel has handled the click the menu is open and has no
    // answer yet; closing it without a choice still sets the button's text. Both are read as the
    // click ends (the button's own callback comes after its listeners): a menu closes by itself
    // when no window of the program has the focus, as here without a window manager, and on a
    // slow machine the framework delivers that close in the same turn of the loop as the click.
    juce::String textAsClicked = "(no click)";
    bool openAsClicked = false;
    panel->getSortFilterButton().onClick = [&]
    {
        textAsClicked = panel->getSortFilterButton().getButtonText();
        openAsClicked = aMenuIsOpen();
    };
    ASSERT_TRUE (click (panel->getSortFilterButton()));
    panel->getSortFilterButton().onClick = nullptr;
    EXPECT_EQ (textAsClicked, "");
    EXPECT_TRUE (openAsClicked);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpUntil ([&] { return panel->getSortFilterButton().getButtonText() == "NAME"; }));
    ASSERT_TRUE (pumpUntil ([] { return ! aMenuIsOpen(); }));

    // The sub-bank menu opens once; a second press while it is open is ignored.
    panel->mouseDown (mouseOn (panel->getSubBankLabel()));
    EXPECT_TRUE (panel->isSubBankMenuOpen());
    panel->mouseDown (mouseOn (panel->getSubBankLabel()));
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpUntil ([&] { return ! panel->isSubBankMenuOpen(); }));
    EXPECT_EQ (panel->getSubBankText().getText(), "SubBank: ALL");

    // A menu that closes after its panel has gone does nothing.
    panel->mouseDown (mouseOn (panel->getSubBankLabel()));
    ASSERT_TRUE (click (panel->getSortFilterButton()));
    panel.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (pumpUntil ([] { return ! aMenuIsOpen(); }));
}

TEST_F (PresetListPanel, TheFKeyActsAsTheCurrentRowsFavouriteButton)
{
    ASSERT_TRUE (goOnline());
    ASSERT_TRUE (sendLibrary());

    PresetList panel (&qwxzk, true, PresetsTracker::pluginPresets);
    kvtest::PanelLibrary::OnScreen window (panel, 211, 500);
    ASSERT_TRUE (settled (panel));
    ASSERT_TRUE (pumpUntil ([&] { return panel.getPresetComponent() != nullptr; }));
    auto* record = panel.getPresetComponent()->getFile();
    const int id = record->getID();
    ASSERT_GT (id, 0);

    // The favourite requests the desktop reads up to the mark (a favourite of id 999).
    auto likesUntilMark = [&]
    {
        session.client().likePreset (999, true);
        juce::StringArray likes;
        for (int i = 0; i < 64; ++i)
        {
            const auto frame = session.peer->readFrame();
            if (! frame)
                return likes.joinIntoString (" ") + " no frame";
            if (frame->size() != 8)
                continue;
            int32_t words[2];
            std::memcpy (words, frame->data(), 8);
            if (words[0] == 999)
                break;
            likes.add (juce::String (words[0]) + "=" + juce::String (words[1]));
        }
        return likes.joinIntoString (" ");
    };

    struct Case { juce::KeyPress key; bool used; bool faved; juce::String sent; };
    const Case cases[] = {
        { juce::KeyPress ('f'), true,  ! record->isFaved(), juce::String (id) + "=" + (record->isFaved() ? "0" : "1") },
        { juce::KeyPress ('F'), true,  record->isFaved(),   juce::String (id) + "=" + (record->isFaved() ? "1" : "0") },
        { juce::KeyPress ('t'), true,  record->isFaved(),   "" },   // no sampler: nothing to bind
        { juce::KeyPress ('q'), false, record->isFaved(),   "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (panel.keyPressed (c.key), c.used) << c.key.getTextDescription();
        EXPECT_EQ (record->isFaved(), c.faved) << c.key.getTextDescription();
        EXPECT_EQ (likesUntilMark(), c.sent) << c.key.getTextDescription();
    }
}

TEST_F (PresetListPanel, TheCurrentRowGoesWithItsRowsAndTheKeysThenDoNothing)
{
    ASSERT_TRUE (goOnline());
    ASSERT_TRUE (sendLibrary());

    PresetList panel (&qwxzk, true, PresetsTracker::pluginPresets);
    kvtest::PanelLibrary::OnScreen window (panel, 211, 500);
    ASSERT_TRUE (settled (panel));
    ASSERT_TRUE (pumpUntil ([&] { return panel.getPresetComponent() != nullptr; }));
    juce::Component::SafePointer<PresetComponent> row (panel.getPresetComponent());

    // A search that matches nothing: every row goes and none comes.
    panel.getSearchField().setText ("nothing like it", false);
    panel.textEditorTextChanged (panel.getSearchField());
    ASSERT_TRUE (pumpUntil ([&] { return row == nullptr; }));
    EXPECT_EQ (panel.getPresetComponent(), nullptr);
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress ('f')));
}

TEST_F (PresetListPanel, ScreenshotsOfEachMode)
{
    ASSERT_TRUE (goOnline());
    ASSERT_TRUE (sendLibrary());

    PresetList panel (&qwxzk, true, PresetsTracker::pluginPresets);
    kvtest::PanelLibrary::OnScreen window (panel, 211, 520);

    struct Shot { void (PresetList::*show)(); const char* name; };
    const Shot shots[] = { { &PresetList::forceToShowFactory, "factory" }, { &PresetList::forceToShowMy, "own" },
                           { &PresetList::forceToShowFavorites, "favourites" } };
    for (const auto& s : shots)
    {
        (panel.*s.show)();
        kvtest::pumpFor (20);
        EXPECT_TRUE (kvtest::writeScreenshot (panel, juce::String ("PresetList-") + s.name).existsAsFile());
    }
    panel.forceToShowShared (&qwxzk);
    kvtest::pumpFor (20);
    EXPECT_TRUE (kvtest::writeScreenshot (panel, "PresetList-shared").existsAsFile());
}

} // namespace PresetListTestFile
