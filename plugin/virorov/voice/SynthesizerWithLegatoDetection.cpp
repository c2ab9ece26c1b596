/*
 * Turns MIDI notes into voices that each play several regions of the preset at once, and remembers
 * the keys held so that a new note knows where to glide from. The framework's render call cuts the
 * block at each MIDI event, passes the event to noteOn or noteOff, and calls renderVoices for the
 * stretches between. A started note takes one NoteVoice, whose render voices each get one matching
 * region. The list of held keys decides polyphonic legato, the glide's start and the key a
 * monophonic voice returns to.
 */
#include "plugin/virorov/voice/SynthesizerWithLegatoDetection.h"

#include "plugin/dsp/MidiKeys.h"
#include "plugin/virorov/model/Region.h"

#include <climits>
#include <cmath>

namespace KVVirorov
{
    SynthesizerWithLegatoDetection::SynthesizerWithLegatoDetection()
    {
        // holdNote never goes past this size, so adding a key allocates nothing on the audio
        // thread.
        heldNotes.ensureStorageAllocated (maxHeldNotes);
        setNoteStealingEnabled (true);

        // Every event takes effect at its own sample. The framework's default moves an event
        // that comes less than 32 samples after the previous split back to that split, and
        // where the splits fall depends on where the host's blocks begin.
        setMinimumRenderingSubdivisionSize (1, true);

        for (int i = 0; i < numNoteVoices; ++i)
            addVoice (new NoteVoice (*this));
    }

    SynthesizerWithLegatoDetection::~SynthesizerWithLegatoDetection() = default;

    void SynthesizerWithLegatoDetection::renderNextBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi,
                                                          int startSample, int numSamples, Preset* activePreset)
    {
        // noteOn and noteOff find the preset only through this pointer, so outside this call they
        // return without doing anything.
        currentPreset = activePreset;

        // Parameter changes posted from other threads reach the voices here, on the audio thread.
        if (parametersPending.exchange (false, std::memory_order_acquire))
            for (int i = 0; i < getNumVoices(); ++i)
                if (auto* voice = getNoteVoice (i))
                    voice->smoothParameterChanged();

        juce::Synthesiser::renderNextBlock (output, midi, startSample, numSamples);
        currentPreset = nullptr;
    }

    void SynthesizerWithLegatoDetection::noteOn (int channel, int note, float velocity)
    {
        auto* preset = currentPreset;

        if (preset == nullptr)
            return;

        // The lock is re-entrant: the framework already holds it while rendering, and noteOff
        // calls noteOn with it held.
        const juce::ScopedLock sl (lock);
        const auto& params = preset->getParams();
        const auto polyphonic = params.getParamValue<bool> (Preset::polyphony);

        updateDisplayedRegion (note);

        auto* voice = chooseVoice (polyphonic, channel, note);

        if (voice == nullptr)
            return;

        // Legato must be worked out before startVoice and holdNote, which would make the new key
        // look as if it had already been down. In polyphony a key released moments ago still
        // counts, since its entry is in the list until its countdown ends.
        const NoteStart start { channel, note, velocity, polyphonic,
                                voice->isKeyDown() || (polyphonic && ! heldNotes.isEmpty()),
                                params.getParamValue<bool> (Preset::portamentoFingered) };

        if (auto* firstSound = assignRegions (*voice, start))
            startVoice (voice, firstSound, channel, note, velocity);

        // Added only after the glide's start was chosen, or the new note would find itself as the
        // nearest key, at distance 0. A key that matches no region is held too.
        holdNote (note, velocity);
    }

    // Monophonic notes all share voice 0, so its key state tells whether the next one is legato.
    // Polyphonic notes take an idle voice, and steal one only when every voice is rendering.
    NoteVoice* SynthesizerWithLegatoDetection::chooseVoice (bool polyphonic, int channel, int note)
    {
        if (! polyphonic)
            return getNoteVoice (0);

        for (int i = getNumVoices(); --i >= 0;)
        {
            auto* candidate = getNoteVoice (i);

            if (candidate != nullptr && ! candidate->isCurrentlyRendering())
                return candidate;
        }

        return dynamic_cast<NoteVoice*> (findVoiceToSteal (sounds.getFirst().get(), channel, note));
    }

    // Pairs the n-th matching region with the voice's n-th render voice, in the order of the
    // sounds. Matches beyond maxRegions are not played. Returns null when nothing matches, and the
    // caller then starts no voice.
    juce::SynthesiserSound* SynthesizerWithLegatoDetection::assignRegions (NoteVoice& voice, const NoteStart& start)
    {
        auto& regions = voice.getRegions();
        regions.clearQuick();
        juce::SynthesiserSound* firstSound = nullptr;
        int matched = 0;

        for (auto* sound : sounds)
        {
            auto* region = dynamic_cast<Preset::Region*> (sound);

            if (region == nullptr || ! (region->appliesToNote (start.note) && region->appliesToChannel (start.channel)
                                        && region->appliesToVelocity (start.velocity)))
                continue;

            auto* renderVoice = voice.getRenderVoice (matched);

            if (start.legato)
                renderVoice->notifyNextNoteOnIsLegato();

            // A polyphonic voice last played some unrelated note, so its starting pitch is set
            // here. A monophonic one glides on from the pitch it has.
            if (start.polyphonic)
                renderVoice->setCurrentMidiPitch (glideStart (start));

            regions.add (region);

            // The framework ties a voice to a single sound, so the first match stands for the
            // note; the full set is in the voice's region list.
            if (firstSound == nullptr)
                firstSound = region;

            if (++matched == NoteVoice::maxRegions)
                break;
        }

        // If the voice's last note used three regions and this one uses one, render voices 1 and 2
        // would otherwise go on with the old note.
        for (int i = matched; i < NoteVoice::maxRegions; ++i)
            voice.getRenderVoice (i)->stopNote (1.0f, false);

        return firstSound;
    }

    int SynthesizerWithLegatoDetection::glideStart (const NoteStart& start)
    {
        if (start.legato)
            return nearestHeldNote (start.note);

        // With no key to come from, an unfingered glide starts an octave above or below at random.
        // The limit matters near the ends of the keyboard: 120 + 12 is no MIDI key.
        if (! start.fingered)
            return DSP::limitToMidiKey (start.note + (random.nextBool() ? 12 : -12));

        // Starting at the note's own pitch means no glide.
        return start.note;
    }

    int SynthesizerWithLegatoDetection::nearestHeldNote (int note) const
    {
        // The nearest held (or just released) key; among equals the latest.
        int nearest = note;
        int bestDistance = INT_MAX;

        for (int i = heldNotes.size(); --i >= 0;)
        {
            const auto distance = std::abs (heldNotes.getReference (i).noteNumber - note);

            // Strictly less, walking from the newest: with 60 then 68 held and 64 played, both are
            // 4 away and 68 stays.
            if (distance < bestDistance)
            {
                bestDistance = distance;
                nearest = heldNotes.getReference (i).noteNumber;
            }
        }

        return nearest;
    }

    void SynthesizerWithLegatoDetection::holdNote (int note, float velocity)
    {
        for (int i = heldNotes.size(); --i >= 0;)
        {
            if (heldNotes.getReference (i).noteNumber == note)
            {
                // Pressing a key again cancels its countdown; -1 means held. The entry keeps its
                // place and first velocity, so a note appears only once.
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
        // Read before the loop below removes the entry: only releasing the newest key sends a
        // monophonic voice back.
        const auto last = heldNotes.isEmpty() ? -1 : heldNotes.getLast().noteNumber;
        // A tenth of a second in samples, 4410 at 44.1 kHz.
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
                // The index stays put, because the next entry moves into this place.
                heldNotes.remove (i);
            }
        }

        // A monophonic voice goes back to the key still held, legato.
        if (! polyphonic && note == last && ! heldNotes.isEmpty())
        {
            const auto previous = heldNotes.getLast();
            // This comes before the framework's noteOff, while the voice's key is still down, so
            // the return counts as legato. Once the voice has restarted on the earlier note, the
            // noteOff for the released one no longer matches it.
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

            // Held keys, at -1, are passed over. With 4410 to go and stretches of 512, 314 are
            // left after eight and the ninth removes the entry.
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

        // Controller 1 is the modulation wheel. Dividing by 128 puts 64 at exactly 0.5, and the
        // top value, 127, just below 1.
        if (message.isController() && message.getControllerNumber() == 1)
            setModWheelValue ((float) message.getControllerValue() * (1.0f / 128.0f));
    }

    void SynthesizerWithLegatoDetection::updateDisplayedRegion (int note)
    {
        auto* preset = currentPreset;

        if (preset == nullptr || ! preset->getParams().getParamValue<bool> (Preset::trackCurrentRegionsInViewer))
            return;

        const auto count = preset->getNumRegions();

        // The search goes on from the region shown last, so repeated notes step through
        // overlapping regions in turn. One full round without a match leaves the tracked region as
        // it was.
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
            // Only the tempo is passed on; without one from the host, the struct's default stays.
            if (const auto bpm = position->getBpm())
                info.bpm = *bpm;
        }

        for (int i = 0; i < getNumVoices(); ++i)
            if (auto* voice = getNoteVoice (i))
                voice->setCurrentPositionInfo (info);
    }

    void SynthesizerWithLegatoDetection::createOrDestroyZtxInstances (double sampleRate, bool create)
    {
        for (int i = 0; i < getNumVoices(); ++i)
        {
            if (auto* voice = getNoteVoice (i))
            {
                for (int r = 0; r < NoteVoice::maxRegions; ++r)
                {
                    // An existing instance is destroyed first, so creating twice leaks nothing.
                    // Without an instance, readSource falls back to plain pitch shifting.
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
        // The value goes in before the flags: a reader that sees the flag set through its acquire
        // load also sees this value or a later one.
        modWheelValue.store (value, std::memory_order_relaxed);
        modWheelMoved.store (true, std::memory_order_release);
        modWheelChanged.store (true, std::memory_order_release);
    }

    float SynthesizerWithLegatoDetection::getModWheelValue (bool& hasMoved) const noexcept
    {
        // Reading does not clear the flag, so every render voice sees it. Until the wheel first
        // moves, parameters routed to it are not modulated by it.
        hasMoved = modWheelMoved.load (std::memory_order_acquire);
        return modWheelValue.load (std::memory_order_relaxed);
    }
}
