// The new-project wizard as the user goes through it: its six steps, the checks that keep it
// on a step, the request that Finish makes, its layout and its opening from the tab.

#include "NewProjectWizardFixture.h"

#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/projects/local/KVNewProjectMainView.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace NewProjectWizardTestFile
{

namespace
{
    using Step = KVNewServerProjectView::Step;

    // Adds the wait for the upload, the layout rules and the screenshots to the shared fixture of
    // the same name. The refusal table below takes the base type, so its functions cannot call
    // these helpers.
    struct NewProjectWizard : public kvtest::NewProjectWizard
    {
        ::testing::AssertionResult pushed()
        {
            // The upload outlasts the click on Finish, so the message loop is pumped until the
            // closing broadcast is heard, for at most 15 seconds.
            if (kvtest::pumpUntil ([this] { return s.broadcasts.containsStart ("Uploaded and registered"); }, 15000))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "heard: " << s.broadcasts.heard.joinIntoString (" | ")
                                                 << "; status: " << kvtest::ProjectSession::firstStatus();
        }

        /** Checks the layout rules of the wizard at its current step. */
        void expectLayout()
        {
            auto& w = *wizard;
            const int width = w.getWidth(), height = w.getHeight();
            EXPECT_EQ (w.getHeading().getPosition(), juce::Point<int> (16, 17));

            // The right-hand corner belongs to Finish on the last step and to Next before it; Back
            // and Cancel are measured from whichever is visible.
            auto& right = w.getFinishButton().isVisible() ? w.getFinishButton() : w.getNextButton();
            // Both buttons are measured, hidden or not: they have to share one corner, so that
            // Finish takes over the place of Next.
            for (auto* button : { &w.getNextButton(), &w.getFinishButton() })
            {
                EXPECT_EQ (button->getHeight(), 27);
                EXPECT_EQ (button->getRight(), width - 16);
                EXPECT_EQ (button->getBottom(), height - 17);
            }
            // Back is measured even on the first step, where it is hidden. Cancel stands left of
            // Back, but moves up against Next when Back is not shown, so that no gap is left.
            EXPECT_EQ (w.getBackButton().getRight(), right.getX() - 8);
            auto& leftOfCancel = w.getBackButton().isVisible() ? w.getBackButton() : right;
            EXPECT_EQ (w.getCancelButton().getRight(), leftOfCancel.getX() - 8);
            EXPECT_EQ (w.getCancelButton().getY(), height - 17 - 27);

            for (int i = 0; i < KVNewServerProjectView::numSteps; ++i)
                EXPECT_EQ (w.getFrame (i)->getBounds(),
                           juce::Rectangle<int> (16, w.getHeading().getBottom(), width - 32,
                                                 w.getCancelButton().getY() - 8 - w.getHeading().getBottom()));
        }

        // Steps count from zero while the file names count from one, so index 0 is saved with a 1,
        // followed by the frame's component name.
        void screenshot (int step)
        {
            kvtest::pumpFor (20);
            EXPECT_TRUE (kvtest::writeScreenshot (window, "NewProjectWizard-" + juce::String (step + 1) + "-"
                                                               + wizard->getFrame (step)->getName()).existsAsFile());
        }
    };

    // Searches depth first, the root itself before its children, and returns the first text button
    // whose caption matches exactly, case included. Hidden buttons count as well; null means that
    // no caption matched.
    juce::TextButton* buttonWithText (juce::Component& root, const juce::String& text)
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (&root); button != nullptr && button->getButtonText() == text)
            return button;
        for (auto* child : root.getChildren())
            if (auto* found = buttonWithText (*child, text))
                return found;
        return nullptr;
    }

    /** The SOFTWARES row of a program as id|isUsed|isManual. */
    std::vector<std::vector<std::string>> softwareRow (int id)
    {
        // A program without a row gives an empty list, which is how the first test tells an
        // unknown program from one whose flags are unset.
        return kvtest::ProjectViews::rows ("SELECT id, isUsed, isManual FROM SOFTWARES WHERE id=" + std::to_string (id));
    }
}

// Goes through the wizard with one valid set of entries, then follows Finish to the service and
// the local database. The steps use ASSERT_EQ, since after a refusal the next entries would go to
// the wrong frame.
TEST_F (NewProjectWizard, SixStepsToAProjectWhoseFolderIsTheFirstRevision)
{
    // Program 4 must have no row yet; otherwise the row found after the path step would prove
    // nothing.
    EXPECT_TRUE (softwareRow (4).empty());
    wizard->setAlwaysOnTop (true);
    wizard->show ({});
    EXPECT_TRUE (wizard->isVisible());
    EXPECT_EQ (visibleFrames(), juce::StringArray ("specifyFrame"));
    EXPECT_EQ (visibleButtons(), juce::StringArray ("Cancel", "Next"));
    EXPECT_EQ (wizard->getPath(), "");
    expectLayout();
    screenshot (Step::pathStep);

    const auto folder = song();
    browse (folder);
    EXPECT_EQ (wizard->getPath(), folder.getFullPathName());
    next();
    ASSERT_EQ (wizard->getCurrentStep(), Step::typeStep) << alerts().joinIntoString (" / ");
    // The program found is marked used, chosen by hand.
    EXPECT_EQ (softwareRow (4), (std::vector<std::vector<std::string>> { { "4", "1", "1" } }));
    EXPECT_EQ (visibleButtons(), juce::StringArray ("Cancel", "Back", "Next"));
    expectLayout();
    screenshot (Step::typeStep);

    // No type is picked here, so the project type 2 read before Finish is the frame's preset. The
    // same 2 is expected after a reset in BackAndCancelReturnToEarlierStates.
    next();
    ASSERT_EQ (wizard->getCurrentStep(), Step::detailsStep);
    auto& details = wizard->getDetailsFrame();
    // The ampersand and the blanks are there for the creation form, where they have to arrive as
    // %26 and %20 and must not split the field.
    details.getTitleEditor().setText ("Night & Day");
    details.getDescriptionEditor().setText ("Late set");
    // The file is set before the click, because the browse button takes it as the user's choice.
    // The path is not typed anywhere, yet it is read back before Finish as audio_preview.
    chosenFile = preview();
    click (details.getBrowseButton());
    // Names turn into ids in the order typed: Techno,House becomes styles 12 and then 11 in the
    // form.
    details.getGenresEditor().setText ("Techno,House");
    expectLayout();
    screenshot (Step::detailsStep);
    next();

    ASSERT_EQ (wizard->getCurrentStep(), Step::skillsStep) << alerts().joinIntoString (" / ");
    wizard->getSkillsFrame().getSkillsEditor().setText ("Rap,Mixing");
    screenshot (Step::skillsStep);
    next();

    ASSERT_EQ (wizard->getCurrentStep(), Step::licenceStep) << alerts().joinIntoString (" / ");
    auto& licence = wizard->getLicenseFrame();
    EXPECT_TRUE (licence.getShareAlikeToggle().isShowing());
    click (licence.getShareAlikeToggle());
    click (licence.getCommercialNoToggle());
    screenshot (Step::licenceStep);
    next();

    ASSERT_EQ (wizard->getCurrentStep(), Step::finishStep);
    EXPECT_EQ (visibleButtons(), juce::StringArray ("Cancel", "Back", "Finish"));
    expectLayout();
    screenshot (Step::finishStep);

    // What the steps kept, as Finish reads it.
    EXPECT_EQ (wizard->getValue ("path").toString(), folder.getFullPathName());
    EXPECT_EQ ((int) wizard->getValue ("software_number"), 4);
    EXPECT_EQ ((juce::int64) wizard->getValue ("project_type"), 2);
    EXPECT_EQ (wizard->getValue ("audio_preview").toString(), preview().getFullPathName());
    // Share-alike is kept as 2 but sent as shared=1, so this value and the one in the form are not
    // meant to match.
    EXPECT_EQ ((int) wizard->getValue ("shared"), 2);
    EXPECT_TRUE (alerts().isEmpty()) << alerts().joinIntoString (" / ");

    // Finish hides and empties the wizard at once, before the upload is waited for. What the
    // upload needs therefore has to be taken from the values before the reset.
    click (wizard->getFinishButton());
    EXPECT_FALSE (wizard->isVisible());
    EXPECT_EQ (wizard->getNumValues(), 0);
    EXPECT_EQ (wizard->getPath(), "");
    EXPECT_EQ (wizard->getDetailsFrame().getProjectTitle(), "");

    ASSERT_TRUE (pushed());
    // The creation form of the project service, sharing sent as a flag.
    EXPECT_EQ (s.projects.creationForms(),
               std::vector<std::string> { "type=2&title_job=Night%20%26%20Day&text_job=Late%20set&software=4&tempo=0"
                                          "&key=E-sharp&active=0&open_sounds=0&commercial=0&terms=0&shared=1"
                                          "&talent[][talent_id]=22&talent[][talent_id]=24&styles[]=12&styles[]=11"
                                          "&budget[high]=0&budget[low]=0" });

    const auto posts = s.projects.posts();
    ASSERT_EQ (posts.size(), 1u);
    // The form carries no project id, so 300 is the one the new project got on creation.
    EXPECT_EQ (posts[0].projectId, 300);
    EXPECT_EQ (posts[0].description["title"].toString(), "Initial commit");
    EXPECT_EQ (posts[0].description["software_id"].toString(), "4");
    const auto registrations = s.projects.registrations();
    ASSERT_EQ (registrations.size(), 1u);
    // The flag tells whether the files were stored by the time the revision was registered, so it
    // holds the order of upload first, registration last.
    EXPECT_TRUE (registrations[0].allFilesStored);
    EXPECT_EQ (s.projects.uploadsStarted().front(), "mixdown/night mix.wav");
    EXPECT_EQ (s.rows ("SELECT software_id, path FROM TRACKEDBRANCHES"),
               (std::vector<std::vector<std::string>> { { "4", folder.getFullPathName().toStdString() } }));
}

// Takes the wizard to a step, enters something that step cannot use and presses Next. One new
// alert must appear, and the step and its frame must stay.
TEST_F (NewProjectWizard, EachStepRefusesWhatItCannotUse)
{
    struct Case
    {
        const char* name;
        Step step;
        std::function<void (kvtest::NewProjectWizard&)> arrange;
        juce::String alert;
    };

    // The alerts are compared whole, title and text, so new wording in the wizard has to be
    // entered here too.
    const juce::String filesLocation = "Files location: Please specify the files path, or browse your drive to find files";
    const juce::String incorrectPath = "New Project: You set incorrect path!";
    const juce::String unrecognised = "New Project: It looks like those files couldn't be recognized, make sure that your project is contained in a folder.";
    const juce::String noTitle = "Project description: Please add a tittle to your project";
    const juce::String noDescription = "Project description: Please add a few lines to describe your project";

    // Builds the entries for the details step. The strings are captured by copy because the
    // returned function runs long after this call has ended.
    auto details = [] (const juce::String& title, const juce::String& description, const juce::String& preview, const juce::String& genres)
    {
        return [=] (kvtest::NewProjectWizard& t)
        {
            auto& frame = t.wizard->getDetailsFrame();
            frame.getTitleEditor().setText (title);
            frame.getDescriptionEditor().setText (description);
            // An absolute path or an empty text is entered as it stands, so /no/such/mix.wav stays
            // missing. A bare name such as mix.ogg becomes a file from the fixture's preview(), so
            // that its extension is refused and not its absence.
            frame.getAudioPreviewEditor().setText (preview.startsWith ("/") || preview.isEmpty() ? preview
                                                                                                    : t.preview (preview).getFullPathName());
            frame.getGenresEditor().setText (genres);
        };
    };
    auto path = [] (std::function<juce::String (kvtest::NewProjectWizard&)> of)
    {
        return [of] (kvtest::NewProjectWizard& t) { t.wizard->getPathFrame().setPath (of (t)); };
    };

    // Blanks count as no folder, yet as a valid title, so the case with a title of two blanks is
    // stopped by its description. Extensions and genres are matched exactly: .WAV is refused
    // though .mp3 passes, and in "House, Techno" the blank after the comma becomes part of the
    // second name. While a list is still loading, the alert says so instead of calling the name
    // wrong.
    const Case cases[] = {
        { "no folder chosen", Step::pathStep, [] (kvtest::NewProjectWizard&) {}, filesLocation },
        { "blanks", Step::pathStep, path ([] (auto&) { return juce::String ("   "); }), filesLocation },
        { "a file", Step::pathStep, path ([] (auto& t) { return t.song().getChildFile ("night.bwproject").getFullPathName(); }), incorrectPath },
        { "a missing folder", Step::pathStep, path ([] (auto& t) { return t.s.folder ("Gone").getFullPathName(); }), incorrectPath },
        { "a relative path", Step::pathStep, path ([] (auto&) { return juce::String ("Songs/Night"); }), incorrectPath },
        { "Desktop", Step::pathStep, [] (auto& t) { t.browse (t.desktop()); }, incorrectPath },
        { "Documents", Step::pathStep, [] (auto& t) { t.browse (t.documents()); }, incorrectPath },
        { "an unrecognised folder", Step::pathStep,
          path ([] (auto& t) { t.write (t.s.folder ("Notes/todo.txt"), "x"); return t.s.folder ("Notes").getFullPathName(); }), unrecognised },
        { "no title", Step::detailsStep, details ("", "Late set", "", ""), noTitle },
        { "blanks are a title, no description", Step::detailsStep, details ("  ", "", "", ""), noDescription },
        { "missing preview", Step::detailsStep, details ("Night", "Late set", "/no/such/mix.wav", ""), "New Project: Audio file prelisten not exist!" },
        { ".WAV preview", Step::detailsStep, details ("Night", "Late set", "MIX.WAV", ""), "New Project: New project must have audio files prelisten!" },
        { ".ogg preview", Step::detailsStep, details ("Night", "Late set", "mix.ogg", ""), "New Project: New project must have audio files prelisten!" },
        { "genre in other case", Step::detailsStep, details ("Night", "Late set", "", "House,techno"), "New Project: You set incorrect genre!" },
        { "genre with a blank", Step::detailsStep, details ("Night", "Late set", "mix.mp3", "House, Techno"), "New Project: You set incorrect genre!" },
        { "genres still loading", Step::detailsStep,
          [details] (auto& t) { styles_loaded = false; details ("Night", "Late set", "", "House") (t); },
          "New Project: The list of genres is still loading, please try again in a moment." },
        { "unknown skill", Step::skillsStep, [] (auto& t) { t.wizard->getSkillsFrame().getSkillsEditor().setText ("Rap,Juggling"); },
          "New Project: You set incorrect skill!" },
        { "skills still loading", Step::skillsStep,
          [] (auto& t) { skills_loaded = false; t.wizard->getSkillsFrame().getSkillsEditor().setText ("Rap"); },
          "New Project: The list of skills is still loading, please try again in a moment." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The two cases with a list still loading switch a global flag off; both flags are
        // switched on again here so that no later case inherits that.
        styles_loaded = true;
        skills_loaded = true;
        walkTo (c.step);
        // Alerts add up over the cases, so the count is taken after the walk, and the new alert is
        // the one at index before.
        const int before = alerts().size();
        c.arrange (*this);
        next();

        const auto shown = alerts();
        ASSERT_EQ (shown.size(), before + 1);
        EXPECT_EQ (shown[before], c.alert);
        EXPECT_EQ (wizard->getCurrentStep(), c.step);
        EXPECT_EQ (visibleFrames(), juce::StringArray (wizard->getFrame (c.step)->getName()));
        // Cancel empties the frames and the values, so the next case walks from the beginning.
        click (wizard->getCancelButton());
    }
    EXPECT_EQ (s.alerts.getAsked().size(), 0);
}

TEST_F (NewProjectWizard, AcceptedDetailsAndTheirValues)
{
    struct Case { const char* name; juce::String preview, genres; juce::var styles; };
    juce::Array<juce::var> twice { juce::var ((juce::int64) 11), juce::var ((juce::int64) 11), juce::var ((juce::int64) 13) };
    const Case cases[] = {
        { "no preview, no genres", "", "", juce::var() },
        { "mp3 preview, a repeated genre", "mix.mp3", "House,House,Ambient", juce::var (twice) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        walkTo (Step::detailsStep);
        auto& frame = wizard->getDetailsFrame();
        // One blank is enough for a title or a description, while empty text is refused. The blank
        // is also kept untrimmed, as the check of project_title shows.
        frame.getTitleEditor().setText (" ");
        frame.getDescriptionEditor().setText (" ");
        frame.getAudioPreviewEditor().setText (c.preview.isEmpty() ? juce::String() : preview (c.preview).getFullPathName());
        frame.getGenresEditor().setText (c.genres);
        next();
        EXPECT_EQ (wizard->getCurrentStep(), Step::skillsStep) << alerts().joinIntoString (" / ");
        // Comparing as JSON text keeps a void value apart from an empty list, null against [], and
        // checks that the repeated genre stays repeated: 11, 11, 13.
        EXPECT_EQ (juce::JSON::toString (wizard->getValue ("styles"), true), juce::JSON::toString (c.styles, true));
        EXPECT_EQ (wizard->getValue ("project_title").toString(), " ");

        // No skills pass and keep the list void.
        next();
        EXPECT_EQ (wizard->getCurrentStep(), Step::licenceStep);
        EXPECT_TRUE (wizard->getValue ("skills").isVoid());
        click (wizard->getCancelButton());
    }
    EXPECT_TRUE (alerts().isEmpty()) << alerts().joinIntoString (" / ");
}

// show() with a folder acts as if the user had chosen it and pressed Next: a good folder opens at
// the type step, a bad one raises its alert straight away. An empty path, Desktop and Documents
// skip the check and open the first step in silence.
TEST_F (NewProjectWizard, ShowChecksAFolderAtOnceButNotDesktopOrDocuments)
{
    struct Case { const char* name; std::function<juce::String (NewProjectWizard&)> path; Step step; juce::String alert; };
    // The exemption depends on the exact text of the user's own folders. A trailing separator is
    // enough to have Desktop checked and refused, and another folder called Desktop is taken like
    // any project folder.
    const Case cases[] = {
        { "nothing", [] (auto&) { return juce::String(); }, Step::pathStep, {} },
        { "Desktop", [] (auto& t) { return t.desktop().getFullPathName(); }, Step::pathStep, {} },
        { "Documents", [] (auto& t) { return t.documents().getFullPathName(); }, Step::pathStep, {} },
        { "the usual Desktop, not the user's", [] (auto& t) { t.write (t.s.folder ("Desktop/x.bwproject"), "b"); return t.s.folder ("Desktop").getFullPathName(); }, Step::typeStep, {} },
        { "Desktop with a separator", [] (auto& t) { return t.desktop().getFullPathName() + "/"; }, Step::pathStep,
          "New Project: It looks like those files couldn't be recognized, make sure that your project is contained in a folder." },
        { "blanks", [] (auto&) { return juce::String ("  "); }, Step::pathStep,
          "Files location: Please specify the files path, or browse your drive to find files" },
        { "a project folder", [] (auto& t) { return t.song().getFullPathName(); }, Step::typeStep, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const int before = alerts().size();
        const auto path = c.path (*this);
        wizard->show (path);
        EXPECT_TRUE (wizard->isVisible());
        EXPECT_EQ (wizard->getCurrentStep(), c.step);
        EXPECT_EQ (alerts().size(), before + (c.alert.isEmpty() ? 0 : 1));
        if (c.alert.isNotEmpty())
            EXPECT_EQ (alerts()[before], c.alert);
        // The path stays in the field where it was checked, accepted or not, so the two blanks are
        // still there after their alert. Desktop and Documents leave the field empty.
        EXPECT_EQ (wizard->getPath(), c.step == Step::typeStep || c.alert.isNotEmpty() ? path : juce::String());
        click (wizard->getCancelButton());
        EXPECT_FALSE (wizard->isVisible());
    }
}

TEST_F (NewProjectWizard, BackAndCancelReturnToEarlierStates)
{
    walkTo (Step::finishStep);
    click (wizard->getBackButton());
    EXPECT_EQ (visibleFrames(), juce::StringArray ("licenseFrame"));
    EXPECT_EQ (visibleButtons(), juce::StringArray ("Cancel", "Back", "Next"));
    expectLayout();

    // Two presses lead back over the skills step to the details, whose title is still the one
    // entered on the way to the last step.
    click (wizard->getBackButton());
    click (wizard->getBackButton());
    EXPECT_EQ (visibleFrames(), juce::StringArray ("secondFrame"));
    EXPECT_EQ (wizard->getDetailsFrame().getProjectTitle(), "Night");
    click (wizard->getBackButton());
    click (wizard->getBackButton());
    EXPECT_EQ (visibleFrames(), juce::StringArray ("specifyFrame"));
    EXPECT_EQ (visibleButtons(), juce::StringArray ("Cancel", "Next"));
    expectLayout();

    // Cancel in the middle: the next opening starts from reset frames and no values.
    next();
    // The path step has just passed without browsing, because Back kept its folder. The toggle
    // moves the type away from its preset, so that the 2 expected after reopening proves a reset.
    click (wizard->getTypeFrame().getOpenSourceToggle());
    next();
    wizard->getDetailsFrame().getTitleEditor().setText ("Half done");
    click (wizard->getCancelButton());
    EXPECT_FALSE (wizard->isVisible());
    EXPECT_EQ (wizard->getNumValues(), 0);

    wizard->show ({});
    EXPECT_EQ (visibleFrames(), juce::StringArray ("specifyFrame"));
    EXPECT_EQ (wizard->getPath(), "");
    EXPECT_EQ (wizard->getDetailsFrame().getProjectTitle(), "");
    EXPECT_EQ (wizard->getTypeFrame().getTypeOfProject(), 2);
    // The folders chosen before are still offered.
    EXPECT_EQ (wizard->getPathFrame().getPathsComboBox().getNumItems(), 1);
}

// Follows the way from a table row's popup to the wizard that belongs to the tab, which is not the
// fixture's own wizard.
TEST_F (NewProjectWizard, CreateNewFromAFilesTableRowStartsOnItsFolder)
{
    const auto folder = song();
    KVNewProjectMainView view;
    view.setBounds (window.getLocalBounds());
    window.addAndMakeVisible (view);

    KVNewProjectProjectsTableList::popMenu ({ 200, 200 }, folder.getChildFile ("night.bwproject").getFullPathName(), false,
                                            &view, folder.getFullPathName());

    // The popup opens later and on the desktop, outside the view, so the desktop's windows are
    // searched repeatedly until the button turns up.
    juce::TextButton* createNew = nullptr;
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents() && createNew == nullptr; ++i)
            if (auto* popup = dynamic_cast<KVPopupDialog*> (desktop.getComponent (i)))
                createNew = buttonWithText (*popup, "Create new");
        return createNew != nullptr;
    }));

    // triggerClick() only posts the click, so the wizard becomes visible once the message loop has
    // run, not by the next line.
    createNew->triggerClick();
    auto& wizardOfTab = view.getNewProjectWizard();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return wizardOfTab.isVisible(); }));
    EXPECT_EQ (wizardOfTab.getPath(), folder.getFullPathName());
    EXPECT_EQ (wizardOfTab.getCurrentStep(), Step::typeStep) << alerts().joinIntoString (" / ");
    EXPECT_EQ ((int) wizardOfTab.getValue ("software_number"), 4);

    // The tab's own button opens it with nothing chosen.
    click (wizardOfTab.getCancelButton());
    view.buttonClicked (&view.getStartButton());
    EXPECT_TRUE (wizardOfTab.isVisible());
    EXPECT_EQ (wizardOfTab.getCurrentStep(), Step::pathStep);
    EXPECT_EQ (wizardOfTab.getPath(), "");

    window.removeChildComponent (&view);
    auto& desktop = juce::Desktop::getInstance();
    // Runs backwards because deleting a popup takes it off the desktop and shifts the ones behind
    // it.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* popup = dynamic_cast<KVPopupDialog*> (desktop.getComponent (i)))
            delete popup;
}

} // namespace NewProjectWizardTestFile
