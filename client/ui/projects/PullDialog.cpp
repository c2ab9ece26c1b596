/*
 * Asks for a pull folder, or for a push comment and title, in a modal window and starts the
 * matching task through Services. For a pull, the path field begins with proposedFolder; a changed
 * path or the Next button leads to filenameComponentChanged, which accepts a free folder and asks
 * the user about an occupied one. forcePull starts the task, records it in the attachment and
 * closes the window. A push writes both texts into the revision before its task starts. The
 * Services object in use is shared by all dialogs.
 */
#include "client/ui/projects/PullDialog.h"

#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVSoftware.h"
#include "client/model/records/KorvanthellProject.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/projects/IProjectManager.h"
#include "client/ui/dialogs/KVFileChooser.h"
#include "platform/KVFilenameField.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "platform/KVPathNames.h"

namespace
{
    // Null selects the built-in services. A replacement is not owned and has to stay alive while
    // it is installed.
    PullDialog::Services* installed = nullptr;

    /** A server name as one folder name: separators and control characters become "_", a
        leading "~" too; a name that stays "." or ".." or empty gives no folder at all. */
    juce::String legalName (const juce::String& name)
    {
        juce::String cleaned;
        // Each bad character is replaced, not removed: "../Mix" becomes ".._Mix", which has no
        // separator left.
        for (auto c : name.trim())
            cleaned << ((c == '/' || c == '\\' || c < 32 || c == 127) ? juce::juce_wchar ('_') : c);

        if (cleaned.startsWithChar ('~'))
            cleaned = "_" + cleaned.substring (1);
        // The limit counts UTF-8 bytes, as Linux file systems commonly do for a name, but whole
        // characters are dropped so that none is cut in half. A name of 130 "é" takes 260 bytes
        // and ends as 127 characters, 254 bytes.
        while (cleaned.getNumBytesAsUTF8() > 255)
            cleaned = cleaned.dropLastCharacters (1);

        return isSinglePathComponent (cleaned) ? cleaned : juce::String();
    }

    juce::File below (const juce::File& folder, const juce::String& serverName)
    {
        const auto name = legalName (serverName);
        // A name that gives nothing usable only skips its own level; the rest of the proposal is
        // still built.
        if (name.isEmpty())
            return folder;
        const auto child = childOf (folder, name);
        return child != juce::File() ? child : folder;
    }
}

juce::File PullDialog::Services::defaultPullFolder()
{
    return IProjectManager::GetManager()->getDefaultPullDirectory();
}

std::optional<KorvanthellProject> PullDialog::Services::findProject (int projectId)
{
    // The caller receives a copy of the project, independent of the service's own record.
    if (auto project = IProjectManager::GetManager()->getProjectByID (projectId))
        return *project;
    return std::nullopt;
}

juce::String PullDialog::Services::softwareName (int softwareId)
{
    return KVSoftware::getSoftwareById (softwareId).GetName();
}

bool PullDialog::Services::isFreePath (const juce::String& folder)
{
    auto* connection = userDatabaseConnection();
    // Without a database connection the folder counts as occupied, so the user is asked before
    // anything is overwritten.
    return connection != nullptr && DBWrapper (connection).isFreePath (folder);
}

juce::File PullDialog::Services::chooseFolder (const juce::File& start)
{
    return KVFileChooser::chooseFolder (TRANS ("Choose a new directory"), start);
}

ProjectPushPullTask* PullDialog::Services::startPull (GenericProject& revision, const juce::String& folder, Attachment* target)
{
    // Without an attachment the task gets a null row and index -1, the same values that
    // KVProjectViewHooks::startPull passes.
    return new ProjectPushPullTask (revision, folder, false, false, target != nullptr ? target->row : nullptr,
                                    target != nullptr ? target->index : -1);
}

void PullDialog::Services::startPush (GenericProject& revision)
{
    KVSoftware none;
    ProjectPushPullTask::RunProjectPushPullTask (revision, false, none);
}

PullDialog::Services& PullDialog::services()
{
    static Services own;
    // Looked up again on each call, so useServices also affects a dialog that is already open.
    return installed != nullptr ? *installed : own;
}

void PullDialog::useServices (Services* replacement)
{
    installed = replacement;
}

juce::File PullDialog::proposedFolder (const GenericProject& revision, Services& with)
{
    const auto root = with.defaultPullFolder();
    auto folder = root;

    // A project "Song/1" with branch "main" and program "X" gives root/Song_1/main/X. If no branch
    // matches, that level is left out; if the project is unknown, the revision's comment takes the
    // place of project and branch.
    if (const auto project = with.findProject (revision.getProjectID()))
    {
        folder = below (folder, project->getName());
        for (const auto& branch : project->getBranches())
            if (branch.getID() == revision.getBranchID())
            {
                folder = below (folder, branch.getName());
                break;
            }
    }
    else
    {
        folder = below (folder, revision.getComment());
    }

    folder = below (folder, with.softwareName (revision.getSoftwareID()));

    // Every part came from a single legal name, so this holds; it stays as the last word.
    return folder == root || isInside (root, folder) ? folder : root;
}

bool PullDialog::show (GenericProject& revision, bool push, Attachment* attachment)
{
    KVAppLookAndFeel look;
    auto* dialog = new PullDialog (revision, push, attachment);
    dialog->setSize (600, push ? 200 : 140);
    dialog->setLookAndFeel (&look);

    juce::DialogWindow::LaunchOptions options;
    // The window owns the dialog from here on, so the pointer must not be used once the modal loop
    // has ended.
    options.content.setOwned (dialog);
    options.dialogTitle = juce::String (push ? "Push Revision" : "Pull Revision") + " - Select path";
    options.dialogBackgroundColour = juce::Colours::darkgrey;
    options.escapeKeyTriggersCloseButton = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
   #if JUCE_MODAL_LOOPS_PERMITTED
    options.runModal();
   #endif
    // Read after the loop, when forcePull may have stored a task. Without an attachment the result
    // is false even if a pull was started.
    return attachment != nullptr && attachment->pullTask != nullptr;
}

PullDialog::PullDialog (GenericProject& rev, bool isPush, Attachment* target)
    : revision (rev), attachment (target), push (isPush)
{
    if (push)
    {
        commentLabel = std::make_unique<juce::Label> ("commentLabel", "Revision comment");
        titleLabel = std::make_unique<juce::Label> ("titleLabel", "Revision title");
        commentEditor = std::make_unique<juce::TextEditor> ("commentEditor");
        titleEditor = std::make_unique<juce::TextEditor> ("titleEditor");
        for (juce::Component* c : { (juce::Component*) commentLabel.get(), (juce::Component*) commentEditor.get(),
                                    (juce::Component*) titleLabel.get(), (juce::Component*) titleEditor.get() })
            addAndMakeVisible (c);
    }
    else
    {
        folderChooser = std::make_unique<KVFilenameField> ("projectLocation", proposedFolder (revision, services()),
                                                           true, true, juce::String(), "New Project Location");
        // Registered after the field has received its proposal, so building the dialog does not
        // raise the question about an occupied folder.
        folderChooser->addListener (this);
        addAndMakeVisible (*folderChooser);
    }

    nextButton.addListener (this);
    addAndMakeVisible (nextButton);
}

PullDialog::~PullDialog()
{
    // Push mode creates no folder chooser, so there may be nothing to unregister from.
    if (folderChooser != nullptr)
        folderChooser->removeListener (this);
    nextButton.removeListener (this);
}

void PullDialog::closeWindow()
{
    // Ends the modal loop that show() is waiting in.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (0);
}

void PullDialog::buttonClicked (juce::Button* button)
{
    if (button != &nextButton)
        return;

    if (push)
    {
        const auto comment = commentEditor->getText();
        // The dialog stays open and the revision is still unchanged at this point, so the user can
        // add the comment and press Next again.
        if (comment.isEmpty())
        {
            KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Error",
                                                 "You cannot push a revision without a comment");
            return;
        }

        // Both texts must be set before startPush, which is given only the revision.
        revision.setComment (comment);
        revision.setTitle (titleEditor->getText());
        services().startPush (revision);
        closeWindow();
        return;
    }

    filenameComponentChanged (folderChooser.get());
    if (pathAccepted)
        forcePull();
}

void PullDialog::filenameComponentChanged (juce::FilenameComponent* chooser)
{
    if (chooser == nullptr)
        return;

    const auto folder = chooser->getCurrentFile();
    if (services().isFreePath (folder.getFullPathName()))
    {
        // A free folder is only marked here; the pull waits for the Next button.
        pathAccepted = true;
        return;
    }

    // The question and the chooser are modal: the dialog may be closed meanwhile.
    const juce::Component::SafePointer<PullDialog> dialog (this);
    const int answer = KVAlertPresenter::get().ask (juce::MessageBoxIconType::WarningIcon, "Warning",
        "This folder contains files from other revision, if you user this directory for pull this will delete current files. "
        "You can choose an option to select another directory",
        { "Override existing revision", "Choose another folder" });

    if (dialog == nullptr)
        return;

    // 0 is the position of "Override existing revision" in the list above; any other answer leads
    // to the folder chooser.
    if (answer == 0)
    {
        forcePull();
        return;
    }

    // Cleared before the chooser opens, so that cancelling it leaves no earlier acceptance in
    // force.
    pathAccepted = false;
    const auto picked = services().chooseFolder (folder);
    if (picked != juce::File() && dialog != nullptr)
        chooser->setCurrentFile (picked, true, juce::sendNotificationAsync);
}

void PullDialog::forcePull()
{
    if (folderChooser == nullptr)
        return;

    auto* task = services().startPull (revision, folderChooser->getCurrentFile().getFullPathName(), attachment);
    // Stored before the window closes, because show() reads it as soon as the modal loop ends.
    if (attachment != nullptr)
        attachment->pullTask = task;
    closeWindow();
}

void PullDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour::greyLevel (0.9f));
}

void PullDialog::resized()
{
    // In push mode the rows start at y 20, 45, 73 and 97. The last one ends at 121, clear of the
    // button, which starts at 160 in the 200 pixel high dialog.
    const int w = getWidth(), h = getHeight();
    if (folderChooser != nullptr)
        folderChooser->setBounds (20, 20, w - 40, 30);

    if (push)
    {
        commentLabel->setBounds (10, 20, w - 10, 24);
        commentEditor->setBounds (10, 45, w - 20, 24);
        titleLabel->setBounds (10, commentEditor->getBottom() + 4, w - 10, 24);
        titleEditor->setBounds (10, titleLabel->getBottom(), w - 20, 24);
    }

    nextButton.setBounds (w - 60, h - 40, 50, 30);
}
