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

    /** The pictures of the bar's buttons, drawn once per kind. */
    juce::Image buttonPicture (char kind)
    {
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
            default:    // save: a disk
                g.drawRoundedRectangle (7.0f, 7.0f, 13.0f, 14.0f, 2.0f, 1.5f);
                g.fillRect (10.0f, 7.0f, 7.0f, 5.0f);
                break;
        }

        return image;
    }

    void setPicture (juce::ImageButton& button, char kind, juce::Colour normal, juce::Colour down)
    {
        const auto picture = buttonPicture (kind);
        button.setImages (false, true, false, picture, 1.0f, normal, picture, 0.5f, normal, picture, 1.0f, down);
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
        cloud.addMouseListener (this, false);
        addAndMakeVisible (cloud);
    }

    ~PluginTopBar() override
    {
        cloud.removeMouseListener (this);
    }

    bool isNarrow() const noexcept              { return owner.editorWidth < 501; }
    int blockHeight() const noexcept            { return isNarrow() ? 27 : 37; }
    int blockWidth() const noexcept             { return isNarrow() ? 35 : 39; }
    int buttonOffset() const noexcept           { return isNarrow() ? 3 : 10; }
    bool holdsBypass() const                    { return owner.bypassButton.getParentComponent() == this; }

    void resized() override
    {
        const int H = blockHeight(), W = blockWidth(), o = buttonOffset(), y = 7;
        blocks.clear();

        const auto placeButton = [&] (juce::Component& button, juce::Rectangle<int> block)
        {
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

        if (status.getX() - rating.getRight() > 112)
        {
            save = { rating.getRight() + 6, y, status.getX() - rating.getRight() - 12, H };
        }
        else
        {
            rating.setX ((rating.getX() + status.getX() - rating.getWidth()) / 2);
            save = { 6, H + 14, getWidth() - 12, H };
        }

        add ({}, rating, false);
        ratingBlock = rating;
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
        separator (ratingBlock.getX() + 64, ratingBlock);
        separator (ratingBlock.getX() + 113, ratingBlock);
        leftTitle ("SAVE", saveBlock.getX() + 6, saveBlock);
        separator (saveBlock.getX() + 32, saveBlock);
    }

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.eventComponent == &cloud)
            TopBar::mouseDown (e);
    }

    CloudImageAnimation cloud;

private:
    struct Block { juce::String title; juce::Rectangle<int> area; bool centred; };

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
/** The side list of the plug-in's presets; a click loads one. */
class PluginPresetManager::PresetListView : public juce::ListBox,
                                            private juce::ListBoxModel
{
public:
    explicit PresetListView (PluginPresetManager& o) : ListBox ("Presets", nullptr), owner (o)
    {
        setModel (this);
        setRowHeight (22);
        setColour (juce::ListBox::backgroundColourId, BAR_BACKGROUND.brighter (0.05f));
    }

    int getNumRows() override                   { return owner.pool.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (selected)
            g.fillAll (juce::Colour (0xff565656));

        g.setColour (juce::Colours::lightgrey);
        g.setFont (13.0f);
        g.drawText (nameOf (row), 8, 0, width - 12, height, juce::Justification::centredLeft, true);
    }

    void listBoxItemClicked (int row, const juce::MouseEvent&) override
    {
        owner.presetBox.setText (nameOf (row), juce::sendNotificationAsync);
    }

private:
    juce::String nameOf (int row) const
    {
        return owner.pool[row].getChildWithName (PluginPresetIds::preset).getProperty (PluginPresetIds::presetName).toString();
    }

    PluginPresetManager& owner;
};

//==============================================================================
PluginPresetManager::PluginPresetManager (juce::AudioProcessor* p, const juce::Array<juce::ValueTree>& presets,
                                          const juce::String&, juce::Button::Listener* listener, bool,
                                          int width, juce::ValueTree* stateTree)
    : processor (p), pool (presets), editorWidth (width), buttonListener (listener),
      bottomBar (p != nullptr ? p->getName() : juce::String())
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

    setPicture (bypassButton, 'p', BYPASS_COLOUR, juce::Colours::lightgrey);
    bypassButton.setClickingTogglesState (true);
    setPicture (saveButton, 's', {}, juce::Colours::lightgrey);
    setPicture (browseButton, 'b', {}, juce::Colours::lightgrey);

    if (stateTree != nullptr && stateTree->isValid())
        bypassButton.getToggleStateValue().referTo (stateTree->getPropertyAsValue (FX::Ids::isBypassed, nullptr));

    for (auto* button : { &saveButton, &browseButton })
        button->addListener (this);

    if (auto* manager = PluginsManager::getInstance())
        manager->addListener (this);

    topBar = std::make_unique<PluginTopBar> (*this);
    presetList = std::make_unique<PresetListView> (*this);
    addChildComponent (*presetList);

    updatePresetPool();

    for (auto* child : std::initializer_list<juce::Component*> { &browseButton, &saveButton, &presetBox })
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
    PluginsManager::removeListener (this);
    presetBox.removeListener (this);

    for (auto* button : { &saveButton, &browseButton })
        button->removeListener (this);

    topBar.reset();
    presetList.reset();
    setLookAndFeel (nullptr);
}

int PluginPresetManager::topBarHeightFor (int width) noexcept
{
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
    if (visible == isListVisible())
        return;

    presetList->setVisible (visible);

    // The siblings move first, so the listener lays the window out around their new places
    // (the window content puts its overlay back over the whole window).
    if (auto* parent = getParentComponent())
        for (auto* sibling : parent->getChildren())
            if (sibling != this)
                sibling->setTopLeftPosition (sibling->getX() + (visible ? listOffset : -listOffset), sibling->getY());

    if (buttonListener != nullptr)
        buttonListener->buttonClicked (&browseButton);

    resized();
}

//==============================================================================
void PluginPresetManager::updatePresetPool()
{
    const auto shown = presetBox.getText();
    presetBox.clear (juce::dontSendNotification);

    for (int i = 0; i < pool.size(); ++i)
    {
        const auto& tree = pool.getReference (i);

        if (! tree.isValid())
            continue;

        const auto name = tree.getChildWithName (PluginPresetIds::preset).getProperty (PluginPresetIds::presetName).toString();
        presetBox.addItem (name, i + 1);

        if (name == shown)
            presetBox.setSelectedId (i + 1, juce::dontSendNotification);
    }

    if (presetList != nullptr)
        presetList->updateContent();
}

juce::ValueTree PluginPresetManager::getPresetWithName (const juce::String& name) const
{
    for (const auto& tree : pool)
    {
        const auto child = tree.getChildWithName (PluginPresetIds::preset);

        if (child.isValid() && child.getProperty (PluginPresetIds::presetName).toString() == name)
            return child;
    }

    return {};
}

void PluginPresetManager::savePreset (const juce::String& name)
{
    if (name.isEmpty())
        return;

    juce::MemoryBlock state;

    if (processor != nullptr)
        processor->getStateInformation (state);

    auto entry = getPresetWithName (name);
    const bool isNew = ! entry.isValid();
    juce::ValueTree tree;

    if (isNew)
    {
        tree = juce::ValueTree (PluginPresetIds::presetList);

        if (! pool.isEmpty())
            for (const auto& id : { PluginPresetIds::pluginName, PluginPresetIds::pluginManufacturer, PluginPresetIds::pluginFormat })
                tree.setProperty (id, pool.getReference (0).getProperty (id), nullptr);

        entry = juce::ValueTree (PluginPresetIds::preset);
        entry.setProperty (PluginPresetIds::presetName, name, nullptr);
        tree.appendChild (entry, nullptr);
    }
    else
    {
        tree = entry.getParent();
    }

    entry.setProperty (PluginPresetIds::presetData, state, nullptr);
    PluginPresetFiles::writePresetListToDisk (tree, isNew);

    presetBox.setText (name, juce::sendNotificationAsync);

    if (isNew)
    {
        pool.add (tree);
        updatePresetPool();
    }
}

bool PluginPresetManager::loadPreset (const juce::String& name)
{
    const auto entry = getPresetWithName (name);

    if (! entry.isValid())
        return false;

    if (auto* block = entry.getProperty (PluginPresetIds::presetData).getBinaryData(); block != nullptr && processor != nullptr)
    {
        processor->setStateInformation (block->getData(), (int) block->getSize());
        processor->updateHostDisplay();
    }

    if (auto* tracker = PresetsTracker::getInstanceWithoutCreating())
        if (auto record = tracker->getPresetWithName (name))
            activePreset = record;

    return true;
}

bool PluginPresetManager::loadPreset (std::shared_ptr<PresetFile> record)
{
    if (record == nullptr)
        return false;

    const auto file = record->GetItemAsFile (false);

    if (! file.existsAsFile())
    {
        presetAwaitingDownload = record;
        return record->downloadPreset();
    }

    auto* manager = PluginsManager::getInstanceWithoutCreating();
    const bool foreign = manager != nullptr && record->getOwnerID() != manager->getUserId();
    const auto nick = manager != nullptr ? manager->getUserNick() : juce::String();
    auto shownName = std::make_shared<juce::String>();
    auto* target = processor;

    loadingTask.setComponentToFreeze (getParentComponent());

    return loadingTask.runTask ("Loading " + file.getFullPathName(),
        [file, target, shownName, foreign, nick]
        {
            if (! file.existsAsFile())
                return false;

            juce::FileInputStream in (file);
            const auto tree = in.openedOk() ? juce::ValueTree::readFromStream (in) : juce::ValueTree();
            const auto entry = tree.getChildWithName (PluginPresetIds::preset);

            if (auto* block = entry.getProperty (PluginPresetIds::presetData).getBinaryData(); block != nullptr && target != nullptr)
            {
                target->setStateInformation (block->getData(), (int) block->getSize());
                target->updateHostDisplay();
            }

            *shownName = entry.getProperty (PluginPresetIds::presetName).toString() + (foreign ? nick : juce::String());
            return true;
        },
        [safeThis = juce::WeakReference<PluginPresetManager> (this), record, shownName] (bool ok)
        {
            if (safeThis == nullptr || ! ok)
                return;

            safeThis->activePreset = record;
            safeThis->presetBox.setText (*shownName, juce::sendNotificationAsync);
            safeThis->grabKeyboardFocus();
        });
}

//==============================================================================
void PluginPresetManager::buttonClicked (juce::Button* button)
{
    if (button == &browseButton)
    {
        presetListSetVisible (! isListVisible());
    }
    else if (button == &saveButton)
    {
        // Saved under the shown name; naming a new preset comes with the bar's name editor.
        savePreset (presetBox.getText().isEmpty() ? juce::String ("New Preset") : presetBox.getText());
    }
}

void PluginPresetManager::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &presetBox)
        loadPreset (presetBox.getText());
}

void PluginPresetManager::downloadFinished (int id)
{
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
    const int L = isListVisible() ? listOffset : 0;
    const int T = juce::jmin (getTopBarHeight(), bounds.getHeight());
    const int U = juce::jmax (0, bounds.getWidth() - L);
    const int R = juce::jmax (0, T - 2);

    if (isSmall())
        presetBox.setBounds (L, 11, U, juce::jmax (0, R - 18));
    else
        topBar->setBounds (L + 2, 2, bounds.getWidth() - L < 4 ? 0 : U - 4, R);

    if (bottomBar.isVisible())
    {
        const int b = bounds.getHeight() < T ? 0 : juce::jmin (48, bounds.getHeight() - T);
        bottomBar.setBounds (L + 2, bounds.getHeight() - b, topBar->getWidth(), b);
        bypassButton.setBounds (bottomBar.getWidth() > 499 ? juce::Rectangle<int> (10, 10, 35, 35)
                                                           : juce::Rectangle<int> (4, 8, 35, 35));
    }

    presetList->setBounds (0, 2, listWidth, bounds.getHeight());
}
