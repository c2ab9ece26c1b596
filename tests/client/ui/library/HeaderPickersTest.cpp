// The reduced header bar's Type 1, Type 2 and Genre pickers: what each offers, what a choice
// does, the field texts and colours, and the sub-tags the search reads back.

#include "HeaderBarFixture.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace HeaderPickersTestFile
{

namespace
{
    using kvtest::HeaderBarFixture;

    struct Pickers : public HeaderBarFixture
    {
        void SetUp() override
        {
            HeaderBarFixture::SetUp();
            makeBar (true);
            giveTags ({ &drum, &bass, &keys, &rock, &jazz, &loop, &oneShot }, { 1, 2, 4, 5, 6, 7 });
        }

        juce::TextEditor& field (int index) { return *bar->getFilterField (index); }

        /** Presses a field with the left button, as a click does. */
        void press (int index) { bar->mouseDown (kvtest::pressOn (field (index))); }

        /** Types into a field as the user does; the bar hears of it by a message. */
        void type (int index, const juce::String& text)
        {
            const auto before = shown.size();
            field (index).insertTextAtCaret (text);
            ASSERT_TRUE (kvtest::pumpUntil ([&] { return shown.size() > before; }, 2000));
        }

        KVMediaLibTag drum { 1, "type2", "Drum", 1 }, bass { 2, "type2", "Bass", 1 }, keys { 3, "type2", "Keys", 1 },
                      rock { 4, "genre", "Rock", 1 }, jazz { 5, "genre", "Jazz", 1 },
                      loop { 6, "", "loop", 1 }, oneShot { 7, "", "one-shot", 1 };
    };

    juce::Colour colourOf (juce::TextEditor& f) { return f.findColour (juce::TextEditor::textColourId); }
}

TEST_F (Pickers, NothingChosenShowsTheFieldNames)
{
    EXPECT_EQ (field (0).getTextToShowWhenEmpty(), "Type 1");
    EXPECT_EQ (field (1).getTextToShowWhenEmpty(), "Type 2");
    EXPECT_EQ (field (2).getTextToShowWhenEmpty(), "Genre");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (field (i).getText().isEmpty());
    EXPECT_EQ (bar->getMainType(), 0);
    EXPECT_TRUE (bar->getSelectedSubTags().isEmpty());
}

TEST_F (Pickers, ChoosingAMainTypeAndChoosingItAgain)
{
    choices = { 1 };
    press (0);
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].texts, juce::StringArray ({ "Loops", "One-shots", "Instruments", "Kits" }));
    EXPECT_TRUE (shown[0].ticked.isEmpty());
    EXPECT_EQ (bar->getMainType(), 1);
    EXPECT_EQ (field (0).getText(), "Loops");
    EXPECT_EQ (bar->getSelectedSubTags(), juce::Array<KVMediaLibTag*> ({ &loop }));

    // About 50 ms later the library panel is asked to search again.
    EXPECT_EQ (changed.count, 0);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return changed.count == 1; }, 2000));

    choices = { 1 };
    press (0);
    EXPECT_EQ (shown[1].ticked, juce::Array<int> ({ 1 }));
    EXPECT_EQ (shown[1].withImage, juce::Array<bool> ({ true, false, false, false }));
    EXPECT_EQ (bar->getMainType(), 0);
    EXPECT_EQ (field (0).getTextToShowWhenEmpty(), "Type 1");
}

TEST_F (Pickers, TypingNarrowsTheMainTypes)
{
    choices = { 1 };
    press (0);                                  // "Loops"
    ASSERT_EQ (bar->getMainType(), 1);

    struct Case { const char* typed; juce::StringArray offered; juce::Array<int> ticked; int answer; int mainTypeAfter; };
    const Case cases[] = {
        { "k",  { "Kits" }, {}, 1, 4 },                         // only "Kits", unticked
        { "zz", { "" }, {}, 1, 4 },                             // no match: one empty entry that changes nothing
        { "I",  { "Instruments", "Kits" }, { 2 }, 1, 3 },       // any case; the chosen "Kits" ticked
    };
    for (const auto& c : cases)
    {
        // The press opens the picker on an empty field; typing there opens the next one.
        choices = { 0, c.answer };
        whileOpen = [this, &c] { type (0, c.typed); };
        press (0);

        const auto& last = shown.back();
        EXPECT_EQ (last.texts, c.offered) << c.typed;
        EXPECT_EQ (last.ticked, c.ticked) << c.typed;
        EXPECT_EQ (bar->getMainType(), c.mainTypeAfter) << c.typed;
    }

    // Instruments (3) and Kits (4) carry no tag.
    EXPECT_TRUE (bar->getSelectedSubTags().isEmpty());
}

TEST_F (Pickers, ColoursWhileAPickerIsOpenAndAfter)
{
    choices = { 0 };
    press (1);
    ASSERT_EQ (shown.size(), 1u);
    const juce::Array<juce::Colour> whileOpen { KVSoundLibraryHeaderBar::GRAY_COLOUR, juce::Colours::black,
                                                KVSoundLibraryHeaderBar::GRAY_COLOUR };
    EXPECT_EQ (shown[0].fieldColours, whileOpen);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (colourOf (field (i)), KVSoundLibraryHeaderBar::ORANGE_COLOUR);
    EXPECT_FALSE (field (1).hasKeyboardFocus (true));

    // The options hang from the Type 1 field over the popup, with the bar's close button.
    const auto& options = shown[0].options;
    EXPECT_EQ (options.minWidth, bar->getWidth() + 2);
    EXPECT_EQ (options.maxColumns, 1);
    EXPECT_EQ (options.keyListener, &field (1));
    EXPECT_EQ (options.closeButton, &bar->getCloseButton());
    EXPECT_EQ (options.targetArea.getWidth(), field (0).getWidth());
    EXPECT_EQ (options.minHeight, options.maxHeight);
    EXPECT_EQ (options.minHeight, tab.getHeight() - (field (0).getBottom() + 6));
}

TEST_F (Pickers, TagPickersListUsedTagsAndKeepTheirListWhileAChoiceStands)
{
    choices = { 2 };
    press (2);                                  // Genre: Jazz, Rock (used, by kind order)
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].texts.size(), 2);
    const auto chosen = shown[0].texts[1];
    EXPECT_EQ (field (2).getText(), chosen);

    // Jazz is no longer used; the genre picker still lists both, the choice ticked.
    bar->getTagsPanel().setUsedTags ({ 1, 2, 4, 6, 7 });
    choices = { 0 };
    press (2);
    EXPECT_EQ (shown[1].texts, shown[0].texts);
    EXPECT_EQ (shown[1].ticked, juce::Array<int> ({ 2 }));

    // Choosing the chosen one again clears it; the list then shrinks to what is used.
    choices = { 2, 0 };
    press (2);
    EXPECT_EQ (bar->getSelectedGenreTag(), nullptr);
    press (2);
    EXPECT_EQ (shown.back().texts, juce::StringArray ({ "Rock" }));

    // Keys is a type tag nobody uses: never offered.
    choices = { 0 };
    press (1);
    EXPECT_FALSE (shown.back().texts.contains ("Keys"));
    EXPECT_EQ (shown.back().texts.size(), 2);
}

TEST_F (Pickers, SubTagsComeInTheirOrder)
{
    choices = { 1 };
    press (0);                                  // Loops
    choices = { 1 };
    press (2);                                  // first genre
    choices = { 1 };
    press (1);                                  // first type tag

    const auto subTags = bar->getSelectedSubTags();
    ASSERT_EQ (subTags.size(), 3);
    EXPECT_EQ (subTags[0], bar->getSelectedType2Tag());
    EXPECT_EQ (subTags[1], bar->getSelectedGenreTag());
    EXPECT_EQ (subTags[2], &loop);
    EXPECT_EQ (subTags[0]->getType(), "type2");
    EXPECT_EQ (subTags[1]->getType(), "genre");
}

TEST_F (Pickers, ChoicesAreKeptByIdWhenTheTagListIsRebuilt)
{
    choices = { 1 };
    press (2);
    const int genreId = bar->getSelectedGenreTag()->getIdent();

    // The service replaced its tag records: same ids, new objects; one genre is gone.
    KVMediaLibTag newJazz { 5, "genre", "Jazz", 1 }, newRock { 4, "genre", "Rock", 1 }, newLoop { 6, "", "loop", 1 };
    giveTags ({ &newJazz, &newRock, &newLoop }, { 4, 5, 6 });

    auto* genre = bar->getSelectedGenreTag();
    ASSERT_NE (genre, nullptr);
    EXPECT_EQ (genre->getIdent(), genreId);
    EXPECT_TRUE (genre == &newJazz || genre == &newRock);

    giveTags ({ &newLoop }, { 6 });
    EXPECT_EQ (bar->getSelectedGenreTag(), nullptr);
    EXPECT_TRUE (bar->getSelectedSubTags().isEmpty());
    bar->updateFilterText();
    EXPECT_EQ (field (2).getTextToShowWhenEmpty(), "Genre");
    giveTags ({}, {});
}

TEST_F (Pickers, ARightPressRestoresTheTextsWithoutChangingTheChoice)
{
    choices = { 2 };
    press (0);                                  // One-shots
    field (0).setText ("half typed", false);
    bar->setTextColour (juce::Colours::black);

    bar->mouseDown (kvtest::pressOn (field (1), true));
    EXPECT_TRUE (shown.size() == 1u);           // no picker opened
    EXPECT_EQ (field (0).getText(), "One-shots");
    EXPECT_EQ (bar->getMainType(), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (colourOf (field (i)), KVSoundLibraryHeaderBar::ORANGE_COLOUR);
}

} // namespace HeaderPickersTestFile
