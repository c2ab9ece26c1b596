/*
 * Gives a preset row its play, pause and loading controls and starts the preview of the row's
 * record. The state lives in the record, not in the row: prelisten() marks it as rendering, one
 * follower shared by all rows writes the player's later events into it, and
 * updatePlayerButtonState() turns it into the visible control. A record therefore keeps its state
 * whichever row displays it. The follower holds a plain pointer, so stopFollowingRecords() must be
 * called before a followed record is deleted.
 */
#include "plugin/presets/ui/player/PlayerItem.h"

#include "plugin/presets/ui/player/AudioPlayManager.h"
#include "plugin/presets/ui/player/PluginWeb.h"
#include "plugin/presets/ui/widgets/PresetBrowserImages.h"

namespace
{
    struct RowImages
    {
        juce::Image play = PresetBrowserImages::play().rescaled (15, 15, juce::Graphics::highResamplingQuality);
        juce::Image pause = PresetBrowserImages::pause();
    };

    const RowImages& rowImages()
    {
        // Built on first use and then shared by the rows, so the play image is rescaled once and
        // not for each row.
        static const RowImages images;
        return images;
    }

    /** Carries the player's events to the record whose preview plays, as its player state. */
    class RecordFollower : public AudioPlayManager::Listener
    {
    public:
        static RecordFollower& get()
        {
            static RecordFollower follower;
            return follower;
        }

        void follow (KVMediaLibFile* newRecord)
        {
            // The player plays one preview at a time, so the record followed before goes back to
            // stopped. When the same record is played again it is left alone, which keeps the
            // rendering state that prelisten() has just set.
            if (record != nullptr && record != newRecord)
                record->setPlayerState (SoundsPlayerState::stopped);
            record = newRecord;
            AudioPlayManager::getInstance()->addListner (this);
        }

        void played() override      { set (SoundsPlayerState::playing); }
        void paused() override      { set (SoundsPlayerState::paused); }
        void stopped() override     { set (SoundsPlayerState::stopped); }

    private:
        void set (SoundsPlayerState state)
        {
            if (record != nullptr)
                record->setPlayerState (state);
        }

    public:
        KVMediaLibFile* record = nullptr;
    };
}

void PlayerItem::stopFollowingRecords()
{
    // Later player events then find no record and change nothing. The follower itself stays
    // registered with the player.
    RecordFollower::get().record = nullptr;
}

PlayerItem::PlayerItem (const juce::String& rowName)
    : juce::Component (rowName), playButton (rowName + "_play_button")
{
    const auto& images = rowImages();
    // The image grows more opaque from normal (0.8) through hover (0.9) to pressed (1.0).
    playButton.setImages (false, true, true, images.play, 0.8f, juce::Colours::transparentBlack, images.play, 0.9f,
                          juce::Colours::transparentBlack, images.play, 1.0f, juce::Colours::transparentBlack);
    pauseButton.setImages (false, true, true, images.pause, 1.0f, juce::Colours::transparentBlack, images.pause, 1.0f,
                           juce::Colours::black.withAlpha (0.07f), images.pause, 1.0f, juce::Colours::black.withAlpha (0.2f));

    // Added without being made visible: a row shows no control until updatePlayerButtonState() has
    // seen its record.
    for (auto* child : std::initializer_list<juce::Component*> { &playButton, &pauseButton, &indicator })
        addChildComponent (child);
    indicator.setVisible (false);
    playButton.addListener (this);
    pauseButton.addListener (this);
}

PlayerItem::~PlayerItem() = default;

bool PlayerItem::isInPresetList() const
{
    // Looks through all ancestors, as the list need not be the direct parent. A row outside such a
    // list does not start previews.
    for (auto* parent = getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (parent->getName() == "PresetList")
            return true;
    return false;
}

juce::String PlayerItem::mediaAddress (int mediaId)
{
    return juce::String (PluginWeb::URL_BASE()) + "/media/" + juce::String (mediaId);
}

void PlayerItem::prelisten (PresetFile* record)
{
    if (record == nullptr)
        return;

    // Refreshed first, because the check below depends on it.
    record->updatePlayable();
    if (! record->isPlayable() || ! isInPresetList())
        return;

    int mediaId = record->getID();
    auto file = record->GetItemAsFile (false);
    // A ".sound" item is heard through its separate preview file, if it has a preview id or a
    // local preview. With preview id 7 and no local file, the id below becomes 7 and the address
    // ends in "/media/7". Other items play their own file under their own id.
    if (file.getFileExtension().equalsIgnoreCase (".sound")
        && (record->getPreviewFileId() >= 1 || record->getPreviewFile().existsAsFile()))
    {
        file = record->getPreviewFile();
        mediaId = record->getPreviewFileId();
    }

    KVPrelistenEntity::KVPrelistenEntityPredplayingAction* action = nullptr;
    // Only a file missing on disk gets an action with a network address; for a local file it stays
    // null.
    if (! file.existsAsFile())
        action = new KVPrelistenEntity::KVPrelistenEntityPredplayingAction { mediaAddress (mediaId), "name", "url" };

    CEditedPrelistenEntity entity (record->GetItemAsFile (false).getFileName(), "not_empty_string_for_media_lib" + juce::String (mediaId),
                                   file.getFullPathName(), record->getPreviewHash(), action, nullptr);

    auto* player = AudioPlayManager::getInstance();
    // A paused record is resumed where it stands, without loading again. Its state changes when
    // the player's played event arrives.
    if (record->getPlayerState() == paused)
    {
        player->resume();
        return;
    }

    // Set before play(), so the row can show the indicator while the preview loads; the player's
    // events replace it later.
    record->setPlayerState (rendering);
    player->play (entity);
    RecordFollower::get().follow (record);
}

void PlayerItem::updatePlayerButtonState (PresetFile* record)
{
    if (record == nullptr)
        return;

    const auto state = record->getPlayerState();
    // A record that cannot be played leaves the controls as they are, unless it is already
    // rendering.
    if (! record->isPlayable() && state != rendering)
        return;

    // Each branch also checks that its control is still hidden, so repeated calls in the same
    // state do nothing.
    if (state == rendering && ! indicator.isVisible())
    {
        playButton.setVisible (false);
        pauseButton.setVisible (false);
        indicator.setVisible (true);
    }
    else if (state == playing && ! pauseButton.isVisible())
    {
        playButton.setVisible (false);
        indicator.setVisible (false);
        pauseButton.setVisible (true);
    }
    else if ((state == paused || state == stopped) && ! playButton.isVisible())
    {
        pauseButton.setVisible (false);
        indicator.setVisible (false);
        playButton.setVisible (record->isPlayable());
    }
}
