// The register-revision wizard under Xvfb against the fake service and the user's real database:
// the checks of each step, the layout, and what Finish sends to the server.

#include "WizardTestSupport.h"

#include "client/ui/projects/wizards/KVAddNewVersionView.h"
#include "client/ui/projects/wizards/KVRegisterProjectView.h"
#include "client/ui/projects/wizards/newproject/KVNPSpecifyPathForProjectFrame.h"
#include "client/ui/projects/wizards/newproject/KVNSPFinishFrame.h"
#include "client/ui/projects/wizards/register/KVNPChooseKVProjectFrame.h"
#include "client/ui/projects/wizards/register/KVNPTitleDescriptionFrame.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace RegisterWizardTestFile
{

namespace
{
    // Each test drives one wizard the way a user would: it fills the visible frame, clicks the
    // wizard's own buttons, then reads the current step, the stored values, the alerts and the
    // requests that reached the server. The helpers build on each other: passPath() leaves the
    // path step, checkProject() ticks a project in the list, and goToFinish() chains both with the
    // title step. Next is shared by the steps, so a helper works only when the wizard already
    // stands on the step it expects.
    struct RegisterWizard : public kvtest::WizardViews
    {
        RegisterWizard()
        {
            // The size is set before the wizard is placed because the wizard's bounds are copied
            // from the window: 900 by 640 here gives the wizard (0, 0, 900, 640), which the layout
            // checks rely on.
            window.setSize (900, 640);
            window.addAndMakeVisible (wizard);
            wizard.setBounds (window.getLocalBounds());
            // A style of 0 asks for a plain native window without a title bar. With it on the
            // desktop and visible, the wizard inside counts as showing.
            window.addToDesktop (0);
            window.setVisible (true);
        }

        // This body runs before the members and the base class are destroyed, so the wizard is
        // still alive while messages are pumped. The result of the wait is ignored: a row that
        // never goes away delays the end but does not fail the test.
        ~RegisterWizard() override
        {
            // Pushes started by a test end before the session goes.
            kvtest::pumpUntil ([] { return kvtest::ProjectSession::numRows() == 0; }, 10000);
        }

        juce::File song (const juce::String& name = "Song") { return kvtest::liveProject (s.folder (name)); }

        /** Passes the path step with the folder. */
        void passPath (const juce::String& path)
        {
            // Setting the path only fills the frame; the checks run on the click on Next. The
            // wizard must therefore be on its path step, and a refused path shows up as an
            // unchanged step, not as a failure here.
            wizard.getPathFrame().setPath (path);
            kvtest::click (wizard.getNextButton());
        }

        void passPath (const juce::File& folder) { passPath (folder.getFullPathName()); }

        // Finds the project by name and clicks the row with the same index, so it relies on the
        // list showing projects in ProjectManager's order. A name that is not in the list clicks
        // nothing and reports nothing; the caller notices only through its own checks. Two
        // projects of the same name would both be clicked, one after the other.
        void checkProject (const juce::String& name)
        {
            auto& list = wizard.getChooseFrame().getProjectList();
            const auto projects = ProjectManager::getInstance()->accessProjectList();
            for (size_t row = 0; row < projects.size(); ++row)
                if (projects[row].getName() == name)
                    list.click ((long) row);
            // Lets messages posted by the click run before the caller reads the frame.
            kvtest::pumpFor (30);
        }

        /** From a shown wizard to its finish step on the project and branch (or a new branch's
            name when `newBranch`). */
        void goToFinish (const juce::String& project, const juce::String& branch, bool newBranch, const juce::File& folder)
        {
            // A failed ASSERT in this helper returns from the helper only, and the test body goes
            // on after it. The step is asserted after each click on Next, so a failure points at
            // the step that refused.
            wizard.show();
            passPath (folder);
            ASSERT_EQ (wizard.getCurrentStep(), KVRegisterProjectView::projectStep);
            checkProject (project);
            auto& frame = wizard.getChooseFrame();
            if (newBranch)
            {
                // The toggle is clicked before the name is typed because switching it on empties
                // the editor; a name typed first would be lost.
                kvtest::click (frame.getNewBranchToggle());
                frame.getVersionNameEditor().setText (branch);
            }
            else
            {
                frame.selectBranchByName (branch);
            }
            kvtest::click (wizard.getNextButton());
            ASSERT_EQ (wizard.getCurrentStep(), KVRegisterProjectView::titleStep);
            // Both texts must be non-empty to pass the title step. The comment is the one the
            // tests later expect in the push.
            wizard.getTitleFrame().getTitleEditor().setText ("Mixed down");
            wizard.getTitleFrame().getCommentEditor().setText ("Louder drums");
            kvtest::click (wizard.getNextButton());
            ASSERT_EQ (wizard.getCurrentStep(), KVRegisterProjectView::finishStep);
        }

        juce::Component window;
        KVRegisterProjectView wizard;
    };
}

TEST_F (RegisterWizard, PathStepChecksAsATable)
{
    const auto home = s.client.home();
    const auto desktop = kvtest::liveProject (home.getChildFile ("Desktop"));
    const auto documents = kvtest::liveProject (home.getChildFile ("Documents"));
    // A project inside Desktop is accepted although Desktop itself is refused, so the rule
    // concerns that folder alone and not what lies below it.
    kvtest::liveProject (desktop.getChildFile ("Inside"));
    s.write (s.folder ("Notes").getChildFile ("notes.txt"), "x");
    s.folder ("Empty").createDirectory();
    // The folder's name and its content point to different programs here. The expected number is
    // 3, as for the nested .flp file, which shows that the name wins over inner.als.
    kvtest::liveProject (s.folder ("Beat.flp"), "inner.als");
    s.write (s.folder ("Drums").getChildFile ("Audio/kick.wav"), "kick");
    s.write (s.folder ("Nested").getChildFile ("Sub/beat.flp"), "fl");

    // lastAlert() gives an alert as its title, a colon and its text, so these strings check both
    // parts at once.
    const juce::String incorrect = "New Project: You set incorrect path!";
    const juce::String unknown = "New Project: It looks like those files couldn't be recognized, make sure that your project is contained in a folder.";
    struct Case { juce::String path, alert; int software; };
    // An empty alert marks a path that must pass. The software number is compared only for those
    // rows; the 0 in the refused rows is never read.
    const std::vector<Case> cases {
        { "   ", "Files location: Please specify the files path, or browse your drive to find files", 0 },
        { song().getChildFile ("song.als").getFullPathName(), incorrect, 0 },
        { s.folder ("Missing").getFullPathName(), incorrect, 0 },
        { desktop.getFullPathName(), incorrect, 0 },
        { documents.getFullPathName(), incorrect, 0 },
        { s.folder ("Notes").getFullPathName(), unknown, 0 },
        { s.folder ("Empty").getFullPathName(), unknown, 0 },
        { desktop.getChildFile ("Inside").getFullPathName(), {}, 2 },
        { s.folder ("Beat.flp").getFullPathName(), {}, 3 },    // the folder's own name decides
        { s.folder ("Drums").getFullPathName(), {}, 9 },       // audio only: the audio program
        { s.folder ("Nested").getFullPathName(), {}, 3 },      // found one level down
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        wizard.show();
        // The earlier cases' alerts stay in the list, so the count before the click is kept: a
        // refused path must add exactly one and an accepted path none.
        const int alertsBefore = s.alerts.getShown().size();
        passPath (c.path);
        if (c.alert.isEmpty())
        {
            EXPECT_EQ (s.alerts.getShown().size(), alertsBefore);
            EXPECT_EQ (wizard.getCurrentStep(), KVRegisterProjectView::projectStep);
            EXPECT_EQ ((int) wizard.getValue ("software_number"), c.software);
            EXPECT_TRUE (wizard.getBackButton().isVisible());
        }
        else
        {
            EXPECT_EQ (lastAlert(), c.alert);
            EXPECT_EQ (s.alerts.getShown().size(), alertsBefore + 1);
            EXPECT_EQ (wizard.getCurrentStep(), KVRegisterProjectView::pathStep);
            // A refused path is still stored as a value, equal to what the frame shows.
            EXPECT_EQ (wizard.getValue ("path").toString(), wizard.getPathFrame().getPath());
        }
        // Cancel drops the stored values, so the next case cannot pass or fail on what this one
        // left behind.
        kvtest::click (wizard.getCancelButton());
        EXPECT_EQ (wizard.getNumValues(), 0);
    }

    // The programs found are marked used, by hand.
    EXPECT_EQ (rows ("SELECT isUsed, isManual FROM SOFTWARES WHERE id = 3"), (kvtest::RawDb::Rows { { "1", "1" } }));
    // These rows are read after every case was cancelled, so the marks must outlive Cancel.
    // Program 9 was found from audio files alone and is marked in the same way.
    EXPECT_EQ (rows ("SELECT isUsed, isManual FROM SOFTWARES WHERE id = 9"), (kvtest::RawDb::Rows { { "1", "1" } }));
}

TEST_F (RegisterWizard, DesktopAndDocumentsComeFromTheXdgUserFolders)
{
    const auto home = s.client.home();
    // The file is written before the first path is checked. It moves both special folders to other
    // names, so a folder that is merely called Desktop becomes an ordinary one.
    s.write (home.getChildFile (".config/user-dirs.dirs"),
             "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    const auto schreibtisch = kvtest::liveProject (home.getChildFile ("Schreibtisch"));
    const auto dokumente = kvtest::liveProject (home.getChildFile ("Dokumente"));
    const auto plainDesktop = kvtest::liveProject (home.getChildFile ("Desktop"));

    for (const auto& [folder, refused] : std::vector<std::pair<juce::File, bool>> { { schreibtisch, true }, { dokumente, true },
                                                                                   { plainDesktop, false } })
    {
        SCOPED_TRACE (folder.getFullPathName());
        wizard.show();
        passPath (folder);
        // All three folders hold a live project, so a refusal can only come from the folder's role
        // and not from its content.
        EXPECT_EQ (wizard.getCurrentStep(), refused ? KVRegisterProjectView::pathStep : KVRegisterProjectView::projectStep);
        kvtest::click (wizard.getCancelButton());
    }
}

TEST_F (RegisterWizard, StepsBackAndForthWithTheirChecksLayoutAndScreenshots)
{
    const auto folder = song();
    wizard.show();
    // Checks the layout of whichever step is showing. With a wizard of 900 by 640 the rightmost
    // button ends at x 884 and y 623, so its top is at 596, and the frame starts at x 16 with a
    // width of 868.
    const auto checkLayout = [this]
    {
        const int w = wizard.getWidth(), h = wizard.getHeight();
        // Finish takes the place of Next on the last step, so the other buttons are measured from
        // whichever of the two is visible.
        auto& shown = wizard.getFinishButton().isVisible() ? wizard.getFinishButton() : wizard.getNextButton();
        EXPECT_EQ (shown.getHeight(), 27);
        EXPECT_EQ (shown.getRight(), w - 16);
        EXPECT_EQ (shown.getBottom(), h - 17);
        const auto& back = wizard.getBackButton();
        const auto& cancel = wizard.getCancelButton();
        EXPECT_EQ (back.getRight(), shown.getX() - 8);
        // Without a Back button on the first step, Cancel moves up to Next and keeps the same gap
        // of 8.
        EXPECT_EQ (cancel.getRight(), (back.isVisible() ? back.getX() : shown.getX()) - 8);
        EXPECT_EQ (cancel.getHeight(), 27);
        EXPECT_EQ (wizard.getHeading().getPosition(), juce::Point<int> (16, 17));
        // The step's value doubles as the index of its frame, so reordering the steps means
        // reordering the frames too.
        auto* frame = wizard.getFrame ((int) wizard.getCurrentStep());
        EXPECT_TRUE (frame->isVisible());
        EXPECT_EQ (frame->getBounds(), juce::Rectangle<int> (16, wizard.getHeading().getBottom(), w - 32,
                                                            cancel.getY() - 8 - wizard.getHeading().getBottom()));
        for (int i = 0; i < wizard.getNumFrames(); ++i)
            EXPECT_EQ (wizard.getFrame (i)->isVisible(), i == wizard.getCurrentStep());
    };

    EXPECT_FALSE (wizard.getBackButton().isVisible());
    checkLayout();
    wizard.getPathFrame().setPath (folder.getFullPathName());
    kvtest::writeScreenshot (wizard, "RegisterWizard-1-Path");
    kvtest::click (wizard.getNextButton());
    ASSERT_EQ (wizard.getCurrentStep(), KVRegisterProjectView::projectStep);
    checkLayout();

    // The project step: a project, then a branch name that is not all blanks.
    kvtest::click (wizard.getNextButton());
    // Nothing has been chosen yet, so the missing project is reported before any branch name is
    // asked for.
    EXPECT_EQ (lastAlert(), "Project selection: Please select the project for which you want to upload the files");
    checkProject ("Night Drive");
    EXPECT_EQ (wizard.getChooseFrame().getProjectId(), 7);
    EXPECT_EQ (wizard.getChooseFrame().getBranchName(), "master");   // the first branch comes chosen
    kvtest::click (wizard.getChooseFrame().getNewBranchToggle());
    wizard.getChooseFrame().getVersionNameEditor().setText ("   ");
    kvtest::click (wizard.getNextButton());
    EXPECT_EQ (lastAlert(), "New Project: You must enter a branch name!");
    EXPECT_EQ (wizard.getCurrentStep(), KVRegisterProjectView::projectStep);
    // The check ignores surrounding blanks but the value does not lose them: " remix " passes and
    // is stored with both spaces, as the checks after the click show.
    wizard.getChooseFrame().getVersionNameEditor().setText (" remix ");
    kvtest::writeScreenshot (wizard, "RegisterWizard-2-Project");
    kvtest::click (wizard.getNextButton());
    ASSERT_EQ (wizard.getCurrentStep(), KVRegisterProjectView::titleStep);
    EXPECT_EQ (wizard.getValue ("branch_name").toString(), " remix ");
    EXPECT_EQ ((juce::int64) wizard.getValue ("project_id"), 7);
    checkLayout();

    // The title step: both texts, blanks accepted as typed.
    for (const auto& [title, comment, passes] : std::vector<std::tuple<juce::String, juce::String, bool>> {
             { "", "c", false }, { "t", "", false }, { "  ", "  ", true } })
    {
        // The accepted pair has to come last because it leaves the title step. Two spaces pass
        // here, unlike in the branch name: only an empty text is refused.
        wizard.getTitleFrame().getTitleEditor().setText (title);
        wizard.getTitleFrame().getCommentEditor().setText (comment);
        kvtest::writeScreenshot (wizard, "RegisterWizard-3-Title");
        kvtest::click (wizard.getNextButton());
        EXPECT_EQ (wizard.getCurrentStep(), passes ? KVRegisterProjectView::finishStep : KVRegisterProjectView::titleStep);
        if (! passes)
            EXPECT_EQ (lastAlert(), "Revision details: Please add a tittle and comment for your revision");
    }
    EXPECT_FALSE (wizard.getNextButton().isVisible());
    EXPECT_TRUE (wizard.getFinishButton().isVisible());
    EXPECT_EQ (wizard.getFinishFrame().getTitle(), "Congratulations!");
    checkLayout();
    kvtest::writeScreenshot (wizard, "RegisterWizard-4-Finish");

    // Back walks the steps one by one and keeps what was entered.
    for (auto step : { KVRegisterProjectView::titleStep, KVRegisterProjectView::projectStep, KVRegisterProjectView::pathStep })
    {
        kvtest::click (wizard.getBackButton());
        EXPECT_EQ (wizard.getCurrentStep(), step);
        EXPECT_TRUE (wizard.getNextButton().isVisible());
        EXPECT_FALSE (wizard.getFinishButton().isVisible());
        checkLayout();
    }
    EXPECT_FALSE (wizard.getBackButton().isVisible());
    // The two spaces accepted on the title step are still stored after going back to the first
    // step.
    EXPECT_EQ (wizard.getValue ("title").toString(), "  ");
    EXPECT_EQ (wizard.getChooseFrame().getBranchName(), " remix ");

    // Cancel hides it and empties every frame; the path frame keeps its items.
    kvtest::click (wizard.getCancelButton());
    EXPECT_FALSE (wizard.isVisible());
    EXPECT_EQ (wizard.getNumValues(), 0);
    EXPECT_EQ (wizard.getChooseFrame().getProjectId(), -1);
    EXPECT_EQ (wizard.getPathFrame().getPath(), "");
    // The path text is empty after Cancel, yet the folder used before can still be picked from the
    // box.
    EXPECT_EQ (wizard.getPathFrame().getPathsComboBox().getNumItems(), 1);
    EXPECT_EQ (wizard.getTitleFrame().getResult(), std::make_pair (juce::String(), juce::String()));
}

TEST_F (RegisterWizard, PreselectionNeedsBothNames)
{
    const auto folder = song();
    // The branch is deliberately not the first one: "master" would be chosen anyway, so only
    // "empty" proves that the preselection took effect.
    wizard.preselectProjectAndBranch ("Night Drive", "empty");
    wizard.show();
    passPath (folder);
    EXPECT_EQ (wizard.getChooseFrame().getProjectId(), 7);
    EXPECT_EQ (wizard.getChooseFrame().getBranchName(), "empty");
    kvtest::click (wizard.getCancelButton());

    wizard.preselectProjectAndBranch ("Night Drive", "");
    wizard.show();
    passPath (folder);
    // With a branch name missing, even the project stays unchosen; it does not fall back to the
    // project's first branch. It also shows that the first preselection did not survive Cancel.
    EXPECT_EQ (wizard.getChooseFrame().getProjectId(), -1);
    EXPECT_EQ (wizard.getChooseFrame().getBranchName(), "");
}

TEST_F (RegisterWizard, AnExistingBranchIsPushedToWithoutABranchRequest)
{
    const auto folder = song();
    goToFinish ("Night Drive", "empty", false, folder);
    kvtest::click (wizard.getFinishButton());
    // With an existing branch the wizard is hidden by the time the click returns, as there is no
    // branch request to wait for.
    EXPECT_FALSE (wizard.isVisible());

    // 71 is the id of the branch "empty" in project 7, so the chosen name was turned into the
    // right id.
    EXPECT_TRUE (pushedOnceTo (7, 71, "Louder drums"));
    EXPECT_TRUE (s.client.service.requestsTo ("POST", "/api/projects/7/branches").empty());
    EXPECT_EQ (wizard.getNumValues(), 0);
    EXPECT_EQ (wizard.getChooseFrame().getProjectId(), -1);
}

TEST_F (RegisterWizard, ANewBranchIsCreatedOffTheMessageThreadWithItsNameEscapedThenPushedTo)
{
    const auto folder = song();
    // The hold has to be in place before Finish is clicked, or the request could be answered
    // before the waiting state is checked. Once released, the new branch gets the id 99.
    kvtest::HeldBranchCreation held (s.client.service, 99);
    goToFinish ("Night Drive", "a&b=c", true, folder);
    kvtest::click (wizard.getFinishButton());

    // The message thread goes on while the server holds the request; the buttons wait.
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return ! s.client.service.requestsTo ("POST", "/api/projects/7/branches").empty(); }));
    EXPECT_TRUE (wizard.isCreatingBranch());
    for (auto* button : { &wizard.getCancelButton(), &wizard.getBackButton(), &wizard.getFinishButton() })
        EXPECT_FALSE (button->isEnabled());
    // Time passes with the request still held, so a push or a closing wizard that did not wait for
    // the answer would show up here.
    kvtest::pumpFor (50);
    EXPECT_TRUE (wizard.isVisible());
    EXPECT_TRUE (s.projects.posts().empty());

    held.release();
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return ! wizard.isVisible(); }));
    EXPECT_TRUE (pushedOnceTo (7, 99, "Louder drums"));
    // The push needs the id from the creation's answer, so its request must come second.
    EXPECT_LT (kvtest::indexOfRequest (s.client.service, "POST", "/api/projects/7/branches"),
               kvtest::indexOfRequest (s.client.service, "POST", "/api/projects/7/branches/99"));
    const auto sent = s.client.service.requestsTo ("POST", "/api/projects/7/branches");
    ASSERT_EQ (sent.size(), 1u);
    // Sent unescaped, "a&b=c" would split into a name "a" and a second field "b". Reading the
    // whole text back from the form shows that it was escaped.
    EXPECT_EQ (kvtest::formValue (sent[0].body, "name"), "a&b=c");
    EXPECT_TRUE (wizard.getCancelButton().isEnabled());
}

TEST_F (RegisterWizard, ABranchTheServerDoesNotCreateStartsNoPush)
{
    const auto folder = song();
    // The server answers normally but with the id 0, which the wizard must take as no branch at
    // all.
    s.client.service.on ("POST", R"(/api/projects/(\d+)/branches)", FakeReply::json (R"({"branch_id": 0})"));
    goToFinish ("Night Drive", "new one", true, folder);
    kvtest::click (wizard.getFinishButton());

    ASSERT_TRUE (kvtest::pumpUntil ([this] { return ! wizard.isCreatingBranch(); }));
    EXPECT_EQ (lastAlert(), "Branch: The branch could not be created, nothing was pushed. Please try again.");
    EXPECT_EQ (wizard.getFinishFrame().getTitle(), "Error!");
    EXPECT_EQ (wizard.getFinishFrame().getText(), "");
    EXPECT_TRUE (wizard.isVisible());
    EXPECT_EQ (wizard.getCurrentStep(), KVRegisterProjectView::finishStep);
    EXPECT_TRUE (wizard.getFinishButton().isEnabled());
    // The entered values stay and Finish is enabled again, so the user can try once more without
    // retyping.
    EXPECT_EQ (wizard.getValue ("branch_name").toString(), "new one");
    // Gives a push that should not happen the time to reach the server before the list of posts is
    // checked.
    kvtest::pumpFor (100);
    EXPECT_TRUE (s.projects.posts().empty());
}

TEST_F (RegisterWizard, AReloadedListNeverRedirectsThePush)
{
    const auto folder = song();
    // Both projects have a branch called "master", so a push that found its target by branch name
    // alone could land in the wrong project.
    goToFinish ("M-ix", "master", false, folder);

    // The list comes back in another order: the choice stays on the project's id.
    loadProjects (R"([
 {"id": 7, "title": "Night Drive", "user_id": 1, "type": 2, "branches": [
   {"id": 70, "project_id": 7, "version_name": "master", "user_id": 1, "revisions": []}]},
 {"id": 9, "title": "M-ix", "user_id": 5, "type": 2, "branches": [
   {"id": 90, "project_id": 9, "version_name": "master", "user_id": 5, "revisions": []}]}])");
    kvtest::click (wizard.getFinishButton());
    EXPECT_TRUE (pushedOnceTo (9, 90, "Louder drums"));

    // A project that left the list is no project: nothing is pushed.
    goToFinish ("Night Drive", "master", false, folder);
    // The list changes between the choice and Finish, so project 7 is chosen but gone when Finish
    // is clicked. The macro ends the test if loading fails, since the checks below would then mean
    // nothing.
    ASSERT_NO_FATAL_FAILURE (loadProjects (R"([{"id": 9, "title": "M-ix", "user_id": 5, "type": 2, "branches": []}])"));
    kvtest::click (wizard.getFinishButton());
    EXPECT_EQ (lastAlert(), "Project selection: The project you chose is no longer in your list, please choose it again");
    EXPECT_EQ (wizard.getFinishFrame().getTitle(), "Error!");
    kvtest::pumpFor (100);
    // The single post is the earlier push to project 9; a second one would belong to the vanished
    // project.
    EXPECT_EQ (s.projects.posts().size(), 1u);
}

TEST_F (RegisterWizard, TheChoiceFrameFollowsTheProjectAndTheToggle)
{
    wizard.show();
    passPath (song());
    auto& frame = wizard.getChooseFrame();
    auto& combo = frame.getBranchComboBox();
    auto& toggle = frame.getNewBranchToggle();
    auto& editor = frame.getVersionNameEditor();

    // Layout: the branch choice along the bottom, the list above it.
    const int h = frame.getHeight();
    // The combo box ends 8 above the frame's bottom. The toggle starts at x 230, which is 202 plus
    // 28, and the project list ends at h - 41, 8 above the editor.
    EXPECT_EQ (combo.getBounds(), juce::Rectangle<int> (0, h - 33, 202, 25));
    EXPECT_EQ (toggle.getPosition(), juce::Point<int> (combo.getRight() + 28, h - 32));
    EXPECT_EQ (toggle.getHeight(), 22);
    EXPECT_GT (toggle.getWidth(), 100);   // fitted to "Create a new branch"
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (toggle.getRight() + 11, h - 33, 202, 25));
    EXPECT_EQ (frame.getProjectList().getBottom(), editor.getY() - 8);
    EXPECT_FALSE (editor.isEnabled());

    struct Case { const char* act; std::function<void()> run; juce::int64 project; juce::String branch; bool toggleOn; int items; };
    // The rows run in order on the same frame, each starting from the state the previous one left,
    // so they cannot be reordered or run alone. For example, the last row turns the toggle on for
    // project 10, and checking "M-ix" then turns it off and picks that project's first branch.
    const std::vector<Case> cases {
        { "nothing checked", [] {}, -1, "", false, 0 },
        { "a project: its first branch", [&] { checkProject ("Night Drive"); }, 7, "master", false, 2 },
        { "the toggle empties the choice", [&] { editor.setText ("old"); kvtest::click (toggle); }, 7, "", true, 2 },
        { "clicked again it stays on", [&] { kvtest::click (toggle); editor.setText ("mine"); }, 7, "mine", true, 2 },
        { "a branch switches it off", [&] { combo.setSelectedId (71, juce::sendNotificationSync); }, 7, "empty", false, 2 },
        { "a project without branches", [&] { checkProject ("No branches"); }, 10, "", false, 0 },
        { "on again, then a project with one", [&] { kvtest::click (toggle); checkProject ("M-ix"); }, 9, "master", false, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.act);
        c.run();
        // Changes that arrive as posted messages are delivered before the frame is read.
        kvtest::deliverPosted();
        EXPECT_EQ (frame.getProjectId(), c.project);
        EXPECT_EQ (frame.getBranchName(), c.branch);
        EXPECT_EQ (toggle.getToggleState(), c.toggleOn);
        EXPECT_EQ (combo.getNumItems(), c.items);
    }

    // A reset leaves the editor disabled with its text; the toggle empties it again.
    editor.setText ("mine");
    // After the reset the old text is still there but cannot be edited.
    frame.resetData();
    EXPECT_EQ (frame.getProjectId(), -1);
    EXPECT_FALSE (editor.isEnabled());
    EXPECT_EQ (editor.getText(), "mine");
    kvtest::click (toggle);
    EXPECT_EQ (editor.getText(), "");
    EXPECT_TRUE (editor.isEnabled());
}

// The tab's other panel, asking for a version branch's name: its layout, and both buttons only
// hide it.
TEST_F (RegisterWizard, TheNewVersionPanelHidesOnEitherButtonAndKeepsTheName)
{
    // The window does not own the panel, which lives only as long as this test, while the window
    // belongs to the fixture and outlives it.
    KVAddNewVersionView panel;
    window.addAndMakeVisible (panel);
    panel.setBounds (window.getLocalBounds());
    const int w = panel.getWidth(), h = panel.getHeight();
    EXPECT_EQ (panel.getDoneButton().getRight(), w - 15);
    EXPECT_EQ (panel.getDoneButton().getBottom(), h - 15);
    EXPECT_EQ (panel.getDoneButton().getHeight(), 27);
    EXPECT_EQ (panel.getCancelButton().getRight(), panel.getDoneButton().getX() - 7);
    // Moving the bounds to the origin compares the size alone; the x position is checked
    // separately.
    EXPECT_EQ (panel.getNameEditor().getBounds().withPosition (0, 0), juce::Rectangle<int> (339, 25));
    EXPECT_EQ (panel.getNameEditor().getX(), 15);
    EXPECT_EQ (panel.getNameEditor().getTextToShowWhenEmpty(), "ie. My project");

    for (auto* button : { &panel.getDoneButton(), &panel.getCancelButton() })
    {
        // The button of the previous round hid the panel, so it is shown again before the next one
        // is tried.
        panel.setVisible (true);
        panel.getNameEditor().setText ("v2");
        kvtest::click (*button);
        EXPECT_FALSE (panel.isVisible());
        EXPECT_EQ (panel.getNameEditor().getText(), "v2");
    }
    // Takes the panel out of the window while both still exist.
    window.removeChildComponent (&panel);
}

} // namespace RegisterWizardTestFile
