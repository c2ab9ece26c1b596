#pragma once

#include "client/comm/ChatFileDownloaderTask.h"
#include "client/model/records/KVConversation.h"
#include "client/model/records/KVMessage.h"
#include "client/net/DownloadThread.h"
#include "client/ui/chat/messages/KVChatRowHost.h"
#include "client/ui/kit/LoadingAnimating.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

class ChatAttachment;
class ChatTreeViewItem;
class KVChatLoadingIndicator;
class KVIconedTextButton;
class KVUser;
class ProjectPushPullTask;

/** One attachment of a message row: its displayed attachment, its controls while the row
    is shown, and the transfer that runs for it. */
struct KVChatItemAttachmentFile
{
    KVChatItemAttachmentFile();

    ChatTreeViewItem* owner = nullptr;
    int number = 0;                                  // position in the message plus one
    ChatAttachment* displayed = nullptr;             // the chat service's
    juce::ImageButton* downloadButton = nullptr;     // the row component's
    KVChatLoadingIndicator* pie = nullptr;           // the row component's
    LoadingAnimating* downloadSpinner = nullptr;     // the row component's
    ChatFileDownloaderTask* downloadTask = nullptr;  // not owned
    ProjectPushPullTask* pullTask = nullptr;         // not owned
    juce::ReferenceCountedObjectPtr<LoadingAnimating> thumbnailSpinner;
    KVIconedTextButton* pullButton = nullptr;        // the row component's
    juce::ImageButton* playButton = nullptr;         // the row component's
    /** The transfer's progress, written by its thread, shown by the pie. */
    std::shared_ptr<std::atomic<float>> progress = std::make_shared<std::atomic<float>> (0.0f);
};

class ChatTreeViewItemComponent;

/**
    One message of a conversation view as a row of its tree: a speech bubble (own messages on
    the right in blue, others' on the left in white with the author's avatar, online dot and
    name), an optional date header, the time, and a line per attachment with download, PULL
    and play controls. Downloads go into the Downloads folder under a free name.
*/
class ChatTreeViewItem : public juce::TreeViewItem,
                         public DownloadThreadHandler,
                         public juce::ActionListener
{
public:
    ChatTreeViewItem (KVChatRowHost* view, const KVMessage& message, KVConversation* room, bool dateHeader);
    ~ChatTreeViewItem() override;

    bool mightContainSubItems() override { return true; }
    int getItemWidth() const override;
    int getItemHeight() const override { return itemHeight; }
    bool canBeSelected() const override { return false; }
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem (juce::Graphics&, int, int) override {}
    void itemClicked (const juce::MouseEvent&) override {}
    void itemSelectionChanged (bool) override {}

    void actionListenerCallback (const juce::String& message) override;
    void handleProgress (void* tag, double progress) override;

    void rescaleItemHeight();
    void rescaleLayout();
    juce::String getFileUrl (int index) const;

    /** The row's height for these parts (the rule of the bubbles). */
    static int heightFor (float textHeight, bool authorChangeBelow, bool otherKnownAuthor, bool dateHeader, int attachments);

    /** Starts the download of attachment i (button or double-click). */
    void download (int index, bool fromButton);
    /** Starts the pull of the revision of attachment i. */
    void pull (int index, bool fromButton);
    void play (int index);

    /** The record states the view switches (download tasks started or ended, pulls ended). */
    void taskAdded (ChatFileDownloaderTask* task);
    bool taskErased (ChatFileDownloaderTask* task);
    bool pullCompleted (ProjectPushPullTask* task);

    KVChatRowHost* const view;
    ChatTreeViewItemComponent* component = nullptr;
    std::unique_ptr<juce::TextLayout> textLayout;
    int itemHeight = 0;
    bool loadOlderOnShow = false;
    bool listening = false;
    KVUser* author = nullptr;
    KVMessage message;
    KVConversation* room;
    std::vector<KVChatItemAttachmentFile> records;
    bool own = false;
    bool authorChangeBelow = false;
    bool dateHeader = false;
    bool hasAttachments = false;

private:
    KVChatItemAttachmentFile* idleRecord (int index);
    void relayout();
    void listen();
    void stopListening();
    void showTransfer (KVChatItemAttachmentFile& record, bool hideButton);
    void endTransfer (KVChatItemAttachmentFile& record);

    JUCE_DECLARE_WEAK_REFERENCEABLE (ChatTreeViewItem)
    JUCE_DECLARE_NON_COPYABLE (ChatTreeViewItem)
};

/** The component of a shown message row: it paints the bubble and hosts the controls. */
class ChatTreeViewItemComponent : public juce::Component,
                                  public juce::Button::Listener
{
public:
    ChatTreeViewItemComponent (ChatTreeViewItem& row);
    ~ChatTreeViewItemComponent() override;

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** The left edge of the icons and the top of attachment i's icon square. */
    int iconX() const;
    int iconY (int index) const;
    /** The attachment a double-click at this point hits, or -1. */
    int attachmentAt (juce::Point<int> point) const;

    ChatTreeViewItem& row;

private:
    juce::OwnedArray<juce::Component> widgets;   // the controls made for the records

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChatTreeViewItemComponent)
};
