#pragma once

#include "client/library/KVThumbnailInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    One server notification as the client keeps it: the common keys, the texts that the
    system notification and the notification lists show for its type, and the links of the
    rows that show it. Building one announces it: its alert sound and its system notification.

    The reference-data manager builds one per notification it has not seen and owns it.
*/
class KVNotification : public KVThumbnailInterface
{
public:
    /** Told of each notification the manager adds to its list, on the poller's thread and
        under the manager's lock: a listener only notes or posts what it needs, and is never
        told once it has been taken off the list. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void resievedNewNotification (const KVNotification& notification) = 0;
    };

    explicit KVNotification (juce::var& notification);

    /** Removes the rows that still show it; rows exist only on the message thread, where a
        notification that has rows is deleted. */
    ~KVNotification() override;

    juce::String getType() const      { return type; }
    juce::var getContents() const     { return content; }
    int getID() const                 { return id; }

    int id = 0;
    juce::String type;
    juce::var content;
    juce::int64 senderId = 0;
    juce::int64 recipientId = 0;
    juce::String status;
    juce::String dateSent;
    bool read = false;

    /** The rows showing it in the status-bar popup and in the notifications tab; set by the
        rows, not owned. */
    juce::TreeViewItem* popupRow = nullptr;
    juce::TreeViewItem* listRow = nullptr;

    juce::String title;
    juce::String message;
    juce::String senderName;
    juce::String action;
    juce::String subject;
    juce::String detail;
    juce::String senderOnline;
    juce::String projectId;
    juce::Time time;

private:
    void fillTexts();
    /** The alert sound of the type, or -1 for none. */
    int soundOfType() const;

    JUCE_DECLARE_NON_COPYABLE (KVNotification)
};
