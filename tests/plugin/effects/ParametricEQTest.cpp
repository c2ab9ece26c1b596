// The nine-band equaliser: every band type's measured response (impulse response and FFT)
// against its design at the usual rates, the Mute and Solo rules, the parameter layout and
// texts, its saved state, mono buffers, and the validator's checks.

#include <gtest/gtest.h>

#include "EffectTestSupport.h"
#include "plugin/effects/ParametricEQ.h"
#include "support/CountingAllocator.h"
#include "support/plugin/HostChecks.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ParametricEQTestFile
{

namespace
{
    // Filter indexes, 0 to 8 in parameter order. The four band shelves are filters 2 to 5, so 3 is
    // the second of them and stands in for its siblings.
    constexpr int highPass = 0, lowShelf = 1, bandShelf = 3, bandStop = 6, highShelf = 7, lowPass = 8;

    /** Sets a filter's control to a value in its units. */
    void setControl (ParametricEQ& eq, int filter, int slot, double value)
    {
        // A null control ends only this helper, because ASSERT returns from the function it is in.
        // The calling test is marked failed but carries on with the control unset.
        auto* control = eq.getFilterParameter (filter, slot);
        ASSERT_NE (control, nullptr);
        eq.setParameter (ParametricEQ::getParameterNumber (filter, slot), (float) control->getNormedValueFromValue (value));
    }

    // The slot is one of the negative switch slots, muteSlot or soloSlot. The value is exactly 1
    // or 0 because anything just below 1 is stored as off.
    void setSwitch (ParametricEQ& eq, int filter, int slot, bool on)
    {
        eq.setParameter (ParametricEQ::getParameterNumber (filter, slot), on ? 1.0f : 0.0f);
    }

    double decibels (std::complex<double> h)
    {
        // The floor of 1e-12 stops a perfect null from giving minus infinity. The lowest result is
        // therefore -240 dB.
        return 20.0 * std::log10 (std::max (std::abs (h), 1.0e-12));
    }

    /** The stereo impulse response of the equaliser, in host blocks. */
    juce::AudioBuffer<float> impulseResponse (ParametricEQ& eq, int length)
    {
        juce::AudioBuffer<float> audio (2, length);
        audio.clear();
        // A single 1 at sample 0 in silence makes the output the impulse response itself. The
        // filters must carry their state from one 512-sample block to the next for its tail to
        // come out right.
        audio.setSample (0, 0, 1.0f);
        audio.setSample (1, 0, 1.0f);
        kvtest::processInBlocks (eq, audio, 512);
        return audio;
    }

    struct BandCase
    {
        // Becomes part of the generated test name, so it may hold only letters, digits and
        // underscores.
        const char* label;
        int filter;
        std::vector<double> controls;       // in slot order, in the controls' units
    };

    // One setting for each kind of filter. The slot order is frequency, then slope or width, then
    // gain where there is one: { 150, 1, 9 } is a low shelf at 150 Hz with slope 1 and +9 dB, and
    // { 3000, 400 } a stop band from 2800 to 3200 Hz.
    std::vector<BandCase> bandCases()
    {
        return {
            { "HighPass",   highPass,  { 200.0 } },
            { "LowShelf",   lowShelf,  { 150.0, 1.0, 9.0 } },
            { "BandShelf",  bandShelf, { 1000.0, 1.5, -12.0 } },
            { "BandStop",   bandStop,  { 3000.0, 400.0 } },
            { "HighShelf",  highShelf, { 4000.0, 0.6, 7.5 } },
            { "LowPass",    lowPass,   { 2500.0 } },
        };
    }

    struct ResponseCase
    {
        BandCase band;
        double sampleRate;
    };

    // Crosses the six bands with three rates, giving 18 cases. Each case holds its own copy of the
    // band, so nothing refers back to the temporary list.
    std::vector<ResponseCase> responseCases()
    {
        std::vector<ResponseCase> cases;

        for (const auto& band : bandCases())
            for (const double rate : { 44100.0, 48000.0, 96000.0 })
                cases.push_back ({ band, rate });

        return cases;
    }

    class MeasuredResponse : public testing::TestWithParam<ResponseCase> {};
}

TEST_P (MeasuredResponse, TheImpulseResponsesSpectrumIsTheDesignsAtThePreparedRate)
{
    const auto& c = GetParam();
    ParametricEQ eq;

    // The controls are set before the effect is prepared. A change made while running glides to
    // its target, and an impulse at sample 0 would then meet a filter still on its way.
    for (int slot = 0; slot < (int) c.band.controls.size(); ++slot)
        setControl (eq, c.band.filter, slot, c.band.controls[(size_t) slot]);

    // Solo takes the other eight filters out, including the high pass and low pass that are active
    // by default. It also makes the band stop run, which starts out muted.
    setSwitch (eq, c.band.filter, ParametricEQ::soloSlot, true);
    kvtest::prepareEffect (eq, c.sampleRate, 512);

    constexpr int order = 15;
    // 32768 samples leave room for the response to die away, and they set the bin spacing: about
    // 1.46 Hz at 48 kHz and 2.93 Hz at 96 kHz.
    constexpr int size = 1 << order;
    const auto ir = impulseResponse (eq, size);

    for (int i = 0; i < size; ++i)
        ASSERT_EQ (ir.getSample (1, i), ir.getSample (0, i)) << "both channels run the same filter";

    // JUCE's frequency-only transform works in place and needs room for twice the FFT size, with
    // the input in the first half. It applies no scaling, so a unit impulse passed unchanged would
    // read 0 dB in every bin.
    std::vector<float> spectrum ((size_t) size * 2, 0.0f);
    std::copy (ir.getReadPointer (0), ir.getReadPointer (0) + size, spectrum.begin());
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (spectrum.data());

    // Counts the frequencies really checked, so that the skip below cannot empty the test
    // unnoticed. Of the 18 listed, 15 remain at 44.1 kHz, 16 at 48 kHz and all 18 at 96 kHz.
    int compared = 0;

    for (const double hz : { 30.0, 100.0, 150.0, 200.0, 400.0, 900.0, 1000.0, 1200.0, 2500.0, 2800.0, 3000.0, 3200.0,
                             4000.0, 8000.0, 15000.0, 20000.0, 30000.0, 40000.0 })
    {
        if (hz > 0.45 * c.sampleRate)
            continue;

        // The design is evaluated at the bin's own frequency, not the one asked for, or a steep
        // slope would show a false error. For 1000 Hz at 48 kHz the position 682.67 rounds to bin
        // 683, which lies at about 1000.49 Hz.
        const int bin = (int) std::lround (hz * size / c.sampleRate);
        const double binHz = bin * c.sampleRate / size;
        const double designed = decibels (eq.response (binHz));
        const double measured = 20.0 * std::log10 (std::max ((double) spectrum[(size_t) bin], 1.0e-12));

        // Deep in a stop band a tiny absolute error is many decibels, so there the measurement
        // only has to be low as well.
        if (designed > -50.0)
            EXPECT_NEAR (measured, designed, 0.05) << binHz << " Hz";
        else
            EXPECT_LT (measured, -45.0) << binHz << " Hz";

        ++compared;
    }

    EXPECT_GE (compared, 14);
}

INSTANTIATE_TEST_SUITE_P (ParametricEQ, MeasuredResponse, testing::ValuesIn (responseCases()),
                          [] (const auto& info)
                          {
                              return std::string (info.param.band.label) + "At" + std::to_string ((int) info.param.sampleRate);
                          });

TEST (ParametricEQ, EachDesignMeetsItsDefinitionAtEveryRate)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        ParametricEQ eq;
        eq.prepareToPlay (rate, 512);
        // Designs one filter directly from its controls, with no audio and regardless of Mute and
        // Solo, which is why the muted band stop can be examined too. The response takes cycles
        // per sample, hence hz / rate.
        const auto alone = [&] (int filter, double hz)
        {
            return Dsp::design (ParametricEQ::getKind (filter), eq.getDesignParams (filter, rate)).response (hz / rate);
        };

        setControl (eq, highPass, 0, 200.0);
        EXPECT_NEAR (decibels (alone (highPass, 200.0)), -3.0103, 0.001) << rate;
        // An octave below the corner the loss is 10 log10 (1 + 2^8), about 24.1 dB. The wider
        // tolerance leaves room for the bilinear transform's slight bending of the frequency
        // scale.
        EXPECT_NEAR (decibels (alone (highPass, 100.0)), -24.1, 0.2) << "fourth order: 24 dB an octave";

        setControl (eq, lowPass, 0, 2500.0);
        EXPECT_NEAR (decibels (alone (lowPass, 2500.0)), -3.0103, 0.001) << rate;
        EXPECT_NEAR (decibels (alone (lowPass, 10.0)), 0.0, 0.001);

        setControl (eq, bandShelf, 0, 1000.0);
        setControl (eq, bandShelf, 2, -12.0);
        EXPECT_NEAR (decibels (alone (bandShelf, 1000.0)), -12.0, 0.001) << rate;
        EXPECT_NEAR (decibels (alone (bandShelf, 20.0)), 0.0, 0.05);

        setControl (eq, lowShelf, 0, 150.0);
        setControl (eq, lowShelf, 2, 9.0);
        // A shelf reaches its full gain only far from its corner, so it is read at 1 Hz.
        EXPECT_NEAR (decibels (alone (lowShelf, 1.0)), 9.0, 0.01) << rate;
        EXPECT_NEAR (decibels (alone (lowShelf, 150.0)), 4.5, 0.01) << "half the gain at the corner";

        setControl (eq, highShelf, 0, 4000.0);
        setControl (eq, highShelf, 2, 7.5);
        EXPECT_NEAR (decibels (alone (highShelf, 4000.0)), 3.75, 0.01) << rate;
        EXPECT_NEAR (decibels (alone (highShelf, 10.0)), 0.0, 0.01);

        // The band stop's edges lie half its width either side of the centre; its notch lies
        // between them where the bilinear transform puts the analogue centre.
        setControl (eq, bandStop, 0, 3000.0);
        setControl (eq, bandStop, 1, 400.0);
        const auto warped = [rate] (double hz) { return std::tan (juce::MathConstants<double>::pi * hz / rate); };
        // The transform maps f to tan (pi f / rate), and the analogue centre is the geometric mean
        // of the two mapped edges. Mapped back at 48 kHz, it comes to about 2994 Hz rather than
        // 3000, so the nominal centre is only required to be below -50 dB.
        const double notch = rate / juce::MathConstants<double>::pi * std::atan (std::sqrt (warped (2800.0) * warped (3200.0)));
        EXPECT_LT (decibels (alone (bandStop, notch)), -100.0) << rate;
        EXPECT_LT (decibels (alone (bandStop, 3000.0)), -50.0) << rate;
        EXPECT_NEAR (decibels (alone (bandStop, 2800.0)), -3.0103, 0.001) << rate;
        EXPECT_NEAR (decibels (alone (bandStop, 3200.0)), -3.0103, 0.001) << rate;
        EXPECT_NEAR (decibels (alone (bandStop, 100.0)), 0.0, 0.01);
    }
}

TEST (ParametricEQ, AFreshEqualiserIsFlatWithTheBandStopMuted)
{
    ParametricEQ eq;
    // Nine filters with two switches each make 18, and the 22 controls bring the total to 40.
    EXPECT_EQ (eq.getNumParameters(), 40);
    EXPECT_EQ (eq.getName(), "Tarvo parametric EQ");

    // The response waits for a sample rate.
    for (const double hz : { 20.0, 1000.0, 15000.0 })
        EXPECT_EQ (eq.response (hz), std::complex<double> (1.0, 0.0));

    for (int f = 0; f < ParametricEQ::numFilters; ++f)
        EXPECT_EQ (eq.isFilterActive (f), f != bandStop) << f;

    EXPECT_EQ (eq.getParameterText (2), "10 Hz");
    EXPECT_EQ (eq.getParameterText (7), "0 dB");
    // The slope has no unit, so its text ends in the space that normally separates number and
    // unit. A switch, such as parameter 0, has no text at all.
    EXPECT_EQ (eq.getParameterText (6), "1 ");
    EXPECT_EQ (eq.getParameterText (39), "20000 Hz");
    EXPECT_EQ (eq.getParameterText (0), "");
    // Parameter 28 is the band stop's Mute: three parameters of the high pass and five for each of
    // the next five filters come before it.
    EXPECT_EQ (eq.getParameter (28), 1.0f);

    // Audio comes through all but unchanged: high pass at 10 Hz, low pass at 20 kHz.
    eq.prepareToPlay (44100.0, 512);
    EXPECT_NEAR (decibels (eq.response (1000.0)), 0.0, 0.01);
    auto tone = kvtest::makeNoise (2, 4096, 3, 0.0f);
    for (int i = 0; i < 4096; ++i)
        for (int ch = 0; ch < 2; ++ch)
            tone.setSample (ch, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 44100.0));
    // Processing overwrites the tone, so the input is kept for the comparison. Both levels are
    // taken over the second half, after the filters' start-up.
    const auto input = tone;
    kvtest::processInBlocks (eq, tone);
    EXPECT_NEAR (tone.getRMSLevel (0, 2048, 2048), input.getRMSLevel (0, 2048, 2048), 0.005);
}

TEST (ParametricEQ, TheParameterLayoutNamesAndIndexHelpersAgree)
{
    ParametricEQ eq;
    const char* expected[] = { "Mute", "Solo", "High pass", "Mute", "Solo", "Low shelf", "Slope", "Gain",
                               "Mute", "Solo", "Band shelf", "Width", "Gain" };

    for (int i = 0; i < 13; ++i)
        EXPECT_EQ (eq.getParameterName (i), expected[i]) << i;

    EXPECT_EQ (eq.getParameterName (30), "Band stop");
    EXPECT_EQ (eq.getParameterName (31), "Width");
    EXPECT_EQ (eq.getParameterName (39), "Low pass");
    EXPECT_EQ (eq.getParameterName (40), "");

    int controls = 0;

    for (int i = 0; i < 40; ++i)
    {
        // Neither start value is a valid result, so a call that returned true without writing its
        // outputs would fail the checks below.
        int filter = -1, slot = -9;
        ASSERT_TRUE (ParametricEQ::setFilterAndSlot (i, filter, slot)) << i;
        EXPECT_EQ (ParametricEQ::getParameterNumber (filter, slot), i);

        if (slot >= 0)
        {
            EXPECT_EQ (ParametricEQ::getFilterParameterNumber (i), controls);
            EXPECT_EQ (ParametricEQ::getFilterParameterNumber (filter, slot), controls);
            ++controls;
        }
        else
        {
            // For a switch the control number is the negative slot itself, so callers can tell
            // Mute from Solo without a second lookup.
            EXPECT_EQ (ParametricEQ::getFilterParameterNumber (i), slot);
        }
    }

    EXPECT_EQ (controls, ParametricEQ::numControls);
    // A slot the filter does not have gives -1, or null for the control object: the high and low
    // pass have one control each, the band stop two.
    EXPECT_EQ (ParametricEQ::getParameterNumber (0, 1), -1);
    EXPECT_EQ (ParametricEQ::getFilterParameterNumber (8, 1), -1);
    EXPECT_EQ (eq.getFilterParameter (6, 2), nullptr);

    // The host tells the six gains apart by their filters; every id is its own.
    juce::StringArray hostNames, ids;
    for (auto* p : eq.getParameters())
    {
        hostNames.add (p->getName (100));
        ids.add (dynamic_cast<juce::HostedAudioProcessorParameter*> (p)->getParameterID());
    }
    hostNames.removeDuplicates (false);
    ids.removeDuplicates (false);
    EXPECT_EQ (hostNames.size(), 40);
    EXPECT_EQ (ids.size(), 40);
    // Index 22 is the last of filter 4's five parameters, 18 to 22. The number in the name counts
    // band shelves from 1, and filter 2 is the first.
    EXPECT_EQ (eq.getParameters()[22]->getName (100), "Band shelf 3 Gain");

    // The mappings: logarithmic controls by the logarithm, linear ones straight.
    auto* lowShelfFrequency = eq.getFilterParameter (lowShelf, 0);
    // Halfway on a logarithmic control is the geometric mean of its ends: sqrt (20 * 2000) = 200
    // Hz. The gain runs straight from -20 to 20 dB, so 0.25 gives -10.
    EXPECT_NEAR (lowShelfFrequency->getValueFromNormed (0.5), 200.0, 1.0e-9);
    EXPECT_NEAR (lowShelfFrequency->getNormedValueFromValue (2000.0), 1.0, 1.0e-12);
    EXPECT_NEAR (eq.getFilterParameter (lowShelf, 2)->getValueFromNormed (0.25), -10.0, 1.0e-12);
}

TEST (ParametricEQ, OutOfRangeValuesAndSwitchesFollowTheRules)
{
    ParametricEQ eq;
    const int gainIndex = ParametricEQ::getParameterNumber (lowShelf, 2);
    eq.setParameter (gainIndex, 0.75f);
    eq.setParameter (gainIndex, 1.5f);
    eq.setParameter (gainIndex, -0.1f);
    // Values outside 0 to 1 are dropped rather than clamped, so the last valid one stands: -20 +
    // 0.75 * 40 = 10 dB.
    EXPECT_EQ (eq.getParameter (gainIndex), 0.75f);
    EXPECT_NEAR (eq.getFilterParameter (gainIndex), 10.0, 1.0e-9);

    // A switch counts as set for exactly 1 only.
    const int muteIndex = ParametricEQ::getParameterNumber (bandStop, ParametricEQ::muteSlot);
    eq.setParameter (muteIndex, 0.999f);
    EXPECT_EQ (eq.getParameter (muteIndex), 0.0f);
    EXPECT_TRUE (eq.isFilterActive (bandStop));

    // Two solos run exactly those two filters, whatever their mutes.
    setSwitch (eq, lowShelf, ParametricEQ::muteSlot, true);
    setSwitch (eq, lowShelf, ParametricEQ::soloSlot, true);
    setSwitch (eq, highShelf, ParametricEQ::soloSlot, true);

    for (int f = 0; f < ParametricEQ::numFilters; ++f)
        EXPECT_EQ (eq.isFilterActive (f), f == lowShelf || f == highShelf) << f;

    eq.prepareToPlay (48000.0, 256);
    const auto product = Dsp::design (ParametricEQ::getKind (lowShelf), eq.getDesignParams (lowShelf, 48000.0)).response (0.01)
                       * Dsp::design (ParametricEQ::getKind (highShelf), eq.getDesignParams (highShelf, 48000.0)).response (0.01);
    // The filters run in series, so their responses multiply, and 480 Hz at 48 kHz is the 0.01
    // used above. Subtracting complex values compares phase as well as level.
    EXPECT_NEAR (std::abs (eq.response (480.0) - product), 0.0, 1.0e-12);

    // Clearing both solos returns to the mute rule.
    setSwitch (eq, lowShelf, ParametricEQ::soloSlot, false);
    EXPECT_TRUE (eq.isFilterActive (highShelf));
    // The high pass is not muted, but one remaining solo is enough to keep it out.
    EXPECT_FALSE (eq.isFilterActive (0));
    setSwitch (eq, highShelf, ParametricEQ::soloSlot, false);

    // The low shelf's Mute outlived its solo. The band stop now runs because the 0.999 above
    // cleared its default Mute.
    for (int f = 0; f < ParametricEQ::numFilters; ++f)
        EXPECT_EQ (eq.isFilterActive (f), f != lowShelf) << f;
}

namespace
{
    struct ParameterCounter : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override    { indexes.push_back (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override         {}

        std::vector<int> indexes;
    };
}

TEST (ParametricEQ, TheSavedStateRoundTripsAndAMissingValueCountsAsZero)
{
    ParametricEQ eq;
    setControl (eq, bandShelf, 0, 2500.0);
    setControl (eq, highShelf, 2, -4.0);
    setSwitch (eq, highPass, ParametricEQ::muteSlot, true);
    setSwitch (eq, lowShelf, ParametricEQ::soloSlot, true);

    const auto xml = kvtest::savedState (eq);
    ASSERT_NE (xml, nullptr);
    // The tag is the effect's name without its spaces, plus "-Settings". Renaming the effect would
    // change the tag and with it which saved states are recognised.
    EXPECT_EQ (xml->getTagName(), "TarvoparametricEQ-Settings");
    EXPECT_EQ (xml->getNumAttributes(), 40);
    EXPECT_EQ (xml->getDoubleAttribute ("Parameter0"), 1.0);
    EXPECT_EQ (xml->getDoubleAttribute ("Parameter28"), 1.0);

    ParametricEQ restored;
    ParameterCounter counter;
    restored.addListener (&counter);
    kvtest::loadState (restored, *xml);

    for (int i = 0; i < 40; ++i)
        EXPECT_EQ (restored.getParameter (i), eq.getParameter (i)) << i;

    // Loading reports one change, for the last parameter, instead of forty.
    EXPECT_EQ (counter.indexes, std::vector<int> { 39 }) << "the listeners hear of the new state once";

    // Without Parameter39 the low pass goes to its lowest setting, and listeners still hear.
    auto partial = *xml;
    partial.removeAttribute ("Parameter39");
    // Text that is not a number reads as 0, the same as a missing attribute.
    partial.setAttribute ("Parameter5", "rubbish");
    counter.indexes.clear();
    kvtest::loadState (restored, partial);
    EXPECT_NEAR (restored.getFilterParameter (39), 200.0, 1.0e-9);
    EXPECT_EQ (restored.getParameter (5), 0.0f);
    EXPECT_EQ (counter.indexes, std::vector<int> { 39 });

    // Another effect's state, or bytes that are no state, change nothing.
    juce::XmlElement other ("Delay-Settings");
    other.setAttribute ("Parameter39", 0.5);
    // The attribute name is valid here, so only the tag can cause the refusal.
    kvtest::loadState (restored, other);
    restored.setStateInformation ("garbage", 7);
    EXPECT_NEAR (restored.getFilterParameter (39), 200.0, 1.0e-9);
    // The counter is declared after the equaliser and destroyed before it, so it has to be
    // detached first.
    restored.removeListener (&counter);
}

TEST (ParametricEQ, AMonoBufferIsFilteredAsTheFirstChannelOfAStereoOne)
{
    ParametricEQ eq, reference;

    for (auto* e : { &eq, &reference })
    {
        setControl (*e, lowPass, 0, 1500.0);
        setControl (*e, bandShelf, 2, 6.0);
        kvtest::prepareEffect (*e, 44100.0, 256, 1, 1);
    }

    auto stereo = kvtest::makeNoise (2, 4096, 11);
    // Copied before any processing, since the stereo buffer is filtered in place. Both equalisers
    // get the same settings and preparation, so the samples can be compared exactly.
    std::vector<float> mono (stereo.getReadPointer (0), stereo.getReadPointer (0) + 4096);

    // The buffer holds one channel pointer only: a read of a second channel would not find one.
    float* channels[] = { mono.data() };
    juce::AudioBuffer<float> monoBuffer (channels, 1, 4096);
    kvtest::processInBlocks (eq, monoBuffer, 256);
    kvtest::processInBlocks (reference, stereo, 256);

    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (mono[(size_t) i], stereo.getSample (0, i)) << i;
}

TEST (ParametricEQ, SettingsGlideAndProcessingAllocatesNothing)
{
    ParametricEQ eq;
    kvtest::prepareEffect (eq, 48000.0, 128);

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    std::vector<float> levels;
    // Room for all 64 levels is taken before counting starts, so push_back cannot allocate inside
    // the loop. Setting controls and switches falls within the counted stretch too.
    levels.reserve (64);
    kvtest::AllocationCounter counter;

    for (int block = 0; block < 64; ++block)
    {
        for (int i = 0; i < 128; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 5000.0 * (block * 128 + i) / 48000.0));

        // The low pass drops below the tone at block 8: it fades out over 2048 samples.
        if (block == 8)
            setControl (eq, lowPass, 0, 200.0);

        if (block == 30)
            setSwitch (eq, highShelf, ParametricEQ::soloSlot, true);

        if (block == 40)
            setSwitch (eq, highShelf, ParametricEQ::soloSlot, false);

        eq.processBlock (buffer, midi);
        levels.push_back (buffer.getRMSLevel (0, 0, 128));
    }

    EXPECT_EQ (counter.count(), 0u);
    // A sine of amplitude 0.5 has an RMS level of 0.5 / sqrt (2) = 0.3536. The glide starts at
    // block 8 and lasts 16 blocks of 128 samples, so block 9 is early in it and block 26 past its
    // end.
    EXPECT_NEAR (levels[7], 0.3536f, 0.01f);
    EXPECT_GT (levels[9], 0.05f) << "no jump to the new setting";
    EXPECT_LT (levels[26], 0.01f) << "arrived after the glide";
    EXPECT_GT (levels[35], 0.3f) << "the soloed high shelf alone";
    // With the solo cleared at block 40 the low pass at 200 Hz is back in the path and removes the
    // tone again.
    EXPECT_LT (levels[60], 0.01f);
}

TEST (ParametricEQ, DescribesItselfAsTheBuiltInEqualiserAndPassesTheValidatorsChecks)
{
    // The name given here differs from the one getName returns, and only the latter shapes the
    // saved state's tag. JUCE identifies a plug-in by its format, name, file or identifier and
    // unique id, so changing one of those breaks stored references.
    const auto d = ParametricEQ::getPluginDescription();
    EXPECT_EQ (d.name, "Parametric EQ");
    EXPECT_EQ (d.descriptiveName, "Standard Tarvo eq bank fx");
    EXPECT_EQ (d.fileOrIdentifier, "IntParametricEQ");
    EXPECT_EQ (d.uniqueId, 12);
    EXPECT_EQ (d.version, "V1");
    EXPECT_EQ (d.pluginFormatName, "BuiltIn");

    // Declared before the checks so that JUCE's message system exists before an editor is opened
    // and until the checks are destroyed.
    const juce::ScopedJuceInitialiser_GUI framework;
    kvtest::HostCheckOptions options;
    options.isInstrument = false;
    options.repetitions = 3;
    options.settleMs = 20;
    kvtest::HostChecks checks ([] { return std::make_unique<ParametricEQ>(); }, options);
    checks.prepareAtEveryRateAndBlockSize();
    checks.automateEveryParameter();
    checks.stateRoundTrip();
    checks.parameterChangesFromAnotherThread();
    checks.openAndCloseEditor();
}

} // namespace ParametricEQTestFile
