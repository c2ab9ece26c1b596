/*
 * Filters a set of strings into a row map and shows it as a list that sizes itself. updateData()
 * is the centre: it refills the rows, measures the widest text and then resizes, and a change of
 * strings or filter goes through it. Rows are keyed from 0 without gaps, and painting and choosing
 * look them up there. A click or Return hands the row's text to the listeners and hides the list,
 * which then gives up its window.
 */
#include "client/ui/kit/tags/KVObjectTextEditorListBox.h"

#include "client/ui/kit/KVAppLookAndFeel.h"

namespace
{
    juce::Font defaultLookFont()
    {
        if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
            return look->getFont();
        return juce::Font (15.0f);
    }
}

KVObjectTextEditorListBox::KVObjectTextEditorListBox()
    : font (defaultLookFont().withHeight (16.0f))
{
    setRowHeight (rowHeightPixels);
    maxHeight = juce::jmax ((long) rowHeightPixels, 100L);
    setModel (this);
    setListSize (getWidth(), wantedHeight());
    updateData ({});
}

KVObjectTextEditorListBox::~KVObjectTextEditorListBox()
{
    // The model is this object's own second base, which is destroyed before the ListBox base, so
    // the list must let go of it first.
    setModel (nullptr);
}

void KVObjectTextEditorListBox::setListSize (int width, int height)
{
    // The list is a window of its own: a window is never smaller than a pixel, and one whose
    // component is would be painted with an endless scale. An empty list is hidden instead.
    setSize (juce::jmax (1, width), juce::jmax (1, height));
}

int KVObjectTextEditorListBox::wantedHeight() const
{
    // With a maximum of 150, three rows give 75 and seven rows (175) are cut to 150. No rows give
    // 0, which setListSize() raises to 1.
    return (int) juce::jmin (maxHeight, (long) rows.size() * rowHeightPixels);
}

void KVObjectTextEditorListBox::setMaxHeight (long value)
{
    maxHeight = juce::jmax (value, (long) rowHeightPixels);
    setListSize (getWidth(), wantedHeight());
}

void KVObjectTextEditorListBox::updateData (const juce::String& filter)
{
    listWidth = 0;
    rows.clear();
    filterText = filter;

    const auto lowerFilter = filter.toLowerCase();
    for (const auto& s : totalStrings)
        if (s.toLowerCase().contains (lowerFilter))
        {
            // The next free key equals the current count, so matches are numbered 0, 1, 2 in the
            // order of the full set. An empty filter matches every string.
            rows[(int) rows.size()] = s;
            listWidth = juce::jmax (listWidth, (long) ((double) font.getStringWidth (s) * 1.2));
        }

    listWidth = juce::jmax (listWidth, 100L);
    // The rows must be filled by now, because a size change runs resized(), which counts them.
    setListSize (autoWidth ? (int) listWidth : getWidth(), wantedHeight());
    updateContent();
    repaint();
}

void KVObjectTextEditorListBox::setTotalStrings (const juce::Array<juce::String>& strings)
{
    totalStrings = strings;
    updateData (filterText);
}

void KVObjectTextEditorListBox::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void KVObjectTextEditorListBox::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

juce::String KVObjectTextEditorListBox::getRowText (int row) const
{
    const auto found = rows.find (row);
    return found != rows.end() ? found->second : juce::String();
}

int KVObjectTextEditorListBox::getNumRows()
{
    return (int) rows.size();
}

void KVObjectTextEditorListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto found = rows.find (row);
    if (found == rows.end())
        return;

    g.fillAll (selected ? juce::Colours::white.darker (0.1f) : juce::Colours::white);
    g.setColour (juce::Colours::white.darker (0.4f));
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);

    const juce::Rectangle<float> box (5.0f, 0.0f, (float) width - 10.0f, (float) height);
    const auto& text = found->second;

    // An empty filter needs its own branch: its length is 0, so the loop below would never move
    // pos forward.
    if (filterText.isEmpty())
    {
        g.setFont (font);
        g.setColour (juce::Colours::darkgrey);
        g.drawText (text, box, juce::Justification::centredLeft, true);
        return;
    }

    // Every match of the filter, found case-insensitively left to right, in blue.
    juce::AttributedString marked;
    marked.setJustification (juce::Justification::centredLeft);
    int pos = 0;
    // With the filter "bass", "Bass Drum Bass" becomes blue 0 to 4, grey 4 to 10 and blue 10 to
    // 14, ends not included.
    while (pos < text.length())
    {
        const auto hit = text.indexOfIgnoreCase (pos, filterText);
        if (hit < 0)
        {
            marked.append (text.substring (pos), font, juce::Colours::darkgrey);
            break;
        }
        if (hit > pos)
            marked.append (text.substring (pos, hit), font, juce::Colours::darkgrey);
        marked.append (text.substring (hit, hit + filterText.length()), font, juce::Colour (59, 155, 200));
        pos = hit + filterText.length();
    }
    marked.draw (g, box);
}

void KVObjectTextEditorListBox::choose (int row)
{
    if (rows.find (row) == rows.end())
        return;

    // A copy, because a listener may refilter the list and so replace the rows while it is being
    // called.
    const auto text = rows[row];
    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i])
            listener->valueChosen (text);

    setVisible (false);
}

void KVObjectTextEditorListBox::listBoxItemClicked (int row, const juce::MouseEvent&) { choose (row); }
void KVObjectTextEditorListBox::returnKeyPressed (int row)                           { choose (row); }

void KVObjectTextEditorListBox::focusLost (FocusChangeType)
{
    setVisible (false);
}

void KVObjectTextEditorListBox::visibilityChanged()
{
    juce::ListBox::visibilityChanged();
    if (isVisible() || ! isOnDesktop())
        return;

    // Later: it hides also from within its own window's focus events, and its window must
    // outlive them.
    juce::MessageManager::callAsync ([list = juce::Component::SafePointer<juce::Component> (this)]
    {
        // By now the list may have been deleted, shown again or already taken off the desktop, so
        // these are tested before acting.
        if (list != nullptr && ! list->isVisible() && list->isOnDesktop())
            list->removeFromDesktop();
    });
}

void KVObjectTextEditorListBox::resized()
{
    juce::ListBox::resized();

    const int newWidth = autoWidth ? (int) listWidth : getWidth();
    const int rowsHeight = (int) rows.size() * rowHeightPixels;

    // Corrects heights set from outside: three rows in a list made 300 high bring it to 75. The
    // nested resized() this causes finds a matching height and stops there.
    if (getHeight() != maxHeight && getHeight() != rowsHeight)
        setListSize (newWidth, wantedHeight());
    else if (getWidth() != newWidth)
        setListSize (newWidth, getHeight());
}
