// The node editor's numbering, clamping, dragging and notifications.

#include "plugin/ui/kit/XYmultiNodeEditor.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace XYmultiNodeEditorTestFile
{

namespace
{
    struct Recorder : XYmultiNodeEditor::Listener
    {
        void nodeMoved (XYmultiNodeEditor*, int i) override           { moved.add (i); }
        void nodeFinishedMoving (XYmultiNodeEditor*, int i) override  { finished.add (i); }
        juce::Array<int> moved, finished;
    };

    juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), p, {}, juce::MouseInputSource::defaultPressure,
                 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, 1, false };
    }

    struct XYNodeEditor : ::testing::Test
    {
        XYNodeEditor()
        {
            editor.setBounds (0, 0, 200, 100);
            editor.setNumNodes (3);
            editor.addListener (&recorder);
            editor.addListener (&recorder);   // once only
        }

        XYmultiNodeEditor editor;
        Recorder recorder;
    };
}

TEST_F (XYNodeEditor, NodeCountsAndIndices)
{
    EXPECT_EQ (editor.getNumNodes(), 3);
    editor.setNumNodes (-1);
    EXPECT_EQ (editor.getNumNodes(), 3);
    editor.setNumNodes (0);
    EXPECT_EQ (editor.getNumNodes(), 0);
    EXPECT_EQ (editor.getNumChildComponents(), 0);
    editor.setNumNodes (9);
    EXPECT_EQ (editor.getNode (8)->getIndex(), 8);
    EXPECT_EQ (editor.getNode (8)->getWidth(), 21);
    EXPECT_EQ (XYmultiNodeEditor::getBandColour (1), juce::Colour (252, 66, 27));
    EXPECT_EQ (XYmultiNodeEditor::getBandColour (8), juce::Colour (232, 232, 232));
}

TEST_F (XYNodeEditor, ProgrammaticMovesClampAndNotifyOnlyWhenAsked)
{
    struct Case { juce::Point<float> to; juce::NotificationType kind; juce::Point<float> centre; int finished; };
    const Case cases[] = {
        { { 50.7f, 20.2f }, juce::dontSendNotification, { 50, 20 }, 0 },
        { { 500, -5 }, juce::sendNotification, { 199, 0 }, 1 },
        { { 10, 10 }, juce::sendNotificationSync, { 10, 10 }, 0 },
        { { 10, 10 }, juce::sendNotificationAsync, { 10, 10 }, 0 },
    };

    for (const auto& c : cases)
    {
        recorder.finished.clear();
        editor.setNodePosition (1, c.to, c.kind);
        EXPECT_EQ (editor.getNodePosition (1), c.centre);
        EXPECT_EQ (recorder.finished.size(), c.finished);
        EXPECT_TRUE (recorder.moved.isEmpty());
    }

    editor.setNodeXPosition (1, 120.0f, juce::dontSendNotification);
    editor.setNodeYPosition (1, 70.0f, juce::dontSendNotification);
    EXPECT_EQ (editor.getNodePosition (1), juce::Point<float> (120, 70));

    // A wider clickable area keeps the centre where it is drawn from.
    editor.setNodeDiameter (31);
    EXPECT_EQ (editor.getNode (0)->getWidth(), 31);
}

TEST_F (XYNodeEditor, DraggingKeepsTheGrabOffsetAndPinsAtTheEdge)
{
    auto& node = *editor.getNode (2);
    editor.setNodePosition (2, { 40, 40 }, juce::dontSendNotification);

    // Grabbed 5 pixels right of its centre (the node's own 10, 10 is its centre).
    node.mouseDown (mouseAt (node, { 15, 10 }));
    EXPECT_TRUE (node.isDragging());

    // The mouse moves to 100, 50 in the editor: the centre follows 5 pixels to its left.
    node.mouseDrag (mouseAt (node, juce::Point<float> (100, 50) - node.getPosition().toFloat()));
    EXPECT_EQ (editor.getNodePosition (2), juce::Point<float> (95, 50));

    node.mouseDrag (mouseAt (node, juce::Point<float> (400, 50) - node.getPosition().toFloat()));
    EXPECT_EQ (editor.getNodePosition (2).x, 199.0f);

    node.mouseUp (mouseAt (node, { 10, 10 }));
    EXPECT_FALSE (node.isDragging());
    EXPECT_EQ (recorder.moved, juce::Array<int> ({ 2, 2 }));
    EXPECT_EQ (recorder.finished, juce::Array<int> ({ 2 }));
}

} // namespace XYmultiNodeEditorTestFile
