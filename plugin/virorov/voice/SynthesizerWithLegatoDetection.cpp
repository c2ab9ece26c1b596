#include "plugin/virorov/voice/SynthesizerWithLegatoDetection.h"

#include "plugin/virorov/model/Region.h"

#include <climits>
#include <cmath>

namespace KVVirorov
{
    SynthesizerWithLegatoDetection::SynthesizerWithLegatoDetection()
    {
        heldNotes.ensureStorageAllocated (maxHeldNotes);
        setNoteStealingEnabled (true);

        for (int i = 0; i < numNoteVoices; ++i)
            addVoice (new NoteVoice (*this));
    }

    SynthesizerWithLegatoDetection::~SynthesizerWithLegatoDetection() = default;

    void SynthesizerWithLegatoDetection::renderNextBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi,
                                                          int startSample, int numSamples, Preset* activePreset)
    {
        currentPreset = activePreset;
        juce::Synthesiser::renderNextBlock (output, midi, startSample, numSamples);
        currentPreset = nullptr;
    }

    void SynthesizerWithLegatoDetection::noteOn (int channel, int note, float velocity)
    {
        auto* preset = currentPreset;

        if (preset == nullptr)
            return;

        const juce::ScopedLock sl (lock);
        const auto& params = preset->getParams();
        const auto polyphonic = params.getParamValue<bool> (Preset::polyphony);

        updateDisplayedRegion (note);

        NoteVoice* voice = nullptr;

        if (polyphonic)
        {
            for (int i = getNumVoices(); --i >= 0;)
            {
                auto* candidate = getNoteVoice (i);

                if (candidate != nullptr && ! candidate->isCurrentlyRendering())
                {
                    voice = candidate;
                    break;
                }
            }

            if (voice == nullptr)
                voice = dynamic_cast<NoteVoice*> (findVoiceToSteal (sounds.getFirst().get(), channel, note));
        }
        else
        {
            voice = getNoteVoice (0);
        }

        if (voice == nullptr)
            return;

        const auto legato = voice->isKeyDown() || (polyphonic && ! heldNotes.isEmpty());
        auto& regions = voice->getRegions();
        regions.clearQuick();
        juce::SynthesiserSound* firstSound = nullptr;
        int matched = 0;

        for (auto* sound : sounds)
        {
            auto* region = dynamic_cast<Preset::Region*> (sound);

            if (region == nullptr || ! (region->appliesToNote (note) && region->appliesToChannel (channel) && region->appliesToVelocity (velocity)))
                continue;

            auto* renderVoice = voice->getRenderVoice (matched);

            if (legato)
                renderVoice->notifyNextNoteOnIsLegato();

            if (polyphonic)
            {
                int from = note;

                if (legato)
                {
                    // The nearest held (or just released) key; among equals the latest.
                    int bestDistance = INT_MAX;

                    for (int i = heldNotes.size(); --i >= 0;)
                    {
                        const auto distance = std::abs (heldNotes.getReference (i).noteNumber - note);

                        if (distance < bestDistance)
                        {
                            bestDistance = distance;
                            from = heldNotes.getReference (i).noteNumber;
                        }
                    }
                }
                else if (! params.getParamValue<bool> (Preset::portamentoFingered))
                {
                    from = juce::jlimit (0, 127, note + (random.nextBool() ? 12 : -12));
                }

                renderVoice->setCurrentMidiPitch (from);
            }

            regions.add (region);

            if (firstSound == nullptr)
                firstSound = region;

            if (++matched == NoteVoice::maxRegions)
                break;
        }

        for (int i = matched; i < NoteVoice::maxRegions; ++i)
            voice->getRenderVoice (i)->stopNote (1.0f, false);

        if (firstSound != nullptr)
            startVoice (voice, firstSound, channel, note, velocity);

        for (int i = heldNotes.size(); --i >= 0;)
        {
            if (heldNotes.getReference (i).noteNumber == note)
            {
                heldNotes.getReference (i).releaseCountdown = -1;
                return;
            }
        }

        if (heldNotes.size() < maxHeldNotes)
            heldNotes.add ({ note, velocity, -1 });
    }

    void SynthesizerWithLegatoDetection::noteOff (int channel, int note, float velocity, bool allowTailOff)
    {
        auto* preset = currentPreset;

        if (preset == nullptr)
            return;

        const juce::ScopedLock sl (lock);
        const auto polyphonic = preset->getParams().getParamValue<bool> (Preset::polyphony);
        const auto last = heldNotes.isEmpty() ? -1 : heldNotes.getLast().noteNumber;
        const auto countdown = (int) juce::jlimit (0.0, 60.0 * getSampleRate(), std::round (0.1 * getSampleRate()));

        for (int i = 0; i < heldNotes.size();)
        {
            if (heldNotes.getReference (i).noteNumber != note)
            {
                ++i;
                continue;
            }

            if (polyphonic)
            {
                heldNotes.getReference (i).releaseCountdown = countdown;
                ++i;
            }
            else
            {
                heldNotes.remove (i);
            }
        }

        // A monophonic voice goes back to the key still held, legato.
        if (! polyphonic && note == last && ! heldNotes.isEmpty())
        {
            const auto previous = heldNotes.getLast();
            noteOn (channel, previous.noteNumber, previous.velocity);
        }

        juce::Synthesiser::noteOff (channel, note, velocity, allowTailOff);
    }

    void SynthesizerWithLegatoDetection::renderVoices (juce::AudioBuffer<float>& output, int startSample, int numSamples)
    {
        juce::Synthesiser::renderVoices (output, startSample, numSamples);

        for (int i = heldNotes.size(); --i >= 0;)
        {
            auto& entry = heldNotes.getReference (i);

            if (entry.releaseCountdown > 0)
            {
                entry.releaseCountdown -= numSamples;

                if (entry.releaseCountdown <= 0)
                    heldNotes.remove (i);
            }
        }
    }

    void SynthesizerWithLegatoDetection::handleMidiEvent (const juce::MidiMessage& message)
    {
        juce::Synthesiser::handleMidiEvent (message);

        if (message.isController() && message.getControllerNumber() == 1)
            setModWheelValue ((float) message.getControllerValue() * (1.0f / 128.0f));
    }

    void SynthesizerWithLegatoDetection::updateDisplayedRegion (int note)
    {
        auto* preset = currentPreset;

        if (preset == nullptr || ! preset->getParams().getParamValue<bool> (Preset::trackCurrentRegionsInViewer))
            return;

        const auto count = preset->getNumRegions();

        for (int tries = 0; tries < count; ++tries)
        {
            if (++displayedRegionCursor >= count)
                displayedRegionCursor = 0;

            if (preset->getRegion (displayedRegionCursor)->appliesToNote (note))
            {
                trackedRegion.store (displayedRegionCursor, std::memory_order_relaxed);
                return;
            }
        }
    }

    void SynthesizerWithLegatoDetection::updateCurrentPositionInfo (juce::AudioPlayHead* playHead)
    {
        if (playHead == nullptr)
            return;

        juce::AudioPlayHead::CurrentPositionInfo info;

        if (const auto position = playHead->getPosition())
        {
            if (const auto bpm = position->getBpm())
                info.bpm = *bpm;
        }

        for (int i = 0; i < getNumVoices(); ++i)
            if (auto* voice = getNoteVoice (i))
                voice->setCurrentPositionInfo (info);
    }

    void SynthesizerWithLegatoDetection::smoothParameterChanged()
    {
        for (int i = 0; i < getNumVoices(); ++i)
            if (auto* voice = getNoteVoice (i))
                voice->smoothParameterChanged();
    }

    void SynthesizerWithLegatoDetection::createOrDestroyZtxInstances (double sampleRate, bool create)
    {
        for (int i = 0; i < getNumVoices(); ++i)
        {
            if (auto* voice = getNoteVoice (i))
            {
                for (int r = 0; r < NoteVoice::maxRegions; ++r)
                {
                    if (create)
                        voice->getRenderVoice (r)->createZtxInstance (sampleRate);
                    else
                        voice->getRenderVoice (r)->safeDestroyZtxInstance();
                }
            }
        }
    }

    void SynthesizerWithLegatoDetection::setModWheelValue (float value) noexcept
    {
        modWheelValue.store (value, std::memory_order_relaxed);
        modWheelMoved.store (true, std::memory_order_release);
        modWheelChanged.store (true, std::memory_order_release);
    }

    float SynthesizerWithLegatoDetection::getModWheelValue (bool& hasMoved) const noexcept
    {
        hasMoved = modWheelMoved.load (std::memory_order_acquire);
        return modWheelValue.load (std::memory_order_relaxed);
    }
}
