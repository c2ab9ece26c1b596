#pragma once

// The sampler editor's rotary controls: three knobs with a glowing value arc in an accent
// colour (red while the knob's parameter is modulated) and the three-position selector of the
// filter mode. The editor answers the knobs' routing and portamento questions through the
// adapters declared here.

#include "plugin/ui/kit/AppLookAndFeel.h"

/** The editor's answer about one slider: whether a modulation source drives its parameter. */
template <typename Skin>
class VirorovRoutingAdapterOf
{
public:
    virtual ~VirorovRoutingAdapterOf() = default;
    virtual bool isRouted (juce::Slider*) const = 0;
};

/** As above, and whether portamento borrows the slider (it is then drawn as routed). */
template <typename Skin>
class VirorovColoringAdapterOf
{
public:
    virtual ~VirorovColoringAdapterOf() = default;
    virtual bool isRouted (juce::Slider*) const = 0;
    virtual bool isPortamentoOn (juce::Slider*) const = 0;
};

/** A skin whose value arc can be switched off (the knobs of an inactive section). */
class VirorovGlowingKnobBase : public AppLookAndFeel
{
public:
    /** The pictures and colours of one kind of knob. */
    struct Look
    {
        juce::uint32 fillColour, trackColour;
        const char* rotatorImage;
        const char* staticImage;
    };

    VirorovGlowingKnobBase (juce::uint32 accent, const Look& look);

    /** Set: the value arc is not drawn (the small and filter-mix knobs still draw it while
        their adapter reports portamento on). */
    bool hideValueArc = false;

    juce::uint32 getAccentColour() const noexcept  { return accentColour; }

    /** The colour the value arc takes: routed red or the accent. */
    juce::Colour arcColour (bool routed) const;

protected:
    /** Draws the arc or pie path (already built in slider coordinates) through the glow. */
    void drawGlowing (juce::Graphics&, const juce::Slider&, const std::function<void (juce::Graphics&)>& draw, bool routed);

    const juce::uint32 accentColour;
    juce::Image rotatorImage, staticImage;
    juce::GlowEffect normalGlow, routedGlow;
};

/** The round knob of the filter's mix: a thin ring track and a value pie. */
class VirorovFilterMixLookAndFeel : public VirorovGlowingKnobBase
{
public:
    using ColoringAdapter = VirorovColoringAdapterOf<VirorovFilterMixLookAndFeel>;

    explicit VirorovFilterMixLookAndFeel (juce::uint32 accent);

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    ColoringAdapter* adapter = nullptr;
};

/** Small and large knobs share the track and arc geometry. */
class VirorovArcKnobBase : public VirorovGlowingKnobBase
{
public:
    using VirorovGlowingKnobBase::VirorovGlowingKnobBase;

    void setThickness (float valueArcThickness, float trackThickness);
    float getValueArcThickness() const noexcept     { return valueArcThickness; }
    float getTrackThickness() const noexcept        { return trackThickness; }

    /** The ellipse the track and the value arc run on, for a knob square of that width. */
    juce::Rectangle<float> arcBounds (int x, int y, int width) const;

protected:
    void drawTrack (juce::Graphics&, int x, int y, int width, float start, float end);
    void drawGlowingTrack (juce::Graphics&, juce::Slider&, int x, int y, int width, float start, float angle, bool routed);

    float valueArcThickness = 2.0f, trackThickness = 4.0f;
};

class VirorovSmallKnobLookAndFeel : public VirorovArcKnobBase
{
public:
    using ColoringAdapter = VirorovColoringAdapterOf<VirorovSmallKnobLookAndFeel>;

    explicit VirorovSmallKnobLookAndFeel (juce::uint32 accent);

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    ColoringAdapter* adapter = nullptr;
};

class VirorovLargeKnobLookAndFeel : public VirorovArcKnobBase
{
public:
    using RoutingAdapter = VirorovRoutingAdapterOf<VirorovLargeKnobLookAndFeel>;

    explicit VirorovLargeKnobLookAndFeel (juce::uint32 accent);

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    RoutingAdapter* adapter = nullptr;
};

/** A rotary slider drawn as a lever in one of three positions (thirds of the range). */
class Virorov3WayToggleLookAndFeel : public juce::LookAndFeel_V2
{
public:
    Virorov3WayToggleLookAndFeel();

    /** 0 left, 1 up, 2 right for a value of the range. */
    static int positionFor (double value, double minimum, double maximum);

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    juce::Image leftImage, upImage, rightImage;
};
