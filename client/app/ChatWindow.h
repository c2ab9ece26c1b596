#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KVChatTabWorkspaceView;

/**
    A window of its own on one chat room. It belongs to nobody: it stays until the user closes
    it, and closing deletes it. Several may be open, also on the same room. The application
    deletes the windows still open when it quits (closeAll).
*/
class ChatWindow : public juce::DocumentWindow
{
public:
    explicit ChatWindow (juce::int64 roomId);
    ~ChatWindow() override;

    /** Opens a window on the room; it deletes itself when closed. */
    static ChatWindow* open (juce::int64 roomId);

    /** Deletes every chat window that is open (the program's end). Message thread. */
    static void closeAll();

    /** The room of the chat workspace that command "Open chat window" moves into a window:
        the projects tab's open chat (closed there), else the conversation open in the Browse
        tab while it is the active tab (closed there), else the general workspace's room; 0
        when none has one. */
    static juce::int64 roomToOpen();

    void closeButtonPressed() override;

    KVChatTabWorkspaceView* getView() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChatWindow)
};
