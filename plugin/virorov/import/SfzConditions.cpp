// When an SFZ region plays. The sampler plays every region whose keys, velocities and channel
// match a note-on; SFZ regions may also wait for a key release, a round-robin turn, a key
// switch or a controller. Those are kept only for the moment the sampler has: the attack, the
// first turn, the first key switch, the controllers at their first values.

#include "plugin/virorov/import/SfzParser.h"

namespace KVVirorov
{
    namespace
    {
        /** The last value each opcode of interest takes over a region's levels. */
        struct Conditions
        {
            // An empty string means that no level gives the opcode, and the checks in
            // playsOnNoteOn let an empty value through.
            juce::String trigger, keySwitch, keySwitchDefault, highKey;
            juce::String sequencePosition, randomLow, offBy, controllerTrigger;
            bool keySwitchMoment = false;                   // sw_down, sw_up, sw_previous
            // A bound left empty falls back to 0 (lo) or 127 (hi) when the range is tested, so a
            // region may give just one of the two.
            std::map<int, std::pair<juce::String, juce::String>> controllers;   // lo, hi per number
        };

        // Empty or non-numeric text gives the fallback, where getDoubleValue alone would turn it
        // into 0; a missing seq_position thus counts as 1.
        double numberOr (const juce::String& text, double fallback)
        {
            const auto trimmed = text.trim();
            return trimmed.containsOnly ("+-.0123456789") && trimmed.containsAnyOf ("0123456789")
                 ? trimmed.getDoubleValue() : fallback;
        }

        // Gives -1 for text that parseKey refuses, so callers must test for a negative key before
        // they compare it.
        int keyOf (const juce::String& text)
        {
            unsigned char key = 0;
            return SfzParser::parseKey (text, key) ? (int) key : -1;
        }
    }

    // The defaults stored here are what playsOnNoteOn and controllerValue look up, so a value
    // counts only for regions handled after it is stored; a repeated controller number overwrites
    // the earlier one.
    void SfzParser::onControlOpcode (const tToken& token)
    {
        if (token.name == "default_path")
        {
            defaultPath = token.value;
        }
        else if (token.name.startsWith ("set_cc") && token.name.substring (6).containsOnly ("0123456789")
                 && token.name.length() > 6)
        {
            long long number = 0, value = 0;

            if (parseInteger (token.name.substring (6), number, 0, 511) && parseInteger (token.value, value, 0, 127))
                controllerDefaults[(int) number] = (double) value;
            else
                note (token.line, token.name + "=" + token.value + ": value not accepted (skipped)");
        }
        else if (token.name.startsWith ("set_hdcc") && token.name.substring (8).containsOnly ("0123456789")
                 && token.name.length() > 8)
        {
            // The high-resolution form: the same controller as a fraction 0..1 of its range.
            long long number = 0;
            // The fallback of -1 lies outside 0..1, so unreadable text is refused by the same
            // range check as a wrong number.
            const auto value = numberOr (token.value, -1.0);

            // Kept unrounded on the 0..127 scale that set_cc uses: 0.5 is stored as 63.5.
            if (parseInteger (token.name.substring (8), number, 0, 511) && value >= 0.0 && value <= 1.0)
                controllerDefaults[(int) number] = value * 127.0;
            else
                note (token.line, token.name + "=" + token.value + ": value not accepted (skipped)");
        }
        else if (unknownOpcodes.size() < 100)
        {
            // The limit of 100 names keeps the list short however many unknown opcodes a file
            // holds.
            unknownOpcodes.addIfNotAlreadyThere (token.name);
        }
    }

    // Collects the conditions in one pass, where a later entry overrides an earlier one, then
    // tests them in a fixed order; the first that fails reports its kind and returns false. The
    // order matters for firstKeySwitch, which outlives the call: a region dropped by an earlier
    // test never chooses it.
    bool SfzParser::playsOnNoteOn (const std::vector<const Entry*>& opcodes)
    {
        Conditions c;

        for (const auto* entry : opcodes)
        {
            const auto& name = entry->token.name;
            const auto& value = entry->token.value;

            // key and hikey share one field, so the later one decides: hikey=-1 after key=60 drops
            // the region, key=60 after hikey=-1 does not.
            if (name == "trigger")                  c.trigger = value;
            else if (name == "sw_last")             c.keySwitch = value;
            else if (name == "sw_default")          c.keySwitchDefault = value;
            else if (name == "key")                 c.highKey = value;
            else if (name == "hikey")               c.highKey = value;
            else if (name == "seq_position")        c.sequencePosition = value;
            else if (name == "lorand")              c.randomLow = value;
            else if (name == "off_by")              c.offBy = value;
            else if (name == "sw_down" || name == "sw_up" || name == "sw_previous")
                c.keySwitchMoment = true;
            else if (name.startsWith ("on_locc") || name.startsWith ("on_hicc"))
                c.controllerTrigger = name;
            else if (name.startsWith ("locc") || name.startsWith ("hicc") || name.startsWith ("lohdcc") || name.startsWith ("hihdcc"))
            {
                // Ranges of the high-resolution form are fractions of the controller's range.
                const bool fine = name.contains ("hdcc");
                const auto number = name.substring (fine ? 6 : 4);
                // hihdcc74=0.5 becomes 63.5, comparable with plain bounds; an unreadable fraction
                // leaves its end of the range open (0 or 127).
                const auto bound = fine ? juce::String (numberOr (value, name.startsWith ("lo") ? 0.0 : 1.0) * 127.0) : value;

                // At most three digits are accepted, which keeps getIntValue from overflowing; a
                // bound with any other suffix is ignored.
                if (number.isNotEmpty() && number.containsOnly ("0123456789") && number.length() < 4)
                    (name.startsWith ("lo") ? c.controllers[number.getIntValue()].first
                                            : c.controllers[number.getIntValue()].second) = bound;
            }
        }

        const auto line = currentRegionLine;

        if (c.trigger.isNotEmpty() && c.trigger != "attack")
        {
            leaveOut (line, "trigger", "regions played on a key's release or only on some notes (trigger="
                                       + c.trigger + ") are left out: the sampler plays every region on note-on");
            return false;
        }

        // Compared as text because keyOf also returns -1 for a key it cannot read.
        if (c.highKey == "-1")
        {
            leaveOut (line, "no key", "regions that no key plays (key=-1 or hikey=-1) are left out");
            return false;
        }

        if (c.controllerTrigger.isNotEmpty())
        {
            leaveOut (line, "controllers", "regions that controllers start or that wait for controller ranges are "
                                           "left out, but those for the controllers' first values");
            return false;
        }

        // With lorand=0 and lorand=0.5 on two regions, the first stays and the second goes.
        if (numberOr (c.sequencePosition, 1.0) != 1.0 || numberOr (c.randomLow, 0.0) > 0.0)
        {
            leaveOut (line, "round robin", "round-robin regions are left out, but the first of each round");
            return false;
        }

        if (c.keySwitchMoment)
        {
            leaveOut (line, "key switch", "key-switched regions are left out, but those of the first switch");
            return false;
        }

        if (c.keySwitch.isNotEmpty())
        {
            // The switch the instrument starts on: the one it names, else the first it uses.
            const auto key = keyOf (c.keySwitch);

            // Chosen once, by the first region to get here with a sw_last. With sw_last=24 and no
            // sw_default the switch is 24, and a later region with sw_last=26 is dropped; with
            // sw_default=26 it is the other way round.
            if (firstKeySwitch < 0)
                firstKeySwitch = c.keySwitchDefault.isNotEmpty() && keyOf (c.keySwitchDefault) >= 0
                               ? keyOf (c.keySwitchDefault) : key;

            // Without the test for a negative key, an unreadable sw_last would match a
            // firstKeySwitch that is still -1.
            if (key < 0 || key != firstKeySwitch)
            {
                leaveOut (line, "key switch", "key-switched regions are left out, but those of the first switch");
                return false;
            }
        }

        for (const auto& [number, range] : c.controllers)
        {
            const auto found = controllerDefaults.find (number);
            // A controller without a stored default starts at 0, so locc64=64 drops the region
            // unless something like set_cc64=100 came first.
            const auto initial = found != controllerDefaults.end() ? found->second : 0.0;

            if (initial < numberOr (range.first, 0.0) || initial > numberOr (range.second, 127.0))
            {
                leaveOut (line, "controllers", "regions that controllers start or that wait for controller ranges are "
                                               "left out, but those for the controllers' first values");
                return false;
            }
        }

        // Unlike the conditions above, this one only adds a note, and the region is kept.
        if (c.offBy.isNotEmpty() && ! leftOutKinds.contains ("off_by"))
        {
            leftOutKinds.add ("off_by");
            note (line, "regions silenced by others (off_by) are kept, but play on until their own end");
        }

        return true;
    }

    // Only reports; dropping the region is up to the caller, and applyPitchEnvelope calls this for
    // regions that stay. Each kind is noted once, with the line of the first region that met it.
    void SfzParser::leaveOut (int line, const juce::String& kind, const juce::String& why)
    {
        if (leftOutKinds.contains (kind))
            return;

        leftOutKinds.add (kind);
        note (line, why);
    }
}
