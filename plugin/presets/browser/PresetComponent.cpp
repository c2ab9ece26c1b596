/*
 * Builds and runs one row of the list: the constructor wires the labels, heart button and record
 * listener, paint() draws state the record supplies, and resized() lays the parts out from right
 * to left. A single click on the title starts a waiting thread, which posts to the message thread,
 * and loadIntoPanel() then picks the first target it finds around the list. Progress reports from
 * the record are moved to the message thread, where updateProgress() swaps the player buttons for
 * a spinner and back. Teardown order matters: listeners and call-out go first, then the load
 * thread is joined, so a waiting click still reaches the panel.
 */
#include "plugin/presets/browser/PresetComponent.h"

#include "plugin/host/FilterGraph.h"
#include "plugin/host/PluginsManager.h"
#include "plugin/presets/IpcClient.h"
#include "plugin/presets/PluginPresetManager.h"
#include "plugin/presets/browser/PresetList.h"
#include "plugin/presets/ui/player/AudioPlayManager.h"
#include "plugin/presets/ui/player/PlayerCache.h"
#include "plugin/ui/kit/KVUtilsManager.h"
#include "plugin/virorov/processor/SamplerEditor.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"

namespace
{
    // Blue is a file on disk, green the user's own shared entry, grey the rest and the row
    // currently loaded; titleColour() makes the choice.
    const juce::Colour titleBlue (59, 155, 200), titleGrey (145, 145, 145), titleGreen (59, 200, 100);
    const juce::Colour scoreBlue (36, 159, 217);

    constexpr int rowHeight = 20;
    constexpr int titleFontHeight = 12;
    constexpr int sizeFontHeight = 8;
    // Upper limit of previews queued in each direction, so one press of play asks for at most 22.
    constexpr int prefetchRows = 11;

    // The image is cleared on creation, so whatever the callback leaves unpainted stays
    // transparent. The callback gets the size as floats to place its points in fractions of it.
    juce::Image drawn (int width, int height, const std::function<void (juce::Graphics&, float, float)>& draw)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        draw (g, (float) width, (float) height);
        return image;
    }

    // Starts and ends at the bottom tip. The two curves mirror each other about the middle (-0.15
    // against 1.15, 0.15 against 0.85), so a change to one needs the same change in the other.
    juce::Path heart (float w, float h)
    {
        juce::Path p;
        p.startNewSubPath (w * 0.5f, h * 0.95f);
        p.cubicTo (w * -0.15f, h * 0.45f, w * 0.15f, h * -0.15f, w * 0.5f, h * 0.25f);
        p.cubicTo (w * 0.85f, h * -0.15f, w * 1.15f, h * 0.45f, w * 0.5f, h * 0.95f);
        p.closeSubPath();
        return p;
    }

    /** The row's pictures, drawn once for the process: the lit and unlit favourite hearts and
        the compatibility mark (a tick, drawn as a mask in the score's colour). */
    struct RowImages
    {
        juce::Image favActive = drawn (14, 13, [] (juce::Graphics& g, float w, float h)
        {
            g.setColour (juce::Colour (232, 96, 76));
            g.fillPath (heart (w, h));
        });

        // Drawn larger and scaled down to the lit heart's 14 x 13, so both fit the same button. It
        // reads favActive's size, so it must stay declared after it.
        juce::Image favUnactive = drawn (16, 15, [] (juce::Graphics& g, float w, float h)
        {
            g.setColour (juce::Colour (120, 120, 120));
            g.strokePath (heart (w, h), juce::PathStrokeType (1.5f));
        }).rescaled (favActive.getWidth(), favActive.getHeight(), juce::Graphics::highResamplingQuality);

        // White is never seen: the row draws this with the alpha-mask option, which takes only the
        // shape from here and the colour from the current brush.
        juce::Image compatibility = drawn (12, 12, [] (juce::Graphics& g, float w, float h)
        {
            juce::Path tick;
            tick.startNewSubPath (w * 0.12f, h * 0.55f);
            tick.lineTo (w * 0.4f, h * 0.82f);
            tick.lineTo (w * 0.88f, h * 0.18f);
            g.setColour (juce::Colours::white);
            g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        });
    };

    // Built on the first call, not at static initialisation, and shared by the rows from then on.
    const RowImages& rowImages()
    {
        static const RowImages images;
        return images;
    }

    /** Call-outs with the row's corner size. */
    struct CallOutSkin : public juce::LookAndFeel_V4
    {
        float getCallOutBoxCornerSize (const juce::CallOutBox&) override   { return 7.0f; }
    };

    // Asks for the manager without creating it, so drawing or clicking a row never brings one into
    // being. The result may be null, and the caller checks it.
    IpcClient* rowLinkClient()
    {
        auto* manager = PluginsManager::getInstanceWithoutCreating();
        return manager != nullptr ? manager->getInterProcessConnection() : nullptr;
    }

    // Keeps what stands before the first dot, in capitals: "kick.01.sound" gives "KICK". A name
    // with no dot gives an empty title.
    juce::String titleOf (const juce::String& name)
    {
        return name.containsChar ('.') ? name.upToFirstOccurrenceOf (".", false, false).toUpperCase() : juce::String();
    }
}

//==============================================================================
DoubleClickTimeouterThread::DoubleClickTimeouterThread (int doubleClickTimeoutMs, PresetComponent* r)
    : juce::Thread ("DoubleClickTimeouter"), timeoutMs (doubleClickTimeoutMs), row (r),
      request (std::make_shared<std::atomic<bool>> (true))
{
    // The panel and record are copied here, while the row exists, so that a load can still be
    // delivered after the row has gone. The cancel flag starts as true because no click is pending
    // yet.
    if (r != nullptr)
    {
        panel = r->getPresetList();
        record = r->getRecord();
    }
}

DoubleClickTimeouterThread::~DoubleClickTimeouterThread()
{
    // The thread only waits on its own event and posts: woken, it ends at once. It is joined,
    // never killed. A load it has posted already stays.
    signalThreadShouldExit();
    // Signalled after the exit flag is set: run() wakes, sees the flag without hurry, and returns
    // without posting a load.
    wake.signal();
    waitForThreadToExit (4000);
    jassert (! isThreadRunning());
}

void DoubleClickTimeouterThread::start()
{
    // A click during an earlier click's wait is absorbed by it. It also means the fields below are
    // only replaced while no thread reads them.
    if (isThreadRunning())
        return;

    // Each click gets its own flag. run() and the posted message hold the old one, so a load
    // cancelled earlier stays cancelled even if its message is delivered after this new click.
    request = std::make_shared<std::atomic<bool>> (false);
    hurry = false;
    // The event is manual-reset and stays signalled after a cancel. Without this the next wait
    // would end at once and a double click would have no time to cancel the load.
    wake.reset();
    startThread();
}

void DoubleClickTimeouterThread::postNowAndJoin()
{
    // Waking the thread early lets it fall through to its post. The message is delivered only
    // after the row's destructor has returned, when the row pointer is null, so the load goes to
    // the panel. With no thread running nothing is posted.
    hurry = true;
    wake.signal();
    waitForThreadToExit (4000);
    jassert (! isThreadRunning());
}

void DoubleClickTimeouterThread::cancel()
{
    // The flag covers both stages: run() reads it after the wait, and the posted message reads it
    // again before loading. The signal just ends the wait early so the thread can finish.
    request->store (true);
    wake.signal();
}

void DoubleClickTimeouterThread::run()
{
    const auto pending = request;   // set before the thread started

    // Returns on a signal or on the timeout. Which one it was does not matter, since the flags
    // checked next decide whether to post.
    wake.wait (timeoutMs);

    if (pending->load() || (threadShouldExit() && ! hurry.load()))
        return;

    // Posted, never waited for: the message thread may itself be waiting for this thread (a
    // row being deleted joins it), and a load must not hold the thread back. A row rebuilt in
    // the meantime leaves the load to its panel; without the panel nothing is loaded.
    juce::MessageManager::callAsync ([target = row, list = panel, entry = record, pending]
    {
        // A double click can arrive after the thread posted but before this message runs, so the
        // flag is read once more here.
        if (pending->load())
            return;

        if (target != nullptr)
            target->loadSelf();
        else if (list != nullptr)
            PresetComponent::loadIntoPanel (list.getComponent(), entry);
    });
}

//==============================================================================
PresetComponent::CPopup::CPopup (const PresetFile& record)
{
    // Three plug-ins A, B and C give "3 Plugins:" above "A, B, C". The size is set last, once both
    // labels are children, and resized() gives the heading 24 of the 60 pixels.
    const auto count = record.getNumPlugins();
    juce::StringArray names;
    for (int i = 0; i < count; ++i)
        names.add (record.getPluginName (i));

    pluginsLabel.setText (juce::String (count) + " Plugins:", juce::dontSendNotification);
    pluginListLabel.setText (names.joinIntoString (", "), juce::dontSendNotification);
    pluginListLabel.setJustificationType (juce::Justification::topLeft);
    addAndMakeVisible (pluginsLabel);
    addAndMakeVisible (pluginListLabel);
    setSize (160, 60);
}

void PresetComponent::CPopup::resized()
{
    pluginsLabel.setBounds (0, 0, getWidth(), 24);
    pluginListLabel.setBounds (0, 24, getWidth(), getHeight() - 24);
}

PresetComponent::CPopupDismisser::CPopupDismisser (PresetComponent& r) : row (r) {}

PresetComponent::CPopupDismisser::~CPopupDismisser()
{
    stopTimer();
}

void PresetComponent::CPopupDismisser::timerCallback()
{
    // The timer repeats by itself; stopping it first makes this a single check per mouse exit.
    stopTimer();

    // The argument includes child components, so a pointer resting on the title or the heart still
    // counts as being over the row.
    if (! row.isMouseOver (true))
        row.dismissCallOut();
}

//==============================================================================
PresetComponent::PresetComponent (PresetsTracker::Record r, PresetList* list, PresetsTracker::TypeOfContent kind,
                                  CPresetTreeView* ownerTree, bool isExtended, CPresetTreeView::CPresetTreeViewItem* treeItem)
    : PlayerItem (r != nullptr ? r->getName (false) : juce::String()),
      content (kind), panel (list), item (treeItem), record (std::move (r)), tree (ownerTree), extended (isExtended)
{
    // The record must not be null: from here on the row uses it without checking. The base class
    // reads its name before it is moved into the member.
    jassert (record != nullptr);
    auto* stars = KVUtilsManager::getInstance();

    progress = record->getTaskProgress();

    ratingLabel.setText (juce::String ((int) record->getRating()), juce::dontSendNotification);
    ratingLabel.setFont (juce::Font (7.0f));
    ratingLabel.setJustificationType (juce::Justification::topLeft);
    ratingLabel.setBorderSize ({});
    ratingLabel.setInterceptsMouseClicks (false, false);
    if (stars != nullptr)
    {
        // The rating number takes the colour of the star picture's centre pixel, so it follows the
        // picture.
        const auto& star = stars->GetActiveStarImage();
        ratingLabel.setColour (juce::Label::textColourId, star.getPixelAt (star.getWidth() / 2, star.getHeight() / 2));
    }

    if (list != nullptr)
        list->setPresetComponent (this);

    // Fills the row behind the other children and passes its mouse events to the row, so hovering
    // or clicking the bare background is noticed too.
    addAndMakeVisible (placeHolder);
    placeHolder.toBack();
    placeHolder.addMouseListener (this, true);

    sizeLabel.setText (record->getSizeString(), juce::dontSendNotification);
    sizeLabel.setJustificationType (juce::Justification::centredLeft);
    sizeLabel.setFont (juce::Font ((float) sizeFontHeight));
    sizeLabel.setBorderSize ({});
    sizeLabel.setColour (juce::Label::textColourId, titleGrey);
    sizeLabel.setInterceptsMouseClicks (false, false);

    titleLabel.setName (record->getName (false) + "titleLabel");
    titleLabel.setText (titleOf (record->getName (false)), juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setFont (juce::Font ((float) titleFontHeight));
    titleLabel.setColour (juce::Label::textColourId, record->GetItemAsFile (false).existsAsFile() ? titleBlue : titleGrey);
    // The label receives its own clicks. Listening to it brings them to mouseUp(), which
    // recognises a load click by the label being the event's component.
    titleLabel.addMouseListener (this, false);

    favButton.setLookAndFeel (&frameworkSkin.get());
    updateFavImage();
    favButton.addListener (this);

    for (auto* child : std::initializer_list<juce::Component*> { &ratingLabel, &sizeLabel, &titleLabel, &favButton })
        addAndMakeVisible (child);

    // From here the record may report progress, on whatever thread its task runs;
    // presetFileTaskProgressChanged() deals with that. The destructor unregisters.
    record->addListener (this);
    // -1 stands for not yet computed. The first paint that needs the mark works it out, and the
    // row then keeps it for its lifetime.
    score = -1;
    if (record->isBeingAdded() || (progress > 0.0 && progress <= 1.0))
        startSpinning();
    resized();

    // Reference counted, as the tree is handed the same object and may keep it. That is why the
    // destructor joins the thread explicitly and does not rely on releasing its pointer.
    loadThread = new DoubleClickTimeouterThread (juce::MouseEvent::getDoubleClickTimeout(), this);
    if (tree != nullptr)
        tree->setLastLoadThread (loadThread);

    updatePlayerButtonState (record.get());
}

PresetComponent::~PresetComponent()
{
    // Unregistered first, so that no progress report reaches a row that is half taken down.
    record->removeListener (this);
    placeHolder.removeMouseListener (this);
    titleLabel.removeMouseListener (this);
    favButton.setLookAndFeel (nullptr);

    // The timer goes before the call-out, as its callback would otherwise touch the row and
    // call-out during teardown.
    dismisser.stopTimer();
    dismissCallOut();
    spinner.reset();

    // A click still waiting for the double-click time is not lost when the list is rebuilt:
    // it goes to the panel now.
    loadThread->postNowAndJoin();
    loadThread = nullptr;

    // Another row may have registered itself with the list since, for example during a rebuild.
    // Only this row's own entry is cleared.
    if (auto* list = getPresetList(); list != nullptr && list->getPresetComponent() == this)
        list->setPresetComponent (nullptr);
}

PresetList* PresetComponent::getPresetList() const noexcept
{
    return panel.getComponent();
}

//==============================================================================
void PresetComponent::extend()
{
    // The flag is flipped before the tree is told, so the tree already sees the new form when it
    // asks isExtended().
    extended = ! extended;

    if (auto* owner = tree.getComponent())
        owner->PresetComponentExtendedModeChanged (*this);

    repaint();
}

void PresetComponent::removePresetFileAsked()
{
    if (auto* owner = tree.getComponent())
        PresetDeletion::deleteSound (record.get(), owner->getMode() == PresetsTracker::own);
}

void PresetComponent::loadSelf()
{
    loadIntoPanel (getPresetList(), record);
}

void PresetComponent::loadIntoPanel (PresetList* list, const PresetsTracker::Record& record)
{
    if (list == nullptr || record == nullptr)
        return;

    // The first match takes the load and the later ones are not tried. A direct parent that is a
    // preset manager comes before the one the list names, then the effect chain, the sampler
    // editor and the sampler processor.
    auto* manager = dynamic_cast<PluginPresetManager*> (list->getParentComponent());
    if (manager == nullptr)
        manager = list->getPresetManager();

    if (manager != nullptr)
    {
        manager->loadPreset (record);
        manager->repaint();
        manager->resized();
    }
    else if (auto* graph = list->getFilterGraph())
    {
        graph->loadPreset (record);
        list->repaint();
        list->resized();
    }
    else if (auto* editor = list->findParentComponentOfClass<KVVirorov::SamplerEditor>())
    {
        editor->loadAudio (record);
    }
    else if (auto* sampler = dynamic_cast<KVVirorov::VirorovAudioProcessor*> (list->getAudioProcessor()))
    {
        // Loads the file, or asks for its download and loads it when the download has finished.
        sampler->loadSound (record);
    }
    else
    {
        // Nothing to load into: at least the file comes down, and the row shows its progress.
        record->downloadPreset();
    }
}

//==============================================================================
bool PresetComponent::isInPresetList() const
{
    return getPresetList() != nullptr || PlayerItem::isInPresetList();
}

void PresetComponent::bindTags (PresetFile& file)
{
    if (auto* list = getPresetList())
        list->bindUnbindTags (&file);
}

bool PresetComponent::canPullAll() const
{
    // Needs a living panel and tree and at least one selected tag; without a tag the menu's
    // request would cover the unfiltered list.
    auto* list = getPresetList();
    return list != nullptr && tree != nullptr && list->getNumSelectedTags() > 0;
}

void PresetComponent::pullAll()
{
    // Walks the files the tree is showing, not the whole collection, and skips entries already on
    // disk.
    if (auto* owner = tree.getComponent())
        for (const auto& shown : owner->getFilesToShow())
            if (shown != nullptr && ! shown->GetItemAsFile (false).existsAsFile())
                shown->downloadPreset();
}

//==============================================================================
void PresetComponent::mouseEnter (const juce::MouseEvent&)
{
    // The pointer came back within the delay, so the pending close is called off and the open
    // call-out stays.
    dismisser.stopTimer();

    if (content == PresetsTracker::channelPresets && callOut == nullptr)
        openCallOut();
}

void PresetComponent::mouseExit (const juce::MouseEvent&)
{
    // Moving between the row and its children can report several exits. Only the first starts the
    // 500 ms, so later ones do not prolong it.
    if (callOut != nullptr && ! dismisser.isTimerRunning())
        dismisser.startTimer (CPopupDismisser::delayMs);
}

// A popup click opens the menu from the title or the background alike. A load needs a single click
// on the title while progress is exactly 0, so a row with a running download starts nothing.
void PresetComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        // The sampler editor's lists have no info panel; elsewhere it is offered until shown.
        const bool inSampler = findParentComponentOfClass<KVVirorov::SamplerEditor>() != nullptr;
        PresetFileMenu::showAt (*record, this, extended || inSampler, this);
        return;
    }

    // The second click of a double click is no new request to load.
    if (e.eventComponent == &titleLabel && e.getNumberOfClicks() == 1 && progress == 0.0)
        loadThread->start();
}

void PresetComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    // Instrument rows have no extended form here. Returning before the cancel also lets the first
    // click's load go ahead.
    if (content == PresetsTracker::instruments)
        return;

    // Drops the load the first click of this pair started, whether it is still waiting or already
    // posted.
    loadThread->cancel();
    extend();
}

//==============================================================================
bool PresetComponent::isCurrentRow() const
{
    auto* list = getPresetList();
    if (list == nullptr)
        return false;

    // A record without a file must not match: two empty files compare equal, and the row would be
    // highlighted with nothing loaded.
    const auto file = record->GetItemAsFile (false);
    if (file == juce::File())
        return false;

    // The sources are asked in order and the first that can answer decides, even with no. The
    // chain is consulted only if there is no preset manager or it has no current preset.
    if (auto* sampler = dynamic_cast<KVVirorov::PreviewSource*> (list->getAudioProcessor()))
        return sampler->getSoundFile() == file;

    if (auto* manager = presetManager.getComponent())
        if (auto* current = manager->getCurrentPreset())
            return current->GetItemAsFile (false) == file;

    if (auto* graph = list->getFilterGraph())
        if (auto* active = graph->getActivePreset())
            return active->GetItemAsFile (false) == file;

    return false;
}

juce::Colour PresetComponent::titleColour (bool current) const
{
    auto* manager = PluginsManager::getInstanceWithoutCreating();

    // Tested first, so an own shared entry stays green whether or not it is on disk, downloading
    // or loaded.
    if (manager != nullptr && manager->isUserIdValid() && record->getOwnerID() == manager->getUserId() && record->isShared())
        return titleGreen;

    // Blue needs the file on disk and no task running; the loaded row turns grey, its background
    // marking it instead.
    if (progress == 0.0 && record->GetItemAsFile (false).existsAsFile())
        return current ? titleGrey : titleBlue;

    return titleGrey;
}

void PresetComponent::computeScore()
{
    auto* list = getPresetList();

    if (content == PresetsTracker::channelPresets)
    {
        const auto count = record->getNumPlugins();
        auto* manager = PluginsManager::getInstanceWithoutCreating();
        int total = 0;

        for (int i = 0; i < count; ++i)
        {
            // A plug-in that is not found is scored with a null description and still counts in
            // the divisor, so missing plug-ins pull the mean down.
            auto installed = manager != nullptr ? manager->descriptionForPluginForName (record->getPluginName (i)) : nullptr;
            total += record->calculateScores (installed.get(), i).score;
        }

        // The mean over the plug-ins; a preset that needs none is marked incompatible.
        score = count > 0 ? juce::roundToInt ((double) total / count) : 0;
        // The total decides, not the rounded mean: plug-ins scoring 80 and 0 give 40 in blue, and
        // 1, 0 and 0 give a score of 0 that is still blue.
        scoreColour = total > 0 ? scoreBlue : juce::Colours::red;
    }
    else
    {
        // A plug-in preset concerns one plug-in, index 0, compared with the one the list
        // describes. The colour comes with the result.
        const auto result = record->calculateScores (list != nullptr ? list->getDescription() : nullptr, 0);
        score = result.score;
        scoreColour = result.colour;
    }
}

void PresetComponent::paint (juce::Graphics& g)
{
    auto* list = getPresetList();
    // Refreshed on each paint because isCurrentRow() reads it just below; it has to be set before
    // that call.
    presetManager = list != nullptr ? list->getPresetManager() : nullptr;

    // An extended row keeps its own background and is never treated as current, so its title does
    // not turn grey for being loaded.
    const bool current = ! extended && isCurrentRow();
    g.fillAll (extended ? juce::Colour (95, 99, 102) : (current ? juce::Colour (59, 80, 94) : juce::Colour (34, 34, 34)));

    // The download's share of the row, under everything else.
    if (progress > 0.0 && progress <= 1.0)
    {
        // A progress of 0.25 on a row 200 pixels wide fills the left 50.
        g.setColour (juce::Colour (68, 68, 68));
        g.fillRect (0.0f, 0.0f, (float) getWidth() * (float) progress, (float) getHeight());
    }

    const auto colour = titleColour (current);
    // Changing a label's colour asks for a repaint, so from inside paint() it is done only when
    // the colour differs.
    if (titleLabel.findColour (juce::Label::textColourId) != colour)
        titleLabel.setColour (juce::Label::textColourId, colour);

    const auto& images = rowImages();
    const int ratingX = ratingLabel.getX();

    if (content == PresetsTracker::pluginPresets || content == PresetsTracker::channelPresets)
    {
        if (score < 0)
            computeScore();

        const int x = ratingX - 22;

        if (scoreColour == juce::Colours::red)
        {
            // 0.8 x 12 gives a circle of 9.6 pixels, placed 5.2 from the top. It is centred on
            // rowHeight, not the real height, so it stays beside the heart when the row is
            // extended.
            const auto diameter = 0.8f * (float) titleFontHeight;
            const juce::Rectangle<float> circle ((float) x, ((float) rowHeight - diameter) * 0.5f, diameter, diameter);
            g.setColour (scoreColour);
            g.drawEllipse (circle, 1.0f);
            g.setFont (10.0f);
            g.drawText ("X", circle, juce::Justification::centred, false);
        }
        else
        {
            g.setColour (scoreColour);
            g.drawImageAt (images.compatibility, x, (getHeight() - images.compatibility.getHeight()) / 2, true);
        }
    }

    if (auto* stars = KVUtilsManager::getInstance())
    {
        const auto& star = record->getRating() > 0 ? stars->GetActiveStarImage() : stars->GetInactiveStarGreyImage();
        const int y = favButton.getY() - (star.getHeight() - images.favActive.getHeight()) / 2;
        // Image drawing uses the context's current opacity, so it is set to full whatever was
        // drawn before.
        g.setOpacity (1.0f);
        g.drawImage (star, ratingX - 6, y, 8, 8, 0, 0, star.getWidth(), star.getHeight());
    }

    if (record->isPlayable() && spinner == nullptr)
        updatePlayerButtonState (record.get());
}

void PresetComponent::resized()
{
    // Runs from the spinner's presence, so startSpinning() and stopSpinning() call it after
    // changing that pointer. The title starts right of the spinner or player buttons, or at 0 when
    // there are neither.
    const auto& images = rowImages();
    int left = 0;

    if (spinner != nullptr)
    {
        spinner->setBounds (0, 2, 15, 15);
        left = spinner->getWidth();
    }
    else if (record->isPlayable() || record->getPlayerState() == rendering)
    {
        // The three share one place, so switching between them does not move the title.
        for (auto* child : std::initializer_list<juce::Component*> { &playButton, &pauseButton, &indicator })
            child->setBounds (0, 2, 15, 15);
        left = playButton.getWidth();
    }

    placeHolder.setBounds (getLocalBounds());

    const int favW = images.favActive.getWidth(), favH = images.favActive.getHeight();
    // The right-hand parts hang on each other: in a row 300 wide the heart is at x 261, y 3, the
    // rating at 246 and the compatibility mark at 224. Moving the heart moves them all.
    favButton.setBounds (getWidth() - favW - 25, (rowHeight - favH) / 2, favW, favH);

    ratingLabel.setBounds (favButton.getX() - 15, 2, 13, 20);

    auto* stars = KVUtilsManager::getInstance();
    const int starW = stars != nullptr ? stars->GetActiveStarImage().getWidth() : 0;
    // On a very narrow row the subtraction turns negative; the width is then held at 0.
    titleLabel.setBounds (left, 0, juce::jmax (0, ratingLabel.getX() - starW - 10), getHeight());

    sizeLabel.setBounds (favButton.getRight() - 2, (rowHeight - sizeFontHeight) / 2, 30, sizeFontHeight);
}

//==============================================================================
void PresetComponent::updateFavImage()
{
    const auto& images = rowImages();
    const auto& image = record->isFaved() ? images.favActive : images.favUnactive;
    // One picture serves the three states, darkened by 7 % under the mouse and 20 % when pressed.
    // The first argument leaves the button's size to resized().
    favButton.setImages (false, false, true,
                         image, 1.0f, juce::Colours::transparentBlack,
                         image, 1.0f, juce::Colours::black.withAlpha (0.07f),
                         image, 1.0f, juce::Colours::black.withAlpha (0.2f));
}

void PresetComponent::prefetchNeighbours()
{
    auto* owner = tree.getComponent();
    if (owner == nullptr || item == nullptr)
        return;

    const int index = item->getIndexInParent();
    const int count = owner->getNumRows();
    auto* cache = PlayerCache::getInstance();

    // The limit counts queued previews, not visited rows: entries without a record, not playable
    // or already on disk are passed over. From row 5 of 8, the walk down visits 6 and 7 and the
    // walk up 4 to 0.
    const auto queue = [&] (int from, int step)
    {
        int queued = 0;
        for (int i = from; i >= 0 && i < count && queued < prefetchRows; i += step)
        {
            auto* other = owner->getRowItem (i);
            auto* file = other != nullptr ? other->getRecord().get() : nullptr;
            if (file == nullptr)
                continue;

            // Brings the playable state up to date first, as the next line relies on it.
            file->updatePlayable();
            if (file->isPlayable() && ! file->GetItemAsFile (false).existsAsFile())
            {
                cache->addToCache (PresetBrowser::getUrl (file), file->getPreviewHash(), false);
                ++queued;
            }
        }
    };

    queue (index + 1, 1);
    queue (index - 1, -1);
}

void PresetComponent::buttonClicked (juce::Button* button)
{
    if (button == &favButton)
    {
        // Without a positive id there is nothing the service could be told about, so the heart
        // stays as it is.
        if (record->getID() <= 0)
            return;

        const auto liked = ! record->isFaved();
        record->Like (liked);
        updateFavImage();

        // The record and picture have changed by now either way; the service hears of it only
        // while connected.
        if (auto* client = rowLinkClient(); client != nullptr && client->isConnected())
            client->likePreset (record->getID(), liked);

        // The sampler editor around the list shows the instrument's favourite mark too.
        if (auto* editor = findParentComponentOfClass<KVVirorov::SamplerEditor>())
            editor->updateSoundProperties();
    }
    else if (button == &playButton)
    {
        if (auto* owner = tree.getComponent())
        {
            // Rejects an index of -1 and one past the last row, so a row no longer in the tree
            // neither prefetches nor plays. If the tree itself is gone the preview still plays.
            if (item == nullptr || ! juce::isPositiveAndBelow (item->getIndexInParent(), owner->getNumRows()))
                return;
            prefetchNeighbours();
        }

        prelisten (record.get());
    }
    else if (button == &pauseButton)
    {
        AudioPlayManager::getInstance()->pause();
    }
}

//==============================================================================
void PresetComponent::presetFileTaskProgressChanged (PresetFile&)
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // The row may be deleted before the message runs, hence the safe pointer. Progress is read
        // on delivery, so late messages show the newest value, not an outdated one.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<PresetComponent> (this)]
        {
            if (safe != nullptr)
                safe->updateProgress (safe->record->getTaskProgress());
        });
        return;
    }

    updateProgress (record->getTaskProgress());
}

void PresetComponent::updateProgress (double value)
{
    const auto previous = progress;
    progress = value;

    if ((progress > 0.0 && progress <= 1.0) || record->isBeingAdded())
        startSpinning();
    else
        stopSpinning();

    // Falling back to 0, say from 0.6, means the task ended, and the whole tree is redrawn. Other
    // changes concern this row only.
    if (progress == 0.0 && previous != 0.0 && tree != nullptr)
        tree->repaint();
    else
        repaint();
}

void PresetComponent::startSpinning()
{
    // Called for every progress step, so an existing spinner is kept and its animation does not
    // restart.
    if (spinner != nullptr)
        return;

    spinner = std::make_unique<AnimatedComponent>();
    addAndMakeVisible (*spinner);
    spinner->setFramesPerSecond (10);

    playButton.setVisible (false);
    pauseButton.setVisible (false);
    indicator.setVisible (false);
    resized();
}

void PresetComponent::stopSpinning()
{
    if (spinner == nullptr)
        return;

    // Removed before resized(), which would otherwise still reserve the spinner's place instead of
    // laying out the player buttons.
    spinner.reset();
    resized();
    updatePlayerButtonState (record.get());
    repaint();
}

void PresetComponent::KVMediaLibFilePlayerStateChanged (KVMediaLibFile*)
{
    // The layout is redone as well because a rendering state can reserve or free the space for the
    // buttons and so move the title.
    updatePlayerButtonState (record.get());
    repaint();
    resized();
}

//==============================================================================
void PresetComponent::openCallOut()
{
    if (callOutSkin == nullptr)
        callOutSkin = std::make_unique<CallOutSkin>();

    // The box only refers to its content, so the popup is created before it and must outlive it.
    popup = std::make_unique<CPopup> (*record);
    // Not modal: the rows must keep getting the mouse, which closes the call-out again.
    callOutBox = std::make_unique<juce::CallOutBox> (*popup, getScreenBounds(), nullptr);
    callOutBox->setLookAndFeel (callOutSkin.get());
    callOutBox->setArrowSize (10.0f);
    callOutBox->setVisible (true);
    // The safe pointer is what mouseEnter() and mouseExit() test to know whether a call-out is
    // open.
    callOut = callOutBox.get();
}

void PresetComponent::dismissCallOut()
{
    // The skin is detached first, since a look-and-feel must not be destroyed while a component
    // uses it. The box then goes before the popup it refers to.
    if (callOutBox != nullptr)
        callOutBox->setLookAndFeel (nullptr);
    callOutBox.reset();
    popup.reset();
    callOut = nullptr;
}

//==============================================================================
juce::String PresetBrowser::getUrl (const PresetFile* record)
{
    if (record == nullptr)
        return {};

    // A ".sound" record with id 40 and preview id 7 gives the address for 7; a record with another
    // extension keeps 40. Without a preview id or preview file the sound's own id is used.
    int id = record->getID();
    if (record->GetItemAsFile (false).getFileExtension().equalsIgnoreCase (".sound")
        && (record->getPreviewFileId() >= 1 || record->getPreviewFile().existsAsFile()))
        id = record->getPreviewFileId();

    return PlayerItem::mediaAddress (id);
}
