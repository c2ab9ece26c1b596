/*
 * Shows the files attached in a room as a sortable list whose rows can download, play, open or
 * drag out their file. After setRoomID(), execute() fetches the attachments, builds the header and
 * list on first use and refreshes the rows. The view owns the vector of attachments; the list
 * reads it through its parent, and a row keeps a copy of its entry. The header hands its button
 * clicks up to the view, which sorts the vector and updates the list. A download reports through a
 * relay object that can outlive its row.
 */
#include "client/ui/chat/files/KVChatTabWorkspaceFileView.h"

#include "client/ui/chat/files/KVLaunchWindowWorkspaceFileViewMenu.h"
#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/comm/ChatAttachment.h"
#include "client/comm/ChatManager.h"
#include "client/library/AudioPlayManager.h"
#include "common/preview/KVPrelistenEntity.h"
#include "client/model/IUserDataManager.h"
#include "client/model/records/KVUser.h"
#include "client/ui/chat/KVChatDownloads.h"
#include "client/ui/chat/KVChatImages.h"
#include "client/ui/chat/messages/KVChatLoadingIndicator.h"
#include "client/ui/chat/KVChatButtons.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/projects/KVProjectViewHooks.h"
#include "client/ui/projects/tree/KVProjectList.h"
#include "platform/KVBroadcastBus.h"
#include "platform/KVUtf8.h"

namespace
{
    constexpr int headerHeight = 33;

    // A component whose look-and-feel is not the app's own gets a plain font of height 15, so
    // painting does not depend on which look is set.
    juce::Font lookFont (juce::Component& c)
    {
        if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&c.getLookAndFeel()))
            return look->getFont();
        return juce::Font (15.0f);
    }

    // Sort key for an uploader, last name first. Two empty names join to a single space, and then
    // the GetUserNik() text is used; a first name alone, such as "Ann", keeps its leading space.
    // An uploader who cannot be found gets an empty key and comes first in ascending order.
    juce::String uploaderKey (const KVAttachment& a)
    {
        auto* users = IUserDataManager::getManager();
        auto* user = users != nullptr ? users->AccessUserById (a.getUploaderId()) : nullptr;
        if (user == nullptr)
            return {};
        const auto name = KVUtf8::text (user->GetLastName() + " " + user->GetFirstName());
        return name == " " ? KVUtf8::text (user->GetUserNik()) : name;
    }

    /** What a row's download reports to: the row while it still shows that attachment.
        It deletes itself when the download has ended. */
    class FileRowDownload : public KVChatDownloadRow,
                            public DownloadThreadHandler
    {
    public:
        // The id is remembered because the list reuses its rows: when the download ends, the same
        // component may show another attachment.
        FileRowDownload (KVListBoxFileItem& item, std::shared_ptr<std::atomic<float>> value)
            : row (&item), attachmentId (item.getAttachment().getId()), progress (std::move (value)) {}

        void handleProgress (void*, double fraction) override
        {
            progress->store ((float) fraction);
            // At most one repaint is pending at a time: exchange() returns true until the posted
            // message has cleared the flag, so frequent progress calls do not fill the message
            // queue.
            if (! repaintPosted.exchange (true))
            {
                juce::Component::SafePointer<KVListBoxFileItem> target (row);
                auto* flag = &repaintPosted;
                std::weak_ptr<int> alive = token;
                juce::MessageManager::callAsync ([target, flag, alive]
                {
                    // The flag lives inside the relay, which may have deleted itself before this
                    // message runs. The token dies with the relay, so it must be checked before
                    // the flag is touched.
                    if (alive.expired())
                        return;
                    flag->store (false);
                    if (auto* r = target.getComponent())
                        r->repaint();
                });
            }
        }

        void downloadFinished() override
        {
            // The relay leaves the task's handlers before it is deleted, so the task does not go
            // on calling it.
            if (task != nullptr)
                task->eraseHandler (this);
            if (auto* r = row.getComponent())
                if (r->getAttachment().getId() == attachmentId)
                    r->downloadFinished();
            // This has to stay the last statement, as no member may be used after it. It also
            // means that the object must be created with new, as the row's buttonClicked() does.
            delete this;
        }

        ChatFileDownloaderTask* task = nullptr;

    private:
        juce::Component::SafePointer<KVListBoxFileItem> row;
        juce::int64 attachmentId;
        std::shared_ptr<std::atomic<float>> progress;
        std::atomic<bool> repaintPosted { false };
        std::shared_ptr<int> token = std::make_shared<int> (0);
    };
}

//==============================================================================
KVCTWorkspaceFileViewHeaderBar::KVCTWorkspaceFileViewHeaderBar()
{
    const auto source = KVChatImages::get (KVChatImages::Kind::option);
    // Scales the icon to a height of 17 and keeps its proportions: a 40 by 20 picture becomes 34
    // by 17. The lower limit of 1 keeps a very narrow picture from getting a width of zero.
    const auto image = source.rescaled (juce::jmax (1, source.getWidth() * 17 / source.getHeight()), 17);
    KVChatButtons::setUp (optionButton, image, this);
    addChildComponent (optionButton);
}

KVCTWorkspaceFileViewHeaderBar::~KVCTWorkspaceFileViewHeaderBar()
{
    optionButton.removeListener (this);
}

void KVCTWorkspaceFileViewHeaderBar::setLabel (const juce::String& text)
{
    label = text;
    repaint();
}

void KVCTWorkspaceFileViewHeaderBar::execute()
{
    setVisible (true);
    optionButton.setVisible (true);
}

void KVCTWorkspaceFileViewHeaderBar::resized()
{
    // A square at the right end: in a header 300 wide and 33 high it starts at 267.
    optionButton.setBounds (getWidth() - getHeight(), 0, getHeight(), getHeight());
}

void KVCTWorkspaceFileViewHeaderBar::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabHeaderBackgroundColour);
    const auto font = lookFont (*this).boldened();
    const int width = font.getStringWidth (label);
    g.setFont (font);
    g.setColour (KVAppColours::ChatHeaderCaptionColour);
    // The box is as wide as the measured text and centred by hand: 100 pixels of text in a header
    // 400 wide start at 150.
    g.drawText (label, getWidth() / 2 - width / 2, 7, width, 19, juce::Justification::centred, true);
}

// The header does not sort anything itself. It passes the click to its direct parent, which has to
// be a button listener to receive it.
void KVCTWorkspaceFileViewHeaderBar::buttonClicked (juce::Button* button)
{
    if (auto* listener = dynamic_cast<juce::Button::Listener*> (getParentComponent()))
        listener->buttonClicked (button);
}

// The view registers the header as a listener of the attachments list, so the sort button
// disappears when the branches take the list's place and returns together with the list.
void KVCTWorkspaceFileViewHeaderBar::componentVisibilityChanged (juce::Component& listShown)
{
    optionButton.setVisible (isVisible() && listShown.isVisible());
}

//==============================================================================
KVListBoxFileItem::KVListBoxFileItem (const juce::Image& listIcon, KVCTWorkspaceFileViewListBox& owner, int row)
    : icon (listIcon.rescaled (15, 15)), list (owner), pie (std::make_unique<KVChatLoadingIndicator> (nullptr, 0))
{
    KVChatButtons::setUp (downloadButton, icon, this);
    downloadButton.setLookAndFeel (&juce::LookAndFeel::getDefaultLookAndFeel());
    addAndMakeVisible (downloadButton);
    addChildComponent (pie.get());
    // Called last because it lays out the pie and the download button and may add the play button.
    UpdateInfo (row);
}

KVListBoxFileItem::~KVListBoxFileItem()
{
    downloadButton.setLookAndFeel (nullptr);
    if (playButton != nullptr)
        playButton->setLookAndFeel (nullptr);
}

void KVListBoxFileItem::makePlayButton()
{
    playButton = std::make_unique<juce::ImageButton> ("PlayButton");
    const auto image = KVChatImages::get (KVChatImages::Kind::playBlack).rescaled (16, 16);
    KVChatButtons::setUp (*playButton, image, this);
    playButton->setLookAndFeel (&juce::LookAndFeel::getDefaultLookAndFeel());
    playButton->setSize (image.getWidth(), image.getHeight());
    addAndMakeVisible (playButton.get());
}

// Binds the row to the entry at this index, both for a new row and for one the list reuses. With
// no attachments to read, or an index outside them, the row keeps what it had.
void KVListBoxFileItem::UpdateInfo (int row)
{
    const auto* all = list.attachments();
    if (all == nullptr || ! juce::isPositiveAndBelow (row, (int) all->size()))
        return;

    attachment = (*all)[(size_t) row];
    const auto name = KVChatDownloads::legalName (KVUtf8::text (attachment.getFileName()));
    // This is the plain name in the Downloads folder, so a file already there under that name
    // counts as the row's local copy for its colour, double click and drag. Starting a download
    // replaces it with the path from targetFor().
    localFile = KVChatDownloads::downloadsFolder().getChildFile (name);

    // A reused row may change between playable and not: an existing play button is kept for the
    // next playable file and removed for any other.
    if (attachment.IsPlayable() && playButton == nullptr)
        makePlayButton();
    else if (! attachment.IsPlayable())
        playButton.reset();
    resized();
    repaint();
}

void KVListBoxFileItem::downloadFinished()
{
    pie->setVisible (false);
    downloadButton.setEnabled (true);
    repaint();
}

juce::String KVListBoxFileItem::dateText() const
{
    const auto date = attachment.getDate();
    // Months count from 0, so March is 2 and is shown as 3. Days and months get no leading zero.
    return juce::String (date.getDayOfMonth()) + "/" + juce::String (date.getMonth() + 1) + "/" + juce::String (date.getYear());
}

void KVListBoxFileItem::resized()
{
    const int w = getWidth(), h = getHeight();
    pie->setBounds (12, 12, 38, 38);
    // With the 15-pixel icon in a row 600 wide and 60 high, the button lands at x 568 (600 - 7 -
    // 25) and y 22. A play button 16 wide then starts at 550, two pixels to its left.
    downloadButton.setBounds (w - icon.getWidth() / 2 - 25, (h - icon.getWidth()) / 2, icon.getWidth(), icon.getHeight());
    if (playButton != nullptr)
        playButton->setTopLeftPosition (downloadButton.getX() - 2 - playButton->getWidth(), (h - playButton->getHeight()) / 2);
}

void KVListBoxFileItem::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (KVAppColours::ChatTabContentColour);
    g.setColour (KVAppColours::ChatTabRowSeparatorColour);
    g.drawHorizontalLine (h - 1, 63.0f, (float) w);

    if (auto* shown = ChatManager::getInstance()->getChatAttachment (attachment))
        if (shown->mainImage.isValid())
            g.drawImage (shown->mainImage, 12, 12, 38, 38, 0, 0, shown->mainImage.getWidth(), shown->mainImage.getHeight());

    // Width of the name: two thirds of the row less the left margin of 63. In a row 600 wide that
    // is 337, so the name runs from 63 to 400 and the date starts at 400.
    const auto n = (float) w / 3.0f * 2.0f - 63.0f;
    const auto font = lookFont (*this);

    g.setFont (font.boldened());
    g.setColour (localFile.existsAsFile() ? KVAppColours::LocalFileTextColour : KVAppColours::StdTextColour);
    g.drawText (KVUtf8::text (attachment.getFileName()), 63, 12, (int) n, 19, juce::Justification::centredLeft, true);

    juce::String uploader;
    // A user record with id 0 gets the explanatory text in place of a name; with no record at all
    // the line is just "by ".
    if (auto* users = IUserDataManager::getManager())
        if (auto* user = users->AccessUserById (attachment.getUploaderId()))
            uploader = user->GetId() == 0 ? juce::String ("<user doesn't exist in your contact list>") : user->getDisplayName();

    g.setFont (font);
    g.setColour (KVAppColours::ChatButtonTextColour);
    g.drawText ("by " + uploader, 63, 32, w - 73, 19, juce::Justification::centredLeft, true);

    // The date ends at the leftmost button, so it has less room when the row has a play button.
    const int rightEnd = playButton != nullptr ? playButton->getX() : downloadButton.getX();
    g.drawText (dateText(), (int) n + 63, (h - 10) / 2, rightEnd - (int) n - 63, 5 + (int) font.getHeight(),
                juce::Justification::centredLeft, true);
}

void KVListBoxFileItem::buttonClicked (juce::Button* button)
{
    if (button == playButton.get())
    {
        PlayAttachment();
        return;
    }
    if (button != &downloadButton)
        return;

    auto* shown = ChatManager::getInstance()->getChatAttachment (attachment);
    pie->setProgress (0.0f);
    pie->setBounds (12, 12, 38, 38);
    pie->setVisible (true);

    // The same free name as the message rows take: nothing in Downloads is overwritten.
    localFile = KVChatDownloads::targetFor (attachment);
    auto* relay = new FileRowDownload (*this, pie->getProgressSource());
    auto* task = new ChatFileDownloaderTask (attachment, localFile.getFullPathName(), shown->secondImage, relay);
    // The task's constructor takes the relay, so the relay can learn its task only afterwards. It
    // needs that pointer to take itself off the task at the end.
    relay->task = task;
    task->addHandler (relay);
    // Keeps a second click from starting another download; downloadFinished() enables the button
    // again.
    downloadButton.setEnabled (false);
    repaint();
}

// Plays only from a row that sits somewhere inside a tab. The entry carries both the attachment's
// URL and the local path.
void KVListBoxFileItem::PlayAttachment()
{
    if (! attachment.IsPlayable() || findParentComponentOfClass<KVLaunchWindowTabContentComponent>() == nullptr)
        return;
    CEditedPrelistenEntity entry (KVUtf8::text (attachment.getFileName()),
                                  KVUtf8::text (attachment.getURL()),
                                  localFile.getFullPathName(), {}, nullptr, nullptr);
    AudioPlayManager::getInstance()->play (entry);
}

void KVListBoxFileItem::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The desktop's opener, with an argument list: the file is opened, never run.
    if (e.mods.isLeftButtonDown() && localFile.existsAsFile())
        KVProjectViewHooks::openWithDesktop (localFile);
}

// mouseDrag() is called repeatedly during one press, so dragStarted limits it to a single outgoing
// drag until the button is released. Movement small enough to count as a click is ignored, and so
// is a row whose file is not on disk.
void KVListBoxFileItem::mouseDrag (const juce::MouseEvent& e)
{
    if (dragStarted || ! e.mods.isLeftButtonDown() || e.mouseWasClicked() || ! localFile.existsAsFile())
        return;
    dragStarted = true;
    // Set before the drag begins, so that the list refuses its own row's file when the drag passes
    // over it.
    list.ownDrag = true;
    KVProjectViewHooks::dragFilesOut ({ localFile.getFullPathName() }, false);
}

void KVListBoxFileItem::mouseUp (const juce::MouseEvent&)
{
    dragStarted = false;
    list.ownDrag = false;
}

//==============================================================================
KVCTWorkspaceFileViewListBox::KVCTWorkspaceFileViewListBox()
    : juce::ListBox ("attachments", nullptr),
      downloadIcon (KVChatImages::get (KVChatImages::Kind::download).rescaled (15, 15))
{
    setModel (this);
    setRowHeight (60);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
}

KVCTWorkspaceFileViewListBox::~KVCTWorkspaceFileViewListBox()
{
    // The list is its own model, and its ListBoxModel base is destroyed before its ListBox base,
    // so the list box must let go of the model here.
    setModel (nullptr);
}

// The list must be a direct child of the view, since the view's vector is found through the
// parent. Until then the result is null, which getNumRows() counts as zero rows.
const std::vector<KVAttachment>* KVCTWorkspaceFileViewListBox::attachments() const
{
    auto* view = dynamic_cast<KVChatTabWorkspaceFileView*> (getParentComponent());
    return view != nullptr ? &view->getAttachments() : nullptr;
}

int KVCTWorkspaceFileViewListBox::getNumRows()
{
    const auto* all = attachments();
    return all != nullptr ? (int) all->size() : 0;
}

// The list box hands over the existing component and takes ownership of the one returned, so a
// component that is not returned must be deleted here. A row of the right type is rebound instead
// of rebuilt.
juce::Component* KVCTWorkspaceFileViewListBox::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    if (row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }
    if (auto* item = dynamic_cast<KVListBoxFileItem*> (existing))
    {
        item->UpdateInfo (row);
        return item;
    }
    delete existing;
    return new KVListBoxFileItem (downloadIcon, *this, row);
}

void KVCTWorkspaceFileViewListBox::filesDropped (const juce::StringArray&, int, int)
{
    // A row's own file that came back, or files for a room the list cannot send to: the
    // attachments view sends nothing (files are attached in the conversation itself).
    ownDrag = false;
}

//==============================================================================
std::function<int (juce::PopupMenu&)> KVChatTabWorkspaceFileView::runMenu = [] (juce::PopupMenu& menu) { return menu.show(); };

KVChatTabWorkspaceFileView::KVChatTabWorkspaceFileView()
{
    KVBroadcastBus::getInstance().registerBroadcastListener (this);
}

KVChatTabWorkspaceFileView::~KVChatTabWorkspaceFileView()
{
    if (auto* menu = KVLaunchWindowWorkspaceFileViewMenu::getInstanceWithoutCreating())
        menu->UnregisterWorkspaceView (this);
    KVBroadcastBus::getInstance().deregisterBroadcastListener (this);
    // The header listens to the list, so the link is cut before either of them is destroyed.
    if (headerBar != nullptr && list != nullptr)
        list->removeComponentListener (headerBar.get());
    branchesList.reset();
    list.reset();
    headerBar.reset();
}

// Only the id and the branches change here. The old room's attachments stay in the vector until
// execute() fetches the new ones.
void KVChatTabWorkspaceFileView::setRoomID (juce::int64 id)
{
    roomId = id;
    branchesList.reset();
}

// Adds to the local vector only: the list is not refreshed, and the next execute() replaces the
// whole vector.
void KVChatTabWorkspaceFileView::addAttachment (const juce::String& path)
{
    attachments.emplace_back (path);
}

void KVChatTabWorkspaceFileView::execute()
{
    attachments = ChatManager::getInstance()->GetAttachments (roomId);
    // Opening the sort menu flips this first, so the first sort after a fetch is ascending.
    ascending = false;

    if (headerBar == nullptr)
    {
        headerBar = std::make_unique<KVCTWorkspaceFileViewHeaderBar>();
        list = std::make_unique<KVCTWorkspaceFileViewListBox>();
        addChildComponent (headerBar.get());
        addChildComponent (list.get());
        list->addComponentListener (headerBar.get());
    }

    // The side menu that watches this view switches to the project's branches in a project
    // room.
    auto* menu = KVLaunchWindowWorkspaceFileViewMenu::getInstanceWithoutCreating();
    if (menu != nullptr && menu->WorkspaceViewIsRegistered (this))
    {
        const auto room = ChatManager::getInstance()->GetRoomByID (roomId, false);
        if (room.GetId() == roomId && room.getType() == "project" && room.GetProjectId() != 0)
        {
            // Made anew at each execute() that finds a project room, and kept hidden until
            // ShowBranches().
            branchesList = std::make_unique<KVProjectList> ((int) room.GetProjectId());
            branchesList->setName ("branchesList");
            addChildComponent (branchesList.get());
            branchesList->ReloadProjects();
        }
    }

    list->setVisible (true);
    if (branchesList != nullptr)
        branchesList->setVisible (false);
    setVisible (true);

    const auto count = (int) attachments.size();
    // Only a count of 1 drops the plural: "0 files", "1 file", "2 files".
    headerBar->setLabel (juce::String (count) + " file" + (count == 1 ? "" : "s"));
    // On the first run the list was shown while the header was still hidden, and the header's
    // listener therefore hid the sort button. This call shows both, so it has to follow the list's
    // setVisible().
    headerBar->execute();

    list->updateContent();
    // Called directly because new children have no bounds yet and the view's own size may not have
    // changed.
    resized();
}

void KVChatTabWorkspaceFileView::ShowAttachments()
{
    if (list != nullptr)
        list->setVisible (true);
    if (branchesList != nullptr)
        branchesList->setVisible (false);
}

void KVChatTabWorkspaceFileView::ShowBranches()
{
    if (list != nullptr)
        list->setVisible (false);
    if (branchesList != nullptr)
        branchesList->setVisible (true);
}

bool KVChatTabWorkspaceFileView::IsBranchesShowing() const
{
    return branchesList != nullptr && branchesList->isVisible();
}

juce::Component* KVChatTabWorkspaceFileView::getBranchesList() const
{
    return branchesList.get();
}

// Both directions are stable: entries that compare equal keep their earlier order, so sorting by
// date and then by file type leaves each type in date order. Descending swaps the arguments of the
// comparison; negating its result would make equal entries each come before the other, which the
// sort does not allow. An item other than 2, 3 or 4 sorts by uploader.
void KVChatTabWorkspaceFileView::sortBy (int item, bool increasing)
{
    const auto less = [item] (const KVAttachment& a, const KVAttachment& b)
    {
        switch (item)
        {
            case 2:  return a.getDate() < b.getDate();
            case 3:  return a.getMimeType() < b.getMimeType();
            case 4:  return a.getFileName() < b.getFileName();
            default: return uploaderKey (a) < uploaderKey (b);
        }
    };

    if (increasing)
        std::stable_sort (attachments.begin(), attachments.end(), less);
    else
        std::stable_sort (attachments.begin(), attachments.end(), [&less] (const KVAttachment& a, const KVAttachment& b) { return less (b, a); });
}

// Buttons are told apart by name, so renaming one breaks its action here. The back button hides
// the view and lets the tab place its progress bar again.
void KVChatTabWorkspaceFileView::buttonClicked (juce::Button* button)
{
    if (button->getName() == "backButton")
    {
        setVisible (false);
        if (auto* tab = dynamic_cast<KVLaunchWindowTabContentComponent*> (getParentComponent()))
            tab->SetProgressBarBounds();
        return;
    }

    if (button->getName() != "optionImageButton" || attachments.empty())
        return;

    // The order turns round each time the menu opens, whatever is then chosen.
    ascending = ! ascending;
    juce::PopupMenu menu;
    menu.addItem (1, "List by...", true);
    menu.addSeparator();
    menu.addItem (2, "Date");
    menu.addItem (3, "File type");
    menu.addItem (4, "Name");
    menu.addItem (5, "User");
    juce::LookAndFeel::getDefaultLookAndFeel().setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);

    // The menu is modal: the view may go (its chat closed) while it is open.
    const juce::Component::SafePointer<KVChatTabWorkspaceFileView> view (this);
    const int chosen = runMenu ? runMenu (menu) : 0;
    // 0 means the menu was dismissed and 1 is its heading, so only 2 to 5 sort. The pointer is
    // tested before any member is used again.
    if (chosen < 2 || chosen > 5 || view == nullptr)
        return;

    sortBy (chosen, ascending);
    list->updateContent();
    list->repaint();
}

// The message names no room, so a visible view fetches its attachments again whichever room got
// the new ones. A hidden view ignores it and catches up at its next execute().
void KVChatTabWorkspaceFileView::actionListenerCallback (const juce::String& message)
{
    if (message == "ADDED_ATTACHMENTS" && isVisible())
        execute();
}

// May run before the first execute(), when none of the children exist yet. The two lists share the
// area below the header, as one replaces the other.
void KVChatTabWorkspaceFileView::resized()
{
    if (headerBar != nullptr)
        headerBar->setBounds (0, 0, getWidth(), headerHeight);
    if (list != nullptr)
        list->setBounds (0, headerHeight, getWidth(), getHeight() - headerHeight);
    if (branchesList != nullptr)
        branchesList->setBounds (0, headerHeight, getWidth(), getHeight() - headerHeight);
}

void KVChatTabWorkspaceFileView::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::ChatTabContentColour);
}
