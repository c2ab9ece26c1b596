/*
 * Shows contacts for picking, either as a grid of toggle tiles or as a tree of names under letter
 * headings, and reports which ones are ticked. The outer component creates one of the two views,
 * places it in a viewport and reads the result through the interface both views share. Ticks live
 * in the tiles or tree rows themselves, so the chosen list is gathered afresh on each request. A
 * click changes that state first and then notifies the registered listeners. From construction to
 * destruction both views also hear action messages, which make them build their contents or
 * repaint.
 */
#include "client/app/contacts/KVContactsCollectionComponent.h"

#include "client/app/KVCommonFlags.h"
#include "client/library/ImageCacher.h"
#include "client/model/IUserDataManager.h"
#include "client/model/UserInfoManager.h"
#include "client/model/records/KVUser.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVBuiltInImages.h"

#include <algorithm>
#include <cwctype>

namespace
{
    // Each view calls this with true in its constructor and false in its destructor, so neither
    // source keeps a pointer to a deleted view. Removal asks for the image cache without creating
    // it, so that closing a view late in shutdown does not bring a new cache to life.
    void listenToUsers (juce::ActionListener* listener, bool listen)
    {
        if (auto* users = dynamic_cast<UserInfoManager*> (IUserDataManager::getManager()))
        {
            if (listen)
                users->addActionListener (listener);
            else
                users->removeActionListener (listener);
        }

        // The avatars arrive through the image cache.
        if (listen)
            ImageCacher::getInstance()->addActionListener (listener);
        else if (auto* images = ImageCacher::getInstanceWithoutCreating())
            images->removeActionListener (listener);
    }

    /** The user's picture, the default picture, or nothing. */
    juce::Image avatarOf (KVUser* user)
    {
        auto image = user != nullptr ? user->getThumbnail() : juce::Image();
        // A null user also ends up here. The default picture may be invalid too, so callers must
        // test the result before drawing it.
        if (! image.isValid())
            image = IUserDataManager::getManager()->getDefaulfUserImage();
        return image;
    }
}

//==============================================================================
KVContactsCollectionInfo::KVContactsCollectionInfo (const std::vector<KVUser*>* list)
    : users (list != nullptr ? *list : IUserDataManager::getManager()->AccessContactList())
{
}

// A registration lasts as long as the collection, so a listener must stay alive while selections
// can still change.
void KVContactsCollectionInfo::AddListener (CListener* listener)
{
    if (listener != nullptr)
        listeners.insert (listener);
}

// The listeners are held in a set of pointers, so the order of the calls does not follow the order
// of registration.
void KVContactsCollectionInfo::OnUserSelectionChanged()
{
    for (auto* listener : listeners)
        listener->UserSelectedChanged();
}

//==============================================================================
KVContactInfoComponent::KVContactInfoComponent (KVUser* u) : juce::ToggleButton (juce::String()), user (u)
{
    setLookAndFeel (&look);
    setClickingTogglesState (true);
    // The grid's layout only positions tiles, so their size has to be set here.
    setSize (tileWidth, tileHeight);
}

KVContactInfoComponent::~KVContactInfoComponent()
{
    // The look is a member and is destroyed before the button base class, which must not be left
    // pointing at it.
    setLookAndFeel (nullptr);
}

//==============================================================================
KVContactsCollection::KVContactsCollection (const std::vector<KVUser*>* list) : KVContactsCollectionInfo (list)
{
    setName ("contactsCollection");
    makeTiles();
    listenToUsers (this, true);
}

KVContactsCollection::~KVContactsCollection()
{
    listenToUsers (this, false);
}

// Keeps tile i standing for users[i], which getChosenContacts relies on; call it after every
// change to the user list. Clearing deletes the old tiles, and their ticks go with them.
void KVContactsCollection::makeTiles()
{
    tiles.clear();
    for (auto* user : users)
    {
        auto* tile = tiles.add (new KVContactInfoComponent (user));
        tile->addListener (this);
        addAndMakeVisible (tile);
    }
}

int KVContactsCollection::getNumColumns() const
{
    // Narrower than one tile still shows one column, never a division by zero.
    return juce::jmax (1, getWidth() / KVContactInfoComponent::tileWidth);
}

int KVContactsCollection::calculateHeight() const
{
    if (tiles.isEmpty())
        return 0;
    const int columns = getNumColumns();
    // Rounds up to whole rows. At width 300 there are 300 / 86 = 3 columns, so 7 tiles need (7 +
    // 2) / 3 = 3 rows, which is 345 pixels.
    return ((tiles.size() + columns - 1) / columns) * KVContactInfoComponent::tileHeight;
}

void KVContactsCollection::resized()
{
    const int columns = getNumColumns();
    // With 3 columns, tile 4 lands in column 1 of row 1, at (86, 115).
    for (int i = 0; i < tiles.size(); ++i)
        tiles[i]->setTopLeftPosition ((i % columns) * KVContactInfoComponent::tileWidth,
                                      (i / columns) * KVContactInfoComponent::tileHeight);
}

std::vector<KVUser*> KVContactsCollection::getChosenContacts() const
{
    std::vector<KVUser*> chosen;
    for (int i = 0; i < tiles.size() && i < (int) users.size(); ++i)
        if (tiles[i]->getToggleState())
            chosen.push_back (users[(size_t) i]);
    return chosen;
}

// JUCE also calls this for hover and press changes, so listeners can be told when no tick has
// changed and should read the selection again.
void KVContactsCollection::buttonStateChanged (juce::Button*)
{
    OnUserSelectionChanged();
}

void KVContactsCollection::actionListenerCallback (const juce::String& message)
{
    if (message == "ContactsAreDownloaded")
    {
        users = IUserDataManager::getManager()->AccessContactList();
        makeTiles();
        setSize (getWidth(), calculateHeight());
        // setSize lays out only when the size really changes. If the new list fills the same
        // number of rows, the fresh tiles would otherwise all stay at the top-left corner.
        resized();
    }
    else if (message == "ALL_THUMBNAILS_LOADED" && isVisible())
    {
        repaint();
    }
}

//==============================================================================
KVConstactsRootTreeViewItem::KVConstactsRootTreeViewItem (const std::vector<KVUser*>* list, KVContactsTreeView& owner)
    : users (list), tree (owner)
{
}

juce::juce_wchar KVConstactsRootTreeViewItem::keyOf (const juce::String& name)
{
    const auto c = name[0];
    // Only plain a to z are folded: "anna" and "Anna" share the heading A, while a name starting
    // with an accented letter gets a heading of its own.
    return c >= 'a' && c <= 'z' ? (juce::juce_wchar) (c - 'a' + 'A') : c;
}

void KVConstactsRootTreeViewItem::itemOpennessChanged (bool isNowOpen)
{
    // A filled map marks the headings as built, so closing and reopening the root does not add
    // them twice.
    if (! isNowOpen || ! groups.empty() || users == nullptr)
        return;

    const auto selfId = IUserDataManager::getManager()->GetSelf()->GetId();
    for (auto* user : *users)
    {
        if (user == nullptr || user->GetId() == selfId)
            continue;
        const auto name = user->getDisplayName();
        // Skipping empty names guarantees that keyOf has a first character to read.
        if (name.isEmpty())
            continue;
        groups[keyOf (name)].push_back (user);
    }

    for (auto& [letter, list] : groups)
    {
        // Compares without regard to case; names that differ only in case keep their order from
        // the user list.
        std::stable_sort (list.begin(), list.end(), [] (KVUser* a, KVUser* b)
                          { return a->getDisplayName().toUpperCase().compare (b->getDisplayName().toUpperCase()) < 0; });
        // The tree item takes ownership of the heading, which points at the list inside the map.
        // Map entries do not move when others are added, so the pointer holds as long as the root
        // does.
        addSubItem (new KVContactsHeadingTreeViewItem (letter, &list, tree));
    }
}

KVContactsHeadingTreeViewItem::KVContactsHeadingTreeViewItem (juce::juce_wchar l, std::vector<KVUser*>* list, KVContactsTreeView& owner)
    : letter (l), users (list), tree (owner)
{
}

void KVContactsHeadingTreeViewItem::itemOpennessChanged (bool isNowOpen)
{
    // Rows are made once and kept when the heading closes, so their ticks survive and still count.
    if (! isNowOpen || getNumSubItems() > 0)
        return;
    for (auto* user : *users)
        addSubItem (new KVContactInfoTreeViewItem (user, tree));
}

void KVContactsHeadingTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    g.fillAll (juce::Colour (238, 238, 238));
    g.setColour (juce::Colour (68, 180, 227));
    const auto text = juce::String::charToString (letter);
    const int indent = getOwnerView() != nullptr ? getOwnerView()->getIndentSize() : 15;
    g.drawText (text, indent, 0, g.getCurrentFont().getStringWidth (text) + 1, height, juce::Justification::centredLeft);
    juce::ignoreUnused (width);
}

KVContactInfoTreeViewItem::KVContactInfoTreeViewItem (KVUser* u, KVContactsTreeView& owner) : user (u), tree (owner)
{
}

void KVContactInfoTreeViewItem::itemClicked (const juce::MouseEvent&)
{
    // The row keeps its own flag because canBeSelected turns off the tree's selection. It flips
    // before the listeners are told, so they read the new state.
    selected = ! selected;
    tree.OnUserSelectionChanged();
    repaintItem();
}

void KVContactInfoTreeViewItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (getIndexInParent() > 0)
    {
        g.setColour (juce::Colour (238, 238, 238));
        g.drawHorizontalLine (0, 0.0f, (float) (width - 1));
    }

    juce::Path circle;
    circle.addEllipse (0.0f, 2.0f, 35.0f, 35.0f);
    const auto image = avatarOf (user);
    if (image.isValid())
    {
        // Restores the clip region at the end of this block; otherwise the name and tick would be
        // cut to the circle.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (circle);
        g.drawImageAt (image.rescaled (35, 35), 0, 2);
    }
    else
    {
        g.setColour (KVAppColours::HeaderBarUserAvaBackground);
        g.fillPath (circle);
    }

    static const juce::Image tick = KVBuiltInImages::contactTick();
    g.setColour (KVAppColours::StdTextColour);
    // The name starts right of the avatar and stops 5 pixels before the tick. With a width of 200
    // and a tick 20 wide, it spans 40 to 173 and the tick starts at 178.
    g.drawText (user != nullptr ? user->getDisplayName() : juce::String(), 40, 0, width - tick.getWidth() - 47, height,
                juce::Justification::centredLeft, true);

    const int x = width - tick.getWidth() - 2, y = (height - tick.getHeight()) / 2;
    if (selected)
    {
        g.drawImageAt (tick, x, y);
    }
    else
    {
        g.setColour (juce::Colours::white);
        g.fillRect (x, y, tick.getHeight(), tick.getHeight());
    }
}

KVContactsTreeView::KVContactsTreeView (const std::vector<KVUser*>* list) : KVContactsCollectionInfo (list)
{
    setName ("contactsTreeView");
    setRootItemVisible (false);
    setOpenCloseButtonsVisible (false);
    setDefaultOpenness (true);
    setIndentSize (15);
    // Until the contacts are loaded the tree has no root; the download message then builds it.
    if (KVCommonFlags::loadedContacts.load())
        makeRoot();
    listenToUsers (this, true);
}

KVContactsTreeView::~KVContactsTreeView()
{
    listenToUsers (this, false);
    // The tree view does not own its root item, so it must let go before the root member is
    // destroyed.
    setRootItem (nullptr);
}

void KVContactsTreeView::makeRoot()
{
    // The root reads the users member of a base class, which outlives it.
    root = std::make_unique<KVConstactsRootTreeViewItem> (&users, *this);
    setRootItem (root.get());
    root->setOpen (true);
}

void KVContactsTreeView::actionListenerCallback (const juce::String& message)
{
    if (message == "ContactsAreDownloaded" && KVCommonFlags::loadedContacts.load() && root == nullptr)
        makeRoot();
    else if (message == "ALL_THUMBNAILS_LOADED" && isVisible())
        repaint();
}

// The result follows the headings and the sorted names beneath them, not the order of the user
// list.
std::vector<KVUser*> KVContactsTreeView::getChosenContacts() const
{
    std::vector<KVUser*> chosen;
    if (root == nullptr)
        return chosen;
    for (int h = 0; h < root->getNumSubItems(); ++h)
    {
        auto* heading = root->getSubItem (h);
        for (int r = 0; r < heading->getNumSubItems(); ++r)
            if (auto* row = dynamic_cast<KVContactInfoTreeViewItem*> (heading->getSubItem (r)))
                if (row->GetUserSelected())
                    chosen.push_back (row->getUser());
    }
    return chosen;
}

//==============================================================================
KVContactsCollectionComponent::KVContactsCollectionComponent (KVContactsCollectionInfo::DisplayMode mode, const juce::String& caption,
                                                              const std::vector<KVUser*>* users)
{
    captionLabel.setComponentID ("captionLabel");
    captionLabel.setText (caption, juce::dontSendNotification);
    captionLabel.setFont (captionLabel.getFont().boldened().withHeight (15.0f));
    captionLabel.setColour (juce::Label::textColourId, KVAppColours::StdTextColour);
    captionLabel.setBorderSize ({});
    addAndMakeVisible (captionLabel);

    if (mode == KVContactsCollectionInfo::Grid)
    {
        auto grid = std::make_unique<KVContactsCollection> (users);
        // Taken before the move, since the view is then held as a plain component. This pointer
        // owns nothing and is valid as long as the view.
        info = grid.get();
        view = std::move (grid);
    }
    else
    {
        auto tree = std::make_unique<KVContactsTreeView> (users);
        info = tree.get();
        view = std::move (tree);
    }

    viewport.setScrollBarsShown (true, false, true, false);
    // False leaves ownership with the view member, so the viewport never deletes it.
    viewport.setViewedComponent (view.get(), false);
    addAndMakeVisible (viewport);
}

KVContactsCollectionComponent::~KVContactsCollectionComponent()
{
    viewport.setViewedComponent (nullptr, false);
}

void KVContactsCollectionComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void KVContactsCollectionComponent::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto font = captionLabel.getFont();
    captionLabel.setBounds (0, 0, (int) (font.getStringWidthFloat (captionLabel.getText()) * 1.3f), (int) font.getHeight());
    viewport.setBounds (0, captionLabel.getBottom() + 9, getWidth(), getHeight() - captionLabel.getBottom() - 9);

    // The grid derives its columns from its own width, so the width must be set before
    // calculateHeight is called. The height of 10 is only temporary.
    view->setSize (getWidth(), 10);
    // The grid takes its full height and the outer viewport scrolls it; the tree gets just the
    // viewport's height and scrolls its rows itself.
    if (auto* grid = dynamic_cast<KVContactsCollection*> (view.get()))
        grid->setBounds (0, 0, getWidth(), grid->calculateHeight());
    else
        view->setBounds (0, 0, getWidth(), viewport.getHeight());
}
