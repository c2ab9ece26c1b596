/*
 * Runs the preset bar: choices in the pool, the menus and the buttons become calls on the graph,
 * and on the online client where a catalogue record is active. The tree in presetList is the
 * source for the pool: save, rename and remove edit that tree, and its listener callbacks rebuild
 * the pool. A new pool text comes back through comboBoxChanged to loadPreset, where
 * currentPresetName stops a preset that is already current from being loaded again. Menus and the
 * name editor finish later through callbacks, which hold the bar weakly because it may be gone by
 * then.
 */
#include "plugin/host/ui/PresetManager.h"

#include "plugin/host/FilterGraph.h"
#include "plugin/host/PluginsManager.h"
#include "plugin/host/ui/canvas/RoutingImages.h"
#include "plugin/presets/ContactsManager.h"
#include "plugin/presets/IpcClient.h"
#include "plugin/presets/PresetFile.h"
#include "plugin/presets/PresetFileMenu.h"
#include "plugin/ui/editor/skins/VirorovSkinImages.h"

namespace
{
    // The name property is the only key of a preset, so it has to stay unique in the list:
    // savePreset appends only unknown names and renamePreset refuses taken ones.
    const juce::Identifier presetType { "PRESET" };
    const juce::Identifier presetName { "presetName" };

    // With an outer radius of 5.6 around (6, 5.7), the star spans x 0.4 to 11.6 and starts at y
    // 0.1, so it just fits the 12 by 11 images below.
    void drawStar (juce::Graphics& g, juce::Colour colour)
    {
        juce::Path star;
        star.addStar ({ 6.0f, 5.7f }, 5, 2.3f, 5.6f);
        g.setColour (colour);
        g.fillPath (star);
    }

    juce::Image icon (const char* key, int w, int h, juce::Colour colour, const std::function<void (juce::Graphics&, juce::Rectangle<float>)>& paint)
    {
        // The lambda captures by value and so owns its copies of the size, the colour and the
        // paint function, whenever it is run.
        return RoutingImages::cachedPicture (key, w, h, [=] (juce::Graphics& g)
        {
            g.setColour (colour);
            paint (g, { 0.0f, 0.0f, (float) w, (float) h });
        });
    }

    juce::Image saveIcon()
    {
        return icon ("virorov_save_icon_png", 12, 13, juce::Colours::white, [] (auto& g, auto r)
        {
            // The half-pixel inset keeps the one-pixel frame inside the image; the filled block is
            // 6 by 4 pixels at (3, 1).
            g.drawRect (r.reduced (0.5f), 1.0f);
            g.fillRect (r.withTrimmedLeft (3.0f).withTrimmedRight (3.0f).withHeight (4.0f).translated (0.0f, 1.0f));
        });
    }

    juce::Image favouriteIcon()
    {
        return icon ("virorov_favorite_icon_png_small", 11, 10, juce::Colours::white, [] (auto& g, auto r)
        {
            juce::Path heart;
            // The two circles touch at x = 5.5, the centre of the 11-pixel width, where the
            // triangle also has its lower tip.
            heart.addEllipse (0.5f, 0.5f, 5.0f, 5.0f);
            heart.addEllipse (5.5f, 0.5f, 5.0f, 5.0f);
            heart.addTriangle (0.7f, 4.0f, r.getRight() - 0.7f, 4.0f, r.getCentreX(), r.getBottom());
            g.fillPath (heart);
        });
    }

    juce::Image shareIcon()
    {
        return icon ("virorov_share_icon_png", 10, 10, juce::Colours::white, [] (auto& g, auto)
        {
            g.fillEllipse (0.0f, 3.5f, 3.0f, 3.0f);
            g.fillEllipse (7.0f, 0.0f, 3.0f, 3.0f);
            g.fillEllipse (7.0f, 7.0f, 3.0f, 3.0f);
            // Both lines start at the centre of the left dot, (1.5, 5), and end at the centres of
            // the right dots.
            g.drawLine (1.5f, 5.0f, 8.5f, 1.5f, 1.0f);
            g.drawLine (1.5f, 5.0f, 8.5f, 8.5f, 1.0f);
        });
    }

    void setLooks (juce::ImageButton& button, const juce::Image& image, bool rescale, float overOpacity,
                   juce::Colour normalOverlay, juce::Colour overOverlay, juce::Colour downOverlay)
    {
        // The first false keeps the button's bounds as resized() sets them. Without rescaling, the
        // image is drawn at its own size in the middle of the button. An ImageButton uses its down
        // look while toggled on too, so downOverlay is also the colour that marks a favoured or
        // shared preset.
        button.setImages (false, rescale, true,
                          image, 1.0f, normalOverlay,
                          image, overOpacity, overOverlay,
                          image, 1.0f, downOverlay);
    }
}

//==============================================================================
void LookAndFeelComboBox::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label takes the full width and reserves no room for an arrow, since this skin draws
    // none; the centred text would otherwise sit left of the middle.
    label.setBounds (1, 1, box.getWidth() + 3, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
RatingButton::RatingButton (int numSections, const juce::Image& normal, const juce::Image& over, const juce::Image& selectedImg)
    : juce::Button ("Rating button"), sections (numSections), normalImage (normal), overImage (over), selectedImage (selectedImg)
{
}

int RatingButton::getSectionFromPoint (const juce::Point<int>& p) const
{
    if (p.y < 0 || p.y >= getHeight())
        return 0;

    // Each star owns its image width plus the one-pixel gap to its right. With 12-pixel images the
    // step is 13: star 1 covers x 7 to 19 and star 5 covers x 59 to 71. An x of 46 falls in star
    // 4, which starts at 7 + 3 * 13 = 46.
    const int w = normalImage.getWidth();

    for (int k = 1; k <= sections; ++k)
        if (p.x >= 7 + (k - 1) * (w + 1) && p.x < 7 + k * (w + 1))
            return k;

    return 0;
}

const juce::Image& RatingButton::imageForStar (int k) const
{
    // Hovering replaces the stored rating on screen instead of adding to it: with 4 selected and
    // the pointer on star 2, stars 1 and 2 show the hover image and 3 to 5 the normal one.
    const int level = hover != 0 ? hover : selected;

    if (k > level)
        return normalImage;

    return hover != 0 ? overImage : selectedImage;
}

void RatingButton::paintButton (juce::Graphics& g, bool, bool)
{
    const int w = normalImage.getWidth();

    for (int k = 1; k <= sections; ++k)
    {
        const auto& image = imageForStar (k);
        // The offset of 7 and the step of w + 1 must match getSectionFromPoint, or clicks would
        // land on a different star than the one drawn.
        g.drawImageWithin (image, 7 + (k - 1) * (w + 1), (getHeight() - image.getHeight()) / 2, w, image.getHeight(),
                           juce::RectanglePlacement::centred, false);
    }
}

void RatingButton::mouseEnter (const juce::MouseEvent& e)
{
    hover = 0;
    juce::Button::mouseEnter (e);
}

void RatingButton::mouseExit (const juce::MouseEvent& e)
{
    // Back to 0, so imageForStar falls back to the selected rating once the pointer has left.
    hover = 0;
    repaint();
    juce::Button::mouseExit (e);
}

void RatingButton::mouseDown (const juce::MouseEvent& e)
{
    // No mouseMove arrives while the button is held, so this position stays in place until
    // clicked() reads it.
    lastPointer = e.getPosition();
    juce::Button::mouseDown (e);
}

void RatingButton::mouseMove (const juce::MouseEvent& e)
{
    lastPointer = e.getPosition();
    const int section = getSectionFromPoint (e.getPosition());

    // Repaints only when the pointer crosses into another section, not for every pixel it moves.
    if (section != hover)
    {
        hover = section;
        repaint();
    }

    juce::Button::mouseMove (e);
}

void RatingButton::setSelectedSection (int section)
{
    // Changes the display only and sends nothing, so presetFileLoaded can show a record's rating
    // without echoing it to the client.
    if (section != selected)
    {
        selected = section;
        repaint();
    }
}

void RatingButton::clicked()
{
    // The press's own position: the pointer may have moved on by the time the click arrives.
    const int s = getSectionFromPoint (lastPointer);
    setSelectedSection (s);

    if (owner == nullptr)
        return;

    auto* record = owner->getGraph().getActivePreset();
    auto* client = PluginsManager::getOnlineClient();

    // Compares with the record rather than with the stars, which setSelectedSection has already
    // changed; a click on the rating the record already has sends nothing.
    if (record != nullptr && client != nullptr && (int) record->getRating() != s)
    {
        record->updateRating (s);
        client->setNewRatring (record->getID(), s);
    }
}

//==============================================================================
juce::Image PresetManager::presets_rating_black_star_png()
{
    // The image width also sets the step of the rating stars, in drawing and in hit testing.
    return RoutingImages::cachedPicture ("presets_rating_black_star_png", 12, 11, [] (auto& g) { drawStar (g, juce::Colour (20, 20, 20)); });
}

juce::Image PresetManager::presets_rating_yellow_star_png()
{
    return RoutingImages::cachedPicture ("presets_rating_yellow_star_png", 12, 11, [] (auto& g) { drawStar (g, juce::Colour (255, 204, 0)); });
}

// A ValueTree is a handle to shared data, so presetList refers to the caller's tree and edits made
// here are visible there. Hovered and selected stars use the same yellow image.
PresetManager::PresetManager (FilterGraph& g, const juce::ValueTree& list)
    : graph (g), presetList (list),
      rating (5, presets_rating_black_star_png(), presets_rating_yellow_star_png(), presets_rating_yellow_star_png())
{
    pool.setEditableText (false);
    pool.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    pool.setJustificationType (juce::Justification::centred);
    // These texts are only painted as placeholders: getText() still returns an empty string, which
    // the checks for an empty pool rely on.
    pool.setTextWhenNothingSelected (TRANS ("(default)"));
    pool.setTextWhenNoChoicesAvailable (TRANS ("(empty)"));
    pool.addListener (this);
    // The true includes the pool's children: its text label covers most of the box and would
    // otherwise keep the right-click from reaching mouseDown.
    pool.addMouseListener (this, true);
    pool.setLookAndFeel (&comboSkin);
    addAndMakeVisible (pool);

    const auto previous = VirorovSkinImages::get ("kit_header_previous_btn_png");
    const auto next = VirorovSkinImages::get ("kit_header_next_btn_png");
    // The cast selects the overload that takes alpha from 0 to 255; the float overload expects 0
    // to 1.
    const auto white58 = juce::Colours::white.withAlpha ((juce::uint8) 58), black58 = juce::Colours::black.withAlpha ((juce::uint8) 58);

    // The arrow images are scaled to their 5 by 6 bounds, while the other three icons keep their
    // own size within 22 by 22 buttons.
    setLooks (previousButton, previous, true, 1.0f, {}, white58, black58);
    setLooks (nextButton, next, true, 1.0f, {}, white58, black58);
    setLooks (saveButton, saveIcon(), false, 0.5f, {}, {}, juce::Colours::lightgrey);
    setLooks (favouriteButton, favouriteIcon(), false, 0.5f, {}, {}, juce::Colour (218, 72, 103));
    setLooks (shareButton, shareIcon(), false, 0.5f, {}, {}, juce::Colour (36, 216, 133));

    for (auto [button, text] : { std::pair { &previousButton, "Prev button" }, std::pair { &nextButton, "Next button" },
                                 std::pair { &saveButton, "Save button" }, std::pair { &favouriteButton, "Favourite button" },
                                 std::pair { &shareButton, "Share button" } })
    {
        button->setButtonText (TRANS (text));
        button->addListener (this);
        addAndMakeVisible (button);
    }

    saveButton.addMouseListener (this, false);

    rating.setOwner (this);
    addAndMakeVisible (rating);

    presetMenu.addItem (removeItem, "Remove");
    presetMenu.addItem (renameItem, "Rename...");
    saveMenu.addItem (saveItem, "Save");
    saveMenu.addItem (saveAsItem, "Save As");

    // The first fill comes before the listener is added; from then on, changes to the tree refresh
    // the pool. The listener belongs to this particular handle, so the destructor has to remove it
    // through the same member.
    updatePresetPool();
    presetList.addListener (this);
}

PresetManager::~PresetManager()
{
    presetList.removeListener (this);
    pool.removeMouseListener (this);
    // The pool holds a plain pointer to comboSkin and must let go of it before the skin is
    // destroyed.
    pool.setLookAndFeel (nullptr);
    // A name request still open ends here without its callback being called.
    nameEditor.reset();
    retiredEditor.reset();
}

juce::String PresetManager::legalPresetName (const juce::String& name)
{
    // Path separators and other characters illegal in file names are dropped, so typed text cannot
    // name another folder. For example "../Bass: 1" becomes "..Bass 1" and then, without the
    // leading dots, "Bass 1". The result may be empty, which callers must check.
    auto legal = juce::File::createLegalFileName (name.trim()).trim();

    if (legal == "." || legal == "..")
        return {};

    return legal.trimCharactersAtStart (".");
}

juce::ValueTree PresetManager::findPreset (const juce::String& name) const
{
    // The comparison is exact, including case. The returned tree refers to the node in the list,
    // so setting its property edits the list itself; without a match the result is an invalid
    // tree.
    for (const auto& child : presetList)
        if (child.getProperty (presetName).toString() == name)
            return child;

    return {};
}

void PresetManager::updatePresetPool()
{
    // clear() also wipes the text, so it is kept to select the same name again. If that name has
    // been removed or renamed, the pool ends up with an empty text, which valueTreePropertyChanged
    // uses to recognise a rename.
    const auto remembered = pool.getText();
    pool.clear (juce::dontSendNotification);

    for (int i = 0; i < presetList.getNumChildren(); ++i)
    {
        const auto name = presetList.getChild (i).getProperty (presetName).toString();
        // Item ids start at 1 because a ComboBox uses 0 for no selection. Nothing is notified
        // here, so rebuilding the list never loads a preset.
        pool.addItem (name, i + 1);

        if (name == remembered)
            pool.setSelectedId (i + 1, juce::dontSendNotification);
    }
}

void PresetManager::comboBoxChanged (juce::ComboBox*)
{
    loadPreset (pool.getText());
}

void PresetManager::loadPreset (const juce::String& name)
{
    // Several paths set the pool's text with a notification; this check ends those that name the
    // preset already current, such as the one savePreset has just written.
    if (name == currentPresetName)
        return;

    currentPresetName = name;

    // The name is remembered even when the list does not have it, as may happen with a catalogue
    // record's name from presetFileLoaded; the graph is then not asked to load a file.
    if (findPreset (name).isValid())
        graph.loadPreset (name);
}

bool PresetManager::canWritePreset (const juce::String& name) const
{
    const juce::File file (graph.getPresetFullPath (name));
    const auto folder = file.getParentDirectory();

    if (! juce::File::isAbsolutePath (file.getFullPathName()) || file.isDirectory())
        return false;

    // A folder that does not exist yet is accepted here, because savePreset still looks for the
    // file after the write.
    return ! folder.exists() || (folder.isDirectory() && folder.hasWriteAccess());
}

void PresetManager::savePreset (const juce::String& typed)
{
    const auto name = legalPresetName (typed);
    const juce::File file (graph.getPresetFullPath (name));

    // The graph reports no failure: a write it could not make shows here instead of a preset
    // in the pool that has no file behind it.
    bool written = name.isNotEmpty() && canWritePreset (name);

    if (written)
    {
        graph.savePreset (name);
        written = file.existsAsFile();
    }

    if (! written)
    {
        PluginDialogs::showError ("Error", "The preset \"" + (name.isEmpty() ? typed : name) + "\" could not be saved.");
        return;
    }

    // Saving under a known name leaves the list alone. For a new name, appendChild rebuilds the
    // pool through valueTreeChildAdded, so the item exists by the time setText below selects it.
    if (! findPreset (name).isValid())
    {
        juce::ValueTree preset (presetType);
        preset.setProperty (presetName, name, nullptr);
        presetList.appendChild (preset, nullptr);
    }

    // Must be set before the pool's asynchronous notification arrives, or loadPreset would load
    // the preset that was just saved.
    currentPresetName = name;
    pool.setText (name, juce::sendNotificationAsync);
}

//==============================================================================
void PresetManager::mouseDown (const juce::MouseEvent& e)
{
    // The event may come from the pool itself or from the label inside it.
    const bool onPool = e.eventComponent == &pool || pool.isParentOf (e.eventComponent);

    if (onPool && e.mods.isPopupMenu() && pool.getText().isNotEmpty())
    {
        // The bar may be deleted while the menu is open; the weak reference then yields null,
        // which onContextMenuClicked accepts.
        juce::WeakReference<PresetManager> self (this);
        presetMenu.showMenuAsync ({}, [self] (int result) { onContextMenuClicked (result, self.get()); });
    }
}

void PresetManager::buttonClicked (juce::Button* button)
{
    juce::WeakReference<PresetManager> self (this);

    if (button == &saveButton)
    {
        saveMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&saveButton),
                                [self] (int result) { onContextMenuClicked (result, self.get()); });
    }
    else if (button == &favouriteButton)
    {
        auto* record = graph.getActivePreset();
        auto* client = PluginsManager::getOnlineClient();

        if (record != nullptr && client != nullptr)
        {
            // The flag is read back from the record after the change, so the client and the button
            // both get the record's own state.
            record->Like (! record->isFaved());
            client->likePreset (record->getID(), record->isFaved());
            favouriteButton.setToggleState (record->isFaved(), juce::dontSendNotification);
        }
        else
        {
            PluginDialogs::showError ("Error", "You cannot favorite non-cloud preset");
        }
    }
    else if (button == &shareButton)
    {
        auto* record = graph.getActivePreset();
        auto* manager = PluginsManager::getInstanceWithoutCreating();

        if (record == nullptr)
        {
            PluginDialogs::showError ("Error", "You cannot share non-cloud preset");
            return;
        }

        // Without a manager there is no user to compare with, so this counts as not being the
        // owner.
        if (manager == nullptr || record->getOwnerID() != manager->getUserId())
        {
            PluginDialogs::showError ("Error", "You cannot share preset which doesn't belong to you");
            return;
        }

        shareButton.setToggleState (record->isShared(), juce::dontSendNotification);

        if (PluginsManager::getOnlineClient() == nullptr)
            return;

        // The record counts as shared once a share request went out, not when the menu opens.
        const int id = record->getID();
        // The menu keeps the record's id and not its pointer, since the graph may have another
        // active preset by the time the user chooses.
        ContactsManager::getInstance()->createShareMenu().showMenuAsync (
            juce::PopupMenu::Options().withTargetComponent (&shareButton),
            [self, id] (int result) { onShareMenuClicked (result, self.get(), id); });
    }
}

void PresetManager::onShareMenuClicked (int result, PresetManager* bar, int mediaId)
{
    // Runs even when the bar is gone, with a null button, so the user's choice is still handled.
    ContactsManager::getInstance()->handleShareMenuResult (mediaId, result, bar != nullptr ? &bar->shareButton : nullptr);

    if (bar == nullptr)
        return;

    auto* active = bar->graph.getActivePreset();

    // If another preset became active while the menu was open, its shared flag and the button must
    // stay as they are.
    if (active == nullptr || active->getID() != mediaId)
        return;

    // A result of 0 means the menu was dismissed without a choice.
    if (result != 0 && PluginsManager::getOnlineClient() != nullptr)
        active->setShared (true);

    bar->shareButton.setToggleState (active->isShared(), juce::dontSendNotification);
}

void PresetManager::onContextMenuClicked (int result, PresetManager* bar)
{
    if (bar == nullptr)
        return;

    // The text is read when the menu closes, not when it opens. Both menus end in this switch, so
    // their item ids must not overlap.
    const auto text = bar->pool.getText();
    juce::WeakReference<PresetManager> self (bar);

    switch (result)
    {
        case renameItem:
            // The old name is captured now, so the rename still applies to this preset if the
            // pool's text changes during typing. A cancelled edit passes an empty text, which
            // renamePreset ignores.
            bar->getNameForPreset (text, [self, text] (const juce::String& typed)
            {
                if (auto* b = self.get())
                    b->renamePreset (text, typed);
            });
            break;

        case removeItem:
            if (auto preset = bar->findPreset (text); preset.isValid())
            {
                // The graph is told first; removing the node then rebuilds the pool, which no
                // longer finds the name and shows no selection.
                bar->graph.removePreset (text);
                bar->presetList.removeChild (preset, nullptr);
            }
            break;

        case saveItem:
            if (text.isNotEmpty())
                bar->savePreset (text);
            break;

        case saveAsItem:
            bar->getNameForPreset (text.isNotEmpty() ? text : bar->graph.generatePresetName(), [self] (const juce::String& typed)
            {
                // An empty text means the edit was cancelled or left blank, so no save is tried
                // and no error appears.
                if (auto* b = self.get(); b != nullptr && typed.isNotEmpty())
                    b->savePreset (typed);
            });
            break;

        default:
            break;
    }
}

void PresetManager::renamePreset (const juce::String& oldName, const juce::String& typed)
{
    const auto newName = legalPresetName (typed);

    // A name already in the list is refused, because two equal names could not be told apart by
    // findPreset.
    if (newName.isEmpty() || newName == oldName || findPreset (newName).isValid())
        return;

    auto preset = findPreset (oldName);

    if (! preset.isValid())
        return;

    // This at once triggers valueTreePropertyChanged, which puts the new name in the pool with an
    // asynchronous notification. The resulting loadPreset therefore runs only after
    // graph.renamePreset below has returned; a synchronous one would ask for the new name too
    // early.
    preset.setProperty (presetName, newName, nullptr);
    graph.renamePreset (oldName, newName);
}

//==============================================================================
void PresetManager::getNameForPreset (const juce::String& initial, std::function<void (const juce::String&)> done)
{
    // An edit still open counts as cancelled: its callback gets an empty text before the new
    // callback takes its place.
    if (nameEditor != nullptr)
        finishNameEditing (false);

    nameDone = std::move (done);
    nameEditor = std::make_unique<juce::TextEditor> (juce::String(), 0);
    nameEditor->setText (initial, false);
    nameEditor->setBounds (pool.getBounds());
    nameEditor->addListener (this);
    nameEditor->addKeyListener (this);
    // Set before the focus is grabbed, so the suggested name is selected and typing replaces it.
    // The editor must also be visible by then, as a hidden component cannot take the focus.
    nameEditor->setSelectAllWhenFocused (true);
    nameEditor->setWantsKeyboardFocus (true);
    addAndMakeVisible (*nameEditor);
    nameEditor->grabKeyboardFocus();
}

void PresetManager::finishNameEditing (bool accepted)
{
    if (nameEditor == nullptr)
        return;

    const auto text = accepted ? nameEditor->getText() : juce::String();
    // Moved to a local first, so the callback runs once and may itself call getNameForPreset and
    // store a new one.
    auto done = std::move (nameDone);
    nameDone = nullptr;

    // The editor is inside its own callback: it leaves the screen now and is deleted later.
    nameEditor->removeListener (this);
    // The listeners go before the editor is hidden: hiding can take its focus away, and
    // textEditorFocusLost would then enter this method again while nameEditor is still set.
    nameEditor->removeKeyListener (this);
    nameEditor->setVisible (false);
    retiredEditor = std::move (nameEditor);

    juce::WeakReference<PresetManager> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (auto* bar = self.get())
            bar->retiredEditor.reset();
    });

    // Called last, when nameEditor and nameDone are already empty and a new edit can begin.
    if (done)
        done (text);
}

void PresetManager::textEditorReturnKeyPressed (juce::TextEditor&)  { finishNameEditing (true); }
void PresetManager::textEditorEscapeKeyPressed (juce::TextEditor&)  { finishNameEditing (false); }
void PresetManager::textEditorFocusLost (juce::TextEditor&)         { finishNameEditing (false); }

//==============================================================================
void PresetManager::presetFileLoaded()
{
    auto* record = graph.getActivePreset();

    if (record == nullptr)
        return;

    favouriteButton.setToggleState (record->isFaved(), juce::dontSendNotification);
    shareButton.setToggleState (record->isShared(), juce::dontSendNotification);
    rating.setSelectedSection ((int) record->getRating());
    // The notification reaches loadPreset, which records the name as current.
    pool.setText (record->getName (false), juce::sendNotificationAsync);
}

void PresetManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    updatePresetPool();

    // An empty text after the rebuild means the selected preset was the one renamed, so its new
    // name is put back. If another preset is selected, updatePresetPool has already restored it.
    if (property == presetName && pool.getText().isEmpty())
        pool.setText (tree.getProperty (presetName).toString(), juce::sendNotificationAsync);
}

//==============================================================================
void PresetManager::paint (juce::Graphics& g)
{
    g.setColour (COLOUR_BUTTONS_BG);
    // One strip lies behind both arrows and the pool, 5 pixels wider on each side: with the layout
    // in resized() it runs from x 0 to 193.
    g.fillRoundedRectangle ((float) previousButton.getX() - 5.0f, (float) pool.getY(),
                            (float) (nextButton.getRight() + 5 - (previousButton.getX() - 5)), (float) pool.getHeight(), 2.0f);

    for (juce::Component* c : { (juce::Component*) &saveButton, (juce::Component*) &favouriteButton,
                                (juce::Component*) &shareButton, (juce::Component*) &rating })
        g.fillRoundedRectangle (c->getBounds().toFloat(), 2.0f);
}

void PresetManager::resized()
{
    const int h = getHeight();

    // Each position follows from the component before it, so a changed width shifts everything to
    // its right. The row ends at x 366 whatever the bar's width; only the vertical centring uses
    // the bar's size: at a height of 30 the pool sits at y 4 and the arrows at y 12.
    previousButton.setBounds (5, (h - 6) / 2, 5, 6);
    pool.setBounds (previousButton.getRight() + 5, (h - 22) / 2, 163, 22);
    nextButton.setBounds (pool.getRight() + 5, (h - 6) / 2, 5, 6);
    saveButton.setBounds (nextButton.getRight() + 16, pool.getY(), 22, 22);
    favouriteButton.setBounds (saveButton.getRight() + 3, pool.getY(), 22, 22);
    shareButton.setBounds (favouriteButton.getRight() + 3, pool.getY(), 22, 22);
    // Five stars need 7 + 5 * 13 = 72 pixels, which leaves 8 spare on the right.
    rating.setBounds (shareButton.getRight() + 10, pool.getY(), 80, 22);

    // An open name editor has to keep covering the pool when the bar is laid out again.
    if (nameEditor != nullptr)
        nameEditor->setBounds (pool.getBounds());
}
