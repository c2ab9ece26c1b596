// The reduced header bar's Type 1, Type 2 and Genre pickers: three fields that open a
// filtered popup list under the bar's top row when clicked or typed into.

#include "client/ui/library/header/KVSoundLibraryHeaderBar.h"

#include "client/model/records/KVMediaLibTag.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/library/header/KVHeaderBarImages.h"
#include "client/ui/library/header/KVHeaderBarSkins.h"

namespace
{
    const juce::Image& tickImage()
    {
        // Built on the first call and shared from then on, so opening a picker again does not
        // fetch the picture again.
        static const auto image = KVHeaderBarImages::get (KVHeaderBarImages::Kind::orangeSelect, 15, 15);
        return image;
    }

    // The choice is also set as the empty-text, so it stays readable in the placeholder colour
    // once openPickerOf clears the field. Passing false to setText sends no text change; otherwise
    // filling a field could open a picker through textEditorTextChanged.
    void showChoice (juce::TextEditor& field, const juce::String& choice, const juce::String& placeholder)
    {
        field.setText (choice, false);
        field.setTextToShowWhenEmpty (choice.isNotEmpty() ? choice : placeholder, KVAppColours::FramesTextEditorPlaceholderColour);
    }
}

int KVSoundLibraryHeaderBar::filterFieldIndex (const juce::Component* component) const
{
    // A TextEditor has child components of its own, and a mouse event may name one of them, so
    // descendants count as the field too.
    for (int i = 0; i < filterFields.size(); ++i)
        if (component == filterFields[i] || filterFields[i]->isParentOf (component))
            return i;
    return -1;
}

KVMediaLibTag* KVSoundLibraryHeaderBar::tagWithId (int id) const
{
    // Id 0 means nothing is chosen. A stored id whose tag has left the panel's list also gives
    // null, so callers must check the result even for a non-zero id.
    if (id == 0)
        return nullptr;

    for (auto* tag : tagsPanel->getTags())
        if (tag != nullptr && tag->getIdent() == id)
            return tag;
    return nullptr;
}

juce::Array<int>& KVSoundLibraryHeaderBar::cacheFor (const juce::TextEditor* field)
{
    // Anything but the Type 2 field gets the genre list; showTagsPopup turns away the Type 1 field
    // and foreign editors before it calls this.
    return field == filterFields[1] ? type2ListCache : genreListCache;
}

void KVSoundLibraryHeaderBar::updateFilterText()
{
    // The full variant has no picker fields, so there is nothing to fill.
    if (filterFields.size() < 3)
        return;

    // Main types count from 1 and list positions from 0: type 2 reads mainItems[1], while type 0
    // becomes -1, fails the range check and gives an empty text.
    const auto mainText = juce::isPositiveAndBelow (mainType - 1, mainItems.size()) ? mainItems[mainType - 1] : juce::String();
    if (mainType != 0)
        showChoice (*filterFields[0], mainText, mainText);
    else
        showChoice (*filterFields[0], {}, "Type 1");

    auto* type2 = getSelectedType2Tag();
    showChoice (*filterFields[1], type2 != nullptr ? type2->getValue() : juce::String(), "Type 2");

    auto* genre = getSelectedGenreTag();
    showChoice (*filterFields[2], genre != nullptr ? genre->getValue() : juce::String(), "Genre");

    for (auto* field : filterFields)
        field->setCaretPosition (0);
}

void KVSoundLibraryHeaderBar::applyFieldFont (juce::TextEditor& field, juce::Colour colour)
{
    // Text already in the field takes the colour only when its font is applied again.
    field.setColour (juce::TextEditor::textColourId, colour);
    field.applyFontToAllText (field.getFont());
}

void KVSoundLibraryHeaderBar::setTextColour (juce::Colour colour)
{
    for (auto* field : filterFields)
        applyFieldFont (*field, colour);
}

// Order matters here: updateFilterText first puts the current choices into the empty-texts, then
// the clicked field is cleared. The picker reads the field's text as its filter, so a cleared
// field lists all the candidates.
void KVSoundLibraryHeaderBar::openPickerOf (juce::TextEditor* field)
{
    KVPopupMenu::dismissAllActiveMenus();
    updateFilterText();
    setTextColour (GRAY_COLOUR);

    // The field's empty-text shows the current choice while the user may type.
    field->setText ({}, false);

    if (field == filterFields[0])
        showMainPopup();
    else if (field == filterFields[1])
        showTagsPopup (tagsPanel->getTypeTags(), selectedType2Tag, field);
    else if (field == filterFields[2])
        showTagsPopup (tagsPanel->getGenresTags(), selectedGenreTag, field);
}

void KVSoundLibraryHeaderBar::textEditorTextChanged (juce::TextEditor& editor)
{
    // Editors that are not picker fields, such as the search field, give -1 and are ignored.
    // Unlike openPickerOf, this path leaves the text alone, because what was typed is the filter
    // for the reopened list.
    const int index = filterFieldIndex (&editor);
    if (index < 0)
        return;

    KVPopupMenu::dismissAllActiveMenus();

    if (index == 0)
        showMainPopup();
    else if (index == 1)
        showTagsPopup (tagsPanel->getTypeTags(), selectedType2Tag, &editor);
    else
        showTagsPopup (tagsPanel->getGenresTags(), selectedGenreTag, &editor);
}

KVPopupMenu::Options KVSoundLibraryHeaderBar::pickerOptions (juce::TextEditor* field) const
{
    // Every picker hangs from the Type 1 field and covers the popup window below the row.
    auto* type1 = filterFields[0];
    const auto barScreen = getScreenPosition();
    // The target is shifted down by 6, and the height below subtracts the same 6, so the two must
    // change together. Starting 1 pixel left of the bar with a minimum width of getWidth() + 2
    // gives an overhang of 1 pixel on each side.
    const auto target = juce::Rectangle<int> (barScreen.x - 1, type1->getScreenY() + 6, type1->getWidth(), type1->getHeight());

    const int parentHeight = getParentComponent() != nullptr ? getParentComponent()->getHeight() : getHeight();
    // With a parent 400 high and a Type 1 field ending at 30, the list gets 400 - 36 = 364. A
    // parent shorter than the row gives 0 rather than a negative height.
    const int height = juce::jmax (0, parentHeight - (type1->getBottom() + 6));

    return KVPopupMenu::Options()
               .withMinimumWidth (getWidth() + 2)
               .withTargetScreenArea (target)
               .withMaximumNumColumns (1)
               .withMinimumHeight (height)
               .withMaximumHeight (height)
               .withKeyListener (field)
               .withCloseButton (const_cast<juce::ImageButton*> (&closeButton));
}

// Runs after a choice and after a dismissal alike. It replaces any typed filter text with the
// stored choice, so the choice must be stored before this call, and it turns the black or grey
// text orange. The follow-up work is left to timerCallback, and startTimer restarts the 50 ms wait
// if it was already running.
void KVSoundLibraryHeaderBar::pickerClosed (juce::TextEditor* field)
{
    updateFilterText();
    field->setCaretPosition (0);
    juce::Component::unfocusAllComponents();
    setTextColour (ORANGE_COLOUR);
    startTimer (50);
}

void KVSoundLibraryHeaderBar::fillPicker (const juce::StringArray& texts, int tickedIndex)
{
    // Entry k (from 1) has id k; the chosen one is ticked and shows the tick picture.
    for (int k = 0; k < texts.size(); ++k)
    {
        // Ids start at 1 because a result of 0 means that nothing was chosen. A tickedIndex of -1
        // matches no entry, so no tick is drawn.
        if (k == tickedIndex)
            pickerMenu.addItem (k + 1, texts[k], true, true, tickImage());
        else
            pickerMenu.addItem (k + 1, texts[k], true, false);
    }

    // Nothing matches: one empty entry, which changes nothing when chosen.
    if (texts.isEmpty())
        pickerMenu.addItem (1, {}, true, false);
}

bool KVSoundLibraryHeaderBar::runPicker (juce::TextEditor* field, int& result)
{
    // The popup window may close (and the bar go) while the menu is open.
    juce::Component::SafePointer<KVSoundLibraryHeaderBar> alive (this);
    result = runPickerMenu != nullptr ? runPickerMenu (pickerMenu, pickerOptions (field)) : 0;
    // After false the caller must return without touching any member, including a selectedId
    // reference, which points into the bar.
    return alive != nullptr;
}

void KVSoundLibraryHeaderBar::showMainPopup()
{
    if (filterFields.size() < 3)
        return;

    auto* field = filterFields[0];
    pickerMenu.clear();
    applyFieldFont (*field, juce::Colours::black);
    // One menu object serves all three pickers, so each sets its own look before showing it.
    pickerMenu.setLookAndFeel (&CenteredPopupMenuLookAndFeel::forMainPicker());

    const auto typed = field->getText();
    juce::StringArray entries;
    for (const auto& item : mainItems)
        if (typed.isEmpty() || item.containsIgnoreCase (typed))
            entries.add (item);

    const auto chosenText = juce::isPositiveAndBelow (mainType - 1, mainItems.size()) ? mainItems[mainType - 1] : juce::String();
    // If the typed text filters the chosen item out, indexOf gives -1 and nothing is ticked.
    fillPicker (entries, chosenText.isNotEmpty() ? entries.indexOf (chosenText) : -1);

    int r = 0;
    if (! runPicker (field, r))
        return;

    // Rejects 0 (dismissed) and also id 1 of the blank entry, since entries.size() is then 0.
    if (r >= 1 && r <= entries.size())
    {
        // The result is a position in the filtered list, so it is mapped back through the text. If
        // typing leaves just the second main item, r is 1 but k is 2. Picking the current type
        // again resets it to 0.
        const int k = mainItems.indexOf (entries[r - 1]) + 1;
        mainType = k == mainType ? 0 : k;
    }

    pickerClosed (field);
}

void KVSoundLibraryHeaderBar::showTagsPopup (juce::Array<KVMediaLibTag*> tags, int& selectedId, juce::TextEditor* field)
{
    if (field == nullptr || filterFieldIndex (field) < 1)
        return;

    pickerMenu.clear();
    applyFieldFont (*field, juce::Colours::black);
    pickerMenu.setLookAndFeel (&CenteredPopupMenuLookAndFeel::forTagPickers());

    // With a tag chosen the list stays as it was when nothing was, so the choice can change.
    auto& usable = cacheFor (field);
    // The usable ids are refreshed while this picker has no valid choice, which includes a stored
    // id whose tag is gone. Once a tag is chosen, the used tags may shrink to those that go with
    // it, and refreshing then could hide the alternatives.
    if (tagWithId (selectedId) == nullptr)
    {
        usable.clearQuick();
        for (auto* tag : tagsPanel->getUsedTagsForList())
            if (tag != nullptr)
                usable.add (tag->getIdent());
    }

    const auto typed = field->getText();
    juce::Array<KVMediaLibTag*> entries;
    // A tag is listed when it is in the given group, in the usable ids and, if something was
    // typed, contains that text in any letter case.
    for (auto* tag : tags)
        if (tag != nullptr && usable.contains (tag->getIdent())
            && (typed.isEmpty() || tag->getValue().containsIgnoreCase (typed)))
            entries.add (tag);

    juce::StringArray texts;
    int tickedIndex = -1;
    for (auto* tag : entries)
    {
        // Taken before the add, so the size equals the position this tag is about to get: with two
        // texts already in, the tick goes to index 2, which is menu id 3.
        if (tag->getIdent() == selectedId)
            tickedIndex = texts.size();
        texts.add (tag->getValue());
    }
    fillPicker (texts, tickedIndex);

    int r = 0;
    if (! runPicker (field, r))
        return;

    if (r >= 1 && r <= entries.size())
    {
        const int chosen = entries[r - 1]->getIdent();
        // Choosing the ticked tag again clears the choice. The reference writes straight into the
        // caller's field, which pickerClosed then reads to refresh the texts.
        selectedId = chosen == selectedId ? 0 : chosen;
    }

    pickerClosed (field);
}

juce::Array<KVMediaLibTag*> KVSoundLibraryHeaderBar::getSelectedSubTags() const
{
    juce::Array<KVMediaLibTag*> subTags;

    if (auto* type2 = getSelectedType2Tag())
        subTags.add (type2);
    if (auto* genre = getSelectedGenreTag())
        subTags.add (genre);

    // Main types other than 1 and 2 add no tag of their own here; a caller that needs them must
    // ask getMainType.
    const juce::String mainTag = mainType == 1 ? "loop" : mainType == 2 ? "one-shot" : "";
    if (mainTag.isNotEmpty())
        if (auto* tag = tagsPanel->getTagByName (mainTag))
            subTags.add (tag);

    return subTags;
}
