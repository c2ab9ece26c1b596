// A person ticks sounds of the library with the mouse, on the rows' tick boxes, and downloads
// the ticked ones with the header's download button: in the running application after a login,
// with the button pressed and released through the X server as a hand does, the program's
// message loop running (and painting) between the press and the release.

#include "ReachableViewsFixture.h"

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/projects/KVSha256.h"
#include "client/ui/library/header/KVSoundLibraryHeaderBar.h"
#include "client/ui/library/rows/SoundsTreeViewItemComponent.h"
#include "support/OtherX11Clients.h"
#include "support/Screenshots.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace LibraryTickBoxTestFile
{

namespace
{
    /** Three sounds of the user's in the cloud, right in the Personal folder. */
    const std::string sounds = R"(
        {"id":11,"type":"file","name":"Alpha.wav","owner":1,"size":20},
        {"id":12,"type":"file","name":"Beta.wav","owner":1,"size":20},
        {"id":13,"type":"file","name":"Gamma.wav","owner":1,"size":20})";

    std::string bytesOf (int id)  { return "RIFF sound number " + std::to_string (id); }

    struct LibraryTickBox : public kvtest::ReachableViews
    {
        LibraryTickBox()
        {
            auto& service = s.session.service;
            service.on ("GET", "/api/media", FakeReply::json (kvtest::libraryWithPersonal (sounds)));

            // Each sound's description leads to its bytes in the service's storage.
            for (int id : { 11, 12, 13 })
                service.putStored ("sound" + std::to_string (id), bytesOf (id));
            service.on ("GET", R"(/api/media/(1[123]))", [&service] (const FakeRequest& request)
            {
                const int id = std::stoi (request.pathMatches.at (0));
                const auto body = bytesOf (id);
                const juce::StringArray names { "Alpha.wav", "Beta.wav", "Gamma.wav" };
                return FakeReply::json ("{\"id\":" + std::to_string (id) + ",\"type\":\"file\",\"owner\":1,\"name\":\""
                                        + names[id - 11].toStdString() + "\",\"size\":" + std::to_string (body.size())
                                        + ",\"hash\":\"" + KVSha256::hexOf (body.data(), body.size()).toStdString()
                                        + "\",\"url\":\"" + service.storageUrl ("sound" + std::to_string (id)) + "\"}");
            });
        }

        ~LibraryTickBox() override
        {
            kvtest::pumpUntil ([] { auto* m = MediaLibManager::getInstanceWithoutCreating(); return m == nullptr || m->getNumTasks() == 0; }, 10000);
        }

        /** The person logs in and opens the library's Personal folder, until its sounds show. */
        ::testing::AssertionResult openLibrary()
        {
            auto access = start();
            panel = access.openLibraryFolder ("Personal");
            if (panel == nullptr)
                return ::testing::AssertionFailure() << "no library panel";
            const bool shown = kvtest::pumpUntil ([this]
            {
                for (const auto* name : { "Alpha.wav", "Beta.wav", "Gamma.wav" })
                    if (row (name) == nullptr || row (name)->getComponent() == nullptr || ! row (name)->getComponent()->isShowing())
                        return false;
                return true;
            }, 20000);
            return shown ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the sounds did not show";
        }

        SoundsTreeViewItem* row (const juce::String& name) const
        {
            return kvtest::topRowNamed<SoundsTreeViewItem> (panel->getLibraryTree(), name,
                                                            [] (SoundsTreeViewItem& r) { return r.getName(); });
        }

        /** A click of a hand on the middle of a component: the press, 100 ms in which the
            program runs as it does meanwhile, and the release. */
        static ::testing::AssertionResult handClick (juce::Component& target)
        {
            if (! target.isShowing())
                return ::testing::AssertionFailure() << target.getName() << " is not on the screen";
            const auto at = target.localPointToGlobal (target.getLocalBounds().getCentre());
            if (! kvtest::pressAt (at.x, at.y))
                return ::testing::AssertionFailure() << "no X test extension";
            kvtest::pumpFor (100);
            kvtest::releaseAt (at.x, at.y);
            // Apart from the next click, so that two clicks never make a double-click.
            kvtest::pumpFor (600);
            return ::testing::AssertionSuccess();
        }

        /** A click on the tick box of the row with the name, and whether the row's tick then
            became the state. */
        ::testing::AssertionResult clickTickBoxOf (const juce::String& name, bool state)
        {
            auto* sound = row (name);
            if (sound == nullptr || sound->getComponent() == nullptr)
                return ::testing::AssertionFailure() << name << " has no row on the screen";
            if (auto clicked = handClick (sound->getComponent()->getTickBox()); ! clicked)
                return clicked;
            if (! kvtest::pumpUntil ([&] { auto* r = row (name); return r != nullptr && r->getIsChecked() == state; }, 3000))
                return ::testing::AssertionFailure() << name << (state ? " stayed unticked" : " stayed ticked");
            return ::testing::AssertionSuccess();
        }

        /** The names of the ticked rows, and the tick the boxes show, in row order. */
        juce::String ticks() const
        {
            juce::StringArray shown;
            for (const auto* name : { "Alpha.wav", "Beta.wav", "Gamma.wav" })
                if (auto* sound = row (name))
                    shown.add (juce::String (name) + (sound->getIsChecked() ? " ticked" : " unticked")
                               + (sound->getComponent() != nullptr && sound->getComponent()->getTickBox().getToggleState() ? ", box on" : ", box off"));
            return shown.joinIntoString ("; ");
        }

        static bool named (const std::vector<const char*>& names, const char* name)
        {
            return std::any_of (names.begin(), names.end(), [name] (const char* n) { return juce::String (n) == name; });
        }

        /** The ticks() text of rows ticked exactly as named. */
        static juce::String ticksOf (const std::vector<const char*>& ticked)
        {
            juce::StringArray shown;
            for (const auto* name : { "Alpha.wav", "Beta.wav", "Gamma.wav" })
            {
                const bool on = named (ticked, name);
                shown.add (juce::String (name) + (on ? " ticked, box on" : " unticked, box off"));
            }
            return shown.joinIntoString ("; ");
        }

        /** Clicks the boxes whose rows' ticks differ from the ones named. */
        ::testing::AssertionResult tickOnly (const std::vector<const char*>& ticked)
        {
            for (const auto* name : { "Alpha.wav", "Beta.wav", "Gamma.wav" })
            {
                const bool on = named (ticked, name);
                if (auto* sound = row (name); sound != nullptr && sound->getIsChecked() != on)
                    if (auto clicked = clickTickBoxOf (name, on); ! clicked)
                        return clicked;
            }
            return ::testing::AssertionSuccess();
        }

        /** A hand's press on a point of the screen, moves by the offsets from it each held a
            moment as a hand does, and the release where the last move ended. */
        static ::testing::AssertionResult pressMoveRelease (juce::Point<int> at, const std::vector<juce::Point<int>>& moves,
                                                            const std::function<void()>& beforeRelease = {})
        {
            if (! kvtest::pressAt (at.x, at.y))
                return ::testing::AssertionFailure() << "no X test extension";
            auto end = at;
            for (const auto& move : moves)
            {
                kvtest::pumpFor (60);
                end = at + move;
                kvtest::movePointerTo (end.x, end.y);
            }
            kvtest::pumpFor (100);
            if (beforeRelease)
                beforeRelease();
            kvtest::releaseAt (end.x, end.y);
            kvtest::pumpFor (600);
            return ::testing::AssertionSuccess();
        }

        /** The names of the items the panel carries now, in order; "" when it carries none. */
        juce::String carried() const
        {
            juce::StringArray names;
            if (auto* holder = panel->getDragHolder(); holder != nullptr && holder->getRootItem() != nullptr)
                for (int i = 0; i < holder->getRootItem()->getNumSubItems(); ++i)
                    if (auto* r = dynamic_cast<SoundsTreeViewItem*> (holder->getRootItem()->getSubItem (i)))
                        names.add (r->getName());
            return names.joinIntoString (", ");
        }

        KorvanthellMediaLibPanel* panel = nullptr;
    };
}

TEST_F (LibraryTickBox, AHandsClickTicksAndUnticksARowsBoxAndTheDownloadTakesTheTickedSounds)
{
    ASSERT_TRUE (openLibrary());

    // Each click on an unticked box ticks it, and leaves the other ticks alone.
    ASSERT_TRUE (clickTickBoxOf ("Alpha.wav", true)) << ticks();
    ASSERT_TRUE (clickTickBoxOf ("Gamma.wav", true)) << ticks();
    EXPECT_EQ (ticks(), "Alpha.wav ticked, box on; Beta.wav unticked, box off; Gamma.wav ticked, box on");
    kvtest::writeScreenshot (*s.app->launchWindow, "LibraryTwoSoundsTicked");

    // A click on a ticked box unticks it alone.
    ASSERT_TRUE (clickTickBoxOf ("Alpha.wav", false)) << ticks();
    EXPECT_EQ (ticks(), "Alpha.wav unticked, box off; Beta.wav unticked, box off; Gamma.wav ticked, box on");

    // The header's download button takes the ticked sound, and only that one.
    auto* header = panel->getHeaderBar();
    ASSERT_NE (header, nullptr);
    ASSERT_TRUE (handClick (header->getDownloadButton()));
    auto* gamma = row ("Gamma.wav")->getFile();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return gamma->GetItemAsFile (false).existsAsFile()
                                                  && MediaLibManager::getInstance()->getNumTasks() == 0; }, 20000))
        << "the ticked sound did not arrive";
    EXPECT_EQ (gamma->GetItemAsFile (false).loadFileAsString().toStdString(), bytesOf (13));

    auto& service = s.session.service;
    EXPECT_EQ (service.requestsTo ("GET", "/api/media/13").size(), 1u);
    EXPECT_TRUE (service.requestsTo ("GET", "/api/media/11").empty());
    EXPECT_TRUE (service.requestsTo ("GET", "/api/media/12").empty());
    EXPECT_FALSE (row ("Alpha.wav")->getFile()->GetItemAsFile (false).exists());
    EXPECT_FALSE (row ("Beta.wav")->getFile()->GetItemAsFile (false).exists());
}

// A hand that moves a little between its press and its release: on a tick box it still clicks
// the box and leaves the other rows' ticks; off the box, or carried back to its own row, it
// changes no tick.
TEST_F (LibraryTickBox, APressThatMovesALittleKeepsTheOtherRowsTicks)
{
    ASSERT_TRUE (openLibrary());

    enum class Place { box, title };
    struct Case
    {
        const char* what;
        std::vector<const char*> tickedBefore;
        const char* row;
        Place place;
        std::vector<juce::Point<int>> moves;   // from the press, in order
        juce::String ticksAfter;
    };
    const std::vector<Case> cases {
        { "a press on an unticked box wobbling 5 and 7 px within it", { "Alpha.wav", "Gamma.wav" },
          "Beta.wav", Place::box, { { 4, 3 }, { -7, 0 } }, ticksOf ({ "Alpha.wav", "Beta.wav", "Gamma.wav" }) },
        { "a press on an unticked box sliding off it within the row", { "Alpha.wav", "Gamma.wav" },
          "Beta.wav", Place::box, { { -5, 0 }, { -14, 0 } }, ticksOf ({ "Alpha.wav", "Gamma.wav" }) },
        { "a press on a ticked box sliding off it within the row", { "Alpha.wav", "Beta.wav", "Gamma.wav" },
          "Beta.wav", Place::box, { { -5, 0 }, { -14, 0 } }, ticksOf ({ "Alpha.wav", "Beta.wav", "Gamma.wav" }) },
        { "a still click on the title of one of the ticked rows", { "Alpha.wav", "Gamma.wav" },
          "Alpha.wav", Place::title, {}, ticksOf ({ "Alpha.wav" }) },
        { "the same click wobbling 2 px", { "Alpha.wav", "Gamma.wav" },
          "Alpha.wav", Place::title, { { 0, 2 } }, ticksOf ({ "Alpha.wav" }) },
        { "a title carried 8 px and put down on its own row", { "Alpha.wav", "Gamma.wav" },
          "Alpha.wav", Place::title, { { 0, 5 }, { 5, 6 } }, ticksOf ({ "Alpha.wav", "Gamma.wav" }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (tickOnly (c.tickedBefore)) << ticks();
        ASSERT_EQ (ticks(), ticksOf (c.tickedBefore));

        auto* sound = row (c.row);
        ASSERT_TRUE (sound != nullptr && sound->getComponent() != nullptr);
        auto& component = *sound->getComponent();
        auto& box = component.getTickBox();
        const auto at = c.place == Place::box ? box.localPointToGlobal (box.getLocalBounds().getCentre())
                                              : component.localPointToGlobal (juce::Point<int> (component.getTitleRightX() - 6, component.getHeight() / 2));
        ASSERT_TRUE (pressMoveRelease (at, c.moves));

        kvtest::pumpUntil ([&] { return ticks() == c.ticksAfter; }, 3000);
        EXPECT_EQ (ticks(), c.ticksAfter);
        EXPECT_EQ (panel->getDragHolder(), nullptr);
    }
    kvtest::writeScreenshot (*s.app->launchWindow, "LibraryTicksAfterMovingPresses");
}

// A hand that presses a tick box and slips onto a neighbouring row of the same folder before it
// lets go: the carry that began holds the pressed row, and letting it go where it already lies
// moves nothing, so no row's tick changes (the pressed box included: the release is off it).
TEST_F (LibraryTickBox, APressOnABoxThatSlipsOntoAnotherRowOfTheFolderChangesNoTick)
{
    ASSERT_TRUE (openLibrary());

    enum class Spot { lowEdge, middle, highEdge };
    struct Case
    {
        const char* what;
        std::vector<const char*> tickedBefore;
        const char* row;
        Spot spot;                             // where on the box the press lands
        std::vector<juce::Point<int>> moves;   // from the press, in order
        const char* landsOn;                   // the row under the release
    };
    const std::vector<Case> cases {
        { "an unticked box, a slip of 12 px down", { "Alpha.wav", "Gamma.wav" },
          "Beta.wav", Spot::lowEdge, { { 0, 4 }, { 1, 8 }, { 1, 12 } }, "Gamma.wav" },
        { "a ticked box, a slip of 12 px down", { "Alpha.wav", "Beta.wav" },
          "Beta.wav", Spot::lowEdge, { { 0, 4 }, { 1, 8 }, { 1, 12 } }, "Gamma.wav" },
        { "an unticked box, a slip of 12 px up", { "Alpha.wav", "Beta.wav" },
          "Gamma.wav", Spot::highEdge, { { 0, -4 }, { 0, -8 }, { -1, -12 } }, "Beta.wav" },
        { "an unticked box, a deliberate move of 20 px down", { "Alpha.wav" },
          "Beta.wav", Spot::middle, { { 0, 5 }, { 0, 10 }, { 0, 15 }, { 0, 20 } }, "Gamma.wav" },
        { "a ticked box, a deliberate move of 20 px up", { "Beta.wav", "Gamma.wav" },
          "Gamma.wav", Spot::middle, { { 0, -5 }, { 0, -10 }, { 0, -15 }, { 0, -20 } }, "Beta.wav" },
        { "an unticked box left in one jump onto the next row", { "Gamma.wav" },
          "Alpha.wav", Spot::middle, { { 0, 36 } }, "Beta.wav" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (tickOnly (c.tickedBefore)) << ticks();
        ASSERT_EQ (ticks(), ticksOf (c.tickedBefore));

        auto* sound = row (c.row);
        ASSERT_TRUE (sound != nullptr && sound->getComponent() != nullptr);
        auto& box = sound->getComponent()->getTickBox();
        const auto area = box.getLocalBounds();
        const juce::Point<int> spot (area.getCentreX(), c.spot == Spot::lowEdge ? area.getBottom() - 1
                                                        : c.spot == Spot::highEdge ? area.getY() : area.getCentreY());
        const auto at = box.localPointToGlobal (spot);

        juce::String carriedBeforeRelease, underRelease;
        ASSERT_TRUE (pressMoveRelease (at, c.moves, [&]
        {
            carriedBeforeRelease = carried();
            const auto& last = c.moves.back();
            auto& tree = panel->getLibraryTree();
            const auto inTree = tree.getLocalPoint (nullptr, at + last);
            if (auto* under = dynamic_cast<SoundsTreeViewItem*> (tree.getItemAt (inTree.y)))
                underRelease = under->getName();
        }));

        // The slip ended where the case says, carrying the pressed row and nothing else.
        EXPECT_EQ (underRelease, juce::String (c.landsOn));
        const bool pressedTicked = std::find_if (c.tickedBefore.begin(), c.tickedBefore.end(),
                                                 [&] (const char* n) { return juce::String (n) == c.row; }) != c.tickedBefore.end();
        if (! pressedTicked)
            EXPECT_EQ (carriedBeforeRelease, juce::String (c.row));
        else
            EXPECT_TRUE (carriedBeforeRelease.contains (c.row)) << carriedBeforeRelease;

        kvtest::pumpFor (300);
        EXPECT_EQ (ticks(), ticksOf (c.tickedBefore));
        EXPECT_EQ (panel->getDragHolder(), nullptr);
        // Nothing moved: the three sounds are still the folder's, in their places.
        for (const auto* name : { "Alpha.wav", "Beta.wav", "Gamma.wav" })
            EXPECT_NE (row (name), nullptr) << name;
    }
    kvtest::writeScreenshot (*s.app->launchWindow, "LibraryTicksAfterSlips");
}

} // namespace LibraryTickBoxTestFile
