#pragma once

#include "client/ui/kit/skins/KVContactInfoToggleButtonLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <set>
#include <vector>

class KVUser;

/** What both views of the contact picker offer: the ticked users and selection listeners. */
class KVContactsCollectionInfo
{
public:
    enum DisplayMode { Grid = 0, Tree = 1 };

    class CListener
    {
    public:
        virtual ~CListener() = default;
        virtual void UserSelectedChanged() = 0;
    };

    /** A copy of the list, or of the logged-in user's contacts for a null list. */
    explicit KVContactsCollectionInfo (const std::vector<KVUser*>* users);
    virtual ~KVContactsCollectionInfo() = default;

    virtual std::vector<KVUser*> getChosenContacts() const = 0;
    virtual DisplayMode GetDisplayMode() const = 0;

    /** Ignores null and a listener already registered. */
    void AddListener (CListener* listener);
    /** Tells every listener once. */
    void OnUserSelectionChanged();

    const std::vector<KVUser*>& getUsers() const { return users; }

protected:
    std::vector<KVUser*> users;   // not owned

private:
    std::set<CListener*> listeners;
};

/** A contact's tile in the grid: avatar, tick and nick, 86 x 115; its toggle is the selection. */
class KVContactInfoComponent : public juce::ToggleButton,
                               public KVContactInfoToggleButtonLookAndFeel::Tile
{
public:
    static constexpr int tileWidth = 86;
    static constexpr int tileHeight = 115;

    explicit KVContactInfoComponent (KVUser* user);
    ~KVContactInfoComponent() override;

    KVUser* getTileUser() const override { return user; }

private:
    KVUser* user;
    KVContactInfoToggleButtonLookAndFeel look;
};

/** The grid mode: one tile per user of the list, in list order, row by row. */
class KVContactsCollection : public juce::Component,
                             public juce::Button::Listener,
                             public juce::ActionListener,
                             public KVContactsCollectionInfo
{
public:
    explicit KVContactsCollection (const std::vector<KVUser*>* users);
    ~KVContactsCollection() override;

    /** Tiles per row at the present width; never below 1, so a narrow grid is one column. */
    int getNumColumns() const;
    int calculateHeight() const;
    std::vector<KVUser*> getChosenContacts() const override;
    DisplayMode GetDisplayMode() const override { return Grid; }

    int getNumTiles() const                       { return tiles.size(); }
    KVContactInfoComponent* getTile (int index)   { return tiles[index]; }

    void resized() override;
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override;
    void actionListenerCallback (const juce::String& message) override;

private:
    void makeTiles();

    juce::OwnedArray<KVContactInfoComponent> tiles;
};

class KVContactsTreeView;

/** The hidden root of the list mode: the users grouped by the first letter of their names. */
class KVConstactsRootTreeViewItem : public juce::TreeViewItem
{
public:
    KVConstactsRootTreeViewItem (const std::vector<KVUser*>* users, KVContactsTreeView& tree);

    bool mightContainSubItems() override { return true; }
    void itemOpennessChanged (bool isNowOpen) override;

    /** The heading key of a display name: its first character, a-z made upper case. */
    static juce::juce_wchar keyOf (const juce::String& name);

private:
    const std::vector<KVUser*>* users;
    KVContactsTreeView& tree;
    std::map<juce::juce_wchar, std::vector<KVUser*>> groups;
};

class KVContactsHeadingTreeViewItem : public juce::TreeViewItem
{
public:
    KVContactsHeadingTreeViewItem (juce::juce_wchar letter, std::vector<KVUser*>* users, KVContactsTreeView& tree);

    bool mightContainSubItems() override  { return true; }
    int getItemHeight() const override    { return 25; }
    void itemOpennessChanged (bool isNowOpen) override;
    void itemDoubleClicked (const juce::MouseEvent&) override {}
    void paintItem (juce::Graphics&, int width, int height) override;
    juce::String getUniqueName() const override { return juce::String::charToString (letter); }
    juce::juce_wchar getLetter() const { return letter; }

private:
    juce::juce_wchar letter;
    std::vector<KVUser*>* users;
    KVContactsTreeView& tree;
};

class KVContactInfoTreeViewItem : public juce::TreeViewItem
{
public:
    KVContactInfoTreeViewItem (KVUser* user, KVContactsTreeView& tree);

    bool mightContainSubItems() override  { return false; }
    bool canBeSelected() const override   { return false; }
    int getItemHeight() const override    { return 40; }
    void itemClicked (const juce::MouseEvent&) override;
    void paintItem (juce::Graphics&, int width, int height) override;

    bool GetUserSelected() const { return selected; }
    KVUser* getUser() const      { return user; }

private:
    KVUser* user;
    KVContactsTreeView& tree;
    bool selected = false;
};

/** The list mode: users under letter headings, ticked by a click. */
class KVContactsTreeView : public juce::TreeView,
                           public juce::ActionListener,
                           public KVContactsCollectionInfo
{
public:
    explicit KVContactsTreeView (const std::vector<KVUser*>* users);
    ~KVContactsTreeView() override;

    std::vector<KVUser*> getChosenContacts() const override;
    DisplayMode GetDisplayMode() const override { return Tree; }
    void actionListenerCallback (const juce::String& message) override;

private:
    void makeRoot();
    std::unique_ptr<KVConstactsRootTreeViewItem> root;
};

/**
    The contact picker: a bold caption over a scrolling grid of tiles or list of names, with
    the ticked users as its result.
*/
class KVContactsCollectionComponent : public juce::Component
{
public:
    KVContactsCollectionComponent (KVContactsCollectionInfo::DisplayMode mode, const juce::String& caption,
                                   const std::vector<KVUser*>* users);
    ~KVContactsCollectionComponent() override;

    std::vector<KVUser*> getChosenContacts() const               { return info->getChosenContacts(); }
    KVContactsCollectionInfo::DisplayMode GetDisplayMode() const { return info->GetDisplayMode(); }
    void AddListener (KVContactsCollectionInfo::CListener* listener) { info->AddListener (listener); }

    juce::Component& getView()        { return *view; }
    juce::Viewport& getViewport()     { return viewport; }
    juce::Label& getCaption()         { return captionLabel; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Label captionLabel;
    std::unique_ptr<juce::Component> view;
    juce::Viewport viewport { "contactsCollectionViewport" };
    KVContactsCollectionInfo* info = nullptr;
};
