// The render voice's source: reading the region's sample in its loop mode, and the Ztx
// time-stretch instance that plays it at another pitch without changing its length.

#include "plugin/virorov/voice/RenderVoice.h"

#include "platform/Ztx.h"
#include "plugin/virorov/voice/NoteVoice.h"
#include "plugin/virorov/model/Region.h"
#include "plugin/virorov/model/Sample.h"

#include <algorithm>
#include <cmath>

namespace KVVirorov
{
    using R = Preset::Region;

    int RenderVoice::grabSamplesToProcess (float** destination, int maximum)
    {
        return (int) readSamplesForPitchShifting (destination, maximum, this);
    }

    long RenderVoice::readSamplesForPitchShifting (float** destination, long count, void* voicePointer)
    {
        auto& voice = *static_cast<RenderVoice*> (voicePointer);
        const auto* region = voice.region;

        if (region == nullptr || region->getSample() == nullptr || count <= 0)
            return 0;

        const auto& rp = region->getParams();
        const auto& data = region->getSample()->getData();
        const long length = data.getNumSamples();

        // A reversed region reads the sample backwards: its frame j is the sample's frame
        // length - 1 - j (no reversed copy is kept for playing).
        const auto reversed = rp.getParamValue<bool> (R::reversePlayback);

        if (length <= 0 || data.getNumChannels() <= 0)
            return 0;

        const float* source[2] = { data.getReadPointer (0), data.getReadPointer (data.getNumChannels() > 1 ? 1 : 0) };
        const auto rate = voice.getSampleRate();
        long written = 0;

        while (written < count)
        {
            // The markers may move while the note plays: they are read afresh every pass.
            const long S  = (long) rp.getParamValue<unsigned int> (R::start);
            const long E  = (long) rp.getParamValue<unsigned int> (R::end);
            const long LS = (long) rp.getParamValue<unsigned int> (R::loopStart);
            const long LE = (long) rp.getParamValue<unsigned int> (R::loopEnd);
            const auto mode = rp.getParamValue<int> (R::loopMode);
            const long endLimit = std::min (length, E);

            if (LS == LE && (mode == R::Continuous || mode == R::Sustain))
            {
                // A loop of no length: silence until the note is released.
                for (int c = 0; c < 2; ++c)
                    std::fill (destination[c], destination[c] + count, 0.0f);

                return count;
            }

            const auto keyDown = voice.noteVoice != nullptr && voice.noteVoice->isKeyDown();
            const auto looping = mode == R::Continuous || (mode == R::Sustain && keyDown);
            const auto repeating = mode == R::OneShot && voice.loopsRemaining > 0;
            const long limit = looping ? std::min (LE, endLimit) : endLimit;
            const long oldPosition = voice.readPosition;
            const long k = oldPosition >= limit ? 0 : std::min (count - written, limit - oldPosition);

            for (int c = 0; c < 2 && k > 0; ++c)
            {
                if (reversed)
                    std::reverse_copy (source[c] + length - oldPosition - k, source[c] + length - oldPosition,
                                       destination[c] + written);
                else
                    std::copy (source[c] + oldPosition, source[c] + oldPosition + k, destination[c] + written);
            }

            long newPosition = oldPosition + k;

            // Crossfade into the loop's (or the next pass's) beginning. The faded-in material is
            // what lies before that beginning, so the fade is never longer than that: frames
            // before the sample's first would fade the note out into nothing at every turn.
            const long B = repeating ? S : LS;
            const auto X = std::min ((long) std::lround (voice.voiceParams.get (Preset::crossfadeAmount) * rate), B);

            if (X > 0 && (looping || repeating))
            {
                const long L = repeating ? length : LE - LS;
                const long F = std::max (limit - std::min (X, L), 0L);

                for (long q = std::max (F, oldPosition); q < newPosition; ++q)
                {
                    const auto distance = (float) (limit - q);
                    const auto out = distance / (float) X;
                    const auto in = std::clamp (1.0f - out, 0.0f, 1.0f);
                    const auto from = B - (limit - q);
                    const auto i = written + (q - oldPosition);

                    for (int c = 0; c < 2; ++c)
                    {
                        destination[c][i] *= out;

                        if (from >= 0 && from < length)
                            destination[c][i] += source[c][reversed ? length - 1 - from : from] * in;
                    }
                }
            }

            // Fade out before the end.
            const auto Y = (long) std::lround (voice.voiceParams.get (Preset::fadeOutAmount) * rate);

            if (Y > 0 && ! looping)
            {
                const long G = std::max (E - Y, 0L);

                for (long q = std::max (G, oldPosition); q < newPosition; ++q)
                {
                    const auto g = (float) (E - q) / (float) Y;
                    const auto i = written + (q - oldPosition);
                    destination[0][i] *= g;
                    destination[1][i] *= g;
                }
            }

            written += k;

            if (looping && newPosition >= limit)
                newPosition = newPosition - limit + LS;

            voice.readPosition = (int) newPosition;

            if (newPosition >= endLimit)
            {
                if (! repeating)
                    return written;

                voice.readPosition = (int) (S + (newPosition - endLimit));
                --voice.loopsRemaining;
            }
        }

        return written;
    }

    void RenderVoice::createZtxInstance (double sampleRate)
    {
        safeDestroyZtxInstance();
        ztxInstance = ZtxCreate (Ztx::ZtxLambdaDefault, Ztx::ZtxQualityGood, Ztx::ZtxStereoChannels,
                                 readSamplesForPitchShifting, this, (float) sampleRate);

        if (ztxInstance != nullptr)
            ZtxSetProperty (Ztx::ZtxPropertyTimeFactor, ztxInstance, 1.0L / basePitchFactor);
    }

    void RenderVoice::safeDestroyZtxInstance()
    {
        if (ztxInstance != nullptr)
        {
            ZtxDestroy (ztxInstance);
            ztxInstance = nullptr;
        }
    }
}
