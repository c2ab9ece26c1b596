/*
 * Turns SFZ text into the regions of a sound's first preset, in two passes over the tokens: one
 * gathers samples embedded in the text, the next builds. Headers move a scope that decides which
 * opcode list each opcode joins, and a region is built only when the next header, or the end,
 * closes it. Its lists are then applied from global down to region over the sample's own metadata,
 * so later values win. Both entry points run beginBuild, consume and endBuild in that order,
 * sharing their state through members.
 */
#include "plugin/virorov/import/SfzParser.h"

#include "plugin/virorov/import/SfzPreprocessor.h"

namespace KVVirorov
{
    namespace
    {
        using Region = Preset::Region;

        /** The tokens are built in batches of this many, so that a huge file never holds all
            its tokens at once. */
        constexpr size_t tokensPerBatch = 4096;
    }

    SfzParser::SfzParser (InstrumentBudget::Limits l) : limits (l), budget (l) {}
    SfzParser::~SfzParser() = default;

    //==============================================================================
    std::unique_ptr<Sound> SfzParser::load (const juce::File& sfzFile)
    {
        // Cleared here and not in beginBuild, because the preprocessor is handed the problem list
        // before the build begins and beginBuild must not wipe it.
        problems.clear();
        noted.clear();
        suppressedProblems = 0;
        failureReason.clear();

        if (! sfzFile.existsAsFile())
        {
            failureReason = "\"" + sfzFile.getFullPathName() + "\" does not exist";
            return nullptr;
        }

        SfzPreprocessor preprocessor (problems);
        const auto text = preprocessor.process (sfzFile);
        // Lets where() describe lines through the preprocessor. It points at a local object, so it
        // has to be reset before this method returns.
        origin = &preprocessor;

        auto newSound = std::make_unique<Sound> (limits);
        beginBuild (*newSound, sfzFile.getParentDirectory());

        std::queue<tToken> tokens;
        int lineNumber = 0;
        tTokenizerState state;

        // The lines of the processed text: a "#" line the preprocessor took out still ends an
        // embedded sample's data.
        auto tokenizeNext = [&] (juce::InputStream& stream)
        {
            auto line = stream.readNextLine();

            if (preprocessor.followsDirective (++lineNumber))
                state.inData = false;

            tokenizeLine (line, lineNumber, tokens, state);
        };

        {
            // The first pass runs to the end of the text before any region is built, so a region
            // can use a sample embedded further down. The stream does not copy the text, which
            // therefore has to outlive it.
            juce::MemoryInputStream samples (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);
            bool inSampleHeader = false;

            // Reads one line, drains the tokens it gave, then reads the next, so the queue is
            // empty again when the second pass starts filling it.
            while (! samples.isExhausted())
                for (tokenizeNext (samples); ! tokens.empty(); tokens.pop())
                    collectEmbeddedSample (tokens.front(), inSampleHeader);

            finishEmbeddedSample();
            // The second pass reads the same text from the top: without this its line numbers
            // would run on from the first pass, and followsDirective would be asked about the
            // wrong lines.
            lineNumber = 0;
            state = {};
        }

        juce::MemoryInputStream stream (text.toRawUTF8(), text.getNumBytesAsUTF8(), false);

        while (! stream.isExhausted())
        {
            tokenizeNext (stream);

            // A batch may end in the middle of a region: scope, opcode lists and lastWasBadToken
            // are members, so the next call to consume carries on from there.
            if (tokens.size() >= tokensPerBatch)
                consume (tokens);
        }

        // Takes what is left below a full batch. It must come before endBuild, which closes the
        // last region.
        consume (tokens);
        endBuild (lineNumber);
        origin = nullptr;

        if (preset->getName().isEmpty())
            preset->setName (sfzFile.getFileNameWithoutExtension());

        // Both point into newSound, which is about to be handed to the caller or destroyed.
        preset = nullptr;
        sound = nullptr;

        // Part of the instrument is not the instrument the file describes.
        if (failureReason.isNotEmpty())
            return nullptr;

        return newSound;
    }

    //==============================================================================
    void SfzParser::buildSoundFromTokens (std::queue<tToken>& tokens, Sound& target, const juce::File& sampleFolder)
    {
        // Read now, since consume empties the queue and endBuild still needs a line for the last
        // region.
        const auto lastLine = tokens.empty() ? 0 : tokens.back().line;
        beginBuild (target, sampleFolder);

        {
            // A copy, because collecting pops the tokens and consume needs them all again.
            auto samples = tokens;
            bool inSampleHeader = false;

            for (; ! samples.empty(); samples.pop())
                collectEmbeddedSample (samples.front(), inSampleHeader);

            finishEmbeddedSample();
        }

        consume (tokens);
        endBuild (lastLine);
        preset = nullptr;
        sound = nullptr;
    }

    // Resets what one build gathers, so that nothing from an earlier file reaches this one. The
    // problem list is left as it is.
    void SfzParser::beginBuild (Sound& target, const juce::File& sampleFolder)
    {
        sound = &target;
        folder = sampleFolder;
        failureReason.clear();
        // The target's limits replace those given to the constructor, and audio the target already
        // holds is charged first, so new samples get only what remains.
        budget = InstrumentBudget (target.getLimits());

        for (int i = 0; i < target.getNumSamples(); ++i)
            budget.takeAudio (*target.getSampleAt (i));

        // An existing first preset is reused: new regions join those it has, and these count
        // towards maxRegions.
        if (sound->getNumPresets() == 0)
            sound->addPreset (std::make_unique<Preset> (*sound));

        preset = sound->getPreset (0);
        scope = Scope::none;

        for (auto* level : { &globalOpcodes, &masterOpcodes, &groupOpcodes, &regionOpcodes })
            level->clear();

        currentRegionLine = 0;
        lastWasBadToken = false;
        currentHeader = {};
        defaultPath = {};
        controllerDefaults.clear();
        firstKeySwitch = -1;
        sampleMetadata.clear();
        samplesByFile.clear();
        embeddedSamples.clear();
        embeddedName = {};
        embeddedData.reset();
        collectingData = false;
        folderListings.clear();
        unknownOpcodes.clear();
        unknownHeaders.clear();
        leftOutKinds.clear();
        regionLimitNoted = opcodeLimitNoted = false;
    }

    // Empties the queue, sending headers to onHeader and opcodes to onOpcode. Headers are tested
    // first, so that one can end a scope whose content is being passed over.
    void SfzParser::consume (std::queue<tToken>& tokens)
    {
        while (! tokens.empty())
        {
            auto token = std::move (tokens.front());
            tokens.pop();

            if (token.name == "BASE64")
            {
                // The embedded samples were collected before the build.
                if (scope == Scope::sample)
                    continue;

                token.name = "BADTOKEN";    // a stray word elsewhere
            }

            const bool bad = token.name == "BADTOKEN";

            if (token.name == "HEADER")
                onHeader (token);
            else if (scope == Scope::skipped || (bad && scope == Scope::sample))
                {}  // the content of a header whose content is not opcodes (embedded audio)
            else if (! bad)
                onOpcode (token);
            else if (! lastWasBadToken)   // a run of stray words (a label, encoded data) is one problem
                note (token.line, "\"" + token.value + "\" is neither a header nor an opcode (skipped)");

            // Any header or opcode ends a run of stray words, so "foo bar key=60 baz" gives two
            // notes, not three or one.
            lastWasBadToken = bad;
        }
    }

    // No header follows the last region, so it is finished here, while the lists above it still
    // hold their opcodes. The summaries go straight into the problem list, past the limit that
    // note() keeps.
    void SfzParser::endBuild (int lastLine)
    {
        finishRegion (lastLine);

        for (auto* level : { &globalOpcodes, &masterOpcodes, &groupOpcodes })
            level->clear();

        if (! unknownHeaders.isEmpty())
            problems.add ("Headers not understood (their regions' opcodes may be missing): <"
                          + unknownHeaders.joinIntoString (">, <") + ">");

        if (! unknownOpcodes.isEmpty())
            problems.add ("Opcodes not understood (skipped): " + unknownOpcodes.joinIntoString (", "));

        if (suppressedProblems > 0)
            problems.add ("... and " + juce::String (suppressedProblems) + " more problems");
    }

    void SfzParser::onHeader (const tToken& token)
    {
        // Has to come first: it reads the opcode lists and currentRegionLine of the region being
        // closed, which the branches below clear or overwrite.
        finishRegion (token.line);
        currentHeader = token.value;
        const auto& name = token.value;

        // Each level starts afresh, and so do the levels below it.
        if (name == "region")
        {
            scope = Scope::region;
            regionOpcodes.clear();
            currentRegionLine = token.line;
        }
        else if (name == "group" || name == "master" || name == "global")
        {
            // After global, master and group, a new <master> drops the last two and keeps global's
            // opcodes, while a new <group> drops only its own.
            groupOpcodes.clear();

            if (name != "group")
                masterOpcodes.clear();

            if (name == "global")
                globalOpcodes.clear();

            scope = name == "group" ? Scope::group : name == "master" ? Scope::master : Scope::global;
        }
        else if (name == "control")
        {
            scope = Scope::control;
            defaultPath = {};
        }
        else if (name == "sample")
        {
            // A sample file held in the SFZ file itself: its name and its bytes in base 64,
            // collected before the build.
            scope = Scope::sample;
        }
        else
        {
            // The name stays in currentHeader, which keeps onOpcode from noting each opcode below
            // it as outside any region. The levels already read stay in force for later regions.
            scope = Scope::none;

            if (unknownHeaders.size() < 100)
                unknownHeaders.addIfNotAlreadyThere (name);
        }
    }

    void SfzParser::onOpcode (const tToken& token)
    {
        if (token.name == "default_path" && scope != Scope::control)
        {
            note (token.line, "default_path belongs under <control> (skipped)");
            return;
        }

        Entries* level = nullptr;

        switch (scope)
        {
            case Scope::control:    onControlOpcode (token); return;
            case Scope::sample:     return;     // collected before the build
            case Scope::global:     level = &globalOpcodes; break;
            case Scope::master:     level = &masterOpcodes; break;
            case Scope::group:      level = &groupOpcodes; break;
            case Scope::region:     level = &regionOpcodes; break;
            case Scope::skipped:    return;
            case Scope::none:
                if (currentHeader.isEmpty())
                    note (token.line, token.name + "=" + token.value + " is outside any region or group (skipped)");

                return;   // under a header not understood, which is listed already
        }

        if ((int) level->size() >= maxOpcodesPerHeader)
        {
            if (! opcodeLimitNoted)
                note (token.line, "more than " + juce::String (maxOpcodesPerHeader) + " opcodes under one header (the rest are skipped)");

            opcodeLimitNoted = true;
            return;
        }

        // The rule is looked up once, here, however many regions inherit the entry. "locc64" finds
        // the rule "locc"; an unknown name gets -1, which applyOpcode later answers with
        // Applied::unknown.
        level->push_back ({ token, opcodeIndex (token.name) });
    }

    // Gathers the opcodes in force for the region just ended and decides whether it is built. In
    // any other scope it does nothing, so every header can call it.
    void SfzParser::finishRegion (int line)
    {
        if (scope != Scope::region)
            return;

        // Marks the region as done, so a second call cannot build it twice; onHeader sets the new
        // scope afterwards.
        scope = Scope::none;

        // Once a sample did not fit, no further one is read: the instrument is refused.
        if (failureReason.isNotEmpty())
            return;

        // The region's opcodes after those of its levels, so that each level overrides the
        // one above it.
        std::vector<const Entry*> opcodes;

        for (auto* level : { &globalOpcodes, &masterOpcodes, &groupOpcodes, &regionOpcodes })
            for (const auto& entry : *level)
                opcodes.push_back (&entry);

        const Entry* sampleOpcode = nullptr;

        // Runs to the end without stopping, so the last one wins: a region's sample=b.wav replaces
        // its group's sample=a.wav.
        for (auto* entry : opcodes)
            if (entry->token.name == "sample")
                sampleOpcode = entry;

        if (sampleOpcode == nullptr)
        {
            note (currentRegionLine, "region without a usable sample (skipped)");
            return;
        }

        // "*sine", "*saw", "*noise" and the like are made by the player, not read from a file.
        if (sampleOpcode->token.value.startsWith ("*"))
        {
            leaveOut (currentRegionLine, "generated", "regions of generated sounds (" + sampleOpcode->token.value
                                                      + " and the like) are left out: the sampler plays recorded samples");
            return;
        }

        // Decided before buildRegion, so no sample is loaded for a region that is left out.
        if (! playsOnNoteOn (opcodes))
            return;

        if (preset->getNumRegions() >= maxRegions)
        {
            if (! regionLimitNoted)
                note (line, "more than " + juce::String (maxRegions) + " regions (the rest are skipped)");

            regionLimitNoted = true;
            return;
        }

        buildRegion (opcodes, *sampleOpcode);
    }

    void SfzParser::buildRegion (const std::vector<const Entry*>& opcodes, const Entry& sampleOpcode)
    {
        const auto* sample = loadSample (sampleOpcode.token);

        if (sample == nullptr)
        {
            note (currentRegionLine, "region without a usable sample (skipped)");
            return;
        }

        auto region = std::make_unique<Region>();
        region->setSample (sample);
        // Starts empty for each region; otherwise an end or a level from the previous region would
        // count as given for this one.
        given = {};

        // Needed before the metadata is applied, hence a pass of its own. It looks at the opcode
        // and not its value, so a loop_mode that is later refused counts too.
        for (auto* entry : opcodes)
            if (isLoopModeOpcode (entry->rule))
                given.loopMode = true;

        // The file's own values first: every opcode the file gives overrides them.
        bool fileLoop = false;
        const auto metadata = sampleMetadata.find (sample);

        if (metadata != sampleMetadata.end())
            fileLoop = applyMetadata (*region, metadata->second, given.loopMode);

        for (auto* entry : opcodes)
        {
            if (entry == &sampleOpcode || entry->token.name == "sample")
                continue;

            switch (applyOpcode (*region, *entry))
            {
                case Applied::yes:
                    break;

                case Applied::badValue:
                    note (entry->token.line, entry->token.name + "=" + entry->token.value + ": value not accepted (skipped)");
                    break;

                // Listed by name and reported together in endBuild, instead of one note for each
                // line.
                case Applied::unknown:
                    if (unknownOpcodes.size() < 100)
                        unknownOpcodes.addIfNotAlreadyThere (entry->token.name);
                    break;
            }
        }

        // The level and pitch envelope opcodes were only stored in given, so they can be worked
        // out only now, when every level has had its say.
        applyLevel (*region);
        applyPitchEnvelope (*region);

        // What SFZ means when it says nothing: the whole sample plays, and a loop without
        // points of its own loops all of it.
        auto& p = region->getParams();
        const auto frames = (juce::uint32) sample->getData().getNumSamples();

        // For 44100 frames and no "end", the end becomes 44100. "end=-1" does not count as given,
        // so it too plays the whole sample, while "end=1000" stays at 1000.
        if (! given.end)
            p.setParamValue<juce::uint32> (Region::end, frames);

        // Skipped when the sample's metadata has a loop or the opcodes gave an end: "loop_end=999"
        // was already stored as 1000 and must not be overwritten with the frame count.
        if (region->isLooping() && ! fileLoop && ! given.loopEnd)
            p.setParamValue<juce::uint32> (Region::loopEnd, frames);

        preset->addRegion (std::move (region));
    }

    //==============================================================================
    void SfzParser::note (int line, const juce::String& message)
    {
        // Tested before looking for repeats, so once the list is full a repeated message raises
        // the count as well.
        if (problems.size() >= maxProblems)
        {
            ++suppressedProblems;
            return;
        }

        // The place is part of the text compared, so the same message from two different lines
        // shows twice.
        auto text = where (line) + ": " + message;

        // A group's problem shows once, not once per region.
        if (noted.insert (text).second)
            problems.add (std::move (text));
    }

    // During load the preprocessor describes the line, as its text is what was tokenized; with
    // tokens handed in directly there is none, and the plain number is used.
    juce::String SfzParser::where (int line) const
    {
        return origin != nullptr ? origin->describeLine (line) : "line " + juce::String (line);
    }
}
