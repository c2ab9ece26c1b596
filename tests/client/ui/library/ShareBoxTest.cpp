// The share box and its parts: the recipient picker's chips and columns, the licence panel,
// the box's layout and its two buttons.

#include "client/model/KVJson.h"
#include "client/model/records/KVUser.h"
#include "client/ui/library/share/KVRShareBoxComponent.h"
#include "HeaderBarFixture.h"
#include "support/Screenshots.h"
#include "support/client/FakeUsers.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ShareBoxTestFile
{

namespace
{
    // Owns the records whose raw pointers go to a picker or box, so a test declares it first and
    // it is destroyed after them.
    struct Users
    {
        explicit Users (std::initializer_list<const char*> nicks)
        {
            // Ids run on from 10 in the order of the nicks: "carol" 10, "alice" 11. An empty nick
            // still makes a record.
            long long id = 10;
            for (auto* nick : nicks)
                records.add (new KVUser (KVJson::parse (FakeUsers::userJson (id++, nick))));
        }

        juce::OwnedArray<KVUser> records;
    };

    // Stands in for the panel as the box's owner. It keeps the number of files per call, so one
    // press with two files leaves { 2 }.
    struct Unsharer : public KVRShareBoxComponent::Owner
    {
        void unshareFilesFromUsers (juce::Array<KVMediaLibFile*>& files) override { asked.add (files.size()); }
        juce::Array<int> asked;
    };

    /** The panel's scrolling layer with the box in it. */
    struct Layer
    {
        Layer()
        {
            holder.setSize (500, 400);
            holder.addAndMakeVisible (viewport);
            viewport.setBounds (holder.getLocalBounds());
            box = new KVRShareBoxComponent();
            viewport.set_content_component (box);
            box->setContainer (&viewport);
            box->setOwner (&unsharer);
        }

        // The box sets its own height from its content, so this has to run again after users are
        // added or the viewport changes size.
        void layOut() { viewport.set_content_bounds ({ 0, 0, viewport.getWidth(), box->calculate_height() }, true); }

        juce::Component holder;
        CustomViewPort viewport { "share_view_view_port" };
        KVRShareBoxComponent* box;   // owned by the viewport
        Unsharer unsharer;
    };
}

TEST (SharePicker, ChipsGoInTwoColumnsOnceEach)
{
    Users users { "carol", "alice", "", "bob", "dave" };
    juce::Component parent;
    KVRPickUsersContainer picker ("sbUsers");
    parent.addAndMakeVisible (picker);
    // The height of 10 is less than the chips need; their places follow from the width alone.
    picker.setBounds (0, 0, 400, 10);

    for (int round = 0; round < 2; ++round)      // opening it again lists them once again
    {
        picker.clearItems();
        for (auto* user : users.records)
            picker.addItem (user);

        const auto& chips = picker.getUserButtons();
        ASSERT_EQ (chips.size(), 5);
        // In the second round this also shows that clearItems() took the old chips out of the
        // component, not just out of the list.
        EXPECT_EQ (picker.getNumChildComponents(), 6);   // the title and the chips

        struct Expect { int x, y; juce::String caption; };
        // At width 400 a chip gets (400 - 5) / 2 = 197, so the second column starts at 197 + 5 =
        // 202. Rows are 34 + 5 = 39 apart: 29, 68, 107. The user without a nick is captioned with
        // the picker's name and its index, 2.
        const Expect expected[] = { { 0, 29, "carol" }, { 202, 29, "alice" }, { 0, 68, "sbUsers2" },
                                    { 202, 68, "bob" }, { 0, 107, "dave" } };
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (chips[i]->getPosition(), juce::Point<int> (expected[i].x, expected[i].y)) << i;
            EXPECT_EQ (chips[i]->getWidth(), 197);
            EXPECT_EQ (chips[i]->getHeight(), 34);
            EXPECT_EQ (chips[i]->getButtonText(), expected[i].caption);
            EXPECT_TRUE (chips[i]->getClickingTogglesState());
        }
        // The last row starts at 107 and is 34 high: 107 + 34 = 141.
        EXPECT_EQ (picker.calculate_height(), 141);
    }

    // Clicked in the order 3, 0 but returned as 0, 3: the selection follows the chips, not the
    // clicks.
    kvtest::click (*picker.getUserButtons()[3]);
    kvtest::click (*picker.getUserButtons()[0]);
    EXPECT_EQ (picker.getSelectedUsers(), (std::vector<KVUser*> { users.records[0], users.records[3] }));

    // Clearing drops the selection with the chips, and only the 24 of the title remains.
    picker.clearItems();
    EXPECT_EQ (picker.calculate_height(), 24);
    EXPECT_TRUE (picker.getSelectedUsers().empty());
}

TEST (ShareBox, LayoutAndCaptions)
{
    Users users { "carol", "alice", "bob" };
    Layer layer;
    auto& box = *layer.box;
    for (auto* user : users.records)
        box.add (user);
    layer.layOut();

    const int w = box.getWidth(), h = box.getHeight();
    EXPECT_EQ (box.calculate_height(), box.getUserContainer()->calculate_height() + 200);
    // The division is an integer one: with h = 302 the panel is 100 + 40 = 140 high, ends at 170,
    // and the users start at 178.
    EXPECT_EQ (box.getLicense().getBounds(), juce::Rectangle<int> (0, 30, w, h / 3 + 40));
    EXPECT_EQ (box.getUserContainer()->getBounds(),
               juce::Rectangle<int> (10, box.getLicense().getBottom() + 8, w - 20, box.getUserContainer()->calculate_height()));
    // Only the right edge is checked, since the width may differ between "Share" and "Unshare".
    EXPECT_EQ (box.getActionButton().getRight(), w - 10);
    EXPECT_EQ (box.getActionButton().getY(), 30);
    EXPECT_EQ (box.getActionButton().getHeight(), 24);
    EXPECT_EQ (box.getActionButton().getButtonText(), "Share");
    EXPECT_EQ (box.getCloseButton().getBounds(), juce::Rectangle<int> (10, 10, 60, 16));
    EXPECT_EQ (box.getCloseButton().getButtonText(), "back");

    // The licence text fits its view: two paragraphs, the gaps and the mark.
    auto& license = box.getLicense().getLicenseView();
    EXPECT_GT (license.getTextHeight(), 2 * 12 + 10 + 10 + 16);
    EXPECT_EQ (license.getHeight(), license.getTextHeight());
    EXPECT_EQ (KVRLicenseContainer::shareBoxCc_png().getWidth(), 15);
    EXPECT_EQ (KVRLicenseContainer::shareBoxCc_png().getHeight(), 16);

    // A null entry is enough, as only the switch to unshare mode matters here.
    juce::Array<KVMediaLibFile*> files { nullptr };
    box.performUnshare (files);
    box.resized();
    EXPECT_EQ (box.getActionButton().getButtonText(), "Unshare");
    EXPECT_EQ (box.getActionButton().getRight(), w - 10);

    // The holder takes the box's full height so the picture shows all of it. The viewport follows
    // before layOut(), which reads its width.
    layer.holder.setSize (500, box.calculate_height());
    layer.viewport.setBounds (layer.holder.getLocalBounds());
    layer.layOut();
    kvtest::writeScreenshot (layer.holder, "ShareBox");
}

TEST (ShareBox, ButtonsCloseTheLayerAndUnshareOnlyInUnshareMode)
{
    struct Case { bool unshareMode; bool pressAction; int expectedAsks; };
    // Only the action button in unshare mode asks the owner; "back" in that mode must not.
    const Case cases[] = { { false, true, 0 }, { true, true, 1 }, { true, false, 0 } };

    for (const auto& c : cases)
    {
        // A fresh layer per case, because a press hides the viewport and leaves the mode set.
        Layer layer;
        layer.layOut();
        juce::Array<KVMediaLibFile*> files { nullptr, nullptr };
        if (c.unshareMode)
            layer.box->performUnshare (files);

        // The casts give both branches the common type juce::Button&, so the press reaches the
        // button itself.
        kvtest::click (c.pressAction ? (juce::Button&) layer.box->getActionButton() : (juce::Button&) layer.box->getCloseButton());

        EXPECT_FALSE (layer.viewport.isVisible());
        EXPECT_EQ (layer.unsharer.asked.size(), c.expectedAsks);
        if (c.expectedAsks > 0)
            EXPECT_EQ (layer.unsharer.asked[0], 2);
        // Closing does not reset the mode.
        EXPECT_EQ (layer.box->isUnshareMode(), c.unshareMode);
    }
}

} // namespace ShareBoxTestFile
