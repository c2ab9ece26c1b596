/*
 * Checks the row of program buttons above the project browser and the header bar that holds it,
 * without the tab around them. Each test fills the program list and the database tables, builds a
 * strip or a bar, and drives it by calls, messages or simulated mouse events. The strip draws on
 * three sources: global_softwares for what is known, SOFTWARES for what is in use and
 * SOFTWARES_OSFILTER for what is marked. Messages, clicks and popups arrive through the message
 * loop, so the tests pump it before they look.
 */
#include "BrowseFixture.h"

#include "client/model/UtilsManager.h"
#include "client/ui/projects/browse/KVBrowseImages.h"
#include "client/ui/projects/browse/KVBrowseTabHeaderBar.h"
#include "client/ui/projects/browse/softwares/KVSoftwareItemComponent.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace BrowseHeaderTestFile
{

using namespace kvtest;

namespace
{
    struct BrowseHeader : public kvtest::ProjectViews
    {
        /** Programs 2 and 3 of the fixture plus known programs 10, 11, ... up to n in use. */
        void usePrograms (int n)
        {
            // Programs 2 and 3 count towards n, so n - 2 are added: for n = 9 the ids 10 to 16,
            // seven of them.
            for (int id = 10; id < 10 + n - 2; ++id)
            {
                // A program needs both entries: without the one in the list, its row in SOFTWARES
                // gets no button.
                global_softwares.set (id, KVSoftware (id, "P" + juce::String (id), "*.p" + juce::String (id), "", {}, {}));
                exec ("INSERT INTO SOFTWARES VALUES (" + std::to_string (id) + ", 1, 0);");
            }
        }

        static juce::Array<juce::int64> buttonIds (const KVBrowseTabHeaderSoftwaresComponent& strip)
        {
            // The sign carries the mark: a strip with 2 plain and 3 selected reads { 2, -3 }, so
            // one comparison checks ids, order and marks together.
            juce::Array<juce::int64> ids;
            for (auto* button : strip.getButtons())
                ids.add (button->getSoftware().GetId() * (button->isSelected() ? -1 : 1));
            return ids;
        }

        struct SortListener : public juce::ComboBox::Listener
        {
            void comboBoxChanged (juce::ComboBox* box) override { changes.add (box->getName() + ":" + juce::String (box->getSelectedId())); }
            juce::StringArray changes;
        };

        struct ClickListener : public juce::Button::Listener, public juce::TextEditor::Listener
        {
            void buttonClicked (juce::Button* b) override               { heard.add (b->getName()); }
            void textEditorTextChanged (juce::TextEditor& e) override   { heard.add (e.getName()); }
            juce::StringArray heard;
        };

        /** The popup of the call-out box that the strip opened, once it shows. */
        static juce::Component* openedPopup()
        {
            juce::CallOutBox* box = nullptr;
            // The box opens asynchronously, and the cast gives null both for no modal component
            // and for one of another kind, so either counts as not yet open. On a timeout the
            // result is null even if a box exists but is not showing.
            if (! kvtest::pumpUntil ([&box]
                {
                    box = dynamic_cast<juce::CallOutBox*> (juce::Component::getCurrentlyModalComponent());
                    return box != nullptr && box->isShowing();
                }))
                return nullptr;
            return box->getNumChildComponents() > 0 ? box->getChildComponent (0) : nullptr;
        }

        static void closePopup()
        {
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Component::getCurrentlyModalComponent()))
                box->dismiss();
            // dismiss() only posts a message. Without this wait the next openedPopup() could find
            // the old box.
            kvtest::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
        }
    };
}

TEST_F (BrowseHeader, TheMoreButtonShowsExactlyWhenMoreThanEightProgramsAreEnabled)
{
    // The cases stand on both sides of the limit: 8 programs still fit as 8 buttons, while the
    // ninth gets no button of its own and makes the more button appear.
    struct Case { int enabled, buttons; bool more; };
    const Case cases[] = { { 7, 7, false }, { 8, 8, false }, { 9, 8, true }, { 12, 8, true } };

    for (const auto& c : cases)
    {
        // Takes the last round's programs out again and leaves 2 and 3; usePrograms() starts at id
        // 10 each time and would otherwise insert the same rows twice.
        exec ("DELETE FROM SOFTWARES WHERE id >= 10;");
        usePrograms (c.enabled);

        KVBrowseTabHeaderSoftwaresComponent strip (ISoftwareViewComponent::filter);
        strip.setSize (200, 45);
        strip.update (true);
        EXPECT_EQ ((int) strip.getPrograms().size(), c.enabled);
        EXPECT_EQ (strip.getButtons().size(), c.buttons) << c.enabled;
        EXPECT_EQ (strip.getMoreButton().isVisible(), c.more) << "rebuild of " << c.enabled;

        // A filter-only refresh follows the same rule.
        strip.update();
        EXPECT_EQ (strip.getMoreButton().isVisible(), c.more) << "refresh of " << c.enabled;
        strip.updateSoftwareButtonsUI();
        EXPECT_EQ (strip.getMoreButton().isVisible(), c.more) << "marks of " << c.enabled;
    }
}

TEST_F (BrowseHeader, AnUnknownProgramGetsNoButtonAndShiftsNoMark)
{
    exec ("INSERT INTO SOFTWARES VALUES (1, 1, 0);");   // used, but not in the software list
    // Row 1 has no button, so a mark placed by row number instead of by program id would miss
    // program 3.
    exec ("INSERT INTO SOFTWARES_OSFILTER VALUES (3);");

    KVBrowseTabHeaderSoftwaresComponent strip (ISoftwareViewComponent::filter);
    strip.setSize (200, 45);
    strip.update (true);
    EXPECT_EQ (buttonIds (strip), (juce::Array<juce::int64> { 2, -3 }));
}

TEST_F (BrowseHeader, TheStripFollowsItsMessages)
{
    global_softwares.clear();
    KVBrowseTabHeaderSoftwaresComponent strip (ISoftwareViewComponent::filter);
    strip.setSize (200, 45);

    // Before the software list is loaded the strip shows its label only.
    strip.update (true);
    EXPECT_EQ (strip.getButtons().size(), 0);
    EXPECT_EQ (strip.getMouseArea().getBounds(), strip.getLocalBounds());

    global_softwares.set (2, KVSoftware (2, "Live", "*.als", "", {}, {}));
    global_softwares.set (3, KVSoftware (3, "FL", "*.flp", "", {}, {}));
    UtilsManager::getInstance()->sendActionMessage ("SoftwaresAreLoaded");
    ASSERT_TRUE (kvtest::pumpUntil ([&strip] { return strip.getButtons().size() == 2; }));
    EXPECT_EQ (buttonIds (strip), (juce::Array<juce::int64> { 2, 3 }));

    // A filter change only refreshes the marks of the same buttons ...
    auto* first = strip.getButtons()[0];
    exec ("INSERT INTO SOFTWARES_OSFILTER VALUES (2);");
    ProjectSession::service()->sendActionMessage ("SoftwaresOSFilterUpdateFinished");
    ASSERT_TRUE (kvtest::pumpUntil ([&strip] { return strip.getButtons()[0]->isSelected(); }));
    EXPECT_EQ (strip.getButtons()[0], first);

    // ... a change of the programs makes them anew.
    // (A mark on the old button tells it from a new one at the same address.)
    first->setComponentID ("built before");
    ProjectSession::service()->sendActionMessage ("SoftwaresAddedOrDeleted");
    ASSERT_TRUE (kvtest::pumpUntil ([&strip]
    {
        return strip.getButtons().size() == 2 && strip.getButtons()[0]->getComponentID() != "built before";
    }));
    EXPECT_EQ (buttonIds (strip), (juce::Array<juce::int64> { -2, 3 }));

    // In the enabling mode the filter's messages change nothing.
    KVBrowseTabHeaderSoftwaresComponent enabling (ISoftwareViewComponent::enabling);
    enabling.setSize (200, 45);
    ProjectSession::service()->sendActionMessage ("SoftwaresAddedOrDeleted");
    ProjectSession::service()->sendActionMessage ("ProjectUpdateFinished");
    // Something that does not happen gives no signal to wait for, so the messages get a fixed span
    // to arrive in.
    kvtest::pumpFor (30);
    EXPECT_EQ (enabling.getButtons().size(), 0);
    EXPECT_TRUE (enabling.getPrograms().empty());
}

TEST_F (BrowseHeader, TheLabelRowAndTheButtonsRow)
{
    usePrograms (9);
    KVBrowseTabHeaderSoftwaresComponent strip (ISoftwareViewComponent::filter);
    strip.setSize (200, 45);
    strip.update (true);

    const int f = (int) KVBrowseImages::appFont().boldened().getHeight();
    // The label ends about 3 pixels above the middle and the buttons start about 3 below it. With
    // f = 14 the label lies at (int) (22.5 - 14 - 3) = 5 and the buttons at 5 + 14 + 6 = 25.
    const int labelY = (int) (45 * 0.5 - f - 3);
    EXPECT_EQ (strip.getMouseArea().getBounds(), juce::Rectangle<int> (0, labelY, 200, f));
    for (int k = 0; k < strip.getButtons().size(); ++k)
        EXPECT_EQ (strip.getButtons()[k]->getBounds(), juce::Rectangle<int> (k * 20, labelY + f + 6, 16, 16)) << k;
    EXPECT_EQ (strip.getMoreButton().getBounds(), juce::Rectangle<int> (160, labelY + f + 6, 16, 16));
}

TEST_F (BrowseHeader, TheLabelAndTheMoreButtonOpenPopupsOfTheirSizes)
{
    juce::Component window;
    window.setSize (600, 300);
    window.addToDesktop (0);
    window.setVisible (true);
    KVBrowseTabHeaderSoftwaresComponent strip (ISoftwareViewComponent::enabling);
    strip.setBounds (100, 0, 200, 45);
    window.addAndMakeVisible (strip);

    // The event is built on the label area, as JUCE hands it to a mouse listener; one built on the
    // strip itself opens nothing, as the last step shows.
    strip.mouseUp (ProjectViews::mouseEvent (strip.getMouseArea(), { 5, 5 }, 1, false));
    auto* popup = openedPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getWidth(), 230);
    EXPECT_EQ (popup->getHeight(), 55);
    closePopup();

    strip.buttonClicked (&strip.getMoreButton());
    popup = openedPopup();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getWidth(), 280);
    EXPECT_EQ (popup->getHeight(), 47);
    closePopup();

    // A release outside the label area opens nothing.
    strip.mouseUp (ProjectViews::mouseEvent (strip, { 5, 5 }, 1, false));
    kvtest::pumpFor (30);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
}

TEST_F (BrowseHeader, DelegatesAreReplacedAndTheSortIsSelectedOnce)
{
    KVBrowseTabHeaderBar bar (45);
    SortListener first, second;
    ClickListener clicks, later;

    bar.setListByDelegate (&first);
    EXPECT_TRUE (first.changes.isEmpty());          // asynchronous
    // The first delegate brings the first selection with it: item 1 is chosen through the message
    // loop, after setListByDelegate() has returned.
    kvtest::pumpUntil ([&first] { return ! first.changes.isEmpty(); }, 2000);
    EXPECT_EQ (first.changes, (juce::StringArray { "sortByComboBox:1" }));

    // A second delegate replaces the first; "Last updated" is already selected.
    bar.setListByDelegate (&second);
    bar.setListByDelegate (nullptr);
    kvtest::pumpFor (30);
    // Clearing the choice calls whoever still listens, at once. Neither count moves, so both
    // delegates are off the box.
    bar.getSortBox().setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (first.changes.size(), 1);
    EXPECT_TRUE (second.changes.isEmpty());

    bar.setButtonsDelegate (&clicks);
    bar.setTextEditorDelegate (&clicks);
    // Replaces the button listener only; clicks stays on the editor, and so each listener must
    // hear exactly one of the two events.
    bar.setButtonsDelegate (&later);
    bar.getSearchButton().triggerClick();
    bar.getSearchEditor().setText ("x", true);
    // triggerClick() and the editor's change notice are both posted, not called directly.
    kvtest::pumpFor (30);
    EXPECT_EQ (later.heard, (juce::StringArray { "searchImageButton" }));
    EXPECT_EQ (clicks.heard, (juce::StringArray { "searchTextEditor" }));

    bar.setTextEditorDelegate (nullptr);
    bar.getSearchEditor().setText ("y", true);
    kvtest::pumpFor (30);
    EXPECT_EQ (clicks.heard.size(), 1);
}

TEST_F (BrowseHeader, ABarWithoutAreaLaysNothingOut)
{
    KVBrowseTabHeaderBar bar (45);
    // One zero side is enough to skip the layout, so the children keep their empty bounds.
    bar.setSize (0, 45);
    EXPECT_EQ (bar.getSearchEditor().getBounds(), juce::Rectangle<int>());
    bar.setSize (600, 0);
    EXPECT_EQ (bar.getSortBox().getBounds(), juce::Rectangle<int>());

    // The bar height given, not the current height, decides the layout.
    bar.setSize (600, 60);
    // The box is 45 high in a bar of 60, and starts at 206 here just as it does in a bar 900 wide.
    EXPECT_EQ (bar.getSortBox().getBounds(), juce::Rectangle<int> (206, 0, 140, 45));
    EXPECT_EQ (bar.getSearchEditor().getText(), "");
    EXPECT_EQ (bar.getSearchEditor().getTextToShowWhenEmpty(), "Search sounds or tags");
    EXPECT_EQ (bar.getSortBox().getTextWhenNothingSelected(), "List by...");
    EXPECT_EQ (bar.getSortBox().getItemText (0), "Last updated");
}

} // namespace BrowseHeaderTestFile
