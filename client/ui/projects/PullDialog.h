#pragma once

#include "client/model/records/GenericProject.h"
#include "client/net/ServerTask.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class ChatTreeViewItem;
class KorvanthellProject;
class ProjectPushPullTask;

/**
    The small modal dialog that starts the pull of one revision into a chosen folder, or the
    push of a local revision with a comment and a title.

    Pull mode proposes a folder under the user's "Projects" folder named after the project,
    the branch and the program; every part is a single legal file name made from the server's
    names, so the proposal never leaves the "Projects" folder. Before pulling it checks that no
    tracked revision uses the folder and warns before one would be overwritten.
*/
class PullDialog : public juce::Component,
                   public juce::Button::Listener,
                   public juce::FilenameComponentListener
{
public:
    /** The chat attachment row a pull reports to, and the task started for it. */
    struct Attachment
    {
        ChatRowReference row;
        int index = -1;
        ProjectPushPullTask* pullTask = nullptr;
    };

    /** What the dialog needs of the project service, the local database and the system; the
        client's own by default, replaced by tests. */
    class Services
    {
    public:
        virtual ~Services() = default;
        virtual juce::File defaultPullFolder();
        virtual std::optional<KorvanthellProject> findProject (int projectId);
        virtual juce::String softwareName (int softwareId);
        virtual bool isFreePath (const juce::String& folder);
        /** The system's folder chooser; an invalid file when the user cancels. */
        virtual juce::File chooseFolder (const juce::File& start);
        virtual ProjectPushPullTask* startPull (GenericProject& revision, const juce::String& folder, Attachment*);
        virtual void startPush (GenericProject& revision);
    };

    /** Shows the dialog modally; true when an attachment was given and a pull was started for
        it. */
    static bool show (GenericProject& revision, bool push, Attachment* attachment);

    PullDialog (GenericProject& revision, bool push, Attachment* attachment);
    ~PullDialog() override;

    /** The folder a pull proposes for the revision. */
    static juce::File proposedFolder (const GenericProject& revision, Services&);

    /** Replaces the services (not owned); null restores the client's own. */
    static void useServices (Services*);

    void buttonClicked (juce::Button*) override;
    void filenameComponentChanged (juce::FilenameComponent*) override;
    void forcePull();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::FilenameComponent* getFolderChooser() { return folderChooser.get(); }
    juce::TextEditor* getCommentEditor()        { return commentEditor.get(); }
    juce::TextEditor* getTitleEditor()          { return titleEditor.get(); }
    juce::TextButton& getNextButton()           { return nextButton; }
    bool isPathAccepted() const                 { return pathAccepted; }

private:
    static Services& services();
    void closeWindow();

    GenericProject& revision;
    Attachment* attachment;
    const bool push;
    bool pathAccepted = false;

    std::unique_ptr<juce::FilenameComponent> folderChooser;
    std::unique_ptr<juce::Label> commentLabel, titleLabel;
    std::unique_ptr<juce::TextEditor> commentEditor, titleEditor;
    juce::TextButton nextButton { "Next" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PullDialog)
};
