// The host editor document of the effects-chain host processor under Xvfb: its layout at
// 951 x 642, hiding and showing the canvas and the bottom panes, the header buttons, the
// "Window" and "Options" menus, the automation settings, and the devices pane with one generic
// editor at a time. Screenshots of the document with either bottom pane go to the build folder.

#include "plugin/host/KorvanthellAudioProcessor.h"
#include "plugin/host/PluginUIWindow.h"
#include "plugin/host/ui/ChannelsList.h"
#include "plugin/host/ui/DevicesList.h"
#include "plugin/host/ui/GraphDocumentComponent.h"
#include "plugin/host/ui/MixerList.h"
#include "plugin/host/ui/PresetManager.h"
#include "plugin/host/ui/canvas/GraphEditorPanel.h"
#include "plugin/presets/ChannelPresetList.h"
#include "plugin/presets/PresetFileMenu.h"

#include "HostTestSupport.h"
#include "HostViewsTestSupport.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DocumentHostEditorTestFile
{

namespace
{
    using R = juce::Rectangle<int>;

    // Each test gets a freshly built processor and reaches its editor document and chain through
    // the accessors below. Both accessors return references into the processor, so nothing
    // obtained from them may be used after the processor is reset.
    struct HostDocument : public ::testing::Test
    {
        // The processor is built in the body and not in the initialiser list, because windows have
        // to be switched off before its constructor runs.
        HostDocument()
        {
            PluginUIWindow::setWindowsEnabled (false);
            processor = std::make_unique<KorvanthellAudioProcessor> (false);
        }

        ~HostDocument() override
        {
            // The document is taken out of whatever component still holds it before the processor
            // goes. A parent that is local to a test body is already destroyed by now, and JUCE
            // detaches the children of a dying component by itself.
            if (auto* parent = document().getParentComponent())
                parent->removeChildComponent (&document());

            // An explicit reset keeps windows off while the processor is torn down. Left to the
            // member's own destructor, the teardown would run after the flag had been restored.
            processor.reset();
            PluginUIWindow::setWindowsEnabled (windowsWereEnabled);
        }

        GraphDocumentComponent& document()      { return *processor->getDocumentComponent(); }
        juce::ValueTree& chain()                { return processor->getFxChainTree(); }

        /** The devices pane's area on screen, in the document. */
        juce::Rectangle<float> devicesOnScreen()
        {
            // JUCE's getBounds leaves a component's own transform out, so the transform is applied
            // here to get the area the pane covers in the document. In the layout test, 160 x 512
            // at (39, 482) becomes 512 x 160 at (199, 482).
            auto* devices = document().getDevicesList();
            return devices->getBounds().toFloat().transformedBy (devices->getTransform());
        }

        // Member initialisers run before the constructor body, so this holds the flag as it was
        // before the fixture turned windows off.
        const bool windowsWereEnabled = PluginUIWindow::areWindowsEnabled();
        // Declared ahead of the processor, so it is built first and destroyed last, and the
        // processor lives wholly inside the sandbox.
        kvtest::HostSandbox sandbox;
        std::unique_ptr<KorvanthellAudioProcessor> processor;
    };
}

// The expected numbers tile the document. Across, the keyboard, canvas and preset list take 55 +
// 656 + 240 = 951. Down, the bar, canvas, header and pane take 32 + 414 + 36 + 160 = 642. The
// bottom row splits the 711 left of the preset list into 199 + 512.
TEST_F (HostDocument, LaysOutAt951By642)
{
    auto& d = document();
    ASSERT_EQ (d.getBounds(), R (0, 0, 951, 642));
    EXPECT_EQ (processor->getGraph().getGraphComponent(), &d);

    EXPECT_EQ (d.getWindowButton().getBounds(), R (9, 5, 62, 22));
    EXPECT_EQ (d.getOptionsButton().getBounds(), R (76, 5, 62, 22));
    EXPECT_EQ (d.getPresetBar()->getBounds(), R (143, 0, 711, 32));
    EXPECT_EQ (d.getKeyboard().getBounds(), R (0, 32, 55, 414));
    EXPECT_EQ (d.getGraphEditorPanel()->getBounds(), R (55, 32, 656, 414));
    EXPECT_EQ (d.getChannelsHeader().getBounds(), R (0, 446, 199, 36));
    EXPECT_EQ (d.getChannelsList()->getBounds(), R (0, 482, 199, 160));
    EXPECT_EQ (d.getMixerHeader().getBounds(), R (199, 446, 512, 36));
    EXPECT_EQ (d.getMixerList()->getBounds(), R (199, 482, 512, 160));
    EXPECT_EQ (d.getDevicesHeader().getBounds(), R (199, 446, 512, 36));
    // These are the bounds before the transform: the list is laid out as a column 160 wide and 512
    // tall, the mixer list's size with its sides swapped.
    EXPECT_EQ (d.getDevicesList()->getBounds(), R (39, 482, 160, 512));
    const auto onScreen = devicesOnScreen();
    // The transformed area is in floats, so it is compared with a small tolerance and not exactly.
    EXPECT_NEAR (onScreen.getX(), 199.0f, 0.01f);
    EXPECT_NEAR (onScreen.getY(), 482.0f, 0.01f);
    EXPECT_NEAR (onScreen.getWidth(), 512.0f, 0.01f);
    EXPECT_NEAR (onScreen.getHeight(), 160.0f, 0.01f);
    EXPECT_EQ (d.getChannelPresetList()->getBounds(), R (711, 32, 240, 642));
    EXPECT_EQ (d.getKeyboard().getOrientation(), juce::MidiKeyboardComponent::verticalKeyboardFacingRight);

    // The devices pane stands in the mixer's place; the mixer waits hidden.
    EXPECT_TRUE (d.getDevicesList()->isVisible());
    EXPECT_TRUE (d.getDevicesHeader().isVisible());
    EXPECT_FALSE (d.getMixerList()->isVisible());
    EXPECT_FALSE (d.getMixerHeader().isVisible());
    EXPECT_EQ (d.getMixerList()->getNumStrips(), 6);

    EXPECT_FALSE (kvtest::writeScreenshot (d, "HostEditorDocument") == juce::File());
}

// Hiding the canvas takes its 414 pixels off the document and the same amount off the parent. The
// parent starts taller than the document, 700 against 642, so the test can tell a parent that
// shrinks by the difference (286) from one that is fitted to the document (228).
TEST_F (HostDocument, HidingRoutingShrinksTheDocumentAndItsParent)
{
    auto& d = document();
    juce::Component parent;
    parent.setSize (951, 700);
    parent.addAndMakeVisible (d);

    EXPECT_EQ (kvtest::describeMenu (d.getWindowPopupMenu()), "1 Routing [x], 2 Devices [x], 3 Keyboard [x]");

    // The callback is called directly with an item id, as if the user had picked that item, so no
    // menu has to open.
    GraphDocumentComponent::windowMenuInvocationCallback (GraphDocumentComponent::routingItem, &d);
    EXPECT_FALSE (d.getGraphEditorPanel()->isVisible());
    EXPECT_FALSE (d.getKeyboard().isVisible());
    EXPECT_EQ (d.getHeight(), 642 - 414);
    EXPECT_EQ (parent.getHeight(), 700 - 414);
    // The document is now 228 tall, which is the 32 of the bar, the 36 of the header and the 160
    // of the list, so the list starts at 68.
    EXPECT_EQ (d.getChannelsList()->getY(), 228 - 160);
    // The keyboard loses its tick together with the canvas, although its own item was not picked.
    EXPECT_EQ (kvtest::describeMenu (d.getWindowPopupMenu()), "1 Routing, 2 Devices [x], 3 Keyboard");

    GraphDocumentComponent::windowMenuInvocationCallback (GraphDocumentComponent::routingItem, &d);
    EXPECT_TRUE (d.getGraphEditorPanel()->isVisible());
    EXPECT_TRUE (d.getKeyboard().isVisible());
    EXPECT_EQ (d.getHeight(), 642);
    EXPECT_EQ (parent.getHeight(), 700);
    EXPECT_EQ (d.getKeyboard().getBounds(), R (0, 32, 55, 414));

    // A keyboard the user hid stays hidden when the canvas comes back; nothing else moves.
    GraphDocumentComponent::windowMenuInvocationCallback (GraphDocumentComponent::keyboardItem, &d);
    EXPECT_FALSE (d.getKeyboard().isVisible());
    // The canvas keeps its left edge at 55, so the hidden keyboard's column stays reserved.
    EXPECT_EQ (d.getGraphEditorPanel()->getBounds(), R (55, 32, 656, 414));
    // Two toggles in a row hide the canvas and show it again, which is why the full height is
    // expected below.
    GraphDocumentComponent::windowMenuInvocationCallback (GraphDocumentComponent::routingItem, &d);
    GraphDocumentComponent::windowMenuInvocationCallback (GraphDocumentComponent::routingItem, &d);
    EXPECT_FALSE (d.getKeyboard().isVisible());
    EXPECT_EQ (d.getHeight(), 642);

    // A gone document's menu answer does nothing.
    GraphDocumentComponent::windowMenuInvocationCallback (GraphDocumentComponent::routingItem, nullptr);
}

// Clicking the visible devices or mixer header swaps to the other pane. The parent is wider than
// the document here, 1000 against 951, so its width shows whether it changes by the difference.
TEST_F (HostDocument, HeadersSwapTheBottomPanesAndDevicesHidesThem)
{
    auto& d = document();
    juce::Component parent;
    parent.setSize (1000, 700);
    parent.addAndMakeVisible (d);

    // The channels header has no pane to swap with, so the devices pane has to stay.
    d.buttonClicked (&d.getChannelsHeader());
    EXPECT_TRUE (d.getDevicesList()->isVisible());

    d.buttonClicked (&d.getDevicesHeader());
    EXPECT_TRUE (d.getMixerList()->isVisible());
    EXPECT_TRUE (d.getMixerHeader().isVisible());
    EXPECT_FALSE (d.getDevicesList()->isVisible());
    EXPECT_FALSE (kvtest::writeScreenshot (d, "HostEditorDocumentMixerPane") == juce::File());

    // "Devices" hides the bottom pane and narrows the document by the pane's height (160);
    // shown again, the pane that was there comes back.
    GraphDocumentComponent::windowMenuInvocationCallback (GraphDocumentComponent::devicesItem, &d);
    EXPECT_FALSE (d.getMixerList()->isVisible());
    EXPECT_FALSE (d.getDevicesList()->isVisible());
    EXPECT_EQ (d.getWidth(), 951 - 160);
    EXPECT_EQ (parent.getWidth(), 1000 - 160);
    EXPECT_EQ (kvtest::describeMenu (d.getWindowPopupMenu()), "1 Routing [x], 2 Devices, 3 Keyboard [x]");

    GraphDocumentComponent::windowMenuInvocationCallback (GraphDocumentComponent::devicesItem, &d);
    EXPECT_TRUE (d.getMixerList()->isVisible());
    EXPECT_FALSE (d.getDevicesList()->isVisible());
    EXPECT_EQ (d.getWidth(), 951);
    EXPECT_EQ (parent.getWidth(), 1000);

    d.buttonClicked (&d.getMixerHeader());
    EXPECT_TRUE (d.getDevicesList()->isVisible());

    // The menu buttons open their menus asynchronously.
    EXPECT_EQ (kvtest::describeMenu (d.getOptionsPopupMenu()), "1 Plugins List Window, 2 Automation settings");
    // The menu is closed before the other button is clicked, so each check covers the menu of its
    // own button.
    d.buttonClicked (&d.getWindowButton());
    EXPECT_TRUE (kvtest::closeShownMenus());
    d.buttonClicked (&d.getOptionsButton());
    EXPECT_TRUE (kvtest::closeShownMenus());
    // The message loop runs for a moment so that answers from the dismissed menus arrive while the
    // document is still alive.
    kvtest::pumpFor (20);

    // The plug-ins list window is made once and only hidden by its close button.
    GraphDocumentComponent::optionMenuInvocationCallback (GraphDocumentComponent::pluginsListItem, &d);
    auto* listWindow = d.getPluginsListWindow();
    ASSERT_NE (listWindow, nullptr);
    EXPECT_EQ (listWindow->getName(), "Plug-Ins List");
    EXPECT_TRUE (listWindow->isVisible());
    listWindow->closeButtonPressed();
    EXPECT_FALSE (listWindow->isVisible());
    d.showPluginsListWindow();
    // The same pointer comes back, so anything that kept the window's address across a close can
    // go on using it.
    EXPECT_EQ (d.getPluginsListWindow(), listWindow);
    EXPECT_TRUE (listWindow->isVisible());
}

// The cases share one manager and run in order, so each count is what the earlier cases left
// behind. Rejected or cancelled input keeps the 1000 it started with, and the last case stores the
// 64 that the dialog is then expected to show.
TEST_F (HostDocument, AutomationSettingsAcceptOneTo1000)
{
    kvtest::RecordedErrors errors;
    auto* manager = PluginsManager::getInstance();

    // A case holds the dialog's result code (1 accepts, 0 cancels), the typed text, the count
    // expected afterwards, and the last line of the error message, or null where no error may be
    // shown.
    struct Case { int result; const char* text; int count; const char* error; };
    // 0 and 1001 lie just outside the accepted range. Text without digits is reported as 0, while
    // an empty field is passed over without an error.
    const Case cases[] = {
        { 1, "0",    1000, "Entered number : 0" },
        { 1, "1001", 1000, "Entered number : 1001" },
        { 1, "abc",  1000, "Entered number : 0" },
        { 1, "",     1000, nullptr },
        { 0, "64",   1000, nullptr },
        { 1, "64",   64,   nullptr },
    };

    for (const auto& c : cases)
    {
        // Errors pile up in the recorder, so they are cleared to let each case see its own.
        errors.shown.clear();
        GraphDocumentComponent::applyAutomationSettings (c.result, c.text);
        EXPECT_EQ (manager->getAutoParamsNum(), c.count) << c.text;

        if (c.error == nullptr)
            EXPECT_TRUE (errors.shown.isEmpty()) << c.text;
        else
            EXPECT_EQ (errors.shown, juce::StringArray ("Error|You should enter number between 1 and 1000.\n"
                                                        "Previously saved number will be used.\n" + juce::String (c.error))) << c.text;
    }

    // The dialog itself runs asynchronously with the current count in "TotalNumber".
    juce::Component::SafePointer<juce::AlertWindow> dialog (GraphDocumentComponent::showAutomationSettings());
    // The SafePointer turns null when the dialog is deleted, so the wait below can watch for that
    // without touching freed memory.
    ASSERT_NE (dialog.getComponent(), nullptr);
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_EQ (dialog->getTextEditorContents ("TotalNumber"), "64");
    dialog->getTextEditor ("TotalNumber")->setText ("12");
    dialog->exitModalState (1);
    // Ending the modal state delivers the result later, through the message loop. Reading the
    // count before the dialog is gone could still give 64.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return dialog.getComponent() == nullptr; }));
    EXPECT_EQ (manager->getAutoParamsNum(), 12);
}

// The pane follows the chain's tree: plug-in names, bypass marks and the open editor are checked
// straight after each change, with no message loop run by the test in between.
TEST_F (HostDocument, DevicesPaneShowsOneGenericEditorAtATime)
{
    auto& d = document();
    auto* devices = d.getDevicesList();
    auto& fx = chain();
    kvtest::putPlugin (fx, 0, kvtest::testPlugin ("Alpha"));
    kvtest::putPlugin (fx, 1, kvtest::testPlugin ("Beta"));

    EXPECT_EQ (devices->getButton (0)->getButtonText(), "Alpha");
    // A ValueTree is a handle to shared data, so a change made through this copy reaches the chain
    // and its listeners.
    auto beta = fx.getChild (1);
    FX::setBypassed (beta, true);
    EXPECT_EQ (devices->getButton (1)->getButtonText(), "*Beta*");
    FX::setBypassed (beta, false);

    // An empty slot's button and the plus strip do nothing.
    kvtest::clickOn (*devices, *devices->getButton (3), 40, 16);
    // The pane is 160 wide, so x = 150 falls on the plus strip at the button's far end, while x =
    // 40 falls on its name.
    kvtest::clickOn (*devices, *devices->getButton (0), 160 - 10, 16);
    EXPECT_EQ (devices->getGenericEditor(), nullptr);

    kvtest::clickOn (*devices, *devices->getButton (0), 40, 16);
    ASSERT_NE (devices->getGenericEditor(), nullptr);
    // The shown editor is identified by the slot's uid, which counts from 1, and not by the slot's
    // index.
    EXPECT_EQ (devices->getShownUid(), 1);
    EXPECT_EQ (devices->getGenericEditor()->getWidth(), 256);
    // The viewport's x and the buttons' y measure the same direction along the pane. The first
    // button takes 32, the editor 256, and the second button follows at 288.
    EXPECT_EQ (devices->getGenericViewport()->getBounds(), R (32, 0, 256, 160));
    EXPECT_EQ (devices->getButton (1)->getY(), 32 + 256);
    EXPECT_FALSE (kvtest::writeScreenshot (d, "HostEditorDocumentDevicesPane") == juce::File());

    kvtest::clickOn (*devices, *devices->getButton (1), 40, 16);
    // Which editor is open is kept as a flag in the tree, so opening the second one has to clear
    // the first slot's flag.
    EXPECT_FALSE (FX::getGenericVisible (fx.getChild (0)));
    EXPECT_TRUE (FX::getGenericVisible (fx.getChild (1)));
    EXPECT_EQ (devices->getShownUid(), 2);
    // With the first editor closed, two buttons of 32 stand before the second one, so it starts at
    // 64 and not at 320.
    EXPECT_EQ (devices->getGenericViewport()->getBounds(), R (64, 0, 256, 160));

    // A second click on the same button closes its editor, and the shown uid falls back to -1.
    kvtest::clickOn (*devices, *devices->getButton (1), 40, 16);
    EXPECT_EQ (devices->getGenericEditor(), nullptr);
    EXPECT_EQ (devices->getShownUid(), -1);

    // Emptying the slot whose editor shows closes it.
    kvtest::clickOn (*devices, *devices->getButton (0), 40, 16);
    ASSERT_NE (devices->getGenericEditor(), nullptr);
    // The plug-in is taken out of the tree directly, past the FX functions, so the pane has to
    // notice the removal by itself.
    fx.getChild (0).removeAllChildren (nullptr);
    EXPECT_EQ (devices->getGenericEditor(), nullptr);
    EXPECT_EQ (devices->getShownUid(), -1);
}

} // namespace DocumentHostEditorTestFile
