// The list-box menu of the editors and the shared star images.

#include "plugin/ui/kit/KVUtilsManager.h"
#include "plugin/ui/kit/ListBoxMenu.h"

#include <gtest/gtest.h>

#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace MenusAndStarsTestFile
{

namespace
{
    struct ThreeItems : public ListBoxMenu::Adapter
    {
        int getNumMenuItems() const override                 { return 3; }
        juce::String getMenuItemText (int i) const override  { return juce::StringArray { "Go Offline", "Auto login", "Open" }[i]; }
        juce::Component* getMenuItemComponent (int i) override { return i == 1 ? nullptr : &buttons[i]; }

        juce::TextButton buttons[3];
    };

    juce::Image paintRow (ListBoxMenu& menu, int row)
    {
        juce::Image image (juce::Image::ARGB, ListBoxMenu::menuWidth, 24, true);
        juce::Graphics g (image);
        menu.paintListBoxItem (row, g, ListBoxMenu::menuWidth, 24, false);
        return image;
    }
}

TEST (ListBoxMenu, SizeRowsAndSeparators)
{
    ThreeItems items;
    ListBoxMenu menu (items);
    EXPECT_EQ (menu.getWidth(), 130);
    EXPECT_EQ (menu.getHeight(), 72);

    menu.setMenuItemOffset (0);
    EXPECT_EQ (menu.getHeight(), 72);
    menu.setMenuItemHeight (0);
    EXPECT_EQ (menu.getHeight(), 72);
    menu.setMenuItemHeight (29);
    EXPECT_EQ (menu.getHeight(), 90);
    EXPECT_EQ (menu.getRowHeight(), 30);
    menu.setMenuItemHeight (23);

    // A separator under every row but the last.
    const juce::Colour separator (72, 74, 75);
    EXPECT_EQ (paintRow (menu, 0).getPixelAt (100, 23), separator);
    EXPECT_NE (paintRow (menu, 2).getPixelAt (100, 23), separator);

    // A row without a component is text only; the others wrap their component.
    EXPECT_EQ (menu.refreshComponentForRow (1, false, nullptr), nullptr);
    std::unique_ptr<juce::Component> wrapper (menu.refreshComponentForRow (0, false, nullptr));
    ASSERT_NE (wrapper, nullptr);
    wrapper->setSize (130, 24);
    EXPECT_EQ (items.buttons[0].getBounds(), juce::Rectangle<int> (5, 0, 120, 24));
    EXPECT_EQ (menu.refreshComponentForRow (0, false, wrapper.get()), wrapper.get());
    EXPECT_EQ (menu.refreshComponentForRow (3, false, nullptr), nullptr);
}

TEST (KVUtilsManager, OneHolderForEveryThreadWithStarsOfTheirSizes)
{
    KVUtilsManager* seen[2] = {};
    std::thread a ([&] { seen[0] = KVUtilsManager::getInstance(); });
    std::thread b ([&] { seen[1] = KVUtilsManager::getInstance(); });
    a.join();
    b.join();

    ASSERT_NE (seen[0], nullptr);
    EXPECT_EQ (seen[0], seen[1]);
    EXPECT_EQ (KVUtilsManager::getInstance(), seen[0]);
    EXPECT_EQ (KVUtilsManager::getNumberOfHoldersBuilt(), 1);

    const auto& stars = *seen[0];
    EXPECT_EQ (stars.GetActiveStarImage().getBounds(), juce::Rectangle<int> (0, 0, 12, 11));
    EXPECT_EQ (stars.GetInactiveStarImage().getBounds(), juce::Rectangle<int> (0, 0, 20, 18));
    EXPECT_EQ (stars.GetInactiveStarGreyImage().getBounds(), juce::Rectangle<int> (0, 0, 12, 11));
    EXPECT_GT (stars.GetActiveStarImage().getPixelAt (6, 6).getAlpha(), 0);
}

} // namespace MenusAndStarsTestFile
