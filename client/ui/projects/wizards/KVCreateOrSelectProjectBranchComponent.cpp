/*
 * Collects a project, a branch and, where the form shows them, a title and comment, and turns them
 * into one push. The constructor reveals the controls of its form; combo and editor callbacks then
 * keep Done enabled only while the input suffices. Done leads through DoDone() to
 * CreateRevision(), which pushes straight to an existing branch or has KVBranchCreation make a new
 * one first. The project manager's update message refills the project list, so the component stays
 * registered with the manager from the end of its constructor until its destructor.
 */
#include "client/ui/projects/wizards/KVCreateOrSelectProjectBranchComponent.h"

#include "client/model/records/KVSoftware.h"
#include "client/net/KVAlertPresenter.h"
#include "client/projects/IProjectManager.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/projects/wizards/KVBranchCreation.h"

#include <cmath>

namespace
{
    const juce::Colour labelColour (161, 161, 161);

    // An unregistered revision with the flag set gets Form::none: just the heading and the two
    // buttons are visible, and Done stays disabled because UpdateDoneButtonEnableState() demands
    // Form::push whenever the flag is set.
    KVCreateOrSelectProjectBranchComponent::Form formOf (const GenericProject& revision, bool flag)
    {
        using Form = KVCreateOrSelectProjectBranchComponent::Form;
        if (revision.getID() > 0)
            return flag ? Form::push : Form::pushToBranch;
        return flag ? Form::none : Form::attach;
    }

    int labelTextWidth (const juce::Label& label)
    {
        return (int) std::ceil (label.getFont().getStringWidthFloat (label.getText()));
    }

    /** The client's skin paints a disabled button like an enabled one: a button that cannot
        act is dimmed, and its tooltip says what it waits for. */
    void enableShowingWhy (juce::TextButton& button, bool enabled, const juce::String& waitsFor)
    {
        button.setEnabled (enabled);
        button.setAlpha (enabled ? 1.0f : 0.4f);
        button.setTooltip (enabled ? juce::String() : waitsFor);
    }
}

KVCreateOrSelectProjectBranchComponent::CBranchesComboBox::~CBranchesComboBox() = default;

void KVCreateOrSelectProjectBranchComponent::CBranchesComboBox::fillOnce()
{
    if (filled)
        return;

    // Set before the lookup, so a project that is missing or has no branches is not looked up
    // again at each opening; setProject() is what allows another try.
    filled = true;
    if (projectId == 0)
        return;

    // Branch id 0 is left out because juce::ComboBox reserves item id 0 for "nothing selected". A
    // missing manager or project just leaves the list empty.
    if (auto* service = IProjectManager::GetManagerIfExists())
        if (const auto project = service->getProjectByID (projectId))
            for (const auto& branch : project->getBranches())
                if (branch.getID() != 0)
                    addItem (branch.getName(), branch.getID());
}

void KVCreateOrSelectProjectBranchComponent::CBranchesComboBox::showPopup()
{
    // The items must be there before the base class builds its menu from them.
    fillOnce();
    juce::ComboBox::showPopup();
}

void KVCreateOrSelectProjectBranchComponent::CBranchesComboBox::setProject (int id)
{
    projectId = id;
    filled = false;
    // A selection lost here is announced later, not inside this call, so comboBoxChanged() sees
    // the new project id and the emptied list together when it updates Done.
    clear (juce::sendNotificationAsync);
}

KVCreateOrSelectProjectBranchComponent::KVCreateOrSelectProjectBranchComponent (const juce::String& localPath,
                                                                                const GenericProject& rev, bool f,
                                                                                juce::Component* ownerComponent)
    : path (localPath), revision (rev), flag (f), form (formOf (rev, f)), owner (ownerComponent)
{
    setName ("KVCreateOrSelectProjectBranchComponent");

    for (auto* label : { &heading, &orLabel, &newRevisionLabel })
    {
        label->setColour (juce::Label::textColourId, labelColour);
        label->setJustificationType (juce::Justification::centred);
        label->setBorderSize ({});
        // Added hidden; the switch on the form below shows the ones that form uses.
        addChildComponent (*label);
    }
    heading.setVisible (true);

    projectCombo.setTextWhenNothingSelected ("Select project");
    branchCombo.setTextWhenNothingSelected ("Select branch");
    projectCombo.addListener (this);
    branchCombo.addListener (this);
    addChildComponent (projectCombo);
    addChildComponent (branchCombo);

    const auto placeholder = [] (juce::TextEditor& editor, const juce::String& text)
    {
        editor.setTextToShowWhenEmpty (text, editor.findColour (juce::TextEditor::textColourId).withMultipliedAlpha (0.5f));
    };
    placeholder (newBranchEditor, "New branch, enter name");
    placeholder (titleEditor, "Enter title");
    placeholder (commentEditor, "Enter comment");
    for (auto* editor : { &newBranchEditor, &titleEditor, &commentEditor })
    {
        editor->addListener (this);
        addChildComponent (*editor);
    }

    for (auto* button : { &doneButton, &secondButton })
    {
        button->setColour (juce::TextButton::buttonColourId, KVAppColours::ButtonMainBackgroundColour);
        button->addListener (this);
        addAndMakeVisible (*button);
    }
    secondButton.setButtonText ("Create new");

    switch (form)
    {
        case Form::attach:
            // The casts give the braced list one element type, which the compiler could not deduce
            // from labels, combos and editors mixed.
            for (juce::Component* c : { (juce::Component*) &orLabel, (juce::Component*) &projectCombo,
                                        (juce::Component*) &branchCombo, (juce::Component*) &newBranchEditor })
                c->setVisible (true);
            setSize (222, 231);
            break;

        case Form::push:
            // The text comes before setSize(), which calls resized(), where the heading is centred
            // by the width of its text.
            heading.setText ("Push Revision", juce::dontSendNotification);
            titleEditor.setVisible (true);
            commentEditor.setVisible (true);
            doneButton.setButtonText ("Next");
            secondButton.setVisible (false);
            setSize (222, 161);
            break;

        case Form::pushToBranch:
            heading.setText ("Push project to different branch", juce::dontSendNotification);
            for (juce::Component* c : { (juce::Component*) &orLabel, (juce::Component*) &branchCombo,
                                        (juce::Component*) &newBranchEditor, (juce::Component*) &newRevisionLabel,
                                        (juce::Component*) &titleEditor, (juce::Component*) &commentEditor })
                c->setVisible (true);
            doneButton.setButtonText ("Push");
            secondButton.setVisible (false);
            setSize (222, 287);
            break;

        case Form::none:
            setSize (222, 231);
            break;
    }

    // Sets the first state directly. A project that FillProjectsCombo() selects afterwards arrives
    // as a deferred comboBoxChanged(), which updates the button again.
    UpdateDoneButtonEnableState();

    // The other two forms show no project combo and take their target from the revision, so they
    // need no list at the start.
    if (form == Form::attach || form == Form::pushToBranch)
        FillProjectsCombo();

    IProjectManager::GetManager()->addActionListener (this);
}

KVCreateOrSelectProjectBranchComponent::~KVCreateOrSelectProjectBranchComponent()
{
    // The manager may be gone by the time the popup closes, hence the null check before
    // unregistering.
    if (auto* service = IProjectManager::GetManagerIfExists())
        service->removeActionListener (this);

    projectCombo.removeListener (this);
    branchCombo.removeListener (this);
    for (auto* editor : { &newBranchEditor, &titleEditor, &commentEditor })
        editor->removeListener (this);
    doneButton.removeListener (this);
    secondButton.removeListener (this);
}

// Rebuilds the project combo from the manager, at construction and after each finished project
// update. An unregistered folder may go to any listed project; a registered revision is tied to
// its own, which is the single item and is selected at once.
void KVCreateOrSelectProjectBranchComponent::FillProjectsCombo()
{
    projectCombo.clear (juce::sendNotificationAsync);
    auto* service = IProjectManager::GetManager();

    if (! isRegistered())
    {
        // The item id is the project's uuid, which CreateRevision() reads back as the target
        // project id. A uuid of 0 cannot be offered, since the combo uses 0 for no selection.
        for (const auto& project : service->accessProjectList())
            if (project.getUuid() != 0)
                projectCombo.addItem (project.getName(), project.getUuid());
        return;
    }

    // A project the list no longer holds leaves the combo empty: there is nothing to push to.
    if (const auto project = service->getProjectByID (revision.getProjectID()))
    {
        projectCombo.addItem (project->getName(), project->getUuid());
        projectCombo.setSelectedItemIndex (0, juce::sendNotificationAsync);
    }
}

void KVCreateOrSelectProjectBranchComponent::UpdateDoneButtonEnableState()
{
    // With the flag set the combos are hidden and play no part; a non-empty title in the push form
    // is the one condition.
    if (flag)
    {
        enableShowingWhy (doneButton, form == Form::push && titleEditor.getText().isNotEmpty(),
                          form == Form::push ? "Enter a title for the revision first" : juce::String());
        return;
    }

    // Needs a project plus either a listed branch or a typed name. The tooltip names the first
    // thing lacking: with no project it asks for one, even if a branch name is already typed.
    enableShowingWhy (doneButton, projectCombo.getSelectedId() != 0
                                      && (branchCombo.getSelectedId() != 0 || newBranchEditor.getText().isNotEmpty()),
                      projectCombo.getSelectedId() == 0 ? "Select a project first" : "Select a branch or name a new one first");
}

void KVCreateOrSelectProjectBranchComponent::dismissPopup()
{
    // Does nothing when the direct parent is not a KVPopupDialog, so the component can also be
    // hosted elsewhere.
    if (auto* popup = dynamic_cast<KVPopupDialog*> (getParentComponent()))
        popup->dismiss();
}

void KVCreateOrSelectProjectBranchComponent::DoDone()
{
    // DoDone() is public, so the button's state is checked again for calls that do not come from a
    // click.
    if (! doneButton.isEnabled())
        return;

    // Only a notice, the push still goes on: with branch 12 selected and "mix" typed,
    // CreateRevision() pushes to 12 and creates no branch.
    if (branchCombo.getSelectedId() != 0 && newBranchEditor.getText().isNotEmpty())
        KVAlertPresenter::warn ("Warning", "The branch selected in the drop down is the one the app takes as entry, the one of the text field is ignored");

    // After a refusal the popup stays open, so the user can change the input or cancel.
    if (CreateRevision())
        dismissPopup();
}

void KVCreateOrSelectProjectBranchComponent::DoCreate()
{
    // The owner is told first and the popup is dismissed last, so no member is read after the
    // dismissal.
    if (onCreateProject)
        onCreateProject (revision.getDirectory());
    dismissPopup();
}

bool KVCreateOrSelectProjectBranchComponent::CreateRevision()
{
    int projectId = projectCombo.getSelectedId();
    int branchId = branchCombo.getSelectedId();
    // The flag's forms show no combos, so the target is the revision's own project and branch.
    if (flag)
    {
        projectId = revision.getProjectID();
        branchId = revision.getBranchID();
    }

    GenericProject record;
    record.setKVProjectID (projectId);

    if (! isRegistered())
    {
        // The row's folder itself is pushed, with the program of its project file; a folder
        // without a project file of a known program is not pushed at all.
        const auto projectFile = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
        // The revision's directory wins when it is an absolute path; otherwise the folder holding
        // the project file is taken.
        auto folder = juce::File::isAbsolutePath (revision.getDirectory()) ? juce::File (revision.getDirectory())
                                                                           : projectFile.getParentDirectory();
        // The program is found by the file's extension turned into a wildcard: "song.xyz" is
        // looked up as "*.xyz". With no usable path the id stays 0 and the check below refuses.
        const int softwareId = projectFile != juce::File() ? KVSoftware::getIdByWildCard ("*" + projectFile.getFileExtension()) : 0;

        // The file must also lie inside the folder, at whatever depth, or the push would send a
        // folder without the project file that determined the program.
        if (softwareId <= 0 || ! folder.isDirectory() || ! projectFile.exists() || ! projectFile.isAChildOf (folder))
        {
            KVAlertPresenter::warn ("Attach a file to server project",
                  "There is no project file of a known music program in this folder, nothing was pushed.");
            return false;
        }

        // The attach form has no title or comment editor, so fixed texts fill both fields.
        record.setDirectory (folder);
        record.setComment ("New UI no design for comment");
        record.setTitle ("New UI no design title");
        record.setSoftwareID (softwareId);
    }
    else
    {
        // For a registered revision the path is the folder itself, and the program is taken over
        // from the revision instead of being worked out from a file.
        record.setDirectory (path);
        record.setTitle (titleEditor.getText());
        record.setComment (commentEditor.getText());
        record.setSoftwareID (revision.getSoftwareID());
    }

    if (branchId != 0)
    {
        KVBranchCreation::pushOrRefuse (record, branchId);
        return true;
    }

    // A new branch first; the popup may close meanwhile, the push needs nothing of it.
    KVBranchCreation::start (newBranchEditor.getText(), projectId, [record] (int newBranchId)
    {
        KVBranchCreation::pushOrRefuse (record, newBranchId);
    });
    // True here means that the request is under way, not that the branch exists; a failure is
    // reported later by pushOrRefuse() in the callback.
    return true;
}

void KVCreateOrSelectProjectBranchComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (204, 204, 204));
    g.drawHorizontalLine (32, 0.0f, (float) getWidth());
}

void KVCreateOrSelectProjectBranchComponent::resized()
{
    // Every control gets bounds in every form, hidden ones too, because each row is placed from
    // the bottom of the one before it.
    const int w = getWidth();
    const int fieldWidth = w - 27;
    const auto centred = [w] (juce::Label& label, int y, int extra)
    {
        // The extra is shared by both sides of the text: 40 pixels of text plus 10 in a width of
        // 222 gives a label 50 wide at x 86.
        const int width = labelTextWidth (label) + extra;
        label.setBounds ((w - width) / 2, y, width, (int) std::ceil (label.getFont().getHeight()));
    };

    centred (heading, 12, 0);
    projectCombo.setBounds (12, 49, fieldWidth, 24);
    // Where the project combo is hidden, the branch combo takes over its place at 49.
    branchCombo.setBounds (12, form == Form::attach || form == Form::none ? projectCombo.getBottom() + 17 : 49, fieldWidth, 24);
    centred (orLabel, branchCombo.getBottom() + 12, 10);
    newBranchEditor.setBounds (12, orLabel.getBottom() + 9, fieldWidth, 24);
    centred (newRevisionLabel, newBranchEditor.getBottom() + 12, 10);
    // In the push form the title moves up to the first row: title 49 to 73, comment 82 to 106,
    // button 123 to 150, within the height of 161 set in the constructor.
    titleEditor.setBounds (12, form == Form::push ? 49 : newRevisionLabel.getBottom() + 9, fieldWidth, 24);
    commentEditor.setBounds (12, titleEditor.getBottom() + 9, fieldWidth, 24);

    if (form == Form::attach || form == Form::none)
    {
        doneButton.setBounds (12, newBranchEditor.getBottom() + 17, 62, 27);
        secondButton.setBounds (doneButton.getRight() + 5, doneButton.getY(), 62, 27);
    }
    else
    {
        doneButton.setBounds (12, commentEditor.getBottom() + 17, 62, 27);
    }
}

void KVCreateOrSelectProjectBranchComponent::buttonClicked (juce::Button* button)
{
    if (button == &doneButton)
        DoDone();
    else if (button == &secondButton)
        DoCreate();
}

void KVCreateOrSelectProjectBranchComponent::comboBoxChanged (juce::ComboBox* box)
{
    // Only a different project resets the branches. A refill that clears the combo and selects the
    // same project again sends its change deferred, when the ids match once more, so the chosen
    // branch survives.
    if (box == &projectCombo && projectCombo.getSelectedId() != branchCombo.getProjectId())
        branchCombo.setProject (projectCombo.getSelectedId());

    UpdateDoneButtonEnableState();
}

void KVCreateOrSelectProjectBranchComponent::textEditorTextChanged (juce::TextEditor& editor)
{
    // The comment is optional and never affects Done, so its edits are ignored.
    if (&editor == &titleEditor || &editor == &newBranchEditor)
        UpdateDoneButtonEnableState();
}

void KVCreateOrSelectProjectBranchComponent::actionListenerCallback (const juce::String& message)
{
    // Other messages from the manager are ignored; this one means the listed projects may have
    // changed.
    if (message == "ProjectUpdateFinished")
        FillProjectsCombo();
}
