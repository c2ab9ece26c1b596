/*
 * Collects a folder, a target project and branch, and a title and comment, then pushes the folder
 * as a revision. Next stores the answers of a passed step in values, and nothing is sent before
 * Finish. Finish looks the project up again, then pushes to the branch of the given name or first
 * has it created in the background. In that case branchCreated picks up the flow when the id
 * arrives. Both ways end in pushToBranch, which closes the wizard on success and leaves it open
 * for another try on failure.
 */
#include "client/ui/projects/wizards/KVRegisterProjectView.h"

#include "client/model/records/GenericProject.h"
#include "client/net/KVAlertPresenter.h"
#include "client/projects/IProjectManager.h"
#include "client/ui/projects/wizards/KVBranchCreation.h"
#include "client/ui/projects/wizards/KVProjectFolderCheck.h"
#include "client/ui/projects/wizards/newproject/KVNPSpecifyPathForProjectFrame.h"
#include "client/ui/projects/wizards/newproject/KVNSPFinishFrame.h"
#include "client/ui/projects/wizards/register/KVNPChooseKVProjectFrame.h"
#include "client/ui/projects/wizards/register/KVNPTitleDescriptionFrame.h"

KVRegisterProjectView::KVRegisterProjectView()
{
    setName ("registerManProject");
    // Added in step order, since the getters below fetch frames by step number and cast them
    // unchecked.
    addFrame (new KVNPSpecifyPathForProjectFrame(), "specifyFrame");
    addFrame (new KVNPChooseKVProjectFrame(), "chooseProjectFrame");
    addFrame (new KVNPTitleDescriptionFrame(), "titleDescriptionFrame");
    addFrame (new KVNSPFinishFrame(), "finishFrame");
}

KVRegisterProjectView::~KVRegisterProjectView() = default;

KVNPSpecifyPathForProjectFrame& KVRegisterProjectView::getPathFrame()
{
    return *static_cast<KVNPSpecifyPathForProjectFrame*> (getFrame (pathStep));
}

KVNPChooseKVProjectFrame& KVRegisterProjectView::getChooseFrame()
{
    return *static_cast<KVNPChooseKVProjectFrame*> (getFrame (projectStep));
}

KVNPTitleDescriptionFrame& KVRegisterProjectView::getTitleFrame()
{
    return *static_cast<KVNPTitleDescriptionFrame*> (getFrame (titleStep));
}

KVNSPFinishFrame& KVRegisterProjectView::getFinishFrame()
{
    return *static_cast<KVNSPFinishFrame*> (getFrame (finishStep));
}

void KVRegisterProjectView::show()
{
    openOnFirstStep();
}

// Just remembers the names; next() applies them after the path step, and does so only when both
// are non-empty.
void KVRegisterProjectView::preselectProjectAndBranch (const juce::String& projectName, const juce::String& branchName)
{
    preselectedProject = projectName;
    preselectedBranch = branchName;
}

void KVRegisterProjectView::buttonClicked (juce::Button* button)
{
    // While the branch is being created the answers must stay as they are, because pushToBranch
    // reads them when the id comes back.
    if (isCreatingBranch())
        return;

    if (button == &getCancelButton())
        cancel();
    else if (button == &getNextButton())
        next();
    else if (button == &getBackButton())
        back();
    else if (button == &getFinishButton())
        finish();
}

bool KVRegisterProjectView::passPathStep()
{
    const auto path = getPathFrame().getPath();
    values["path"] = path;

    const auto outcome = KVProjectFolderCheck::check (path);
    if (outcome.refusal)
    {
        KVAlertPresenter::warn (outcome.refusal->title, outcome.refusal->text);
        return false;
    }

    values["software_number"] = outcome.softwareId;
    return true;
}

bool KVRegisterProjectView::passProjectStep()
{
    auto& frame = getChooseFrame();
    const auto projectId = frame.getProjectId();
    // Both -1 and 0 stand for no project chosen.
    if (projectId == -1 || projectId == 0)
    {
        KVAlertPresenter::warn ("Project selection", "Please select the project for which you want to upload the files");
        return false;
    }

    const auto branchName = frame.getBranchName();
    // The blanks are removed for this test alone; the name is stored as typed.
    if (branchName.removeCharacters (" ").isEmpty())
    {
        KVAlertPresenter::warn ("New Project", "You must enter a branch name!");
        return false;
    }

    values["project_id"] = projectId;
    values["branch_name"] = branchName;
    return true;
}

bool KVRegisterProjectView::passTitleStep()
{
    const auto [title, comment] = getTitleFrame().getResult();
    // Both texts are required, and neither is stored unless both are there.
    if (title.isEmpty() || comment.isEmpty())
    {
        KVAlertPresenter::warn ("Revision details", "Please add a tittle and comment for your revision");
        return false;
    }

    values["title"] = title;
    values["description"] = comment;
    return true;
}

void KVRegisterProjectView::next()
{
    const auto step = getCurrentStep();
    if (step == pathStep)
    {
        if (! passPathStep())
            return;

        getBackButton().setVisible (true);
        goToStep (projectStep);
        // Runs after each pass of the path step, so going back and pressing Next again applies the
        // preset names again.
        if (preselectedProject.isNotEmpty() && preselectedBranch.isNotEmpty())
        {
            getChooseFrame().selectProjectByName (preselectedProject);
            getChooseFrame().selectBranchByName (preselectedBranch);
        }
    }
    else if (step == projectStep)
    {
        if (passProjectStep())
            goToStep (titleStep);
    }
    else if (step == titleStep)
    {
        if (! passTitleStep())
            return;

        getNextButton().setVisible (false);
        getFinishButton().setVisible (true);
        goToStep (finishStep);
    }
}

void KVRegisterProjectView::back()
{
    const auto step = getCurrentStep();
    if (step > pathStep)
        goToStep (step - 1);
    // Reads the step again after the move: from step 1 the wizard is now on 0 and Back has to go.
    // On step 0 nothing moves.
    if (getCurrentStep() == pathStep)
        getBackButton().setVisible (false);

    getFinishButton().setVisible (false);
    getNextButton().setVisible (true);
    resized();
}

void KVRegisterProjectView::cancel()
{
    closeAndReset();
}

void KVRegisterProjectView::finish()
{
    auto* service = IProjectManager::GetManager();
    const auto projectId = (juce::int64) getValue ("project_id");
    const auto branchName = getValue ("branch_name").toString();

    // The project the user checked, by its id: a reloaded list cannot send the push elsewhere.
    if (service->getProjectByID (projectId) == nullptr)
    {
        showError();
        KVAlertPresenter::warn ("Project selection", "The project you chose is no longer in your list, please choose it again");
        return;
    }

    // Ids start at 1, so an existing branch with id 12 is pushed to at once, while 0 or less means
    // the name is new and a branch must be created.
    const auto existing = service->getBranchByName (branchName, (int) projectId);
    if (existing.getID() >= 1)
    {
        pushToBranch (existing.getID());
        return;
    }

    // A new branch: the server call runs on a worker, the wizard waits with its buttons off.
    creatingBranch = true;
    // Cancel is switched off too, so the wizard cannot be closed by its own buttons during the
    // wait.
    setButtonsEnabled (false);
    // The wizard may be deleted before the answer comes. The safe pointer is null by then, and the
    // result is dropped.
    KVBranchCreation::start (branchName, projectId, [self = juce::Component::SafePointer<KVRegisterProjectView> (this)] (int branchId)
    {
        if (self != nullptr)
            self->branchCreated (branchId);
    });
}

// The buttons come back before the push, because a refused push leaves the wizard open and the
// user needs them to try again. The id is handed on as received; pushOrRefuse decides about it.
void KVRegisterProjectView::branchCreated (int branchId)
{
    creatingBranch = false;
    setButtonsEnabled (true);
    pushToBranch (branchId);
}

void KVRegisterProjectView::showError()
{
    getFinishFrame().setText ("Error!", {});
}

// Builds the revision from the stored answers, not from the frames, so it sends what the checks
// accepted. The project id is read as 64 bits and narrowed to int for the record.
void KVRegisterProjectView::pushToBranch (int branchId)
{
    GenericProject revision;
    revision.setSoftwareID ((int) getValue ("software_number"));
    revision.setKVProjectID ((int) (juce::int64) getValue ("project_id"));
    revision.setTitle (getValue ("title").toString());
    revision.setComment (getValue ("description").toString());
    revision.setDirectory (getValue ("path").toString());

    if (! KVBranchCreation::pushOrRefuse (revision, branchId))
    {
        // Nothing was pushed: the wizard stays on the finish step, Finish tries again.
        showError();
        return;
    }

    // An earlier failed try may have put "Error!" on this frame, so it is reset before closing.
    getFinishFrame().resetData();
    closeAndReset();
}

void KVRegisterProjectView::setButtonsEnabled (bool enabled)
{
    // Changes whether the buttons react, not which are visible, so the Next and Finish swap made
    // by the steps is kept.
    for (auto* button : { &getCancelButton(), &getBackButton(), &getNextButton(), &getFinishButton() })
        button->setEnabled (enabled);
}
