/*
 * Checks an editable label and a scrolling viewport by their outward results. The label test opens
 * the real editor, calls the editor callbacks itself and counts what a listener was told after
 * Return. The viewport test passes in content bounds and reads back the size of the holder around
 * them. Neither pumps the message loop.
 */
#include "client/ui/kit/containers/KVEditableLabel.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVContainersTestFile
{

namespace
{
    struct ChangeCount : public juce::Label::Listener
    {
        void labelTextChanged (juce::Label*) override { ++count; }
        int count = 0;
    };

    /** Types into the label's editor as the user would, then presses Return. */
    void typeAndReturn (KVEditableLabel& label, const juce::StringArray& edits)
    {
        label.showEditor();
        auto* editor = label.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        for (const auto& text : edits)
        {
            editor->setText (text, true);
            // JUCE posts setText's change notice instead of delivering it at once, so without this
            // direct call Return would come before the label had heard of the edit.
            label.textEditorTextChanged (*editor);
        }
        label.textEditorReturnKeyPressed (*editor);
    }
}

TEST (KVContainers, EditableLabelTellsOncePerReturnUnlessTheTextCameBack)
{
    // told is the number of notices expected for one Return. Return without an edit still gives
    // one, while leaving "Kick 1" and coming back to it gives none.
    struct Case { const char* name; juce::StringArray edits; int told; };
    const Case cases[] = {
        { "typed",               { "Kick 2" },            1 },
        { "nothing typed",       {},                      1 },
        { "typed and undone",    { "Kick 1x", "Kick 1" }, 0 },
    };

    for (const auto& c : cases)
    {
        juce::Component window;
        window.setBounds (0, 0, 200, 40);
        window.addToDesktop (0);
        KVEditableLabel label ("row_title_label", "Kick 1");
        label.setEditable (true);
        window.addAndMakeVisible (label);
        label.setBounds (0, 0, 200, 24);
        window.setVisible (true);

        ChangeCount listener;
        label.addListener (&listener);
        typeAndReturn (label, c.edits);
        EXPECT_EQ (listener.count, c.told) << c.name;
        label.removeListener (&listener);
    }
}

TEST (KVContainers, ViewPortHolderGrowsWithItsContent)
{
    CustomViewPort port ("share_view");
    port.setSize (300, 300);
    port.set_content_bounds ({ 10, 20, 100, 500 }, false);   // no content: nothing happens
    EXPECT_EQ (port.getHolder().getHeight(), 0);

    port.set_content_component (new juce::Component());
    port.set_content_bounds ({ 10, 20, 100, 500 }, false);
    // 20 + 500 = 520 is taller than the 300-pixel port, so the vertical scroll bar takes its
    // thickness off the width.
    EXPECT_EQ (port.getHolder().getHeight(), 520);
    EXPECT_EQ (port.getHolder().getWidth(), 300 - port.getScrollBarThickness());
    EXPECT_EQ (port.getContent()->getBounds(), juce::Rectangle<int> (10, 20, 100, 500));

    port.set_content_bounds ({ 10, 20, 100, 500 }, true);
    EXPECT_EQ (port.getContent()->getWidth(), port.getHolder().getWidth() - 10);

    port.set_content_bounds ({ 10, 20, 100, 50 }, false);
    // 20 + 50 = 70 fits, so the holder falls back to the port's full 300 x 300.
    EXPECT_EQ (port.getHolder().getBounds(), juce::Rectangle<int> (0, 0, 300, 300));
}

} // namespace KVContainersTestFile
