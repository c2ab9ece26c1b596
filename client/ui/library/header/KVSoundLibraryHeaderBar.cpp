/*
 * Builds and runs the sound library's header bar in two layouts: one row of buttons, search field
 * and list box, or three reduced rows with picker fields and a rating filter. Clicks arrive in
 * buttonClicked() and the mouse handlers, which switch searchTagMode, swap the controls and open
 * or close the tags panel. Opening or closing goes through setTagsPanelVisible(), which resizes
 * the bar and then has the tab lay itself out. Outside delegates listen directly to the child
 * controls, and listeners of the bar hear through notify() that the panel is closing.
 */
#include "client/ui/library/header/KVSoundLibraryHeaderBar.h"

#include "client/library/MediaLibManager.h"
#include "client/ui/dialogs/KVShareSoundLibDialog.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/library/header/KVHeaderBarImages.h"
#include "client/ui/library/header/KVHeaderBarSkins.h"

using Images = KVHeaderBarImages::Kind;

const juce::Colour KVSoundLibraryHeaderBar::GRAY_COLOUR (235, 238, 240);
const juce::Colour KVSoundLibraryHeaderBar::ORANGE_COLOUR (255, 144, 66);
const juce::StringArray KVSoundLibraryHeaderBar::mainItems { "Loops", "One-shots", "Instruments", "Kits" };

namespace
{
    constexpr int tagsPanelStartHeight = 130;

    // May give null; the constructor and the sync menu code test for that before use.
    MediaLibManager* library() { return MediaLibManager::getInstance(); }
}

KVSoundLibraryHeaderBar::KVSoundLibraryHeaderBar (KVSoundLibraryHeaderBarTab* tab, long height, bool reduced)
    : samplesTab (tab), reducedVersion (reduced), itemsHeight ((int) height),
      sortSkin (reduced), listSkin (false)
{
    setLookAndFeel (&ownSkin);

    // Each control's name doubles as its component ID, so it can be found with findChildWithID().
    // The casts give the list the single element type it needs.
    for (juce::Component* c : { (juce::Component*) &createButton, (juce::Component*) &tagButton, (juce::Component*) &likesButton,
                                (juce::Component*) &downloadButton, (juce::Component*) &optionsButton,
                                (juce::Component*) &searchButton, (juce::Component*) &searchTagsButton,
                                (juce::Component*) &closeButton, (juce::Component*) &searchField,
                                (juce::Component*) &sortComboBox, (juce::Component*) &listComboBox })
        c->setComponentID (c->getName());

    const int small = 12;
    // The full layout takes its picture at 12 x 12 and ignores w and h; the reduced one takes its
    // own kind at the size given.
    auto image = [reduced, small] (Images fullKind, Images reducedKind, int w, int h)
    {
        return reduced ? KVHeaderBarImages::get (reducedKind, w, h) : KVHeaderBarImages::get (fullKind, small, small);
    };

    configureImageButton (createButton, KVHeaderBarImages::get (Images::create, small, small), juce::Colours::transparentBlack);
    addAndMakeVisible (createButton);

    configureImageButton (tagButton, image (Images::tag, Images::tagShape, 20, 22), juce::Colours::transparentBlack);
    tagButton.setClickingTogglesState (true);
    tagButton.addListener (this);
    addChildComponent (tagButton);
    tagButton.setVisible (! reduced);

    configureImageButton (likesButton, KVHeaderBarImages::get (Images::heart, small, small), juce::Colours::transparentBlack);
    likesButton.addListener (this);
    addAndMakeVisible (likesButton);

    const bool uploads = library() != nullptr && library()->isUploadMediaFiles();
    syncIndicator = std::make_unique<LoadingAnimating> (small, small, KVHeaderBarImages::get (Images::syncBlue, small, small));
    // Grey marks uploads as switched off, and also a library manager that is not there.
    // syncMenuItemChosen() keeps this in step later.
    syncIndicator->setOverlayColour (uploads ? juce::Colours::transparentBlack : juce::Colours::grey);
    syncIndicator->addMouseListener (this, false);
    // An indicator lets clicks pass by default; this one opens the sync menu ("Refresh"), so a
    // click on it reaches it.
    syncIndicator->setInterceptsMouseClicks (true, false);
    addAndMakeVisible (*syncIndicator);

    configureImageButton (downloadButton, KVHeaderBarImages::get (Images::download, small, small), juce::Colours::transparentBlack);
    downloadButton.addListener (this);
    addAndMakeVisible (downloadButton);

    configureImageButton (optionsButton, KVHeaderBarImages::get (Images::options, small, small), juce::Colours::transparentBlack);
    optionsButton.addListener (this);
    addAndMakeVisible (optionsButton);

    configureImageButton (searchButton, image (Images::search, Images::searchIcon, 20, 20), juce::Colours::transparentBlack);
    searchButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    searchButton.addListener (this);
    addAndMakeVisible (searchButton);

    configureImageButton (searchTagsButton, image (Images::tag, Images::tagShape, 20, 22), juce::Colours::transparentBlack);
    searchTagsButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    searchTagsButton.addListener (this);
    addChildComponent (searchTagsButton);

    searchField.setColour (juce::TextEditor::highlightColourId, KVAppColours::TextEditorHighlightColour);
    addAndMakeVisible (searchField);

    sortComboBox.setTextWhenNothingSelected ("List by...");
    sortComboBox.setLookAndFeel (&sortSkin);
    sortComboBox.addItem ("Local only", localOnly, 1);
    sortComboBox.addItem ("Cloud only", cloudOnly, 1);
    if (reduced)
    {
        sortComboBox.addSeparator();
        sortComboBox.addItem ("Factory", factoryItems, 0);
        sortComboBox.addItem ("Personal", personalItems, 0);
        sortComboBox.addItem ("Shared", sharedItems, 0);
        sortComboBox.addItem ("Favorites", favoriteItems, 0);
    }
    sortComboBox.addSeparator();
    sortComboBox.addItem ("Name", sortByName, -1);
    sortComboBox.addItem ("Last updated", sortByLastUpdated, -1);
    sortComboBox.addItem ("Size", sortBySize, -1);
    // The index counts from zero and passes over separators. The reduced box has six entries
    // before "Name", the full one only two, so adding an entry above it means changing these
    // numbers.
    sortComboBox.selectIfEnabled (reduced ? 6 : 2);   // "Name"
    addAndMakeVisible (sortComboBox);

    listComboBox.setTextWhenNothingSelected ("List by...");
    listComboBox.setLookAndFeel (&listSkin);
    listComboBox.addItem ("Type", listTypes, 0);
    listComboBox.addItem ("Genre", listGenres, 0);
    listComboBox.addItem ("Mood", listMoods, 0);
    listComboBox.addSeparator();
    listComboBox.addItem ("Group tags", listGroupTags, 0);
    listComboBox.selectIfEnabled (3);                   // "Group tags"
    addChildComponent (listComboBox);

    tagsPanel = std::make_unique<KVTagsPanel> (reduced);
    // The width is still 0 here; resized() sets the real one. The height matters already, because
    // updateHeight() adds it once the panel is visible.
    tagsPanel->setSize (getWidth(), tagsPanelStartHeight);
    addChildComponent (*tagsPanel);

    // The reduced bar's rating filter searches again once the user lets go of it.
    tagsRating.setSize (5 * (tagsRating.getStarSize() + 5), 16);   // five stars 5 px apart
    tagsRating.addMouseListener (this, false);
    addChildComponent (tagsRating);

    searchTagMode = false;

    if (reduced)
    {
        for (auto* button : { &searchButton, &searchTagsButton })
            button->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                       | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
        searchField.setLookAndFeel (&SearchTextEditorLookAndFeel::shared());

        for (int i = 0; i < 3; ++i)
        {
            // These editors serve as picker buttons: a click opens a menu through mouseDown(). The
            // mouse listener therefore covers nested children too, since a click can land on a
            // component inside the editor.
            auto* field = filterFields.add (new juce::TextEditor());
            field->setBorder (juce::BorderSize<int> (1));
            field->setPopupMenuEnabled (false);
            field->setMouseCursor (juce::MouseCursor::NormalCursor);
            field->setLookAndFeel (&TextEditorLookAndFeel::shared());
            field->setColour (juce::TextEditor::textColourId, ORANGE_COLOUR);
            field->addListener (this);
            field->addMouseListener (this, true);
            addAndMakeVisible (field);
        }
        updateFilterText();
    }

    configureImageButton (closeButton, KVHeaderBarImages::get (Images::orangeX, 24, 24), ORANGE_COLOUR);
    closeButton.addListener (this);

    if (auto* service = IMediaLibManager::GetManager())
        service->addListener (this);

    // A new bar is one row (three reduced) high; its tab gives it its width.
    updateHeight();

    // The modal calls sit in replaceable function members, so the code around them can run without
    // a real menu or dialog.
    runPickerMenu = [] (KVPopupMenu& menu, const KVPopupMenu::Options& options) { return menu.showMenu (options); };
    runSyncMenu = [this] (juce::PopupMenu& menu)
    {
        return menu.showMenu (juce::PopupMenu::Options().withTargetComponent (syncIndicator.get()));
    };
    runShareDialog = [] (std::vector<KVUser*>& users)
    {
        KVShareSoundLibDialog dialog (false);
        dialog.runModalLoop();
        users = dialog.getChosenRecipients();
        return dialog.shareConfirmed;
    };
}

// Detaches everything that points at this bar or at its skins while all the members still exist.
// The delegate setters reach into the buttons, boxes and tags panel, so they must run here, and
// the look-and-feels are cleared before the skin members are destroyed.
KVSoundLibraryHeaderBar::~KVSoundLibraryHeaderBar()
{
    stopTimer();
    // The manager is asked for again instead of being remembered, as it may be gone by now.
    if (auto* service = IMediaLibManager::GetManager())
        service->removeListener (this);

    listeners.clear();
    setButtonsDelegate (nullptr);
    setListByDelegate (nullptr);
    setTagsPanelDelegate (nullptr);

    for (auto* button : { &likesButton, &downloadButton, &optionsButton, &tagButton, &searchButton,
                          &searchTagsButton, &closeButton })
        button->removeListener (this);

    for (auto* field : filterFields)
    {
        field->removeListener (this);
        field->removeMouseListener (this);
        field->setLookAndFeel (nullptr);
    }
    syncIndicator->removeMouseListener (this);
    tagsRating.removeMouseListener (this);
    searchField.setLookAndFeel (nullptr);
    sortComboBox.setLookAndFeel (nullptr);
    listComboBox.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

// One picture serves all three states; only the overlay differs, 7 % black under the mouse and 20
// % when pressed. The picture is not rescaled with the button, so it has to be made at the size it
// should show.
void KVSoundLibraryHeaderBar::configureImageButton (juce::ImageButton& button, const juce::Image& image, juce::Colour normalOverlay)
{
    button.setImages (false, false, true,
                      image, 1.0f, normalOverlay,
                      image, 1.0f, juce::Colours::black.withAlpha (0.07f),
                      image, 1.0f, juce::Colours::black.withAlpha (0.2f));
}

//==============================================================================
void KVSoundLibraryHeaderBar::setButtonsDelegate (juce::Button::Listener* delegate)
{
    // optionsButton and closeButton are left out: the bar handles those two itself and the
    // delegate does not hear them. The others may report to both the bar and the delegate.
    juce::Button* buttons[] = { &createButton, &tagButton, &likesButton, &downloadButton, &searchButton, &searchTagsButton };

    // The old delegate is taken off first, so just one is attached at a time. Null only detaches.
    // The pointer is not owned: a delegate that goes before the bar must be replaced or cleared
    // first.
    if (buttonsDelegate != nullptr)
        for (auto* button : buttons)
            button->removeListener (buttonsDelegate);

    buttonsDelegate = delegate;

    if (buttonsDelegate != nullptr)
        for (auto* button : buttons)
            button->addListener (buttonsDelegate);
}

void KVSoundLibraryHeaderBar::setListByDelegate (KVMulticheckedComboBox::Listener* delegate)
{
    // The delegate hears both boxes, because which one is in use changes with the search mode.
    if (listByDelegate != nullptr)
    {
        listComboBox.removeListener (listByDelegate);
        sortComboBox.removeListener (listByDelegate);
    }

    listByDelegate = delegate;

    if (listByDelegate != nullptr)
    {
        listComboBox.addListener (listByDelegate);
        sortComboBox.addListener (listByDelegate);
    }
}

void KVSoundLibraryHeaderBar::setTagsPanelDelegate (KVTagsPanel::Listener* delegate)
{
    if (tagsPanelDelegate != nullptr)
        tagsPanel->removeListener (tagsPanelDelegate);

    // Remembered also for timerCallback(), which calls the delegate directly when the rating was
    // used.
    tagsPanelDelegate = delegate;

    if (tagsPanelDelegate != nullptr)
        tagsPanel->addListener (tagsPanelDelegate);
}

void KVSoundLibraryHeaderBar::addListenerToListComboBox (KVMulticheckedComboBox::Listener& listener)
{
    // The box adds a listener once.
    listComboBox.addListener (&listener);
}

void KVSoundLibraryHeaderBar::addListener (Listener* listener)
{
    listeners.add (listener);
}

void KVSoundLibraryHeaderBar::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void KVSoundLibraryHeaderBar::notify()
{
    // A listener may leave the list while it is told.
    const auto current = listeners;
    // Checking the live list skips a listener that an earlier one has removed. One added meanwhile
    // is not in the copy and waits for the next call.
    for (auto* listener : current)
        if (listeners.contains (listener))
            listener->tagsPanelWasHide (tagsPanel.get());
}

//==============================================================================
void KVSoundLibraryHeaderBar::updateHeight()
{
    // With 30 px rows the full bar is 30 px high and the reduced one 90; an open panel of 130 px
    // makes that 160 and 220. The panel counts only while visible, so its visibility must be set
    // before this call.
    int height = itemsHeight * (reducedVersion ? 3 : 1);
    if (tagsPanel->isVisible())
        height += tagsPanel->getHeight();
    setSize (getWidth(), height);
}

// Switches visibility and layout only. The picker fields are created by the constructor, and only
// for a reduced bar, so switching a full bar does not add them.
void KVSoundLibraryHeaderBar::setReducedVersionEnabled (bool reduced)
{
    reducedVersion = reduced;

    for (juce::Component* c : { (juce::Component*) &createButton, (juce::Component*) &likesButton,
                                (juce::Component*) syncIndicator.get(), (juce::Component*) &downloadButton,
                                (juce::Component*) &optionsButton })
        c->setVisible (! reduced);

    tagsRating.setVisible (reduced);
    searchTagsButton.setVisible (reduced);
    tagsPanel->setReducedVersionEnabled (reduced);
    updateHeight();
    // setSize() lays out only when the size really changes, so this call covers the case where the
    // height stays the same.
    resized();
}

juce::uint64 KVSoundLibraryHeaderBar::getSelectedListItem() const
{
    // The list box counts only while the full layout is in tag mode. The reduced layout uses the
    // sort box in both modes.
    const auto& box = (searchTagMode && ! reducedVersion) ? listComboBox : sortComboBox;
    juce::uint64 mask = 0;
    // The ids are combined as bits, so the entries of a box need ids that do not share any: 1 and
    // 4 give 5, and both can be read back from it.
    for (auto id : box.getSelectedIds())
        mask |= id;
    return mask;
}

juce::TextEditor* KVSoundLibraryHeaderBar::getFilterField (int index) const
{
    // Gives null for an index out of range, and so for any index on a bar built in the full
    // layout.
    return filterFields[index];
}

//==============================================================================
void KVSoundLibraryHeaderBar::resized()
{
    const int W = getWidth(), H = itemsHeight;
    if (W <= 0 || getHeight() <= 0)
        return;

    // One row from the right edge leftwards; neighbours overlap by 1 px.
    int right = W;
    // For W = 600 and H = 30 the options button takes 570 to 600 and right becomes 571, so the
    // download button takes 541 to 571. The order of the calls below is the order on screen, from
    // right to left.
    auto placeLeftOf = [&right] (juce::Component& c, int width, int height)
    {
        c.setBounds (right - width, 0, width, height);
        right = c.getX() + 1;
    };

    placeLeftOf (optionsButton, H, H);
    placeLeftOf (downloadButton, H, H);
    // Two pixels shorter than its neighbours, which leaves the bottom row free for the line
    // paint() draws under it.
    placeLeftOf (*syncIndicator, H, H - 2);
    placeLeftOf (likesButton, H, H);
    // Shares its place with the sort box, so it is set without moving right; the sort box then
    // moves it for both. The two search buttons share a place in the same way.
    listComboBox.setBounds (right - 140, 0, 140, H);
    placeLeftOf (sortComboBox, 140, H);
    placeLeftOf (tagButton, H, H);
    searchTagsButton.setBounds (right - H, 0, H, H);
    placeLeftOf (searchButton, H, H);

    createButton.setBounds (0, 0, H, H);
    // Runs 2 px under the search button, so no gap shows between them.
    searchField.setBounds (createButton.getRight(), 0, searchButton.getX() + 2 - createButton.getRight(), H);

    if (reducedVersion)
    {
        // The reduced rows reuse the button widths set by the pass above, so that pass has to run
        // first in this layout too.
        auto area = getLocalBounds();
        area.removeFromTop (5);

        auto row1 = area.removeFromTop (H);
        const int column = W / 3;
        for (int i = 0; i < filterFields.size(); ++i)
        {
            auto cell = juce::Rectangle<int> (row1.getX() + i * column, row1.getY(), column, row1.getHeight());
            // The limits keep a very narrow or low cell from shrinking below zero. With W = 300
            // and H = 30 a cell is 100 px wide and its field 80 x 20, with 20 px between two
            // fields.
            const int dx = juce::jmin (10, cell.getWidth() / 2), dy = juce::jmin (5, cell.getHeight() / 2);
            filterFields[i]->setBounds (cell.reduced (dx, dy));
        }

        auto row2 = area.removeFromTop (H);
        row2.removeFromRight (10);
        searchTagsButton.setBounds (row2.removeFromRight (searchTagsButton.getWidth()));
        searchButton.setBounds (row2.removeFromRight (searchButton.getWidth()));
        row2.removeFromLeft (20);
        searchField.setBounds (row2);

        // With the panel closed only H - 5 px are left after the top margin and two rows, hence
        // the minimum.
        auto bottom = area.removeFromBottom (juce::jmin (H, area.getHeight()));
        bottom.removeFromRight (10);
        tagsRating.setBounds (bottom.removeFromRight (tagsRating.getWidth()));
        bottom.removeFromRight (10);
        bottom.setX (0);
        sortComboBox.setBounds (bottom);
        listComboBox.setBounds (bottom);

        closeButton.setBounds (W - 30, 15, 24, 24);
    }

    // In the full layout with the panel closed this is 0, and in the reduced one it is -5. The
    // panel then keeps its former bounds instead of getting an empty or negative height.
    const int h = getHeight() - searchField.getBottom() - (reducedVersion ? H : 0);
    if (h > 0)
        tagsPanel->setBounds (0, searchField.getBottom(), W, h);
    tagsPanel->changeHeight();
}

void KVSoundLibraryHeaderBar::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabHeaderBackgroundColour);

    if (! reducedVersion)
    {
        const auto indicator = syncIndicator->getBounds();
        g.setColour (KVAppColours::ChatButtonBorderColour);
        g.drawHorizontalLine (indicator.getBottom() + 1, (float) indicator.getX(), (float) indicator.getRight());
        return;
    }

    // A bar that was built full and then switched to reduced has no picker fields to measure from.
    if (filterFields.size() < 3)
        return;

    auto* type1 = filterFields[0];
    auto* type2 = filterFields[1];
    // Fetched once, so painting does not go through the image cache and its lock each time.
    static const auto arrow = KVHeaderBarImages::get (Images::arrowRight, 5, 10);

    // With fields at 10 to 90 and 110 to 190 the gap is 20, so the 5 px arrow lands at 90 + 7 =
    // 97. The second one is shifted by the distance between two fields, to 197.
    const int gap = type2->getX() - type1->getRight();
    const int arrowX = type1->getRight() + (gap - arrow.getWidth()) / 2;
    const int arrowY = type1->getY() + (type1->getHeight() - arrow.getHeight()) / 2;
    g.drawImageAt (arrow, arrowX, arrowY);
    g.drawImageAt (arrow, arrowX + (type2->getX() - type1->getX()), arrowY);

    g.setColour (GRAY_COLOUR);
    g.drawHorizontalLine (type1->getY() - 6, 0.0f, (float) getWidth());

    // The rounded face ends behind the active mode's button. The tag button stands further right,
    // so the face reaches further in tag mode and covers both buttons.
    const auto& activeButton = searchTagMode ? searchTagsButton : searchButton;
    const int top = type1->getBottom() + 6;
    g.fillRoundedRectangle (juce::Rectangle<int> (10, top, activeButton.getRight() + 1 - 10, searchField.getHeight() - 3).toFloat(),
                            14.0f);
}

// Drawn after the children, because the tags panel and the bottom row would otherwise cover these
// lines.
void KVSoundLibraryHeaderBar::paintOverChildren (juce::Graphics& g)
{
    g.setColour (KVAppColours::TagsPanelSeparatiorLineColour);
    g.drawHorizontalLine (tagsRating.getY(), 0.0f, (float) getWidth());
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());
}

//==============================================================================
void KVSoundLibraryHeaderBar::showTagControls (bool tagControls)
{
    // The full layout swaps controls that share one place; in the reduced layout the two buttons
    // stand side by side and need no swap.
    if (reducedVersion)
        return;

    searchButton.setVisible (! tagControls);
    searchTagsButton.setVisible (tagControls);
    sortComboBox.setVisible (! tagControls);
    listComboBox.setVisible (tagControls);
}

void KVSoundLibraryHeaderBar::buttonClicked (juce::Button* button)
{
    if (button == &optionsButton)
    {
        // The dialog is modal: the bar may go while it is open.
        const juce::Component::SafePointer<KVSoundLibraryHeaderBar> bar (this);
        std::vector<KVUser*> users;
        // bar is tested before samplesTab, which is itself a member of the bar. The users are held
        // in a local, so they do not depend on the bar still being there.
        if (runShareDialog != nullptr && runShareDialog (users) && bar != nullptr && samplesTab != nullptr)
            samplesTab->shareItemsWithSelectionToUsers (users);
    }
    else if (button == &tagButton)
    {
        if (! tagsPanel->isVisible())
        {
            // Opening by the button is for searching, so edit mode is switched off;
            // showTagsPanelInEditMode() is the way in for binding tags.
            tagsPanel->setEditMode (false);
            searchTagMode = true;
            showTagControls (true);
            repaint();
            setTagsPanelVisible (true);
        }
        else
        {
            // Told first, while the panel still holds its state: a handler such as
            // KVTagBinder::tagsPanelWasHide() reads the edit mode, the selection and the files
            // from it.
            notify();
            searchTagMode = false;
            showTagControls (false);
            repaint();
            // A field that was empty already stays silent: the editor only notifies changes.
            searchField.setText ({}, true);
            setTagsPanelVisible (false);
        }
    }
    else if (button == &searchButton)
    {
        if (! tagsPanel->isVisible())
            return;

        // In the full layout this button leads to the tag controls; in the reduced one it selects
        // text search. The mode is set before the filter call because getSelectedListItem() picks
        // its box by it.
        searchTagMode = ! reducedVersion;
        showTagControls (true);
        repaint();
        if (searchTagMode)
            tagsPanel->filterTags (searchField.getText(), getSelectedListItem());
    }
    else if (button == &searchTagsButton)
    {
        // The reverse of the branch above: tag search in the reduced layout, back to text search
        // in the full one.
        searchTagMode = reducedVersion;
        showTagControls (false);
        repaint();

        // Search again under the new mode: the text listener hears the text come back.
        const auto text = searchField.getText();
        // Cleared silently first, since setting the same text again would notify nobody. With an
        // empty field both calls change nothing and no search starts.
        searchField.setText ({}, false);
        searchField.setText (text, true);
    }
    else if (button == &closeButton)
    {
        KVPopupMenu::dismissAllActiveMenus();
    }
}

void KVSoundLibraryHeaderBar::setTagsPanelVisible (bool visible)
{
    if (reducedVersion)
    {
        // The popup is given its new height before the bar grows or shrinks inside it. Its
        // interface is not a component, so the cast is needed to reach resized().
        if (auto* popup = findParentComponentOfClass<KVSoundLibraryHeaderBarPopup>())
        {
            popup->setHeightOfTagsPanel (visible ? tagsPanelStartHeight : 0);
            popup->updateBounds();
            if (auto* component = dynamic_cast<juce::Component*> (popup))
                component->resized();
        }
    }

    // Sent without notification, because a click message would come back to buttonClicked() and
    // toggle the panel again.
    tagButton.setToggleState (visible, juce::dontSendNotification);
    tagsPanel->changeHeight();
    tagsPanel->setVisible (visible);
    // Has to follow setVisible(), which decides whether the panel's height is counted, and come
    // before relayoutTab(), so that the tab sees the new height.
    updateHeight();
    relayoutTab();
}

void KVSoundLibraryHeaderBar::relayoutTab()
{
    // The tab given at construction wins; otherwise the nearest ancestor that implements the
    // interface is used. With neither, nothing is told.
    auto* tab = samplesTab;
    if (tab == nullptr)
        tab = findParentComponentOfClass<KVSoundLibraryHeaderBarTab>();
    if (tab != nullptr)
        tab->headerBarHeightChanged();
}

void KVSoundLibraryHeaderBar::showTagsPanelInEditMode (juce::Array<KVMediaLibFile*> files, bool binding)
{
    setTagsPanelVisible (true);
    tagsPanel->setEditMode (true);
    tagsPanel->setFilesForBindingTags (files, binding);
    tagButton.setToggleState (true, juce::dontSendNotification);
    tagsPanel->setVisible (true);
    searchTagMode = true;
    showTagControls (true);
    repaint();

    // setTagsPanelVisible() laid things out before the panel had its edit mode and files, so the
    // panel, the bar and the parent are laid out once more.
    tagsPanel->resized();
    resized();
    if (auto* parent = getParentComponent())
        parent->resized();
}

//==============================================================================
void KVSoundLibraryHeaderBar::mouseDown (const juce::MouseEvent& e)
{
    // In the reduced layout a right click on the bar, or on a child it listens to, closes open
    // menus and resets the pickers' text and colour instead of opening anything.
    if (reducedVersion && e.mods.isRightButtonDown())
    {
        KVPopupMenu::dismissAllActiveMenus();
        updateFilterText();
        setTextColour (ORANGE_COLOUR);
        return;
    }

    // The bar also listens to its children's mouse events, so eventComponent tells where the click
    // landed. A negative index means it was not a picker field.
    if (filterFieldIndex (e.eventComponent) >= 0)
        openPickerOf (filterFields[filterFieldIndex (e.eventComponent)]);
    else if (e.eventComponent == syncIndicator.get())
        showSyncMenu();
}

void KVSoundLibraryHeaderBar::mouseUp (const juce::MouseEvent& e)
{
    // Starts a delay of about 50 ms that timerCallback() ends after one run. A second release
    // within that time restarts it, so quick clicks lead to one search.
    if (e.eventComponent == &tagsRating)
        startTimer (50);
}

void KVSoundLibraryHeaderBar::showSyncMenu()
{
    auto* service = library();
    if (service == nullptr)
        return;

    // Read before the menu opens and handed on, so the action matches the label the user saw even
    // if the setting changes meanwhile.
    const bool uploadsOn = service->isUploadMediaFiles();
    juce::PopupMenu menu;
    menu.addItem (1, "Refresh");
    menu.addItem (2, uploadsOn ? "Deactivate uploads" : "Activate uploads");

    // The menu is modal: the bar may go while it is open.
    const juce::Component::SafePointer<KVSoundLibraryHeaderBar> bar (this);
    // 0 stands for no choice, and syncMenuItemChosen() ignores it.
    const int chosen = runSyncMenu != nullptr ? runSyncMenu (menu) : 0;
    if (bar != nullptr)
        syncMenuItemChosen (chosen, uploadsOn);
}

void KVSoundLibraryHeaderBar::syncMenuItemChosen (int id, bool uploadsWereOn)
{
    // Fetched afresh, because the manager may have gone while the menu was open.
    auto* service = library();
    if (service == nullptr)
        return;

    if (id == 1)
    {
        service->updateMediaLibAsync();
    }
    else if (id == 2)
    {
        service->setUploadMediaFiles (! uploadsWereOn);
        syncIndicator->setOverlayColour (uploadsWereOn ? juce::Colours::grey : juce::Colours::transparentWhite);
    }
}

// Runs with updateFinished() as a pair around a library update to switch the indicator on and off;
// the reduced layout hides the indicator, so both skip it.
void KVSoundLibraryHeaderBar::updateStarted()
{
    if (! reducedVersion)
        syncIndicator->setActive (true, true);
}

void KVSoundLibraryHeaderBar::updateFinished()
{
    if (! reducedVersion)
        syncIndicator->setActive (false, true);
}

void KVSoundLibraryHeaderBar::timerCallback()
{
    // Stopped first, which makes the repeating timer fire once per start.
    stopTimer();
    if (tagsPanelDelegate != nullptr)
        tagsPanelDelegate->tagsAndOptionsChanged();
}
