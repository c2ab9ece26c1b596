/*
 * Shows texts as small labels with a delete button and lays them out in wrapping rows. setTexts()
 * replaces the whole set: it creates the chips, sizes them from their texts and places them. The
 * container is the button listener of its chips, so a delete click lands in buttonClicked(), which
 * drops the chip, broadcasts the deletion and closes the gap. Height calculation and placement
 * walk the chips by the same wrapping rule and must be changed together.
 */
#include "client/ui/kit/tags/KVTagsComponent.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/KVBuiltInImages.h"

KVTTETagComponent::KVTTETagComponent (const juce::String& chipText) : text (chipText)
{
    const auto image = KVBuiltInImages::tagDelete();
    // The first argument sizes the button to the image now, and calculateWidth() and resized()
    // count on that size.
    deleteButton.setImages (true, false, true,
                            image, 1.0f, juce::Colours::transparentBlack,
                            image, 1.0f, juce::Colours::black.withAlpha (0.07f),
                            image, 1.0f, juce::Colours::black.withAlpha (0.2f));
    addAndMakeVisible (deleteButton);
}

KVTTETagComponent::~KVTTETagComponent()
{
    setButtonDelegate (nullptr);
}

void KVTTETagComponent::setButtonDelegate (juce::Button::Listener* delegate)
{
    if (buttonDelegate != nullptr)
        deleteButton.removeListener (buttonDelegate);

    buttonDelegate = delegate;

    if (buttonDelegate != nullptr)
        deleteButton.addListener (buttonDelegate);
}

juce::Font KVTTETagComponent::font() const
{
    if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&getLookAndFeel()))
        return look->getFont();
    return juce::Font (15.0f);
}

long KVTTETagComponent::calculateWidth() const
{
    // The 15 is three gaps of 5: before the text, between text and button, and after the button. A
    // text 40 wide and a button 11 wide give 66, with the text from 5 to 45 and the button from 50
    // to 61.
    return (long) deleteButton.getWidth() + (long) font().getStringWidth (text) + 15;
}

void KVTTETagComponent::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (KVAppColours::TagsTextEditorObjectBackgroundColour);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (KVAppColours::TagsTextEditorObjectBackgroundColour.darker (0.4f));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    const auto f = font();
    g.setFont (f);
    g.setColour (KVAppColours::TagsTextEditorTextColour);
    g.drawText (text, juce::Rectangle<int> (5, 0, f.getStringWidth (text), getHeight()),
                juce::Justification::centredLeft, true);
}

void KVTTETagComponent::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto b = deleteButton.getWidth(), h = deleteButton.getHeight();
    deleteButton.setTopLeftPosition (getWidth() - 5 - b, (int) ((getHeight() - h) * 0.5));
}

//==============================================================================
KVTagsComponent::KVTagsComponent (const juce::String& name, bool shouldAutoHeight)
    : juce::Component (name), autoHeight (shouldAutoHeight)
{
}

KVTagsComponent::~KVTagsComponent()
{
    clear();
}

void KVTagsComponent::clear()
{
    for (auto* chip : chips)
        chip->setButtonDelegate (nullptr);
    removeAllChildren();
    chips.clear();
}

void KVTagsComponent::setTexts (const std::vector<juce::String>& texts)
{
    clear();

    for (const auto& raw : texts)
    {
        const auto text = raw.trim();
        if (text.isEmpty())
            continue;

        auto* chip = chips.add (new KVTTETagComponent (text));
        chip->setButtonDelegate (this);
        addAndMakeVisible (chip);
        // Measured after it was added: the font comes from the look and feel, which a chip without
        // its own takes from its parents.
        chip->setSize ((int) chip->calculateWidth(), chipHeight);
    }

    if (autoHeight)
        setSize (getWidth(), (int) getBestHeightForWidth (getWidth()));
    // setSize() lays out nothing when the size is unchanged, so the new chips are placed here.
    resized();
}

juce::String KVTagsComponent::getText (const juce::String& separator) const
{
    juce::StringArray texts;
    for (auto* chip : chips)
        texts.add (chip->getText());
    return texts.joinIntoString (separator);
}

long KVTagsComponent::getBestHeightForWidth (long width) const
{
    if (chips.isEmpty())
        return 31;

    long x = gap, rows = 1;
    for (int i = 0; i < chips.size(); ++i)
    {
        const long w = chips[i]->getWidth();
        // The first chip stays in the first row however wide it is. At width 100, chips of 40, 40
        // and 30 would start at 5, 50 and 95; the third passes the limit of 95 and wraps, so two
        // rows give 5 + 26 * 2 = 57.
        if (i > 0 && x + w >= width - gap)
        {
            x = gap;
            ++rows;
        }
        x += w + gap;
    }

    return gap + rowStep * rows;
}

void KVTagsComponent::resized()
{
    const int width = getWidth();
    if (width <= 0 || getHeight() <= 0 || chips.isEmpty())
        return;

    int x = gap, y = gap;
    for (int i = 0; i < chips.size(); ++i)
    {
        auto* chip = chips[i];
        const int w = chip->getWidth();
        if (i > 0 && x + w >= width - gap)
        {
            x = gap;
            y += rowStep;
        }
        chip->setTopLeftPosition (x, y);
        x += w + gap;
    }
}

void KVTagsComponent::buttonClicked (juce::Button* button)
{
    if (button == nullptr || button->getName() != "deleteTagImageButton")
        return;

    auto* chip = dynamic_cast<KVTTETagComponent*> (button->getParentComponent());
    if (chip == nullptr || ! chips.contains (chip))
        return;

    // The chip goes after the button's click handling has returned: the button is its child.
    chip->setButtonDelegate (nullptr);
    removeChildComponent (chip);
    // false takes the chip out of the array without deleting it, leaving that to the call below.
    chips.removeObject (chip, false);
    juce::MessageManager::callAsync ([chip] { delete chip; });

    // Chosen after the removal, so an empty array means the last chip has just gone.
    sendActionMessage (chips.isEmpty() ? "DeleteLastTag" : "DeleteTag");

    if (autoHeight)
        setSize (getWidth(), (int) getBestHeightForWidth (getWidth()));
    resized();
}
