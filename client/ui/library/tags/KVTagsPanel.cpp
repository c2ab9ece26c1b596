/*
 * Keeps a list of tags and a parallel list of toggle buttons, and turns clicks on them into one
 * argument-free call to the listeners, who then read the state back from the panel. Index i means
 * the same tag in both lists, so insertion, sorting and clearing must treat them together.
 * filterTags() decides which buttons show, flow() places the visible ones in rows and
 * changeHeight() sizes the scrolled area to fit. Outside edit mode the filter relies on usedTags,
 * so setUsedTags() has to run before filterTags() for a new set to show.
 */
#include "client/ui/library/tags/KVTagsPanel.h"

#include "client/library/KVMediaLibFile.h"
#include "client/model/IUtilsManager.h"
#include "client/model/records/KVMediaLibTag.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/library/tags/KVTagsPanelHost.h"

#include <map>

const juce::Colour KVTagsPanel::ORANGE_COLOUR (255, 144, 66);

namespace
{
    const juce::Colour editTextOff (170, 170, 170);

    const std::map<juce::String, juce::Colour>& tagTypeColourMap()
    {
        // The colours also fix the sort order, because KVMediaLibTagSorterByType compares the ARGB
        // numbers: ff0000ff, ff800080, ff808080, ffff0000. Changing a colour can therefore move a
        // whole group of tags.
        static const std::map<juce::String, juce::Colour> map {
            { "",        juce::Colour (0xff800080) },
            { "default", juce::Colour (0xff808080) },
            { "genre",   juce::Colour (0xff0000ff) },
            { "mood",    juce::Colour (0xffff0000) },
        };
        return map;
    }

    bool isTempoTag (const KVMediaLibTag* tag)
    {
        return tag->getType().toUpperCase() == "TEMPO";
    }

    int compareValues (KVMediaLibTag* a, KVMediaLibTag* b)
    {
        const auto x = a->getValue().toLowerCase(), y = b->getValue().toLowerCase();
        const int c = x.compare (y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
}

juce::Colour KVTagsPanel::typeColourOf (const KVMediaLibTag* tag)
{
    // The lookup is case-sensitive, unlike isTempoTag(): "Genre" is not found and takes the
    // "default" entry, which must stay in the map for at() to succeed.
    const auto& map = tagTypeColourMap();
    auto it = map.find (tag->getType());
    return it != map.end() ? it->second : map.at ("default");
}

int KVMediaLibTagSorter::compareElements (KVMediaLibTag* a, KVMediaLibTag* b)
{
    return compareValues (a, b);
}

int KVMediaLibTagSorterByType::compareElements (KVMediaLibTag* a, KVMediaLibTag* b)
{
    const auto x = KVTagsPanel::typeColourOf (a).getARGB(), y = KVTagsPanel::typeColourOf (b).getARGB();
    if (x != y)
        return x < y ? -1 : 1;
    return compareValues (a, b);
}

//==============================================================================
TagsRatingComponent::TagsRatingComponent()
    : KVRatingComponent (nullptr, IUtilsManager::getManager()->GetActiveStarImage(),
                         IUtilsManager::getManager()->GetInactiveStarImage(), 0)
{
}

bool TagsRatingComponent::applyRating (int, void*)
{
    // The cast looks at the direct parent alone, so the rating component has to sit straight in
    // the tags panel. The new rating is not passed on; listeners have to ask for it.
    if (auto* panel = dynamic_cast<KVTagsPanel*> (getParentComponent()))
        panel->notify();
    return true;
}

//==============================================================================
KVTagsPanel::KVTagsPanel (bool reduced) : reducedVersion (reduced), panelLook (reduced)
{
    juce::Random::getSystemRandom().setSeed (juce::Time::currentTimeMillis() / 1000);
    setLookAndFeel (&panelLook);

    addAndMakeVisible (ratingComponent);

    filterComboBox.setComponentID ("filterByComboBox");
    filterComboBox.setTextWhenNothingSelected ("Filter by...");
    addAndMakeVisible (filterComboBox);

    for (auto* toggle : { &showOnlyToggle, &upToToggle })
    {
        toggle->setButtonText (toggle->getName());
        toggle->addListener (this);
        toggle->setColour (juce::ToggleButton::textColourId, KVAppColours::FramesCommentLabelTextColour);
        addAndMakeVisible (toggle);
    }
    // Set without notification, so buttonClicked() does not run during construction.
    showOnlyToggle.setToggleState (true, juce::dontSendNotification);

    addAndMakeVisible (intervalPanel);

    if (auto* service = IMediaLibManager::GetManager())
        service->addListener (this);

    addAndMakeVisible (viewport);
    // False keeps the viewport from deleting the area, which is a member of this panel.
    viewport.setViewedComponent (&buttonArea, false);

    saveTagsButton.setSize (0, 20);
    saveTagsButton.changeWidthToFitText();
    saveTagsButton.setColour (juce::TextButton::textColourOnId, ORANGE_COLOUR);
    saveTagsButton.setColour (juce::TextButton::textColourOffId, ORANGE_COLOUR);
    saveTagsButton.setLookAndFeel (&saveTagsLook);
    // Added hidden; setEditMode() shows it in the reduced variant.
    buttonArea.addChildComponent (saveTagsButton);
    saveTagsButton.addListener (this);
}

KVTagsPanel::~KVTagsPanel()
{
    if (auto* service = IMediaLibManager::GetManager())
        service->removeListener (this);
    showOnlyToggle.removeListener (this);
    upToToggle.removeListener (this);
    saveTagsButton.removeListener (this);
    // saveTagsLook is declared after the button and so is destroyed before it; the button must let
    // go of it here. The same step for the panel itself follows below.
    saveTagsButton.setLookAndFeel (nullptr);
    tagButtons.clear();
    setLookAndFeel (nullptr);
}

//==============================================================================
int KVTagsPanel::insertIndexByType (const juce::Array<KVMediaLibTag*>& list, KVMediaLibTag* tag) const
{
    // Walks past elements that sort before the tag or equal to it, so equal tags keep their order
    // of arrival. With genre tags "ambient" and "jazz", "house" passes the first, stops at the
    // second and gets index 1. An empty list gives 0.
    int index = 0;
    while (index < list.size() && KVMediaLibTagSorterByType::compareElements (list[index], tag) <= 0)
        ++index;
    return index;
}

void KVTagsPanel::addTag (KVMediaLibTag* tag)
{
    // Duplicates are found by pointer, which lets tagsAdded() offer the service's whole list
    // again.
    if (tag == nullptr || tags.contains (tag))
        return;

    if (reducedVersion)
    {
        const auto type = tag->getType();
        if (type == "type2" || type == "type3")
            typeTags.insert (insertIndexByType (typeTags, tag), tag);
        else if (type == "genre")
            genreTags.insert (insertIndexByType (genreTags, tag), tag);
    }

    auto* button = new juce::TextButton (tag->getValue());
    // A tempo tag reads "TEMPO" whatever its value; the value stays as the component's name.
    button->setButtonText (isTempoTag (tag) ? "TEMPO" : tag->getValue());
    // The height has to be set first, since the width is fitted to the text at the current height.
    button->setSize (100, reducedVersion ? 19 : 25);
    button->changeWidthToFitText();
    button->setColour (juce::TextButton::buttonOnColourId, reducedVersion ? ORANGE_COLOUR : typeColourOf (tag));
    button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    // Must match what setEditMode() gives the existing buttons, as a tag can arrive in either
    // mode.
    button->setColour (juce::TextButton::textColourOffId, editMode ? editTextOff : juce::Colours::transparentBlack);
    button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    // JUCE flips the state before it calls the listener, so getSelectedTags() already includes
    // this click when notify() runs.
    button->setClickingTogglesState (true);
    button->addListener (this);
    // A new button starts visible; whether its tag is in use is first checked by the next
    // filterTags().
    buttonArea.addAndMakeVisible (button);

    // One index serves both lists and keeps tag and button paired. It is worked out before either
    // insertion.
    const int index = insertIndexByType (tags, tag);
    tags.insert (index, tag);
    tagButtons.insert (index, button);
}

void KVTagsPanel::tagsAdded()
{
    if (auto* service = IMediaLibManager::GetManager())
        for (auto* tag : service->accessTags())
            addTag (tag);
    updatePositions();
    changeHeight();
}

void KVTagsPanel::clear()
{
    tags.clear();
    typeTags.clear();
    genreTags.clear();
    for (auto* button : tagButtons)
    {
        button->setVisible (false);
        button->deleteAllChildren();
    }
    tagButtons.clear();
    changeHeight();
}

juce::Array<KVMediaLibTag*> KVTagsPanel::getSelectedTags() const
{
    juce::Array<KVMediaLibTag*> selected;
    // Reads the toggles by index, so the result follows the current button order and includes tags
    // whose button is hidden.
    for (int i = 0; i < tagButtons.size(); ++i)
        if (tagButtons[i]->getToggleState())
            selected.add (tags[i]);
    return selected;
}

void KVTagsPanel::setSelectedTags (const juce::Array<KVMediaLibTag*>& selection)
{
    // Both loops work silently: listeners are not told of a selection set from code. Tags without
    // a button here are skipped.
    for (auto* button : tagButtons)
        button->setToggleState (false, juce::dontSendNotification);
    for (auto* tag : selection)
    {
        const int index = tags.indexOf (tag);
        if (index >= 0)
            tagButtons[index]->setToggleState (true, juce::dontSendNotification);
    }
}

KVMediaLibTag* KVTagsPanel::getTagByName (const juce::String& name) const
{
    for (auto* tag : tags)
        if (tag->getValue().equalsIgnoreCase (name))
            return tag;
    return nullptr;
}

void KVTagsPanel::notify()
{
    // Iterates over a copy, so a listener may add or remove listeners during the call. One removed
    // meanwhile is still called in this round and has to live until it ends.
    for (auto* listener : juce::Array<Listener*> (listeners))
        listener->tagsAndOptionsChanged();
}

//==============================================================================
void KVTagsPanel::sortLists (bool byType)
{
    // Tags and buttons are sorted as pairs, so they keep the same order.
    std::vector<std::pair<KVMediaLibTag*, juce::TextButton*>> pairs;
    for (int i = 0; i < tags.size(); ++i)
        pairs.emplace_back (tags[i], tagButtons[i]);

    // The stable sort leaves equal tags in their earlier order.
    std::stable_sort (pairs.begin(), pairs.end(), [byType] (const auto& a, const auto& b)
    {
        return (byType ? KVMediaLibTagSorterByType::compareElements (a.first, b.first)
                       : KVMediaLibTagSorter::compareElements (a.first, b.first)) < 0;
    });

    tags.clearQuick();
    // False means the buttons are released, not deleted; the pairs hold plain pointers to them and
    // hand them back below.
    tagButtons.clearQuick (false);
    for (auto& pair : pairs)
    {
        tags.add (pair.first);
        tagButtons.add (pair.second);
    }
}

void KVTagsPanel::filterTags (juce::String text, juce::uint64 mask)
{
    // Bits 1, 2 and 4 of the mask choose kinds, bit 8 the order. A mask of 10 (8 + 2) sorts by
    // type and shows genre tags; a mask of 8 sorts by type and restricts no kind. The reduced
    // variant ignores the mask and sorts by value.
    sortLists (! reducedVersion && (mask & 8) != 0);

    juce::StringArray kinds;
    if (! reducedVersion)
    {
        if (mask & 1) kinds.add ("");
        if (mask & 2) kinds.add ("genre");
        if (mask & 4) kinds.add ("mood");
    }

    for (int i = 0; i < tags.size(); ++i)
    {
        auto* tag = tags[i];
        auto* button = tagButtons[i];
        const bool textMatches = text.isEmpty() || tag->getValue().containsIgnoreCase (text);
        // An empty list means no restriction. The plain kind is added as an empty string, which
        // still makes the list non-empty.
        const bool kindMatches = kinds.isEmpty() || kinds.contains (tag->getType());

        if (! textMatches || ! kindMatches)
        {
            // The toggle is left alone, so a selected tag hidden by the text or kind filter still
            // counts as selected.
            button->setVisible (false);
        }
        else if (editMode || usedTags.contains (tag))
        {
            button->setVisible (true);
        }
        else
        {
            button->setVisible (false);
            // A tag no longer in use must not go on filtering unseen. The synchronous notification
            // runs buttonClicked() and so notify() inside this loop, before the later buttons have
            // been handled.
            if (button->getToggleState())
                button->setToggleState (false, juce::sendNotificationSync);
        }
    }

    // Hiding buttons changes the rows: resized() places them again, then changeHeight() measures
    // the result. resized() alone keeps the old height of the area.
    resized();
    changeHeight();
}

void KVTagsPanel::setUsedTags (const std::set<int>& ids)
{
    usedTags.clear();
    otherUsedTags.clear();
    for (int id : ids)
        for (auto* tag : tags)
            if (tag->getIdent() == id)
            {
                // In the reduced variant the panel shows mood tags alone; the other used tags are
                // put aside for getUsedTagsForList(). The full variant keeps them together in
                // usedTags.
                if (! reducedVersion || tag->getType() == "mood")
                    usedTags.add (tag);
                else
                    otherUsedTags.add (tag);
            }

    if (! reducedVersion)
        return;

    if (auto* host = findParentComponentOfClass<KVTagsPanelHost>())
    {
        // The host is asked just when the visibility has to change: shown once there is a used
        // mood tag, hidden when there is none.
        if (! usedTags.isEmpty() && ! isVisible())
            host->setTagsPanelVisible (true);
        else if (usedTags.isEmpty() && isVisible())
            host->setTagsPanelVisible (false);
    }
}

void KVTagsPanel::setEditMode (bool on)
{
    if (reducedVersion)
        saveTagsButton.setVisible (on);

    if (on != editMode)
    {
        // The filter selection is kept aside because setFilesForBindingTags() overwrites the
        // toggles. Edit mode must therefore be entered before the files are bound.
        if (on)
            savedSelection = getSelectedTags();
        else
            setSelectedTags (savedSelection);
        editMode = on;

        if (! reducedVersion)
        {
            for (juce::Component* c : { (juce::Component*) &ratingComponent, (juce::Component*) &filterComboBox,
                                        (juce::Component*) &showOnlyToggle, (juce::Component*) &upToToggle })
                c->setVisible (! on);
            intervalPanel.setEditMode (on);
        }

        if (on)
        {
            for (auto* button : tagButtons)
            {
                button->setVisible (true);
                button->setColour (juce::TextButton::textColourOffId, editTextOff);
            }
        }
        else
        {
            for (auto* button : tagButtons)
                button->setColour (juce::TextButton::textColourOffId, juce::Colours::transparentBlack);
            // Needs editMode to be false already, or filterTags() would leave unused tags visible.
            // The empty text and mask 8 drop the text and kind filters.
            filterTags ({}, 8);
        }
    }

    // Stands outside the check above, so a repeated call with true resets the tempo bar again, and
    // the reduced variant gets its interval panel switched too.
    if (on)
        intervalPanel.setEditMode (true);
}

void KVTagsPanel::setFilesForBindingTags (const juce::Array<KVMediaLibFile*>& files, bool binding)
{
    // The member is public and may be passed back in to refresh the toggles; then there is nothing
    // to copy.
    if (&files != &filesForBindingTags)
        filesForBindingTags = files;
    commonTags.clear();
    bindingTags = binding;

    // Starts from a clean state, so with binding off, or without common tags, the toggles stay
    // off.
    for (auto* button : tagButtons)
        button->setToggleState (false, juce::dontSendNotification);

    if (! binding)
        return;

    auto common = getCommonTagsForFiles (filesForBindingTags);
    auto* service = IMediaLibManager::GetManager();
    if (common == nullptr || service == nullptr)
        return;

    for (auto id : *common)
    {
        // Recorded even if no button shows this tag, so commonTags can hold more than the toggles
        // tell.
        commonTags.push_back (service->accessTagByID ((int) id));
        for (int i = 0; i < tags.size(); ++i)
            if (tags[i]->getIdent() == (int) id)
                tagButtons[i]->setToggleState (true, juce::dontSendNotification);
    }
}

void KVTagsPanel::setReducedVersionEnabled (bool reduced)
{
    // The constructor leaves the bottom row visible even when built reduced; this call hides it.
    // Buttons made earlier keep the size and colour from addTag(), and the new spacing takes
    // effect at the next layout.
    reducedVersion = reduced;
    for (juce::Component* c : { (juce::Component*) &ratingComponent, (juce::Component*) &filterComboBox,
                                (juce::Component*) &showOnlyToggle, (juce::Component*) &upToToggle,
                                (juce::Component*) &intervalPanel })
        c->setVisible (! reduced);
}

//==============================================================================
void KVTagsPanel::buttonClicked (juce::Button* button)
{
    // Switching one toggle on switches the other off silently. Switching one off leaves the other
    // as it is, so both can be off.
    if (button == &showOnlyToggle && showOnlyToggle.getToggleState())
        upToToggle.setToggleState (false, juce::dontSendNotification);
    else if (button == &upToToggle && upToToggle.getToggleState())
        showOnlyToggle.setToggleState (false, juce::dontSendNotification);
    else if (button == &saveTagsButton)
    {
        // The host is told first, while the toggles still hold the edited choice; setEditMode
        // (false) then restores the saved selection.
        if (auto* host = dynamic_cast<KVTagsPanelHost*> (getParentComponent()))
            host->notify();
        setEditMode (false);
    }

    // In edit mode clicks change the tags being edited, not the filter, so listeners are not told.
    // After a save editMode is already false and they are.
    if (! editMode)
        notify();
}

int KVTagsPanel::flow (bool place)
{
    const int w = getWidth();
    const int gapSize = reducedVersion ? 2 : 6;
    int y = 5;
    if (place && saveTagsButton.isVisible())
    {
        saveTagsButton.setTopLeftPosition (15, 0);
        y = saveTagsButton.getHeight();
    }

    int x = 15;
    bool firstOfList = true;
    juce::Array<juce::TextButton*> rowButtons;
    for (auto* button : tagButtons)
    {
        if (! button->isVisible())
            continue;

        // The first button of a row has no gap before it.
        const int gap = rowButtons.isEmpty() ? 0 : gapSize;
        if (x + gap + button->getWidth() > w - 15)
        {
            if (place && rowButtons.size() >= 2)
            {
                // Spreads the free space of a finished row over its gaps. With w = 300 and gap 6,
                // widths 100, 80 and 70 end at x = 277; a fourth of 60 does not fit, so s = (285 -
                // 277) / 2 = 4 and the buttons move by 0, 4 and 8 to end at 285. The division
                // drops a remainder, and the last row is not spread.
                const int s = (w - 15 - x) / (rowButtons.size() - 1);
                if (s != 0)
                    for (int k = 0; k < rowButtons.size(); ++k)
                        rowButtons[k]->setTopLeftPosition (rowButtons[k]->getX() + k * s, rowButtons[k]->getY());
            }
            // A first button too wide for the row wraps at once, but stays on the first line
            // instead of leaving an empty one above.
            if (! firstOfList)
                y += button->getHeight() + 6;
            rowButtons.clearQuick();
            if (place)
                button->setTopLeftPosition (15, y);
            x = 15 + button->getWidth();
        }
        else
        {
            if (place)
                button->setTopLeftPosition (x + gap, y);
            x += gap + button->getWidth();
        }
        rowButtons.add (button);
        firstOfList = false;
    }

    if (place && saveTagsButton.isVisible())
        saveTagsButton.toFront (false);
    return y;
}

void KVTagsPanel::updatePositions()
{
    flow (true);
}

void KVTagsPanel::changeHeight()
{
    int b = editMode ? intervalPanel.getHeight() : 34;
    if (! tagButtons.isEmpty())
    {
        // flow (false) moves nothing and returns the top of the last row; the height of the first
        // button stands for the others. One row of 25 gives 34 + 5 + 25 = 64, and less the 30
        // below an area of 34.
        b += flow (false) + tagButtons[0]->getHeight();
    }
    if (editMode && saveTagsButton.isVisible())
        b += 10;
    buttonArea.setSize (juce::jmax (0, getWidth() - 10), juce::jmax (0, b - 30));
}

void KVTagsPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // The layout below can move the scroll position, so it is read first and put back at the end.
    const auto viewPosition = viewport.getViewPosition();

    // The bottom row is chained: a control starts 10 after the right edge of the one before it, so
    // the fitted widths must be set in this order.
    filterComboBox.setBounds (0, h - 34, 90, 34);
    ratingComponent.setBounds (filterComboBox.getRight() + 10, h - 26, ratingComponent.getWidth(), 16);
    showOnlyToggle.setBounds (ratingComponent.getRight() + 10, h - 26, 10, 16);
    showOnlyToggle.changeWidthToFitText();
    upToToggle.setBounds (showOnlyToggle.getRight() + 10, h - 26, 10, 16);
    upToToggle.changeWidthToFitText();

    const int tempoWidth = w - (upToToggle.getRight() + 10);
    // In edit mode the hidden toggles still supply the width, but the panel is centred. With w =
    // 800 and upToToggle ending at 390 the width is 400, and x is 400 normally and 200 in edit
    // mode.
    intervalPanel.setBounds (editMode ? w / 2 - tempoWidth / 2 : upToToggle.getRight() + 10, h - 34, juce::jmax (0, tempoWidth), 34);

    updatePositions();
    buttonArea.setBounds (0, 0, juce::jmax (0, w - 10), buttonArea.getHeight());
    viewport.setBounds (0, 0, w, reducedVersion ? h : juce::jmax (0, h - 34));
    viewport.setViewPosition (viewPosition);
}

void KVTagsPanel::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (editMode)
    {
        g.fillAll (KVAppColours::TagsPanelEditBackgroundColour);
    }
    else
    {
        g.fillAll (KVAppColours::TagsPanelBackgroundColour);
        if (! reducedVersion)
        {
            g.setColour (KVAppColours::TagsPanelSeparatiorLineColour);
            // This x is the left edge of the interval panel outside edit mode; in edit mode that
            // panel is centred and the line is left out.
            g.drawVerticalLine (upToToggle.getRight() + 10, (float) (h - 34), (float) h);
        }
    }

    if (! reducedVersion)
    {
        g.setColour (KVAppColours::TagsPanelSeparatiorLineColour);
        g.drawHorizontalLine (h - 1, 0.0f, (float) w);
        g.drawHorizontalLine (h - 34, 0.0f, (float) w);
    }
}
