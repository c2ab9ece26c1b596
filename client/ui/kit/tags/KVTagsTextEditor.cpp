/*
 * Edits a separated list of tokens that is shown either as chips or as text. update() splits the
 * text editor's content into chips and shows them; beginEditing() joins the chips back into text
 * and shows the editor. While typing, the token around the caret filters the suggestion list, and
 * a chosen suggestion replaces just that token. Return, focus loss and Escape lead back to the
 * chips through update(), and chip deletions arrive as action messages that rewrite the text.
 */
#include "client/ui/kit/tags/KVTagsTextEditor.h"

#include "client/ui/kit/KVAppColours.h"

KVTagsTextEditor::KVTagsTextEditor (const juce::String& componentName, bool isConnectedRight, bool isChipsOnly,
                                    const juce::String& tokenSeparator)
    : separator (tokenSeparator), connectedRight (isConnectedRight), chipsOnly (isChipsOnly)
{
    setLookAndFeel (&tagsLookAndFeel);
    setName (componentName);

    tagsTextEditor = std::make_unique<juce::TextEditor> ("tagsTextEditor");
    tagsTextEditor->setPasswordCharacter (0);
    tagsTextEditor->setPopupMenuEnabled (true);
    tagsTextEditor->setMultiLine (true, true);
    tagsTextEditor->setReturnKeyStartsNewLine (false);
    tagsTextEditor->addListener (this);
    tagsTextEditor->addKeyListener (this);
    tagsTextEditor->addMouseListener (this, false);
    addChildComponent (*tagsTextEditor);

    dropDownButton = std::make_unique<juce::TextButton>();
    dropDownButton->setComponentID ("ComboBox dropdown button");
    dropDownButton->setLookAndFeel (&buttonLookAndFeel);
    dropDownButton->setOpaque (false);
    dropDownButton->addListener (this);
    addChildComponent (*dropDownButton);

    containerViewport = std::make_unique<juce::Viewport> ("containerViewport");
    containerViewport->setScrollBarsShown (true, false);
    addChildComponent (*containerViewport);
    // Without chipsOnly no child is visible yet; a click then lands on this component itself and
    // starts editing.
    containerViewport->setVisible (chipsOnly);

    tagsComponent = std::make_unique<KVTagsComponent> ("tagsComponent", true);
    // true includes nested components, so a click on a chip or its delete button also reaches
    // mouseUp().
    tagsComponent->addMouseListener (this, true);
    tagsComponent->addActionListener (this);
    containerViewport->setViewedComponent (tagsComponent.get(), false);

    listBox = std::make_unique<KVObjectTextEditorListBox>();
    listBox->setOpaque (false);
    listBox->setMaxHeight (150);
    listBox->addListener (this);
    listBox->setAutoWidth (false);
    // The list joins the desktop as it shows (and leaves it as it hides).
    listBox->setVisible (false);
    listBox->setAlwaysOnTop (true);
}

KVTagsTextEditor::~KVTagsTextEditor()
{
    // Listeners are removed before anything is destroyed: a focus loss or message during teardown
    // could otherwise run update() on parts already gone.
    tagsComponent->removeActionListener (this);
    containerViewport->setViewedComponent (nullptr, false);
    tagsComponent->removeMouseListener (this);
    tagsTextEditor->removeMouseListener (this);
    tagsTextEditor->removeListener (this);
    tagsTextEditor->removeKeyListener (this);
    listBox->removeListener (this);
    listBox->removeFromDesktop();

    containerViewport.reset();
    tagsTextEditor.reset();
    tagsComponent.reset();
    listBox.reset();
    dropDownButton->setLookAndFeel (nullptr);
    dropDownButton.reset();
    setLookAndFeel (nullptr);
}

void KVTagsTextEditor::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void KVTagsTextEditor::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void KVTagsTextEditor::setText (const juce::String& text)
{
    tagsTextEditor->setText (text, true);
    update();
}

std::vector<juce::String> KVTagsTextEditor::getTagsTexts() const
{
    std::vector<juce::String> tokens;
    const auto text = tagsTextEditor->getText();
    juce::String current;
    bool quoted = false;

    for (auto c : text)
    {
        if (c == '"')
            quoted = ! quoted;

        // The separator string is a set of characters, and quotes shield them while staying part
        // of the token. With a comma, a,"b,c",,d gives a, "b,c" and d: the empty token is dropped.
        // An unclosed quote takes the rest of the text into one token.
        if (! quoted && c != '"' && separator.containsChar (c))
        {
            if (current.isNotEmpty())
                tokens.push_back (current);
            current.clear();
            continue;
        }

        current += c;
    }

    if (current.isNotEmpty())
        tokens.push_back (current);

    return tokens;
}

void KVTagsTextEditor::setTotalStrings (const juce::Array<juce::String>& strings)
{
    listBox->setTotalStrings (strings);
}

void KVTagsTextEditor::setShowList (bool show)
{
    showList = show;
    if (! show)
        listBox->setVisible (false);
}

void KVTagsTextEditor::update()
{
    // Rebuilt from the text, so a second run for the same edit, as when focus loss follows Return,
    // ends in the same state.
    tagsComponent->setTexts (getTagsTexts());
    tagsTextEditor->setVisible (false);
    listBox->setVisible (false);
    containerViewport->setVisible (true);
    resized();
}

juce::String KVTagsTextEditor::getValueInCaretArea (long& start, long& end)
{
    const auto text = tagsTextEditor->getText();
    const int caret = tagsTextEditor->getCaretPosition();

    // The value lies between the nearest separators on both sides of the caret, or the text's
    // ends. In "bass,dr,kick" with the caret at 7, start is 5, end is 7 and the value is "dr".
    start = text.substring (0, caret).lastIndexOf (separator) + 1;
    const auto next = separator.isEmpty() ? -1 : text.indexOf (caret, separator);
    end = next >= 0 ? next : text.length();

    return text.substring ((int) start, (int) end);
}

void KVTagsTextEditor::changed (const juce::String& value)
{
    long start = 0, end = 0;
    getValueInCaretArea (start, end);

    const auto text = tagsTextEditor->getText();
    // false sends no change message, so filling in a value does not open the list. Choosing
    // "drums" for "dr" in "bass,dr,kick" gives "bass,drums,kick" with the caret at 5 + 5 = 10.
    tagsTextEditor->setText (text.substring (0, (int) start) + value + text.substring ((int) end), false);
    tagsTextEditor->setCaretPosition ((int) start + value.length());
    tagsTextEditor->setVisible (true);
}

void KVTagsTextEditor::valueChosen (const juce::String& value)
{
    changed (value);

    for (int i = listeners.size(); --i >= 0;)
        if (auto* listener = listeners[i])
            listener->selectedItemChanged (this);

    update();
    if (listBox->isVisible())
        listBox->setVisible (false);
}

void KVTagsTextEditor::refilter()
{
    long start = 0, end = 0;
    listBox->updateData (getValueInCaretArea (start, end));

    // A filter that matches nothing leaves no list to show (not an empty window).
    if (listBox->isVisible() && listBox->getNumRows() == 0)
        listBox->setVisible (false);
}

void KVTagsTextEditor::placeList()
{
    const auto screen = getScreenPosition();
    // Screen coordinates, as the list has its own window. The 300 is a starting height which the
    // list's resized() corrects, for example to 75 with three rows.
    listBox->setBounds (screen.x, screen.y + getHeight() + 1, getWidth(), 300);
}

void KVTagsTextEditor::bringListUp()
{
    // Showing a window again does not raise it, and the window holding the editor may have been
    // raised since the list's window was made: the list would open behind it. Like the
    // framework's own pop-up menus, the list gets a new window, which starts on top.
    if (listBox->isOnDesktop())
        listBox->removeFromDesktop();
    listBox->addToDesktop (listWindowFlags);
    // Shown right away: a removal still pending from an earlier hide checks visibility first and
    // so leaves the new window alone.
    listBox->setVisible (true);
}

void KVTagsTextEditor::beginEditing()
{
    auto text = tagsComponent->getText (separator);
    // Kept without the separator added below, as this is what Escape restores.
    textBeforeEditing = text;
    if (text.isNotEmpty())
        text += separator;

    // The added separator puts the caret in a new, empty token: chips a and b become "a,b," with
    // the caret at 4, and the empty filter then lists every known value.
    tagsTextEditor->setText (text, true);
    tagsTextEditor->setCaretPosition (text.length());

    // A new edit starts with nothing chosen: a row chosen last time must not take Return or Tab.
    listBox->deselectAllRows();
    refilter();

    containerViewport->setVisible (false);
    tagsTextEditor->setVisible (true);
    placeList();
    if (showList && listBox->getNumRows() > 0)
        bringListUp();
    // Last, because a component that is not showing cannot take the focus.
    tagsTextEditor->grabKeyboardFocus();
}

void KVTagsTextEditor::mouseUp (const juce::MouseEvent& e)
{
    if (chipsOnly || e.eventComponent == tagsTextEditor.get())
        return;

    // The delete button's own click deletes its chip and nothing else.
    if (e.eventComponent != nullptr && e.eventComponent->getName() == "deleteTagImageButton")
        return;

    beginEditing();
}

void KVTagsTextEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.eventComponent == tagsTextEditor.get() && showList)
        refilter();
}

void KVTagsTextEditor::textEditorTextChanged (juce::TextEditor&)
{
    if (! showList)
        return;

    // The editor's visibility is tested because setText() can also report changes while the chips
    // are showing. The list comes up before refilter(), which can hide it again but not show it.
    if (! listBox->isVisible() && tagsTextEditor->isVisible())
    {
        placeList();
        bringListUp();
    }

    refilter();
}

void KVTagsTextEditor::textEditorReturnKeyPressed (juce::TextEditor&)
{
    if (showList && listBox->getNumSelectedRows() > 0)
        valueChosen (listBox->getRowText (listBox->getSelectedRow (0)));
    else
        update();
}

void KVTagsTextEditor::textEditorFocusLost (juce::TextEditor&)
{
    update();
}

bool KVTagsTextEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::escapeKey)
    {
        tagsTextEditor->setText (textBeforeEditing, true);
        update();
        return true;
    }

    // Keys come here before the editor handles them, and true keeps them from it. Up and down go
    // to the list, which says whether it used them; left and right return false below so that the
    // caret still moves.
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        return showList && listBox->keyPressed (key);

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        if (showList)
            refilter();
        return false;
    }

    if (code == juce::KeyPress::tabKey && showList && listBox->getNumSelectedRows() > 0)
    {
        // Unlike Return, Tab fills in the row and stays in the text, so further tokens can be
        // typed.
        changed (listBox->getRowText (listBox->getSelectedRow (0)));
        return true;
    }

    return false;
}

void KVTagsTextEditor::actionListenerCallback (const juce::String& message)
{
    const auto text = tagsComponent->getText (separator);

    // The message comes later than the click, so it is acted on only if the remaining chips still
    // agree with it.
    if (message == "DeleteTag" && text.isNotEmpty())
    {
        tagsTextEditor->setText (text, true);
        update();
        // Brought up to date so that Escape cannot bring the deleted token back.
        textBeforeEditing = text;
    }
    else if (message == "DeleteLastTag" && text.isEmpty())
    {
        tagsTextEditor->setText ({}, true);
        update();
        textBeforeEditing = {};
    }
}

void KVTagsTextEditor::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabContentBackground);
    tagsLookAndFeel.setConnectedRight (connectedRight);
    tagsLookAndFeel.drawTagsTextEditorBackground (g, getWidth(), getHeight(), *this);
}

void KVTagsTextEditor::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the children because the editor and the viewport cover the whole area.
    tagsLookAndFeel.setConnectedRight (connectedRight);
    tagsLookAndFeel.drawTagsTextEditorOutline (g, getWidth(), getHeight(), *this);
}

void KVTagsTextEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    containerViewport->setBounds (0, 0, w, h);
    tagsTextEditor->setBounds (0, 0, w, h);
    // May be taller than the field; the viewport then scrolls vertically.
    tagsComponent->setBounds (0, 0, w, (int) tagsComponent->getBestHeightForWidth (w));
    dropDownButton->setBounds (w - 26, 1, 23, h - 2);
    // The list is not a child of this component, so it has to be moved along explicitly.
    placeList();
}
