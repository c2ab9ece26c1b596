// The preset bar of hosted plug-in windows on a real "Plugin Presets" folder and a fake desktop
// end of the link: the bars by editor width (and the small bar of the hybrid reverb), saving
// under typed names, renaming and removing, loading a library preset on the loading task, and
// favourite, share and rating, which act only while the link is connected.

#include "plugin/effects/HybridReverbProcessor.h"
#include "plugin/effects/ui/hybrid/HybridReverbEditor.h"
#include "plugin/presets/PluginPresetFiles.h"
#include "plugin/presets/PluginPresetManager.h"
#include "plugin/presets/PresetFileMenu.h"
#include "support/KVBoundedRun.h"
#include "support/Screenshots.h"
#include "support/plugin/LinkSession.h"
#include "support/plugin/StatePlugin.h"

#include <gtest/gtest.h>

#include <atomic>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PresetBarTestFile
{

namespace
{
    using kvtest::pumpUntil;

    using kvtest::StatePlugin;

    /** Errors the bar reports, instead of alert windows. */
    struct NotedDialogs : public PluginDialogs::Presenter
    {
        NotedDialogs()   { PluginDialogs::install (this); }
        ~NotedDialogs() override { PluginDialogs::install (nullptr); }

        void showError (const juce::String&, const juce::String& text) override   { errors.add (text); }
        void confirm (const juce::String&, const juce::String&, const juce::String&, std::function<void (bool)> answer) override { answer (true); }

        juce::StringArray errors;
    };

    juce::StringArray items (juce::ComboBox& box)
    {
        juce::StringArray list;
        for (int i = 0; i < box.getNumItems(); ++i)
            list.add (box.getItemText (i));
        return list;
    }

    struct PresetBarFixture : public ::testing::Test
    {
        void SetUp() override
        {
            setFolder();
        }

        void setFolder()
        {
            auto info = session.manager->getUserInfo();
            info.pluginPresetsFolder = folder.getFullPathName();
            session.manager->setUserInfo (info);
        }

        /** Connected and logged in as user 7 "jdoe"; the desktop has read "a4pm". */
        bool goOnline()
        {
            if (! session.connect() || ! session.send (IpcCommon::makeLoginRecord (7, "jdoe", "secret", true)))
                return false;
            if (! session.peer->readFrame().has_value())
                return false;
            setFolder();
            return pumpUntil ([&] { return session.client().isOnline(); });
        }

        std::unique_ptr<PluginPresetManager> makeBar (int editorWidth)
        {
            auto presets = PluginPresetFiles::getPresetListForPlugin ("VST3", "Acme", "Verb");
            auto bar = std::make_unique<PluginPresetManager> (&plugin, presets, "Verb", nullptr, false, editorWidth, nullptr);
            bar->setBounds (0, 0, juce::jmax (editorWidth, 431), bar->getTopBarHeight() + bar->getBottomBarHeight() + 200);
            return bar;
        }

        /** Types into the open name editor and presses Return. */
        static bool typeName (PluginPresetManager& bar, const juce::String& name)
        {
            auto* editor = bar.getNameEditor();
            if (editor == nullptr)
                return false;
            editor->setText (name, false);
            editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            return pumpUntil ([&] { return bar.getNameEditor() == nullptr; });
        }

        /** The sizes of the frames the desktop reads until the favourite request for markId,
            which the test sends as an end mark. */
        juce::Array<int> framesUntilMark (int markId)
        {
            session.client().likePreset (markId, true);
            juce::Array<int> sizes;
            for (int i = 0; i < 64; ++i)
            {
                const auto frame = session.peer->readFrame();
                if (! frame)
                    return sizes;
                int32_t id = 0;
                std::memcpy (&id, frame->data(), 4);
                if (frame->size() == 8 && id == markId)
                    return sizes;
                sizes.add ((int) frame->size());
            }
            return sizes;
        }

        kvtest::LinkSession session;
        juce::File folder { session.homeFolder.get().getChildFile ("Plugin Presets") };
        StatePlugin plugin;
        NotedDialogs dialogs;
    };
}

TEST_F (PresetBarFixture, BarsFollowTheEditorWidthAndTheSmallBarListsItsControlsInAMenu)
{
    struct Case { int width; int top, bottom; bool small, bypassInTopBar; };
    const Case cases[] = {
        { 450, 41, 0, false, true },
        { 300, 77, 0, false, true },
        { 640, 51, 53, false, false },
        { 0, 41, 0, true, false },
    };

    for (const auto& c : cases)
    {
        auto bar = makeBar (c.width);
        EXPECT_EQ (bar->getTopBarHeight(), c.top) << c.width;
        EXPECT_EQ (bar->getBottomBarHeight(), c.bottom) << c.width;
        EXPECT_EQ (bar->isBottomBarShown(), c.bottom > 0) << c.width;
        EXPECT_EQ (bar->isSmall(), c.small) << c.width;

        if (c.small)
        {
            // The hybrid reverb's place: a 22 px menu button at the right, the drop-down beside it.
            bar->setBounds (8, 8, 431, 32);
            EXPECT_EQ (bar->getSmallMenuButton().getBounds(), juce::Rectangle<int> (409, 2, 22, 30));
            EXPECT_EQ (bar->getPresetBox().getBounds(), juce::Rectangle<int> (0, 11, 409, 12));
            EXPECT_EQ (bar->getPresetBox().getParentComponent(), bar.get());
            EXPECT_FALSE (bar->getSaveButton().isShowing());

            const juce::StringArray texts { "", "Bypass", "Share", "Favourite", "Save", "Browse presets" };
            ASSERT_EQ (bar->getNumMenuItems(), texts.size());
            for (int i = 0; i < texts.size(); ++i)
                EXPECT_EQ (bar->getMenuItemText (i), texts[i]);
            EXPECT_EQ (bar->getMenuItemComponent (0), &bar->getRatingComponent());
            EXPECT_EQ (bar->getMenuItemComponent (4), &bar->getSaveButton());
            EXPECT_EQ (bar->getMenuItemComponent (6), nullptr);
            kvtest::writeScreenshot (*bar, "PluginPresetManager-small");
            continue;
        }

        EXPECT_EQ (bar->getBypassButton().getParentComponent() != bar->getChildComponent (0), c.bypassInTopBar) << c.width;
        EXPECT_EQ (bar->getRatingComponent().getParentComponent(), bar->getSaveButton().getParentComponent());
        kvtest::writeScreenshot (*bar, "PluginPresetManager-" + juce::String (c.width));
    }
}

TEST_F (PresetBarFixture, SavingTwiceUnderATypedNameWritesOneLegalFileAndAnnouncesItOnce)
{
    ASSERT_TRUE (goOnline());
    auto bar = makeBar (450);
    ASSERT_EQ (items (bar->getPresetBox()), juce::StringArray ("New Preset"));
    ASSERT_TRUE (bar->getPresetBox().getText().isEmpty());

    // The empty drop-down proposes "New Preset"; the typed name becomes one legal file name.
    bar->getSaveButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return bar->getNameEditor() != nullptr; }));
    EXPECT_EQ (bar->getNameEditor()->getText(), "New Preset");
    plugin.state = "warm state";
    ASSERT_TRUE (typeName (*bar, "../My/Warm"));

    const auto file = folder.getChildFile ("MyWarm.VST3.Acme.Verb");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_FALSE (session.homeFolder.get().getChildFile ("Warm.VST3.Acme.Verb").exists());
    EXPECT_EQ (items (bar->getPresetBox()), juce::StringArray ({ "New Preset", "MyWarm" }));

    // Again under the same name: the same file, overwritten, and no second announcement.
    plugin.state = "warmer state";
    bar->getSaveButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return bar->getNameEditor() != nullptr; }));
    EXPECT_EQ (bar->getNameEditor()->getText(), "MyWarm");
    ASSERT_TRUE (typeName (*bar, "MyWarm"));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_EQ (bar->getPresetPool().size(), 2);

    const auto announced = framesUntilMark (99);
    EXPECT_EQ (announced.size(), 1) << announced.size();
    EXPECT_EQ (announced[0], (int) IpcClient::addPresetRecordSize);

    juce::FileInputStream in (file);
    const auto tree = juce::ValueTree::readFromStream (in);
    const auto* data = tree.getChildWithName ("PRESET").getProperty ("presetData").getBinaryData();
    ASSERT_NE (data, nullptr);
    EXPECT_EQ (data->toString(), "warmer state");

    // Escape, and a name with nothing legal in it, save nothing.
    bar->getSaveButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return bar->getNameEditor() != nullptr; }));
    bar->getNameEditor()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (pumpUntil ([&] { return bar->getNameEditor() == nullptr; }));
    bar->getSaveButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return bar->getNameEditor() != nullptr; }));
    ASSERT_TRUE (typeName (*bar, "../"));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_EQ (bar->getPresetPool().size(), 2);
    EXPECT_TRUE (dialogs.errors.isEmpty());

    // A file that cannot be written is reported, not passed over.
    ASSERT_TRUE (folder.getChildFile ("Blocked.VST3.Acme.Verb").getChildFile ("in the way").create());
    bar->savePreset ("Blocked");
    ASSERT_EQ (dialogs.errors.size(), 1);
    EXPECT_EQ (dialogs.errors[0], "The preset \"Blocked\" could not be written to the \"Plugin Presets\" folder.");
}

TEST_F (PresetBarFixture, RenameKeepsTheFileAndReloadsRemoveLeavesTheFile)
{
    auto bar = makeBar (640);
    plugin.state = "warm";
    bar->savePreset ("Warm");
    ASSERT_TRUE (pumpUntil ([&] { return bar->getPresetBox().getText() == "Warm"; }));
    const auto restoresBefore = plugin.restores.load();

    PluginPresetManager::onContextMenuClicked (PluginPresetManager::renameItem, bar.get());
    ASSERT_NE (bar->getNameEditor(), nullptr);
    EXPECT_EQ (bar->getNameEditor()->getText(), "Warm");
    plugin.state = "changed";
    ASSERT_TRUE (typeName (*bar, "Cold"));

    // Shown and loaded again under the new name; the file keeps the old one.
    ASSERT_TRUE (pumpUntil ([&] { return bar->getPresetBox().getText() == "Cold" && plugin.restores > restoresBefore; }));
    EXPECT_EQ (plugin.state, "warm");
    EXPECT_EQ (items (bar->getPresetBox()), juce::StringArray ({ "New Preset", "Cold" }));
    EXPECT_TRUE (folder.getChildFile ("Warm.VST3.Acme.Verb").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Cold.VST3.Acme.Verb").exists());

    // A name the pool has already changes nothing.
    EXPECT_FALSE (bar->renameShownPreset ("New Preset"));
    EXPECT_FALSE (bar->renameShownPreset ("Cold"));

    PluginPresetManager::onContextMenuClicked (PluginPresetManager::removeItem, bar.get());
    EXPECT_EQ (items (bar->getPresetBox()), juce::StringArray ("New Preset"));
    EXPECT_TRUE (folder.getChildFile ("Warm.VST3.Acme.Verb").existsAsFile());

    // A menu answer after the bar has gone does nothing.
    juce::Component::SafePointer<PluginPresetManager> gone (bar.get());
    bar.reset();
    PluginPresetManager::onContextMenuClicked (PluginPresetManager::removeItem, gone);

    // A right-click on an empty drop-down shows no menu.
    auto other = makeBar (450);
    other->getPresetBox().setText ({}, juce::dontSendNotification);
    const juce::MouseEvent rightClick (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::rightButtonModifier,
                                       0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &other->getPresetBox(), &other->getPresetBox(),
                                       juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    other->mouseDown (rightClick);
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
}

TEST_F (PresetBarFixture, ALibraryPresetIsParsedOnTheTaskAndAppliedOnTheMessageThreadWhileSuspended)
{
    ASSERT_TRUE (goOnline());

    // A preset another user made: its file on disk, as the library has it.
    auto tree = StatePlugin::presetTree ("Verb", "Hall", "hall state");
    auto child = tree.getChild (0);
    ASSERT_TRUE (PluginPresetFiles::writePresetListToDisk (tree, false));

    auto record = PresetsTracker::getInstance()->getPresetWithName ("Hall");
    ASSERT_NE (record, nullptr);
    record->setOwnerID (8);
    record->setID (55);
    record->updateRating (3);
    record->Like (true);

    auto bar = makeBar (640);
    ASSERT_TRUE (bar->loadPreset (record));
    ASSERT_TRUE (pumpUntil ([&] { return plugin.state == "hall state" && ! bar->getLoadingTask().isBusy(); }));
    EXPECT_EQ (plugin.unsafeRestores.load(), 0);
    EXPECT_FALSE (plugin.isSuspended());
    EXPECT_EQ (bar->getCurrentPreset(), record.get());
    EXPECT_EQ (bar->getRatingComponent().getRating(), 3);
    EXPECT_TRUE (bar->getFavouriteButton().getToggleState());
    ASSERT_TRUE (pumpUntil ([&] { return bar->getPresetBox().getText() == "Halljdoe"; }));

    // A record without its file asks the desktop for it and loads when the download is done.
    const auto missing = folder.getChildFile ("Gone.VST3.Acme.Verb");
    auto far = std::make_shared<PresetFile> (missing, juce::Array<const juce::PluginDescription*>(), false);
    far->setID (77);
    far->setOwnerID (7);
    EXPECT_TRUE (bar->loadPreset (far));
    EXPECT_EQ (framesUntilMark (98), juce::Array<int> (84));

    child.setProperty ("presetName", "Gone", nullptr);
    child.setProperty ("presetData", juce::var (juce::MemoryBlock ("gone state", 10)), nullptr);
    ASSERT_TRUE (PluginPresetFiles::writePresetListToDisk (tree, false));
    session.manager->callDownloadFinishedListeners (77);
    ASSERT_TRUE (pumpUntil ([&] { return plugin.state == "gone state" && bar->getPresetBox().getText() == "Gone"; }));
    EXPECT_EQ (plugin.unsafeRestores.load(), 0);
}

using PresetBarDeathTest = PresetBarFixture;

TEST_F (PresetBarDeathTest, TheFuzzFindingsOfPresetFilesAreRefusedQuicklyAndThePluginKeepsItsState)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // Preset files are shared between users: a child count that overflows a signed size, and
    // 300,000 nested children, beside a preset that reads.
    const auto findings = juce::File (KV_TEST_FIXTURES).getChildFile ("fuzz/plugin_preset");

    for (const auto* name : { "KVF-15_preset_huge_children.bin", "KVF-15_preset_deep_nesting.bin" })
    {
        ASSERT_TRUE (findings.getChildFile (name).existsAsFile()) << name;

        EXPECT_EXIT (kvtest::runBounded ([this, &findings, name]
        {
            const auto file = folder.getChildFile ("Shared.VST3.Acme.Verb");
            // The plug-in's own list first: writing it makes the presets folder.
            if (! PluginPresetFiles::writePresetListToDisk (StatePlugin::presetTree ("Verb", "Hall", "hall state"), false)
                || ! findings.getChildFile (name).copyFileTo (file))
                return false;

            // The list of the plug-in's presets leaves the file out.
            const auto presets = PluginPresetFiles::getPresetListForPlugin ("VST3", "Acme", "Verb");
            const bool listed = presets.size() == 1 && presets[0].getChild (0)["presetName"].toString() == "Hall";

            // Loading it as a preset of the pool changes nothing.
            plugin.state = "own state";
            auto bar = makeBar (640);
            auto record = std::make_shared<PresetFile> (file, juce::Array<const juce::PluginDescription*>(), false);
            bar->loadPreset (record);
            pumpUntil ([&] { return ! bar->getLoadingTask().isBusy(); });
            return listed && plugin.state == "own state" && ! bar->getLoadingTask().isBusy();
        }), ::testing::ExitedWithCode (0), "") << name;
    }
}

TEST_F (PresetBarFixture, FavouriteShareAndRatingActOnlyWhileTheLinkIsConnected)
{
    auto record = std::make_shared<PresetFile> (folder.getChildFile ("Lib.VST3.Acme.Verb"),
                                                juce::Array<const juce::PluginDescription*>(), false);
    record->setID (5);
    record->setOwnerID (7);

    auto bar = makeBar (450);
    bar->SetActivePreset (record, true);

    // Offline: refused, and the buttons show the record's real state.
    bar->getFavouriteButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return dialogs.errors.size() == 1; }));
    EXPECT_EQ (dialogs.errors[0], "You cannot favorite non-cloud preset");
    EXPECT_FALSE (record->isFaved());
    EXPECT_FALSE (bar->getFavouriteButton().getToggleState());

    bar->getShareButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return dialogs.errors.size() == 2; }));
    EXPECT_EQ (dialogs.errors[1], "You cannot share non-cloud preset");
    EXPECT_FALSE (bar->getShareButton().getToggleState());

    ASSERT_TRUE (goOnline());

    bar->getFavouriteButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return record->isFaved(); }));
    EXPECT_TRUE (bar->getFavouriteButton().getToggleState());

    bar->getRatingComponent().setRating (4, juce::sendNotification);
    EXPECT_EQ (record->getRating(), 4.0f);
    EXPECT_EQ (framesUntilMark (97), juce::Array<int> ({ 8, 12 }));

    // Someone else's preset cannot be shared; a preset the library does not know cannot be rated.
    record->setOwnerID (8);
    bar->getShareButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return dialogs.errors.size() == 3; }));
    EXPECT_EQ (dialogs.errors[2], "You cannot share preset which doesn't belong to you");

    auto local = std::make_shared<PresetFile> (folder.getChildFile ("Mine.VST3.Acme.Verb"),
                                               juce::Array<const juce::PluginDescription*>(), false);
    bar->SetActivePreset (local, true);
    bar->getRatingComponent().setRating (2, juce::sendNotification);
    EXPECT_EQ (bar->getRatingComponent().getRating(), 0);
    ASSERT_EQ (dialogs.errors.size(), 4);
    EXPECT_EQ (dialogs.errors[3], "You cannot assign rating to non-cloud preset");
    EXPECT_EQ (local->getRating(), 0.0f);
}

TEST_F (PresetBarFixture, TheHybridReverbShowsItsOwnSmallBarAndKeepsItsShownName)
{
    HybridReverbProcessor reverb;
    reverb.setReverbPresetName ("Plate");

    HybridReverbEditor editor (reverb);
    auto* bar = dynamic_cast<PluginPresetManager*> (editor.getOwnPresetBar());
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (bar->getParentComponent(), &editor);
    EXPECT_EQ (bar->getBounds(), HybridReverbEditor::presetBarBounds());
    EXPECT_TRUE (bar->isSmall());
    EXPECT_EQ (bar->getPresetBox().getText(), "Plate");
    EXPECT_EQ (bar->getSmallMenuButton().getWidth(), 22);

    bar->savePreset ("Dark Hall");
    ASSERT_TRUE (pumpUntil ([&] { return reverb.getReverbPresetName() == "Dark Hall"; }));
    const auto files = folder.findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (files.size(), 1);
    EXPECT_TRUE (files[0].getFileName().startsWith ("Dark Hall.")) << files[0].getFileName();
}

} // namespace PresetBarTestFile
