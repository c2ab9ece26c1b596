/*
 * Walks the user through the steps for a new cloud project and turns the answers into a running
 * task. Next runs the check of the current step, which writes its answers into the shared values
 * map under fixed keys; a refusal leaves the wizard where it is. Finish reads the same keys back
 * in createNewProject, so a key renamed in one place has to be renamed in the other. The path step
 * has to pass before the task can start, because it finds the program id, and the type step also
 * prepares the licence frame shown later. Genre and skill tags are swapped for record ids on the
 * way.
 */
#include "client/ui/projects/wizards/KVNewServerProjectView.h"

#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KorvanthellProject.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/ui/projects/wizards/KVProjectFolderCheck.h"
#include "client/ui/projects/wizards/newproject/KVNPSpecifyPathForProjectFrame.h"
#include "client/ui/projects/wizards/newproject/KVNSPFinishFrame.h"
#include "client/ui/projects/wizards/newproject/KVNSPLicenseFrame.h"
#include "client/ui/projects/wizards/newproject/KVNSPProgramDetection.h"
#include "client/ui/projects/wizards/newproject/KVNSPSecondFrame.h"
#include "client/ui/projects/wizards/newproject/KVNSPSkillsFrame.h"
#include "client/ui/projects/wizards/newproject/KVNSPTypeOfProjectFrame.h"
#include "platform/KVUtf8.h"

#include <memory>

namespace
{
    const juce::String newProject = "New Project";

    // Compares the full path text, so a folder inside Desktop or Documents does not match and is
    // taken as a project folder.
    bool isDesktopOrDocuments (const juce::String& path)
    {
        // On Linux the framework reads both from the XDG user folders (user-dirs.dirs).
        return path == juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getFullPathName()
            || path == juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName();
    }

    // Record names are bytes while tags are juce text; both must be the same type for the
    // comparison in keepIdsOfTags.
    juce::String textOf (const std::string& bytes)
    {
        return KVUtf8::text (bytes);
    }

    // Appends to the target without clearing it. A value that is no array, such as the void kept
    // for a step without tags, adds nothing.
    template <typename Target>
    void copyIds (const juce::var& list, Target& target)
    {
        if (auto* items = list.getArray())
            for (const auto& item : *items)
                target.push_back ((juce::int64) item);
    }
}

void addSkills (juce::Array<KVSkill>& flat, const std::vector<KVSkill>& skills)
{
    for (const auto& skill : skills)
    {
        // The parent goes in before its children: A with children B and D, where B has a child C,
        // gives A, B, C, D. When two titles are equal, this order decides which skill a tag picks,
        // since the first match wins.
        flat.add (skill);
        addSkills (flat, skill.GetChildren());
    }
}

KVNewServerProjectView::KVNewServerProjectView()
{
    setName ("newServerProjectView");
    // The order of these calls has to follow the Step enum: the getters below fetch a frame by its
    // step number and cast it.
    addFrame (new KVNPSpecifyPathForProjectFrame(), "specifyFrame");
    addFrame (new KVNSPTypeOfProjectFrame(), "typeOfProjectFrame");
    addFrame (new KVNSPSecondFrame(), "secondFrame");
    addFrame (new KVNSPSkillsFrame(), "skillsFrame");
    addFrame (new KVNSPLicenseFrame(), "licenseFrame");
    addFrame (new KVNSPFinishFrame(), "finishFrame");
}

KVNewServerProjectView::~KVNewServerProjectView() = default;

// The casts are unchecked, so a frame placed under another step's number would be used as the
// wrong type without any error.
KVNPSpecifyPathForProjectFrame& KVNewServerProjectView::getPathFrame() const { return static_cast<KVNPSpecifyPathForProjectFrame&> (*getFrame (pathStep)); }
KVNSPTypeOfProjectFrame& KVNewServerProjectView::getTypeFrame() const       { return static_cast<KVNSPTypeOfProjectFrame&> (*getFrame (typeStep)); }
KVNSPSecondFrame& KVNewServerProjectView::getDetailsFrame() const           { return static_cast<KVNSPSecondFrame&> (*getFrame (detailsStep)); }
KVNSPSkillsFrame& KVNewServerProjectView::getSkillsFrame() const            { return static_cast<KVNSPSkillsFrame&> (*getFrame (skillsStep)); }
KVNSPLicenseFrame& KVNewServerProjectView::getLicenseFrame() const          { return static_cast<KVNSPLicenseFrame&> (*getFrame (licenceStep)); }
KVNSPFinishFrame& KVNewServerProjectView::getFinishFrame() const            { return static_cast<KVNSPFinishFrame&> (*getFrame (finishStep)); }

juce::String KVNewServerProjectView::getPath() const
{
    return getPathFrame().getPath();
}

void KVNewServerProjectView::show (juce::String path)
{
    openOnFirstStep();

    // The first step must be open by now, because next() acts on the current step. If the folder
    // is refused, the wizard stays there with the path filled in; Desktop, Documents or an empty
    // path just leave the user to choose.
    if (path.isNotEmpty() && ! isDesktopOrDocuments (path))
    {
        getPathFrame().setPath (path);
        next();
    }
}

void KVNewServerProjectView::buttonClicked (juce::Button* button)
{
    if (button == &getNextButton())
        next();
    else if (button == &getBackButton())
        back();
    else if (button == &getCancelButton())
        closeAndReset();
    else if (button == &getFinishButton())
        finish();
}

// Leaves the current step if its check passes. The finish step has no check and falls to the
// default, so a call there changes nothing.
void KVNewServerProjectView::next()
{
    const auto step = getCurrentStep();
    bool passed = false;
    switch (step)
    {
        case pathStep:    passed = passPathStep(); break;
        case typeStep:    passed = passTypeStep(); break;
        case detailsStep: passed = passDetailsStep(); break;
        case skillsStep:  passed = passSkillsStep(); break;
        case licenceStep: passed = passLicenceStep(); break;
        default:          return;
    }

    if (! passed)
        return;

    if (step == pathStep)
        getBackButton().setVisible (true);

    // The step after the licence is the last one, so Finish takes the place of Next: step 4
    // passes, the buttons swap, and step 5 opens.
    if (step == licenceStep)
    {
        getNextButton().setVisible (false);
        getFinishButton().setVisible (true);
    }

    goToStep (step + 1);
}

// Steps back without checking or storing anything; answers kept earlier stay in values until Next
// overwrites them.
void KVNewServerProjectView::back()
{
    const auto step = getCurrentStep();
    if (step <= pathStep)
        return;

    if (step - 1 == pathStep)
        getBackButton().setVisible (false);
    // Set whatever step was left: coming from the finish step this undoes the swap made in next(),
    // and on earlier steps it changes nothing.
    getFinishButton().setVisible (false);
    getNextButton().setVisible (true);
    goToStep (step - 1);
}

void KVNewServerProjectView::finish()
{
    // Must come before the reset, as the record is built from the answers the wizard still holds.
    createNewProject();
    getFinishFrame().resetData();
    closeAndReset();
}

// Returns false in every case, so a check can warn and fail in one return statement.
bool KVNewServerProjectView::refuse (const juce::String& title, const juce::String& text)
{
    KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, title, text);
    return false;
}

bool KVNewServerProjectView::passPathStep()
{
    const auto path = getPath();
    // Kept before the checks, so values can hold a refused path; it does no harm to the flow, as
    // the wizard cannot go on until a later try overwrites it.
    values["path"] = path;

    // The connection stays in the connector's cache; the wrapper lives for this step.
    std::unique_ptr<DBWrapper> database;
    if (auto* connection = userDatabaseConnection())
        database = std::make_unique<DBWrapper> (connection);

    // Runs ahead of the detection, which therefore gets an absolute path to an existing folder.
    // The database pointer passed to it is null when there is no user connection.
    if (const auto refusal = KVProjectFolderCheck::checkPath (path))
        return refuse (refusal->title, refusal->text);

    const int program = KVNSPProgramDetection::detect (juce::File (path), database.get());
    if (program <= 0)
        return refuse (newProject, "It looks like those files couldn't be recognized, make sure that your project is contained in a folder.");

    values["software_number"] = program;
    return true;
}

bool KVNewServerProjectView::passTypeStep()
{
    const auto type = getTypeFrame().getTypeOfProject();
    values["project_type"] = type;
    // The licence frame depends on the type, so it is told here, before it can be reached. Going
    // back and passing this step with another type tells it again.
    getLicenseFrame().setTypeOfProject ((long) type);
    return true;
}

// Stores the answers one by one as they pass, so a refusal further down leaves the earlier ones
// updated. The preview is optional; title and description are not.
bool KVNewServerProjectView::passDetailsStep()
{
    auto& details = getDetailsFrame();

    const auto title = details.getProjectTitle();
    if (title.isEmpty())
        return refuse ("Project description", "Please add a tittle to your project");
    values["project_title"] = title;

    const auto description = details.getProjectDescription();
    if (description.isEmpty())
        return refuse ("Project description", "Please add a few lines to describe your project");
    values["project_description"] = description;

    const auto preview = details.getAudioPreview();
    values["audio_preview"] = preview;

    if (preview.isNotEmpty())
    {
        // The absolute-path test comes first because juce::File expects an absolute path. With an
        // empty preview the whole block is skipped.
        if (! juce::File::isAbsolutePath (preview) || ! juce::File (preview).existsAsFile())
            return refuse (newProject, "Audio file prelisten not exist!");

        const auto extension = juce::File (preview).getFileExtension();
        // The extension includes its dot and is compared with case: "take.wav" passes, "take.WAV"
        // is refused.
        if (extension != ".mp3" && extension != ".wav")
            return refuse (newProject, "New project must have audio files prelisten!");
    }

    // The genre list is handed over as a callback, so the snapshot is taken after the tags prove
    // non-empty and the list is loaded.
    return keepIdsOfTags ("styles", details.getGenresEditor().getTagsTexts(), styles_loaded, "genre", []
    {
        NamedIds styles;
        for (const auto& entry : global_styles.snapshot())
            styles.emplace_back (entry.second->GetId(), textOf (entry.second->GetName()));
        return styles;
    });
}

bool KVNewServerProjectView::passSkillsStep()
{
    return keepIdsOfTags ("skills", getSkillsFrame().getTagsTexts(), skills_loaded, "skill", []
    {
        std::vector<KVSkill> topLevel;
        for (const auto& entry : global_skills.snapshot())
            topLevel.push_back (*entry.second);

        juce::Array<KVSkill> flat;
        // Flattened so that a tag can name a sub-skill at any depth, not just a top-level one.
        addSkills (flat, topLevel);

        NamedIds skills;
        for (const auto& skill : flat)
            skills.emplace_back (skill.GetId(), textOf (skill.GetTitle()));
        return skills;
    });
}

bool KVNewServerProjectView::keepIdsOfTags (const juce::String& key, const std::vector<juce::String>& tags,
                                            const std::atomic<bool>& loaded, const juce::String& what,
                                            const std::function<NamedIds()>& named)
{
    // No tags is a valid answer. The void also wipes ids kept by an earlier pass of this step.
    if (tags.empty())
    {
        values[key] = juce::var();
        return true;
    }

    // The loader fills the list on its own thread; it is read once the loader has finished.
    if (! loaded.load (std::memory_order_acquire))
        return refuse (newProject, "The list of " + what + "s is still loading, please try again in a moment.");

    // The first record of each tag's name, in tag order; an unknown tag adds nothing.
    const auto candidates = named();
    // Starts void and becomes an array with the first append; if no tag matches it stays void,
    // which copyIds reads as an empty list.
    juce::var ids;
    size_t found = 0;
    for (const auto& tag : tags)
    {
        for (const auto& candidate : candidates)
        {
            if (candidate.second == tag)
            {
                ids.append (candidate.first);
                ++found;
                // Stopping at the first match lets a tag add at most one id, so found equals the
                // number of tags exactly when each one was known. A tag given twice adds its id
                // twice and counts twice.
                break;
            }
        }
    }

    values[key] = ids;
    // With the tags "House" and "Foo", where just "House" is known with id 3, the ids are [3] and
    // found is 1 against 2 tags, so the step is refused. The partial list stays in values until
    // the next try replaces it.
    if (found != tags.size())
        return refuse (newProject, "You set incorrect " + what + "!");

    return true;
}

// Has nothing to refuse. The sharing answer is kept as given and turned into a flag in
// createNewProject.
bool KVNewServerProjectView::passLicenceStep()
{
    const auto& licence = getLicenseFrame();
    values["commercial"] = licence.isCommercial();
    values["terms"] = licence.isPersonalTerms();
    values["shared"] = licence.isShared();
    return true;
}

// Does no checking of its own and relies on the steps having passed; call it before the answers
// are reset. The record gets id 0.
void KVNewServerProjectView::createNewProject()
{
    KorvanthellProject project (0, getValue ("project_title").toString());
    project.type = (int) getValue ("project_type");
    project.title = getValue ("project_title").toString();
    project.description = getValue ("project_description").toString();
    project.softwareId = (int) getValue ("software_number");
    // The software member outlives this call, so with a zero id it would keep the id of an earlier
    // project.
    if (project.softwareId != 0)
        software.setID (project.softwareId);

    copyIds (getValue ("styles"), project.styleIds);
    copyIds (getValue ("skills"), project.talentIds);

    project.commercial = (bool) getValue ("commercial");
    project.terms = (bool) getValue ("terms");
    // The creation form carries sharing as a flag: both "Yes" answers share.
    project.shared = (int) getValue ("shared") != 0;

    // The task lists itself with the task panel; the project service frees it when it ends.
    new ProjectPushPullTask (project, juce::String(), getValue ("audio_preview").toString(), getValue ("path").toString(),
                             software, false);
}
