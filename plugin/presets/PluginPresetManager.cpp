/*
 * Builds and lays out the preset bar of a plug-in's editor and routes its controls. The pool of
 * value trees is the source of the drop-down: changes in the trees rebuild the list, and a choice
 * in it goes to loadPreset by name. Saving runs through the name editor, whose answer arrives
 * later in a callback. The buttons, the rating and the drop-down are members of the bar, but the
 * constructor places them in the top strip, the bottom bar or the bar itself by the editor's
 * width, so their bounds are relative to whichever parent they got.
 */
#include "plugin/presets/PluginPresetManager.h"

#include "plugin/host/FXTree.h"
#include "plugin/presets/PluginPresetFiles.h"
#include "plugin/presets/PresetsTracker.h"

const juce::Colour PluginPresetManager::BAR_BACKGROUND (33, 33, 33);
const juce::Colour PluginPresetManager::TOPBAR_BACKGROUND (58, 58, 58);
const juce::Colour PluginPresetManager::TITLES_COLOUR (193, 199, 203);
const juce::Colour PluginPresetManager::V_LINES_COLOUR (63, 63, 63);

namespace
{
    const juce::Colour BLOCK_COLOUR_TOP (91, 94, 96), BLOCK_COLOUR_BOTTOM (73, 76, 78);
    const juce::Colour BYPASS_COLOUR (46, 178, 240);
    const juce::Colour COLOUR_SHARED_BUTTON_ACTIVE (150, 221, 68), COLOUR_FAVOURITE_BUTTON_ACTIVE (223, 78, 59);
    const juce::Colour SMALL_MENU_DOWN (83, 194, 226);

    /** The pictures of the bar's buttons, drawn once per kind. */
    juce::Image buttonPicture (char kind)
    {
        // Starts fully transparent, so the shape lives in the alpha channel. Drawn in white, it
        // shows as it is under a transparent overlay colour and takes on the colour of an opaque
        // one; see setPicture.
        juce::Image image (juce::Image::ARGB, 27, 28, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);

        switch (kind)
        {
            case 'b':   // browse: a list
                for (int i = 0; i < 3; ++i)
                    g.fillRoundedRectangle (6.0f, 8.0f + (float) i * 5.0f, 15.0f, 2.5f, 1.0f);
                break;
            case 'p':   // bypass: a power sign
                g.drawEllipse (7.0f, 8.0f, 13.0f, 13.0f, 2.0f);
                g.fillRect (12.5f, 5.0f, 2.0f, 9.0f);
                break;
            case 'h':   // share: three joined dots
                g.fillEllipse (6.0f, 12.0f, 5.0f, 5.0f);
                g.fillEllipse (16.0f, 6.0f, 5.0f, 5.0f);
                g.fillEllipse (16.0f, 18.0f, 5.0f, 5.0f);
                g.drawLine (8.5f, 14.5f, 18.5f, 8.5f, 1.5f);
                g.drawLine (8.5f, 14.5f, 18.5f, 20.5f, 1.5f);
                break;
            case 'f':   // favourite: a heart
            {
                juce::Path heart;
                // From the bottom tip up the left side to the notch, then back down the right. The
                // control points mirror each other about x = 13.5, the middle of the 27 pixel
                // picture: 3 and 24, 6 and 21.
                heart.startNewSubPath (13.5f, 22.0f);
                heart.cubicTo (3.0f, 14.0f, 6.0f, 5.0f, 13.5f, 10.0f);
                heart.cubicTo (21.0f, 5.0f, 24.0f, 14.0f, 13.5f, 22.0f);
                heart.closeSubPath();
                g.fillPath (heart);
                break;
            }
            case 'm':   // small menu: three dots
                for (int i = 0; i < 3; ++i)
                    g.fillEllipse (11.5f, 6.0f + (float) i * 7.0f, 4.0f, 4.0f);
                break;
            // Any other kind ends here, including the 's' that the save button passes.
            default:    // save: a disk
                g.drawRoundedRectangle (7.0f, 7.0f, 13.0f, 14.0f, 2.0f, 1.5f);
                g.fillRect (10.0f, 7.0f, 7.0f, 5.0f);
                break;
        }

        return image;
    }

    void setPicture (juce::ImageButton& button, char kind, juce::Colour normal, juce::Colour down,
                     bool keepProportions = false, float overOpacity = 0.5f)
    {
        // One picture serves all three states; opacity and overlay colour tell them apart.
        // ImageButton also uses the "down" image while a button is toggled on, so for bypass,
        // share and favourite that colour is the colour of the "on" state.
        const auto picture = buttonPicture (kind);
        button.setImages (false, true, keepProportions, picture, 1.0f, normal, picture, overOpacity, normal, picture, 1.0f, down);
    }
}

//==============================================================================
/** The top strip: browse, bypass (narrow editors), the rating titles, the link state and the
    save block with the drop-down list, in rounded blocks. */
class PluginPresetManager::PluginTopBar : public TopBar
{
public:
    explicit PluginTopBar (PluginPresetManager& o) : owner (o)
    {
        // The cloud is a child with mouse events of its own; listening to it brings its clicks to
        // mouseDown below.
        cloud.addMouseListener (this, false);
        addAndMakeVisible (cloud);
    }

    ~PluginTopBar() override
    {
        cloud.removeMouseListener (this);
    }

    // The same limit as "width <= 500" in the constructor and in the height functions. They have
    // to change together, or the blocks no longer fit the height of the strip.
    bool isNarrow() const noexcept              { return owner.editorWidth < 501; }
    int blockHeight() const noexcept            { return isNarrow() ? 27 : 37; }
    int blockWidth() const noexcept             { return isNarrow() ? 35 : 39; }
    int buttonOffset() const noexcept           { return isNarrow() ? 3 : 10; }
    // The constructor picks the parent of the bypass button by width; the layout asks for that
    // parent instead of repeating the test.
    bool holdsBypass() const                    { return owner.bypassButton.getParentComponent() == this; }

    void resized() override
    {
        // Blocks are rebuilt from left to right on every layout, each one starting 6 pixels after
        // the last, and paint() draws from what is stored here. The controls are placed in the
        // same pass so that they stay on their blocks.
        const int H = blockHeight(), W = blockWidth(), o = buttonOffset(), y = 7;
        blocks.clear();

        const auto placeButton = [&] (juce::Component& button, juce::Rectangle<int> block)
        {
            // Centres the 27 by 28 picture across the block: 6 pixels from the left in a block of
            // 39, 4 in one of 35.
            button.setBounds (block.getX() + (block.getWidth() - 27) / 2, block.getY() + o, 27, 28);
        };

        auto browse = add ("BROWSE", { 6, y, W, H }, true);
        placeButton (owner.browseButton, browse);
        auto previous = browse;

        if (holdsBypass())
        {
            previous = add ("BYPASS", { browse.getRight() + 6, y, W, H }, true);
            placeButton (owner.bypassButton, previous);
        }

        juce::Rectangle<int> rating (previous.getRight() + 6, y, 157, H);
        const juce::Rectangle<int> status (getWidth() - W - 6, y, W, H);
        juce::Rectangle<int> save;

        // One row if the gap between rating and status can hold the save block. In a wide strip of
        // 596 pixels the rating ends at 208 and the status starts at 551, so the save block runs
        // from 214 to 545.
        if (status.getX() - rating.getRight() > 112)
        {
            save = { rating.getRight() + 6, y, status.getX() - rating.getRight() - 12, H };
        }
        else
        {
            // Too tight for one row: the rating is centred in the space left and the save block
            // gets a second row. In a narrow strip of 300 with bypass, the rating moves from 88 to
            // 95, which leaves 7 pixels on either side, and the save block covers y 41 to 68.
            rating.setX ((rating.getX() + status.getX() - rating.getWidth()) / 2);
            save = { 6, H + 14, getWidth() - 12, H };
        }

        // Blocks added with centred = false get no title from the loop in paint(); their titles
        // are drawn there by leftTitle, since this block carries three of them and the save
        // block's title sits over its button.
        add ({}, rating, false);
        ratingBlock = rating;
        owner.rating.setBounds (rating.getX() + 5, rating.getY() + o, owner.rating.getWidth(), 28);
        owner.favouriteButton.setBounds (rating.getX() + 75, rating.getY() + o, 30, 28);
        owner.shareButton.setBounds (rating.getX() + 123, rating.getY() + o, 30, 28);
        add (PluginsManager::getInstanceWithoutCreating() != nullptr
                 && PluginsManager::getInstanceWithoutCreating()->isClientOnline() ? "Online" : "Offline", status, true);
        cloud.setBounds (status.getX() + (status.getWidth() - 35) / 2, status.getY() + (isNarrow() ? 0 : 7), 35, 35);

        add ("SAVE", save, false);
        owner.saveButton.setBounds (save.getX(), save.getY() + o, 30, 28);
        owner.presetBox.setBounds (save.getX() + 33, save.getY() + (H - 24) / 2, juce::jmax (0, save.getWidth() - 35), 24);
        saveBlock = save;
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (TOPBAR_BACKGROUND);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

        const auto titleHeight = isNarrow() ? 8.0f : 9.0f;
        const int titleTop = isNarrow() ? 1 : 6;
        g.setFont (juce::Font (titleHeight));

        for (const auto& block : blocks)
        {
            const auto r = block.area.toFloat();
            // The gradient is always 37 pixels long, the height of a wide block, so a narrow block
            // of 27 ends before the bottom colour is reached.
            g.setGradientFill (juce::ColourGradient (BLOCK_COLOUR_TOP, 0.0f, r.getY(), BLOCK_COLOUR_BOTTOM, 0.0f, r.getY() + 37.0f, false));
            g.fillRoundedRectangle (r, 5.0f);
            g.setColour (juce::Colours::black);
            g.drawRoundedRectangle (r, 5.0f, 1.0f);

            g.setColour (TITLES_COLOUR);
            if (block.centred)
                g.drawText (block.title, block.area.getX(), block.area.getY() + titleTop, block.area.getWidth(), (int) titleHeight + 2,
                            juce::Justification::centred, false);
        }

        const auto leftTitle = [&] (const juce::String& text, int x, const juce::Rectangle<int>& block)
        {
            g.setColour (TITLES_COLOUR);
            g.drawText (text, x, block.getY() + titleTop, 80, (int) titleHeight + 2, juce::Justification::centredLeft, false);
        };
        const auto separator = [&] (int x, const juce::Rectangle<int>& block)
        {
            g.setColour (V_LINES_COLOUR);
            g.drawVerticalLine (x, (float) block.getY() + 5.0f, (float) block.getBottom() - 5.0f);
        };

        leftTitle ("RATE PRESET", ratingBlock.getX() + 10, ratingBlock);
        leftTitle ("FAVORITE", ratingBlock.getX() + 70, ratingBlock);
        leftTitle ("SHARE", ratingBlock.getX() + 124, ratingBlock);
        // The dividers go with the offsets in resized(): the favourite button at 75 to 105 lies
        // between 64 and 113, the share button at 123 to 153 lies after 113. Move them together.
        separator (ratingBlock.getX() + 64, ratingBlock);
        separator (ratingBlock.getX() + 113, ratingBlock);
        leftTitle ("SAVE", saveBlock.getX() + 6, saveBlock);
        separator (saveBlock.getX() + 32, saveBlock);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        // Clicks on the strip itself arrive here too and are dropped; the ones on the cloud get
        // the base class's handling.
        if (e.eventComponent == &cloud)
            TopBar::mouseDown (e);
    }

    CloudImageAnimation cloud;

private:
    struct Block { juce::String title; juce::Rectangle<int> area; bool centred; };

    // Hands the area back so that the caller can place a control in it and start the next block
    // from its right edge.
    juce::Rectangle<int> add (const juce::String& title, juce::Rectangle<int> area, bool centred)
    {
        blocks.push_back ({ title, area, centred });
        return area;
    }

    PluginPresetManager& owner;
    std::vector<Block> blocks;
    juce::Rectangle<int> ratingBlock, saveBlock;
};

//==============================================================================
/** The name editor: a click elsewhere while it is up ends it like Escape. */
class PluginPresetManager::NameEditor : public juce::TextEditor
{
public:
    explicit NameEditor (std::function<void()> cancel) : juce::TextEditor ("presetNameEditor"), onCancel (std::move (cancel)) {}

    void inputAttemptWhenModal() override
    {
        // This ends in endNameEditor, which leaves the deletion of the editor to a later message.
        // The editor and the function being run therefore outlive the call.
        if (onCancel != nullptr)
            onCancel();
    }

private:
    std::function<void()> onCancel;
};

//==============================================================================
PluginPresetManager::PluginPresetManager (juce::AudioProcessor* p, const juce::Array<juce::ValueTree>& presets,
                                          const juce::String& pluginName, juce::Button::Listener* listener, bool,
                                          int width, juce::ValueTree* stateTree)
    : processor (p), pool (presets), editorWidth (width), buttonListener (listener),
      bottomBar (p != nullptr ? p->getName() : juce::String()),
      rating (0, width < 200, this)
{
    setLookAndFeel (&skin.get());
    addChildComponent (bottomBar);

    presetBox.setComponentID ("Preset pool ComboBox | useCustomColours");
    presetBox.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    presetBox.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    presetBox.setColour (juce::ComboBox::buttonColourId, juce::Colours::transparentBlack);
    presetBox.setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
    presetBox.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    presetBox.setJustificationType (juce::Justification::centred);
    presetBox.addListener (this);
    // The bar takes the drop-down's clicks (and its children's) for the context menu.
    presetBox.addMouseListener (this, true);

    setPicture (bypassButton, 'p', BYPASS_COLOUR, juce::Colours::lightgrey);
    // The button shows BYPASS_COLOUR while the plug-in is active and light grey once toggled on,
    // that is, bypassed.
    bypassButton.setClickingTogglesState (true);
    setPicture (saveButton, 's', {}, juce::Colours::lightgrey);
    setPicture (browseButton, 'b', {}, juce::Colours::lightgrey);
    setPicture (shareButton, 'h', {}, COLOUR_SHARED_BUTTON_ACTIVE, true);
    shareButton.setButtonText (TRANS ("Share button"));
    shareButton.setClickingTogglesState (true);
    setPicture (favouriteButton, 'f', {}, COLOUR_FAVOURITE_BUTTON_ACTIVE, true);
    favouriteButton.setButtonText (TRANS ("Favourite button"));
    favouriteButton.setClickingTogglesState (true);
    setPicture (smallMenuButton, 'm', juce::Colours::white, SMALL_MENU_DOWN, true, 1.0f);

    rating.SetJustification (juce::Justification::right);

    // Ties the toggle state to the isBypassed property in both directions, without undo. A click
    // thus changes the property by itself, which is why the bypass button is not among those that
    // get this bar as listener below.
    if (stateTree != nullptr && stateTree->isValid())
        bypassButton.getToggleStateValue().referTo (stateTree->getPropertyAsValue (FX::Ids::isBypassed, nullptr));

    for (auto* button : { &saveButton, &browseButton, &shareButton, &favouriteButton, &smallMenuButton })
        button->addListener (this);

    if (auto* manager = PluginsManager::getInstance())
    {
        manager->addListener (this);
        description = manager->descriptionForPluginForName (pluginName);
    }

    topBar = std::make_unique<PluginTopBar> (*this);
    // isListVisible and resized() use the panel without a null check, so it has to exist before
    // the first layout.
    presetList = createPresetList (*this);
    addChildComponent (*presetList);

    updatePresetPool();

    // A ValueTree listener belongs to the ValueTree object it was added to, not to the data that
    // copies share. The loop therefore takes the pool's own elements by reference; listening to a
    // copy would end with that copy.
    for (auto& tree : pool)
        observe (tree);

    // A small bar leaves the constructor here: the top strip exists but is not added to the bar,
    // and the bottom bar stays hidden. resized() makes the same distinction through isSmall().
    if (isSmall())
    {
        // The small bar: the drop-down and the menu button; the other controls live in the menu.
        addAndMakeVisible (smallMenuButton);
        addAndMakeVisible (presetBox);
        return;
    }

    // From here on these controls have the strip as parent, and the strip's resized() places them
    // in its own coordinates.
    for (auto* child : std::initializer_list<juce::Component*> { &browseButton, &saveButton, &presetBox, &rating,
                                                                 &favouriteButton, &shareButton })
        topBar->addAndMakeVisible (child);

    if (width <= 500)
        topBar->addAndMakeVisible (bypassButton);
    else
        bottomBar.addAndMakeVisible (bypassButton);

    bottomBar.setVisible (getBottomBarHeight() > 0);
    addAndMakeVisible (*topBar);
}

PluginPresetManager::~PluginPresetManager()
{
    // The listener goes first, so that closing the editor cannot come back through
    // textEditorFocusLost. A pending answer is dropped without being called.
    if (nameEditor != nullptr)
    {
        nameEditor->removeListener (this);
        nameEditor->exitModalState (0);
    }

    for (auto& tree : pool)
        tree.removeListener (this);

    PluginsManager::removeListener (this);
    presetBox.removeListener (this);
    presetBox.removeMouseListener (this);

    for (auto* button : { &saveButton, &browseButton, &shareButton, &favouriteButton, &smallMenuButton })
        button->removeListener (this);

    // These go while the bar's other members still exist: the strip refers to the bar and has its
    // controls as children, and the panel was made with the bar as its preset manager.
    nameEditor.reset();
    topBar.reset();
    presetList.reset();
    // The skin is a member and is destroyed before the Component base, which must not be left
    // pointing to it.
    setLookAndFeel (nullptr);
}

int PluginPresetManager::topBarHeightFor (int width) noexcept
{
    // Leaves room for the second row of narrow blocks. The strip gets 77 - 2 = 75 pixels and that
    // row ends at 68; with 41 the strip has 39 and a single row ends at 34. Widths of exactly 200
    // and 400 get the 41.
    if (width > 200 && width < 400)
        return 77;
    return width <= 500 ? 41 : 51;
}

int PluginPresetManager::bottomBarHeightFor (int width) noexcept
{
    return width <= 500 ? 0 : 53;
}

bool PluginPresetManager::isListVisible() const
{
    return presetList->isVisible();
}

void PluginPresetManager::presetListSetVisible (bool visible)
{
    // The siblings are moved by a relative step, so a repeated call must do nothing; otherwise
    // they would wander another 215 pixels.
    if (visible == isListVisible())
        return;

    // Set before the siblings move and the listener is told, so isListVisible() already gives the
    // new state to code that asks during those calls.
    presetList->setVisible (visible);

    // The siblings move first, so the listener lays the window out around their new places
    // (the window content puts its overlay back over the whole window).
    if (auto* parent = getParentComponent())
        for (auto* sibling : parent->getChildren())
            if (sibling != this)
                sibling->setTopLeftPosition (sibling->getX() + (visible ? listOffset : -listOffset), sibling->getY());

    // Sent for every change of visibility, also when code rather than a click caused it. The
    // listener recognises it by the browse button.
    if (buttonListener != nullptr)
        buttonListener->buttonClicked (&browseButton);

    // The layout depends on the list's visibility as well as on the bar's size, so it is redone
    // even if the size has stayed the same.
    resized();
}

//==============================================================================
void PluginPresetManager::updatePresetPool()
{
    // Kept as text because ids follow pool positions and may shift when an entry is added or
    // removed. If the name is gone from the pool, nothing is selected afterwards.
    const auto shown = presetBox.getText();
    presetBox.clear (juce::dontSendNotification);

    for (int i = 0; i < pool.size(); ++i)
    {
        const auto& tree = pool.getReference (i);

        if (! tree.isValid())
            continue;

        const auto name = tree.getChildWithName (PluginPresetIds::preset).getProperty (PluginPresetIds::presetName).toString();
        // Ids start at 1 because a ComboBox uses 0 for "nothing selected". A skipped invalid tree
        // still uses up its number: with pool entry 1 invalid, entries 0 and 2 get ids 1 and 3.
        presetBox.addItem (name, i + 1);

        // Silent, as a notification would reach comboBoxChanged and load the preset again each
        // time the list is rebuilt.
        if (name == shown)
            presetBox.setSelectedId (i + 1, juce::dontSendNotification);
    }
}

juce::ValueTree PluginPresetManager::getPresetWithName (const juce::String& name) const
{
    // Names are compared exactly, and the first match in the pool wins if two trees carry the same
    // name.
    for (const auto& tree : pool)
    {
        const auto child = tree.getChildWithName (PluginPresetIds::preset);

        if (child.isValid() && child.getProperty (PluginPresetIds::presetName).toString() == name)
            return child;
    }

    return {};
}

//==============================================================================
void PluginPresetManager::getNameForPreset (const juce::String& text, std::function<void (const juce::String&)> answer)
{
    // An editor that is still open is cancelled first, and its caller gets an empty answer. This
    // has to precede the assignment below, or the old editor would use up the new answer.
    if (nameEditor != nullptr)
        endNameEditor (0);

    nameAnswer = std::move (answer);
    nameEditor = std::make_unique<NameEditor> ([this] { endNameEditor (0); });
    nameEditor->setText (text, false);
    nameEditor->setSelectAllWhenFocused (true);
    nameEditor->setJustification (juce::Justification::centred);
    nameEditor->addListener (this);

    // The editor becomes a sibling of the drop-down, whether that sits in the strip or in the
    // small bar, so the drop-down's bounds can be used for it unchanged.
    auto* holder = presetBox.getParentComponent() != nullptr ? presetBox.getParentComponent() : this;
    holder->addAndMakeVisible (*nameEditor);
    nameEditor->setBounds (presetBox.getBounds());

    // Asynchronous modal state: inside a host no modal loop runs.
    nameEditor->enterModalState (true, nullptr, false);

    // A component can take the keyboard focus only while it is on screen; the bar may be opened
    // before its window is.
    if (nameEditor->isShowing())
        nameEditor->grabKeyboardFocus();
}

juce::TextEditor* PluginPresetManager::getNameEditor() const noexcept
{
    return nameEditor.get();
}

// The single way out of the name editor: 0 discards the text, anything else accepts it. Does
// nothing if the editor has already ended.
void PluginPresetManager::endNameEditor (int result)
{
    if (nameEditor == nullptr)
        return;

    const auto typed = result != 0 ? nameEditor->getText() : juce::String();
    // Taken out of the member before anything else happens, so the answer is given once and may
    // itself open a new name editor.
    auto answer = std::exchange (nameAnswer, nullptr);

    // The editor goes after the current callback has returned (it is the caller).
    nameEditor->removeListener (this);
    nameEditor->exitModalState (result);
    // From here nameEditor is null, so a late callback from the old editor no longer matches in
    // the textEditor methods, and a new editor can be made before the old one is deleted.
    auto* editor = nameEditor.release();
    editor->setVisible (false);
    if (auto* parent = editor->getParentComponent())
        parent->removeChildComponent (editor);
    // The lambda holds only the editor, not the bar, so the deletion still works if the bar is
    // gone by then.
    juce::MessageManager::callAsync ([editor] { delete editor; });

    // Comes last because the answer may do anything, including opening the editor again; no member
    // is used after it. Cancelling and typing a name with no legal characters both give empty
    // text.
    if (answer != nullptr)
        answer (PluginPresetFiles::legalPresetName (typed));
}

void PluginPresetManager::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor == nameEditor.get())
        endNameEditor (1);
}

void PluginPresetManager::textEditorEscapeKeyPressed (juce::TextEditor& editor)
{
    if (&editor == nameEditor.get())
        endNameEditor (0);
}

void PluginPresetManager::textEditorFocusLost (juce::TextEditor& editor)
{
    if (&editor == nameEditor.get())
        endNameEditor (0);
}

void PluginPresetManager::buttonClicked (juce::Button* button)
{
    if (button == &browseButton)
    {
        presetListSetVisible (! isListVisible());
    }
    else if (button == &saveButton)
    {
        const auto shown = presetBox.getText();
        getNameForPreset (shown.isEmpty() ? juce::String ("New Preset") : shown,
                          [bar = juce::Component::SafePointer<PluginPresetManager> (this)] (const juce::String& name)
                          {
                              // The answer comes long after the click, when the bar may have been
                              // closed, hence the SafePointer. An empty name means cancelled or
                              // unusable, and nothing is saved.
                              if (bar != nullptr && name.isNotEmpty())
                                  bar->savePreset (name);
                          });
    }
    else if (button == &favouriteButton)
    {
        favouriteClicked();
    }
    else if (button == &shareButton)
    {
        shareClicked();
    }
    else if (button == &smallMenuButton)
    {
        ListBoxMenu::launch (*this, smallMenuButton).setArrowSize (10.0f);
    }
}

// The indices must agree with getMenuItemComponent and with the 6 of getNumMenuItems. Index 0, the
// rating, has no text and falls to the default.
juce::String PluginPresetManager::getMenuItemText (int index) const
{
    switch (index)
    {
        case 1: return "Bypass";
        case 2: return "Share";
        case 3: return "Favourite";
        case 4: return "Save";
        case 5: return "Browse presets";
        default: return {};
    }
}

// Returns the bar's own controls, not copies: a click in the menu takes the same path as one on a
// full bar, and the bar keeps ownership.
juce::Component* PluginPresetManager::getMenuItemComponent (int index)
{
    switch (index)
    {
        case 0: return &rating;
        case 1: return &bypassButton;
        case 2: return &shareButton;
        case 3: return &favouriteButton;
        case 4: return &saveButton;
        case 5: return &browseButton;
        default: return nullptr;
    }
}

void PluginPresetManager::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &presetBox)
        loadPreset (presetBox.getText());
}

void PluginPresetManager::downloadFinished (int id)
{
    // Ids of other downloads are ignored. The waiting record is cleared before loadPreset runs, so
    // a second message with the same id finds nothing, and loadPreset is free to set a new waiting
    // record.
    if (presetAwaitingDownload != nullptr && presetAwaitingDownload->getID() == id)
        loadPreset (std::exchange (presetAwaitingDownload, nullptr));
}

//==============================================================================
void PluginPresetManager::paint (juce::Graphics& g)
{
    g.fillAll (BAR_BACKGROUND);
}

void PluginPresetManager::resized()
{
    const auto bounds = getLocalBounds();
    // L is the room taken by the side list, T the top part and U the width left for the controls.
    // A bar of 815 by 104 with the list shown, for an editor 600 wide, has L = 215, T = 51, U =
    // 600 and R = 49, so the strip lies at x 217, y 2 and is 596 wide.
    const int L = isListVisible() ? listOffset : 0;
    const int T = juce::jmin (getTopBarHeight(), bounds.getHeight());
    const int U = juce::jmax (0, bounds.getWidth() - L);
    const int R = juce::jmax (0, T - 2);

    if (isSmall())
    {
        // The menu button takes up to 22 pixels at the right and the drop-down gets the rest: 128
        // of a width of 150. With a width of 0 both become empty and no size turns negative.
        const int s = juce::jmin (U, 22);
        smallMenuButton.setBounds (L + U - s, 2, s, R);
        presetBox.setBounds (L, 11, juce::jmax (0, U - s), juce::jmax (0, R - 18));
    }
    else
    {
        topBar->setBounds (L + 2, 2, bounds.getWidth() - L < 4 ? 0 : U - 4, R);
    }

    if (bottomBar.isVisible())
    {
        // At most 48 pixels, and less when the window leaves less below the top part. In the
        // example above 104 - 51 = 53 is left, so the bottom bar is 48 high and starts at y 56.
        const int b = bounds.getHeight() < T ? 0 : juce::jmin (48, bounds.getHeight() - T);
        bottomBar.setBounds (L + 2, bounds.getHeight() - b, topBar->getWidth(), b);
        bypassButton.setBounds (bottomBar.getWidth() > 499 ? juce::Rectangle<int> (10, 10, 35, 35)
                                                           : juce::Rectangle<int> (4, 8, 35, 35));
    }

    // Has to follow the layout above, which may have moved the drop-down that the open editor
    // covers.
    if (nameEditor != nullptr)
        nameEditor->setBounds (presetBox.getBounds());

    // The panel's 211 pixels stay within the 215 by which the rest is shifted, leaving a gap of 4.
    // It is placed even while hidden, so it is ready when shown.
    presetList->setBounds (0, 2, listWidth, bounds.getHeight());
}
