#pragma once

#include "client/model/records/KVSkill.h"
#include "client/model/records/KVSoftware.h"
#include "client/ui/projects/wizards/KVWizardPanel.h"

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

class KVNPSpecifyPathForProjectFrame;
class KVNSPTypeOfProjectFrame;
class KVNSPSecondFrame;
class KVNSPSkillsFrame;
class KVNSPLicenseFrame;
class KVNSPFinishFrame;

/** Appends each skill of the list and, right after it, all of its sub-skills (depth first). */
void addSkills (juce::Array<KVSkill>& flat, const std::vector<KVSkill>& skills);

/**
    The wizard that makes a cloud project from a local folder holding a music program's
    project. Six steps, one frame each: the folder, the project type, title and description
    with preview and genres, skills, licence, and a closing text. Next checks the step and
    keeps its answers; Finish makes the project record and starts the task that creates the
    project on the server and pushes the folder as its first revision. A refused step is
    told through the alert presenter and the wizard stays on it.

    The new-project tab keeps one hidden instance and shows it with a folder, or without one
    for the user to choose.
*/
class KVNewServerProjectView : public KVWizardPanel
{
public:
    enum Step { pathStep = 0, typeStep, detailsStep, skillsStep, licenceStep, finishStep, numSteps };

    KVNewServerProjectView();
    ~KVNewServerProjectView() override;

    /** Opens on the path step; a folder other than Desktop or Documents is put into the path
        frame and checked at once, as if Next had been pressed. */
    void show (juce::String path);

    /** Builds the project record from the answers and starts the create-and-push task. */
    void createNewProject();

    /** The folder selected in the path frame; empty while none is. */
    juce::String getPath() const;

    KVNPSpecifyPathForProjectFrame& getPathFrame() const;
    KVNSPTypeOfProjectFrame& getTypeFrame() const;
    KVNSPSecondFrame& getDetailsFrame() const;
    KVNSPSkillsFrame& getSkillsFrame() const;
    KVNSPLicenseFrame& getLicenseFrame() const;
    KVNSPFinishFrame& getFinishFrame() const;

    void buttonClicked (juce::Button*) override;

private:
    void next();
    void back();
    void finish();

    bool passPathStep();
    bool passTypeStep();
    bool passDetailsStep();
    bool passSkillsStep();
    bool passLicenceStep();

    using NamedIds = std::vector<std::pair<juce::int64, juce::String>>;

    /** Keeps under the key the ids of the records the tags name (void without tags); refuses
        the step while the list is loading or when a tag names none. */
    bool keepIdsOfTags (const juce::String& key, const std::vector<juce::String>& tags, const std::atomic<bool>& loaded,
                        const juce::String& what, const std::function<NamedIds()>& named);

    /** Tells the user why the step cannot be left. */
    static bool refuse (const juce::String& title, const juce::String& text);

    KVSoftware software;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNewServerProjectView)
};
