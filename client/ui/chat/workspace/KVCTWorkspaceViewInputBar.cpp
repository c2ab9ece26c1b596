/*
 * Edits the message being written and keeps its text and attachment chips in step with the room's
 * pending message. A text change re-centres the text, has the parent view lay itself out again
 * and, in a room with an id, hands the text to ChatManager; updateAttachments() works the other
 * way and matches the chips to the pending message's files. A chip only refers to its
 * KVChatAttachmentFile and reads its upload flags while painting, so it must not be painted after
 * the file is gone. The close click of a chip is handled here, other button clicks go to the
 * parent view.
 */
#include "client/ui/chat/workspace/KVCTWorkspaceViewInputBar.h"

#include "client/comm/ChatManager.h"
#include "client/comm/KVChatWorkspaceMessage.h"
#include "client/net/ServerTask.h"
#include "client/ui/chat/KVChatImages.h"
#include "client/ui/chat/workspace/KVChatTabWorkspaceView.h"
#include "client/ui/chat/KVChatButtons.h"
#include "client/ui/kit/KVAppColours.h"

//==============================================================================
KVCTWVIBAVComponent::KVCTWVIBAVComponent (KVChatAttachmentFile& attached, const juce::Font& chipFont, KVCTWorkspaceViewInputBar& bar)
    : spinner (new LoadingAnimating()), font (chipFont), file (attached)
{
    name = file.file.getFileName();
    nameWidth = font.getStringWidth (name);

    spinner->handler = this;
    repaintWithIndicator = true;
    // The spinner's own component stays tiny; paint() draws the animation through paintLoading(),
    // near the chip's lower right corner.
    spinner->setBounds (0, 0, 2, 2);
    addAndMakeVisible (spinner.get());
    spinner->setActive (true, true);

    // The bar is passed instead of the chip, because removing a chip is the bar's work: its
    // buttonClicked() finds the chip by this button.
    KVChatButtons::setUp (closeButton, KVChatImages::get (KVChatImages::Kind::closeAttachment), &bar);
    addAndMakeVisible (closeButton);
    setSize (getChipWidth(), 40);
}

KVCTWVIBAVComponent::~KVCTWVIBAVComponent()
{
    // The spinner is reference counted and may outlive the chip, so it is stopped and its pointer
    // back to the chip is cleared.
    spinner->setActive (false, false);
    spinner->handler = nullptr;
}

void KVCTWVIBAVComponent::resized()
{
    closeButton.setBounds (getWidth() - 13, 0, 13, 13);
}

void KVCTWVIBAVComponent::paint (juce::Graphics& g)
{
    // Nobody tells the chip that its upload ended: it looks at the file's flags at each repaint
    // while the spinner is visible. If both flags are set, uploaded wins and the name does not
    // turn red.
    if (spinner->isVisible())
    {
        if (file.uploaded)
        {
            spinner->setActive (false, false);
        }
        else if (file.failed)
        {
            spinner->setActive (false, false);
            textColour = juce::Colours::red;
        }
    }

    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (168, 168, 168));
    g.drawRoundedRectangle (5.0f, 5.0f, (float) nameWidth + 16.0f, 30.0f, 4.0f, 1.0f);

    g.setColour (textColour);
    g.setFont (font);
    g.drawText (name, 12, 12, nameWidth + 2, (int) font.getHeight(), juce::Justification::centredRight, true);

    // Asked again, because the block above may just have stopped the spinner.
    if (spinner->isVisible())
        spinner->paintLoading (g, getWidth() - 16, getHeight() - 16);
}

//==============================================================================
std::vector<juce::Point<int>> KVCTWVIBAttachmentView::flow (const std::vector<int>& widths, int stripWidth, int& height)
{
    // Places chips from left to right in rows 40 high. Three chips of 100 in a strip of 250 land
    // at (0, 0), (100, 0) and (0, 40), and the height is 80. A chip that ends exactly at the
    // strip's edge still fits.
    std::vector<juce::Point<int>> places;
    int x = 0, y = 0;
    for (auto w : widths)
    {
        // A chip that does not fit starts a new row, the first one too.
        if (stripWidth < x + w)
        {
            x = 0;
            y += 40;
        }
        places.push_back ({ x, y });
        x += w;
    }
    height = places.empty() ? 0 : places.back().y + 40;
    return places;
}

int KVCTWVIBAttachmentView::getAttachmentHeight() const
{
    // Uses the strip's present width, so a caller must set the width before asking for the height.
    std::vector<int> widths;
    for (auto* chip : chips)
        widths.push_back (chip->getChipWidth());
    int height = 0;
    flow (widths, getWidth(), height);
    return height;
}

void KVCTWVIBAttachmentView::resized()
{
    std::vector<int> widths;
    for (auto* chip : chips)
        widths.push_back (chip->getChipWidth());
    int height = 0;
    const auto places = flow (widths, getWidth(), height);
    for (size_t i = 0; i < places.size(); ++i)
        chips[(int) i]->setBounds (places[i].x, places[i].y, widths[i], 40);
}

void KVCTWVIBAttachmentView::addChip (KVCTWVIBAVComponent* chip)
{
    // The array owns the chip from here on, and removing it from the array deletes it.
    addAndMakeVisible (chips.add (chip));
    resized();
}

void KVCTWVIBAttachmentView::removeChip (KVCTWVIBAVComponent* chip)
{
    chips.removeObject (chip);
    resized();
}

void KVCTWVIBAttachmentView::clearAttachments()
{
    chips.clear();
    resized();
    repaint();
}

void KVCTWVIBAttachmentView::eraseAttachmentForTask (void* task)
{
    for (auto* chip : chips)
    {
        // A null task is ruled out because it would match the first file that has no task. The
        // loop must end after the removal, since the array it walks has changed.
        if (task != nullptr && (void*) chip->getFile().task == task)
        {
            chips.removeObject (chip);
            resized();
            return;
        }
    }
}

void KVCTWVIBAttachmentView::updateAttachments (KVChatWorkspaceMessage* message, const juce::Font& font, KVCTWorkspaceViewInputBar& bar)
{
    // No message counts as an empty file list, so all chips go.
    const auto files = message != nullptr ? message->getAttachments() : juce::Array<KVChatAttachmentFile*>();

    // Walks backwards, so a removal does not shift the chips still to be looked at. Chips and
    // files are matched by address.
    for (int i = chips.size(); --i >= 0;)
        if (! files.contains (&chips[i]->getFile()))
            chips.remove (i);

    for (auto* file : files)
    {
        // A file that already has a chip keeps it, and with it the state of its spinner; new files
        // are added at the end.
        const bool shown = std::any_of (chips.begin(), chips.end(), [file] (KVCTWVIBAVComponent* c) { return &c->getFile() == file; });
        if (! shown)
            addAndMakeVisible (chips.add (new KVCTWVIBAVComponent (*file, font, bar)));
    }
    resized();
}

//==============================================================================
KVCTWorkspaceViewInputBar::KVCTWorkspaceViewInputBar()
{
    setLookAndFeel (&lookAndFeel);

    const auto clip = KVChatImages::get (KVChatImages::Kind::clip);
    KVChatButtons::setUp (sendButton, KVChatImages::get (KVChatImages::Kind::send), this);
    KVChatButtons::setUp (smileButton, KVChatImages::get (KVChatImages::Kind::smile).rescaled (25, 25), this);
    KVChatButtons::setUp (attachButton, clip.rescaled (25, juce::jmax (1, clip.getHeight() * 25 / clip.getWidth()),
                                                      juce::Graphics::mediumResamplingQuality), this);
    for (auto* b : { &sendButton, &smileButton, &attachButton })
    {
        b->setLookAndFeel (&juce::LookAndFeel::getDefaultLookAndFeel());
        addChildComponent (b);
    }

    editor.setTextToShowWhenEmpty ("Type your message here", KVAppColours::HeaderBarUserInfoUserLabelTextColour);
    editor.setMultiLine (true, true);
    editor.setReturnKeyStartsNewLine (true);
    editor.setFont (lookAndFeel.getFont());
    editor.addListener (this);
    // Key listeners are asked before the component itself, which is how keyPressed() gets Return
    // before the editor can insert a line break.
    editor.addKeyListener (this);
    editor.setScrollbarsShown (false);
    // Centres one line in the 52-pixel row: a font 20 high gives an indent of 16.
    topIndent = (52.0f - editor.getFont().getHeight()) / 2.0f;
    editor.setIndents (5, (int) topIndent);
    addChildComponent (editor);

    addChildComponent (strip);
}

KVCTWorkspaceViewInputBar::~KVCTWorkspaceViewInputBar()
{
    editor.removeKeyListener (this);
    editor.removeListener (this);
    for (auto* b : { &sendButton, &smileButton, &attachButton })
        b->setLookAndFeel (nullptr);
    // The look is a member and is destroyed before the Component base, so the base must let go of
    // it here.
    setLookAndFeel (nullptr);
}

juce::Button& KVCTWorkspaceViewInputBar::getButton (const juce::String& name)
{
    if (name == "smileButton")  return smileButton;
    if (name == "attachButton") return attachButton;
    // The result is a reference and cannot be null, so any other name yields the send button.
    return sendButton;
}

void KVCTWorkspaceViewInputBar::execute()
{
    setVisible (true);
    for (auto* b : { &sendButton, &smileButton, &attachButton })
        b->setVisible (true);
    editor.setVisible (true);
    // A component can take the keyboard focus only while it is on screen.
    if (isShowing())
        editor.grabKeyboardFocus();
    strip.setVisible (true);
    for (auto* chip : strip.getChips())
        chip->setVisible (true);
}

void KVCTWorkspaceViewInputBar::addAttachment (KVChatAttachmentFile& file)
{
    strip.addChip (new KVCTWVIBAVComponent (file, editor.getFont(), *this));
}

void KVCTWorkspaceViewInputBar::updateAttachments (KVChatWorkspaceMessage* message)
{
    strip.updateAttachments (message, editor.getFont(), *this);
    // The chips are settled first, because the view's resized() asks this bar for the strip's
    // height. The bar's own resized() follows because the view may set unchanged bounds, which
    // triggers no layout although the chips changed.
    recomputeIndent();
    if (auto* view = getParentComponent())
        view->resized();
    resized();
}

bool KVCTWorkspaceViewInputBar::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        const auto mods = key.getModifiers().withoutMouseButtons();
        // The modifiers are compared as a whole, so Ctrl+Shift+Return matches neither case and
        // goes to the editor. Held mouse buttons are left out of the comparison.
        if (mods == juce::ModifierKeys::ctrlModifier)
        {
            editor.insertTextAtCaret ("\n");
            return true;
        }
        if (mods == juce::ModifierKeys())
        {
            // Takes the same path as a click on the send button.
            if (auto* view = dynamic_cast<juce::Button::Listener*> (getParentComponent()))
                view->buttonClicked (&sendButton);
            return true;
        }
    }
    return editor.keyPressed (key);
}

void KVCTWorkspaceViewInputBar::recomputeIndent()
{
    const auto fontHeight = editor.getFont().getHeight();
    // The text height includes the indent now in force, so that is subtracted before topIndent is
    // replaced. With a font 20 high and an indent of 16, a height of 56 means two lines and a new
    // indent of (52 - 40) / 2 = 6; from three lines on, the indent stays at 1.
    const auto lines = juce::roundToInt (((float) editor.getTextHeight() - topIndent) / fontHeight);
    topIndent = juce::jmax (1.0f, (52.0f - fontHeight * (float) lines) / 2.0f);
    editor.setIndents (5, (int) topIndent);
}

void KVCTWorkspaceViewInputBar::textEditorTextChanged (juce::TextEditor&)
{
    recomputeIndent();

    auto* view = dynamic_cast<KVChatTabWorkspaceView*> (getParentComponent());
    if (view != nullptr)
    {
        view->resized();
        // A new conversation has id 0 and so no room to keep pending text for.
        if (view->room.GetId() != 0)
            ChatManager::getInstance()->updateMessage (view, view->room.GetId(), editor.getText());
    }
}

void KVCTWorkspaceViewInputBar::buttonClicked (juce::Button* button)
{
    auto* view = dynamic_cast<KVChatTabWorkspaceView*> (getParentComponent());

    // The close buttons of all chips share this name, so the chip is found by the button's
    // address.
    if (button->getName() == "closeButton")
    {
        KVCTWVIBAVComponent* chip = nullptr;
        for (auto* c : strip.getChips())
            if (&c->getCloseButton() == button)
                chip = c;
        if (chip == nullptr)
            return;

        // Fetched before removeChip(), which deletes the chip and the clicked button with it;
        // neither may be used after that.
        auto* file = &chip->getFile();
        strip.removeChip (chip);

        if (file->task != nullptr)
        {
            file->task->abort();   // takes the file out of the pending message everywhere
        }
        else if (view != nullptr)
        {
            // With a null view, the call serves to get the room's pending message. Once the file
            // is erased from it, the second call names this view and passes on the unchanged text.
            if (auto* pending = ChatManager::getInstance()->updateMessage (nullptr, view->room.GetId(), {}))
            {
                pending->eraseAttachment (file);
                ChatManager::getInstance()->updateMessage (view, view->room.GetId(), pending->text);
            }
        }

        if (view != nullptr)
        {
            view->resized();
            view->repaint();
        }
        resized();
        return;
    }

    if (view != nullptr)
        view->buttonClicked (button);
}

void KVCTWorkspaceViewInputBar::resized()
{
    const int w = getWidth(), h = getHeight();
    // The width comes first, because the number of chip rows depends on it.
    strip.setSize (w - 52, strip.getHeight());
    const int stripHeight = strip.getAttachmentHeight();
    attachButton.setBounds (0, 0, 52, 52);
    smileButton.setBounds (w - 104, 0, 52, 52);
    sendButton.setBounds (w - 52, 0, 52, 52);
    // At a width of 600 the editor spans 52 to 496, smile starts at 496 and send at 548. With one
    // row of chips and a height of 92, the editor is 52 high and the strip takes the lower 40.
    editor.setBounds (52, 0, w - 156, h - stripHeight);
    strip.setBounds (52, h - stripHeight, w - 52, stripHeight);
}

void KVCTWorkspaceViewInputBar::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabHeaderBackgroundColour);
}
