/*
 * Draws one row of the sound-library tree and turns mouse, keyboard and drop input into calls on
 * that row. The constructor builds the child controls from the row's state, resized() derives the
 * x positions from the row's depth, and paint() reads the row and its node afresh and draws at
 * those stored positions, so a layout has to come before a useful paint. Ticks, previews, title
 * edits and dropped files go out to the row, the library service or the player. Their outcome
 * shows when a later paint reads the row again. The hover flag lives in the row, and a change of
 * it causes a new layout and repaint.
 */
#include "client/ui/library/rows/SoundsTreeViewItemComponent.h"

#include "client/library/AudioPlayManager.h"
#include "client/library/MediaLibManager.h"
#include "client/model/IUserDataManager.h"
#include "client/model/IUtilsManager.h"
#include "client/model/records/KVSoftware.h"
#include "client/model/records/KVUser.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/Web.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/library/rows/SoundLibraryImages.h"
#include "client/ui/library/rows/SoundsTreeDragState.h"

#include "platform/KVPathNames.h"

using Kind = SoundLibraryImages::Kind;

const juce::Colour SoundsTreeViewItem::SoundsTreeViewItemComponent::COLOUR_TEXT_FILE_EXISTS (59, 155, 200);
const juce::Colour SoundsTreeViewItem::SoundsTreeViewItemComponent::COLOUR_TEXT_FILE_NOT_EXISTS (187, 187, 187);

namespace
{
    const juce::Colour COLOUR_TEXT (187, 187, 187);

    // One look shared by the title labels of all rows. Being a function-local static, it is built
    // on first use and outlives the rows that point at it.
    juce::LookAndFeel_V3& titleLook()
    {
        static juce::LookAndFeel_V3 laf;
        return laf;
    }

    // Null when there is no manager or when it is of another type, so callers have to test the
    // result.
    MediaLibManager* libraryService()
    {
        return dynamic_cast<MediaLibManager*> (IMediaLibManager::GetManager());
    }

    // Also answers false for a title-only row and while there is no service. The drag query and
    // the drop both ask here, so a row doesn't invite files it would then refuse.
    bool mayChange (KVMediaLibFile* node)
    {
        auto* service = libraryService();
        return node != nullptr && service != nullptr && service->checkCreatorFilePermissions (node);
    }

    juce::Image fallbackIcon (Kind kind, bool reduced)
    {
        // Two slots per kind: kind value 3 uses key 6 for the 15 px icon and key 7 for the 20 px
        // one. The map has no lock, so calls have to stay on one thread.
        static std::map<int, juce::Image> cache;
        auto& image = cache[(int) kind * 2 + (reduced ? 1 : 0)];
        // An invalid image is not kept as a final answer: the next call for the same key tries to
        // load it again.
        if (! image.isValid())
            image = SoundLibraryImages::scaledToHeight (SoundLibraryImages::get (kind), reduced ? 20 : 15);
        return image;
    }
}

//==============================================================================
SoundsRatingItem::SoundsRatingItem (KVMediaLibFile* item, const juce::Image& active, const juce::Image& inactive, int initialRating)
    : KVRatingComponent (nullptr, active, inactive, initialRating), node (item)
{
}

// Returns true whether or not a service was there to take the rating.
bool SoundsRatingItem::applyRating (int newRating, void*)
{
    if (auto* service = IMediaLibManager::GetManager())
    {
        double value = newRating;
        service->rateItem (node, value);
    }
    return true;
}

//==============================================================================
SoundsTreeViewItem::SoundsTreeViewItemComponent::SoundsTreeViewItemComponent (SoundsTreeViewItem& owner)
    : juce::Component (owner.getName()),
      row (owner),
      titleLabel (owner.getName() + "_title_label", owner.getName()),
      playButton (owner.getName() + "_play_button"),
      previewSpinner (owner.isReducedVersionEnabled() ? owner.getItemHeight() - 24 : 0,
                      owner.isReducedVersionEnabled() ? owner.getItemHeight() - 24 : 0),
      syncSpinner (SoundLibraryImages::get (Kind::sync).getHeight(), SoundLibraryImages::get (Kind::sync).getHeight(),
                   SoundLibraryImages::get (Kind::sync))
{
    // Added before the other controls, so it lies behind them and they get their own clicks; its
    // mouse events are passed on to this component.
    addAndMakeVisible (eventOverlay);
    eventOverlay.addMouseListener (this, false);
    setWantsKeyboardFocus (true);

    favIcon = SoundLibraryImages::get (Kind::favourite);
    sharedIcon = SoundLibraryImages::get (Kind::sharedMark);
    cloudIcon = SoundLibraryImages::get (Kind::cloud);
    syncIcon = SoundLibraryImages::get (Kind::sync);

    auto* node = row.getFile();
    if (node != nullptr && node->getOwnerID() != 0)
        ownerThumbnail = node->getUser();

    titleLabel.setLookAndFeel (&titleLook());
    titleLabel.setColour (juce::Label::textColourId, COLOUR_TEXT);
    titleLabel.setFont (juce::Font (12.0f, juce::Font::plain));
    titleLabel.setInterceptsMouseClicks (true, true);
    titleLabel.addListener (this);
    titleLabel.addMouseListener (this, true);
    addAndMakeVisible (titleLabel);

    const auto playImage = SoundLibraryImages::get (Kind::play);
    playButton.setImages (false, true, true,
                          playImage, 0.8f, juce::Colours::transparentBlack,
                          playImage, 0.9f, juce::Colours::transparentBlack,
                          playImage, 1.0f, juce::Colours::transparentBlack);
    addAndMakeVisible (playButton);
    playButton.addListener (this);

    const auto pauseImage = SoundLibraryImages::get (Kind::pause);
    pauseButton.setImages (false, true, true,
                           pauseImage, 1.0f, juce::Colours::transparentBlack,
                           pauseImage, 1.0f, juce::Colours::black.withAlpha (0.07f),
                           pauseImage, 1.0f, juce::Colours::black.withAlpha (0.2f));
    addChildComponent (pauseButton);
    pauseButton.addListener (this);

    // Both spinners start hidden: paint() shows the preview one through updatePlayerButtonState()
    // and the transfer one from the node's file state.
    addChildComponent (previewSpinner);
    addChildComponent (syncSpinner);

    // The row owns the tick and the box only mirrors it, so setting the box must not notify: a
    // notification would arrive in buttonClicked() as if the user had clicked.
    tickBox.setToggleState (row.getIsChecked(), juce::dontSendNotification);
    tickBox.addListener (this);
    addAndMakeVisible (tickBox);

    // A new folder opens its editor at once. The layout runs first so that the title has its x
    // position; the component may still have no size here, which is why resized() keeps the
    // label's width from going negative.
    if (row.isNewFolderRow())
    {
        resized();
        titleLabel.setEditable (true, false, false);
        titleLabel.showEditor();
    }

    // Only a node with a positive ID gets stars. They stay hidden until updateHover() shows them.
    if (node != nullptr && node->getID() > 0)
    {
        auto* utils = IUtilsManager::getManager();
        ratingItem = std::make_unique<SoundsRatingItem> (node, utils->GetActiveStarImage(), utils->GetInactiveStarImage(),
                                                         (int) node->getRating());
        addChildComponent (ratingItem.get());
    }

    // Decides for rows that cannot be played: updatePlayerButtonState() returns early for those
    // and leaves the button as it is set here.
    playButton.setVisible (node != nullptr && node->isPlayable());
    // resized() takes the icon's height from this stored image and paint() draws it, so neither
    // looks the icon up again.
    itemIcon = getItemIcon();
    // Listening to itself with nested children included brings in the enter, exit and drag events
    // of the buttons and stars, which hover tracking needs.
    addMouseListener (this, true);
}

SoundsTreeViewItem::SoundsTreeViewItemComponent::~SoundsTreeViewItemComponent()
{
    // The row keeps a bare pointer to this component and has to drop it before the component is
    // gone.
    row.componentDeleted (this);
    titleLabel.removeListener (this);
    titleLabel.setLookAndFeel (nullptr);
    removeMouseListener (this);
}

//==============================================================================
void SoundsTreeViewItem::SoundsTreeViewItemComponent::setEditable (bool editable)
{
    // Edits on a single click, not on a double click; losing the focus keeps the typed text
    // instead of discarding it.
    titleLabel.setEditable (editable, false, false);
}

void SoundsTreeViewItem::SoundsTreeViewItemComponent::showEditor()
{
    titleLabel.showEditor();
}

// Short titles are measured in a larger font than the label's 12 px, which gives them a wider grab
// area: "Kick" (4 characters) is measured at 16 px, "Snare 01" (8) at 14 px, and longer ones at
// the label's own size.
int SoundsTreeViewItem::SoundsTreeViewItemComponent::getTitleRightX()
{
    auto font = titleLabel.getLookAndFeel().getLabelFont (titleLabel);
    const auto text = titleLabel.getText();
    if (text.length() <= 5)
        font.setHeight (16.0f);
    else if (text.length() <= 8)
        font.setHeight (14.0f);
    // From the laid-out title position: the label itself is placed only when the row paints,
    // and a click may come first.
    return titleX + (int) (font.getStringWidthFloat (text) + 0.5f);
}

bool SoundsTreeViewItem::SoundsTreeViewItemComponent::testMouseEvent (const juce::MouseEvent& e)
{
    // The event may come from a child with its own coordinates, so it is converted before the
    // comparison.
    const auto pos = e.getEventRelativeTo (this).getPosition();
    return tickBox.getBounds().contains (pos);
}

// Tries in order: folder image, the thumbnail of the software registered for the extension, then a
// built-in icon. The order matters for the last step, since a playable node gets the wave icon
// whatever its extension.
juce::Image SoundsTreeViewItem::SoundsTreeViewItemComponent::getItemIcon()
{
    if (row.mightContainSubItems())
        return row.isOpen() ? row.getOpenedFolderImage() : row.getClosedFolderImage();

    const bool reduced = row.isReducedVersionEnabled();
    // The leading slash makes the title an absolute path, which juce::File expects. "kick.wav"
    // gives ".wav" and the wildcard "*.wav"; a title without a dot gives just "*".
    const auto ext = juce::File ("/" + row.getName()).getFileExtension();
    auto& software = KVSoftware::getSoftwareById (KVSoftware::getIdByWildCard ("*" + ext));
    juce::Image icon = reduced ? SoundLibraryImages::scaledToHeight (software.getThumbnail(), 20) : software.getThumbnail15();
    if (icon.isValid())
        return icon;

    auto* node = row.getFile();
    if (node != nullptr && node->isPlayable())
        return fallbackIcon (Kind::wave, reduced);
    if (ext.equalsIgnoreCase (".mid"))
        return fallbackIcon (Kind::midi, reduced);
    if (ext.equalsIgnoreCase (".zip") || ext.equalsIgnoreCase (".rar") || ext.equalsIgnoreCase (".7zip"))
        return fallbackIcon (Kind::archive, reduced);
    return fallbackIcon (Kind::melody, reduced);
}

//==============================================================================
void SoundsTreeViewItem::SoundsTreeViewItemComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    auto* view = row.getOwnerView();
    const bool reduced = row.isReducedVersionEnabled();

    // A flat view shows rows without indentation, so depth counts as 0 there wherever the row
    // really sits.
    depth = view != nullptr && view->isFlatMode() ? 0 : row.getParentsDepth (false);
    iconColumnWidth = reduced ? 20 : row.getFolderIconWidth();
    iconHeight = itemIcon.getHeight();
    // Set from scratch on each call, so the additions further down do not pile up over repeated
    // layouts. In a reduced row at depth 2 the column is 20 wide: iconX = 2 * 32 + 8 = 72 and
    // titleX = 3 * 32 - 2 = 94, which puts the title 2 px after the icon.
    iconX = depth * (iconColumnWidth + 12) + 8;
    titleX = (depth + 1) * (iconColumnWidth + 12) - 2;

    eventOverlay.setBounds (getLocalBounds());
    tickBox.setBounds (w - 24, (h - 16) / 2, 16, 16);

    // The preview control is a centred square: 32 - 16 = 16 px in a normal row, 44 - 24 = 20 px in
    // a reduced one.
    const int m = reduced ? 24 : 16;
    const int s = h - m;
    playButton.setBounds (iconX - 3, m / 2, s, s);
    pauseButton.setBounds (playButton.getBounds());
    previewSpinner.setBounds (playButton.getBounds());
    // Reduced rows keep the control at the left edge at any depth, and the icon and title are
    // pushed right of it below.
    if (reduced)
        for (juce::Component* c : { (juce::Component*) &playButton, (juce::Component*) &pauseButton, (juce::Component*) &previewSpinner })
            c->setTopLeftPosition (5, c->getY());

    if (ratingItem != nullptr)
    {
        // Placed relative to the tick box, so the tick box has to be laid out first. In a normal
        // row the stars end at (w - 24) - 16 - 16 = w - 56.
        ratingItem->setSize (ratingItem->getWidth(), 24);
        ratingItem->setTopRightPosition (tickBox.getX() - 16 - s, h / 2 - 12);
    }

    if (reduced)
    {
        // Needs the button's final position. With x = 5 and a width of 20 its right edge is 25, so
        // the depth 2 example moves to iconX = 97 and titleX = 119.
        iconX += playButton.getRight();
        titleX += playButton.getRight();
        iconDrawX = iconX;
    }
    else
    {
        iconDrawX = iconX;
        // In a normal row only files make room for the preview control: their icon moves right by
        // 16 + 5 = 21 px. The room is kept even when the file cannot be played.
        if (! row.isFolder())
        {
            iconDrawX += playButton.getWidth() + 5;
            titleX += playButton.getWidth();
        }
    }

    syncSpinner.setTopLeftPosition (tickBox.getX() - 8 - syncIcon.getWidth(), (h - syncIcon.getHeight()) / 2);
    titleLabel.setBounds (titleX, 0, juce::jmax (0, w - titleX), h);
}

void SoundsTreeViewItem::SoundsTreeViewItemComponent::updatePlayerButtonState()
{
    auto* node = row.getFile();
    if (node == nullptr || ! node->isPlayable())
        return;

    // One of the three controls shows; nothing changes while the right one shows already.
    juce::Component* wanted = nullptr;
    switch (row.getPlayerState())
    {
        case SoundsPlayerState::playing:  wanted = &pauseButton; break;
        case SoundsPlayerState::paused:
        case SoundsPlayerState::stopped:  wanted = &playButton; break;
        case SoundsPlayerState::starting: wanted = &previewSpinner; break;
        default:                          return;
    }

    // Relies on at most one control being visible: if the wanted one shows, the other two are not
    // checked.
    if (wanted->isVisible())
        return;
    for (juce::Component* control : { (juce::Component*) &playButton, (juce::Component*) &pauseButton, (juce::Component*) &previewSpinner })
        control->setVisible (control == wanted);
}

void SoundsTreeViewItem::SoundsTreeViewItemComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // Runs before the children are drawn, so the control matches the player state on this paint.
    // It also brings the play button back after buttonClicked() hid it, if the preview is stopped
    // or paused.
    updatePlayerButtonState();

    g.fillAll (row.isSelected() ? KVAppColours::SoundLibSelectedItemBackgroundColour : KVAppColours::SoundLibItemBackgroundColour);

    auto* node = row.getFile();
    if (node != nullptr)
    {
        // Read on each paint, so a file that has been downloaded or removed changes colour without
        // the label being rebuilt.
        titleLabel.setColour (juce::Label::textColourId, node->isLocal() ? COLOUR_TEXT_FILE_EXISTS : COLOUR_TEXT_FILE_NOT_EXISTS);
        faved = node->isFaved();
        auto* self = IUserDataManager::getManager() != nullptr ? IUserDataManager::getManager()->GetSelf() : nullptr;
        sharedByMe = self != nullptr && node->getOwnerID() == self->GetId() && node->isShared();
        // Owner ID 0 means that there is no owner to show. Paths containing "Factory" (case
        // matters) hide the owner as well.
        showOwner = node->getPath().contains ("Factory") ? false : node->getOwnerID() != 0;
    }
    else
    {
        faved = sharedByMe = showOwner = false;
    }

    // Picks up ticks made elsewhere, such as through a parent row, again without notifying, since
    // that would call setChecked() from within a paint.
    tickBox.setToggleState (row.getIsChecked(), juce::dontSendNotification);

    g.setColour (KVAppColours::SoundLibSeparatorLine);
    g.drawHorizontalLine (h - 1, 0.0f, (float) w);

    titleLabel.setBounds (titleX, 0, w - titleX, h);

    g.setColour (COLOUR_TEXT);
    // Source and target have the same size, so the icon is drawn unscaled; one wider than the
    // column is cut on the right.
    if (itemIcon.isValid())
        g.drawImage (itemIcon, iconDrawX, (int) (h * 0.5 - iconHeight * 0.5), iconColumnWidth, iconHeight,
                     0, 0, iconColumnWidth, iconHeight);

    // The transfer mark: in the cloud, only here, or on its way.
    bool spin = false;
    cloudShown = false;
    // A row without a node is a placeholder and spins. Idle shows the cloud, offline shows
    // nothing, and any other state counts as a transfer and spins.
    if (node == nullptr)
        spin = true;
    else if (node->getFileState() == KVMediaLibFile::idle)
        cloudShown = true;
    else if (node->getFileState() != KVMediaLibFile::offline)
        spin = true;

    if (spin != syncSpinner.isVisible())
        syncSpinner.setVisible (spin);
    if (cloudShown)
        g.drawImageAt (cloudIcon, tickBox.getX() - cloudIcon.getWidth() - 8, (int) (h * 0.5 - cloudIcon.getHeight() * 0.5));

    g.setColour (KVAppColours::SoundLibLinesColour);
    if (row.isFolder())
    {
        // Starts the line that leads down to the sub-rows at the icon's lower edge: with h = 32
        // and a 15 px icon it runs from 23.5 to 32.
        if (row.isOpen() && row.getNumSubItems() > 0)
            g.drawVerticalLine (iconColumnWidth / 2 + iconX, (float) ((h + iconHeight) * 0.5), (float) h);
        // Folders at depth 0 have no parent line to join, so they get no connector.
        if (depth > 0)
            paintSecondaryItem (g, h);
    }
    else
    {
        paintSecondaryItem (g, h);
    }

    // Everything below is hover-only, so nothing that should always show may be drawn after this
    // return.
    if (! row.hovered)
        return;

    const auto font = titleLabel.getFont();
    const int y = h / 2 - (int) (font.getHeight() * 0.5f);
    const int t = tickBox.getX();
    g.setColour (COLOUR_TEXT);
    // Sits 8 px left of the shared mark's place. That place stays reserved when the mark is not
    // drawn, so the heart does not shift between rows.
    if (faved)
        g.drawImageAt (favIcon, t - 117 - favIcon.getWidth() - sharedIcon.getWidth(), y);
    if (sharedByMe)
        g.drawImageAt (sharedIcon, t - 109 - sharedIcon.getWidth(), y);

    if (showOwner && node != nullptr)
    {
        auto* owner = node->getUser();
        // A reduced row leaves out the owner when it is the signed-in user.
        if (owner == nullptr || (row.isReducedVersionEnabled() && juce::String (owner->GetUserNik()) == juce::String (Api::username())))
            return;

        // Anchor for the owner block, laid out left to right without gaps: avatar from u - 139 to
        // u - 115, " by " up to u - 90, the nickname up to u - 20.
        const int u = t - 109 - favIcon.getWidth() - sharedIcon.getWidth();
        juce::Image avatar = owner->getThumbnailURL().isNotEmpty() ? owner->getThumbnail()
                                                                   : IUserDataManager::getManager()->getDefaulfUserImage();
        // The avatar is used as the fill of a circle, which crops it round. Its translation has to
        // equal the ellipse's origin, or the picture would be offset inside the circle. Without a
        // valid image the circle is a plain disc.
        if (avatar.isValid())
            g.setFillType (juce::FillType (avatar.rescaled (24, 24), juce::AffineTransform::translation ((float) (u - 139), 4.0f)));
        else
            g.setColour (KVAppColours::HeaderBarUserAvaBackground);
        g.fillEllipse ((float) (u - 139), 4.0f, 24.0f, 24.0f);

        juce::Font ownerFont (13.0f);
        if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&getLookAndFeel()))
            ownerFont = look->getFont();
        g.setColour (KVAppColours::FramesCommentLabelTextColour);
        g.setFont (ownerFont);
        g.drawText (" by ", u - 115, 0, 25, h, juce::Justification::centredRight);
        g.setColour (KVAppColours::FramesDescriptionLabelsTextColour);
        g.setFont (ownerFont.boldened());
        g.drawText (juce::String (owner->GetUserNik()), u - 90, 0, 70, h, juce::Justification::centredLeft);
    }
}

// Draws the tree lines that join the row to its parent and carry its ancestors' lines through it.
// With a folder icon 18 wide and depth 2, x0 = 30 * 2 - 9 = 51: the connector runs from 46 to 58
// with a dot at 55, and the row's own vertical line is at 46.
void SoundsTreeViewItem::SoundsTreeViewItemComponent::paintSecondaryItem (juce::Graphics& g, int h)
{
    auto* view = row.getOwnerView();
    const int d = view != nullptr && view->isFlatMode() ? 0 : row.getParentsDepth (false);
    const int c = row.getFolderIconWidth();
    const int x0 = (c + 12) * d - c / 2;

    g.drawHorizontalLine (h / 2, (float) (x0 - 5), (float) (x0 + 7));
    g.fillEllipse ((float) (x0 + 4), (float) (h / 2 - 2), 5.0f, 5.0f);

    // One indentation step (c + 12) left of the row's own line: 16 in the example above. The loop
    // goes one step further left per ancestor, and the limit d keeps it from running in a flat
    // view.
    int x = (c + 12) * (d - 1) - c / 2 - 5;
    int count = 0;
    for (auto* ancestor = row.getParentItem(); ancestor != nullptr && count < d; ancestor = ancestor->getParentItem(), ++count)
    {
        // An ancestor with later siblings needs its line to continue past this row; after a last
        // sibling the column stays empty.
        if (! ancestor->isLastInParent (ancestor))
            g.drawVerticalLine (x, 0.0f, (float) h);
        x -= c + 12;
    }

    // For the last sibling the line stops at the connector, forming a corner; otherwise it runs on
    // to the next row.
    g.drawVerticalLine (x0 - 5, 0.0f, row.isLastInParent (&row) ? (float) (h / 2) : (float) h);
}

//==============================================================================
void SoundsTreeViewItem::SoundsTreeViewItemComponent::updateHover (bool over)
{
    // Acts only when the state changes, so repeated events do not cause new layouts. Reduced rows
    // never start hovering here, but the branch that ends it has no such test, so a row reduced
    // while hovered can still be reset.
    if (over && ! row.hovered && ! row.isReducedVersionEnabled())
    {
        row.hovered = true;
        if (ratingItem != nullptr)
            ratingItem->setVisible (true);
        resized();
        repaint();
    }
    else if (! over && row.hovered)
    {
        row.hovered = false;
        if (ratingItem != nullptr)
            ratingItem->setVisible (false);
        resized();
        repaint();
    }
}

void SoundsTreeViewItem::SoundsTreeViewItemComponent::mouseEnter (const juce::MouseEvent&)
{
    // Enter and exit ask the same question instead of trusting the event, because moving onto a
    // child also sends an exit. The mouse counts as inside over any child, and during a star drag
    // even outside the row.
    updateHover ((ratingItem != nullptr && ratingItem->isDragging()) || isMouseOver (true));
}

void SoundsTreeViewItem::SoundsTreeViewItemComponent::mouseExit (const juce::MouseEvent&)
{
    updateHover ((ratingItem != nullptr && ratingItem->isDragging()) || isMouseOver (true));
}

void SoundsTreeViewItem::SoundsTreeViewItemComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* view = row.getOwnerView())
        e.eventComponent->setMouseCursor (view->getMouseCursor());

    // Measured in the parent's coordinates where there is a parent, so the distance does not
    // depend on this component staying in place. It takes 10 px to count as a drag: 6 across and 8
    // down is just enough.
    const auto relative = e.getEventRelativeTo (getParentComponent() != nullptr ? getParentComponent() : this);
    if ((int) relative.getMouseDownPosition().getDistanceFrom (relative.getPosition()) >= 10
        && e.getEventRelativeTo (this).x < getTitleRightX())
        updateHover ((ratingItem != nullptr && ratingItem->isDragging()) || isMouseOver (true));
}

void SoundsTreeViewItem::SoundsTreeViewItemComponent::mouseUp (const juce::MouseEvent& e)
{
    // Undoes the cursor that mouseDrag() set on the same component, since the component pressed
    // also receives the release.
    e.eventComponent->setMouseCursor (juce::MouseCursor::NormalCursor);
}

//==============================================================================
void SoundsTreeViewItem::SoundsTreeViewItemComponent::buttonClicked (juce::Button* button)
{
    if (button == &tickBox)
    {
        // The box has already toggled itself when this arrives, so its state is the new value to
        // pass on.
        row.setChecked (tickBox.getToggleState());
        row.treeHasChanged();
    }
    else if (button == &playButton)
    {
        row.prelisten();
        // Hidden at once as feedback for the click; the next paint picks the control that fits the
        // row's player state.
        playButton.setVisible (false);
    }
    else if (button == &pauseButton)
    {
        // The pause button is not touched here: it gives way once the row's player state says that
        // playback has paused.
        AudioPlayManager::getInstance()->pause();
    }
}

bool SoundsTreeViewItem::SoundsTreeViewItemComponent::createNewFolder (const juce::String& name)
{
    auto* parent = row.getParentItem();
    // A parent without a node has no directory to create the folder in.
    if (parent == nullptr || parent->getFile() == nullptr)
        return false;

    // The name becomes a folder inside the parent's folder: one name, nothing that leads out.
    const auto folder = parent->getFile()->GetItemAsFile (false);
    const auto target = childOf (folder, name);
    if (target == juce::File())
        return false;

    // The title is set before the folder is added because updateSubTree() finds the placeholder
    // for a new node by its name.
    row.setTitle (name);
    target.createDirectory();
    // No placeholder is asked for, as this row already stands for the new folder.
    parent->addFiles (juce::StringArray (target.getFullPathName()), false, true, 0);
    // Cleared only after success: while the mark is set, an edit of the title means "create",
    // afterwards it means "rename".
    row.clearNewFolderMark();
    return true;
}

void SoundsTreeViewItem::SoundsTreeViewItemComponent::labelTextChanged (juce::Label* label)
{
    if (label != &titleLabel)
        return;

    const auto text = titleLabel.getText();
    if (row.isNewFolderRow())
    {
        // Click editing is switched off first; the two failure branches switch it on again and
        // reopen the editor, so the user stays in the naming step until a name is accepted.
        titleLabel.setEditable (false, false, false);
        if (text.isEmpty())
        {
            KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Folder name missing", "Please give a name to folder");
            // Without notification, otherwise resetting the text would enter this method again and
            // take "New Folder" as the user's choice.
            titleLabel.setText ("New Folder", juce::dontSendNotification);
            titleLabel.setEditable (true, false, false);
            titleLabel.showEditor();
            return;
        }

        if (! createNewFolder (text))
        {
            KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Wrong folder name",
                                                 "A folder name cannot hold \"/\" or be \"..\"");
            titleLabel.setText ("New Folder", juce::dontSendNotification);
            titleLabel.setEditable (true, false, false);
            titleLabel.showEditor();
        }
        return;
    }

    // The row takes the new title at once while the service renames in the background. A row
    // without a node changes only its title.
    row.setTitle (text);
    if (auto* service = libraryService(); service != nullptr && row.getFile() != nullptr)
        service->renameMediaLibFileAsync (row.getFile(), text);
}

//==============================================================================
bool SoundsTreeViewItem::SoundsTreeViewItemComponent::isInterestedInFileDrag (const juce::StringArray&)
{
    auto* node = row.getFile();
    if (node == nullptr)
        return false;

    // A file row accepts files on behalf of its folder, so it needs a parent bound to a node. A
    // row without a parent row has nothing to pass them to and must be a folder itself. The
    // permission asked for is that of the row's own node in both cases.
    if (auto* parent = row.getParentItem())
    {
        if (parent->getFile() == nullptr)
            return false;
        return (node->isFolder() || parent->getFile()->isFolder()) && mayChange (node);
    }
    return node->isFolder() && mayChange (node);
}

void SoundsTreeViewItem::SoundsTreeViewItemComponent::fileDragEnter (const juce::StringArray&, int, int)
{
    // The selection serves as the drop highlight: entering selects this row alone, leaving
    // deselects it.
    row.setSelected (true, true, juce::sendNotification);
}

void SoundsTreeViewItem::SoundsTreeViewItemComponent::fileDragExit (const juce::StringArray&)
{
    row.setSelected (false, true, juce::sendNotification);
}

void SoundsTreeViewItem::SoundsTreeViewItemComponent::filesDropped (const juce::StringArray& files, int, int)
{
    // While the view's parent component reports an external drag, the drop is ignored and nothing
    // is added.
    if (auto* view = row.getOwnerView())
        if (auto* state = dynamic_cast<SoundsTreeDragState*> (view->getParentComponent()))
            if (state->isExternalDrag())
                return;

    auto* node = row.getFile();
    if (node == nullptr || ! mayChange (node))
        return;

    // A drop on a file goes into the folder that holds it. The new rows start as placeholders and
    // go in at index 0, the top of the target.
    SoundsTreeViewItem* target = node->isFolder() ? &row : row.getParentItem();
    if (target != nullptr)
        target->addFiles (files, false, false, 0);
}
