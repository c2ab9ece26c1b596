/*
 * Keeps one toggle button per tag, paired with its tag in a sorted list. A button's visibility
 * holds the outcome of the last filter and its toggle state holds the selection, so neither is
 * stored elsewhere. Adding a tag sorts the list but places nothing; filterTags, changeHeight and
 * resized run the layout. updatePositions wraps the visible buttons into rows, and heightForRows
 * repeats the same wrapping rule to size the scrolled proxy, so the two must change together.
 */
#include "plugin/presets/ui/tags/TagsPool.h"

#include "plugin/presets/ui/tags/TagOrder.h"

TagsPool::TagsPool()
{
    viewport.setScrollBarThickness (8);
    // False leaves ownership here: the proxy is a member, so the viewport must not delete it.
    viewport.setViewedComponent (&proxy, false);
    addAndMakeVisible (viewport);
}

TagsPool::~TagsPool()
{
    viewport.setViewedComponent (nullptr, false);
}

void TagsPool::addTag (KVMediaLibTag* tag)
{
    if (tag == nullptr || getButtonForTag (tag) != nullptr)
        return;

    auto button = std::make_unique<juce::TextButton> (tag->getValue());
    button->setSize (100, 25);
    button->changeWidthToFitText();
    button->setColour (juce::TextButton::buttonOnColourId, TagOrder::typeColour (tag->getType()));
    button->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button->setColour (juce::TextButton::textColourOffId, juce::Colours::transparentBlack);
    button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    button->setClickingTogglesState (true);
    button->addListener (this);
    proxy.addAndMakeVisible (button.get());

    // The pair holds its button by pointer, so growing or sorting the list leaves the proxy's
    // child pointers valid.
    pairs.push_back ({ tag, std::move (button) });
    TagOrder::sortPairs (pairs, sortedByType);
}

void TagsPool::filterTags (const juce::String& text, int flags)
{
    sortedByType = (flags & sortByType) != 0;
    TagOrder::sortPairs (pairs, sortedByType);

    // With no type flag set, tags of every type pass. Flags 10 (2 + 8) show genre tags only,
    // ordered by type. A type other than genre, mood or empty shows only when no type flag is set.
    const bool anyType = (flags & (untypedTags | genreTags | moodTags)) != 0;
    for (auto& pair : pairs)
    {
        const auto type = pair.tag->getType();
        const bool typeAdmitted = ! anyType
                                  || ((flags & genreTags) != 0 && type == "genre")
                                  || ((flags & untypedTags) != 0 && type.isEmpty())
                                  || ((flags & moodTags) != 0 && type == "mood");
        pair.button->setVisible (typeAdmitted && pair.tag->getValue().containsIgnoreCase (text));
    }

    updatePositions();
    changeHeight();
}

juce::Array<KVMediaLibTag*> TagsPool::getSelectedTags() const
{
    // Hidden buttons count too: a tag ticked before a filter hid it stays selected.
    juce::Array<KVMediaLibTag*> selected;
    for (const auto& pair : pairs)
        if (pair.button->getToggleState())
            selected.add (pair.tag);
    return selected;
}

void TagsPool::selectTags (const juce::Array<KVMediaLibTag*>& tags)
{
    for (auto& pair : pairs)
        pair.button->setToggleState (tags.contains (pair.tag), juce::dontSendNotification);
}

juce::TextButton* TagsPool::getButtonForTag (const KVMediaLibTag* tag) const
{
    for (const auto& pair : pairs)
        if (pair.tag == tag)
            return pair.button.get();
    return nullptr;
}

juce::Array<KVMediaLibTag*> TagsPool::getTagsInOrder() const
{
    juce::Array<KVMediaLibTag*> tags;
    for (const auto& pair : pairs)
        tags.add (pair.tag);
    return tags;
}

void TagsPool::updatePositions()
{
    const int w = getWidth();
    int x = margin, y = margin;
    std::vector<juce::Component*> row;

    // A row that has to give way is spread out to the right margin; the last row is not.
    const auto justify = [&]
    {
        if (row.size() > 1)
        {
            // At width 300 with 100-pixel buttons, two fit and the row ends at 221. Spare is (300
            // - 221 - 15) / 1 = 64, so the second button moves from 121 to 185 and ends at the
            // margin, 285. The size check above prevents a division by zero.
            const int spare = (w - row.back()->getRight() - margin) / (int) (row.size() - 1);
            for (size_t k = 1; k < row.size(); ++k)
                row[k]->setTopLeftPosition (row[k]->getX() + (int) k * spare, row[k]->getY());
        }
        row.clear();
    };

    for (auto& pair : pairs)
    {
        auto* button = pair.button.get();
        if (! button->isVisible())
            continue;

        const int at = row.empty() ? x : x + gap;
        // A row's first button is placed even when it is too wide, since wrapping would only leave
        // an empty row.
        if (! row.empty() && at + button->getWidth() > w - margin)
        {
            justify();
            y += button->getHeight() + gap;
            x = margin;
            button->setTopLeftPosition (x, y);
        }
        else
        {
            button->setTopLeftPosition (at, y);
        }

        x = button->getRight();
        row.push_back (button);
    }
}

int TagsPool::heightForRows (int width) const
{
    const int available = width - margin;
    int wrappedRows = 0, right = margin, firstHeight = -1, buttonHeight = 25;

    for (const auto& pair : pairs)
    {
        const auto* button = pair.button.get();
        if (! button->isVisible())
            continue;

        if (firstHeight < 0)
        {
            firstHeight = button->getHeight();
            buttonHeight = button->getHeight();
            right = margin + button->getWidth();
            continue;
        }

        right += gap + button->getWidth();
        if (right > available)
        {
            ++wrappedRows;
            right = margin + button->getWidth();
        }
    }

    // Two rows of 25-pixel buttons need 1 * (25 + 6) + 25 + 34 = 90. The first visible button
    // stands for the height of each row.
    return firstHeight < 0 ? 4 : wrappedRows * (buttonHeight + gap) + firstHeight + 34;
}

void TagsPool::changeHeight()
{
    proxy.setSize (getWidth() - margin, heightForRows (getWidth()));
    updatePositions();
}

void TagsPool::resized()
{
    // Resizing the proxy and the viewport can move the scroll position, so it is read first and
    // put back last.
    const auto position = viewport.getViewPosition();
    updatePositions();
    proxy.setSize (getWidth() - 10, heightForRows (getWidth()));
    viewport.setBounds (getLocalBounds());
    viewport.setViewPosition (position);
}
