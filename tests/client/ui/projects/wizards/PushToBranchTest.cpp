// The push-to-branch popup under Xvfb against the fake service: its three forms, when Done may
// be pressed, and which folder goes to which branch.

#include "WizardTestSupport.h"

#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/projects/wizards/KVCreateOrSelectProjectBranchComponent.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PushToBranchTestFile
{

namespace
{
    using Form = KVCreateOrSelectProjectBranchComponent::Form;

    /** Typing into one of the component's editors: the text and the editor's change message. */
    void type (KVCreateOrSelectProjectBranchComponent& component, juce::TextEditor& editor, const juce::String& text)
    {
        // setText() is told to send no message, so the component's handler is called by hand, and
        // the state of Done is up to date when this returns.
        editor.setText (text, false);
        component.textEditorTextChanged (editor);
    }

    struct PushToBranch : public kvtest::WizardViews
    {
        PushToBranch()
        {
            // The check is static and so outlives the fixture; the answer given here holds until
            // the destructor takes it back.
            KVPopupDialog::setForegroundCheck ([] { return true; });
        }

        // The order matters: the popups are dismissed and waited for before the foreground check
        // is given back. The last wait lets the rows of the project session go while the base
        // fixture, which is destroyed after this body, still stands.
        ~PushToBranch() override
        {
            // A launched popup belongs to the modal state that shows it: it is closed as the
            // user closes it, and goes when that state ends.
            const auto popups = [] { juce::Array<KVPopupDialog*> open;
                                     // The popups are gathered into a list first, so that
                                     // dismissing one cannot shift the desktop's indexes under the
                                     // loop.
                                     auto& desktop = juce::Desktop::getInstance();
                                     for (int i = 0; i < desktop.getNumComponents(); ++i)
                                         if (auto* popup = dynamic_cast<KVPopupDialog*> (desktop.getComponent (i)))
                                             open.add (popup);
                                     return open; };
            for (auto* popup : popups())
                popup->dismiss();
            kvtest::pumpUntil ([&popups] { return popups().isEmpty(); }, 5000);
            KVPopupDialog::setForegroundCheck (nullptr);
            kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }, 10000);
        }

        /** Revision 702 of Night Drive's master, checked out in a folder. */
        GenericProject registered()
        {
            GenericProject revision (kvtest::liveProject (s.folder ("Copy")), 7, 702, 2, 70, "h");
            revision.setTitle ("r702");
            return revision;
        }

        /** A scanned folder with its project file (possibly deeper inside), not in the cloud. */
        GenericProject unregistered (const juce::String& file = "song.als")
        {
            // No project or revision id is set, which is what leads to the attach form. The
            // directory is the outer folder Found even if the file lies deeper, as with
            // Set/song.als.
            GenericProject revision;
            revision.setDirectory (kvtest::liveProject (s.folder ("Found"), file));
            return revision;
        }

        /** The popup the component is shown in, as its callers open it. */
        KVCreateOrSelectProjectBranchComponent& launch (const juce::String& path, const GenericProject& revision, bool flag)
        {
            // Nothing here deletes the component, which goes with its popup, so the returned
            // reference may be used only while the popup is open.
            auto* component = new KVCreateOrSelectProjectBranchComponent (path, revision, flag, nullptr);
            auto& popup = KVPopupDialog::launchAsynchronously (component, { 200, 200, 10, 10 }, nullptr);
            popup.setArrowSize (0.0f);
            shown = &popup;
            return *component;
        }

        // Compares addresses alone and does not look into shown, because the popup it points to
        // may already be deleted.
        bool popupOpen() const
        {
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (desktop.getComponent (i) == shown)
                    return true;
            return false;
        }

        juce::Component* shown = nullptr;
    };
}

TEST_F (PushToBranch, TheThreeFormsAsATable)
{
    const auto found = unregistered();
    const auto file = found.getDirectory() + "/song.als";
    struct Case
    {
        const char* screenshot;
        bool registeredRevision, flag;
        Form form;
        int height;
        juce::String heading, doneCaption;
        std::vector<juce::String> shownChildren;
    };
    // The form follows from the revision and the flag: an unregistered revision gives attach, a
    // registered one gives push with the flag set and push-to-branch without it.
    const std::vector<Case> cases {
        { "PushToBranch-Attach", false, false, Form::attach, 231, "Attach a file to server project", "Done",
          { "Disclamer", "Or", "Project", "Branch", "NewBranchName", "Done", "Create new" } },
        { "PushToBranch-Push", true, true, Form::push, 161, "Push Revision", "Next", { "Disclamer", "title", "comment", "Next" } },
        { "PushToBranch-ToBranch", true, false, Form::pushToBranch, 287, "Push project to different branch", "Push",
          { "Disclamer", "Or", "Branch", "NewBranchName", "NewRev", "title", "comment", "Push" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.screenshot);
        const auto revision = c.registeredRevision ? registered() : found;
        // Built without a popup, as the sizes and children can be read from the component alone. A
        // registered revision comes with its folder, an unregistered one with the path of its
        // project file.
        KVCreateOrSelectProjectBranchComponent component (c.registeredRevision ? revision.getDirectory() : file, revision, c.flag, nullptr);
        EXPECT_EQ (component.getForm(), c.form);
        EXPECT_EQ (component.getWidth(), 222);
        EXPECT_EQ (component.getHeight(), c.height);
        EXPECT_EQ (component.getHeading().getText(), c.heading);
        EXPECT_EQ (component.getHeading().getY(), 12);
        // Half of the width 222 is 111; a heading of odd width cannot be centred exactly in whole
        // pixels, hence the tolerance of 1.
        EXPECT_NEAR (component.getHeading().getBounds().getCentreX(), 111, 1);
        EXPECT_EQ (component.getDoneButton().getButtonText(), c.doneCaption);
        EXPECT_FALSE (component.getDoneButton().isEnabled());
        EXPECT_EQ (component.getDoneButton().getBounds().getWidth(), 62);
        EXPECT_EQ (component.getDoneButton().getHeight(), 27);
        // The space under the button depends on the form, 13, 11 or 17, so the button ends at 218
        // of 231, at 150 of 161 and at 270 of 287.
        EXPECT_EQ (component.getDoneButton().getBottom() + (c.form == Form::attach ? 13 : c.form == Form::push ? 11 : 17), c.height);

        std::vector<juce::String> visible;
        for (auto* child : component.getChildren())
        {
            if (! child->isVisible())
                continue;
            // Buttons are listed by caption, the two editors by identity and the other children by
            // component name. The editors have to be compared before the fallback, which would
            // list them under their own names.
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                visible.push_back (button->getButtonText());
            else if (child == &component.getTitleEditor())
                visible.push_back ("title");
            else if (child == &component.getCommentEditor())
                visible.push_back ("comment");
            else
                visible.push_back (child->getName());
        }
        // The order of the children is not part of the rule, so both lists are sorted before they
        // are compared.
        std::sort (visible.begin(), visible.end());
        auto expected = c.shownChildren;
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (visible, expected);

        // These fields exist in all three forms and are measured even where they are hidden, as
        // the project list is in the push form. A width of 195 starting at 12 leaves 15 on the
        // right.
        for (auto* field : { (juce::Component*) &component.getProjectCombo(), (juce::Component*) &component.getBranchCombo(),
                             (juce::Component*) &component.getTitleEditor() })
        {
            EXPECT_EQ (field->getX(), 12);
            EXPECT_EQ (field->getWidth(), 222 - 27);
            EXPECT_EQ (field->getHeight(), 24);
        }
        kvtest::pumpFor (20);
        kvtest::writeScreenshot (component, c.screenshot);
    }
}

TEST_F (PushToBranch, NextWithoutATitleLooksDisabledAndSaysWhatItWaitsFor)
{
    auto revision = registered();
    auto& component = launch (revision.getDirectory(), revision, true);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return component.isShowing(); }));
    kvtest::pumpFor (50);

    // Empty title: "Next" is dimmed and its tooltip says why.
    auto& next = component.getDoneButton();
    EXPECT_FALSE (next.isEnabled());
    EXPECT_LT (next.getAlpha(), 0.5f);
    EXPECT_EQ (next.getTooltip(), "Enter a title for the revision first");
    // The snapshot is taken of the component and not of the button, so the button's alpha is
    // blended in as on screen. Both samples read the same pixel, so a difference comes from the
    // button's state.
    const auto dimmed = component.createComponentSnapshot (next.getBounds()).getPixelAt (next.getWidth() / 2, 3);
    kvtest::writeScreenshot (component, "PushPopupNextWithoutTitle");

    // The person types a title: "Next" looks and acts enabled.
    type (component, component.getTitleEditor(), "mx");
    ASSERT_TRUE (next.isEnabled());
    EXPECT_EQ (next.getAlpha(), 1.0f);
    EXPECT_TRUE (next.getTooltip().isEmpty());
    const auto enabled = component.createComponentSnapshot (next.getBounds()).getPixelAt (next.getWidth() / 2, 3);
    EXPECT_NE (dimmed, enabled);

    dynamic_cast<KVPopupDialog&> (*shown).dismiss();
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return ! popupOpen(); }));
}

TEST_F (PushToBranch, TheDoneRuleAsATable)
{
    const auto found = unregistered();
    KVCreateOrSelectProjectBranchComponent attach (found.getDirectory() + "/song.als", found, false, nullptr);
    kvtest::pumpFor (20);
    auto& projects = attach.getProjectCombo();
    auto& branches = attach.getBranchCombo();
    EXPECT_EQ (projects.getNumItems(), 5);
    EXPECT_EQ (projects.getSelectedId(), 0);

    struct Step { std::function<void()> act; bool enabled; };
    // The steps build on one another. Project 7 alone leaves Done off, branch 71 turns it on, and
    // the change to project 9 drops the branch and turns it off again. A typed name serves as well
    // as a choice until it is emptied. fillOnce() comes first because a branch can be selected
    // only once the list holds it, and the synchronous notification updates Done before the check.
    const std::vector<Step> steps {
        { [] {}, false },
        { [&] { projects.setSelectedId (7, juce::sendNotificationSync); }, false },
        { [&] { branches.fillOnce(); branches.setSelectedId (71, juce::sendNotificationSync); }, true },
        { [&] { projects.setSelectedId (9, juce::sendNotificationSync); }, false },    // another project: no branch chosen
        { [&] { type (attach, attach.getNewBranchEditor(), "new"); }, true },
        { [&] { type (attach, attach.getNewBranchEditor(), {}); }, false },
        { [&] { branches.fillOnce(); branches.setSelectedId (90, juce::sendNotificationSync); }, true },
    };
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE (i);
        steps[i].act();
        EXPECT_EQ (attach.getDoneButton().isEnabled(), steps[i].enabled);
    }
    // The branch list follows the chosen project and is built once per choice.
    EXPECT_EQ (branches.getProjectId(), 9);
    EXPECT_EQ (branches.getNumItems(), 1);
    branches.fillOnce();
    EXPECT_EQ (branches.getNumItems(), 1);

    // The push form: the title alone decides; the comment may stay empty.
    KVCreateOrSelectProjectBranchComponent push (registered().getDirectory(), registered(), true, nullptr);
    type (push, push.getCommentEditor(), "c");
    EXPECT_FALSE (push.getDoneButton().isEnabled());
    type (push, push.getTitleEditor(), "t");
    EXPECT_TRUE (push.getDoneButton().isEnabled());

    // The push-to-branch form: its project comes chosen; a branch or a name enables Push.
    KVCreateOrSelectProjectBranchComponent toBranch (registered().getDirectory(), registered(), false, nullptr);
    // The project is chosen only after the constructor has returned, so its arrival in the branch
    // list has to be waited for.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return toBranch.getBranchCombo().getProjectId() == 7; }));
    // The list holds a single project, unlike the five of the attach form. A branch name is then
    // enough to enable Push, with title and comment still empty.
    EXPECT_EQ (toBranch.getProjectCombo().getNumItems(), 1);
    EXPECT_FALSE (toBranch.getDoneButton().isEnabled());
    type (toBranch, toBranch.getNewBranchEditor(), "x");
    EXPECT_TRUE (toBranch.getDoneButton().isEnabled());

    // A new project list refills the projects and drops the choice.
    projects.setSelectedId (7, juce::sendNotificationSync);
    loadProjects();
    kvtest::pumpFor (30);
    EXPECT_EQ (projects.getSelectedId(), 0);
    EXPECT_EQ (projects.getNumItems(), 5);
    EXPECT_EQ (branches.getNumItems(), 0);
    EXPECT_FALSE (attach.getDoneButton().isEnabled());
}

// With a branch chosen and a name typed, the choice wins. The warning only informs: the push still
// goes out, no branch is created and the popup closes.
TEST_F (PushToBranch, AChosenBranchWithATypedNameWarnsAndPushesToTheChosenBranch)
{
    auto& component = launch (registered().getDirectory(), registered(), false);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return component.getBranchCombo().getProjectId() == 7; }));
    component.getBranchCombo().fillOnce();
    component.getBranchCombo().setSelectedId (71, juce::sendNotificationSync);
    type (component, component.getNewBranchEditor(), "ignored");
    type (component, component.getTitleEditor(), "To empty");
    type (component, component.getCommentEditor(), "from master");
    kvtest::click (component.getDoneButton());

    EXPECT_EQ (lastAlert(), "Warning: The branch selected in the drop down is the one the app takes as entry, the one of the text field is ignored");
    EXPECT_TRUE (pushedOnceTo (7, 71, "from master"));
    EXPECT_TRUE (s.client.service.requestsTo ("POST", "/api/projects/7/branches").empty());
    EXPECT_TRUE (kvtest::pumpUntil ([this] { return ! popupOpen(); }));
}

TEST_F (PushToBranch, TheAttachFormCreatesATypedBranchFirstAndPushesTheRowsFolder)
{
    // The project file lies one level down: the row's folder itself is pushed.
    const auto found = unregistered ("Set/song.als");
    // Holds back the service's answer to the branch creation, which will carry the id 77, so that
    // the state between the two requests can be looked at.
    kvtest::HeldBranchCreation held (s.client.service, 77);
    auto& component = launch (found.getDirectory() + "/Set/song.als", found, false);
    component.getProjectCombo().setSelectedId (7, juce::sendNotificationSync);
    type (component, component.getNewBranchEditor(), "x y&z");
    ASSERT_TRUE (component.getDoneButton().isEnabled());
    kvtest::click (component.getDoneButton());

    // The popup closes at once; the branch and then the push follow.
    EXPECT_TRUE (kvtest::pumpUntil ([this] { return ! popupOpen(); }));
    EXPECT_TRUE (s.projects.posts().empty());
    held.release();
    // The attach form has no field for a title or a comment, so the push carries this fixed text.
    EXPECT_TRUE (pushedOnceTo (7, 77, "New UI no design for comment"));
    // Found and not Set: the row's folder is pushed although its project file lies in a subfolder.
    EXPECT_EQ (s.projects.posts()[0].description["file_name"].toString(), "Found");
    const auto sent = s.client.service.requestsTo ("POST", "/api/projects/7/branches");
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (kvtest::formValue (sent[0].body, "name"), "x y&z");
    // The push needs the id 77 in its path, so the request that creates the branch has to come
    // before it.
    EXPECT_LT (kvtest::indexOfRequest (s.client.service, "POST", "/api/projects/7/branches"),
               kvtest::indexOfRequest (s.client.service, "POST", "/api/projects/7/branches/77"));
}

// Tries three paths that lead to no project file: an empty one, an existing text file and a file
// that was not written. Found does hold song.als, so the refusal depends on the path given and not
// on what else the folder contains.
TEST_F (PushToBranch, TheAttachFormRefusesAFolderWithoutAProjectFile)
{
    const auto found = unregistered();
    s.write (s.folder ("Found").getChildFile ("notes.txt"), "x");
    for (const auto& path : { juce::String(), s.folder ("Found").getChildFile ("notes.txt").getFullPathName(),
                              s.folder ("Elsewhere/song.als").getFullPathName() })
    {
        SCOPED_TRACE (path);
        auto& component = launch (path, found, false);
        // A project and a branch are chosen so that Done is enabled, which leaves the path as the
        // one reason to refuse.
        component.getProjectCombo().setSelectedId (7, juce::sendNotificationSync);
        component.getBranchCombo().fillOnce();
        component.getBranchCombo().setSelectedId (70, juce::sendNotificationSync);
        kvtest::click (component.getDoneButton());
        EXPECT_EQ (lastAlert(), "Attach a file to server project: There is no project file of a known music program in this folder, nothing was pushed.");
        // Closing goes through the message loop, so it gets time to happen before the popup is
        // expected to be still open.
        kvtest::pumpFor (50);
        EXPECT_TRUE (popupOpen());
        static_cast<KVPopupDialog*> (shown)->dismiss();
        ASSERT_TRUE (kvtest::pumpUntil ([this] { return ! popupOpen(); }));
    }
    EXPECT_TRUE (s.projects.posts().empty());
}

TEST_F (PushToBranch, CreateNewHandsTheFolderToTheOwnerAndCloses)
{
    const auto found = unregistered();
    auto& component = launch (found.getDirectory() + "/song.als", found, false);
    juce::StringArray asked;
    // Set before the click that calls it. It receives the folder, though the component was given
    // the path of the file inside.
    component.onCreateProject = [&asked] (const juce::String& folder) { asked.add (folder); };
    kvtest::click (component.getSecondButton());
    EXPECT_EQ (asked, juce::StringArray (found.getDirectory()));
    EXPECT_TRUE (kvtest::pumpUntil ([this] { return ! popupOpen(); }));
    EXPECT_TRUE (s.projects.posts().empty());
}

} // namespace PushToBranchTestFile
