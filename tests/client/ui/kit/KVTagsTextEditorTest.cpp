// The token editor: its tokenizer, the token at the caret, editing with the suggestion list
// (typing, Tab, Return, Escape), chips and their deletion, in a window under Xvfb.

#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/tags/KVTagsTextEditor.h"
#include "support/KVTestUtils.h"
#include "support/XvfbAtoms.h"

#include <algorithm>
#include <cstdio>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVTagsTextEditorTestFile
{

using kvtest::pumpFor;
using kvtest::pumpUntil;

namespace
{
    // fromUTF8 reads the bytes as UTF-8, whereas building a juce::String straight from a char
    // pointer expects plain ASCII. Order and spaces stay as given, so comparing with
    // getTagsTexts() is exact.
    std::vector<juce::String> tokens (std::initializer_list<const char*> texts)
    {
        std::vector<juce::String> out;
        for (auto* t : texts)
            out.push_back (juce::String::fromUTF8 (t));
        return out;
    }

    // Counts announcements without looking at which editor sent them. The count runs on until a
    // test resets it, which matters where steps may run more than once.
    struct ChoiceCounter : public KVTagsTextEditor::Listener
    {
        void selectedItemChanged (KVTagsTextEditor*) override { ++count; }
        int count = 0;
    };

    /** The test window; counts the times its window lost the keyboard focus to another window
        (the framework reports that as a focus change by mouse click with nothing left focused;
        hiding the text field moves the focus directly and is not counted). */
    struct TestWindow : public juce::Component
    {
        // hasKeyboardFocus (true) takes in child components, so a focus that merely moves from one
        // child to another inside the window is not counted.
        void focusOfChildComponentChanged (FocusChangeType cause) override
        {
            if (cause == focusChangedByMouseClick && ! hasKeyboardFocus (true))
                ++focusLosses;
        }
        // Only grows. keepingTheFocus compares the value before and after a run, so nothing has to
        // reset it between runs.
        int focusLosses = 0;
    };

    struct TagsEditorTest : public ::testing::Test
    {
        // The four strings are what the row counts below rest on: an empty filter shows 4 rows,
        // "ro" finds Rock and Hard rock, "o" finds all but Jazz.
        void SetUp() override
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&root);
            host.setBounds (200, 200, 400, 200);
            host.addAndMakeVisible (editor);
            editor.setBounds (10, 10, 300, 31);
            // The window needs a native peer before the text field in it can take the keyboard
            // focus, and without that focus no edit would last.
            host.addToDesktop (0);
            host.setVisible (true);
            editor.setTotalStrings ({ "Rock", "Hard rock", "Pop", "Jazz" });
        }

        // JUCE does not own the default look-and-feel, so it is cleared here, before the fixture's
        // members, root among them, are destroyed.
        void TearDown() override
        {
            host.removeFromDesktop();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        }

        /** A key as the user presses it in the text field (its key listeners first). */
        bool press (const juce::KeyPress& key)
        {
            // The order matters: the editor, as the field's key listener, sees the key first, and
            // the field gets it only when the editor returns false. A false result therefore means
            // that neither of them used the key.
            auto& field = editor.getTextField();
            return editor.keyPressed (key, &field) || field.keyPressed (key);
        }

        void typeText (const juce::String& text)
        {
            // insertTextAtCaret acts like typing, but a JUCE text field reports its change by a
            // posted message. The short pump delivers it, so the suggestion list is filtered by
            // the time this returns.
            editor.getTextField().insertTextAtCaret (text);
            pumpFor (20);
        }

        // Calls mouseUp directly with a made-up single click that was not dragged, so the result
        // does not depend on where the real pointer is. The pump lets the messages that follow the
        // start of editing arrive.
        void clickEditor()
        {
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            juce::MouseEvent e (source, { 5.0f, 5.0f }, {}, 1.0f, 0, 0, 0, 0, &editor, &editor, juce::Time::getCurrentTime(),
                                { 5.0f, 5.0f }, juce::Time::getCurrentTime(), 1, false);
            editor.mouseUp (e);
            pumpFor (20);
        }

        /** Runs steps that edit in the text field, again from their start when another program on
            the shared test display took the keyboard focus meanwhile (which ends editing, as it
            should). What the steps found is reported from the first run that kept the focus. */
        template <typename Steps>
        void keepingTheFocus (Steps&& steps)
        {
            constexpr int lastAttempt = 39;
            for (int attempt = 0;; ++attempt)
            {
                const auto lossesBefore = host.focusLosses;
                ::testing::TestPartResultArray found;
                {
                    ::testing::ScopedFakeTestPartResultReporter reporter (
                        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &found);
                    steps();
                    // Pumped while failures are still being intercepted, so that a focus change
                    // already on its way is counted against this run before the comparison below.
                    pumpFor (20);
                }

                // Results of a run that lost the focus are dropped with found, and the next
                // attempt begins with an empty array. By now the intercepting reporter is out of
                // scope, so failures raised from here on reach the real test result.
                if (host.focusLosses == lossesBefore || attempt == lastAttempt)
                {
                    for (int i = 0; i < found.size(); ++i)
                    {
                        // Failures are raised again with the file and line recorded in the steps,
                        // so the report points at the expectation that failed and not at this
                        // helper. A result may carry no file name, hence the "?".
                        const auto& r = found.GetTestPartResult (i);
                        if (r.failed())
                            ADD_FAILURE_AT (r.file_name() != nullptr ? r.file_name() : "?", r.line_number()) << r.message();
                    }
                    if (attempt == lastAttempt)
                        ADD_FAILURE() << "the editor lost the keyboard focus on every attempt";
                    return;
                }

                std::printf ("another window took the keyboard focus; the steps run again\n");
            }
        }

        // Members are destroyed in reverse order: the editor leaves its parent first, then the
        // window goes, and the look-and-feel they draw with goes last.
        KVAppLookAndFeel root;
        TestWindow host;
        KVTagsTextEditor editor { "genresTagsTextEditor", false, false, "," };
    };
}

TEST_F (TagsEditorTest, TheTokenizerKeepsQuotedSeparatorsAndDropsEmptyTokens)
{
    // Tokens come back raw: " b" keeps its space and a quoted token keeps its quotes along with
    // the comma inside them. Empty stretches between separators vanish, so ",,," gives no token at
    // all, just like an empty text.
    struct Case { const char* text; std::vector<juce::String> expected; };
    const std::vector<Case> cases {
        { "a, b,,x", tokens ({ "a", " b", "x" }) },
        { "\"c,d\",e", tokens ({ "\"c,d\"", "e" }) },
        { "", {} },
        { ",,,", {} },
        { "one", tokens ({ "one" }) },
    };

    for (const auto& c : cases)
    {
        editor.setText (c.text);
        EXPECT_EQ (editor.getTagsTexts(), c.expected) << c.text;
    }

    editor.setText ("a, b,,x");
    // An ASSERT because chip 1 is read next. The chip shows "b" although the token is " b": the
    // space is trimmed for the chip and not by the tokenizer.
    ASSERT_EQ (editor.getChips().getNumChips(), 3);
    EXPECT_EQ (editor.getChips().getChip (1)->getText(), "b");
    EXPECT_FALSE (editor.isEditing());
    EXPECT_TRUE (editor.getChipsViewport().isVisible());

    editor.setText ("");
    EXPECT_EQ (editor.getChips().getNumChips(), 0);
    // With no chips the height is still that of one row, 31 pixels, so the component does not
    // collapse.
    EXPECT_EQ (editor.getChips().getHeight(), 31);
}

TEST_F (TagsEditorTest, TheTokenAroundTheCaretAndItsReplacement)
{
    // start and end form a half-open range of character positions. In "a,bc,d" with the caret at
    // 3, the token begins at 2, just after the first comma, and ends at 4, the position of the
    // second, which gives "bc". A caret behind a final separator gives an empty range, 5 to 5, and
    // replacing that simply appends.
    struct Case { const char* text; int caret; long start, end; const char* token; const char* replaced; };
    const std::vector<Case> cases {
        { "a,bc,d", 3, 2, 4, "bc", "a,X,d" },
        { "a,bc,d", 0, 0, 1, "a", "X,bc,d" },
        { "a,bc,", 5, 5, 5, "", "a,bc,X" },
        { "Pop, ro", 7, 4, 7, " ro", "Pop,X" },
    };

    for (const auto& c : cases)
    {
        auto& field = editor.getTextField();
        // The false keeps the field from reporting the change, so no filtering comes between
        // setting the text and asking for the token. The caret is placed afterwards because
        // setting a text may move it.
        field.setText (c.text, false);
        field.setCaretPosition (c.caret);
        // No valid position is -1, so an output that was left unwritten fails the checks below.
        long start = -1, end = -1;
        EXPECT_EQ (editor.getValueInCaretArea (start, end), c.token) << c.text;
        EXPECT_EQ (start, c.start) << c.text;
        EXPECT_EQ (end, c.end) << c.text;

        // changed() works on the token at the present caret, the same one just read. A leading
        // space belongs to that token: " ro" in "Pop, ro" is replaced whole, giving "Pop,X". The
        // caret then stands behind the inserted text, one character after start.
        editor.changed ("X");
        EXPECT_EQ (field.getText(), c.replaced) << c.text;
        EXPECT_EQ (field.getCaretPosition(), (int) c.start + 1) << c.text;
    }
}

TEST_F (TagsEditorTest, EditingShowsTheJoinedTokensAndEscapeBringsTheChipsBack)
{
    keepingTheFocus ([&]
    {
        editor.setText ("a, b,,x");
        clickEditor();

        EXPECT_TRUE (editor.isEditing());
        EXPECT_FALSE (editor.getChipsViewport().isVisible());
        // The field does not show the text as it was set: tokens are trimmed, empty ones left out,
        // and a separator is added at the end. The caret at 6 stands behind that separator, so
        // typing starts a new token, and the empty token there lets all 4 suggestions through.
        EXPECT_EQ (editor.getTextField().getText(), "a,b,x,");
        EXPECT_EQ (editor.getTextField().getCaretPosition(), 6);
        EXPECT_EQ (editor.getSuggestionList().getNumRows(), 4);
        EXPECT_TRUE (editor.getSuggestionList().isVisible());

        typeText ("zz");
        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::escapeKey)));
        pumpFor (20);

        EXPECT_FALSE (editor.isEditing());
        EXPECT_FALSE (editor.getSuggestionList().isVisible());
        // The typed "zz" is gone. The second token now reads "b" without its space, since the text
        // was joined anew when editing began.
        EXPECT_EQ (editor.getTagsTexts(), tokens ({ "a", "b", "x" }));
        EXPECT_EQ (editor.getChips().getNumChips(), 3);
    });
}

TEST_F (TagsEditorTest, ChoosingASuggestionReplacesTheWholeTokenAtTheCaret)
{
    ChoiceCounter chosen;
    editor.addListener (&chosen);
    keepingTheFocus ([&]
    {
        // Reset inside the steps, because an earlier run that lost the focus may already have
        // counted a choice.
        chosen.count = 0;
        editor.setText ("Pop");
        clickEditor();
        EXPECT_EQ (editor.getTextField().getText(), "Pop,");

        typeText (" ro");
        auto& list = editor.getSuggestionList();
        // The filter keeps its leading space, and that is what narrows the list: "Hard rock"
        // contains " ro" while "Rock" does not. With "ro" alone both would remain.
        EXPECT_EQ (list.getFilterText(), " ro");
        ASSERT_EQ (list.getNumRows(), 1);
        EXPECT_EQ (list.getRowText (0), "Hard rock");

        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::downKey)));
        EXPECT_EQ (list.getSelectedRow (0), 0);
        // Return is delivered through the field's listener callback directly, not through press().
        editor.textEditorReturnKeyPressed (editor.getTextField());

        // The whole token " ro" was replaced, its space included, so the new text follows the
        // comma directly. No separator is added behind it.
        EXPECT_EQ (editor.getTextField().getText(), "Pop,Hard rock");
        EXPECT_EQ (editor.getTagsTexts(), tokens ({ "Pop", "Hard rock" }));
        EXPECT_FALSE (editor.isEditing());
        // Arrow key and Return together make one announcement: moving the selection and then
        // accepting it must not count twice.
        EXPECT_EQ (chosen.count, 1);
    });
    // The counter is a local that dies before the editor does, so it has to be taken off the
    // listener list first.
    editor.removeListener (&chosen);
}

TEST_F (TagsEditorTest, TabCompletesTheTokenAndEditingGoesOn)
{
    keepingTheFocus ([&]
    {
        editor.setText ("");
        clickEditor();
        typeText ("ja");
        // Asks the editor alone, without passing the key on to the field. With no row chosen it
        // must leave Tab unused and the typed text as it is, even though "ja" matches Jazz.
        EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::tabKey), &editor.getTextField()));
        EXPECT_EQ (editor.getTextField().getText(), "ja");

        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::downKey)));
        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::tabKey)));
        // Tab puts the chosen row in place of "ja", as Return would, but leaves the editor in
        // editing mode so that more tokens can follow.
        EXPECT_EQ (editor.getTextField().getText(), "Jazz");
        EXPECT_TRUE (editor.isEditing());

        // A second Tab without a new choice changes nothing.
        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::tabKey)));
        EXPECT_EQ (editor.getTextField().getText(), "Jazz");
    });
}

TEST_F (TagsEditorTest, AFilterThatMatchesNothingGivesAnEmptyListAndReturnMakesChips)
{
    keepingTheFocus ([&]
    {
        editor.setText ("");
        clickEditor();
        typeText ("Polka");
        EXPECT_EQ (editor.getSuggestionList().getNumRows(), 0);
        EXPECT_FALSE (editor.getSuggestionList().isVisible());    // no empty window stays on screen
        EXPECT_EQ (editor.getSuggestionList().getHeight(), 1);     // and none is ever sized to nothing

        // A filter that matches again brings the list back.
        editor.getTextField().setText ("Ro", true);
        // The true in setText makes the field report its change, and that report arrives by
        // message, so the list is filtered again only once the loop has run.
        pumpFor (20);
        EXPECT_EQ (editor.getSuggestionList().getNumRows(), 2);
        EXPECT_TRUE (editor.getSuggestionList().isVisible());
        editor.getTextField().setText ("Polka", true);
        pumpFor (20);

        // With no row to choose, Return takes the typed text itself as the tag.
        editor.textEditorReturnKeyPressed (editor.getTextField());
        EXPECT_EQ (editor.getTagsTexts(), tokens ({ "Polka" }));
        EXPECT_EQ (editor.getChips().getNumChips(), 1);
    });
}

TEST_F (TagsEditorTest, ASelectedRowKeepsItsNumberWhenTheListIsFilteredAgain)
{
    keepingTheFocus ([&]
    {
        editor.setText ("");
        clickEditor();
        auto& list = editor.getSuggestionList();
        // Two presses reach row 1 of the unfiltered list, "Hard rock"; the first one selects row
        // 0.
        press (juce::KeyPress (juce::KeyPress::downKey));
        press (juce::KeyPress (juce::KeyPress::downKey));
        ASSERT_EQ (list.getSelectedRow (0), 1);

        typeText ("o");   // Rock, Hard rock, Pop
        EXPECT_EQ (list.getNumRows(), 3);
        // Filtering by "o" drops Jazz, which stood last, so row 1 is still "Hard rock" and Return
        // puts that in place of the typed "o".
        EXPECT_EQ (list.getSelectedRow (0), 1);
        editor.textEditorReturnKeyPressed (editor.getTextField());
        EXPECT_EQ (editor.getTagsTexts(), tokens ({ "Hard rock" }));
    });
}

TEST_F (TagsEditorTest, ANewEditBeginsWithNoSuggestionChosen)
{
    keepingTheFocus ([&]
    {
        // One tag chosen from the list...
        editor.setText ("");
        clickEditor();
        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::downKey)));
        editor.textEditorReturnKeyPressed (editor.getTextField());
        EXPECT_EQ (editor.getTagsTexts(), tokens ({ "Rock" }));

        // ...then a tag of one's own: Return keeps what was typed, Tab completes nothing.
        clickEditor();
        typeText ("o");
        // "o" matches three suggestions, yet none is selected: row 0, chosen in the edit before,
        // must not carry over, or Return would turn the typed "o" into a suggestion.
        EXPECT_EQ (editor.getSuggestionList().getNumSelectedRows(), 0);
        EXPECT_FALSE (press (juce::KeyPress (juce::KeyPress::tabKey)));
        EXPECT_EQ (editor.getTextField().getText(), "Rock,o");
        editor.textEditorReturnKeyPressed (editor.getTextField());
        EXPECT_EQ (editor.getTagsTexts(), tokens ({ "Rock", "o" }));
    });
}

TEST_F (TagsEditorTest, TheSuggestionListShowsAboveTheWindowItBelongsTo)
{
    // The list's window is made with the editor, before the window holding it: shown, it must
    // still come up above that window on the X server, not behind it.
    keepingTheFocus ([&]
    {
        editor.setText ("");
        clickEditor();
        auto& list = editor.getSuggestionList();
        ASSERT_TRUE (list.isVisible());
        ASSERT_NE (list.getPeer(), nullptr);

        // The order is read from the bottom up: the window with the greater index lies above the
        // other.
        const auto order = kvtest::xStackingOrder();
        const auto listAt = std::find (order.begin(), order.end(), (unsigned long) (juce::pointer_sized_uint) list.getPeer()->getNativeHandle());
        const auto hostAt = std::find (order.begin(), order.end(), (unsigned long) (juce::pointer_sized_uint) host.getPeer()->getNativeHandle());
        // Both windows must be found before their places are compared. A missing list would stand
        // at end(), behind any real index, and would pass for being on top.
        ASSERT_NE (listAt, order.end());
        ASSERT_NE (hostAt, order.end());
        EXPECT_GT (listAt - order.begin(), hostAt - order.begin()) << "the list is behind its window";
    });
}

TEST_F (TagsEditorTest, TheSuggestionListIsAWindowOnlyWhileItShows)
{
    // A window on the desktop, hidden or not, wakes the program at the display's rate.
    auto& list = editor.getSuggestionList();
    EXPECT_FALSE (list.isOnDesktop());

    keepingTheFocus ([&]
    {
        editor.setText ("Pop");
        clickEditor();
        typeText (" ro");
        ASSERT_TRUE (list.isVisible());
        EXPECT_TRUE (list.isOnDesktop());

        EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::downKey)));
        editor.textEditorReturnKeyPressed (editor.getTextField());
        EXPECT_FALSE (list.isVisible());
        // Hiding is checked at once, but leaving the desktop may come later through the message
        // loop, so it is given up to 5 seconds.
        EXPECT_TRUE (kvtest::pumpUntil ([&list] { return ! list.isOnDesktop(); }, 5000));
    });
}

TEST_F (TagsEditorTest, DeletingChipsRewritesTheTextAndAnnouncesTheLastOne)
{
    struct Heard : public juce::ActionListener
    {
        void actionListenerCallback (const juce::String& m) override { messages.add (m); }
        juce::StringArray messages;
    } heard;

    editor.setText ("a,b");
    editor.getChips().addActionListener (&heard);

    // triggerClick only posts the click, so the test waits for the message that deletion sends.
    // The short pump after it lets the work that follows the announcement finish before the texts
    // are read.
    editor.getChips().getChip (0)->getDeleteButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return heard.messages.size() == 1; }));
    pumpFor (20);
    EXPECT_EQ (heard.messages[0], "DeleteTag");
    EXPECT_EQ (editor.getTextField().getText(), "b");
    // Both the field and the text remembered from before editing must lose the deleted tag, and
    // deleting must not start an edit.
    EXPECT_EQ (editor.getTextBeforeEditing(), "b");
    EXPECT_FALSE (editor.isEditing());

    // Chip 0 is now "b", as the remaining chip moved up. Being the last, it is announced with a
    // message of its own in place of "DeleteTag".
    editor.getChips().getChip (0)->getDeleteButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return heard.messages.size() == 2; }));
    pumpFor (20);
    EXPECT_EQ (heard.messages[1], "DeleteLastTag");
    EXPECT_EQ (editor.getTextField().getText(), "");
    EXPECT_EQ (editor.getChips().getNumChips(), 0);
    editor.getChips().removeActionListener (&heard);
}

TEST_F (TagsEditorTest, ChipsFlowInRowsAndAWideChipStandsAlone)
{
    KVTagsComponent chips ("tagsComponent", true);
    chips.setSize (100, 10);
    chips.setTexts (tokens ({ "a", "b", "c" }));
    // Fixed sizes make the layout independent of font widths. As the chips' parent keeps its size,
    // resized() is called by hand afterwards to lay them out again.
    for (int i = 0; i < 3; ++i)
        chips.getChip (i)->setSize (40, 21);
    chips.resized();

    EXPECT_EQ (chips.getChip (0)->getPosition(), juce::Point<int> (5, 5));
    EXPECT_EQ (chips.getChip (1)->getPosition(), juce::Point<int> (50, 5));
    // With gaps of 5, the chips start at x = 5 and x = 50. A third would start at 95 and end at
    // 135, past the width of 100, so it wraps to y = 5 + 21 + 5 = 31. Two rows need 31 + 21 + 5 =
    // 57 pixels.
    EXPECT_EQ (chips.getChip (2)->getPosition(), juce::Point<int> (5, 31));
    EXPECT_EQ (chips.getBestHeightForWidth (100), 57);

    chips.setTexts (tokens ({ "a very long genre name that is wider than the row", "b" }));
    // A chip too wide for any row stays in the first one and is not pushed down to leave an empty
    // row above it. The next chip wraps below. Here setTexts alone does the layout and sets the
    // height.
    EXPECT_EQ (chips.getChip (0)->getPosition(), juce::Point<int> (5, 5));
    EXPECT_EQ (chips.getChip (1)->getPosition(), juce::Point<int> (5, 31));
    EXPECT_EQ (chips.getHeight(), 57);

    // A chip is the text's width + 23 pixels wide, its button 5 pixels from the right edge.
    chips.setTexts (tokens ({ "Rock" }));
    auto* chip = chips.getChip (0);
    EXPECT_EQ (chip->getWidth(), root.getFont().getStringWidth ("Rock") + 23);
    EXPECT_EQ (chip->getDeleteButton().getBounds(), juce::Rectangle<int> (chip->getWidth() - 13, 6, 8, 8));

    // Zero sizes lay nothing out and divide by nothing.
    chips.setSize (0, 0);
    chips.resized();
    EXPECT_EQ (chips.getBestHeightForWidth (0), 31 + 0 * 26);
}

TEST_F (TagsEditorTest, AChipsOnlyEditorNeverBeginsEditing)
{
    KVTagsTextEditor recipients ("recipientsTagsTextEditor", true, true, ",");
    host.addAndMakeVisible (recipients);
    recipients.setBounds (10, 60, 300, 31);
    EXPECT_TRUE (recipients.getChipsViewport().isVisible());

    // The click below is the same kind that opens editing in the fixture's editor. Here it must
    // change nothing, and the two tokens stay as chips.
    recipients.setShowList (false);
    recipients.setText ("ann@example.com,bob@example.com");
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    recipients.mouseUp (juce::MouseEvent (source, {}, {}, 1.0f, 0, 0, 0, 0, &recipients, &recipients, juce::Time(), {}, juce::Time(), 1, false));
    EXPECT_FALSE (recipients.isEditing());
    EXPECT_EQ (recipients.getChips().getNumChips(), 2);
}

TEST_F (TagsEditorTest, SuggestionRowsPaintTheMatchesInBlue)
{
    KVObjectTextEditorListBox list;
    list.setTotalStrings ({ "Hard rock", "Pop" });
    // Upper case on purpose: the match ignores case, so "ROCK" finds "Hard rock" and drops "Pop".
    list.updateData ("ROCK");
    ASSERT_EQ (list.getNumRows(), 1);
    EXPECT_GE (list.getListWidth(), 100);
    EXPECT_EQ (list.getHeight(), 25);

    juce::Image row (juce::Image::RGB, 200, 25, true);
    {
        // The Graphics object has its own scope so that drawing is finished before the pixels are
        // read.
        juce::Graphics g (row);
        list.paintListBoxItem (0, g, 200, 25, false);
        // Row 5 is past the single row in the list. A JUCE list box may ask for such rows when it
        // has space left, so painting one must do no harm.
        list.paintListBoxItem (5, g, 200, 25, false);
    }

    bool blue = false, grey = false;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 24; ++y)
        {
            const auto c = row.getPixelAt (x, y);
            // Strong blue with little red marks the matched letters; dark pixels with nearly equal
            // red and blue stand for the rest of the text. The limits are loose because the edges
            // of letters are blended with the background.
            blue = blue || (c.getBlue() > 150 && c.getRed() < 120);
            grey = grey || (c.getRed() < 100 && std::abs (c.getRed() - c.getBlue()) < 10);
        }
    EXPECT_TRUE (blue);
    EXPECT_TRUE (grey);
    // The scan above stops before y = 24, the bottom line of the row, which is looked at here by
    // itself.
    EXPECT_TRUE (row.getPixelAt (199, 24) != juce::Colours::white);
}

} // namespace KVTagsTextEditorTestFile
