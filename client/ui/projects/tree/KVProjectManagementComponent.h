#pragma once

#include "client/model/records/KVBranch.h"
#include "client/model/records/KorvanthellProject.h"
#include "client/projects/ProjectManager.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/LoadingAnimating.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

class KVUser;

/** The text with its first character in upper case; an empty text stays empty. */
juce::String UpFirstSimbol (juce::String text);

/** The rights buttons' look: no background, the text in black at the right, bold under the
    mouse. */
class KVAppLookAndFeel_forTextButtons : public KVAppLookAndFeel
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
};

/**
    The rights dialog: the owner of a project sets each contributor's role, the creator of a
    branch each contributor's access to it. A choice goes to the server on a worker, after which
    every open rights dialog reloads the rights on workers of its own.

    Workers work on copies taken when they start and hand their results back on the message
    thread to the dialog only while it still exists; a dialog never waits for a worker.
*/
class KVProjectManagementComponent : public juce::Component,
                                     public juce::Button::Listener,
                                     public juce::ActionListener
{
public:
    /** The message every dialog hears after any change was sent. */
    static constexpr const char* doneOperationMessage = "DONE_OPERATION_KVProjectManagementComponent";

    /** Copies the project and the branch (either may be null; a project dialog has no
        branch). A branch dialog takes the project service's record of the branch's
        project. */
    KVProjectManagementComponent (const KorvanthellProject* project, const KVBranch* branch);
    ~KVProjectManagementComponent() override;

    struct Row
    {
        KVUser* user = nullptr;   // the user cache's, not owned
        juce::String right;
    };

    /** Rebuilds the rows: the given text as every right when `flag` is set, else the rights
        the dialog knows (the text for users without a branch access). */
    void update (const juce::String& text, bool flag);

    /** The user picked a right for a row: sends it on a worker and shows "?" meanwhile. */
    void chooseRight (int rowIndex, const juce::String& right);

    /** One change as the operation worker sends it, copied when the choice was made. */
    struct Change
    {
        bool branchDialog = false;
        juce::int64 projectId = 0, userId = 0;
        KVBranch branch { 0, {} };
        bool userHasAccess = false;
        juce::String right;   // lower case
    };
    static void setRight (const Change& change);

    bool isBranchDialog() const                    { return branch.has_value(); }
    const std::vector<Row>& getRows() const        { return rows; }
    juce::String getTitle() const                  { return titleLabel.getText(); }
    bool isEmptyLabelShown() const                 { return emptyLabel.isVisible(); }
    bool isIndicatorShown() const                  { return indicator->isVisible(); }
    juce::ListBox& getListBox();
    juce::StringArray getChoices() const;
    /** How many reloads have been applied. */
    int getUpdatesApplied() const                  { return updatesApplied; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void actionListenerCallback (const juce::String& message) override;

    class ListBox;

private:
    /** Starts a reload of the contributors and, for a branch, of its access list. */
    void startUpdate();
    void applyUpdate (int generation, std::optional<KorvanthellProject::Contributors> contributors,
                      std::optional<std::vector<ProjectManager::RigthsStruct>> branchRights);

    std::optional<KorvanthellProject> project;
    std::optional<KVBranch> branch;
    std::vector<Row> rows;
    std::vector<ProjectManager::RigthsStruct> branchRights;
    int updateGeneration = 0, updatesApplied = 0;

    KVAppLookAndFeel_forTextButtons buttonLook;
    juce::Label titleLabel { "generalLabel" };
    juce::ImageButton closeButton { "closeButton" };
    std::unique_ptr<ListBox> listBox;
    juce::Label emptyLabel { "nothinkLabel", "Nothing to show!" };
    juce::ReferenceCountedObjectPtr<LoadingAnimating> indicator;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVProjectManagementComponent)
};

/** The dialog's list: one row component per row, never scrolled (the dialog fits them all). */
class KVProjectManagementComponent::ListBox : public juce::ListBox,
                                              public juce::ListBoxModel
{
public:
    explicit ListBox (KVProjectManagementComponent& dialog);
    ~ListBox() override;

    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    void listBoxItemClicked (int, const juce::MouseEvent&) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

    /** One contributor: avatar, name and the button that shows the right. */
    class RowComponent : public juce::Component,
                         public juce::Button::Listener
    {
    public:
        RowComponent (KVProjectManagementComponent& dialog, int row);
        ~RowComponent() override;

        void setRow (int row);
        void update();

        void paint (juce::Graphics&) override;
        void resized() override;
        void buttonClicked (juce::Button*) override;

        juce::TextButton& getRightsButton() { return rightsButton; }
        LoadingAnimating& getIndicator()    { return *indicator; }
        int getRowIndex() const              { return rowIndex; }

    private:
        KVProjectManagementComponent& dialog;
        int rowIndex;
        juce::TextButton rightsButton { "rightsButton" };
        juce::ReferenceCountedObjectPtr<LoadingAnimating> indicator;
    };

private:
    KVProjectManagementComponent& dialog;
};

/** The popup list of the rights a row can take, with a tick at the current one. */
class KVProjectManagementPopupListBox : public juce::ListBox,
                                        public juce::ListBoxModel
{
public:
    KVProjectManagementPopupListBox (KVProjectManagementComponent& dialog, int rowIndex);
    ~KVProjectManagementPopupListBox() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    juce::Component* refreshComponentForRow (int, bool, juce::Component*) override  { return nullptr; }

    /** A choice of the row (as listBoxItemClicked does). */
    void choose (int row);

    const juce::StringArray& getChoices() const { return choices; }
    int getCurrentChoice() const                { return currentChoice; }

private:
    juce::Component::SafePointer<KVProjectManagementComponent> dialog;
    int rowIndex;
    juce::Image tickImage;
    juce::StringArray choices;
    int currentChoice = -1;
};
