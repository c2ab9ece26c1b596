/*
 * Writes a small sound library into the store: the tags first, then three top-level trees (User,
 * Factory, Shared), each built from the parent down. Two local lambdas do the adding, and what
 * they return is passed on as the parent of the next level. A file reads its parent back from the
 * store to take over its flags, so a parent has to be stored before any file is put under it.
 */
#include "DemoLibrary.h"

#include "DemoAssets.h"
#include "StoredLibrary.h"

void DemoLibrary::seed (LocalStore& store, StoredFiles& files, juce::int64 ownerId)
{
    using Item = StoredLibrary::Item;
    // Read once, so that every item carries the same created and modified time.
    const auto created = store.daysAgo (30);

    const auto folder = [&] (juce::int64 id, juce::int64 parent, const char* name, juce::int64 owner, bool factory, bool shared)
    {
        Item item;
        item.id = id;
        item.parent = parent;
        item.owner = owner;
        item.name = name;
        item.type = "folder";
        item.factory = factory;
        item.shared = shared;
        item.created = item.modified = created;
        return StoredLibrary::addItem (store, files, item);
    };

    // A file under its parent, marked as the parent is (factory, shared); files are numbered
    // apart from the folders.
    juce::int64 nextFile = 1000;
    const auto file = [&] (juce::int64 parent, const char* name, const std::string& bytes, juce::int64 owner, double rating = 0,
                           bool favourite = false, std::vector<juce::int64> tags = {}, int tempo = 0, const char* type = "sound")
    {
        const auto above = StoredLibrary::item (store, parent);
        Item item;
        item.id = nextFile++;
        item.parent = parent;
        item.owner = owner;
        item.name = name;
        item.type = type;
        // Hash and size come from the same bytes that addItem gets below, so the record and the
        // content agree.
        item.hash = StoredFiles::sha256 (bytes);
        item.size = (juce::int64) bytes.size();
        item.rating = rating;
        item.favourite = favourite;
        item.tags = std::move (tags);
        item.tempo = tempo;
        item.factory = above.factory;
        item.shared = above.shared;
        item.created = item.modified = created;
        return StoredLibrary::addItem (store, files, item, bytes);
    };

    const juce::int64 mira = 2, tobias = 3;
    // The numbers 1 to 4 are the tag ids that the files below name: { 1, 2 } on Electric Piano.wav
    // means Lo-fi and Warm.
    StoredLibrary::addTag (store, 1, "genre", "Lo-fi", 0);
    StoredLibrary::addTag (store, 2, "mood", "Warm", 0);
    StoredLibrary::addTag (store, 3, "genre", "Techno", 0);
    StoredLibrary::addTag (store, 4, "mood", "Dark", ownerId);

    const auto user = folder (1, 0, "User", ownerId, false, false);
    const auto personal = folder (10, user, "Personal", ownerId, false, false);
    file (personal, "Morning Keys.wav", demo::toneWav (261.63, 1.6), ownerId, 4, true, { 2 });
    file (personal, "Bass Line 92bpm.wav", demo::toneWav (55.0, 2.0), ownerId, 3, false, { 4 }, 92);
    file (personal, "Vocal Chop.wav", demo::toneWav (440.0, 0.8), ownerId);

    const auto kits = folder (11, user, "Kits", ownerId, false, false);
    file (kits, "Dusty Kick.wav", demo::drumWav (false, 0.5), ownerId, 5, true, { 1 });
    file (kits, "Tape Snare.wav", demo::drumWav (true, 0.4), ownerId, 3, false, { 1 });

    const auto instruments = folder (12, user, "Instruments", ownerId, false, false);
    // An instrument is a parent too: the two WAV files after it are stored under the value
    // returned here and take their flags from it. The tempo 0 is spelled out only to reach the
    // type argument behind it.
    const auto piano = file (instruments, "Felt Piano.sound", "<?xml version=\"1.0\"?>\n<VirorovPreset name=\"Felt Piano\"/>\n",
                             ownerId, 4, false, { 2 }, 0, "instrument");
    file (piano, "Felt Piano preview.wav", demo::toneWav (196.0, 1.5), ownerId);
    file (piano, "Felt Piano C3.wav", demo::toneWav (130.81, 1.5), ownerId);

    const auto loops = folder (13, user, "Audio loops", ownerId, false, false);
    file (loops, "Pad Loop 80bpm.wav", demo::toneWav (329.63, 2.0), ownerId, 2, false, { 2 }, 80);

    const auto factory = folder (2, 0, "Factory", 0, true, false);
    const auto drums = folder (20, factory, "Drums", 0, true, false);
    file (drums, "Factory Kick.wav", demo::drumWav (false, 0.6), 0, 5, true, { 3 });
    file (drums, "Factory Hat.wav", demo::drumWav (true, 0.15), 0, 4, false, { 3 });
    const auto keys = folder (21, factory, "Keys", 0, true, false);
    file (keys, "Electric Piano.wav", demo::toneWav (349.23, 1.6), 0, 4, false, { 1, 2 });
    file (keys, "Glass Bell.wav", demo::toneWav (880.0, 1.2), 0, 3, false, { 2 });

    // The folder has owner 0, while what lies in it carries the id of the person it came from.
    // Files take the shared flag from their parent, but a subfolder has to pass it itself, as the
    // folder lambda copies nothing.
    const auto shared = folder (3, 0, "Shared", 0, false, true);
    file (shared, "Mira's Guitar.wav", demo::toneWav (146.83, 1.8), mira, 4, true, { 2 });
    const auto fromTobias = folder (30, shared, "From Tobias", tobias, false, true);
    file (fromTobias, "Synth Arp 120bpm.wav", demo::toneWav (523.25, 1.0), tobias, 3, false, { 3 }, 120);
}
