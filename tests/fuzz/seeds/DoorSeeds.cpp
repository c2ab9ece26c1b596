/*
 * Builds starting inputs for six fuzz targets and hands them to the SeedWriter, which stores them
 * under a folder per target. Hand-written inputs, many of them malformed on purpose, are kept as
 * std::string and pass through raw, so that no string class gets to repair or cut them. The value
 * trees and one XML document are instead built with JUCE objects and serialised by them, which
 * gives well-formed inputs to mutate. The only state the steps share is the writer.
 */
#include "seeds/DoorSeeds.h"

#include "platform/KVUtf8.h"

#include <juce_data_structures/juce_data_structures.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
    using kvfuzz::SeedWriter;

    /** Bytes as written, zero bytes too. */
    juce::MemoryBlock raw (const std::string& bytes)
    {
        // The length is passed along rather than found by a terminator, and the block copies the
        // bytes, so a temporary string may be given.
        return { bytes.data(), bytes.size() };
    }

    // Names come from the position in the list: stem "bytes" gives bytes-0, bytes-1 and so on.
    // Inserting an input in the middle renames those after it, and using a stem twice for one
    // target would replace the earlier files.
    void writeAll (SeedWriter& seeds, const char* target, const char* stem, const std::vector<std::string>& inputs)
    {
        int n = 0;
        for (const auto& input : inputs)
            seeds.write (target, juce::String (stem) + "-" + juce::String (n++), raw (input));
    }

    // A name as a person's files carry it, in UTF-8 and in Latin-1 (the walker's names in
    // Latin-1 are among the committed findings).
    const std::string utf8Name = "Album de l'\xc3\xa9t\xc3\xa9 - take one.wav";
    // Here 0xc0 and 0xe9 are followed by plain letters, not by continuation bytes, so the name
    // can't be read as UTF-8.
    const std::string latin1Name = "\xc0lbum de l'\xe9t\xe9 - take one.wav";

    void writeTextSeeds (SeedWriter& seeds)
    {
        using namespace std::string_literals;

        // The entry with zero bytes needs the s suffix: as a plain literal it would end at its
        // first zero, after "a".
        writeAll (seeds, "text", "bytes", {
            utf8Name, latin1Name,
            "Kl\xc3\xa4nge \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb9.sfz",        // two, three and four bytes
            "[\"\xc0\xa2,\xc1\x9b\xc0\xb9\xe0\x80\xa2\xf0\x80\x80\xa2",          // overlong quote, bracket, digit
            "\xed\xa0\x80\xed\xb0\x80 \xed\x9f\xbf \xee\x80\x80",                 // surrogates and their neighbours
            "\xf4\x8f\xbf\xbf \xf4\x90\x80\x80 \xf8\x88\x80\x80\x80 \xff\xfe",    // the last character and past it
            "cut short \xe2\x82",
            "\xef\xbb\xbf" "marked text",
            "a\0b\0"s + latin1Name,
            "\x80\xbf continuation bytes first",
        });
    }

    /** A walk's input: the mode byte, then one entry a line, kind byte first (see the target). */
    std::string walkInput (char mode, const std::vector<std::pair<char, std::string>>& entries)
    {
        // Built by count, so that a mode of 0 is still stored as a byte. Mode 0 with the single
        // entry { 0, "Kick.wav" } gives 11 bytes: mode, kind, eight letters and the newline.
        std::string input (1, mode);
        for (const auto& [kind, path] : entries)
            input += std::string (1, kind) + path + "\n";
        return input;
    }

    void writeFolderWalkSeeds (SeedWriter& seeds)
    {
        // Kinds: 0 file, 1 folder, 3 pipe; links are 2 + 4 * the target: 2 outside, 6 a file
        // outside, 10 the tree, 14 "..", 18 ".", 22 "../..", 26 "../outside", 30 nowhere.
        const std::vector<std::pair<char, std::string>> library {
            { 0, "Kick.wav" }, { 1, "Drums" }, { 0, "Drums/Snare.wav" }, { 0, utf8Name }, { 0, "Takes/" + utf8Name },
            { 3, "pipe.wav" }, { 0, ".hidden.wav" },
        };
        // Holds each of the eight link kinds once, between two ordinary files. Kind 14, for
        // instance, is 2 + 4 * 3, the target at index 3, "..".
        const std::vector<std::pair<char, std::string>> links {
            { 0, "Kick.wav" }, { 2, "to-outside" }, { 6, "bait.wav" }, { 10, "Loops/loop" }, { 14, "Loops/up" },
            { 18, "here" }, { 22, "Deep/er/up-two" }, { 26, "sideways" }, { 30, "dangling.wav" }, { 0, "Loops/in-loops.wav" },
        };
        // Names with "pulling" and "_temp" marks stand beside a plain Kick.wav, so one tree has
        // both sorts.
        const std::vector<std::pair<char, std::string>> workNames {
            { 0, ".korvanthell-pulling-0123456789ab/half.wav" }, { 1, ".Songs.pulling-0123456789ab" },
            { 0, ".Kick.wav_temp1a2b3c.wav" }, { 0, "Kick.wav" },
        };

        // Forty times "d/", so a name appended to it lies forty folders down.
        std::string deep;
        for (int i = 0; i < 40; ++i)
            deep += "d/";

        // The library is written under modes 0 and 2 and the links under 0 and 1. Within such a
        // pair only the first byte differs.
        seeds.write ("folder_walk", "library", raw (walkInput (0, library)));
        seeds.write ("folder_walk", "library-no-hidden", raw (walkInput (2, library)));
        seeds.write ("folder_walk", "links", raw (walkInput (0, links)));
        seeds.write ("folder_walk", "links-listed", raw (walkInput (1, links)));
        seeds.write ("folder_walk", "work-names", raw (walkInput (0, workNames)));
        seeds.write ("folder_walk", "deep", raw (walkInput (0, { { 0, deep + "deep.wav" }, { 2, deep + "out" } })));
        // One file lies forty folders down and the other two, on the same branch, so a limit on
        // depth can separate them.
        seeds.write ("folder_walk", "deep-bound-two", raw (walkInput (8, { { 0, deep + "deep.wav" }, { 0, "d/d/two.wav" } })));
    }

    void writeValueTreeSeeds (SeedWriter& seeds)
    {
        // 64 rounds of four bytes make 256 bytes of binary data. The explicit 4 matters because
        // the pattern starts with a zero byte.
        juce::MemoryBlock impulse;
        for (int i = 0; i < 64; ++i)
            impulse.append ("\x00\x7f\x80\xff", 4);

        // An effect's state, a preset list and a render request, with every kind of value.
        juce::ValueTree state ("STATE");
        // The cast applies before the shift, so 1 << 40 is worked out in 64 bits and gives a value
        // too large for a 32-bit int.
        state.setProperty ("mix", 0.5, nullptr).setProperty ("bypass", false, nullptr).setProperty ("active", true, nullptr)
             .setProperty ("name", KVUtf8::text ("D\xc3\xa9j\xc3\xa0 vu Hall"), nullptr)
             .setProperty ("impulse", impulse, nullptr).setProperty ("length", (juce::int64) 1 << 40, nullptr)
             .setProperty ("unset", juce::var::undefined(), nullptr).setProperty ("empty", juce::String(), nullptr);
        for (int i = 0; i < 3; ++i)
            state.appendChild (juce::ValueTree ("PARAM", { { "id", "p" + juce::String (i) }, { "value", i * 0.25 } }), nullptr);

        juce::ValueTree presets ("PRESETS");
        for (const auto* name : { "Warm Pad", "Bright Keys" })
            presets.appendChild (juce::ValueTree ("PRESET", { { "presetName", name }, { "presetData", impulse } }), nullptr);

        juce::ValueTree render ("RENDER", { { "file", "/home/someone/Music/Take 1.wav" }, { "sampleRate", 48000 }, { "channels", 2 } });

        // Each pass wraps the tree so far as the only child of a new one. Twelve passes around the
        // bare starting node give 13 levels, with depth 11 outermost and no depth property on the
        // innermost.
        juce::ValueTree chain ("LEVEL");
        for (int i = 0; i < 12; ++i)
            chain = juce::ValueTree ("LEVEL", { { "depth", i } }, { chain });

        int n = 0;
        // The list order fixes the names: writer-0 is the state, writer-3 the nested chain. Each
        // tree gets a fresh stream, so a seed holds exactly one tree in JUCE's binary form.
        for (const auto& tree : { state, presets, render, chain })
        {
            juce::MemoryOutputStream out;
            tree.writeToStream (out);
            seeds.write ("value_tree", "writer-" + juce::String (n++), out.getMemoryBlock());
        }
    }

    void writeXmlSeeds (SeedWriter& seeds)
    {
        juce::XmlElement sound ("Sound");
        // The ampersand and angle brackets have to be escaped by toString, so the seed contains
        // entities produced by a real writer.
        sound.setAttribute ("name", KVUtf8::text ("Kl\xc3\xa4nge & <Pads>"));
        sound.setAttribute ("gain", -3.5);
        auto* preset = sound.createNewChildElement ("Preset");
        preset->setAttribute ("id", 1);
        preset->createNewChildElement ("Region")->setAttribute ("sample", "piano C3.wav");
        preset->addTextElement ("notes \"quoted\"\nsecond line");
        seeds.write ("xml", "writer", sound.toString());

        // The literal with the overlong brackets is split before "b/" because b is a hex digit and
        // would otherwise be taken into the \xbc escape. In the DOCTYPE entry &#38; stands for an
        // ampersand, so the entity e refers to itself twice.
        writeAll (seeds, "xml", "document", {
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"&amp;&lt;&#10;&#x41;\">text <![CDATA[x<y]]> more<!-- c --><b/>tail</r>",
            "\xef\xbb\xbf<?xml version=\"1.0\"?><Kl\xc3\xa4nge>D\xc3\xa9j\xc3\xa0 vu</Kl\xc3\xa4nge>",
            "<?xml-stylesheet href=\"a\"?><r><a:b xmlns:a=\"urn:x\" a:c='1'/></r>",
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xe9t\xe9</r>",
            "<r>\xc0\xbc" "b/\xc0\xbe</r>",
            "<!DOCTYPE r [<!ENTITY e \"&#38;e;&#38;e;\">]><r>&e;</r>",
            "<r><?pi inside?></r>",
        });
    }

    // Among the numbers, 1e400 is beyond the range of a double, -1e-400 is too small for one, and
    // the thirty-digit integer exceeds 64 bits. The lone minus and "- 1" are not valid JSON.
    void writeJsonSeeds (SeedWriter& seeds)
    {
        // Overlong forms of a quote, a bracket and a digit, the framework's number forms, and
        // escapes (surrogate pairs are among the committed findings).
        const std::vector<std::string> texts {
            "[\"\xc0\xa2,[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[",
            "[\xc1\x9b\xc1\x9b]]",
            "[1\xc0\xb9\xc0\xb9]",
            "{\"n\": [-0, 1e308, 1e400, -1e-400, 123456789012345678901234567890, 0.1e-5, - 1, -]}",
            "{\"t\": \"\\u00e9\\u20ac\\u0041\\\"\\\\\\/\\b\\f\\n\\r\\t\"}",
            "{\"a\": {\"a\": {\"a\": [true, false, null, {}, []]}}, \"b\": \"\xc3\xa9\"}",
        };

        writeAll (seeds, "json_bytes", "text", texts);

        // The last body repeats the first text above, so the overlong quote and its run of
        // brackets reach this target too.
        writeAll (seeds, "local_service_json", "body", {
            "{\"title\": \"Kick.wav\", \"access\": \"public\", \"file_name\": \"Kick.wav\", \"hash\": \"ab12\"}",
            "{\"type\": \"editor\"}",
            "{\"rate\": \"4\"}",
            "{\"comment\": \"take two\", \"software_id\": 3, \"user_id\": 42, \"files\": "
            "[{\"file_name\": \"a.wav\", \"hash\": \"cd34\"}], \"mixdown\": {\"file_name\": \"m.ogg\"}}",
            texts.front(),
        });
    }
}

namespace kvfuzz
{
    // Each step writes to target folders no other step uses, so their order doesn't matter.
    void writeDoorSeeds (SeedWriter& seeds)
    {
        writeTextSeeds (seeds);
        writeFolderWalkSeeds (seeds);
        writeValueTreeSeeds (seeds);
        writeXmlSeeds (seeds);
        writeJsonSeeds (seeds);
    }
}
