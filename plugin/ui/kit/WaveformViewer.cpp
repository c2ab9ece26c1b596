/*
 * Draws a sample's waveform and lets the user drag four markers over it, with an optional playhead
 * and a zooming viewport around it. A marker has no stored value: its position is read back from
 * the bounds of its mask. Every move, by mouse or by code, therefore arrives in
 * childBoundsChanged, which pushes the other markers and tells the listeners. Two members control
 * this: index at -1 turns off both pushing and telling, while notify at false turns off the
 * telling alone.
 */
#include "plugin/ui/kit/WaveformViewer.h"

#include <cmath>

namespace
{
    // In the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
    int roundedToEven (double v)     { return (int) std::nearbyint (v); }

    /** A handle picture: a small grip pointing at its marker. */
    juce::Image handlePicture (bool startType)
    {
        juce::Image image (juce::Image::ARGB, WaveformMask::handleWidth, 28, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (206, 206, 206));
        juce::Path grip;
        const auto w = (float) WaveformMask::handleWidth;
        // The flat side lies on the marker line and the tip points away from it into the kept
        // range: to the right for a start type, to the left for an end type.
        if (startType)
            grip.addTriangle (0.0f, 0.0f, w, 14.0f, 0.0f, 28.0f);
        else
            grip.addTriangle (w, 0.0f, 0.0f, 14.0f, w, 28.0f);
        g.fillPath (grip);
        return image;
    }
}

const juce::Colour WaveformViewer::COLOUR_WAVEFORM_BG (67, 67, 67);
const juce::Colour WaveformViewer::COLOUR_WAVEFORM_INACTIVE (39, 39, 39);
const juce::Colour WaveformViewer::COLOUR_PLAYHEAD_BORDER (206, 93, 93);
// Built from COLOUR_PLAYHEAD_BORDER, so it has to stay below it: constants in one source file are
// initialised from top to bottom.
const juce::Colour WaveformViewer::COLOUR_PLAYHEAD_BG (COLOUR_PLAYHEAD_BORDER.withAlpha (0.35f));

//==============================================================================
WaveformMask::WaveformMask (juce::ResizableEdgeComponent::Edge e, bool isLoopMask)
    : edge (e), loop (isLoopMask), handle (this, &constrainer, e), handleImage (handlePicture (e == juce::ResizableEdgeComponent::rightEdge))
{
    // A mask as narrow as its handle covers nothing. That is the marker's outer limit: 0 for a
    // start type, the full width for an end type.
    constrainer.setMinimumWidth (handleWidth);
    setSize (handleWidth, 92);
    addAndMakeVisible (handle);
    setMouseCursor (juce::MouseCursor::NormalCursor);
    handle.setMouseCursor (juce::MouseCursor::NormalCursor);
    // The mask lets clicks through to what lies under it; only its child, the handle, can be
    // grabbed.
    setInterceptsMouseClicks (false, true);
}

float WaveformMask::getProportionalPosition() const
{
    auto* parent = getParentComponent();
    if (parent == nullptr || parent->getWidth() <= 0)
        return 0.0f;

    // Relies on start-type masks sitting at x 0, where the width alone tells the position. In a
    // parent 200 wide, a start mask 65 wide gives 50 / 200 = 0.25, and an end mask at x 135 gives
    // 150 / 200 = 0.75.
    const auto x = isStartType() ? getWidth() - handleWidth : getX() + handleWidth;
    return juce::jlimit (0.0f, 1.0f, (float) x / (float) parent->getWidth());
}

void WaveformMask::resized()
{
    handle.setBounds (isStartType() ? getWidth() - handleWidth : 0, 0, handleWidth, getHeight());
}

void WaveformMask::enablementChanged()
{
    // The handle's visibility is also what both paint methods test, so a disabled mask disappears
    // completely. isEnabled is false too while the parent is disabled, which is how clear() hides
    // all four masks at once.
    handle.setVisible (isEnabled());
    repaint();
}

void WaveformMask::paint (juce::Graphics& g)
{
    if (! handle.isVisible())
        return;

    g.setColour (WaveformViewer::COLOUR_WAVEFORM_INACTIVE.withAlpha (0.65f));
    // The strip under the handle stays unshaded, since it lies on the kept side of the marker.
    const auto covered = getWidth() - handleWidth;
    g.fillRect (isStartType() ? 0 : handleWidth, 0, covered, getHeight());

    const auto x = (float) (isStartType() ? getWidth() - handleWidth : handleWidth);
    g.setColour (loop ? loopLineColour : edgeLineColour);
    g.drawLine (x, 0.0f, x, (float) getHeight(), lineThickness);
}

void WaveformMask::paintOverChildren (juce::Graphics& g)
{
    if (! handle.isVisible() || ! drawDragImages)
        return;

    const auto x = isStartType() ? getWidth() - handleWidth : 0;
    auto y = (int) ((float) getHeight() * dragImagePosition);
    // Keeps the whole picture inside the mask. With a height of 92 and position 1.0, y starts at
    // 92 and is pulled back to 92 - 28 = 64.
    if (y + handleImage.getHeight() > getHeight())
        y = getHeight() - handleImage.getHeight();

    g.drawImageAt (handleImage, x, y);
}

//==============================================================================
WaveformViewer::WaveformViewer (juce::AudioFormatManager& formats)
    : thumbnail (10, formats, cache)
{
    thumbnail.addChangeListener (this);

    // Later children lie in front, so where handles overlap, the start and end masks are drawn
    // over the loop masks and get the mouse first.
    for (auto* mask : { &loopStartMask, &loopEndMask, &startMask, &endMask })
        addAndMakeVisible (mask);

    // Puts these two grips at the bottom while the loop grips stay at the top, so markers at the
    // same place can still be told apart.
    startMask.setDragImagePosition (1.0f);
    endMask.setDragImagePosition (1.0f);
    setLoopMasksVisible (false);
    clear();
    setSize (100, 100);
}

WaveformViewer::~WaveformViewer()
{
    thumbnail.removeChangeListener (this);
}

void WaveformViewer::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void WaveformViewer::removeListener (Listener* listener)   { listeners.removeFirstMatchingValue (listener); }

template <typename Call>
void WaveformViewer::tellListeners (Call call)
{
    if (! notify)
        return;

    // Runs backwards so that a listener may remove itself during its call. The array answers null
    // for an index past its end, hence the check.
    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i])
            call (*listener);
}

void WaveformViewer::setCurrentSample (const juce::AudioBuffer<float>& buffer, double sampleRate, int newIndex,
                                       const juce::Colour& colour, float start, float end, float loopStart, float loopEnd)
{
    // Placing the markers below must not reach the listeners as if the user had dragged them.
    notify = false;

    thumbnail.clear();
    thumbnail.reset (buffer.getNumChannels(), sampleRate, 0);
    thumbnail.addBlock (0, buffer, 0, buffer.getNumSamples());

    setEnabled (true);
    // Set before the masks are placed, so pushing already works. When the given values break the
    // marker order, the later placement wins: a loop end of 0.9 with an end of 0.8 moves the end
    // to 0.9.
    index = newIndex;

    placeStartType (startMask, start);
    setEndOffsetProportion (end);
    placeStartType (loopStartMask, loopStart);
    setEndLoopProportion (loopEnd);

    waveformColour = colour;
    notify = true;
    repaint();
}

void WaveformViewer::placeStartType (WaveformMask& mask, float p)
{
    // The marker is at the mask's width minus the handle. With 200 pixels and p = 0.25 the mask is
    // 50 + 15 = 65 wide, which getProportionalPosition turns back into 0.25.
    mask.setBounds (0, 0, roundedToEven (getWidth() * juce::jlimit (0.0f, 1.0f, p)) + WaveformMask::handleWidth, getHeight());
}

void WaveformViewer::placeEndType (WaveformMask& mask, float p, int minimumX)
{
    const auto w = getWidth();
    const auto c = juce::jmax (minimumX, roundedToEven (w * juce::jlimit (0.0f, 1.0f, p)));
    // The right side stays at the viewer's edge: with 200 pixels and p = 0.75, x is 135 and the
    // width 65, so the two add up to 200.
    mask.setBounds (c - WaveformMask::handleWidth, 0, w + WaveformMask::handleWidth - c, getHeight());
}

void WaveformViewer::setEndOffsetProportion (float p)  { placeEndType (endMask, p, 0); }
// The minimum of one handle width keeps the loop end's handle inside the viewer at the left edge:
// in 200 pixels, p = 0 puts the marker at 15, not 0.
void WaveformViewer::setEndLoopProportion (float p)    { placeEndType (loopEndMask, p, WaveformMask::handleWidth); }

void WaveformViewer::setLoopMasksVisible (bool visible)
{
    loopStartMask.setEnabled (visible);
    loopEndMask.setEnabled (visible);
}

void WaveformViewer::clear()
{
    // Goes first, so that resetting the masks neither pushes markers nor calls listeners.
    index = -1;
    thumbnail.clear();

    for (auto* mask : { &startMask, &endMask, &loopStartMask, &loopEndMask })
        mask->setSize (WaveformMask::handleWidth, getHeight());

    setEnabled (false);
    // setSize leaves x alone, so the end masks are moved to the right edge here, which puts their
    // markers at the full width.
    resized();
    repaint();
}

void WaveformViewer::setEdgeLineColourFromHex (juce::uint32 argb)
{
    // Each mask holds both colours and picks one by its loop flag when painting, so this one does
    // not show on the loop masks. Both start out transparent, which leaves a line invisible until
    // its colour is set.
    for (auto* mask : { &startMask, &endMask, &loopStartMask, &loopEndMask })
        mask->setEdgeLineColour (juce::Colour (argb));
}

void WaveformViewer::setLoopLineColourFromHex (juce::uint32 argb)
{
    for (auto* mask : { &startMask, &endMask, &loopStartMask, &loopEndMask })
        mask->setLoopLineColour (juce::Colour (argb));
}

void WaveformViewer::setLoopLineThickness (int thickness)
{
    // Applies to all four markers, not just those of the loop.
    for (auto* mask : { &startMask, &endMask, &loopStartMask, &loopEndMask })
        mask->setLineThickness ((float) thickness);
}

void WaveformViewer::setDrawDragImgs (bool draw)
{
    for (auto* mask : { &startMask, &endMask, &loopStartMask, &loopEndMask })
        mask->setDrawDragImages (draw);
}

void WaveformViewer::setWidthKeepingMarkers (int width)
{
    const auto wasNotifying = notify;
    notify = false;

    // Read before setSize, because resized() keeps the masks' pixel widths and so changes the
    // proportions.
    const float start = startMask.getProportionalPosition(), end = endMask.getProportionalPosition();
    const float loopStart = loopStartMask.getProportionalPosition(), loopEnd = loopEndMask.getProportionalPosition();

    setSize (width, getHeight());
    placeStartType (startMask, start);
    setEndOffsetProportion (end);
    placeStartType (loopStartMask, loopStart);
    setEndLoopProportion (loopEnd);

    notify = wasNotifying;
}

void WaveformViewer::resized()
{
    const auto w = getWidth(), h = getHeight();

    // The masks move without their rules: only their heights and edge positions follow.
    const auto keptIndex = index;
    // Stops childBoundsChanged from reacting to half-moved masks. As pixel widths are kept, a
    // start marker at 50 of 200 pixels is at 50 of 400 after a resize, 0.125 instead of 0.25;
    // setWidthKeepingMarkers is the way to keep the proportion.
    index = -1;
    startMask.setBounds (0, 0, startMask.getWidth(), h);
    loopStartMask.setBounds (0, 0, loopStartMask.getWidth(), h);
    endMask.setBounds (w - endMask.getWidth(), 0, endMask.getWidth(), h);
    loopEndMask.setBounds (w - loopEndMask.getWidth(), 0, loopEndMask.getWidth(), h);
    index = keptIndex;
}

void WaveformViewer::paint (juce::Graphics& g)
{
    g.fillAll (COLOUR_WAVEFORM_BG);

    if (thumbnail.getTotalLength() > 0.0)
    {
        g.setColour (waveformColour);
        // The whole sample is stretched over the full width, so a marker's proportion of the width
        // is also its proportion of the sample.
        thumbnail.drawChannels (g, getLocalBounds(), 0.0, thumbnail.getTotalLength(), 1.0f);
    }
}

void WaveformViewer::changeListenerCallback (juce::ChangeBroadcaster*)   { repaint(); }

void WaveformViewer::childBoundsChanged (juce::Component* child)
{
    if (index == -1)
        return;

    // Moving another mask from here calls this method again for that mask, before the outer call
    // goes on. In 200 pixels with loop end at 140 and end at 150, dragging start to 160 moves loop
    // end to 160, which in turn moves end to 160; the listeners hear end, loop end, then start,
    // each with 0.8. It stops there because only a strict excess pushes. Start and loop start do
    // not push each other.
    const auto x = [] (WaveformMask& m) { return m.getProportionalPosition(); };

    if (child == &startMask)
    {
        const auto p = x (startMask);
        if (p > x (loopEndMask)) setEndLoopProportion (p);
        if (p > x (endMask))     setEndOffsetProportion (p);
        tellListeners ([&] (Listener& l) { l.waveformStartOffsetChanged (p, index); });
    }
    else if (child == &endMask)
    {
        const auto p = x (endMask);
        if (p < x (loopEndMask)) setEndLoopProportion (p);
        if (p < x (startMask))   placeStartType (startMask, p);
        tellListeners ([&] (Listener& l) { l.waveformEndOffsetChanged (p, index); });
    }
    else if (child == &loopStartMask)
    {
        const auto p = x (loopStartMask);
        if (p > x (loopEndMask)) setEndLoopProportion (p);
        tellListeners ([&] (Listener& l) { l.waveformStartLoopChanged (p, index); });
    }
    else if (child == &loopEndMask)
    {
        const auto p = x (loopEndMask);
        if (p > x (endMask))       setEndOffsetProportion (p);
        if (p < x (loopStartMask)) placeStartType (loopStartMask, p);
        tellListeners ([&] (Listener& l) { l.waveformEndLoopChanged (p, index); });
    }
}

//==============================================================================
void PlayheadIndicatorComponent::paint (juce::Graphics& g)
{
    g.fillAll (WaveformViewer::COLOUR_PLAYHEAD_BG);
    g.setColour (WaveformViewer::COLOUR_PLAYHEAD_BORDER);

    if (vertical)
    {
        g.fillRect (0, 0, 1, getHeight());
        // At a width of one pixel, as in ScaledPlayhead, both border lines fall on the same column
        // and the line is solid.
        g.fillRect (getWidth() - 1, 0, 1, getHeight());
    }
    else
    {
        g.fillRect (0, 0, getWidth(), 1);
        g.fillRect (0, getHeight() - 1, getWidth(), 1);
    }
}

ScaledPlayhead::ScaledPlayhead()
{
    setSize (50, 10);
    setOpaque (false);
    // Laid over the whole viewer, it would otherwise keep the mouse from the marker handles.
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (indicator);
}

void ScaledPlayhead::resized()
{
    indicator.setSize (1, getHeight());
}

void ScaledPlayhead::setPosition (float proportion)
{
    indicator.setTopLeftPosition ((int) ((float) getWidth() * proportion), 0);
}

WaveformViewerWithPlayhead::WaveformViewerWithPlayhead (juce::AudioFormatManager& formats) : WaveformViewer (formats)
{
    addAndMakeVisible (playhead);
    playhead.setAlwaysOnTop (true);
}

void WaveformViewerWithPlayhead::resized()
{
    // The base class still has to fit the masks; the playhead then covers the same area.
    WaveformViewer::resized();
    playhead.setBounds (getLocalBounds());
}

void WaveformViewerWithPlayhead::setPlayheadPosition (float proportion)
{
    playhead.setVisible (proportion >= 0.0f);
    if (proportion >= 0.0f)
        playhead.setPosition (proportion);
}

//==============================================================================
WaveformViewerWithViewport::WaveformViewerWithViewport (WaveformViewer* v) : viewer (v)
{
    // The viewport only shows the viewer, which stays owned by this component. The viewer must not
    // be null: the setSize below already uses it through resized().
    viewport.setViewedComponent (viewer.get(), false);
    viewport.setScrollBarsShown (false, true, false, true);
    viewport.setScrollBarThickness (8);
    addAndMakeVisible (viewport);
    setSize (100, 100);
}

WaveformViewerWithViewport::~WaveformViewerWithViewport()
{
    // The viewer is declared after the viewport and is destroyed first, so the viewport lets go of
    // it here.
    viewport.setViewedComponent (nullptr, false);
}

void WaveformViewerWithViewport::resized()
{
    viewport.setBounds (getLocalBounds());
    // With a sample the zoomed width stays until setHorizontalZoomFactor is called again; without
    // one the viewer fills the component.
    const auto width = viewer->hasSample() ? viewer->getWidth() : getWidth();
    viewer->setSize (width, juce::jmax (0, getHeight() - viewport.getScrollBarThickness()));
}

void WaveformViewerWithViewport::setHorizontalZoomFactor (float zoom)
{
    if (! viewer->hasSample() || viewport.getWidth() < 1)
        return;

    // Never narrower than the viewport: at 400 pixels a zoom of 2.5 gives 1000, and 0.5 gives 400.
    const auto width = juce::jmax (viewport.getWidth(), roundedToEven (viewport.getWidth() * juce::jmax (1.0f, zoom)));
    viewer->setWidthKeepingMarkers (width);
}

void WaveformViewerWithViewport::setWaveformHorizontalPositionInViewport (float proportion)
{
    // The proportion is one of the zoomed width: 0.5 of a viewer 1000 wide asks for pixel 500 at
    // the left edge.
    viewport.setViewPosition (roundedToEven (viewer->getWidth() * juce::jlimit (0.0f, 1.0f, proportion)), viewport.getViewPositionY());
}
