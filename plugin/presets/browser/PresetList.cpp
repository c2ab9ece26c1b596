/*
 * Runs the preset browser's panel, where a mode, a sub-bank per mode, tags, search text, a rating
 * and the local/cloud switches decide which rows the tree lists. Handlers for these controls
 * change their own piece of state and call selectionChanged(), which gathers the filters into one
 * search model, reloads the tree and sorts it. Catalogue notifications raise flags, and a timer
 * later turns them into the same reload. Layout follows two flags, tagsPanelShown and
 * pluginChooserShown, so they must be set before resized() runs. Child controls receive plain
 * pointers to skins, models and each other, which is why construction and teardown are ordered.
 */
#include "plugin/presets/browser/PresetList.h"

#include "plugin/host/PluginsManager.h"
#include "plugin/presets/IpcClient.h"
#include "plugin/presets/PluginPresetManager.h"
#include "plugin/presets/browser/PluginListBoxModel.h"
#include "plugin/presets/browser/PresetComponent.h"
#include "plugin/presets/ui/binding/BindTagsDialog.h"
#include "plugin/presets/ui/player/KVSoundLibraryPlayerBar.h"
#include "plugin/presets/ui/widgets/KVViewForEmptyScreenComponent.h"
#include "plugin/presets/ui/widgets/PresetBrowserImages.h"
#include "render/PreviewSource.h"

namespace
{
    // Both points have x 0, so the colour runs straight down, from y 0 to y 20.
    const juce::ColourGradient SearchTextEditorBackground (juce::Colour (34, 34, 35), 0.0f, 0.0f,
                                                           juce::Colour (106, 107, 107), 0.0f, 20.0f, false);
    // Defined at the origin; paintSubBank() moves a copy down to where the strip lies.
    const juce::ColourGradient SubBankBackground (juce::Colour (119, 119, 119), 0.0f, 0.0f,
                                                  juce::Colour (145, 145, 145), 0.0f, 20.0f, false);

    const juce::Colour COLOUR_BACKGROUND { 55, 55, 55 };
    const juce::Colour COLOUR_HEADER { 97, 97, 97 };
    const juce::Colour COLOUR_ICON_OVERLAY { 193, 199, 203 };
    const juce::Colour COLOUR_SCOPE_OFF_TEXT { 102, 102, 102 };
    const juce::Colour COLOUR_SCOPE_ON_TEXT { 214, 213, 213 };
    const juce::Colour COLOUR_SUBBANK_LABEL { 96, 96, 96 };
    const juce::Colour COLOUR_PLUG_BUTTON { 68, 65, 65 };
    const juce::Colour COLOUR_PLAYER_BAR { 33, 33, 33 };

    /** Sets one image for the three states with the given opacities and overlays. */
    void setImageStates (juce::ImageButton& button, bool resizeToImage, bool rescale, const juce::Image& image,
                         float normal, float over, float down, juce::Colour overlay = juce::Colours::transparentWhite)
    {
        // The third flag keeps the picture's proportions when it is rescaled. A transparent
        // overlay leaves the picture in its own colours, while a visible one tints its shape.
        button.setImages (resizeToImage, rescale, true, image, normal, overlay, image, over, overlay, image, down, overlay);
    }
}

//==============================================================================
PresetList::PresetList (const juce::PluginDescription* d, bool withSideButtons, PresetsTracker::TypeOfContent c)
    : mode (c == PresetsTracker::kits || c == PresetsTracker::instruments ? PresetsTracker::factory : PresetsTracker::own),
      sideButtons (withSideButtons),
      tagsPanelShown (withSideButtons),
      savedTagsPanelShown (withSideButtons),
      content (c),
      description (d)
{
    // The starting mode was chosen in the initialiser list: factory for kits and instruments, the
    // user's own presets for other content.
    setName (componentName);
    setWantsKeyboardFocus (true);

    // The tree does not own its look, so the panel holds it and the destructor detaches it first.
    scrollBarSkin = std::make_unique<PresetListScrollBarLookAndFeel>();
    tree.setName ("PresetTree");
    tree.setColour (juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
    tree.setLookAndFeel (scrollBarSkin.get());

    modeLabel = std::make_unique<juce::Label> ("shareLabel", "My presets");
    modeLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    modeLabel->setJustificationType (juce::Justification::centred);
    // Passing false means events of the label itself, not of nested children. They arrive in
    // mouseUp() with the label as eventComponent.
    modeLabel->addMouseListener (this, false);
    addAndMakeVisible (*modeLabel);

    modeComboBox = std::make_unique<PresetListComboBox> ("Preset mode changer combobox");
    modeComboBox->setComponentID ("presetModeChanger comboBox | useCustomColours");
    // The ids double as PresetOwnership values: comboBoxChanged() casts the chosen id to a mode
    // and setModeLabelText() passes a mode back as an id. Renumbering an item here would select
    // the wrong mode.
    modeComboBox->addItem ("Factory", 1);
    modeComboBox->addItem ("My presets", 2);
    modeComboBox->addItem ("Shared", 3);
    modeComboBox->addItem ("Favourites", 4);
    modeComboBox->setTextWhenNoChoicesAvailable ("No items.");
    for (auto id : { juce::ComboBox::backgroundColourId, juce::ComboBox::outlineColourId, juce::ComboBox::arrowColourId })
        modeComboBox->setColour (id, juce::Colours::transparentBlack);
    modeComboBox->setColour (juce::ComboBox::textColourId, juce::Colours::white);
    modeComboBox->setJustificationType (juce::Justification::centred);
    modeComboBox->setOpaque (false);
    // Selected silently and before the listener is added, because a reload at this point would use
    // the tags panel and search field, which do not exist yet.
    modeComboBox->setSelectedId (1, juce::dontSendNotification);
    modeComboBox->setLookAndFeel (&popupMenuSkin.get());
    modeComboBox->addListener (this);
    // Added hidden, unlike the label above.
    addChildComponent (*modeComboBox);

    sortFilterButton = std::make_unique<juce::ImageButton>();
    setImageStates (*sortFilterButton, false, true, PresetBrowserImages::moreIcon(), 0.9f, 0.5f, 0.3f, COLOUR_ICON_OVERLAY);
    sortFilterButton->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentWhite);
    sortFilterButton->setColour (juce::TextButton::textColourOffId, juce::Colours::transparentWhite);
    sortFilterButton->setConnectedEdges (0);
    sortFilterButton->setLookAndFeel (&presetsListSkin.get());
    sortFilterButton->addListener (this);

    // The sort/filter button has to exist by now, as the tags panel takes a plain pointer to it.
    // It is not added as a child of this panel here.
    tagsPanel = std::make_unique<TagsPanel> ("tagsPanel", true, sortFilterButton.get());
    tagsPanel->setButtonHeight (15);
    tagsPanel->updateButtonsSizes();
    // Picks up the tags the catalogue already has; ones that come later are added by
    // timerCallback().
    if (auto* catalogue = PresetsTracker::getInstance())
        for (auto* tag : catalogue->accessTags())
            tagsPanel->addTag (tag);
    tagsPanel->updateButtonsSizes();
    tagsPanel->addListener (this);
    addAndMakeVisible (*tagsPanel);

    searchIcon = std::make_unique<juce::ImageButton> ("searchLeftImageButton");
    // This button takes its size from the picture, since resized() gives it no bounds.
    setImageStates (*searchIcon, true, false, PresetBrowserImages::searchGlass(), 1.0f, 0.7f, 0.5f);

    tagsScopeButton = std::make_unique<juce::TextButton> ("searchTagButoon");
    presetsScopeButton = std::make_unique<juce::TextButton> ("searchPresetsButton");
    // The two scope buttons work as a pair, with PRESETS on at the start. The state of TAGS
    // decides whether typed text filters the tag buttons or the presets.
    for (auto* scope : { tagsScopeButton.get(), presetsScopeButton.get() })
    {
        scope->setButtonText (scope == tagsScopeButton.get() ? "TAGS" : "PRESETS");
        scope->setColour (juce::TextButton::textColourOffId, COLOUR_SCOPE_OFF_TEXT);
        scope->setColour (juce::TextButton::textColourOnId, COLOUR_SCOPE_ON_TEXT);
        scope->setLookAndFeel (&tagPresetsButtonsSkin);
        scope->setToggleState (scope == presetsScopeButton.get(), juce::dontSendNotification);
        scope->addListener (this);
        addAndMakeVisible (*scope);
    }

    searchField = std::make_unique<IconedTextEditor> ("search_iconed_text_editor");
    searchField->setTooltip ("Search sounds or categories");
    searchField->setTextToShowWhenEmpty ("Search", juce::Colours::lightgrey.withAlpha (0.8f));
    searchField->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    searchField->setColour (juce::TextEditor::textColourId, juce::Colours::grey);
    searchField->setGradient (SearchTextEditorBackground);
    // The field gets a plain pointer to an icon this panel owns, so the destructor sets it back to
    // null.
    searchField->setLeftImageButton (searchIcon.get());
    searchField->addListener (this);
    addAndMakeVisible (*searchField);

    // Without side buttons both pointers stay null, so click handling, layout and teardown test
    // them before use.
    if (sideButtons)
    {
        tagPanelToggle = std::make_unique<juce::ImageButton> ("SearchButton");
        setImageStates (*tagPanelToggle, false, false, PresetBrowserImages::tagIcon(), 1.0f, 0.7f, 0.5f);
        tagPanelToggle->setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        tagPanelToggle->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentWhite);
        tagPanelToggle->setConnectedEdges (0);
        tagPanelToggle->addListener (this);
        addAndMakeVisible (*tagPanelToggle);

        pluginButton = std::make_unique<juce::ImageButton> ("PlugButton");
        setImageStates (*pluginButton, false, false, PresetBrowserImages::forkIcon(), 1.0f, 0.7f, 0.5f);
        pluginButton->setColour (juce::TextButton::buttonColourId, COLOUR_PLUG_BUTTON);
        pluginButton->setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        pluginButton->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                                         | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
        pluginButton->setLookAndFeel (&presetsListSkin.get());
        pluginButton->setButtonText ({});   // the skin draws a text instead of the picture
        pluginButton->addListener (this);
        addAndMakeVisible (*pluginButton);
    }

    pluginChooser = std::make_unique<juce::ListBox> ("ListBoxPlugins");
    pluginChooser->setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentWhite);
    pluginChooser->setRowHeight (30);
    // Stays hidden and without a model until the plug-in button opens it.
    addChildComponent (*pluginChooser);

    // For kits the tree is still loaded by selectionChanged() but is not added as a child, and
    // showPresets() leaves it alone too.
    if (content != PresetsTracker::kits)
        addAndMakeVisible (tree);

    subBankLabel = std::make_unique<juce::Label>();
    subBankLabel->setColour (juce::Label::textColourId, COLOUR_SUBBANK_LABEL);
    subBankLabel->setFont (juce::Font (10.0f));
    subBankLabel->addMouseListener (this, false);
    addAndMakeVisible (*subBankLabel);

    // An empty list makes the strip read "ALL".
    updateSubBankLabel ({});
    if (auto* catalogue = PresetsTracker::getInstance())
        catalogue->addListener (this);

    placeholder = std::make_unique<KVViewForEmptyScreenComponent>();
    // The placeholder shares the tree's bounds and lies above it. Clicks pass through it, so it
    // does not block what is underneath.
    placeholder->setAlwaysOnTop (true);
    placeholder->setText ("Loading Sound library");
    placeholder->setButtonVisible (false);
    placeholder->setInterceptsMouseClicks (false, false);
    placeholder->setAnimationVisible (true);
    placeholder->setCentredIcon (PresetBrowserImages::emptyScreenIcon());
    addAndMakeVisible (*placeholder);

    playerBar = std::make_unique<KVSoundLibraryPlayerBar> (COLOUR_PLAYER_BAR, false);
    playerBar->setSize (0, 33);
    addChildComponent (*playerBar);

    // Comes last because it reads the tags panel, the scope buttons, the search field and the
    // placeholder. If the catalogue is not ready yet, the placeholder stays up and a later presets
    // notification brings the first rows.
    selectionChanged();
}

PresetList::~PresetList()
{
    // The timer and the catalogue both call back into this object, so they are cut off before the
    // controls are taken apart.
    stopTimer();
    // Asking without creating avoids building a new catalogue during shutdown just to leave its
    // listener list.
    if (auto* catalogue = PresetsTracker::getInstanceWithoutCreating())
        catalogue->removeListener (this);

    // JUCE requires that a look is no longer in use when it is destroyed, so each control lets go
    // of its skin while both still exist.
    tree.setLookAndFeel (nullptr);
    modeLabel->removeMouseListener (this);
    subBankLabel->removeMouseListener (this);
    tagsPanel->removeListener (this);
    searchField->removeListener (this);
    searchField->setLeftImageButton (nullptr);
    // The list box keeps a plain pointer to pluginChooserModel, which this panel owns.
    pluginChooser->setModel (nullptr);

    for (auto* button : std::initializer_list<juce::Button*> { sortFilterButton.get(), tagsScopeButton.get(), presetsScopeButton.get(),
                                                               tagPanelToggle.get(), pluginButton.get() })
        if (button != nullptr)
        {
            button->removeListener (this);
            button->setLookAndFeel (nullptr);
        }

    modeComboBox->removeListener (this);
    modeComboBox->setLookAndFeel (nullptr);

    // The tags panel holds the sort/filter button; it goes before the button.
    tagsPanel.reset();
}

//==============================================================================
juce::String PresetList::labelTextFor (PresetsTracker::PresetOwnership forMode)
{
    // The value all has no name of its own and gives an empty text.
    switch (forMode)
    {
        case PresetsTracker::factory:    return "Factory";
        case PresetsTracker::own:        return "My presets";
        case PresetsTracker::others:     return "Shared presets";
        case PresetsTracker::favourites: return "Favorites";
        case PresetsTracker::all:        break;
    }
    return {};
}

void PresetList::setModeLabelText (PresetsTracker::PresetOwnership forMode)
{
    // Both controls change without notification. If the combo box did notify, comboBoxChanged()
    // would reload the list a second time. A mode outside factory to favourites leaves the combo
    // box on its previous item.
    modeLabel->setText (labelTextFor (forMode), juce::dontSendNotification);

    // The instrument list shows the combo box instead of the label: it names the same mode, and
    // the cursor keys step on from there.
    if (forMode >= PresetsTracker::factory && forMode <= PresetsTracker::favourites)
        modeComboBox->setSelectedId ((int) forMode, juce::dontSendNotification);
}

void PresetList::forceToShow (PresetsTracker::PresetOwnership newMode)
{
    // The mode is set first because selectionChanged() uses it to pick the sub-bank and the rows.
    // Selected tags are dropped, while the search text and the sub-bank remembered for each mode
    // are kept.
    mode = newMode;
    setModeLabelText (mode);
    tagsPanel->unselectAllTags();
    selectionChanged();
    showPresets();
}

void PresetList::forceToShowFactory()       { forceToShow (PresetsTracker::factory); }
void PresetList::forceToShowMy()            { forceToShow (PresetsTracker::own); }
void PresetList::forceToShowFavorites()     { forceToShow (PresetsTracker::favourites); }

void PresetList::forceToShowShared (const juce::PluginDescription* other)
{
    // Does the work of forceToShow() with another description in place during the reload. When
    // cycleModeFromLabel() passes the panel's own description, the swap changes nothing.
    mode = PresetsTracker::others;
    setModeLabelText (mode);
    tagsPanel->unselectAllTags();

    // This reload only lists the other plug-in's presets; later reloads use the panel's own.
    const auto* own = description;
    // selectionChanged() hands this member to the tree, so the swap has to surround that call.
    description = other;
    selectionChanged();
    description = own;

    showPresets();
    repaint();
}

void PresetList::showSharedOf (std::unique_ptr<juce::PluginDescription> other)
{
    // The tree keeps the description it was last given, so the copy stays until the next choice.
    auto previous = std::move (sharedDescription);
    // The old copy sits in previous until the method ends, so it is destroyed after the reload has
    // run. Assigning over it directly would free it while the tree could still point to it.
    sharedDescription = std::move (other);
    forceToShowShared (sharedDescription.get());
}

void PresetList::showPresets()
{
    // The flag is cleared before resized() below, which would otherwise hide the tags panel again.
    // The tags panel returns only if the user had it open.
    pluginChooserShown = false;
    pluginChooser->setVisible (false);
    tagsPanel->setVisible (tagsPanelShown);
    searchField->setVisible (true);
    if (content != PresetsTracker::kits)
        tree.setVisible (true);
    resized();
    repaint();
}

//==============================================================================
void PresetList::selectionChanged()
{
    // Reads the whole filter state afresh, so callers need only change their part and call this.
    // While the catalogue is not ready, it leaves the tree and the sub-bank text as they are and
    // shows the placeholder.
    auto* catalogue = PresetsTracker::getInstance();
    if (catalogue == nullptr || ! catalogue->isReady())
    {
        placeholder->setVisible (true);
        return;
    }
    placeholder->setVisible (false);

    // A link that has said nothing for its bound is no link here: rows whose files are not on
    // disk are not offered, since nobody would download them.
    auto* manager = PluginsManager::getInstanceWithoutCreating();
    auto* client = manager != nullptr ? manager->getInterProcessConnection() : nullptr;
    // Worked out in a local value so that the user's own switch stays untouched. With localOnly
    // off and no answering link, this is true; once the link answers, the next reload offers the
    // other rows again.
    const bool effectiveLocalOnly = localOnly || client == nullptr || ! client->isAnswering();

    auto tags = tagsPanel->getSelectedTags();
    // The sub-bank choice is stored apart from the tags panel's selection, and the two are joined
    // here into one list of tags.
    const auto subBank = getSubBankChoice (mode);
    tags.addArray (subBank);
    updateSubBankLabel (subBank);

    // In TAGS scope the typed text narrows the tag buttons, so it must not narrow the presets as
    // well.
    const auto text = tagsScopeButton->getToggleState() ? juce::String() : searchField->getText();
    const int minRating = tagsPanel->getMinRating();

    // Stays null when there is nothing to filter by: no text, rating 0, no tags, both switches off
    // and an answering link. One of these being set is enough to create a model.
    SearchModel::Ptr model;
    if (text.isNotEmpty() || minRating > 0 || effectiveLocalOnly || ! tags.isEmpty() || cloudOnly)
        model = new SearchModel (text, tags, minRating, cloudOnly, effectiveLocalOnly);

    tree.SetDataAndReload (this, mode, content, description, model);
    // The chosen order is applied again after each reload, because the tree now holds newly loaded
    // rows.
    sort();
    resized();
    repaint();
}

void PresetList::sort()
{
    // A value that matches none of the four orders leaves the rows as they are.
    switch (sortOrder)
    {
        case SearchModel::byName:   tree.sortByName(); break;
        case SearchModel::byRating: tree.sortByRating(); break;
        case SearchModel::bySize:   tree.sortBySize(); break;
        case SearchModel::byDate:   tree.sortByDate(); break;
        default: break;
    }
}

juce::Array<KVMediaLibTag*> PresetList::getSubBankChoice (PresetsTracker::PresetOwnership forMode) const
{
    // Uses find() rather than the index operator, so asking about a mode adds no entry. A mode
    // without a choice gives an empty array, which means no sub-bank filter.
    const auto found = subBankChoice.find ((int) forMode);
    return found != subBankChoice.end() ? found->second : juce::Array<KVMediaLibTag*>();
}

void PresetList::updateSubBankLabel (const juce::Array<KVMediaLibTag*>& tags)
{
    // The result goes into subBankText, which paintSubBank() draws, and not into the label
    // component, which serves as the click area. One tag with the value Keys gives "SubBank: Keys
    // ". The caller has to repaint.
    juce::String text;
    for (auto* tag : tags)
        text << tag->getValue() << " ";
    if (tags.isEmpty())
        text = "ALL";

    const juce::Font font (10.0f);
    subBankText.clear();
    subBankText.append ("SubBank: ", font, juce::Colours::white);
    subBankText.append (text, font, juce::Colours::white);
    subBankText.setJustification (juce::Justification::centred);
}

void PresetList::updateUsedSubBank (const PresetsTracker::Records& files)
{
    tagsPanel->setUsedSubBank (files);
}

void PresetList::updateUsedTag (const PresetsTracker::Records& files)
{
    tagsPanel->setUsedTags (files);
    // The text filter is applied again after the used tags change. In PRESETS scope the field's
    // text belongs to the preset search, so the tags get an empty filter.
    tagsPanel->filterTags (tagsScopeButton->getToggleState() ? searchField->getText() : juce::String());
}

void PresetList::setPresetComponent (PresetComponent* row) noexcept
{
    currentRow = row;
}

PresetComponent* PresetList::getPresetComponent() const noexcept
{
    // Null if no row was set, or if the row component has been deleted since, because the safe
    // pointer clears itself. Callers must test the result.
    return currentRow.getComponent();
}

int PresetList::getNumSelectedTags() const
{
    return tagsPanel->getSelectedTags().size();
}

void PresetList::bindUnbindTags (KVMediaLibFile* file)
{
    // Saved only on the way into edit mode. With a hidden panel, the first file saves false and
    // edit mode then forces the panel open; saving again for a second file would store true, and
    // the panel would stay open after editing.
    if (! tagsPanel->isEditMode())
        savedTagsPanelShown = tagsPanelShown;
    tagsPanel->bindUnbindTags (file);
}

//==============================================================================
void PresetList::buttonClicked (juce::Button* button)
{
    // The optional side buttons are compared after a null test, since a button that was not made
    // is null and would match a null argument.
    if (button == sortFilterButton.get())
    {
        showSortFilterMenu();
    }
    else if (button == tagsScopeButton.get())
    {
        // The pair is switched by hand and silently. The scope is read when the text next changes
        // or the list next reloads.
        tagsScopeButton->setToggleState (true, juce::dontSendNotification);
        presetsScopeButton->setToggleState (false, juce::dontSendNotification);
    }
    else if (button == presetsScopeButton.get())
    {
        if (tagsPanel->isVisible())
        {
            tagsScopeButton->setToggleState (false, juce::dontSendNotification);
            presetsScopeButton->setToggleState (true, juce::dontSendNotification);
        }
    }
    else if (button != nullptr && button == tagPanelToggle.get())
    {
        // The chooser occupies the space of the tags panel, so the toggle does nothing until the
        // chooser closes.
        if (pluginChooserShown)
            return;
        tagsPanelShown = ! tagsPanelShown;
        // resized() can hide the tags panel but does not show it, so visibility is set here.
        tagsPanel->setVisible (tagsPanelShown);
        searchField->setLeftImageButton (searchIcon.get());
        resized();
        repaint();
    }
    else if (button != nullptr && button == pluginButton.get())
    {
        if (pluginChooserShown)
        {
            // showPresets() does not touch the mode label, so the text saved on opening is put
            // back separately.
            showPresets();
            modeLabel->setText (savedModeLabelText, juce::dontSendNotification);
        }
        else if (auto* manager = dynamic_cast<PluginPresetManager*> (getParentComponent()))
        {
            // Reached only when the direct parent is a PluginPresetManager, which supplies the
            // current plug-in; under another parent the chooser stays closed. The label's text is
            // saved before "Select plugin" replaces it.
            savedModeLabelText = modeLabel->getText();
            // Detached first, because the next line destroys the previous model while the list box
            // would still point to it.
            pluginChooser->setModel (nullptr);
            pluginChooserModel = std::make_unique<PluginListBoxModel> (this, manager->getCurrentPluginDescription());
            pluginChooser->setModel (pluginChooserModel.get());
            pluginChooser->setVisible (true);
            pluginChooser->updateContent();
            searchField->setVisible (false);
            tagsPanel->setVisible (false);
            tree.setVisible (false);
            modeLabel->setText ("Select plugin", juce::dontSendNotification);
            pluginChooserShown = true;
        }
        resized();
        repaint();
    }
}

void PresetList::comboBoxChanged (juce::ComboBox* box)
{
    if (box != modeComboBox.get())
        return;

    // The range check keeps an id that names no mode from being cast to one.
    const int id = modeComboBox->getSelectedId();
    if (id < PresetsTracker::factory || id > PresetsTracker::favourites)
        return;

    // Unlike forceToShow(), this keeps the selected tags.
    mode = (PresetsTracker::PresetOwnership) id;
    selectionChanged();
    showPresets();
}

void PresetList::tagPanelEditModeChanged (TagsPanel& panel)
{
    // Editing needs the tag buttons in view, so the panel is forced open whatever the user had
    // chosen. Leaving edit mode restores the state that bindUnbindTags() saved.
    if (panel.isEditMode())
    {
        tagsPanelShown = true;
        tagsPanel->setVisible (true);
        presetsScopeButton->setToggleState (true, juce::dontSendNotification);
    }
    else
    {
        tagsPanelShown = savedTagsPanelShown;
        tagsPanel->setVisible (tagsPanelShown);
    }
}

void PresetList::TagPanelMoreLessStateChanged (TagsPanel&)
{
    // The tree starts at the bottom edge of the tags panel, so a change in that panel's height
    // moves the tree.
    resized();
    repaint();
}

void PresetList::textEditorTextChanged (juce::TextEditor&)
{
    // In PRESETS scope each edit reloads the tree. In TAGS scope the rows stay and just the tag
    // buttons are filtered, followed by a new layout.
    if (! tagsScopeButton->getToggleState())
    {
        selectionChanged();
        return;
    }

    tagsPanel->filterTags (searchField->getText());
    resized();
    repaint();
}

//==============================================================================
void PresetList::presetsTrackerTagsChanged()
{
    // The work is left to timerCallback(), which JUCE runs on the message thread, where components
    // may be changed.
    tagsChangedPending = true;
}

void PresetList::presetsTrackerPresetsChanged()
{
    presetsChangedPending = true;
    // Starting a running timer resets its countdown, so a burst of notifications ends in one
    // reload. Calls at 0, 200 and 400 ms lead to a reload at about 900 ms.
    startTimer (500);
}

void PresetList::timerCallback()
{
    // The flag is cleared as it is read, before the work begins. A notification that arrives
    // during the work sets it again and is not lost.
    if (tagsChangedPending.exchange (false))
    {
        // The full tag list is walked each time, so addTag() also receives tags it was given
        // before.
        if (auto* catalogue = PresetsTracker::getInstanceWithoutCreating())
            for (auto* tag : catalogue->accessTags())
                tagsPanel->addTag (tag);
        tagsPanel->updateButtonsSizes();
        resized();
        repaint();
    }

    if (presetsChangedPending.exchange (false))
    {
        selectionChanged();
        resized();
        repaint();
        // Another change arrived during the reload, so the timer keeps running and the next tick
        // handles it.
        if (presetsChangedPending.load())
            return;
    }

    // A tags change raised since the start of this method also keeps the timer going for another
    // tick.
    if (! tagsChangedPending.load())
        stopTimer();
}

//==============================================================================
void PresetList::cycleModeFromLabel()
{
    // Instruments go round factory, own, shared, favourites and back to factory. Other content
    // moves between own and shared once it has left factory, so clicks on the label do not lead it
    // to favourites.
    switch (mode)
    {
        case PresetsTracker::factory:
            forceToShowMy();
            break;
        case PresetsTracker::own:
            forceToShowShared (description);
            break;
        case PresetsTracker::others:
            if (content == PresetsTracker::instruments)
                forceToShowFavorites();
            else
                forceToShowMy();
            break;
        case PresetsTracker::favourites:
            forceToShowFactory();
            break;
        case PresetsTracker::all:
            break;
    }
}

void PresetList::mouseDown (const juce::MouseEvent& e)
{
    // The panel listens to both labels, so eventComponent tells which one was pressed.
    if (e.eventComponent == subBankLabel.get())
        showSubBankMenu();
}

void PresetList::mouseUp (const juce::MouseEvent& e)
{
    // While the chooser is open the label reads "Select plugin" and does not stand for a mode, so
    // a click must not change it.
    if (e.eventComponent == modeLabel.get() && ! pluginChooserShown)
        cycleModeFromLabel();
}

bool PresetList::keyPressed (const juce::KeyPress& key)
{
    // The combo box steps its selection, and the change comes back through comboBoxChanged().
    // Returning false lets the key travel on to the parent as well.
    if (key.isKeyCode (juce::KeyPress::leftKey) || key.isKeyCode (juce::KeyPress::rightKey))
    {
        modeComboBox->keyPressed (key);
        return false;
    }

    // Some key events carry no text character, and then the key code stands in. Lower-casing makes
    // the shortcuts work with Shift or Caps Lock, so T and t are the same.
    const auto typed = key.getTextCharacter() != 0 ? key.getTextCharacter() : (juce::juce_wchar) key.getKeyCode();
    const auto c = juce::CharacterFunctions::toLowerCase (typed);

    if (c == 't')
    {
        // The dialog needs a PreviewSource with a current record and an existing catalogue. The
        // key counts as handled even if one of these is absent.
        if (auto* sampler = dynamic_cast<KVVirorov::PreviewSource*> (audioProcessor))
            if (auto* record = sampler->getCurrentClientPresetFile())
                if (auto* catalogue = PresetsTracker::getInstanceWithoutCreating())
                    BindTagsDialog::show (record, catalogue->accessTags(), getParentComponent());
        return true;
    }

    if (c == 'f')
    {
        // The key does what the row's favourite button does, so the desktop's copy of the flag
        // and the button's picture follow.
        if (currentRow != nullptr)
            currentRow->buttonClicked (&currentRow->getFavButton());
        // Also handled when no row is current, so the letter goes no further.
        return true;
    }

    return false;
}

void PresetList::visibilityChanged()
{
    resized();
}

//==============================================================================
void PresetList::showSortFilterMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&popupMenuSkin.get());
    // sortFilterMenuChosen() decodes these ids: 1 and 2 are switches, 3 to 6 are sort orders.
    menu.addItem (1, "Local only", true, localOnly);
    menu.addItem (2, "Cloud only", true, cloudOnly);
    menu.addSeparator();
    menu.addItem (3, "Name", true, sortOrder == SearchModel::byName);
    menu.addItem (4, "Rating", true, sortOrder == SearchModel::byRating);
    menu.addItem (5, "Size", true, sortOrder == SearchModel::bySize);
    menu.addItem (6, "Date", true, sortOrder == SearchModel::byDate);

    // The menu answers after this method has returned, when the panel may be gone. The safe
    // pointer then reads null, and the deletion check closes a menu whose panel has disappeared.
    juce::Component::SafePointer<PresetList> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (sortFilterButton.get()).withDeletionCheck (*this),
                        [safeThis] (int result)
                        {
                            if (safeThis != nullptr)
                                safeThis->sortFilterMenuChosen (result);
                        });
}

void PresetList::sortFilterMenuChosen (int itemId)
{
    // A dismissed menu gives 0, which falls to the default case and changes nothing.
    switch (itemId)
    {
        case 1:
            // Local and cloud exclude each other: turning one on turns the other off, and choosing
            // the active one again clears both.
            localOnly = ! localOnly;
            cloudOnly = false;
            selectionChanged();
            break;
        case 2:
            cloudOnly = ! cloudOnly;
            localOnly = false;
            selectionChanged();
            break;
        case 3: case 4: case 5: case 6:
            // Ids 3 to 6 become orders 1 to 4, so "Rating" with id 4 gives 2. This relies on
            // SearchModel numbering name, rating, size and date in that order from 1. The rows
            // stay the same, so sorting is enough and no reload is needed.
            sortOrder = itemId - 2;
            sort();
            break;
        default:
            break;
    }

    updateSortFilterButtonText();
}

void PresetList::updateSortFilterButtonText()
{
    // An active filter takes precedence over the order: local only, sorted by size, reads "LOCAL".
    // An order not tested below leaves the text empty.
    juce::String text;
    if (localOnly)
        text = "LOCAL";
    else if (cloudOnly)
        text = "CLOUD";
    else if (sortOrder == SearchModel::byName)
        text = "NAME";
    else if (sortOrder == SearchModel::byRating)
        text = "RATING";
    else if (sortOrder == SearchModel::bySize)
        text = "SIZE";

    sortFilterButton->setButtonText (text);
    sortFilterButton->repaint();
}

void PresetList::showSubBankMenu()
{
    // The menu is asynchronous, so a second press could arrive while it is open; the flag stops a
    // second menu.
    if (subBankMenuOpen)
        return;
    subBankMenuOpen = true;

    // The callback keeps its own copy of this array, so the result's index still refers to the
    // list the user saw, even if the used tags change meanwhile.
    const auto tags = tagsPanel->getUsedSubBankTags();
    const auto choice = getSubBankChoice (mode);

    juce::PopupMenu menu;
    menu.setLookAndFeel (&CenteredPopupMenuLookAndFeel::getInstance());
    for (int i = 0; i < tags.size(); ++i)
        menu.addItem (i + 1, tags[i]->getValue(), true, choice.contains (tags[i]));

    const auto panelOnScreen = getScreenPosition();
    const auto labelOnScreen = subBankLabel->getScreenPosition();
    // The target starts at the panel's left edge, not the label's, and ends at the label's right
    // edge. For a panel 300 wide at screen x 100, the label ends at 397, so the target is 297 wide
    // from x 100.
    const juce::Rectangle<int> target (panelOnScreen.x, labelOnScreen.y,
                                       juce::jmax (0, subBankLabel->getScreenBounds().getRight() - panelOnScreen.x),
                                       subBankLabel->getHeight());

    juce::Component::SafePointer<PresetList> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withMinimumWidth (getWidth())
                                                  .withTargetScreenArea (target)
                                                  .withMinimumNumColumns (1)
                                                  .withMaximumNumColumns (1)
                                                  .withDeletionCheck (*this),
                        [safeThis, tags] (int result)
                        {
                            if (safeThis == nullptr)
                                return;
                            // Item ids start at 1 and array indexes at 0. A result of 0 means the
                            // menu was dismissed.
                            if (juce::isPositiveAndNotGreaterThan (result, tags.size()) && result > 0)
                                safeThis->applySubBankChoice (tags[result - 1]);
                            // Cleared after a dismissal too, or the menu could not be opened
                            // again.
                            safeThis->subBankMenuOpen = false;
                        });
}

void PresetList::subBankMenuChosen (int itemId)
{
    // Does the job of the menu callback for a given id, but reads the used tags afresh, so the id
    // must match the current list.
    const auto tags = tagsPanel->getUsedSubBankTags();
    if (itemId > 0 && itemId <= tags.size())
        applySubBankChoice (tags[itemId - 1]);
    subBankMenuOpen = false;
}

void PresetList::applySubBankChoice (KVMediaLibTag* tag)
{
    // The index operator creates an empty entry the first time a mode is used.
    auto& choice = subBankChoice[(int) mode];
    // Each mode holds at most one sub-bank here. Choosing another replaces it, and choosing the
    // current one again clears it, which brings back "ALL".
    if (choice.contains (tag))
        choice.clear();
    else
        choice = { tag };
    selectionChanged();
}

//==============================================================================
void PresetList::layOutTagsAndTree (int width, int height)
{
    // Needs the search field in place already. The tree comes last because its top and height are
    // taken from the tags panel's bottom edge.
    tagsPanel->setSize (width - 2, tagsPanel->getHeight());
    tagsPanel->updateButtonsPositions (width - 2);
    tagsPanel->setTopLeftPosition (2, searchField->getBottom() + 5);
    tree.setBounds (3, tagsPanel->getBottom(), width - 2, height - tagsPanel->getBottom());
}

void PresetList::layOutTop (juce::Component& headerControl, int W)
{
    // The float areas are kept for painting, and the components get whole-pixel bounds around
    // them. With W at 300, the header spans x 7 to 297 and y 7 to 42, and the sub-bank strip y 47
    // to 67.
    headerArea = { 7.0f, 7.0f, (float) W - 10.0f, 35.0f };
    headerControl.setBounds (headerArea.getSmallestIntegerContainer());
    subBankArea = { headerArea.getX(), headerArea.getBottom() + 5.0f, headerArea.getWidth(), 20.0f };

    searchField->setBounds (7, 75, W - 43, 24);
    // Two buttons of 12 pixels stack up to the field's height of 24: y 75 to 87 and 87 to 99.
    tagsScopeButton->setBounds (searchField->getRight() + 4, searchField->getY(), 30, 12);
    presetsScopeButton->setBounds (searchField->getRight() + 4, tagsScopeButton->getBottom(), 30, 12);
}

void PresetList::layOutBackground()
{
    // Reads the tree's position and the header area, so it has to follow both. With the tags
    // hidden, the tree starts at 104 and the background is 103 high, ending one pixel above it.
    backgroundArea = { 3.0f, 0.0f, (float) getWidth() - 3.0f, (float) tree.getY() - 1.0f };
    arrowArea = { headerArea.getRight() - 14.0f, headerArea.getY() + 2.0f, 11.0f, headerArea.getHeight() - 4.0f };
    subBankLabel->setBounds (subBankArea.getSmallestIntegerContainer());
    placeholder->setBounds (tree.getBounds());
}

void PresetList::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    // Without a width there is nothing to lay out, and the widths derived from W would be
    // negative.
    if (W < 1)
        return;

    // Order matters: the tags and the tree are placed from the search field, and the background
    // from the tree.
    layOutTop (*modeLabel, W);

    if (tagsPanelShown && ! pluginChooserShown)
    {
        layOutTagsAndTree (W, H);
    }
    else
    {
        // Hides the panel without changing tagsPanelShown, so showPresets() can bring it back when
        // the chooser closes.
        tagsPanel->setVisible (false);
        // The tree reaches the panel's bottom edge, so its last rows stay reachable.
        const int top = searchField->getBottom() + 5;
        tree.setBounds (3, top, W - 11, juce::jmax (0, H - top));
    }

    layOutBackground();

    // The side buttons sit at the right end of the header, the plug-in chooser where the
    // search field, the tags and the tree are while it shows.
    const int headerRight = (int) headerArea.getRight();
    // With the header ending at 297, the plug-in button covers x 273 to 291 and the tag toggle 253
    // to 271, a gap of 2. Without a plug-in button the toggle takes its place.
    if (pluginButton != nullptr)
        pluginButton->setBounds (headerRight - 24, 16, 18, 17);
    if (tagPanelToggle != nullptr)
        tagPanelToggle->setBounds (headerRight - (pluginButton != nullptr ? 44 : 24), 16, 18, 17);
    pluginChooser->setBounds (3, searchField->getY(), W - 2, juce::jmax (0, H - searchField->getY()));
}

void PresetList::paint (juce::Graphics& g)
{
    // The background is painted first because the header and the sub-bank strip lie on top of it.
    paintBackgroundAndHeader (g);
    paintSubBank (g);
}

void PresetList::paintBackgroundAndHeader (juce::Graphics& g)
{
    g.setColour (COLOUR_BACKGROUND);
    g.fillRoundedRectangle (backgroundArea, 3.0f);
    g.setColour (COLOUR_HEADER);
    g.fillRoundedRectangle (headerArea, 3.0f);
}

void PresetList::paintSubBank (juce::Graphics& g)
{
    // The strip's gradient runs over its own 20 pixels.
    auto gradient = SubBankBackground;
    // Both ends move by the same amount: for a strip at y 47 the colours run from 47 to 67.
    gradient.point1.y += subBankArea.getY();
    gradient.point2.y += subBankArea.getY();
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (subBankArea, 3.0f);

    // Laid out on each paint, so it follows the current text and width. The centring comes from
    // the justification set in updateSubBankLabel().
    juce::TextLayout layout;
    layout.createLayout (subBankText, subBankArea.getWidth());
    layout.draw (g, subBankArea);
}

//==============================================================================
// The preset bar's panel is made here, so the bar's own code needs nothing of the browser.
std::unique_ptr<juce::Component> PluginPresetManager::createPresetList (PluginPresetManager& bar)
{
    // This content starts in the user's own presets, with both side buttons. The caller owns the
    // panel, and the plug-in button opens its chooser only if the panel is placed directly inside
    // a PluginPresetManager.
    auto panel = std::make_unique<PresetList> (bar.getCurrentPluginDescription(), true, PresetsTracker::pluginPresets);
    panel->setPresetManager (&bar);
    return panel;
}
