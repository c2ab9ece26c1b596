/*
 * Puts an audio plug-in through what a host does to it and reports deviations as test failures:
 * creation and release, preparation, notes, automation, saved states, the editor and parameter
 * changes during playback. Each check gets its own instances from the factory, so no check depends
 * on another having run. Audio goes through BlockPlayer, which gathers peak, finiteness and
 * allocations, while settle leaves time between steps for work a plug-in puts off. The functions
 * at the end wrap and unwrap the state of a VST3 host and make a factory for a VST3 bundle.
 */
#include "support/plugin/HostChecks.h"

#include "support/CountingAllocator.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace kvtest
{
    namespace
    {
        /** Plays an instance block by block from buffers made before the first block, and keeps
            what a validator looks at: the peak, whether every sample was finite, and the heap
            allocations made inside processBlock. */
        class BlockPlayer
        {
        public:
            // processBlock uses one buffer for input and output, so it needs the larger channel
            // count of the two: no inputs and two outputs give 2. The initialiser of buffer reads
            // channels, so channels must stay declared before it.
            BlockPlayer (juce::AudioPluginInstance& p, int maxBlock, bool instrument)
                : plugin (p),
                  channels (juce::jmax (1, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels())),
                  buffer (channels, juce::jmax (1, maxBlock)),
                  isInstrument (instrument)
            {
                // Room reserved here means that adding a note to a block does not have to grow the
                // event list.
                midi.ensureSize (4096);
            }

            /** One block of n samples; a note number >= 0 starts (or ends) that note at its
                first sample. Counted blocks add their allocations to the total. */
            void play (int n, bool counted, int noteOn = -1, int noteOff = -1)
            {
                // The view below points into buffer, so a larger n would reach past its samples.
                jassert (n <= buffer.getNumSamples());
                midi.clear();

                if (noteOn >= 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, noteOn, (juce::uint8) 100), 0);

                if (noteOff >= 0)
                    midi.addEvent (juce::MidiMessage::noteOff (1, noteOff), 0);

                // The view owns no samples; it shows the plug-in exactly n of them from buffer.
                // Clearing it matters because the previous block's output is still there and would
                // be fed back as input.
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), channels, n);
                view.clear();

                // An effect needs something to work on, so its inputs get a sine at half level.
                // phase is a member so that the wave goes on across blocks without a jump. Its
                // step assumes 44100 Hz; at 96000 Hz the tone comes out at about 958 Hz.
                if (! isInstrument)
                    for (int i = 0; i < n; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / 44100.0)
                        for (int c = 0; c < plugin.getTotalNumInputChannels(); ++c)
                            view.setSample (c, i, (float) (0.5 * std::sin (phase)));

                {
                    // The lock is taken before the counter starts, so the count covers
                    // processBlock alone. The counter sees only the calling thread, which must
                    // therefore be the one that runs the block.
                    const juce::ScopedLock sl (plugin.getCallbackLock());
                    AllocationCounter counter;
                    plugin.processBlock (view, midi);

                    if (counted)
                        allocations += counter.count();
                }

                for (int c = 0; c < plugin.getTotalNumOutputChannels(); ++c)
                {
                    const auto* data = view.getReadPointer (c);

                    for (int i = 0; i < n; ++i)
                    {
                        // A non-finite sample is kept out of the peak, where a comparison with NaN
                        // would give a meaningless result.
                        if (! std::isfinite (data[i]))
                            finite = false;
                        else
                            peak = juce::jmax (peak, std::abs (data[i]));
                    }
                }
            }

            /** Plays numSamples in blocks of the given size (the last one shorter). */
            void playFor (int numSamples, int block, bool counted)
            {
                // Example: 11025 samples in blocks of 512 are 21 full blocks and a last one of
                // 273. block must be positive, or the loop would not advance.
                for (int done = 0; done < numSamples; done += block)
                    play (juce::jmin (block, numSamples - done), counted);
            }

            // Leaves finite and allocations alone: these gather over the player's whole life, so a
            // check can measure several peaks and still judge the rest once at its end.
            void resetPeak()                { peak = 0.0f; }

            juce::AudioPluginInstance& plugin;
            const int channels;
            juce::AudioBuffer<float> buffer;
            juce::MidiBuffer midi;
            const bool isInstrument;
            double phase = 0.0;
            float peak = 0.0f;
            bool finite = true;
            size_t allocations = 0;
        };

        void prepare (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize)
        {
            // Stores the rate and block size in the processor first, so that a plug-in asking for
            // them inside prepareToPlay gets the new values.
            plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
            plugin.prepareToPlay (sampleRate, blockSize);
        }

        juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
        {
            juce::MemoryBlock state;
            plugin.getStateInformation (state);
            return state;
        }

        /** The state as text for a failure message: its XML when it is the framework's XML
            block, else its size. */
        juce::String describe (const juce::MemoryBlock& state)
        {
            // getXmlFromBinary returns null for data that lacks the framework's header, which
            // leads to the size text below. The cut at 4000 characters keeps a large state from
            // flooding the message.
            if (auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
                return xml->toString().substring (0, 4000);

            return juce::String ((int) state.getSize()) + " bytes";
        }

        /** The value moved onto the parameter's nearest step (a switch is off or on), so that
            a restored instance can hold it exactly. */
        float onStep (const juce::AudioProcessorParameter& parameter, float value)
        {
            // Example: five steps allow 0, 0.25, 0.5, 0.75 and 1, so 0.6 becomes round (2.4) / 4 =
            // 0.5. A count at or above the framework's default stands for a continuous parameter,
            // whose value passes unchanged.
            const auto steps = parameter.getNumSteps();

            if (parameter.isBoolean() || steps == 2)
                return value < 0.5f ? 0.0f : 1.0f;

            if (parameter.isDiscrete() && steps > 2 && steps < juce::AudioProcessor::getDefaultNumParameterSteps())
                return std::round (value * (float) (steps - 1)) / (float) (steps - 1);

            return value;
        }

        /** Every automatable parameter at a random value on its steps. */
        void setRandomValues (juce::AudioPluginInstance& plugin, juce::int64 seed)
        {
            // The same seed and parameter list give the same values, so a failure can be repeated.
            // Meta parameters are left out because setting one may move others that already have
            // their value.
            juce::Random random (seed);

            for (auto* parameter : plugin.getParameters())
                if (parameter->isAutomatable() && ! parameter->isMetaParameter())
                    parameter->setValue (onStep (*parameter, random.nextFloat()));
        }

        const int noteA = 60, noteB = 64, noteC = 67;
    }

    HostChecks::HostChecks (PluginFactory f, HostCheckOptions o) : factory (std::move (f)), options (std::move (o)) {}

    void HostChecks::settle() const
    {
        // Called after loading, preparing or restoring, since a plug-in may finish such work only
        // after the call has returned.
        pumpFor (options.settleMs);
    }

    // Loads before the first preparation and settles after each of the two. A caller has to check
    // for null before using the result; the failure is already recorded then.
    std::unique_ptr<juce::AudioPluginInstance> HostChecks::makePrepared (double sampleRate, int blockSize)
    {
        auto plugin = factory();

        if (plugin == nullptr)
        {
            ADD_FAILURE() << "the factory made no instance";
            return nullptr;
        }

        if (options.load)
        {
            options.load (*plugin);
            settle();
        }

        prepare (*plugin, sampleRate, blockSize);
        settle();
        return plugin;
    }

    //==============================================================================
    void HostChecks::createAndReleaseRepeatedly()
    {
        for (int i = 0; i < options.repetitions; ++i)
        {
            SCOPED_TRACE ("instance " + std::to_string (i));

            // The three cases take turns: seven repetitions run the first case three times and the
            // others twice, and fewer than three leave a case out.
            switch (i % 3)
            {
                case 0:
                {
                    // Made and gone without ever being prepared.
                    auto plugin = factory();
                    ASSERT_NE (plugin, nullptr);
                    break;
                }

                case 1:
                {
                    auto plugin = makePrepared();
                    ASSERT_NE (plugin, nullptr);
                    BlockPlayer player (*plugin, 512, options.isInstrument);
                    player.play (512, false, noteA);
                    player.playFor (2048, 512, false);
                    EXPECT_TRUE (player.finite);
                    // noteA has not been ended, so the resources are released while a voice may
                    // still sound.
                    plugin->releaseResources();
                    break;
                }

                default:
                {
                    // Two alive at once, released in the order they were made.
                    auto first = makePrepared (48000.0, 256);
                    auto second = makePrepared (48000.0, 256);
                    ASSERT_NE (first, nullptr);
                    ASSERT_NE (second, nullptr);
                    BlockPlayer a (*first, 256, options.isInstrument), b (*second, 256, options.isInstrument);
                    a.play (256, false, noteA);
                    b.play (256, false, noteB);
                    a.playFor (1024, 256, false);
                    b.playFor (1024, 256, false);
                    EXPECT_TRUE (a.finite && b.finite);
                    // The second instance has to keep playing once the first is gone, which would
                    // fail if the two shared data that the first one frees. Player a still refers
                    // to the deleted plug-in and must not play again.
                    first.reset();
                    b.playFor (1024, 256, false);
                    EXPECT_TRUE (b.finite);
                    break;
                }
            }

            pumpFor (10);
        }
    }

    void HostChecks::prepareAtEveryRateAndBlockSize()
    {
        // One instance goes through all twelve combinations, so anything left over from an earlier
        // rate or block size can show up in a later one. The loop does the preparing, which is why
        // makePrepared is not used.
        auto plugin = factory();
        ASSERT_NE (plugin, nullptr);

        if (options.load)
        {
            options.load (*plugin);
            settle();
        }

        for (const double rate : { 44100.0, 48000.0, 96000.0 })
        {
            for (const int block : { 1, 64, 512, 4096 })
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (block));

                prepare (*plugin, rate, block);
                settle();

                // A new player for each combination, because its buffer has to hold this block
                // size and its peak, finite flag and total should speak for this combination
                // alone.
                BlockPlayer player (*plugin, block, options.isInstrument);

                // The first block starts a chord and may warm up lazily made parts; every later
                // block is counted.
                player.play (block, false, noteA);
                player.play (block, false, noteB);
                // The length is a time, so that every block size gets the same stretch of sound:
                // at 44100 Hz it is 5292 samples, which is 5292 blocks of 1 or two blocks of up to
                // 4096.
                player.playFor ((int) (rate * 0.12), block, true);
                EXPECT_TRUE (player.finite);
                EXPECT_GT (player.peak, 1.0e-3f) << "silent";

                // Hosts may hand any block up to the prepared size.
                player.resetPeak();
                // A block of 64 gives 32, 63, 1, 21 and 48, so the size changes with every call. A
                // block of 1 gives zeros apart from the 1, and the test for n > 0 skips those.
                const int shorter[] = { block / 2, block - 1, 1, block / 3, (block * 3) / 4 };

                for (int round = 0; round < 8; ++round)
                    for (const int n : shorter)
                        if (n > 0)
                            player.play (n, true);

                EXPECT_TRUE (player.finite);

                if (options.countAllocations)
                    EXPECT_EQ (player.allocations, 0u) << "allocations in processBlock";

                // Both notes end before the release, so the next combination does not begin with
                // them held. The length is capped by block because the player's buffer is no
                // longer than that.
                player.play (juce::jmin (block, 64), false, -1, noteA);
                player.play (juce::jmin (block, 64), false, -1, noteB);
                plugin->releaseResources();
            }
        }
    }

    void HostChecks::rendersNotes()
    {
        auto plugin = makePrepared (44100.0, 512);
        ASSERT_NE (plugin, nullptr);
        BlockPlayer player (*plugin, 512, options.isInstrument);

        // Nothing played yet: nothing heard. The first block is not counted: a host (the
        // framework's VST3 hosting among them) sizes its own lists there.
        player.play (512, false);
        player.playFor (44100 / 4, 512, true);
        EXPECT_TRUE (player.finite);

        // An effect is already being fed the test sine here, so only an instrument can be expected
        // to be silent.
        if (options.isInstrument)
            EXPECT_LT (player.peak, 1.0e-4f) << "sound before any note";

        player.resetPeak();
        // The block with the first note is not counted, which leaves room for one-time set-up at
        // that point; the notes after it have to start without allocating.
        player.play (512, false, noteA);
        player.play (512, true, noteB);
        player.play (512, true, noteC);
        player.playFor (44100 / 2, 512, true);
        EXPECT_TRUE (player.finite);
        EXPECT_GT (player.peak, 1.0e-2f) << "silent while notes sound";

        player.play (512, true, -1, noteA);
        player.play (512, true, -1, noteB);
        player.play (512, true, -1, noteC);

        if (options.isInstrument)
        {
            // Every note has ended: long after, the instrument is quiet again.
            player.playFor (44100 * 6, 512, true);
            // Resetting after the six seconds keeps the release tails out of the measurement, so
            // the limit applies only to the quarter second that follows.
            player.resetPeak();
            player.playFor (44100 / 4, 512, true);
            EXPECT_LT (player.peak, 1.0e-3f) << "notes still sounding long after their end";
        }

        EXPECT_TRUE (player.finite);

        if (options.countAllocations)
            EXPECT_EQ (player.allocations, 0u) << "allocations in processBlock";
    }

    void HostChecks::automateEveryParameter()
    {
        auto plugin = makePrepared (44100.0, 64);
        ASSERT_NE (plugin, nullptr);
        BlockPlayer player (*plugin, 64, options.isInstrument);
        player.play (64, false, noteA);
        player.playFor (4096, 64, false);

        const auto& parameters = plugin->getParameters();
        EXPECT_FALSE (parameters.isEmpty()) << "no host parameters";

        constexpr int steps = 8;

        // Unlike setRandomValues, this goes through meta parameters and those not marked
        // automatable too, and does not move the values onto steps.
        for (auto* parameter : parameters)
        {
            SCOPED_TRACE (parameter->getName (64).toStdString());
            const auto initial = parameter->getValue();

            // Up over the whole range and down again, a block at each value.
            for (int s = 0; s <= 2 * steps; ++s)
            {
                // With steps at 8 there are 17 values: s = 2 gives 0.25, s = 8 gives 1, s = 12
                // gives (16 - 12) / 8 = 0.5 and s = 16 is back at 0.
                const auto value = (float) (s <= steps ? s : 2 * steps - s) / (float) steps;
                parameter->setValue (value);
                // What setValue itself allocates is not counted, since it runs outside the block;
                // what the change causes inside processBlock is.
                player.play (64, true);
                EXPECT_TRUE (std::isfinite (parameter->getValue()));
                EXPECT_FALSE (parameter->getText (parameter->getValue(), 32).length() > 1024);
            }

            // Going back to the start value keeps one parameter's extreme, such as a level of
            // zero, from masking the effect of the next.
            parameter->setValue (initial);
            player.play (64, true);
        }

        EXPECT_TRUE (player.finite);

        if (options.countAllocations)
            EXPECT_EQ (player.allocations, 0u) << "allocations in processBlock";

        player.play (64, false, -1, noteA);
    }

    void HostChecks::stateRoundTrip()
    {
        auto original = makePrepared (44100.0, 512);
        ASSERT_NE (original, nullptr);

        // Every parameter away from where a fresh instance has it.
        const auto& parameters = original->getParameters();

        for (int i = 0; i < parameters.size(); ++i)
        {
            auto* parameter = parameters.getUnchecked (i);

            // Before onStep the values run 0.37, 0.988, 0.606 and so on (0.37 + 2 * 0.618 = 1.606,
            // less 1). Neighbours lie far apart, so continuous parameters restored in the wrong
            // order would be noticed.
            if (parameter->isAutomatable() && ! parameter->isMetaParameter())
                parameter->setValue (onStep (*parameter, std::fmod (0.37f + 0.618f * (float) i, 1.0f)));
        }

        // The values reach the audio side with the next blocks, as automation does.
        BlockPlayer player (*original, 512, options.isInstrument);
        player.playFor (4096, 512, false);
        settle();

        const auto saved = stateOf (*original);
        ASSERT_GT (saved.getSize(), 0u);

        auto restored = restoredFrom (saved);
        ASSERT_NE (restored, nullptr);

        // A state loads asynchronously in some plug-ins: give it a while to arrive.
        juce::MemoryBlock again;
        // The comparison is byte for byte, so a plug-in has to write equal contents in the same
        // order each time. again keeps the last state read for the failure message.
        pumpUntil ([&] { again = stateOf (*restored); return again == saved; }, 3000);

        EXPECT_TRUE (again == saved) << "saved:\n" << describe (saved) << "\nrestored:\n" << describe (again);

        const auto& restoredParameters = restored->getParameters();
        // The loop pairs parameters by position and reads them without a range check, so the
        // counts have to agree first.
        ASSERT_EQ (restoredParameters.size(), parameters.size());

        for (int i = 0; i < parameters.size(); ++i)
            EXPECT_NEAR (restoredParameters.getUnchecked (i)->getValue(), parameters.getUnchecked (i)->getValue(), 1.0e-5f)
                << parameters.getUnchecked (i)->getName (64);

        // A damaged state changes nothing and breaks nothing.
        const char junk[] = "not a state at all";
        // After this the instance only has to go on playing finite samples; its parameter values
        // are not compared again.
        restored->setStateInformation (junk, (int) sizeof (junk));
        settle();
        BlockPlayer after (*restored, 512, options.isInstrument);
        after.play (512, false, noteA);
        after.playFor (8192, 512, false);
        EXPECT_TRUE (after.finite);
    }

    std::unique_ptr<juce::AudioPluginInstance> HostChecks::restoredFrom (const juce::MemoryBlock& state)
    {
        // The state goes in before the first preparation, and options.load is not called, so the
        // sound has to come from the state itself. Returns null when the factory makes nothing,
        // which callers check.
        auto restored = factory();

        if (restored != nullptr)
        {
            restored->setStateInformation (state.getData(), (int) state.getSize());
            settle();
            prepare (*restored, 44100.0, 512);
            settle();
        }

        return restored;
    }

    void HostChecks::stateRoundTripWithDefaultSound()
    {
        // Each seed gets its own pair of instances; with no seeds in the options, nothing is made
        // or compared.
        for (const auto seed : options.randomSeeds)
        {
            SCOPED_TRACE ("seed " + std::to_string (seed));

            // No load: the instance plays what it plays when a host first inserts it.
            auto original = factory();
            ASSERT_NE (original, nullptr);
            prepare (*original, 44100.0, 512);
            settle();

            setRandomValues (*original, seed);
            const auto& parameters = original->getParameters();

            BlockPlayer player (*original, 512, options.isInstrument);
            player.playFor (4096, 512, false);
            settle();

            const auto saved = stateOf (*original);
            ASSERT_GT (saved.getSize(), 0u);

            auto restored = restoredFrom (saved);
            ASSERT_NE (restored, nullptr);

            // The values are compared before the wait for equal bytes below, so they have to be in
            // place once restoredFrom has settled, whereas stateRoundTrip waits first.
            const auto& restoredParameters = restored->getParameters();
            ASSERT_EQ (restoredParameters.size(), parameters.size());

            for (int i = 0; i < parameters.size(); ++i)
                EXPECT_NEAR (restoredParameters.getUnchecked (i)->getValue(), parameters.getUnchecked (i)->getValue(), 1.0e-5f)
                    << parameters.getUnchecked (i)->getName (64);

            juce::MemoryBlock again;
            pumpUntil ([&] { again = stateOf (*restored); return again == saved; }, 3000);
            // The whole blocks are compared; unwrapping them only makes the message readable when
            // a VST3 host's state hides the plug-in's own in base64.
            EXPECT_TRUE (again == saved) << "saved:\n" << describe (componentStateOf (saved))
                                         << "\nrestored:\n" << describe (componentStateOf (again));
        }
    }

    void HostChecks::stateTakenBeforePreparationRestores()
    {
        const auto valuesOf = [] (juce::AudioPluginInstance& plugin)
        {
            std::vector<float> values;

            for (auto* parameter : plugin.getParameters())
                values.push_back (parameter->getValue());

            return values;
        };

        const auto expectRestored = [&] (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state,
                                         const std::vector<float>& expected, const char* into)
        {
            SCOPED_TRACE (into);
            plugin.setStateInformation (state.getData(), (int) state.getSize());
            settle();

            const auto& parameters = plugin.getParameters();
            // A failed ASSERT leaves only this lambda, so the check goes on with the next instance
            // or case.
            ASSERT_EQ ((size_t) parameters.size(), expected.size());

            // The value itself, up to the float rounding a host's double-precision wrapper adds.
            for (int i = 0; i < parameters.size(); ++i)
                EXPECT_NEAR (parameters.getUnchecked (i)->getValue(), expected[(size_t) i], 1.0e-6f)
                    << parameters.getUnchecked (i)->getName (64);
        };

        // What happened to the instance before its state is taken. In every case it is unprepared
        // at that moment, because it either never was prepared or has been released again.
        struct Case { const char* name; bool changedFirst, playedAndReleased; };

        for (const auto& c : { Case { "untouched, never prepared", false, false },
                               Case { "changed, never prepared", true, false },
                               Case { "changed, prepared, played and released", true, true } })
        {
            SCOPED_TRACE (c.name);
            auto original = factory();
            ASSERT_NE (original, nullptr);

            if (c.changedFirst)
                setRandomValues (*original, 7);

            if (c.playedAndReleased)
            {
                prepare (*original, 44100.0, 512);
                settle();
                BlockPlayer player (*original, 512, options.isInstrument);
                player.play (512, false, noteA);
                player.playFor (8192, 512, false);
                original->releaseResources();
                settle();
            }

            // Expected values are read back rather than taken from what was set, so a plug-in that
            // adjusts a value on setValue is judged by what it really holds.
            const auto expected = valuesOf (*original);
            const auto saved = stateOf (*original);
            ASSERT_GT (saved.getSize(), 0u);

            // Other values go in before each restore, here and with seed 13 below. Otherwise a
            // setStateInformation that did nothing could pass, because the old values would still
            // be there.
            setRandomValues (*original, 11);
            expectRestored (*original, saved, expected, "the same instance");

            auto second = factory();
            ASSERT_NE (second, nullptr);
            setRandomValues (*second, 13);
            expectRestored (*second, saved, expected, "a second fresh instance");
        }
    }

    void HostChecks::defaultsAreTheValuesOfAFreshInstance()
    {
        auto plugin = factory();
        ASSERT_NE (plugin, nullptr);

        // Run before and after preparation, because prepareToPlay might move a parameter away from
        // its default.
        const auto compare = [&plugin] (const char* when)
        {
            SCOPED_TRACE (when);

            for (auto* parameter : plugin->getParameters())
                EXPECT_NEAR (parameter->getDefaultValue(), parameter->getValue(), 1.0e-5f) << parameter->getName (64);
        };

        compare ("made");
        prepare (*plugin, 44100.0, 512);
        settle();
        compare ("prepared");
    }

    void HostChecks::restoredStateKeepsItsInstrumentRecord()
    {
        const auto& instruments = options.instruments;
        // The code below indexes records with 0 for A and 1 for B and calls both functions, so all
        // of this must be set.
        ASSERT_TRUE (instruments.load != nullptr && instruments.recordOf != nullptr && instruments.records.size() == 2)
            << "two instruments are needed";

        // Reports nothing itself when the wait runs out; the comparison after a call does that,
        // with a text naming the step.
        const auto switchTo = [&] (juce::AudioPluginInstance& plugin, int instrument)
        {
            instruments.load (plugin, instrument);
            settle();
            pumpUntil ([&] { return instruments.recordOf (plugin) == instruments.records[instrument]; }, 3000);
        };

        auto original = makePrepared();
        ASSERT_NE (original, nullptr);
        // Going through B first means that A is reached by a switch, so a record left behind by B
        // would show before the state is saved.
        switchTo (*original, 1);
        EXPECT_EQ (instruments.recordOf (*original), instruments.records[1]) << "after loading B";
        switchTo (*original, 0);
        EXPECT_EQ (instruments.recordOf (*original), instruments.records[0]) << "after switching from B to A";

        const auto saved = stateOf (*original);

        auto restored = makePrepared();
        ASSERT_NE (restored, nullptr);
        // The target holds B when the state of A arrives, so an instance that kept its old record
        // would be caught.
        switchTo (*restored, 1);
        restored->setStateInformation (saved.getData(), (int) saved.getSize());
        settle();
        pumpUntil ([&] { return instruments.recordOf (*restored) == instruments.records[0]; }, 3000);
        EXPECT_EQ (instruments.recordOf (*restored), instruments.records[0]) << "restored over B";
    }

    void HostChecks::openAndCloseEditor()
    {
        auto plugin = makePrepared (44100.0, 512);
        ASSERT_NE (plugin, nullptr);
        ASSERT_TRUE (plugin->hasEditor());

        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE ("round " + std::to_string (round));
            // Returns the existing editor if the plug-in has one, so each round has to delete its
            // own for the next to get a new one.
            auto* editor = plugin->createEditorIfNeeded();
            ASSERT_NE (editor, nullptr);
            EXPECT_GT (editor->getWidth(), 0);
            EXPECT_GT (editor->getHeight(), 0);

            {
                juce::DocumentWindow window ("Host check", juce::Colours::black, 0, true);
                window.setUsingNativeTitleBar (false);
                // The window must not own the editor, which is deleted by hand below; the second
                // argument makes the window follow the editor's size.
                window.setContentNonOwned (editor, true);
                window.setVisible (true);

                // Long enough for the editor's delayed start-up work, while audio runs.
                BlockPlayer player (*plugin, 512, options.isInstrument);
                player.play (512, false, noteA);

                // Forty rounds of 20 ms come to about 800 ms.
                for (int i = 0; i < 40; ++i)
                {
                    player.play (512, false);
                    pumpFor (20);
                }

                EXPECT_TRUE (editor->isShowing());
                EXPECT_TRUE (player.finite);
                EXPECT_GT (window.getContentComponent()->getWidth(), 0);

                player.play (512, false, -1, noteA);
                // Takes the editor out of the window while both still exist.
                window.clearContentComponent();
            }

            // The processor has to forget the editor before it is deleted; otherwise the next
            // createEditorIfNeeded would hand out a dangling pointer.
            plugin->editorBeingDeleted (editor);
            delete editor;
            pumpFor (50);
        }
    }

    void HostChecks::parameterChangesFromAnotherThread()
    {
        auto plugin = makePrepared (44100.0, 256);
        ASSERT_NE (plugin, nullptr);

        BlockPlayer player (*plugin, 256, options.isInstrument);
        player.play (256, false, noteA);

        std::atomic<bool> stop { false };
        std::atomic<int> blocks { 0 };

        // Until the join, player belongs to this thread alone, and the other thread reads only the
        // atomic block count. No ASSERT may stand between here and the join: its early return
        // would destroy a running std::thread, which ends the program.
        std::thread audio ([&]
        {
            while (! stop.load())
            {
                player.play (256, true);
                ++blocks;
            }
        });

        juce::Random random (1234);
        const auto& parameters = plugin->getParameters();
        // At least 600 ms, and on until the audio thread has played a few blocks meanwhile
        // (slowed-down builds, such as the sanitizers', take longer per block).
        const auto start = juce::Time::getMillisecondCounter();

        // Leaves after 600 ms if more than 10 blocks have played, and otherwise as soon as they
        // have, but after 20 seconds at the latest, so that slow playback ends in a failed
        // expectation.
        while (juce::Time::getMillisecondCounter() < start + 600
               || (blocks.load() <= 10 && juce::Time::getMillisecondCounter() < start + 20000))
        {
            // These calls run on the test's thread, so their own allocations do not enter the
            // audio thread's count.
            for (auto* parameter : parameters)
                parameter->setValue (random.nextFloat());

            pumpFor (2);
        }

        stop = true;
        // After the join the player's plain fields can be read without a lock.
        audio.join();

        EXPECT_GT (blocks.load(), 10);
        EXPECT_TRUE (player.finite);

        if (options.countAllocations)
            EXPECT_EQ (player.allocations, 0u) << "allocations in processBlock";
    }

    void HostChecks::runAll()
    {
        // restoredStateKeepsItsInstrumentRecord is not part of this run; it needs two instruments
        // in the options and has to be called by itself.
        createAndReleaseRepeatedly();
        prepareAtEveryRateAndBlockSize();
        rendersNotes();
        automateEveryParameter();
        stateRoundTrip();
        stateRoundTripWithDefaultSound();
        stateTakenBeforePreparationRestores();
        defaultsAreTheValuesOfAFreshInstance();
        openAndCloseEditor();
        parameterChangesFromAnotherThread();
    }

    //==============================================================================
    juce::MemoryBlock vst3HostStateFor (const juce::MemoryBlock& componentState)
    {
        // Follows the layout the framework's VST3 hosting uses for its state, so that a bare
        // component state can be given to a hosted instance. The text is the framework's own
        // base64 form, which fromBase64Encoding reads back in componentStateOf.
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        return block;
    }

    juce::MemoryBlock componentStateOf (const juce::MemoryBlock& state)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

        // A state without the host's wrapper comes back as it is, so callers need not know whether
        // the plug-in is hosted.
        if (xml == nullptr || ! xml->hasTagName ("VST3PluginState"))
            return state;

        juce::MemoryBlock component;

        if (auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());

        // Empty when the wrapper has no IComponent element.
        return component;
    }

    // The description sits behind a shared pointer because a lambda cannot change its own copies
    // of captured values; copies of the factory share it too. When nothing is found it stays
    // empty, so the next call searches again.
    PluginFactory vst3BundleFactory (const juce::File& bundle)
    {
        // The bundle's description is read once (the format makes an instance to read it).
        auto description = std::make_shared<std::unique_ptr<juce::PluginDescription>>();

        return [bundle, description]() -> std::unique_ptr<juce::AudioPluginInstance>
        {
            juce::VST3PluginFormat format;

            if (*description == nullptr)
            {
                juce::OwnedArray<juce::PluginDescription> found;
                format.findAllTypesForFile (found, bundle.getFullPathName());

                if (found.isEmpty())
                    return nullptr;

                *description = std::make_unique<juce::PluginDescription> (*found.getFirst());
            }

            juce::String error;
            // The rate and block size are only starting values; the checks prepare the instance
            // with their own.
            auto instance = format.createInstanceFromDescription (**description, 44100.0, 512, error);

            if (instance == nullptr)
                ADD_FAILURE() << "could not load " << bundle.getFullPathName() << ": " << error;

            return instance;
        };
    }
}
