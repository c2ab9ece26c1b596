#include "client/ui/projects/wizards/newproject/KVNSPSkillsFrame.h"

#include "client/model/UtilsManager.h"
#include "client/ui/kit/KVAppColours.h"
#include "platform/KVUtf8.h"

#include <algorithm>
#include <cmath>

KVNSPSkillsFrame::KVNSPSkillsFrame()
{
    descriptionLabel.setName ("descriptionLabel");
    descriptionLabel.setText ("Please select the skills you require to complete your project. These skills will be listed with "
                              "your project so that musicians with approporiate talents can apply",
                              KVAppColours::FramesDescriptionLabelsTextColour);
    commentLabel.setColour (juce::Label::textColourId, KVAppColours::FramesCommentLabelTextColour);
    skillsTagsTextEditor.setShowList (true);

    addAndMakeVisible (descriptionLabel);
    addAndMakeVisible (commentLabel);
    addAndMakeVisible (skillsTagsTextEditor);

    IUtilsManager::getManager()->addActionListener (this);

    // A copy of the tree, taken under the map's lock: the skills loader may still be filling
    // the map, and whatever arrives later comes with "SKILLS_ARE_LOADED".
    std::vector<KVSkill> skills;
    for (const auto& entry : global_skills.snapshot())
        skills.push_back (*entry.second);

    sortSkills (skills);
    juce::Array<juce::String> titles;
    addSkills (titles, skills);
    offer (titles);
}

KVNSPSkillsFrame::~KVNSPSkillsFrame()
{
    // The manager may have gone first at shutdown; it is not made again just for this.
    if (auto* manager = UtilsManager::getInstanceWithoutCreating())
        manager->removeActionListener (this);
}

std::vector<juce::String> KVNSPSkillsFrame::getTagsTexts() const
{
    return skillsTagsTextEditor.getTagsTexts();
}

void KVNSPSkillsFrame::sortSkills (std::vector<KVSkill>& skills)
{
    // std::string compares its bytes as unsigned values, a prefix before the longer title.
    std::stable_sort (skills.begin(), skills.end(),
                      [] (const KVSkill& a, const KVSkill& b) { return a.GetTitle() < b.GetTitle(); });

    for (auto& skill : skills)
        if (! skill.GetChildren().empty())
            sortSkills (skill.GetChildren());
}

void KVNSPSkillsFrame::addSkills (juce::Array<juce::String>& titles, std::vector<KVSkill>& skills)
{
    for (auto& skill : skills)
    {
        titles.add (KVUtf8::text (skill.GetTitle()));
        addSkills (titles, skill.GetChildren());
    }
}

void KVNSPSkillsFrame::offer (const juce::Array<juce::String>& titles)
{
    suggestions = titles;
    skillsTagsTextEditor.setTotalStrings (titles);
}

void KVNSPSkillsFrame::resetData()
{
    skillsTagsTextEditor.setText ({});
}

void KVNSPSkillsFrame::actionListenerCallback (const juce::String& message)
{
    if (message != "SKILLS_ARE_LOADED")
        return;

    // The loader's announcement brings the top level only, in id order.
    juce::Array<juce::String> titles;
    for (const auto& entry : global_skills.snapshot())
        titles.add (KVUtf8::text (entry.second->GetTitle()));
    offer (titles);
}

void KVNSPSkillsFrame::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabContentBackground);
}

void KVNSPSkillsFrame::resized()
{
    const int width = getWidth();
    if (width <= 0 || getHeight() <= 0)
        return;

    descriptionLabel.setBounds (0, 25, width, (int) juce::jmin<juce::int64> (descriptionLabel.calculateHeight (width), 50));
    commentLabel.setBounds (0, descriptionLabel.getBottom() + 17, width, (int) std::ceil (commentLabel.getFont().getHeight()));
    skillsTagsTextEditor.setBounds (0, commentLabel.getBottom() + 17, 298, 77);
}
