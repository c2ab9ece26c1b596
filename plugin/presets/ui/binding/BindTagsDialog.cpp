/*
 * Builds and runs the modal window for binding tags to one item. The content fills the pool, then
 * selects the item's own tags; typing or ticking a list entry passes text and mask together to the
 * pool, and Save hands the selection to TagBindingChanges before closing. Save, Cancel and the
 * title bar button all end the modal state, and JUCE then deletes the window. The look-and-feel
 * objects are members of the components that use them, so both destructors detach them first.
 */
#include "plugin/presets/ui/binding/BindTagsDialog.h"

#include "plugin/presets/ui/tags/TagBindingChanges.h"
#include "plugin/presets/ui/widgets/PresetBrowserImages.h"

namespace
{
    constexpr int dialogTitleBarHeight = 30;

    juce::Image closeIcon()
    {
        juce::Image image (juce::Image::ARGB, 14, 14, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (51, 51, 51));
        g.drawLine (2.0f, 2.0f, 12.0f, 12.0f, 1.6f);
        g.drawLine (12.0f, 2.0f, 2.0f, 12.0f, 1.6f);
        return image;
    }
}

//==============================================================================
void BindTagsDialogLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                            int titleSpaceX, int titleSpaceW, const juce::Image*, bool)
{
    // The icon and the text-side flag are ignored, so the title is drawn from the left whatever
    // setTitleBarTextCentred() asks for. The grey line goes to h - 1, the last pixel row inside
    // the bar.
    g.fillAll (juce::Colours::white);
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.setColour (juce::Colour (51, 51, 51).withAlpha ((juce::uint8) 254));
    g.drawFittedText (window.getName(), titleSpaceX, 0, titleSpaceW, h, juce::Justification::centredLeft, 1);
    g.setColour (juce::Colour (217, 217, 217));
    g.drawHorizontalLine (h - 1, 0.0f, (float) w);
}

juce::Button* BindTagsDialogLookAndFeel::createDocumentWindowButton (int buttonType)
{
    // Null means that the window has no such button. A button that is returned belongs to the
    // window.
    if (buttonType != juce::DocumentWindow::closeButton)
        return nullptr;

    auto* button = new juce::ImageButton ("closeButton");
    const auto image = closeIcon();
    // One image serves all three states and only its opacity changes: 0.6 at rest, 0.8 under the
    // mouse, 1.0 when pressed. The first false keeps the button from sizing itself, hence the
    // setSize() below.
    button->setImages (false, false, true, image, 0.6f, juce::Colours::transparentBlack, image, 0.8f,
                       juce::Colours::transparentBlack, image, 1.0f, juce::Colours::transparentBlack);
    button->setSize (image.getWidth(), image.getHeight());
    return button;
}

void BindTagsDialogLookAndFeel::positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                                               int titleBarH, juce::Button*, juce::Button*, juce::Button* close,
                                                               bool onLeft)
{
    if (close == nullptr)
        return;

    // The button keeps its own size and is centred in a square at one end of the bar. For a bar at
    // 0, 0 that is 500 wide and 30 high, the square runs from 470 to 500 and a 14 pixel button
    // lands at x 478, y 8.
    const juce::Rectangle<int> square (onLeft ? titleBarX : titleBarX + titleBarW - titleBarH, titleBarY, titleBarH, titleBarH);
    close->setBounds (juce::Rectangle<int> (close->getWidth(), close->getHeight()).withCentre (square.getCentre()));
}

void BindTagsDialogLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                                      bool over, bool down)
{
    auto colour = background;
    // Pressed is tested first because a pressed button is normally under the mouse as well.
    if (down)
        colour = colour.darker (0.4f);
    else if (over)
        colour = colour.brighter (0.4f);
    g.setColour (colour);
    g.fillRoundedRectangle (button.getLocalBounds().reduced (2).toFloat(), 3.0f);
}

//==============================================================================
namespace
{
    /** The first of the colours that is not transparent, else the on-colour at that alpha. */
    juce::Colour firstVisible (juce::Button& button, int first, int second, float onAlpha)
    {
        for (int id : { first, second })
            if (! button.findColour (id).isTransparent())
                return button.findColour (id);
        return button.findColour (juce::TextButton::buttonOnColourId).withMultipliedAlpha (onAlpha);
    }
}

void BindTagsContentLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over, bool down)
{
    const auto on = button.findColour (juce::TextButton::buttonOnColourId);
    auto outline = firstVisible (button, juce::TextButton::textColourOffId, juce::TextButton::buttonColourId, 0.5f);
    auto fill = juce::Colours::transparentBlack;

    // A toggled button is filled with the on-colour, and any other shows its outline alone.
    // Darkening below keeps the alpha, so the transparent fill stays transparent when hovered or
    // pressed.
    if (button.getToggleState())
        outline = fill = on;

    if (down)
    {
        outline = outline.darker (0.4f);
        fill = fill.darker (0.4f);
    }
    else if (over)
    {
        fill = fill.darker (0.4f);
        outline = on.withMultipliedAlpha (0.8f);
    }

    const auto area = button.getLocalBounds().toFloat();
    g.setColour (fill);
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (outline);
    // Half a pixel inwards puts the one pixel line wholly inside the button; on the edge itself
    // its outer half would be clipped.
    g.drawRoundedRectangle (area.reduced (0.5f), 5.0f, 1.0f);
}

void BindTagsContentLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool over, bool down)
{
    auto colour = firstVisible (button, juce::TextButton::textColourOffId, juce::TextButton::buttonColourId, 0.3f);
    if (button.getToggleState())
        colour = button.findColour (juce::TextButton::textColourOnId);
    // Hover leaves a toggled button's text alone: the on-colour would hardly show against a fill
    // made from that same colour.
    if (down)
        colour = colour.darker (0.4f);
    else if (over && ! button.getToggleState())
        colour = button.findColour (juce::TextButton::buttonOnColourId).withMultipliedAlpha (0.6f);

    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (colour);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

void BindTagsContentLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // Only the top and bottom edges are drawn, in a fixed grey, so the outline colours set on the
    // search field do not show.
    g.setColour (juce::Colour (216, 216, 216));
    g.drawHorizontalLine (0, 0.0f, (float) width);
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);
}

//==============================================================================
BindTagsDialogContent::BindTagsDialogContent (KVMediaLibFile* fileItem, const juce::Array<KVMediaLibTag*>& tags)
    : item (fileItem)
{
    // The child components without a skin of their own inherit this one, among them the search
    // field and the pool.
    setLookAndFeel (&contentSkin);

    for (auto [button, text, colour] : { std::make_tuple (&saveButton, "Save", juce::Colour (63, 163, 206)),
                                         std::make_tuple (&cancelButton, "Cancel", juce::Colour (181, 181, 181)) })
    {
        button->setButtonText (text);
        button->setColour (juce::TextButton::buttonColourId, colour);
        button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        // A skin of their own keeps Save and Cancel from inheriting contentSkin, which would draw
        // them as outlined tag buttons.
        button->setLookAndFeel (&buttonsSkin);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    searchTextEditor.setMultiLine (false);
    searchTextEditor.setTextToShowWhenEmpty ("Search sounds or tags", juce::Colour (185, 185, 185));
    searchTextEditor.setIndents (5, 7);
    searchTextEditor.setColour (juce::TextEditor::highlightColourId, juce::Colour (208, 229, 234));
    searchTextEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    searchTextEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white);
    searchTextEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
    searchTextEditor.addListener (this);
    addAndMakeVisible (searchTextEditor);

    const auto icon = PresetBrowserImages::searchGlass();
    searchImageButton.setImages (false, true, true, icon, 1.0f, juce::Colours::transparentBlack, icon, 1.0f,
                                 juce::Colours::black.withAlpha (0.07f), icon, 1.0f, juce::Colours::black.withAlpha (0.2f));
    searchImageButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    addAndMakeVisible (searchImageButton);

    listComboBox.setLookAndFeel (&comboSkin);
    listComboBox.setTextWhenNothingSelected ("List by...");
    // The ids are separate bits because getSelectedListItem() ORs them into one mask; a new entry
    // needs the next free power of two.
    listComboBox.addItem ("Type", 1);
    listComboBox.addItem ("Genre", 2);
    listComboBox.addItem ("Mood", 4);
    listComboBox.addSeparator();
    listComboBox.addItem ("Group tags", 8);
    listComboBox.selectIfEnabled (listComboBox.getNumItems() - 1);
    // Listening starts after the initial selection, so that selection cannot reach refilter()
    // while the pool is still empty.
    listComboBox.addListener (this);
    addAndMakeVisible (listComboBox);

    for (auto* tag : tags)
        pool.addTag (tag);
    // The tags must be in the pool before the item's own can be selected among them. Without an
    // item nothing is preselected, and Save only closes.
    if (item != nullptr)
        pool.selectTags (item->getTags());
    addAndMakeVisible (pool);
}

BindTagsDialogContent::~BindTagsDialogContent()
{
    // JUCE expects no component to refer to a look-and-feel that is being destroyed. The skins are
    // members and go before the Component base, so at least this component's own reference must be
    // cleared here.
    saveButton.setLookAndFeel (nullptr);
    cancelButton.setLookAndFeel (nullptr);
    listComboBox.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

int BindTagsDialogContent::getSelectedListItem() const
{
    // With "Type" (1) and "Group tags" (8) ticked the mask is 9; with nothing ticked it is 0.
    int mask = 0;
    for (int id : listComboBox.getSelectedIds())
        mask |= id;
    return mask;
}

void BindTagsDialogContent::resized()
{
    const int rowHeight = juce::jmin (30, getHeight());
    const int searchWidth = juce::jmin (330, getWidth());
    searchTextEditor.setBounds (0, 0, searchWidth, rowHeight);
    // The glass lies over the last 15 pixels of the search field instead of beside it.
    searchImageButton.setBounds (searchWidth - 15, 0, 15, rowHeight);
    listComboBox.setBounds (searchWidth, 0, getWidth() - searchWidth, rowHeight);
    // At 480 by 380 the pool gets 380 - 40 - 30 = 310 pixels and ends at 340, leaving 40 for the
    // buttons. The lower bound of 0 covers a content too small for that.
    pool.setBounds (0, rowHeight, getWidth(), juce::jmax (0, getHeight() - 40 - rowHeight));

    // getBottom() counts from the parent's top, so the content's own y is part of it. At y 30 this
    // gives height - 34, which is 6 pixels below the end of the pool; with getHeight() instead the
    // buttons would move up over the pool.
    const int top = getBottom() - 64;
    const int centre = getWidth() / 2;
    // The widths must be settled before the positions, since Save is placed by its right edge, 5
    // pixels left of the centre.
    saveButton.changeWidthToFitText (27);
    cancelButton.changeWidthToFitText (27);
    saveButton.setTopLeftPosition (centre - 5 - saveButton.getWidth(), top);
    cancelButton.setTopLeftPosition (centre + 5, top);
}

void BindTagsDialogContent::refilter()
{
    pool.filterTags (searchTextEditor.getText(), getSelectedListItem());
}

void BindTagsDialogContent::textEditorTextChanged (juce::TextEditor&)   { refilter(); }
void BindTagsDialogContent::comboBoxChanged (KVMulticheckedComboBox*)    { refilter(); }

void BindTagsDialogContent::closeDialog()
{
    // JUCE finishes a modal state asynchronously, so the window and this content still exist while
    // the click handler returns. Outside a BindTagsDialog nothing happens.
    if (auto* window = findParentComponentOfClass<BindTagsDialog>())
        window->exitModalState (0);
}

void BindTagsDialogContent::buttonClicked (juce::Button* button)
{
    // The changes are sent before closing, while the pool that holds the selection is certain to
    // exist. Cancel skips this step.
    if (button == &saveButton && item != nullptr)
        TagBindingChanges::send (*item, pool.getSelectedTags(), pool.getTagsInOrder());

    if (button == &saveButton || button == &cancelButton)
        closeDialog();
}

//==============================================================================
BindTagsDialog::BindTagsDialog (KVMediaLibFile* item, const juce::Array<KVMediaLibTag*>& tags, juce::Component* near)
    : juce::DocumentWindow ("Bind/Unbind tags...", juce::Colours::white, juce::DocumentWindow::closeButton, true)
{
    setLookAndFeel (&skin);
    setSize (500, 400);

    auto* content = new BindTagsDialogContent (item, tags);
    content->setSize (getWidth() - 20, getHeight() - 20);
    // False keeps the window at its own size instead of fitting it to the content.
    setContentOwned (content, false);

    setUsingNativeTitleBar (false);
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    setTitleBarTextCentred (true);
    setTitleBarHeight (dialogTitleBarHeight);
    setDropShadowEnabled (true);
    setAlwaysOnTop (true);
    if (near != nullptr)
        centreAroundComponent (near, getWidth(), getHeight());

    // refilter() runs only on a change in the field or the list, so the pool gets its first pass
    // here, with no text and mask 0.
    content->getPool().filterTags ({}, 0);
}

BindTagsDialog::~BindTagsDialog()
{
    // Deletes the content while the skin still exists; the base class would do it only after the
    // skin is gone.
    clearContentComponent();
    setLookAndFeel (nullptr);
}

BindTagsDialog* BindTagsDialog::show (KVMediaLibFile* item, const juce::Array<KVMediaLibTag*>& tags, juce::Component* near)
{
    auto* dialog = new BindTagsDialog (item, tags, near);
    dialog->setVisible (true);
    // The last argument has JUCE delete the window when it is dismissed, which is what balances
    // the new above. Callers must not use the returned pointer after that.
    dialog->enterModalState (true, nullptr, true);
    return dialog;
}

void BindTagsDialog::closeButtonPressed()
{
    // Ends like Cancel: nothing is sent, and the deletion is left to the modal state.
    exitModalState (0);
}
