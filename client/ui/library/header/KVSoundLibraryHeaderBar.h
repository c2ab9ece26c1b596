#pragma once

#include "client/library/IMediaLibManager.h"
#include "client/ui/kit/LoadingAnimating.h"
#include "client/ui/kit/lists/KVMulticheckedComboBox.h"
#include "client/ui/kit/menus/KVPopupMenu.h"
#include "client/ui/library/header/KVHeaderBarHosts.h"
#include "client/ui/library/tags/KVTagsPanel.h"
#include "client/ui/library/tags/KVTagsPanelHost.h"

#include <functional>
#include <memory>
#include <vector>

class KVMediaLibFile;
class KVMediaLibTag;
class KVUser;

/**
    The strip at the top of the samples tab: the search field with its two search-mode
    buttons, the "List by..." sort-and-filter box (or, while tags are searched, the tag-list
    box), the tags panel button, the new-folder, favourite, download and share buttons and the
    sync indicator with its menu. It owns the tags panel and shows it under its controls.

    The reduced variant (status-bar popup) has three rows: the Type 1, Type 2 and Genre
    pickers, the search row, and the sort box with the tags rating; its sort box offers the
    source filters too, and it shows no new-folder, favourite, sync, download, share or tag
    button.

    The bar decides nothing about the library: it hands clicks to its delegates and answers
    their questions (search mode, filter mask, main type, sub-tags). Message thread only.
*/
class KVSoundLibraryHeaderBar : public juce::Component,
                                public juce::Button::Listener,
                                public juce::TextEditor::Listener,
                                public juce::Timer,
                                public IMediaLibManager::Listener,
                                public KVTagsPanelHost
{
public:
    /** Told when the tags panel closes (its "Save tags" button, or the tag button closing it). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void tagsPanelWasHide (KVTagsPanel*) = 0;
    };

    /** The ids of the sort box and the list box: single bits, ORed into the filter mask. */
    enum SortId
    {
        sortByName = 1, sortByLastUpdated = 2, localOnly = 4, cloudOnly = 8,
        factoryItems = 16, personalItems = 32, sharedItems = 64, favoriteItems = 128, sortBySize = 256
    };
    enum ListId { listTypes = 1, listGenres = 2, listMoods = 4, listGroupTags = 8 };

    /** The main types of the Type 1 picker, in their order (main type = position + 1). */
    static const juce::StringArray mainItems;

    static const juce::Colour GRAY_COLOUR;
    static const juce::Colour ORANGE_COLOUR;

    /** `tab`: the samples tab that holds the bar, or null. The full variant is one row of
        `itemsHeight` (45); the reduced one is set to 30 by its tab afterwards. */
    KVSoundLibraryHeaderBar (KVSoundLibraryHeaderBarTab* tab, long itemsHeight, bool reduced);
    ~KVSoundLibraryHeaderBar() override;

    // Delegates and listeners (none owned)
    void setButtonsDelegate (juce::Button::Listener*);
    void setTextEditorDelegate (juce::TextEditor::Listener*) {}
    void setListByDelegate (KVMulticheckedComboBox::Listener*);
    void setTagsPanelDelegate (KVTagsPanel::Listener*);
    void addListenerToListComboBox (KVMulticheckedComboBox::Listener&);
    void addListener (Listener*);
    void removeListener (Listener*);

    /** Tells every listener, in order of addition, that the tags panel closes. */
    void notify() override;

    // Size and variant
    void setDefaultItemsHeight (int height)         { itemsHeight = height; }
    int getItemsHeight() const                      { return itemsHeight; }
    /** The height rule: items height (x 3 reduced), plus the tags panel while it shows. */
    void updateHeight();
    void setReducedVersionEnabled (bool reduced);
    bool isReducedVersion() const                   { return reducedVersion; }

    // The tags panel
    void setTagsPanelVisible (bool visible) override;
    void showTagsPanelInEditMode (juce::Array<KVMediaLibFile*> files, bool binding);
    KVTagsPanel& getTagsPanel()                     { return *tagsPanel; }

    // What the delegates ask
    bool isSearchTagMode() const                    { return searchTagMode; }
    /** The OR of the ticked ids of the list box (full variant in tag search) or the sort box. */
    juce::uint64 getSelectedListItem() const;

    // The reduced variant's pickers. The choices and the pickers' lists are kept as tag ids and
    // looked up in the tags panel's current tags when needed, so a rebuilt tag list never
    // leaves the bar pointing at records it no longer shows.
    void updateFilterText();
    void setTextColour (juce::Colour);
    void showMainPopup();
    /** A tag picker over the given tags for the field; the chosen tag's id goes to `selectedId`
        (0 = none). */
    void showTagsPopup (juce::Array<KVMediaLibTag*> tags, int& selectedId, juce::TextEditor* field);
    int getMainType() const                         { return mainType; }
    /** The picked Type 2 tag, the picked genre tag, and the main type's tag ("loop" for
        Loops, "one-shot" for One-shots), each only when the tags panel has it. */
    juce::Array<KVMediaLibTag*> getSelectedSubTags() const;
    KVMediaLibTag* getSelectedType2Tag() const      { return tagWithId (selectedType2Tag); }
    KVMediaLibTag* getSelectedGenreTag() const      { return tagWithId (selectedGenreTag); }

    // Component
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;
    void updateStarted() override;
    void updateFinished() override;
    void textEditorTextChanged (juce::TextEditor&) override;

    /** The sync menu's effect for the chosen id, given the upload state read when it opened. */
    void syncMenuItemChosen (int id, bool uploadsWereOn);

    // Children, for the tab's layout and for tests
    juce::ImageButton& getCreateButton()            { return createButton; }
    juce::ImageButton& getTagButton()               { return tagButton; }
    juce::ImageButton& getLikesButton()             { return likesButton; }
    juce::ImageButton& getDownloadButton()          { return downloadButton; }
    juce::ImageButton& getOptionsButton()           { return optionsButton; }
    juce::ImageButton& getSearchButton()            { return searchButton; }
    juce::ImageButton& getSearchTagsButton()        { return searchTagsButton; }
    juce::ImageButton& getCloseButton()             { return closeButton; }
    LoadingAnimating& getSyncIndicator()            { return *syncIndicator; }
    juce::TextEditor& getSearchField()              { return searchField; }
    KVMulticheckedComboBox& getSortComboBox()       { return sortComboBox; }
    KVMulticheckedComboBox& getListComboBox()       { return listComboBox; }
    TagsRatingComponent& getTagsRating()            { return tagsRating; }
    /** The Type 1, Type 2 and Genre fields (reduced variant only; null otherwise). */
    juce::TextEditor* getFilterField (int index) const;
    KVPopupMenu& getPickerMenu()                    { return pickerMenu; }

    /** How the modal parts run; tests replace them. The picker menu: the chosen id or 0. */
    std::function<int (KVPopupMenu&, const KVPopupMenu::Options&)> runPickerMenu;
    /** The sync menu at the indicator: the chosen id or 0. */
    std::function<int (juce::PopupMenu&)> runSyncMenu;
    /** The share dialog: true with the chosen recipients when the user confirmed. */
    std::function<bool (std::vector<KVUser*>&)> runShareDialog;

private:
    void configureImageButton (juce::ImageButton&, const juce::Image&, juce::Colour normalOverlay);
    void showTagControls (bool tagControls);
    void showSyncMenu();
    void openPickerOf (juce::TextEditor* field);
    KVPopupMenu::Options pickerOptions (juce::TextEditor* field) const;
    void fillPicker (const juce::StringArray& texts, int tickedIndex);
    /** Shows the picker menu modally; false when the bar was deleted meanwhile. */
    bool runPicker (juce::TextEditor* field, int& result);
    void pickerClosed (juce::TextEditor* field);
    juce::Array<int>& cacheFor (const juce::TextEditor* field);
    KVMediaLibTag* tagWithId (int id) const;
    void applyFieldFont (juce::TextEditor&, juce::Colour);
    void relayoutTab();
    int filterFieldIndex (const juce::Component*) const;

    KVSoundLibraryHeaderBarTab* samplesTab;
    bool reducedVersion;
    int itemsHeight;
    bool searchTagMode = false;

    KVSoundLibHeaderBarLookAndFeel ownSkin;
    KVMulticheckedComboBoxLookAndFeel sortSkin, listSkin;

    juce::ImageButton createButton { "createImageButton" };
    juce::ImageButton tagButton { "tagImageButton" };
    juce::ImageButton likesButton { "likesImageButton" };
    juce::ImageButton downloadButton { "downloadImageButton" };
    juce::ImageButton optionsButton { "optionsImageButton" };
    juce::ImageButton searchButton { "searchImageButton" };
    juce::ImageButton searchTagsButton { "searchTagsImageButton" };
    juce::ImageButton closeButton { "closeButton" };
    std::unique_ptr<LoadingAnimating> syncIndicator;
    juce::TextEditor searchField { "searchTextEditor" };
    KVMulticheckedComboBox sortComboBox { "sortByComboBox" };
    KVMulticheckedComboBox listComboBox { "listComboBox" };
    TagsRatingComponent tagsRating;
    std::unique_ptr<KVTagsPanel> tagsPanel;
    juce::OwnedArray<juce::TextEditor> filterFields;

    juce::Array<Listener*> listeners;
    juce::Button::Listener* buttonsDelegate = nullptr;
    KVMulticheckedComboBox::Listener* listByDelegate = nullptr;
    KVTagsPanel::Listener* tagsPanelDelegate = nullptr;

    KVPopupMenu pickerMenu;
    int mainType = 0;
    int selectedType2Tag = 0, selectedGenreTag = 0;
    juce::Array<int> type2ListCache, genreListCache;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVSoundLibraryHeaderBar)
};
