#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    One marker of the waveform viewer: a shaded mask over the part outside the range, whose
    inner edge is the marker, with a 15-pixel drag handle there. A start-type mask (right edge)
    covers the area left of its marker; an end-type mask (left edge) the area right of it.
*/
class WaveformMask : public juce::Component
{
public:
    static constexpr int handleWidth = 15;

    WaveformMask (juce::ResizableEdgeComponent::Edge edge, bool isLoop);

    bool isStartType() const noexcept   { return edge == juce::ResizableEdgeComponent::rightEdge; }
    bool isLoop() const noexcept        { return loop; }

    /** The marker's x over the parent's width, 0..1. */
    float getProportionalPosition() const;

    void setEdgeLineColour (juce::Colour c)     { edgeLineColour = c; repaint(); }
    void setLoopLineColour (juce::Colour c)     { loopLineColour = c; repaint(); }
    void setLineThickness (float t)             { lineThickness = t; repaint(); }
    void setDrawDragImages (bool d)             { drawDragImages = d; repaint(); }
    void setDragImagePosition (float p)         { dragImagePosition = p; repaint(); }

    juce::ResizableEdgeComponent& getHandle() noexcept  { return handle; }

    void resized() override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

private:
    const juce::ResizableEdgeComponent::Edge edge;
    const bool loop;
    juce::ComponentBoundsConstrainer constrainer;
    juce::ResizableEdgeComponent handle;
    float lineThickness = 2.0f;
    bool drawDragImages = true;
    juce::Colour edgeLineColour { juce::Colours::transparentBlack }, loopLineColour { juce::Colours::transparentBlack };
    juce::Image handleImage;
    float dragImagePosition = 0.0f;
};

/**
    The waveform of a sample with four markers set by dragging: start and end of the played
    range, start and end of the loop. Marker moves reach the listeners as proportions of the
    waveform's length, and the markers keep start <= end, loop start <= loop end and
    loop end <= end by pushing each other.
*/
class WaveformViewer : public juce::Component,
                       private juce::ChangeListener
{
public:
    static const juce::Colour COLOUR_WAVEFORM_BG, COLOUR_WAVEFORM_INACTIVE, COLOUR_PLAYHEAD_BORDER, COLOUR_PLAYHEAD_BG;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void waveformStartOffsetChanged (float proportion, int index) = 0;
        virtual void waveformEndOffsetChanged (float proportion, int index) = 0;
        virtual void waveformStartLoopChanged (float proportion, int index) = 0;
        virtual void waveformEndLoopChanged (float proportion, int index) = 0;
    };

    explicit WaveformViewer (juce::AudioFormatManager& formats);
    ~WaveformViewer() override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void setCurrentSample (const juce::AudioBuffer<float>& buffer, double sampleRate, int index, const juce::Colour& colour,
                           float start, float end, float loopStart, float loopEnd);
    void setStartOffsetProportion (float p)     { placeStartType (startMask, p); }
    void setStartLoopProportion (float p)       { placeStartType (loopStartMask, p); }
    void setEndOffsetProportion (float p);
    void setEndLoopProportion (float p);
    void setLoopMasksVisible (bool visible);
    void clear();

    void setEdgeLineColourFromHex (juce::uint32 argb);
    void setLoopLineColourFromHex (juce::uint32 argb);
    void setLoopLineThickness (int thickness);
    void setDrawDragImgs (bool draw);

    int getIndex() const noexcept               { return index; }
    WaveformMask& getStartMask() noexcept       { return startMask; }
    WaveformMask& getEndMask() noexcept         { return endMask; }
    WaveformMask& getLoopStartMask() noexcept   { return loopStartMask; }
    WaveformMask& getLoopEndMask() noexcept     { return loopEndMask; }
    bool hasSample() const                      { return thumbnail.getTotalLength() > 0.0; }

    /** Marker proportions kept while the width changes (zoom), without listener calls. */
    void setWidthKeepingMarkers (int width);

    void resized() override;
    void paint (juce::Graphics&) override;
    void childBoundsChanged (juce::Component*) override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void placeStartType (WaveformMask& mask, float p);
    void placeEndType (WaveformMask& mask, float p, int minimumX);
    template <typename Call> void tellListeners (Call call);

    juce::AudioThumbnailCache cache { 12 };
    juce::AudioThumbnail thumbnail;
    juce::Array<Listener*> listeners;
    int index = -1;
    WaveformMask startMask { juce::ResizableEdgeComponent::rightEdge, false };
    WaveformMask endMask { juce::ResizableEdgeComponent::leftEdge, false };
    WaveformMask loopStartMask { juce::ResizableEdgeComponent::rightEdge, true };
    WaveformMask loopEndMask { juce::ResizableEdgeComponent::leftEdge, true };
    juce::Colour waveformColour { 38, 221, 116 };
    bool notify = true;
};

/** The playhead's line: the border colour at the edges over a faint fill. */
class PlayheadIndicatorComponent : public juce::Component
{
public:
    explicit PlayheadIndicatorComponent (bool isVertical) : vertical (isVertical) { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics&) override;

private:
    bool vertical;
};

/** A one-pixel playhead line placed at a proportion of the width. */
class ScaledPlayhead : public juce::Component
{
public:
    ScaledPlayhead();
    void resized() override;
    void setPosition (float proportion);
    const PlayheadIndicatorComponent& getIndicator() const noexcept { return indicator; }

private:
    PlayheadIndicatorComponent indicator { true };
};

class WaveformViewerWithPlayhead : public WaveformViewer
{
public:
    explicit WaveformViewerWithPlayhead (juce::AudioFormatManager& formats);
    void resized() override;
    /** Negative: hidden. */
    void setPlayheadPosition (float proportion);
    const ScaledPlayhead& getPlayhead() const noexcept  { return playhead; }

private:
    ScaledPlayhead playhead;
};

/** A viewer in a horizontally scrolling viewport, for zooming. */
class WaveformViewerWithViewport : public juce::Component
{
public:
    explicit WaveformViewerWithViewport (WaveformViewer* viewer);
    ~WaveformViewerWithViewport() override;

    void resized() override;
    void setHorizontalZoomFactor (float zoom);
    void setWaveformHorizontalPositionInViewport (float proportion);

    WaveformViewer& getViewer() noexcept        { return *viewer; }
    juce::Viewport& getViewport() noexcept      { return viewport; }

private:
    juce::Viewport viewport;
    std::unique_ptr<WaveformViewer> viewer;
};
