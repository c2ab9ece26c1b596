#include "plugin/presets/ui/tags/TagsPanel.h"

#include "plugin/presets/PresetFile.h"
#include "plugin/presets/ui/tags/TagBindingChanges.h"
#include "plugin/presets/ui/tags/TagOrder.h"

#include <set>

namespace
{
    const juce::Colour editTextColour (0, 159, 220);
    const juce::Colour moreLessColour (100, 101, 101);
    constexpr int ratingBoxHeight = 28;
    constexpr int maxPanelHeight = 200;

    bool carries (const KVMediaLibFile& file, const KVMediaLibTag* tag)
    {
        for (auto* own : file.getTags())
            if (own == tag || (own != nullptr && own->getIdent() == tag->getIdent()))
                return true;
        return false;
    }

    /** The ids of every tag the presets carry, ascending, once each. */
    std::set<int> carriedIds (const juce::Array<KVMediaLibFile*>& presets)
    {
        std::set<int> ids;
        for (auto* preset : presets)
            if (preset != nullptr)
                for (auto* tag : preset->getTags())
                    if (tag != nullptr)
                        ids.insert (tag->getIdent());
        return ids;
    }
}

//==============================================================================
TagsPanel::TagButton::TagButton (KVMediaLibTag& tag)
    : juce::TextButton (tag.getValue()), tagType (tag.getType())
{
    setButtonText (tagType.toUpperCase() == "TEMPO" ? juce::String ("TEMPO") : tag.getValue());
}

void TagsPanel::CButtonsLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                           bool over, bool down)
{
    const bool on = button.getToggleState();
    auto fill = button.findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    if (over || down)
        fill = fill.darker (0.4f);

    g.setColour (fill);
    g.fillRect (button.getLocalBounds());
    g.setColour (on ? button.findColour (juce::TextButton::buttonOnColourId) : juce::Colours::black);
    g.drawRect (button.getLocalBounds(), 1);
}

juce::Font TagsPanel::CButtonsLookAndFeel::getTextButtonFont (juce::TextButton&, int height)
{
    return juce::Font ((float) juce::jmax (1, height - 2));
}

int TagsPanel::CButtonsLookAndFeel::getTextButtonWidthToFitText (juce::TextButton& button, int height)
{
    return getTextButtonFont (button, height).getStringWidth (button.getButtonText()) + 6;
}

//==============================================================================
TagsPanel::TagsPanel (const juce::String& name, bool withMoreLessButton, juce::Button* outsideButton)
    : juce::Component (name),
      expanded (! withMoreLessButton), savedExpanded (! withMoreLessButton),
      ratingBox (outsideButton)
{
    viewport.setScrollBarsShown (true, false);
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);

    if (withMoreLessButton)
    {
        moreLessButton = std::make_unique<juce::TextButton> ("MoreLessBtn");
        moreLessButton->setLookAndFeel (&moreLessSkin);
        moreLessButton->setColour (juce::TextButton::buttonColourId, moreLessColour);
        moreLessButton->setColour (juce::TextButton::buttonOnColourId, moreLessColour);
        moreLessButton->setColour (juce::TextButton::textColourOffId, editTextColour);
        moreLessButton->setColour (juce::TextButton::textColourOnId, editTextColour);
        moreLessButton->addListener (this);
        content.addChildComponent (moreLessButton.get());
        updateMoreLessText();
    }

    ratingBox.getRating().addListener (this);
    addAndMakeVisible (ratingBox);
}

TagsPanel::~TagsPanel()
{
    ratingBox.getRating().removeListener (this);
    viewport.setViewedComponent (nullptr, false);
    for (auto* list : { &usedPairs, &subBankPairs })
        for (auto& pair : *list)
            pair.button->setLookAndFeel (nullptr);
    if (moreLessButton != nullptr)
        moreLessButton->setLookAndFeel (nullptr);
}

TagsPanel::TagButton* TagsPanel::getButtonForTag (const KVMediaLibTag* tag) const
{
    for (auto* list : { &usedPairs, &subBankPairs })
        for (auto& pair : *list)
            if (pair.tag == tag)
                return pair.button.get();
    return nullptr;
}

KVMediaLibTag* TagsPanel::tagOf (const juce::Button* button) const
{
    for (auto* list : { &usedPairs, &subBankPairs })
        for (auto& pair : *list)
            if (pair.button.get() == button)
                return pair.tag;
    return nullptr;
}

void TagsPanel::addTag (KVMediaLibTag* tag)
{
    if (tag == nullptr || tag->getType().isEmpty() || getButtonForTag (tag) != nullptr)
        return;

    auto button = std::make_unique<TagButton> (*tag);
    button->setTooltip (tag->getType());
    button->setLookAndFeel (&buttonsSkin);
    button->setColour (juce::TextButton::buttonColourId, juce::Colour (75, 75, 75));
    button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (79, 104, 125));
    button->setColour (juce::TextButton::textColourOffId, juce::Colour (171, 171, 171));
    button->setColour (juce::TextButton::textColourOnId, juce::Colours::whitesmoke);
    button->setSize (100, buttonHeight);
    button->changeWidthToFitText();
    button->setClickingTogglesState (true);
    button->addListener (this);

    const bool subBank = tag->getType() == "type2";
    if (moreLessButton != nullptr && ! subBank)
        content.addAndMakeVisible (button.get());
    else
        content.addChildComponent (button.get());

    auto& pairs = subBank ? subBankPairs : usedPairs;
    pairs.push_back ({ tag, std::move (button) });
    TagOrder::sortPairs (pairs, true);
}

juce::Array<KVMediaLibFile*> TagsPanel::asNodes (const std::vector<std::shared_ptr<PresetFile>>& presets)
{
    juce::Array<KVMediaLibFile*> nodes;
    for (const auto& preset : presets)
        nodes.add (preset.get());
    return nodes;
}

void TagsPanel::setUsedTags (const std::vector<std::shared_ptr<PresetFile>>& presets)     { setUsedTags (asNodes (presets)); }
void TagsPanel::setUsedSubBank (const std::vector<std::shared_ptr<PresetFile>>& presets)  { setUsedSubBank (asNodes (presets)); }

void TagsPanel::setUsedTags (const juce::Array<KVMediaLibFile*>& presets)
{
    ratingBox.setNumPresets (presets.size());
    if (editMode)
        return;

    shownTags.clear();
    for (int id : carriedIds (presets))
        for (auto& pair : usedPairs)
            if (pair.tag->getIdent() == id)
                shownTags.addIfNotAlreadyThere (pair.tag);
}

void TagsPanel::setUsedSubBank (const juce::Array<KVMediaLibFile*>& presets)
{
    usedSubBankTags.clear();
    for (int id : carriedIds (presets))
        for (auto& pair : subBankPairs)
            if (pair.tag->getIdent() == id)
                usedSubBankTags.addIfNotAlreadyThere (pair.tag);

    std::stable_sort (usedSubBankTags.begin(), usedSubBankTags.end(),
                      [] (KVMediaLibTag* a, KVMediaLibTag* b) { return TagOrder::lessByName (*a, *b); });
}

void TagsPanel::filterTags (const juce::String& text)
{
    shownButtons.clear();
    for (auto& pair : usedPairs)
    {
        auto* button = pair.button.get();
        if (! pair.tag->getValue().containsIgnoreCase (text))
        {
            button->setVisible (false);
        }
        else if (shownTags.contains (pair.tag))
        {
            shownButtons.add (button);
            button->setVisible (true);
        }
        else
        {
            button->setVisible (false);
            button->setToggleState (false, juce::dontSendNotification);
        }
    }
    layOut();
}

juce::Array<KVMediaLibTag*> TagsPanel::getSelectedTags() const
{
    juce::Array<KVMediaLibTag*> selected;
    for (auto* button : shownButtons)
        if (button->getToggleState())
            selected.add (tagOf (button));
    return selected;
}

void TagsPanel::unselectAllTags()
{
    for (auto& pair : usedPairs)
        pair.button->setToggleState (false, juce::dontSendNotification);
}

void TagsPanel::bindUnbindTags (KVMediaLibFile* file)
{
    fileInEdit = file;
    setEditMode (true);
}

void TagsPanel::setEditMode (bool on)
{
    const bool changed = on != editMode;

    if (on)
    {
        shownButtons.clear();
        shownTags.clear();
        for (auto* list : { &subBankPairs, &usedPairs })
        {
            for (auto& pair : *list)
            {
                pair.button->setColour (juce::TextButton::textColourOffId, editTextColour);
                pair.button->setToggleState (fileInEdit != nullptr && carries (*fileInEdit, pair.tag), juce::dontSendNotification);
                shownButtons.add (pair.button.get());
                shownTags.add (pair.tag);
            }
        }
        if (! editMode)
            savedExpanded = expanded;
        expanded = true;
    }
    else
    {
        shownTags.clear();
        shownButtons.clear();
        for (auto& pair : usedPairs)
        {
            pair.button->setToggleState (false, juce::dontSendNotification);
            pair.button->setColour (juce::TextButton::textColourOffId, juce::Colours::whitesmoke);
        }
        for (auto& pair : subBankPairs)
        {
            pair.button->setToggleState (false, juce::dontSendNotification);
            pair.button->setVisible (false);
        }
        expanded = savedExpanded;
    }

    editMode = on;
    updateMoreLessText();
    layOut();
    repaint();

    juce::Component::BailOutChecker checker (this);
    if (changed)
        listeners.callChecked (checker, [this] (Listener& l) { l.tagPanelEditModeChanged (*this); });
    if (! checker.shouldBailOut())
        listeners.callChecked (checker, [this] (Listener& l) { l.TagPanelMoreLessStateChanged (*this); });
}

void TagsPanel::saveTags()
{
    if (fileInEdit != nullptr)
        TagBindingChanges::send (*fileInEdit, getSelectedTags(), shownTags);

    setEditMode (false);
    listeners.call ([] (Listener& l) { l.selectionChanged(); });
}

void TagsPanel::updateMoreLessText()
{
    if (moreLessButton != nullptr)
        moreLessButton->setButtonText (editMode ? "Save tags" : (expanded ? "...Less" : "More..."));
}

void TagsPanel::layOut()
{
    updateButtonsPositions (layoutWidth >= 0 ? layoutWidth : getWidth());
}

void TagsPanel::updateButtonsPositions (int width)
{
    layoutWidth = width;
    content.updateButtonsPositions (width);
}

void TagsPanel::updateButtonsSizes()
{
    for (auto* pairs : { &usedPairs, &subBankPairs })
        for (auto& pair : *pairs)
        {
            auto& button = *pair.button;
            button.setSize (100, buttonHeight);
            button.changeWidthToFitText();
            button.setSize (button.getWidth() + button.getHeight() / 2, button.getHeight());
        }
}

void TagsPanel::TagsPanelContentComponent::updateButtonsPositions (int width)
{
    const int r = panel.buttonHeight;
    const bool expanded = panel.expanded;
    auto* moreLess = panel.moreLessButton.get();
    int c = 0;
    if (moreLess != nullptr)
    {
        moreLess->changeWidthToFitText (r);
        c = moreLess->getWidth();
    }

    for (auto* button : panel.shownButtons)
        button->setVisible (false);

    int y = expanded ? r + 8 : 8, x = 8;
    const int usable = width - 10;
    bool rowClosed = false, allPlaced = true;
    int buttonsInRow = 0, rowRight = 0;

    for (int i = 0; i < panel.shownButtons.size(); ++i)
    {
        auto* button = panel.shownButtons.getUnchecked (i);
        const int at = buttonsInRow == 0 ? x : x + 3;

        if (buttonsInRow > 0 && at + button->getWidth() > usable)
        {
            if (! expanded && rowClosed && y >= 2 * r)
            {
                allPlaced = false;
                break;
            }
            if (! expanded && button->getWidth() > usable - 11)
            {
                allPlaced = false;
                break;
            }
            x = 8;
            y += r + 3;
            rowClosed = true;
            buttonsInRow = 0;
        }
        else if (buttonsInRow == 0 && ! expanded && button->getWidth() > usable - 8)
        {
            allPlaced = false;
            break;
        }

        button->setTopLeftPosition (buttonsInRow == 0 ? x : x + 3, y);
        button->setVisible (true);
        x = button->getRight();
        rowRight = x;
        ++buttonsInRow;
    }

    if (moreLess != nullptr)
    {
        const bool visible = expanded || ! allPlaced;
        if (expanded)
        {
            moreLess->setTopLeftPosition (2, 4);
        }
        else
        {
            if (visible && rowRight > width - c)
                y += r;
            moreLess->setTopLeftPosition (width - c, y + 4);
        }
        moreLess->setVisible (visible);
    }

    setSize (width, y + r + 3);
    const int panelHeight = panel.shownButtons.isEmpty() ? 28 : juce::jmin (maxPanelHeight, y + r + 36);
    panel.setSize (panel.getWidth(), panelHeight);
}

void TagsPanel::buttonClicked (juce::Button* button)
{
    if (moreLessButton != nullptr && button == moreLessButton.get())
    {
        if (editMode)
        {
            saveTags();
            return;
        }

        expanded = ! expanded;
        updateMoreLessText();
        layOut();
        if (isVisible())
            repaint();
        listeners.call ([this] (Listener& l) { l.TagPanelMoreLessStateChanged (*this); });
        return;
    }

    if (! editMode && tagOf (button) != nullptr)
        listeners.call ([] (Listener& l) { l.selectionChanged(); });
}

void TagsPanel::ratingComponentChanged (KVRatingComponent*)
{
    listeners.call ([] (Listener& l) { l.selectionChanged(); });
}

void TagsPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (44, 45, 46));
    g.drawHorizontalLine (viewport.getBottom(), 0.0f, (float) getWidth());
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());
}

void TagsPanel::resized()
{
    const int h = getHeight();
    viewport.setBounds (0, 0, getWidth(), h < maxPanelHeight ? juce::jmax (0, h - ratingBoxHeight) : maxPanelHeight - ratingBoxHeight);
    content.setTopLeftPosition (0, 0);
    ratingBox.setBounds (0, viewport.getHeight(), getWidth(), ratingBoxHeight);
}
