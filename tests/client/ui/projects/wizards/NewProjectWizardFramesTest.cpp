// The frames of the new-project wizard on their own: what each answers after the user's
// clicks, and the suggestion lists read from the reference lists.

#include "NewProjectWizardFixture.h"

#include "client/model/IUtilsManager.h"

#include <atomic>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace NewProjectWizardFramesTestFile
{

namespace
{
    // These short names forward to the static helpers of the wizard's fixture, because the tests
    // below do not derive from it and run without its session and window.
    KVSkill skill (juce::int64 id, const std::string& title, std::vector<KVSkill> children = {})
    {
        return kvtest::NewProjectWizard::skill (id, title, std::move (children));
    }

    KVStyle style (juce::int64 id, const std::string& name) { return kvtest::NewProjectWizard::style (id, name); }

    // The frames give their suggestions as an Array; a StringArray can be compared directly with
    // the expected lists.
    juce::StringArray texts (const juce::Array<juce::String>& list)
    {
        return juce::StringArray (list);
    }

    // Takes the skills by value because sortSkills reorders them in place: the case tables stay as
    // written. addSkills then appends the titles, each parent followed by its sub-skills.
    juce::StringArray titlesOf (std::vector<KVSkill> skills, bool sorted)
    {
        if (sorted)
            KVNSPSkillsFrame::sortSkills (skills);
        juce::Array<juce::String> titles;
        KVNSPSkillsFrame::addSkills (titles, skills);
        return texts (titles);
    }

    // Uses press, as the frames here are never put on screen and the fixture's own click demands a
    // showing button. It returns only after the click was delivered, so a frame can be read right
    // after it.
    void click (juce::Button& button) { kvtest::NewProjectWizard::press (button); }

    // Works on single frames and on the global reference lists. Each test leaves those lists empty
    // and marked as not loaded, which the next one counts on when it builds a frame that should
    // have no suggestions.
    struct WizardFrames : public ::testing::Test
    {
        ~WizardFrames() override
        {
            // Messages still in the queue are delivered before the hooks and lists they may use
            // are taken away.
            kvtest::pumpFor (20);
            KVProjectViewHooks::reset();
            // The choosers set by the tests capture local variables by reference, so they must not
            // outlive the test.
            KVNSPFileChooser::setChooser ({});
            global_skills.clear();
            global_styles.clear();
            skills_loaded = false;
            styles_loaded = false;
        }

        static void announce (const juce::String& message)
        {
            // Listeners hear of the message through the message loop, so a frame has changed its
            // suggestions only after the pumping.
            IUtilsManager::getManager()->sendActionMessage (message);
            kvtest::pumpFor (30);
        }
    };
}

// Type ------------------------------------------------------------------------------------------

TEST_F (WizardFrames, TypeFrameAnswersTheLastToggleClicked)
{
    KVNSPTypeOfProjectFrame frame;
    frame.setBounds (0, 0, 500, 300);
    EXPECT_EQ (frame.getTypeOfProject(), 2);

    struct Step { juce::ToggleButton* clicked; juce::int64 type; };
    // The steps build on each other, so their order matters. Clicking the toggle that is already
    // on must leave it on: a plain toggle would switch off at the second click and leave no type
    // chosen.
    const Step steps[] = { { &frame.getOpenSourceToggle(), 3 }, { &frame.getOpenSourceToggle(), 3 },
                           { &frame.getCollaborationToggle(), 2 }, { &frame.getCollaborationToggle(), 2 },
                           { &frame.getOpenSourceToggle(), 3 } };
    for (const auto& step : steps)
    {
        click (*step.clicked);
        EXPECT_EQ (frame.getTypeOfProject(), step.type);
        // Unequal states mean that exactly one of the two is on.
        EXPECT_NE (frame.getCollaborationToggle().getToggleState(), frame.getOpenSourceToggle().getToggleState());
    }

    frame.resetData();
    EXPECT_EQ (frame.getTypeOfProject(), 2);
    EXPECT_FALSE (frame.getOpenSourceToggle().getToggleState());

    // Each toggle covers its whole row, its comment placed after the caption.
    EXPECT_EQ (frame.getCollaborationToggle().getBounds(), juce::Rectangle<int> (0, frame.getDescriptionLabel().getBottom() + 17, 500, 19));
    EXPECT_GT (frame.getCollaborationLabel().getX(), 9);
    EXPECT_EQ (frame.getOpenSourceToggle().getY(), frame.getCollaborationLabel().getBottom() + 17);
    EXPECT_GT (frame.getDescriptionLabel().getHeight(), 0);
    EXPECT_LT (frame.getDescriptionLabel().getHeight(), 50);

    // A narrow frame cuts the description at 50.
    frame.setSize (60, 300);
    // At a width of 60 the text needs more lines than fit, so the height stops at the limit
    // instead of pushing the toggles further down.
    EXPECT_EQ (frame.getDescriptionLabel().getHeight(), 50);
}

// Licence ---------------------------------------------------------------------------------------

TEST_F (WizardFrames, LicenceChoicesPerProjectType)
{
    struct Case
    {
        const char* name;
        long type;
        // Run after the type is set, on a frame built for this case alone.
        std::function<void (KVNSPLicenseFrame&)> clicks;
        bool noShown, alikeShown;
        // The cases show the values: 0 for No, 1 for Yes and 2 for share-alike.
        int shared;
        bool commercial;
    };

    // An open-source project has no choice in sharing: No and share-alike stay hidden and the
    // answer stays 1. In a collaboration, share-alike depends on Yes: No hides it and gives 0, and
    // Yes brings it back with the answer 1. Clicking share-alike a second time keeps 2 and does
    // not fall back to Yes.
    const Case cases[] = {
        { "open source as set", 3, [] (KVNSPLicenseFrame&) {}, false, false, 1, true },
        { "open source, Yes again keeps share-alike hidden", 3, [] (KVNSPLicenseFrame& f) { click (f.getSharedYesToggle()); }, false, false, 1, true },
        { "open source, commercial No", 3, [] (KVNSPLicenseFrame& f) { click (f.getCommercialNoToggle()); }, false, false, 1, false },
        { "collaboration as set", 2, [] (KVNSPLicenseFrame&) {}, true, true, 1, true },
        { "collaboration, No", 2, [] (KVNSPLicenseFrame& f) { click (f.getSharedNoToggle()); }, true, false, 0, true },
        { "collaboration, No then Yes", 2, [] (KVNSPLicenseFrame& f) { click (f.getSharedNoToggle()); click (f.getSharedYesToggle()); }, true, true, 1, true },
        { "collaboration, share-alike", 2, [] (KVNSPLicenseFrame& f) { click (f.getShareAlikeToggle()); }, true, true, 2, true },
        { "collaboration, share-alike twice", 2, [] (KVNSPLicenseFrame& f) { click (f.getShareAlikeToggle()); click (f.getShareAlikeToggle()); }, true, true, 2, true },
        { "collaboration, commercial No then Yes", 2, [] (KVNSPLicenseFrame& f) { click (f.getCommercialNoToggle()); click (f.getCommercialYesToggle()); }, true, true, 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KVNSPLicenseFrame frame;
        frame.setBounds (0, 0, 700, 360);
        // Built with both terms toggles on; a type resets them.
        EXPECT_TRUE (frame.isPersonalTerms());
        // The type has to come before the clicks, because a change of type puts the choices back
        // to their defaults.
        frame.setTypeOfProject (c.type);
        c.clicks (frame);

        EXPECT_EQ (frame.getSharedNoToggle().isVisible(), c.noShown);
        EXPECT_EQ (frame.getShareAlikeToggle().isVisible(), c.alikeShown);
        EXPECT_TRUE (frame.getSharedYesToggle().isVisible());
        EXPECT_TRUE (frame.getCreativeCommonsToggle().isVisible());
        EXPECT_EQ (frame.isShared(), c.shared);
        EXPECT_EQ (frame.isCommercial(), c.commercial);
        EXPECT_FALSE (frame.isPersonalTerms());
        // The two states are added as numbers, so 1 means that exactly one of them is on.
        EXPECT_EQ (frame.getCommercialYesToggle().getToggleState() + frame.getCommercialNoToggle().getToggleState(), 1);
        // The personal-terms toggle is never part of the frame.
        EXPECT_EQ (frame.getPersonalTermsToggle().getParentComponent(), nullptr);
    }
}

TEST_F (WizardFrames, LicenceKeepsChoicesForTheSameTypeAndResetsForAnother)
{
    KVNSPLicenseFrame frame;
    frame.setBounds (0, 0, 700, 360);
    frame.setTypeOfProject (2);
    // Both choices are moved off their defaults, so that keeping them and resetting them give
    // different answers below.
    click (frame.getShareAlikeToggle());
    click (frame.getCommercialNoToggle());

    // Setting the same type again must not count as a change; the choices would be lost otherwise.
    frame.setTypeOfProject (2);
    EXPECT_EQ (frame.isShared(), 2);
    EXPECT_FALSE (frame.isCommercial());

    frame.setTypeOfProject (3);
    // The share-alike answer 2 cannot survive here, as its toggle is hidden for this type; the
    // answer goes back to 1.
    EXPECT_EQ (frame.isShared(), 1);
    EXPECT_TRUE (frame.isCommercial());
    EXPECT_FALSE (frame.getShareAlikeToggle().isVisible());

    // Layout: headings side by side, the long share-alike caption wrapped in a narrower box.
    frame.setTypeOfProject (2);
    // Measured with type 2, where all three sharing toggles are visible and take part in the
    // layout.
    EXPECT_EQ (frame.getSharingHeading().getBounds().getX(), 17);
    EXPECT_EQ (frame.getCommercialHeading().getX(), frame.getSharingHeading().getRight());
    EXPECT_EQ (frame.getSharedNoToggle().getX(), frame.getSharedYesToggle().getRight() + 17);
    EXPECT_EQ (frame.getShareAlikeToggle().getY(), frame.getSharedYesToggle().getBottom() + 8);
    EXPECT_EQ (frame.getShareAlikeToggle().getWidth(), 246);
    // The height is a whole number of lines of 19, and at least 38 means that the caption really
    // takes two or more.
    EXPECT_EQ (frame.getShareAlikeToggle().getHeight() % 19, 0);
    EXPECT_GE (frame.getShareAlikeToggle().getHeight(), 38);
    EXPECT_EQ (frame.getImageBounds().getPosition(), juce::Point<int> (frame.getCommercialHeading().getX(), frame.getCommercialYesToggle().getBottom() + 8));
}

// Finish ----------------------------------------------------------------------------------------

TEST_F (WizardFrames, FinishFrameTextsAndBodyLayout)
{
    KVNSPFinishFrame frame;
    frame.setBounds (0, 0, 450, 300);
    EXPECT_EQ (frame.getTitle(), "Congratulations!");
    EXPECT_EQ (frame.getText(), KVNSPFinishFrame::defaultText);

    // The body wraps inside the middle seven ninths and starts 14 below the title box.
    const auto title = frame.getTitleBounds();
    EXPECT_EQ (title.getX(), (450 - title.getWidth()) / 2);
    // The box spans all glyphs but leaves out white space, so a blank at the end of a wrapped line
    // cannot widen it.
    const auto body = frame.layOutBody().getBoundingBox (0, -1, false);
    // A ninth of 450 is 50, so the text has to stay between 50 and 400; the half pixel covers
    // rounding of glyph positions.
    EXPECT_GE (body.getX(), 450.0f / 9.0f - 0.5f);
    EXPECT_LE (body.getRight(), 450.0f * 8.0f / 9.0f + 0.5f);
    EXPECT_GT (body.getHeight(), 2.0f * 16.0f);
    EXPECT_GE (body.getY(), (float) title.getBottom() + 14.0f - 1.0f);

    frame.setText ("Error!", "");
    EXPECT_EQ (frame.getTitle(), "Error!");
    // An empty text must give an empty layout and not fall back to the default text.
    EXPECT_EQ (frame.layOutBody().getNumGlyphs(), 0);
    frame.resetData();
    EXPECT_EQ (frame.getTitle(), "Congratulations!");
}

// Path ------------------------------------------------------------------------------------------

TEST_F (WizardFrames, PathItemsGetIdsInOrderAndAResetClearsOnlyTheChoice)
{
    kvtest::TempFolder temp;
    juce::File answer;
    juce::StringArray titles;
    // Returns whatever answer holds at the moment of the click, so the test changes answer between
    // clicks; an empty File stands for a cancelled chooser.
    KVProjectViewHooks::setFolderChooser ([&] (const juce::String& title) { titles.add (title); return answer; });

    KVNPSpecifyPathForProjectFrame frame;
    frame.setBounds (0, 0, 500, 200);
    auto& combo = frame.getPathsComboBox();
    EXPECT_EQ (frame.getPath(), "");
    EXPECT_EQ (combo.getTextWhenNothingSelected(), "ie. /home/user/Documents");

    const auto first = temp.get().getChildFile ("one").getFullPathName();
    // setPath adds an item to the box and selects it; browsing ends in the same state, as the ids
    // below show.
    frame.setPath (first);
    answer = temp.get().getChildFile ("two");
    click (frame.getBrowseButton());
    EXPECT_EQ (titles, juce::StringArray ("Please specify a path for your project"));
    EXPECT_EQ (frame.getPath(), answer.getFullPathName());

    // A cancelled chooser changes nothing; the same folder again is a new item.
    answer = juce::File();
    click (frame.getBrowseButton());
    EXPECT_EQ (frame.getPath(), temp.get().getChildFile ("two").getFullPathName());
    frame.setPath (first);

    // The loop reads three items, so a different count stops the test here.
    ASSERT_EQ (combo.getNumItems(), 3);
    struct Item { int id; juce::String text; };
    // Paths are not merged: the first folder appears under id 1 and again under id 3, and the
    // later one is selected.
    const Item items[] = { { 1, first }, { 2, temp.get().getChildFile ("two").getFullPathName() }, { 3, first } };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (combo.getItemId (i), items[i].id);
        EXPECT_EQ (combo.getItemText (i), items[i].text);
    }
    EXPECT_EQ (combo.getSelectedId(), 3);

    // Only the selection goes; the paths remain in the box to be picked again.
    frame.resetData();
    EXPECT_EQ (frame.getPath(), "");
    EXPECT_EQ (combo.getNumItems(), 3);

    frame.setPath (first);
    // The path before it became the fourth item; the empty one only clears the choice and adds
    // nothing.
    frame.setPath ({});
    EXPECT_EQ (frame.getPath(), "");
    EXPECT_EQ (combo.getNumItems(), 4);

    EXPECT_EQ (combo.getBounds(), juce::Rectangle<int> (0, frame.getDescriptionLabel().getBottom() + 17, 339, 25));
    // The button starts 8 after the box: 339 + 8 = 347.
    EXPECT_EQ (frame.getBrowseButton().getBounds(), juce::Rectangle<int> (347, combo.getY(), 25, 25));
}

// Details ---------------------------------------------------------------------------------------

TEST_F (WizardFrames, DetailsFrameGivesItsTextsUnchangedAndResetsThem)
{
    juce::StringArray asked;
    KVNSPFileChooser::setChooser ([&] (const juce::String& title, const juce::String& wildcards)
    {
        asked.add (title + "|" + wildcards);
        // The question is recorded first, so the size is 1 during the first call: that one gets a
        // file, and later ones get the empty File of a cancelled chooser.
        return asked.size() == 1 ? juce::File ("/music/mix down.wav") : juce::File();
    });

    KVNSPSecondFrame frame;
    frame.setBounds (0, 0, 500, 420);
    // The spaces around the title and the line break in the description show that the frame
    // neither trims nor joins its texts.
    frame.getTitleEditor().setText ("  Night ");
    frame.getDescriptionEditor().setText ("line one\nline two");
    click (frame.getBrowseButton());
    EXPECT_EQ (frame.getAudioPreview(), "/music/mix down.wav");
    // Guards the reading of asked[0] below.
    ASSERT_EQ (asked.size(), 1);
    EXPECT_TRUE (asked[0].startsWith ("Please select the audio file you want to import...|"));
    for (auto* pattern : { "*.wav", "*.aiff", "*.flac", "*.ogg", "*.mp3" })
        EXPECT_TRUE (asked[0].contains (pattern)) << pattern;

    // A cancelled chooser leaves the field; a typed path is taken as it is.
    click (frame.getBrowseButton());
    EXPECT_EQ (frame.getAudioPreview(), "/music/mix down.wav");
    frame.getAudioPreviewEditor().setText ("not/a/file.WAV");
    // The comma separates the tags, so this text gives two.
    frame.getGenresEditor().setText ("House,Techno");

    EXPECT_EQ (frame.getProjectTitle(), "  Night ");
    EXPECT_EQ (frame.getProjectDescription(), "line one\nline two");
    EXPECT_EQ (frame.getAudioPreview(), "not/a/file.WAV");
    EXPECT_EQ (frame.getGenresEditor().getTagsTexts().size(), 2u);

    frame.resetData();
    EXPECT_EQ (frame.getProjectTitle(), "");
    EXPECT_EQ (frame.getProjectDescription(), "");
    EXPECT_EQ (frame.getAudioPreview(), "");
    EXPECT_TRUE (frame.getGenresEditor().getTagsTexts().empty());

    EXPECT_EQ (frame.getTitleEditor().getBounds().getWidth(), 339);
    EXPECT_EQ (frame.getDescriptionEditor().getY(), frame.getTitleEditor().getBottom() + 8);
    EXPECT_EQ (frame.getBrowseButton().getX(), frame.getAudioPreviewEditor().getRight() + 8);
    EXPECT_EQ (frame.getGenresEditor().getBounds().getWidth(), 339);
    EXPECT_EQ (frame.getGenresEditor().getHeight(), 33);
}

TEST_F (WizardFrames, StyleSuggestionsSortedWhenBuiltAndInIdOrderWhenAnnounced)
{
    {
        KVNSPSecondFrame early;
        EXPECT_TRUE (early.getSuggestions().isEmpty());
        // Set in the order 3, 1, 2, 4, so that the order of insertion differs from the order of
        // the ids.
        for (const auto& s : { style (3, "Techno"), style (1, "ambient"), style (2, "House"), style (4, "Acid") })
            global_styles.set (s.GetId(), s);
        styles_loaded = true;
        // The styles are there by now, but an unrelated message must not make the frame read them.
        announce ("Notifications");
        EXPECT_TRUE (early.getSuggestions().isEmpty());
        announce ("STYLES_ARE_LOADED");
        // The order of the ids 1 to 4, not the alphabet: Acid comes last because its id is 4.
        EXPECT_EQ (texts (early.getSuggestions()), juce::StringArray ("ambient", "House", "Techno", "Acid"));
    }

    KVNSPSecondFrame late;
    // A frame built with the list already filled sorts it by bytes, so the lower-case ambient
    // follows every capital.
    EXPECT_EQ (texts (late.getSuggestions()), juce::StringArray ("Acid", "House", "Techno", "ambient"));
}

// Skills ----------------------------------------------------------------------------------------

TEST_F (WizardFrames, SkillsOrderedByBytesPrefixFirstAndStable)
{
    struct Case { const char* name; std::vector<KVSkill> skills; juce::StringArray expected; };
    // Each level is sorted for itself and sub-skills stay below their parent: in the three-level
    // case Ba comes before Bz, and p and q follow Bz. The two Keys keep their order, seen by x
    // before y. The accented title starts with the byte 0xC3, which follows Z only when bytes are
    // compared as unsigned.
    const Case cases[] = {
        { "parents before their sorted sub-skills",
          { skill (1, "Vocals", { skill (2, "Rap"), skill (3, "Choir") }), skill (4, "Mixing") },
          { "Mixing", "Vocals", "Choir", "Rap" } },
        { "upper case before lower case", { skill (1, "bass"), skill (2, "Piano"), skill (3, "Zither"), skill (4, "alto") },
          { "Piano", "Zither", "alto", "bass" } },
        { "a prefix before the longer title", { skill (1, "Drummer"), skill (2, "Drum"), skill (3, "Dru") },
          { "Dru", "Drum", "Drummer" } },
        { "equal titles keep their order", { skill (7, "Keys", { skill (70, "x") }), skill (5, "Bass"), skill (8, "Keys", { skill (80, "y") }) },
          { "Bass", "Keys", "x", "Keys", "y" } },
        { "bytes beyond ASCII after it", { skill (1, "\xc3\x89tude"), skill (2, "Zulu") },
          { "Zulu", juce::String::fromUTF8 ("\xc3\x89tude") } },
        { "three levels", { skill (1, "B", { skill (2, "Bz", { skill (3, "q"), skill (4, "p") }), skill (5, "Ba") }), skill (6, "A") },
          { "A", "B", "Ba", "Bz", "p", "q" } },
        { "nothing", {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (titlesOf (c.skills, true), c.expected);
    }

    // addSkills alone keeps the given order, and a repeated title is added again.
    EXPECT_EQ (titlesOf ({ skill (1, "Vocals", { skill (2, "Rap") }), skill (3, "Rap") }, false),
               juce::StringArray ("Vocals", "Rap", "Rap"));
}

TEST_F (WizardFrames, SkillSuggestionsFromTheTreeThenTopLevelWhenAnnounced)
{
    {
        KVNSPSkillsFrame early;
        EXPECT_TRUE (early.getSuggestions().isEmpty());
        global_skills.set (9, skill (9, "Vocals", { skill (10, "Rap"), skill (11, "Choir") }));
        global_skills.set (4, skill (4, "Mixing"));
        skills_loaded = true;
        announce ("SKILLS_ARE_LOADED");
        // The announcement brings in the top level only: Rap and Choir are missing here, while the
        // frame built later lists them.
        EXPECT_EQ (texts (early.getSuggestions()), juce::StringArray ("Mixing", "Vocals"));

        early.getSkillsEditor().setText ("Rap, Mixing,,Choir");
        // The text is split at each comma. The blank before Mixing stays part of the tag, and the
        // empty piece between two commas is dropped.
        EXPECT_EQ (early.getTagsTexts(), (std::vector<juce::String> { "Rap", " Mixing", "Choir" }));
        early.resetData();
        EXPECT_TRUE (early.getTagsTexts().empty());
    }

    KVNSPSkillsFrame late;
    // Built from the whole tree: the top level is sorted, and the sorted sub-skills follow their
    // parent.
    EXPECT_EQ (texts (late.getSuggestions()), juce::StringArray ("Mixing", "Vocals", "Choir", "Rap"));
}

TEST_F (WizardFrames, FramesBuiltWhileTheLoadersFillTheListsReadWholeRecords)
{
    // Written by the loader and read by the loop in this thread, hence atomic.
    std::atomic<bool> done { false };
    std::thread loader ([&done]
    {
        for (juce::int64 id = 1; id <= 400; ++id)
        {
            // Each skill has exactly one sub-skill, so a complete record adds two suggestions. The
            // ids from 1001 on keep clear of the top-level ones.
            global_skills.set (id, skill (id, "Skill " + std::to_string (id), { skill (1000 + id, "Sub") }));
            global_styles.set (id, style (id, "Style " + std::to_string (id)));
        }
        done = true;
    });

    while (! done)
    {
        KVNSPSkillsFrame skills;
        KVNSPSecondFrame details;
        // Whatever part of the lists was there, every entry came whole (a skill with its sub-skill).
        EXPECT_EQ (skills.getSuggestions().size() % 2, 0);
        for (const auto& name : details.getSuggestions())
            EXPECT_TRUE (name.startsWith ("Style "));
    }
    // Once joined, the loader has stored everything, so the last count is exact: 400 skills with
    // one sub-skill each give 800. A thread left unjoined would end the program when destroyed.
    loader.join();

    KVNSPSkillsFrame skills;
    EXPECT_EQ (skills.getSuggestions().size(), 800);
}

} // namespace NewProjectWizardFramesTestFile
