/*
 * Lets the user check one project and then either pick one of its branches or name a new one. The
 * choice lives in checkedProjectId; row numbers are worked out from it when needed, since a reload
 * can move rows. The list's "FillBranch" message sets the id and refills the branch box, while the
 * manager's "ProjectUpdateFinished" only moves the check mark. The new-branch toggle and the
 * branch box exclude each other, and the manager is listened to only while the frame is visible.
 */
#include "client/ui/projects/wizards/register/KVNPChooseKVProjectFrame.h"

#include "client/model/records/KorvanthellProject.h"
#include "client/projects/IProjectManager.h"
#include "client/ui/kit/KVAppColours.h"

#include <cmath>

namespace
{
    // Null stands for no choice, no manager or no such project, and callers treat these alike.
    // Looking a project up does not ask for a manager to be made.
    IProjectManager::ProjectPtr projectOfId (juce::int64 id)
    {
        if (id <= 0)
            return nullptr;
        auto* service = IProjectManager::GetManagerIfExists();
        return service != nullptr ? service->getProjectByID (id) : nullptr;
    }
}

KVNPChooseKVProjectFrame::KVNPChooseKVProjectFrame()
{
    descriptionLabel.setName ("descriptionLabel");
    descriptionLabel.setText ("Choose your Korvanthell project", juce::dontSendNotification);
    descriptionLabel.setColour (juce::Label::textColourId, KVAppColours::FramesDescriptionLabelsTextColour);
    addAndMakeVisible (descriptionLabel);

    newBranchToggle.setColour (juce::ToggleButton::textColourId, KVAppColours::FramesCommentLabelTextColour);
    newBranchToggle.addListener (this);
    addAndMakeVisible (newBranchToggle);

    versionNameEditor.setName ("chooseVersionNameTextEditor");
    versionNameEditor.setPopupMenuEnabled (true);
    versionNameEditor.setEnabled (false);
    versionNameEditor.setTextToShowWhenEmpty ("Choose a version name", KVAppColours::FramesTextEditorPlaceholderColour);
    addAndMakeVisible (versionNameEditor);

    projectList.setName ("projectCheckedListBox");
    projectList.setCanCheckedOnleOne (true);
    // The list and the project manager both report to actionListenerCallback(), which tells them
    // apart by the message text alone.
    projectList.addActionListener (this);
    addAndMakeVisible (projectList);

    branchComboBox.setTextWhenNothingSelected ("Select branch");
    branchComboBox.addListener (this);
    addAndMakeVisible (branchComboBox);
}

KVNPChooseKVProjectFrame::~KVNPChooseKVProjectFrame()
{
    listenToProjects (false);
    newBranchToggle.removeListener (this);
    projectList.removeActionListener (this);
    branchComboBox.removeListener (this);
}

void KVNPChooseKVProjectFrame::listenToProjects (bool listen)
{
    // Visibility can be reported again without having changed; the flag keeps adding and removing
    // paired. It also makes the destructor's call do nothing if the frame was never shown.
    if (listen == listening)
        return;

    if (auto* service = listen ? IProjectManager::GetManager() : IProjectManager::GetManagerIfExists())
    {
        if (listen)
            service->addActionListener (this);
        else
            service->removeActionListener (this);
    }
    listening = listen;
}

juce::int64 KVNPChooseKVProjectFrame::getProjectId() const
{
    // The stored id is not cleared when its project is gone, so the choice counts again if a later
    // reload brings the project back.
    return projectOfId (checkedProjectId) != nullptr ? checkedProjectId : -1;
}

juce::String KVNPChooseKVProjectFrame::getBranchName() const
{
    if (newBranchToggle.getToggleState())
        return versionNameEditor.getText();

    const int index = branchComboBox.getSelectedItemIndex();
    return index >= 0 ? branchComboBox.getItemText (index) : juce::String();
}

void KVNPChooseKVProjectFrame::selectProjectByName (const juce::String& title)
{
    auto* service = IProjectManager::GetManager();
    const auto list = service->accessProjectList();
    for (size_t row = 0; row < list.size(); ++row)
    {
        if (list[row].getName() != title)
            continue;

        // The id is what is kept; the row number serves only to check the row now.
        checkedProjectId = list[row].getUuid();
        projectList.updateContent();
        projectList.selectRow ((int) row, false, true);
        projectList.updateContent();
        fillBranchList();
        return;
    }
}

void KVNPChooseKVProjectFrame::selectBranchByName (const juce::String& name)
{
    for (int i = 0; i < branchComboBox.getNumItems(); ++i)
    {
        if (branchComboBox.getItemText (i) == name)
        {
            // The selection changes at once but comboBoxChanged() runs later. If the new-branch
            // toggle is on, getBranchName() goes on returning the typed name until then.
            branchComboBox.setSelectedItemIndex (i, juce::sendNotificationAsync);
            return;
        }
    }
}

void KVNPChooseKVProjectFrame::fillBranchList()
{
    branchComboBox.clear (juce::sendNotificationAsync);

    if (const auto project = projectOfId (checkedProjectId))
        for (const auto& branch : project->getBranches())
            if (branch.getID() != 0)
                branchComboBox.addItem (branch.getName(), branch.getID());
}

void KVNPChooseKVProjectFrame::followCheckedProject()
{
    projectList.updateContent();

    // If project 7 was in row 2 and a reload put one project above it, the search finds row 3 and
    // the check moves there. The id and the branch box are left alone.
    int row = -1;
    if (checkedProjectId > 0)
    {
        const auto list = IProjectManager::GetManager()->accessProjectList();
        for (size_t i = 0; i < list.size() && row < 0; ++i)
            if (list[i].getUuid() == checkedProjectId)
                row = (int) i;
    }

    if (row >= 0)
        projectList.selectRow (row, false, true);
    else
        projectList.uncheckedAll();
    projectList.updateContent();
}

void KVNPChooseKVProjectFrame::resetData()
{
    // The delayed notification finds no selected item, so it does not touch the toggle. Any typed
    // version name stays in the disabled editor, unread while the toggle is off, until the next
    // click on the toggle clears it.
    branchComboBox.clear (juce::sendNotificationAsync);
    newBranchToggle.setToggleState (false, juce::dontSendNotification);
    versionNameEditor.setEnabled (false);
    checkedProjectId = -1;
    projectList.uncheckedAll();
}

void KVNPChooseKVProjectFrame::buttonClicked (juce::Button* button)
{
    if (button != &newBranchToggle)
        return;

    branchComboBox.setSelectedItemIndex (-1, juce::sendNotificationAsync);
    versionNameEditor.clear();
    versionNameEditor.setEnabled (true);
    // Set on every click, so a second click cannot switch the toggle off; picking a branch does
    // that.
    newBranchToggle.setToggleState (true, juce::dontSendNotification);
}

void KVNPChooseKVProjectFrame::comboBoxChanged (juce::ComboBox* box)
{
    // The index test matters because buttonClicked() clears the selection and its notification
    // arrives afterwards. Without the test, that would switch the toggle straight off again.
    if (box == &branchComboBox && newBranchToggle.getToggleState() && branchComboBox.getSelectedItemIndex() >= 0)
        newBranchToggle.setToggleState (false, juce::dontSendNotification);
}

void KVNPChooseKVProjectFrame::actionListenerCallback (const juce::String& message)
{
    if (message == "ProjectUpdateFinished")
    {
        // The list was reloaded: the rows follow it, the choice stays on its project.
        if (isShowing())
            followCheckedProject();
        return;
    }

    if (! message.containsIgnoreCase ("FillBranch"))
        return;

    // The project the user checked is the one its row showed, whatever the list holds now.
    checkedProjectId = -1;
    const auto row = projectList.checkedIndex;
    // The row component knows the id it displayed. If row 2 showed project 7 and the reloaded list
    // has project 9 there, 7 is kept. The list is consulted only when the row has no such
    // component, and a row past its end leaves -1.
    if (auto* shown = dynamic_cast<KVCLBRowComponent*> (projectList.getComponentForRowNumber ((int) row)))
    {
        checkedProjectId = shown->projectId;
    }
    else if (row >= 0)
    {
        const auto list = IProjectManager::GetManager()->accessProjectList();
        if (row < (juce::int64) list.size())
            checkedProjectId = list[(size_t) row].getUuid();
    }

    fillBranchList();
    // Selects the first branch, if there is one. The change then reaches comboBoxChanged(), so
    // checking a project with branches also ends "Create a new branch".
    branchComboBox.setSelectedItemIndex (0, juce::sendNotificationAsync);
}

void KVNPChooseKVProjectFrame::visibilityChanged()
{
    listenToProjects (isVisible());
    // Catches up with reloads that went unheard while the frame was hidden.
    if (isVisible())
        followCheckedProject();
}

void KVNPChooseKVProjectFrame::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabContentBackground);
}

void KVNPChooseKVProjectFrame::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    if (width <= 0)
        return;

    const auto font = descriptionLabel.getFont();
    // Estimates wrapping from the total text width: 450 pixels in a frame 200 wide count as 3
    // lines.
    const int lines = juce::jmax (1, (int) std::ceil (font.getStringWidthFloat (descriptionLabel.getText()) / (float) width));
    descriptionLabel.setBounds (0, 25, width, (int) std::ceil (font.getHeight() * (float) lines));

    branchComboBox.setBounds (0, height - 33, 202, 25);
    // The fitted width depends on the height, so the height comes first.
    newBranchToggle.setBounds (branchComboBox.getRight() + 28, height - 32, newBranchToggle.getWidth(), 22);
    newBranchToggle.changeWidthToFitText();
    versionNameEditor.setBounds (newBranchToggle.getRight() + 11, height - 33, 202, 25);

    const int listTop = descriptionLabel.getBottom() + 17;
    // The list fills what is left between the description and the bottom row. With height 400 and
    // listTop 57 it gets 367 - 8 - 57 = 302; a frame too short for it gives 0 instead of a
    // negative height.
    projectList.setBounds (0, listTop, width, juce::jmax (0, versionNameEditor.getY() - 8 - listTop));
}
