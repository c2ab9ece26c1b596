/*
 * Ties captions and tooltips to the controls of a panel. Entries are made through entryFor and
 * record how a caption is placed, not where it is: positions are computed on demand, from
 * controlArea through getCaptionArea to getLayout, so captions follow controls that move. paint
 * draws these layouts for the controls that are showing. The constructor and destructor maintain a
 * process-wide list of live sets, which within searches by panel.
 */
#include "plugin/ui/kit/ControlCaptions.h"

#include <algorithm>

namespace
{
    // Every set of captions alive, for tests and tools that look over a window's captions.
    std::vector<ControlCaptions*>& allCaptions()
    {
        static std::vector<ControlCaptions*> all;
        return all;
    }

    // The text is pushed towards its control: a caption above sits at the bottom of its area, and
    // one on the right starts at the left edge.
    juce::Justification justificationFor (ControlCaptions::Place where)
    {
        switch (where)
        {
            case ControlCaptions::Place::above:  return juce::Justification::centredBottom;
            case ControlCaptions::Place::right:  return juce::Justification::centredLeft;
            case ControlCaptions::Place::left:   return juce::Justification::centredRight;
            case ControlCaptions::Place::below:
            default:                             return juce::Justification::centredTop;
        }
    }
}

ControlCaptions::ControlCaptions (juce::Component& p, juce::Font f) : panel (p), font (f)
{
    allCaptions().push_back (this);
    startTimerHz (5);
}

ControlCaptions::~ControlCaptions()
{
    stopTimer();
    auto& all = allCaptions();
    // Without this, within would later read a destroyed object.
    all.erase (std::remove (all.begin(), all.end(), this), all.end());
}

// Each control has one entry: a known control gets the new caption and keeps its other settings.
// The returned reference points into the vector, so it must not be used after an entry is added or
// removed.
ControlCaptions::Entry& ControlCaptions::entryFor (juce::Component& control, const juce::String& caption)
{
    for (auto& entry : entries)
    {
        if (entry.control == &control)
        {
            entry.caption = caption;
            return entry;
        }
    }

    entries.push_back ({ &control, caption, Place::below, 0, 0, {}, juce::Justification::centredTop, {}, {} });
    return entries.back();
}

void ControlCaptions::add (juce::Component& control, const juce::String& caption, Place where, int width, int lines)
{
    auto& entry = entryFor (control, caption);
    entry.where = where;
    entry.width = width;
    entry.lines = lines;
    // Clearing the offset area returns an entry once set by addInArea to placement by side.
    entry.offsetArea = {};
    entry.justification = justificationFor (where);

    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&control))
        client->setTooltip (tooltipOf (entry));
}

void ControlCaptions::addInArea (juce::Component& control, const juce::String& caption, juce::Rectangle<int> areaInPanel,
                                 juce::Justification justification)
{
    auto& entry = entryFor (control, caption);
    entry.justification = justification;
    // Stored relative to the control so that the caption moves with it. With the control at (100,
    // 50), an area at (90, 80) becomes the offset (-10, 30); after a move to (200, 50) the caption
    // is at (190, 80).
    entry.offsetArea = areaInPanel - controlArea (entry).getPosition();

    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&control))
        client->setTooltip (tooltipOf (entry));
}

void ControlCaptions::remove (juce::Component& control)
{
    entries.erase (std::remove_if (entries.begin(), entries.end(), [&control] (const Entry& e) { return e.control == &control; }),
                   entries.end());
}

// Does nothing for a control without an entry. An empty function brings back the text from
// valueText.
void ControlCaptions::setValueText (juce::Component& control, std::function<juce::String()> value)
{
    for (auto& entry : entries)
    {
        if (entry.control == &control)
        {
            entry.value = std::move (value);

            if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&control))
                client->setTooltip (tooltipOf (entry));
        }
    }
}

void ControlCaptions::setTooltipName (juce::Component& control, const juce::String& name)
{
    for (auto& entry : entries)
    {
        if (entry.control == &control)
        {
            entry.tooltipName = name;

            if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&control))
                client->setTooltip (tooltipOf (entry));
        }
    }
}

void ControlCaptions::addParameterSliders (juce::AudioProcessor& processor, const std::function<int (const juce::Slider&)>& parameterOf,
                                           Place where)
{
    const auto& parameters = processor.getParameters();

    // A std::function because the lambda has to call itself. It walks nested components depth
    // first, and an index outside the parameter list, such as -1, leaves that slider as it is.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
                if (const auto index = parameterOf (*slider); juce::isPositiveAndBelow (index, parameters.size()))
                    add (*slider, parameters[index]->getName (64), where);

            visit (*child);
        }
    };

    visit (panel);
}

const ControlCaptions::Entry* ControlCaptions::find (const juce::Component& control) const
{
    for (const auto& entry : entries)
        if (entry.control == &control)
            return &entry;

    return nullptr;
}

juce::String ControlCaptions::getCaption (const juce::Component& control) const
{
    const auto* entry = find (control);
    return entry != nullptr ? entry->caption : juce::String();
}

juce::Rectangle<int> ControlCaptions::controlArea (const Entry& entry) const
{
    auto* control = entry.control.getComponent();
    auto* parent = control != nullptr ? control->getParentComponent() : nullptr;

    if (control == nullptr)
        return {};

    // Nested controls have bounds in their parent's coordinates: (10, 5) inside a parent at (100,
    // 40) becomes (110, 45) in the panel, if nothing is transformed.
    return parent == nullptr || parent == &panel ? control->getBounds() : panel.getLocalArea (parent, control->getBounds());
}

juce::Rectangle<int> ControlCaptions::getCaptionArea (const juce::Component& control) const
{
    const auto* entry = find (control);

    if (entry == nullptr || entry->control == nullptr)
        return {};

    const auto bounds = controlArea (*entry);

    if (! entry->offsetArea.isEmpty())
        return entry->offsetArea + bounds.getPosition();

    const auto lineHeight = (int) std::ceil (font.getHeight());
    // Captions below default to two lines, the others to one. For a control at (50, 20) sized 40 x
    // 40 and a line height of 14, the default caption below is at (47, 61) sized 46 x 28; one
    // above starts at y = 5 and is 14 high.
    const auto lines = entry->lines > 0 ? entry->lines : (entry->where == Place::below ? 2 : 1);
    const auto height = lineHeight * lines;

    switch (entry->where)
    {
        case Place::above:
        {
            const auto width = entry->width > 0 ? entry->width : bounds.getWidth() + 6;
            return { bounds.getCentreX() - width / 2, bounds.getY() - height - 1, width, height };
        }
        case Place::right:
        {
            const auto width = entry->width > 0 ? entry->width : 60;
            return { bounds.getRight() + 3, bounds.getCentreY() - height / 2, width, height };
        }
        case Place::left:
        {
            const auto width = entry->width > 0 ? entry->width : 60;
            return { bounds.getX() - 3 - width, bounds.getCentreY() - height / 2, width, height };
        }
        case Place::below:
        default:
        {
            const auto width = entry->width > 0 ? entry->width : bounds.getWidth() + 6;
            return { bounds.getCentreX() - width / 2, bounds.getBottom() + 1, width, height };
        }
    }
}

ControlCaptions::Layout ControlCaptions::getLayout (const juce::Component& control) const
{
    Layout layout;
    const auto* entry = find (control);

    if (entry == nullptr || entry->control == nullptr || entry->caption.isEmpty())
        return layout;

    const auto area = getCaptionArea (control).toFloat();
    const auto lineHeight = font.getHeight();
    // The half pixel forgives rounding: an area 26 high with lines of 13.2 still counts as two,
    // since 26.5 / 13.2 is just over 2. At least one line is allowed.
    const auto maxLines = juce::jmax (1, (int) std::floor ((area.getHeight() + 0.5f) / lineHeight));

    // Word by word: a line takes words while they fit the area's width.
    const auto words = juce::StringArray::fromTokens (entry->caption, " ", {});

    for (const auto& word : words)
    {
        if (word.isEmpty())
            continue;

        // A word wider than the area is not broken; it is placed whole and the layout is marked as
        // not fitting.
        if (font.getStringWidthFloat (word) > area.getWidth())
            layout.fits = false;

        auto& lines = layout.lines;

        if (! lines.isEmpty() && font.getStringWidthFloat (lines[lines.size() - 1] + " " + word) <= area.getWidth())
            lines.set (lines.size() - 1, lines[lines.size() - 1] + " " + word);
        else
            lines.add (word);
    }

    // Surplus lines are kept, so an overlong caption runs past its area rather than losing words.
    if (layout.lines.size() > maxLines)
        layout.fits = false;

    const auto justification = entry->justification;
    // The vertical start depends on the number of lines, so it can be set only after wrapping. Two
    // lines of 13 centred in an area 40 high start 7 below its top.
    const auto height = lineHeight * (float) layout.lines.size();
    auto y = justification.testFlags (juce::Justification::bottom) ? area.getBottom() - height
           : justification.testFlags (juce::Justification::top)   ? area.getY()
                                                                   : area.getCentreY() - height / 2.0f;

    for (const auto& line : layout.lines)
    {
        const auto width = font.getStringWidthFloat (line);
        const auto x = justification.testFlags (juce::Justification::left)  ? area.getX()
                     : justification.testFlags (juce::Justification::right) ? area.getRight() - width
                                                                            : area.getCentreX() - width / 2.0f;
        const juce::Rectangle<float> lineBounds (x, y, width, lineHeight);
        // Filled in step with the lines, because paint uses one index for both.
        layout.lineBounds.push_back (lineBounds);
        layout.text = layout.text.isEmpty() ? lineBounds : layout.text.getUnion (lineBounds);
        y += lineHeight;
    }

    return layout;
}

std::vector<juce::Component*> ControlCaptions::getShownControls() const
{
    std::vector<juce::Component*> shown;

    // Skips deleted and hidden controls, so that paint drops their captions too.
    for (const auto& entry : entries)
        if (entry.control != nullptr && entry.control->isShowing())
            shown.push_back (entry.control.getComponent());

    return shown;
}

void ControlCaptions::paint (juce::Graphics& g, juce::Colour colour) const
{
    if (! painted)
        return;

    g.setFont (font);
    g.setColour (colour);

    for (auto* control : getShownControls())
    {
        const auto layout = getLayout (*control);

        for (int i = 0; i < layout.lines.size(); ++i)
        {
            const auto& line = layout.lineBounds[(size_t) i];
            // drawSingleLineText expects the baseline, so the ascent is added to the top of the
            // line.
            g.drawSingleLineText (layout.lines[i], juce::roundToInt (line.getX()), juce::roundToInt (line.getY() + font.getAscent()));
        }
    }
}

juce::String ControlCaptions::valueText (juce::Component& control)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
    {
        // The middle value of a three-value slider is left out.
        if (slider->isTwoValue() || slider->isThreeValue())
            return slider->getTextFromValue (slider->getMinValue()) + " to " + slider->getTextFromValue (slider->getMaxValue());

        return slider->getTextFromValue (slider->getValue());
    }

    if (auto* box = dynamic_cast<juce::ComboBox*> (&control))
        return box->getText();

    if (auto* button = dynamic_cast<juce::Button*> (&control))
        return button->getToggleState() ? "On" : "Off";

    return {};
}

juce::String ControlCaptions::tooltipOf (const Entry& entry) const
{
    auto* control = entry.control.getComponent();

    if (control == nullptr)
        return {};

    // A slider captioned Cutoff that shows 440 Hz gives "Cutoff: 440 Hz"; a tooltip name replaces
    // the caption part alone.
    return (entry.tooltipName.isNotEmpty() ? entry.tooltipName : entry.caption) + ": " + (entry.value != nullptr ? entry.value() : valueText (*control));
}

void ControlCaptions::refreshTooltips()
{
    for (auto& entry : entries)
    {
        if (entry.control == nullptr)
            continue;

        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (entry.control.getComponent()))
        {
            const auto tip = tooltipOf (entry);

            // Leaves a tip that has not changed alone.
            if (client->getTooltip() != tip)
                client->setTooltip (tip);
        }
    }
}

juce::String ControlCaptions::words (const juce::String& name)
{
    if (name.containsChar (' '))
        return name;

    juce::String result;

    for (int i = 0; i < name.length(); ++i)
    {
        const auto c = name[i];

        // A space goes before a capital that does not follow another capital: LowPass becomes Low
        // Pass and Osc2Mix becomes Osc2 Mix, while LFORate stays as it is.
        if (i > 0 && juce::CharacterFunctions::isUpperCase (c) && ! juce::CharacterFunctions::isUpperCase (name[i - 1]))
            result << ' ';

        result << c;
    }

    return result;
}

std::vector<ControlCaptions*> ControlCaptions::within (const juce::Component& root)
{
    std::vector<ControlCaptions*> found;

    // The panel may be the root itself or lie at any depth below it.
    for (auto* captions : allCaptions())
        if (&captions->panel == &root || root.isParentOf (&captions->panel))
            found.push_back (captions);

    return found;
}
