#pragma once

#include "client/comm/ChatFileDownloaderTask.h"
#include "client/model/records/KVAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

class KVChatLoadingIndicator;
class KVCTWorkspaceFileViewListBox;
class KVProjectList;

/** The 33-pixel header of the attachments view: the number of files and the sort button. */
class KVCTWorkspaceFileViewHeaderBar : public juce::Component,
                                       public juce::Button::Listener,
                                       public juce::ComponentListener
{
public:
    KVCTWorkspaceFileViewHeaderBar();
    ~KVCTWorkspaceFileViewHeaderBar() override;

    void setLabel (const juce::String& text);
    const juce::String& getLabel() const { return label; }
    void execute();
    juce::ImageButton& getOptionButton() { return optionButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void componentVisibilityChanged (juce::Component&) override;

private:
    juce::ImageButton optionButton { "optionImageButton" };
    juce::String label { "0 files" };
};

/** One attachment of the room: icon, name, uploader, date, download and play buttons. */
class KVListBoxFileItem : public juce::Component,
                          public juce::Button::Listener
{
public:
    KVListBoxFileItem (const juce::Image& icon, KVCTWorkspaceFileViewListBox& list, int row);
    ~KVListBoxFileItem() override;

    void UpdateInfo (int row);
    void downloadFinished();
    void PlayAttachment();

    /** Where this row saves its attachment: a free name in the Downloads folder. */
    juce::File getLocalFile() const { return localFile; }
    const KVAttachment& getAttachment() const { return attachment; }
    juce::ImageButton& getDownloadButton() { return downloadButton; }
    juce::ImageButton* getPlayButton() { return playButton.get(); }
    KVChatLoadingIndicator& getPie() { return *pie; }
    juce::String dateText() const;

    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    void makePlayButton();

    juce::Image icon;
    KVCTWorkspaceFileViewListBox& list;
    juce::ImageButton downloadButton { "downloadButton" };
    std::unique_ptr<juce::ImageButton> playButton;
    std::unique_ptr<KVChatLoadingIndicator> pie;
    KVAttachment attachment;
    juce::File localFile;
    bool dragStarted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVListBoxFileItem)
};

/** The list of a room's attachments, its own model; files dropped on it are not sent. */
class KVCTWorkspaceFileViewListBox : public juce::ListBox,
                                     public juce::ListBoxModel,
                                     public juce::FileDragAndDropTarget
{
public:
    KVCTWorkspaceFileViewListBox();
    ~KVCTWorkspaceFileViewListBox() override;

    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    void listBoxItemClicked (int, const juce::MouseEvent&) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    bool isInterestedInFileDrag (const juce::StringArray&) override { return ! ownDrag; }
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    const std::vector<KVAttachment>* attachments() const;

    juce::Image downloadIcon;
    bool ownDrag = false;
};

/**
    Every file attached in a room, fetched from the server each time the view opens, with a
    header that counts them and sorts them by date, type, name or uploader.
*/
class KVChatTabWorkspaceFileView : public juce::Component,
                                   public juce::Button::Listener,
                                   public juce::ActionListener
{
public:
    KVChatTabWorkspaceFileView();
    ~KVChatTabWorkspaceFileView() override;

    /** Another room: its branches list (if any) goes. */
    void setRoomID (juce::int64 id);
    juce::int64 getRoomID() const { return roomId; }
    std::vector<KVAttachment>& getAttachments() { return attachments; }
    void addAttachment (const juce::String& path);
    void execute();
    /** The attachments list shown, the branches list hidden; ShowBranches the other way. */
    void ShowAttachments();
    void ShowBranches();
    /** A branches list exists and shows: only for a project room whose view the launch
        window's attachments side menu watches. */
    bool IsBranchesShowing() const;
    juce::Component* getBranchesList() const;

    /** Sorts by the menu's item (2 date, 3 file type, 4 name, 5 user). */
    void sortBy (int item, bool ascending);

    KVCTWorkspaceFileViewHeaderBar* getHeaderBar() const { return headerBar.get(); }
    KVCTWorkspaceFileViewListBox* getList() const { return list.get(); }

    /** The sort menu (tests answer in its place): the chosen item, 0 when dismissed. */
    static std::function<int (juce::PopupMenu&)> runMenu;

    void paint (juce::Graphics&) override;
    void resized() override;
    void actionListenerCallback (const juce::String&) override;
    void buttonClicked (juce::Button*) override;

private:
    std::unique_ptr<KVCTWorkspaceFileViewHeaderBar> headerBar;
    std::unique_ptr<KVCTWorkspaceFileViewListBox> list;
    std::unique_ptr<KVProjectList> branchesList;   // the project's tree, for a project room
    std::vector<KVAttachment> attachments;
    juce::int64 roomId = 0;
    bool ascending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVChatTabWorkspaceFileView)
};
