#pragma once

#include "client/model/records/GenericProject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The small popup that pushes a local folder as a new revision: to the revision's own branch
    (push form), to another or a new branch of its project (push-to-branch form), or, for a
    folder that belongs to no cloud project yet, to a chosen project and an existing or new
    branch (attach form), from which "Create new" asks the owner to make a new cloud project
    of the folder instead.

    The form follows from the revision and the flag, once: a registered revision (id above 0)
    with the flag gives the push form, without it the push-to-branch form; an unregistered one
    the attach form.
*/
class KVCreateOrSelectProjectBranchComponent : public juce::Component,
                                              public juce::Button::Listener,
                                              public juce::ComboBox::Listener,
                                              public juce::TextEditor::Listener,
                                              public juce::ActionListener
{
public:
    /** The branches of one project, listed the first time the list opens after the project
        changed. Item ids are the branch ids. */
    class CBranchesComboBox : public juce::ComboBox
    {
    public:
        explicit CBranchesComboBox (const juce::String& name) : juce::ComboBox (name) {}
        ~CBranchesComboBox() override;

        void showPopup() override;

        /** Lists the project's branches once per project choice (what opening the list does). */
        void fillOnce();
        /** Another project: the list empties and fills again at its next opening. */
        void setProject (int id);

        int getProjectId() const { return projectId; }
        bool isFilled() const    { return filled; }

    private:
        int projectId = 0;
        bool filled = false;
    };

    enum class Form { attach, push, pushToBranch, none };

    /** `path`: the revision's folder for a registered revision, a project file for the attach
        form. `owner` is told to create a project (not owned; may be null). */
    KVCreateOrSelectProjectBranchComponent (const juce::String& path, const GenericProject& revision, bool flag,
                                            juce::Component* owner);
    ~KVCreateOrSelectProjectBranchComponent() override;

    /** What "Create new" does with the folder; set by the owner. */
    std::function<void (const juce::String& folder)> onCreateProject;

    juce::String getPath() const              { return path; }
    const GenericProject& getRevision() const { return revision; }
    bool getFlag() const                      { return flag; }
    juce::Component* getOwner() const         { return owner.getComponent(); }
    Form getForm() const                      { return form; }

    void FillProjectsCombo();
    void UpdateDoneButtonEnableState();
    void DoDone();
    void DoCreate();
    /** Pushes the folder as the form says; false when it refused (it told the user why). */
    bool CreateRevision();

    juce::Label& getHeading()                 { return heading; }
    juce::ComboBox& getProjectCombo()         { return projectCombo; }
    CBranchesComboBox& getBranchCombo()       { return branchCombo; }
    juce::TextEditor& getNewBranchEditor()    { return newBranchEditor; }
    juce::TextEditor& getTitleEditor()        { return titleEditor; }
    juce::TextEditor& getCommentEditor()      { return commentEditor; }
    juce::TextButton& getDoneButton()         { return doneButton; }
    juce::TextButton& getSecondButton()       { return secondButton; }
    juce::Label& getOrLabel()                 { return orLabel; }
    juce::Label& getNewRevisionLabel()        { return newRevisionLabel; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void actionListenerCallback (const juce::String& message) override;

private:
    bool isRegistered() const { return revision.getID() > 0; }
    void dismissPopup();

    juce::String path;
    GenericProject revision;
    bool flag;
    Form form;
    juce::Component::SafePointer<juce::Component> owner;

    juce::Label heading { "Disclamer", "Attach a file to server project" };
    juce::Label orLabel { "Or", "Or" };
    juce::Label newRevisionLabel { "NewRev", "New Revision" };
    juce::ComboBox projectCombo { "Project" };
    CBranchesComboBox branchCombo { "Branch" };
    juce::TextEditor newBranchEditor { "NewBranchName" };
    juce::TextEditor titleEditor, commentEditor;
    juce::TextButton doneButton { "Done" };
    juce::TextButton secondButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVCreateOrSelectProjectBranchComponent)
};
