// The panel's variants and owners under Xvfb: the mode combo box's cycling, the plug-in chooser's
// rows, the instrument list's layout, the channel-preset list's plug-in button, the preset bar
// of a hosted plug-in (its browse button shows the panel, a row click loads the preset, the
// plug-in chooser lists shared presets of similar plug-ins) and the sampler editor's side panel
// (a row click loads the instrument).

#include "PanelFixture.h"

#include "plugin/presets/ChannelPresetList.h"
#include "plugin/presets/PluginPresetFiles.h"
#include "plugin/presets/PluginPresetManager.h"
#include "plugin/presets/VirorovInstrumentList.h"
#include "plugin/presets/browser/PluginListBoxModel.h"
#include "plugin/presets/ui/binding/BindTagsDialog.h"
#include "plugin/presets/ui/player/KVSoundLibraryPlayerBar.h"
#include "plugin/ui/editor/VirorovMainEditor.h"
#include "support/plugin/ProcessorFixture.h"
#include "support/plugin/StatePlugin.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace InstrumentListsTestFile
{

using kvtest::pumpUntil;
using Panel = kvtest::PanelLibrary;

namespace
{
    /** The row that shows the record of that name (made once the tree is on screen). */
    PresetComponent* rowNamed (PresetList& panel, const juce::String& name)
    {
        // The name is matched as a prefix and the first match in row order wins, so test names
        // must not begin alike. An item can exist before its row does; the result is then null and
        // the caller has to ask again.
        auto& tree = panel.getTree();
        for (int i = 0; i < tree.getNumRows(); ++i)
            if (auto* item = tree.getRowItem (i); item != nullptr && item->getRecord()->getName (false).startsWith (name))
                return item->getRow();
        return nullptr;
    }

    /** A click on the row's title, as a user loads an entry. */
    bool clickRow (PresetList& panel, const juce::String& name)
    {
        // False means that no click was made, either because the panel did not settle or because
        // the row never appeared.
        if (! Panel::settled (panel))
            return false;
        PresetComponent* row = nullptr;
        // The lambda stores the row it finds, so the pointer is the one from the last poll. It is
        // used straight away, with no messages handled in between that could rebuild the tree.
        if (! pumpUntil ([&] { return (row = rowNamed (panel, name)) != nullptr; }))
            return false;
        // The handler is called directly with an event placed on the title label; no press comes
        // before it.
        row->mouseUp (Panel::mouseOn (row->getTitleLabel()));
        return true;
    }
}

//==============================================================================
TEST (PresetListComboBox, CyclesByMouseAndCursorKeys)
{
    PresetListComboBox box ("modes");
    // Ids start at 1 because a JUCE combo box uses 0 for "nothing selected".
    for (int id = 1; id <= 4; ++id)
        box.addItem ("Mode " + juce::String (id), id);
    // The width matters to the click cases: in a box 201 wide, x = 20 lies beside the arrow and x
    // = 190 on it.
    box.setSize (201, 35);

    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    auto mouseUpAt = [&] (float x, juce::ModifierKeys mods)
    {
        box.mouseUp (Panel::mouseOn (box, mods, { x, 10.0f }));
    };

    // Each case starts from one selected id, acts once and names the id expected afterwards. The
    // ends wrap: 4 goes on to 1, and 1 goes back to 4.
    struct Case { const char* what; int from; std::function<void()> act; int to; };
    const Case cases[] = {
        { "next",                 2, [&] { box.selectNextIdCyclically(); },                         3 },
        { "next after the last",  4, [&] { box.selectNextIdCyclically(); },                         1 },
        { "previous",             3, [&] { box.selectPreviousIdCyclically(); },                     2 },
        { "previous of the first",1, [&] { box.selectPreviousIdCyclically(); },                     4 },
        { "right key",            4, [&] { EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::rightKey))); }, 1 },
        { "left key",             1, [&] { EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::leftKey))); },  4 },
        { "other keys unused",    2, [&] { EXPECT_FALSE (box.keyPressed (juce::KeyPress ('a'))); },                    2 },
        { "click beside the arrow", 2, [&] { mouseUpAt (20.0f, left); },                           3 },
        { "click on the arrow",   2, [&] { mouseUpAt (190.0f, left); },                             2 },
        { "right click",          2, [&] { mouseUpAt (20.0f, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)); }, 2 },
    };

    for (const auto& c : cases)
    {
        // Set silently, so that only the act under test can cause a change message.
        box.setSelectedId (c.from, juce::dontSendNotification);
        c.act();
        // Lets messages posted by the act run before the selection is read.
        kvtest::pumpFor (5);
        EXPECT_EQ (box.getSelectedId(), c.to) << c.what;
        // A click on the arrow may leave a menu open; closing it keeps one case from affecting the
        // next.
        juce::PopupMenu::dismissAllActiveMenus();
        box.hidePopup();
    }

    // With fewer than two items nothing moves.
    PresetListComboBox one ("one");
    one.addItem ("Only", 1);
    one.setSelectedId (1, juce::dontSendNotification);
    // With a single item both directions would wrap onto the item itself, so id 1 must stay
    // selected.
    one.selectNextIdCyclically();
    one.selectPreviousIdCyclically();
    kvtest::pumpFor (5);
    EXPECT_EQ (one.getSelectedId(), 1);
}

//==============================================================================
struct PluginChooserRows : public Panel
{
    // Adds the names to the manager's list of known plug-ins, from which the chooser model picks
    // its rows.
    void know (std::initializer_list<const char*> names)
    {
        for (auto* name : names)
            session.manager->getExternalPluginList().addType (describe (name));
    }
};

TEST_F (PluginChooserRows, SimilarNamesByRunsOfThreeNeverTheSameName)
{
    // Against "Qwxzk" the runs are Qwx, wxz and xzk. "Qwxzj Pro" and "AQwxB" both contain Qwx,
    // "Zzyy" has none of them, and "Qwxzk" itself is left out as the same name.
    know ({ "Qwxzk", "Qwxzj Pro", "AQwxB", "Zzyy", "ABQwx" });

    // Without a current plug-in there is nothing to compare with, so the list is empty.
    EXPECT_EQ (PluginListBoxModel (nullptr, nullptr).getNumRows(), 0);

    const auto current = describe ("Qwxzk");
    PluginListBoxModel model (nullptr, &current);
    // "ABQwx" shares its run only at its very end, which does not count.
    EXPECT_EQ (model.getNames().joinIntoString ("|"), "AQwxB|Qwxzj Pro");   // in the manager's order
    EXPECT_EQ (model.getNumRows(), 2);

    // Rows of plug-ins with shared presets are drawn green, the others grey; rows past the end
    // draw nothing.
    ASSERT_TRUE (goOnline());
    ASSERT_TRUE (sendLibrary());
    ASSERT_TRUE (session.send (preset ({ 51, "Plugin Presets/Shared.preset", 8, 2, 100, "2024-01-01", {}, "AQwxB", true, false })));
    // The record travels over the link, so the tracker has to list it before painting; the row's
    // colour depends on it.
    ASSERT_TRUE (pumpUntil ([] { return ! PresetsTracker::getInstance()->accessPresets (false, "AQwxB").empty(); }));

    // Returns the largest excess of green over red among the nearly opaque pixels. Grey gives
    // about 0 because both channels are equal, green text gives a high value, and an untouched
    // image keeps the starting -255.
    auto greenest = [&] (int row)
    {
        juce::Image image (juce::Image::ARGB, 200, 34, true);
        juce::Graphics g (image);
        model.paintListBoxItem (row, g, 200, 34, false);
        int best = -255;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y); p.getAlpha() > 200)
                    best = juce::jmax (best, (int) p.getGreen() - (int) p.getRed());
        return best;
    };
    EXPECT_GT (greenest (0), 100);    // AQwxB: shared presets
    EXPECT_LT (greenest (1), 10);     // grey
    // The model has two rows, so row 5 is past the end and must leave the image transparent.
    EXPECT_EQ (greenest (5), -255);   // nothing
}

//==============================================================================
struct BrowserVariants : public Panel {};

TEST_F (BrowserVariants, TheInstrumentListLaysOutUnderItsComboBox)
{
    ASSERT_TRUE (goOnline());
    ASSERT_TRUE (sendLibrary());

    // Even with a null argument the list has a description: it falls back to its own fixed one,
    // checked below.
    VirorovInstrumentList list (nullptr);
    EXPECT_EQ (list.getPluginButton(), nullptr);
    // The combo box and the mode must agree from the start: id 1 is the factory mode, as id 4 is
    // the favourites further down.
    EXPECT_EQ (list.getMode(), PresetsTracker::factory);
    EXPECT_EQ (list.getModeComboBox().getSelectedId(), 1);
    EXPECT_EQ (list.getDescription(), VirorovInstrumentList::virorovDescr);
    kvtest::PanelLibrary::OnScreen window (list, 211, 496);
    EXPECT_FALSE (list.getModeLabel().isVisible());
    EXPECT_TRUE (list.getModeComboBox().isVisible());
    EXPECT_EQ (shown (list), "Grand");

    using R = juce::Rectangle<int>;
    struct Case { int width, height; };
    // Two sizes tell stretching parts from fixed ones. At width 211 the combo box is 201 wide, the
    // search field 168, and the scope buttons start at 179; at width 300 these become 290, 257 and
    // 268.
    for (const auto& c : { Case { 211, 496 }, Case { 300, 640 } })
    {
        list.setSize (c.width, c.height);
        EXPECT_EQ (list.getModeComboBox().getBounds(), R (7, 7, c.width - 10, 35)) << c.width;
        EXPECT_EQ (list.getSubBankLabel().getBounds(), R (7, 47, c.width - 10, 20)) << c.width;
        EXPECT_EQ (list.getSearchField().getBounds(), R (7, 75, c.width - 43, 24)) << c.width;
        EXPECT_EQ (list.getTagsScopeButton().getBounds(), R (c.width - 32, 75, 30, 12)) << c.width;
        // The two scope buttons are stacked, 12 high each from 75 and 87, and together match the
        // search field's height of 24.
        EXPECT_EQ (list.getPresetsScopeButton().getBounds(), R (c.width - 32, 87, 30, 12)) << c.width;
        // The tags panel's height is not fixed by the test. Only its position is, and the tree
        // must start at its bottom edge and reach down to the end of the list.
        const auto tags = list.getTagsPanel().getBounds();
        EXPECT_EQ (tags.getPosition(), juce::Point<int> (2, 104)) << c.width;
        EXPECT_EQ (list.getTree().getBounds(), R (3, tags.getBottom(), c.width - 2, c.height - tags.getBottom())) << c.width;
        EXPECT_EQ (list.getPlaceholder().getBounds(), list.getTree().getBounds()) << c.width;
        // The player bar is laid out over the tree's last 30 pixels while still hidden, so showing
        // it needs no new layout.
        EXPECT_EQ (list.getPlayerBar().getBounds(), R (0, c.height - 30, c.width, 30)) << c.width;
        EXPECT_FALSE (list.getPlayerBar().isVisible());
    }
    kvtest::writeScreenshot (list, "InstrumentList-factory");

    // Hiding the tags panel leaves the tree where it was.
    const auto tree = list.getTree().getBounds();
    // The toggle changes only visibility here; the tree does not grow into the freed space.
    ASSERT_TRUE (click (*list.getTagPanelToggle()));
    EXPECT_FALSE (list.getTagsPanel().isVisible());
    EXPECT_EQ (list.getTree().getBounds(), tree);
    kvtest::writeScreenshot (list, "InstrumentList-tags-hidden");

    // The combo box's choice is the mode.
    list.getModeComboBox().setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (list.getMode(), PresetsTracker::favourites);
    EXPECT_EQ (shown (list), "Mine");
}

TEST_F (BrowserVariants, TheChannelPresetListsPluginButtonOnlyLaysItOutAgain)
{
    ASSERT_TRUE (goOnline());
    ASSERT_TRUE (sendLibrary());

    ChannelPresetList list (nullptr);
    kvtest::PanelLibrary::OnScreen window (list, 240, 600);
    EXPECT_EQ (list.getMode(), PresetsTracker::own);
    EXPECT_EQ (list.getContent(), PresetsTracker::channelPresets);
    EXPECT_EQ (list.getSearchField().getBorder(), juce::BorderSize<int> (0));
    EXPECT_EQ (shown (list), "Wide");

    const auto laidOut = list.getTree().getBounds();
    // The tree is given wrong bounds on purpose: getting the earlier ones back proves that the
    // click laid the list out again.
    list.getTree().setBounds (0, 0, 5, 5);
    ASSERT_NE (list.getPluginButton(), nullptr);
    ASSERT_TRUE (click (*list.getPluginButton()));
    // Unlike the hosted plug-in's panel, this list does not open the chooser, and its mode label
    // keeps its text.
    EXPECT_FALSE (list.isPluginChooserShown());
    EXPECT_FALSE (list.getPluginChooser().isVisible());
    EXPECT_EQ (list.getModeLabel().getText(), "My presets");
    EXPECT_EQ (list.getTree().getBounds(), laidOut);
    kvtest::writeScreenshot (list, "ChannelPresetList-own");

    // Switches from the user's own presets to those of others, so the shown record changes from
    // "Wide" to "Narrow".
    list.forceToShowShared (nullptr);
    EXPECT_EQ (shown (list), "Narrow");
    kvtest::writeScreenshot (list, "ChannelPresetList-shared");
}

//==============================================================================
struct PresetBarPanel : public Panel
{
    // Prepares everything the bar reads before the bar is made: link, preset folder, known
    // plug-ins and catalogue. If an ASSERT fails here, GoogleTest skips the test body but still
    // calls TearDown.
    void SetUp() override
    {
        ASSERT_TRUE (goOnline());
        auto info = session.manager->getUserInfo();
        // Presets written to disk go to this folder. It lies inside the library, so a newly saved
        // preset can appear in the panel.
        info.pluginPresetsFolder = library().getChildFile ("Plugin Presets").getFullPathName();
        session.manager->setUserInfo (info);
        // "Qwxzk Pro" shares a run of letters with the hosted "Qwxzk" and "Zzyy" does not, which
        // leaves the chooser with one row.
        for (auto* name : { "Qwxzk", "Qwxzk Pro", "Zzyy" })
            session.manager->getExternalPluginList().addType (describe (name));
        ASSERT_TRUE (sendLibrary());

        bar = std::make_unique<PluginPresetManager> (&plugin, PluginPresetFiles::getPresetListForPlugin ("VST3", "Acme", "Qwxzk"),
                                                     "Qwxzk", nullptr, false, 640, nullptr);
        bar->setSize (640, 600);
        // The panel belongs to the bar. The cast gives null if the bar's list is of another type,
        // so each test checks the pointer first.
        panel = dynamic_cast<PresetList*> (bar->getPresetList());
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        // The bar works on the plug-in, so it goes first; panel must not be used after this.
        bar.reset();
    }

    // Declared before the bar, so the plug-in also outlives it when members are destroyed.
    kvtest::StatePlugin plugin { "Qwxzk" };
    std::unique_ptr<PluginPresetManager> bar;
    PresetList* panel = nullptr;
};

TEST_F (PresetBarPanel, TheBrowseButtonShowsThePanelAndARowClickLoadsThePreset)
{
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getPresetManager(), bar.get());
    EXPECT_EQ (panel->getParentComponent(), bar.get());
    ASSERT_NE (panel->getDescription(), nullptr);
    EXPECT_EQ (panel->getDescription()->name, "Qwxzk");
    EXPECT_EQ (panel->getContent(), PresetsTracker::pluginPresets);
    // The panel exists from the start but stays hidden until the browse button is clicked.
    EXPECT_FALSE (panel->isVisible());

    // The window is 219 wider than the bar's 640, which leaves room for the panel's 211.
    kvtest::PanelLibrary::OnScreen window (*bar, 640 + 219, 600);
    ASSERT_TRUE (click (bar->getBrowseButton()));
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 2, 211, bar->getHeight()));

    // A preset of the plug-in saved into the library shows up by the panel's timer.
    ASSERT_TRUE (PluginPresetFiles::writePresetListToDisk (kvtest::StatePlugin::presetTree ("Qwxzk", "Hall", "hall state"), false));
    // Nothing tells the panel of the new file directly, so the test waits for the timer to pick it
    // up.
    ASSERT_TRUE (pumpUntil ([&] { return shown (*panel).contains ("Hall"); }));
    kvtest::writeScreenshot (*bar, "PresetBar-with-PresetList");

    ASSERT_TRUE (clickRow (*panel, "Hall"));
    // Both conditions are needed: the plug-in may have its state while the loading task is still
    // finishing.
    ASSERT_TRUE (pumpUntil ([&] { return plugin.state == "hall state" && ! bar->getLoadingTask().isBusy(); }));
    EXPECT_TRUE (pumpUntil ([&] { return bar->getPresetBox().getText() == "Hall"; }));
}

TEST_F (PresetBarPanel, ThePluginChooserListsSimilarPluginsAndShowsTheirSharedPresets)
{
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (session.send (preset ({ 52, "Plugin Presets/Borrowed.preset", 8, 2, 100, "2024-01-01", {}, "Qwxzk Pro", true, false })));
    // The shared record must be in the tracker before the chooser's row is clicked, or the list
    // would have nothing to show for it.
    ASSERT_TRUE (pumpUntil ([] { return ! PresetsTracker::getInstance()->accessPresets (false, "Qwxzk Pro").empty(); }));

    kvtest::PanelLibrary::OnScreen window (*bar, 640 + 219, 600);
    bar->presetListSetVisible (true);
    // A running timer could still change the rows; once it has stopped, the list can be compared
    // exactly.
    ASSERT_TRUE (pumpUntil ([&] { return ! panel->isTimerRunning(); }));
    const auto ownRows = shown (*panel);
    // The order ignores case: "beta" stands second, where plain character order would put it last.
    EXPECT_EQ (ownRows, "Alpha beta Epsilon Gamma");

    ASSERT_TRUE (click (*panel->getPluginButton()));
    EXPECT_TRUE (panel->isPluginChooserShown());
    EXPECT_TRUE (panel->getPluginChooser().isVisible());
    EXPECT_FALSE (panel->getTree().isVisible());
    EXPECT_FALSE (panel->getTagsPanel().isVisible());
    EXPECT_FALSE (panel->getSearchField().isVisible());
    EXPECT_EQ (panel->getModeLabel().getText(), "Select plugin");
    // Only "Qwxzk Pro" qualifies: the panel's own plug-in is left out and "Zzyy" is not similar.
    EXPECT_EQ (panel->getPluginChooser().getModel()->getNumRows(), 1);
    EXPECT_FALSE (panel->getPluginChooser().getBounds().isEmpty());
    kvtest::writeScreenshot (*panel, "PresetList-plugin-chooser");

    // The tag-panel toggle waits while the chooser shows.
    ASSERT_TRUE (click (*panel->getTagPanelToggle()));
    // The setting stays on although the tags panel itself is hidden, so it can come back when the
    // chooser closes.
    EXPECT_TRUE (panel->isTagsPanelShown());

    // A click on the row lists what others shared for that plug-in, this once.
    panel->getPluginChooser().getModel()->listBoxItemClicked (0, Panel::mouseOn (panel->getPluginChooser()));
    EXPECT_FALSE (panel->isPluginChooserShown());
    EXPECT_FALSE (panel->getPluginChooser().isVisible());
    EXPECT_TRUE (panel->getTree().isVisible());
    EXPECT_EQ (panel->getMode(), PresetsTracker::others);
    EXPECT_EQ (panel->getModeLabel().getText(), "Shared presets");
    EXPECT_EQ (shown (*panel), "Borrowed");
    // The panel still belongs to its own plug-in; the choice affected one listing only. The next
    // ordinary refresh therefore shows "Delta", shared for "Qwxzk", in place of "Borrowed".
    EXPECT_EQ (panel->getDescription()->name, "Qwxzk");
    panel->selectionChanged();
    EXPECT_EQ (shown (*panel), "Delta");

    // Closing the chooser with the plug-in button puts the label back.
    ASSERT_TRUE (click (*panel->getPluginButton()));
    // The first click opens the chooser and this one closes it. The label returns to the current
    // mode's text, which is still the shared presets.
    ASSERT_TRUE (click (*panel->getPluginButton()));
    EXPECT_FALSE (panel->isPluginChooserShown());
    EXPECT_EQ (panel->getModeLabel().getText(), "Shared presets");
}

//==============================================================================
TEST (SamplerSidePanel, IsAnInstrumentListAndARowClickLoadsTheInstrument)
{
    proc::LoadedProcessor loaded ({ "Plain" }, "Sine");
    // A second instrument beside the loaded "Sine", so that a click has something different to
    // load.
    const auto other = proc::writeInstrument (loaded.sandbox.instruments.getChildFile ("Other/Other.sound"), { "Lead" });
    auto* tracker = PresetsTracker::getInstance();
    ASSERT_TRUE (tracker->addPreset (std::make_shared<PresetFile> (other, juce::Array<const juce::PluginDescription*>(), false), true));
    // Set by hand, since this test sends no library over a link that would make the tracker ready.
    tracker->setReady (true);

    std::unique_ptr<juce::AudioProcessorEditor> editor (loaded.processor.createEditor());
    // The cast gives a second, non-owning pointer to the same editor; it is valid only until
    // editor is reset.
    auto* main = dynamic_cast<KVVirorov::VirorovMainEditor*> (editor.get());
    ASSERT_NE (main, nullptr);
    // The tree makes its rows only when it is on screen, so clickRow would find none without this.
    editor->addToDesktop (0);
    editor->setVisible (true);

    auto& side = main->getSidePanel();
    EXPECT_EQ (side.getName(), "SidePanel");
    EXPECT_EQ (side.getAudioProcessor(), &loaded.processor);
    EXPECT_EQ (side.getContent(), PresetsTracker::instruments);
    // The added record is one of the user's own, so the list is switched to that mode before
    // looking for "Other".
    side.forceToShowMy();
    ASSERT_TRUE (pumpUntil ([&] { return Panel::shown (side).contains ("Other"); }));
    EXPECT_EQ (side.getModeComboBox().getText(), "My presets");
    kvtest::pumpFor (100);   // the tree makes its row components on its next update
    kvtest::writeScreenshot (side, "InstrumentList-in-sampler-editor");

    ASSERT_TRUE (clickRow (side, "Other"));
    // Loading goes on after the click returns, so the test waits for the processor to name the new
    // file, with a longer limit than usual.
    ASSERT_TRUE (pumpUntil ([&] { return loaded.processor.getSoundFile() == other; }, 10000));

    // "t" binds tags to the sampler's loaded record: the dialog opens and the key returns.
    ASSERT_NE (loaded.processor.getCurrentClientPresetFile(), nullptr);
    // Looks through the desktop's top-level windows, since the key handler hands back no pointer
    // to the dialog. Null means none is open; its cast gives both returns the same type, which the
    // lambda needs.
    auto openDialog = []
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* dialog = dynamic_cast<BindTagsDialog*> (desktop.getComponent (i)))
                return dialog;
        return static_cast<BindTagsDialog*> (nullptr);
    };
    // None may be open yet, or the dialog found after the key press would prove nothing.
    EXPECT_EQ (openDialog(), nullptr);
    EXPECT_TRUE (side.keyPressed (juce::KeyPress ('T')));
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    // The dialog may be deleted by closing, so the old pointer is not used again; the windows are
    // searched anew instead.
    dialog->closeButtonPressed();
    EXPECT_TRUE (pumpUntil ([&] { return openDialog() == nullptr; }));

    // Modal components still open are cancelled before the editor they may belong to is deleted.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    // JUCE requires an editor to be deleted before its processor, which lives in loaded.
    editor.reset();
}

} // namespace InstrumentListsTestFile
