#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A level meter's model: peaks reported by whoever measures the signal become a displayed
    level that rises at once and falls by 10 % a tick, with a peak hold that stays 500 ms before
    it falls the same way. It ticks every 33 ms on the message thread.
*/
class AbstractMeter : public juce::Timer
{
public:
    AbstractMeter();
    ~AbstractMeter() override;

    /** Keeps the largest peak until the next tick. */
    void setPeak (float p) noexcept             { if (p > peak) peak = p; }

    /** 0..9; other values are ignored. */
    void setMode (unsigned m) noexcept          { if (m <= 9) mode = m; }
    unsigned getMode() const noexcept           { return mode; }

    float getLevel() const noexcept             { return level; }
    float getHoldLevel() const noexcept         { return holdLevel; }

    void timerCallback() override;

    /** Striped bars instead of solid ones, for every meter of the process. */
    static bool mDisplayBars;

    static constexpr int tickMs = 33;
    static constexpr int holdMs = 500;

private:
    float peak = 0.0f, level = 0.0f;
    float decay = 0.9f, mix = 0.1f;
    float holdLevel = 0.0f;
    int holdTimeLeft = 0;
    unsigned mode = 0;
};

/**
    Draws one AbstractMeter as a bar on a logarithmic-like scale, polling it every 40 ms and
    repainting only when a pixel position changed. A name beginning with "Horizontal" makes a
    horizontal meter; any other a vertical one, lit from the bottom.
*/
class MeterComponent : public juce::Component,
                       private juce::Timer
{
public:
    static const juce::Colour COLOUR_VERTICAL_METER_BG;
    static const juce::Colour COLOUR_HORIZONTAL_METER_BG;
    static const juce::Colour COLOUR_HORIZONTAL_METER_LEFT;
    static const juce::Colour COLOUR_HORIZONTAL_METER_RIGHT;
    static const juce::Colour COLOUR_HORIZONTAL_HOLD_BAR;

    MeterComponent();
    ~MeterComponent() override;

    /** The model shown (null: an empty meter). It must outlive the binding. */
    void setMeter (AbstractMeter* meter);

    /** The unlit pixels from the loud end for a value 0..1 over a length. */
    static int positionFor (float value, int length);

    void calculatePixelToDraw();
    int getLevelPosition() const noexcept       { return levelPosition; }
    int getHoldPosition() const noexcept        { return holdPosition; }
    bool isHorizontal() const                   { return getName().startsWith ("Horizontal"); }

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void timerCallback() override;

    AbstractMeter* meter = nullptr;
    juce::Image background, foreground;
    int levelPosition = 0, holdPosition = 0;
    int previousLevelPosition = -1, previousHoldPosition = -1;
    bool displayBars = false;
};
