#include "plugin/ui/kit/ControlCaptions.h"

namespace
{
    constexpr int captionHeight = 9;
    constexpr int lines = 2;
}

ControlCaptions::ControlCaptions (juce::Component& p) : panel (p)
{
    startTimerHz (5);
}

ControlCaptions::~ControlCaptions()
{
    stopTimer();
}

void ControlCaptions::add (juce::Component& control, const juce::String& caption, Place where)
{
    for (auto& entry : entries)
    {
        if (entry.control == &control)
        {
            entry.caption = caption;
            entry.where = where;
            return;
        }
    }

    entries.push_back ({ &control, caption, where });

    if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&control))
        client->setTooltip (caption + ": " + valueText (control));
}

void ControlCaptions::addParameterSliders (juce::AudioProcessor& processor, const std::function<int (const juce::Slider&)>& parameterOf,
                                           Place where)
{
    const auto& parameters = processor.getParameters();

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

juce::Rectangle<int> ControlCaptions::getCaptionArea (const juce::Component& control) const
{
    const auto* entry = find (control);

    if (entry == nullptr || entry->control == nullptr)
        return {};

    const auto bounds = panel.getLocalArea (entry->control->getParentComponent(), entry->control->getBounds());

    // Captions are a little wider than small knobs: two lines of words centred on the control.
    const auto width = juce::jmax (bounds.getWidth() + 8, 44);
    const auto centreX = bounds.getCentreX();

    switch (entry->where)
    {
        case Place::above:  return { centreX - width / 2, bounds.getY() - captionHeight - 1, width, captionHeight };
        case Place::right:  return { bounds.getRight() + 3, bounds.getCentreY() - captionHeight / 2, 60, captionHeight };
        case Place::below:
        default:            return { centreX - width / 2, bounds.getBottom() + 1, width, captionHeight * lines };
    }
}

void ControlCaptions::paint (juce::Graphics& g, const juce::Font& font, juce::Colour colour) const
{
    g.setFont (font);
    g.setColour (colour);

    for (const auto& entry : entries)
    {
        if (entry.control == nullptr || ! entry.control->isShowing())
            continue;

        const auto area = getCaptionArea (*entry.control);

        if (entry.where == Place::below)
            g.drawFittedText (entry.caption, area, juce::Justification::centredTop, lines, 0.8f);
        else
            g.drawText (entry.caption, area, entry.where == Place::right ? juce::Justification::centredLeft
                                                                       : juce::Justification::centred, true);
    }
}

juce::String ControlCaptions::valueText (juce::Component& control)
{
    if (auto* slider = dynamic_cast<juce::Slider*> (&control))
        return slider->getTextFromValue (slider->getValue());

    if (auto* box = dynamic_cast<juce::ComboBox*> (&control))
        return box->getText();

    if (auto* button = dynamic_cast<juce::Button*> (&control))
        return button->getToggleState() ? "On" : "Off";

    return {};
}

void ControlCaptions::refreshTooltips()
{
    for (auto& entry : entries)
    {
        if (entry.control == nullptr)
            continue;

        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (entry.control.getComponent()))
        {
            const auto tip = entry.caption + ": " + valueText (*entry.control);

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

        if (i > 0 && juce::CharacterFunctions::isUpperCase (c) && ! juce::CharacterFunctions::isUpperCase (name[i - 1]))
            result << ' ';

        result << c;
    }

    return result;
}
