#pragma once

#include "client/model/records/KVSkill.h"
#include "client/ui/kit/containers/KVMultilinedLabel.h"
#include "client/ui/kit/tags/KVTagsTextEditor.h"
#include "client/ui/projects/wizards/KVNSPFrameInterface.h"

#include <vector>

/**
    The skills step of the new cloud project wizard: the skills the project needs, typed as a
    comma-separated list. Every title of the server's skill tree is offered, parents before
    their sub-skills and each level in byte order of the titles; when the skills loader
    announces its list, the top-level titles are offered in id order instead.
*/
class KVNSPSkillsFrame : public KVNSPFrameInterface,
                         public juce::ActionListener
{
public:
    KVNSPSkillsFrame();
    ~KVNSPSkillsFrame() override;

    /** The typed skills: the non-empty comma-separated tokens, in typed order. */
    std::vector<juce::String> getTagsTexts() const;

    /** Orders the list, and every sub-skill list in it, by title bytes (unsigned, a prefix
        first); equal titles keep their order. */
    static void sortSkills (std::vector<KVSkill>& skills);

    /** Appends the titles depth first: each skill, then its sub-skills, then the next skill. */
    static void addSkills (juce::Array<juce::String>& titles, std::vector<KVSkill>& skills);

    void paint (juce::Graphics&) override;
    void resized() override;
    void resetData() override;
    void buttonClicked (juce::Button*) override {}
    void actionListenerCallback (const juce::String& message) override;

    /** The titles the skills editor offers, as last handed to it. */
    const juce::Array<juce::String>& getSuggestions() const { return suggestions; }
    KVTagsTextEditor& getSkillsEditor()                   { return skillsTagsTextEditor; }

private:
    void offer (const juce::Array<juce::String>& titles);

    KVMultilinedLabel descriptionLabel;
    juce::Label commentLabel { "commentLabel", "To add skills to the list, type your skills separated by a comma" };
    KVTagsTextEditor skillsTagsTextEditor { "skillsTagsTextEditor", false, false, "," };
    juce::Array<juce::String> suggestions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNSPSkillsFrame)
};
