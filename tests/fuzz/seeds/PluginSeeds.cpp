// Seeds of the plug-in code base's fuzz targets, made by the code base's own writers: SFZ text,
// instrument and preset files saved by the sampler, sample audio encoded as instrument files
// hold it, audio files of every imported format, effect-chain documents saved by the host,
// the built-in effects' states and the plug-in's link frames.

#include "seeds/SeedWriter.h"

#include "plugin/host/FXTree.h"
#include "plugin/host/FilterGraph.h"
#include "plugin/host/KorvanthellPluginFormat.h"
#include "plugin/host/PluginsManager.h"
#include "plugin/presets/IpcClient.h"
#include "plugin/virorov/model/SampleWaveData.h"
#include "support/KVTestUtils.h"
#include "support/plugin/SamplerFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>
#include <cstring>

namespace
{
    using kvfuzz::SeedWriter;

    //==============================================================================
    void writeSfzSeeds (SeedWriter& seeds)
    {
        // Files of the instrument folder the target provides: "a.wav" and "parts/inside.sfz".
        const char* const texts[] = {
            "<region> sample=a.wav\n",
            "// a comment\n<control> default_path=./\n<global> volume=-3 ampeg_release=0.4\n"
            "<group> lokey=c3 hikey=b4 pitch_keycenter=c4\n<region> sample=a.wav lovel=1 hivel=64\n"
            "<region> sample=a.wav lovel=65 hivel=127 tune=-12 transpose=1\n",
            "#define $KEY 60\n#define $FILE a.wav\n<region> sample=$FILE key=$KEY\n<region> sample=$FILE key=${KEY}\n",
            "#include \"parts/inside.sfz\"\n<group> loop_mode=loop_continuous loop_start=10 loop_end=3000\n"
            "<region> sample=a.wav offset=5 end=4000\n",
            "<master> pan=-50\n<group> trigger=release\n<region> sample=a.wav\n<group> seq_length=2 seq_position=2\n"
            "<region> sample=a.wav\n<group> sw_lokey=24 sw_hikey=26 sw_last=25 sw_label=Soft sound\n<region> sample=a.wav\n",
            "<control> set_cc7=100 label_cc7=Volume knob\n<region> sample=a.wav locc7=0 hicc7=127 amp_veltrack=50\n"
            "ampeg_attack=0.01 ampeg_decay=0.2 ampeg_sustain=80 ampeg_hold=0.05 bend_up=200 bend_down=-200\n",
            "<region> sample=missing sample.wav key=c#4\n<region> sample=..\\a.wav lokey=db2 hikey=a-1\n<unknown> x=1\n",
        };

        // Numbered by position, writer-0.sfz to writer-6.sfz, so a text inserted in the middle
        // shifts the names after it.
        int n = 0;
        for (const auto* text : texts)
            seeds.write ("sfz", "writer-" + juce::String (n++) + ".sfz", juce::String (text));
    }

    //==============================================================================
    std::unique_ptr<KVVirorov::Sound> makeInstrument()
    {
        using namespace sampler;

        // Builds two presets over two samples. The stereo sample is used by both, so the saved
        // instrument has to refer to one sample from more than one place.
        auto sound = std::make_unique<Sound>();
        auto* mono = addSine (*sound, "/imports/piano C3.wav", 441.0, 44100.0, 600, 1);
        auto* stereo = addSine (*sound, "/imports/piano C4.wav", 882.0, 48000.0, 400, 2);

        auto& lead = addPreset (*sound, "Lead", mono, 60);
        lead.addRegion (regionFor (stereo, 72, 70, 90));
        // A fractional cutoff and a routed parameter give the saved preset both a plain value and
        // a modulation route to carry.
        lead.getParams().setParamValue<float> (Preset::filterCutoff, 1234.5f);
        lead.setParameterRouted (Preset::spread, Preset::LFO1, true);

        auto& pad = addPreset (*sound, "Pad", stereo, 48);
        // The loop mode is set together with its points, start 100 below end 300, so the saved
        // region describes a complete loop.
        pad.getRegion (0)->setLoopMode (Region::Sustain);
        pad.getRegion (0)->getParams().setParamValue<uint> (Region::loopStart, 100);
        pad.getRegion (0)->getParams().setParamValue<uint> (Region::loopEnd, 300);
        // Presets are indexed from 0, so this selects something other than the first index and the
        // choice is visible in what is saved.
        sound->setActivePreset (1);
        return sound;
    }

    // Gets its seeds in two ways: by saving the instrument to a temporary folder and reading back
    // whatever files appear there, and by asking the same instrument in memory for its XML.
    void writeSoundSeeds (SeedWriter& seeds)
    {
        const kvtest::TempFolder folder;
        auto sound = makeInstrument();

        // A failed save ends the function, so the two seeds made from memory further down are not
        // written either.
        if (! sound->saveToFile (folder / "Piano.sound"))
            return;

        // The instrument file and each preset file as the sampler saved them.
        for (const auto& file : folder.get().findChildFiles (juce::File::findFiles, false))
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            // Spaces in the saved names become underscores, and the prefix keeps them apart from
            // seeds of other origins in the same target folder.
            seeds.write ("sound_xml", "writer-" + file.getFileName().replaceCharacter (' ', '_'), bytes);
        }

        // The instrument as text without its samples, and one preset as its element.
        if (const auto xml = sound->writeToXml (false))
            seeds.write ("sound_xml", "writer-settings.sound", xml->toString());

        // Index 0 is the preset with the changed cutoff and the route. It is taken from memory,
        // not from the preset files saved above.
        seeds.write ("sound_xml", "writer-preset.lumrp", sampler::xmlOf (*sound->getPreset (0)));
    }

    //==============================================================================
    juce::AudioBuffer<float> tone (int channels, int frames, double rate)
    {
        // The buffer's contents are undefined after construction. The loops below set every sample
        // of every channel, so it needs no clearing.
        juce::AudioBuffer<float> audio (channels, frames);

        // Channel c carries 440 * (c + 1) Hz at half of full scale: 440 Hz on the first channel,
        // 880 Hz on the second. Channels that differ make swapped or merged ones noticeable.
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                audio.setSample (c, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (c + 1) * i / rate));

        return audio;
    }

    // Each form is encoded once and used twice: as the text the encoder returns, and as the binary
    // data decoded from that text. The prefix byte tells the target which it gets, 1 for text and
    // 0 for binary.
    void writeWaveDataSeeds (SeedWriter& seeds)
    {
        struct Form { int channels, frames, bits; double rate; };
        const Form forms[] = { { 1, 300, 16, 44100.0 }, { 2, 1000, 24, 48000.0 }, { 1, 5000, 16, 22050.0 } };

        for (const auto& form : forms)
        {
            juce::String waveData;

            // A form the encoder refuses is left out and the others still run.
            if (! KVVirorov::SampleWaveData::encode (tone (form.channels, form.frames, form.rate), form.rate, form.bits, waveData))
                continue;

            const auto name = juce::String (form.channels) + "ch-" + juce::String (form.bits) + "bit";
            seeds.write ("sample_wavedata", "writer-text-" + name, waveData, kvfuzz::byte (1));

            juce::MemoryBlock flac;
            // Decoding the text just made, instead of encoding again, makes both seeds hold the
            // same audio data.
            if (KVVirorov::SampleWaveData::decodeBase64 (waveData, flac).wasOk())
                seeds.write ("sample_wavedata", "writer-flac-" + name, flac, kvfuzz::byte (0));
        }
    }

    //==============================================================================
    /** The bytes of a short tone written by the framework's writer of the format. */
    juce::MemoryBlock audioFile (juce::AudioFormat& format, int channels, int bits, double rate, int quality = 0,
                                 const juce::StringPairArray& metadata = {})
    {
        juce::MemoryBlock bytes;
        // The stream writes into bytes, which therefore has to outlive it. Once a writer has been
        // created the stream belongs to that writer. The false makes it start from an empty block
        // instead of appending.
        auto* stream = new juce::MemoryOutputStream (bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream, rate, (unsigned int) channels, bits, metadata, quality));

        if (writer == nullptr)
        {
            // Without a writer nobody has taken over the stream, so it is deleted here. The empty
            // block tells the callers to leave the seed out.
            delete stream;
            return {};
        }

        // 2000 frames whatever the rate: about 45 ms at 44100 Hz, 250 ms at 8000 Hz and 10 ms at
        // 192000 Hz.
        const auto audio = tone (channels, 2000, rate);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        // Destroying the writer finishes the file and deletes the stream, which then trims the
        // block to the bytes written. Returning before this could hand back an incomplete file.
        writer.reset();
        return bytes;
    }

    void writeAudioSeeds (SeedWriter& seeds)
    {
        // The target's first byte: 0 ".wav", 1 ".aif", 3 ".ogg", 5 ".mp3", 6 ".flac".
        juce::WavAudioFormat wav;
        juce::AiffAudioFormat aiff;
        juce::FlacAudioFormat flac;
        juce::OggVorbisAudioFormat ogg;

        // The mode is kept apart from the bytes and only put in front of them when the seed is
        // written, so bytes stays a plain audio file.
        struct Seed { const char* name; int mode; juce::MemoryBlock bytes; };
        const Seed files[] = {
            { "writer-16bit.wav",   0, audioFile (wav, 1, 16, 44100.0) },
            { "writer-24bit.wav",   0, audioFile (wav, 2, 24, 48000.0) },
            { "writer-float.wav",   0, audioFile (wav, 2, 32, 44100.0) },
            { "writer-16bit.aif",   1, audioFile (aiff, 2, 16, 44100.0) },
            { "writer-24bit.aif",   1, audioFile (aiff, 1, 24, 96000.0) },
            { "writer-ogg",         3, audioFile (ogg, 2, 16, 44100.0, 1) },
            { "writer-16bit.flac",  6, audioFile (flac, 1, 16, 44100.0) },
            { "writer-24bit.flac",  6, audioFile (flac, 2, 24, 48000.0) },
        };

        // An empty block means the format made no writer for that combination. Skipping it avoids
        // a seed that holds nothing but the mode byte.
        for (const auto& file : files)
            if (file.bytes.getSize() > 0)
                seeds.write ("audio_import", file.name, file.bytes, kvfuzz::byte (file.mode));

        // The header fields the readers divide and multiply by, each at other values: bits per
        // sample (8 to 32), channels (1 to 6, the extensible WAV header above two), rates, and
        // the metadata chunks (loops, cues, root keys) that come before or after the audio.
        juce::StringPairArray loops;
        // Metadata is passed as text, also for numbers. The loop from 100 to 1500 and the cue at
        // 200 lie within the 2000 frames that audioFile writes.
        loops.set ("MidiUnityNote", "60");
        loops.set ("NumSampleLoops", "1");
        loops.set ("Loop0Start", "100");
        loops.set ("Loop0End", "1500");
        loops.set ("Loop0Type", "0");
        loops.set ("NumCuePoints", "1");
        loops.set ("Cue0Identifier", "1");
        loops.set ("Cue0Offset", "200");
        // This root note, 62, differs from the unity note 60 above, so a reader that meets both
        // has to settle on one.
        loops.set (juce::WavAudioFormat::acidRootNote, "62");
        loops.set (juce::WavAudioFormat::acidRootSet, "1");

        // The same metadata goes into a WAV and an AIFF file, which store it in different chunks.
        const Seed headers[] = {
            { "header-8bit.wav",         0, audioFile (wav, 1, 8, 8000.0) },
            { "header-6ch-32bit.wav",    0, audioFile (wav, 6, 32, 48000.0) },
            { "header-loops.wav",        0, audioFile (wav, 2, 16, 44100.0, 0, loops) },
            { "header-8bit.aif",         1, audioFile (aiff, 1, 8, 22050.0) },
            { "header-4ch.aif",          1, audioFile (aiff, 4, 16, 192000.0) },
            { "header-loops.aif",        1, audioFile (aiff, 1, 24, 44100.0, 0, loops) },
        };

        for (const auto& file : headers)
            if (file.bytes.getSize() > 0)
                seeds.write ("audio_import", file.name, file.bytes, kvfuzz::byte (file.mode));

        // MP3 comes from a fixture on disk, since none of the format objects above writes it. If
        // the file can't be loaded, this seed is left out.
        juce::MemoryBlock mp3;
        if (juce::File (KV_TEST_FIXTURES).getChildFile ("audio/sine-a440-mono.mp3").loadFileAsData (mp3))
            seeds.write ("audio_import", "fixture-sine.mp3", mp3, kvfuzz::byte (5));
    }

    //==============================================================================
    /** The built-in effects in the order the effect-state target numbers them. */
    std::vector<juce::PluginDescription> builtInEffects()
    {
        // The position in this list is the effect number stored in the first byte of an
        // effect-state seed. Instruments and entries without a create function are passed over
        // before counting, so adding, removing or reordering built-ins changes what existing seeds
        // select.
        std::vector<juce::PluginDescription> found;

        for (const auto& builtIn : KorvanthellPluginFormat::getBuiltIns())
            if (const auto d = builtIn.describe(); ! d.isInstrument && builtIn.create != nullptr)
                found.push_back (d);

        return found;
    }

    void writeGraphSeeds (SeedWriter& seeds)
    {
        const kvtest::TempFolder folder;
        // Both variables point into the temporary folder before the manager is created, so that
        // paths it derives from them at that time lead there and not to the user's own settings.
        const kvtest::ScopedEnv home ("HOME", folder.get().getFullPathName().toRawUTF8());
        const kvtest::ScopedEnv config ("XDG_CONFIG_HOME", (folder / "config").getFullPathName().toRawUTF8());
        // Called for its effect, not its result: it makes the shared manager exist before the
        // first graph. The matching deleteInstance is at the end of this function.
        PluginsManager::getInstance();

        const auto effects = builtInEffects();

        // The bound is inclusive, so there is one document more than there are effects. With three
        // effects the files run from chain-0, with no effect, to chain-3, with all of them.
        for (size_t n = 0; n <= effects.size(); ++n)
        {
            // A new chain is built on each pass, so a document holds just its own first n effects
            // and nothing left from the pass before.
            juce::ValueTree chain (FX::Ids::fxChain);
            chain.setProperty (FX::Ids::outputGain, 0.8, nullptr);
            FX::appendEmptySlots (chain, 5);

            // The first n effects, one per slot (every slot empty for n = 0).
            for (size_t i = 0; i < n; ++i)
                FX::addFxToChain (chain, *effects[i].createXml(), (int) i * 2, false, false);

            FilterGraph graph (chain, true);
            // The document is saved after this wait, so that it describes a graph that has
            // finished getting ready.
            kvtest::pumpUntil ([&] { return graph.isReadyForProcessing(); });

            const auto file = folder / ("chain-" + juce::String ((int) n) + ".kgraph");
            // A chain that can't be saved gives no seed, and the loop goes on with the next
            // length.
            if (graph.saveDocument (file, nullptr).wasOk())
            {
                juce::MemoryBlock bytes;
                file.loadFileAsData (bytes);
                seeds.write ("kgraph", "writer-" + file.getFileName(), bytes);
            }
        }

        // By now the graphs of the loop have been destroyed, while the temporary folder and the
        // environment settings are still in place. Deleting the manager earlier or later would
        // break one of the two.
        PluginsManager::deleteInstance();
        kvtest::pumpFor (10);
    }

    //==============================================================================
    void writeEffectStateSeeds (SeedWriter& seeds)
    {
        const auto effects = builtInEffects();

        for (size_t index = 0; index < effects.size(); ++index)
        {
            // Two seeds per effect. Each pass creates its own instance, so the moved parameters
            // can't show up in the seed with the defaults.
            for (const bool changed : { false, true })
            {
                auto effect = KorvanthellPluginFormat::createBuiltIn (effects[index], 48000.0, 512);
                if (effect == nullptr)
                    continue;

                // The defaults, and every parameter moved to a quarter of the host's range.
                if (changed)
                    for (auto* parameter : effect->getParameters())
                        parameter->setValueNotifyingHost (0.25f);

                // Holds only what the effect itself saves. The header is passed separately and
                // ends up in front of it.
                juce::MemoryBlock state;
                effect->getStateInformation (state);

                // Effect, then the host's tempo (120) and beats per bar (4) at their offsets.
                juce::MemoryBlock header (12, true);
                // Twelve zeroed bytes: the effect number at 0, the tempo as an eight-byte double
                // at 2 to 9, and the beats at 10. Bytes 1 and 11 stay zero. The number has to fit
                // in one byte.
                header[0] = (char) index;
                const double bpm = 120.0;
                // Copied byte by byte because offset 2 is not aligned for a double. The value is
                // stored in the machine's own byte order.
                std::memcpy (static_cast<char*> (header.getData()) + 2, &bpm, sizeof (bpm));
                header[10] = 4;

                seeds.write ("effect_state", "writer-" + effects[index].name.removeCharacters (" ") + (changed ? "-changed" : ""),
                             state, header);
            }
        }

        kvtest::pumpFor (10);
    }

    //==============================================================================
    /** The bytes of a record, whether its writer gives them as a block or as the record. */
    template <typename Record>
    juce::MemoryBlock bytesOf (const Record& record)   { return { &record, sizeof (record) }; }
    // For a MemoryBlock this overload wins over the template, so its contents are taken. The
    // template would copy the block object itself, pointer included, and suits only plain records
    // that hold their data in place.
    juce::MemoryBlock bytesOf (const juce::MemoryBlock& record)   { return record; }

    void writeLinkSeeds (SeedWriter& seeds)
    {
        // What a plug-in sends (the target's first byte odd).
        juce::PluginDescription plugin;
        plugin.name = "Delay";
        plugin.manufacturerName = "Korvanthell";
        plugin.pluginFormatName = "VST3";
        plugin.category = "Effect";
        plugin.version = "1.0";
        // The array holds a pointer to the local description, which must stay alive until the
        // record has been made from it.
        const juce::Array<const juce::PluginDescription*> plugins { &plugin };

        // The record is zeroed first, so its leading four bytes are 0 and the eleven letters
        // copied to offset 4 are followed by zeros, which also end the text.
        juce::MemoryBlock contactsRequest (1644, true);
        std::memcpy (static_cast<char*> (contactsRequest.getData()) + 4, "REQCONTACTS", 11);

        // Five frames in one stream, in the order listed. The length 5 for "a4pm" takes in its
        // terminating zero, while the two seven-letter markers go without theirs.
        seeds.write ("link_records", "writer-plugin-frames",
                     kvfuzz::framesOf ({ juce::MemoryBlock ("_ipc_st", 7), juce::MemoryBlock ("a4pm", 5),
                                         bytesOf (IpcClient::makeAddFileRecord ("/home/user/Korvanthell/Presets/Lead.kgraph", plugins)),
                                         contactsRequest, juce::MemoryBlock ("_ipc_k_", 7) }),
                     kvfuzz::byte (1));

        // The desktop's short records as the plug-in reads them (the target's first byte even):
        // progress, running tasks, download finished.
        seeds.write ("link_records", "writer-desktop-status",
                     kvfuzz::framesOf ({ kvfuzz::intRecord (8, { 12, 50 }), kvfuzz::intRecord (24, { 3 }),
                                         kvfuzz::intRecord (84, { 12 }) }),
                     kvfuzz::byte (0));
    }

    //==============================================================================
    void writePluginPresetSeeds (SeedWriter& seeds)
    {
        // Preset files as the preset bar writes them: a list of one preset, named, with the
        // plug-in's state as binary data (empty, short, and of a few kilobytes).
        int n = 0;

        for (const int stateSize : { 0, 16, 5000 })
        {
            juce::ValueTree tree ("PRESETS");
            tree.setProperty ("pluginName", "Verb", nullptr);
            tree.setProperty ("pluginManufacturer", "Acme", nullptr);
            tree.setProperty ("pluginFormat", "VST3", nullptr);
            juce::ValueTree preset ("PRESET");
            // The number is the same as in the seed's file name, because n is only increased when
            // the file is written: "Hall 0" is in writer-0.
            preset.setProperty ("presetName", "Hall " + juce::String (n), nullptr);

            juce::MemoryBlock state ((size_t) stateSize);
            // Keeps the low eight bits of i * 7, so the values wrap: i = 36 gives 252 and i = 37
            // gives 259, stored as 3. The pattern repeats every 256 bytes. For size 0 the loop
            // doesn't run and the block stays empty.
            for (int i = 0; i < stateSize; ++i)
                state[(size_t) i] = (char) (i * 7);
            preset.setProperty ("presetData", state, nullptr);
            tree.appendChild (preset, nullptr);

            juce::MemoryOutputStream out;
            tree.writeToStream (out);
            seeds.write ("plugin_preset", "writer-" + juce::String (n++), out.getMemoryBlock());
        }
    }

    // Passed to runSeedProgram as its callback, so it runs with the framework already started,
    // which the graph and effect steps need for their message loop.
    void writeSeeds (SeedWriter& seeds)
    {
        writePluginPresetSeeds (seeds);
        writeSfzSeeds (seeds);
        writeSoundSeeds (seeds);
        writeWaveDataSeeds (seeds);
        writeAudioSeeds (seeds);
        writeGraphSeeds (seeds);
        writeEffectStateSeeds (seeds);
        writeLinkSeeds (seeds);
    }
}

int main (int argc, char** argv)
{
    // The exit code comes from there: 2 for wrong arguments, 1 when no seed was written, otherwise
    // 0.
    return kvfuzz::runSeedProgram (argc, argv, writeSeeds);
}
