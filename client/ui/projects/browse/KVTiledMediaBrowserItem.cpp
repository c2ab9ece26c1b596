/*
 * Draws one project as a tile with cover, caption, program icon and author line, and turns clicks
 * into actions. setProject() supplies the data and hides the buttons that do not apply; paint()
 * then asks the project and its owner for their pictures on each run, so late pictures appear with
 * a later paint. A click on the cover goes to the listeners, the play button starts the preview
 * through the shared player, and the comment button opens the project in the owning tab. Listeners
 * are plain pointers that the tile does not own.
 */
#include "client/ui/projects/browse/KVTiledMediaBrowserItem.h"

#include "client/library/AudioPlayManager.h"
#include "client/model/IUserDataManager.h"
#include "client/model/records/KVSoftware.h"
#include "client/model/records/KVUser.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/projects/browse/KVBrowseImages.h"
#include "client/ui/projects/browse/KVTiledMediaBrowserContainer.h"

#include <algorithm>

namespace
{
    const juce::Colour COLOUR_DARK_LAYER = juce::Colours::black.withAlpha (0.25f);

    // The first flag sizes the button to its picture, which is why resized() only sets the
    // positions of the two buttons.
    void setButtonImage (juce::ImageButton& button, const juce::Image& image)
    {
        button.setImages (true, false, true,
                          image, 1.0f, juce::Colours::transparentBlack,
                          image, 1.0f, juce::Colours::black.withAlpha (0.07f),
                          image, 1.0f, juce::Colours::black.withAlpha (0.2f));
    }
}

KVTiledMediaBrowserItem::KVTiledMediaBrowserItem()
{
    cover.addMouseListener (this, false);
    addAndMakeVisible (cover);

    addAndMakeVisible (applicationImage);
    applicationImage.setSize (16, 16);

    setButtonImage (playButton, KVBrowseImages::playRound());
    playButton.addListener (this);
    addAndMakeVisible (playButton);

    setButtonImage (commentButton, KVBrowseImages::comment());
    commentButton.addListener (this);
    addAndMakeVisible (commentButton);

    captionLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    captionLabel.setFont (captionLabel.getFont().boldened().withHeight (captionLabel.getFont().getHeight() + 2.0f));
    captionLabel.setJustificationType (juce::Justification::bottomLeft);
    // The caption lies over the cover, so clicks on it have to fall through for the cover to
    // report them.
    captionLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (captionLabel);

    // Comes last because it triggers resized(), which reads the caption font and the button sizes
    // set above.
    setSize (tileWidth, tileHeight);
}

KVTiledMediaBrowserItem::~KVTiledMediaBrowserItem()
{
    listeners.clear();
    cover.removeMouseListener (this);
    playButton.removeListener (this);
    commentButton.removeListener (this);
}

void KVTiledMediaBrowserItem::setCaption (juce::String text)
{
    // A text of 31 characters or more becomes 27 plus three dots, 30 in all; one of exactly 30
    // stays whole.
    if (text.isEmpty())
        text = "noCaption";
    else if (text.length() > 30)
        text = text.substring (0, 27) + "...";

    captionLabel.setText (text, juce::dontSendNotification);
}

void KVTiledMediaBrowserItem::setProject (std::shared_ptr<KorvanthellProject> newProject)
{
    // A null project is ignored and the tile keeps what it had.
    if (newProject == nullptr)
        return;

    // Only a contributor talks about the project; the list is not fetched for a tile.
    auto* self = IUserDataManager::getManager()->GetSelf();
    const auto& contributors = newProject->getContributors (false);
    const bool contributes = std::any_of (contributors.begin(), contributors.end(),
                                          [self] (const auto& entry) { return entry.first == self; });
    if (! contributes)
        commentButton.setVisible (false);

    project = std::move (newProject);
    owner = project->getOwner();
    refreshApplicationImage();

    if (project->getPrelistenURL().isEmpty())
        playButton.setVisible (false);

    // Needed even at an unchanged size, because the program icon moves when the comment button is
    // hidden.
    resized();
}

void KVTiledMediaBrowserItem::refreshApplicationImage()
{
    if (project == nullptr)
        return;

    // The software list is a locked map that the loader fills: a program it does not know yet
    // simply has no icon until a later paint.
    const auto icon = KVSoftware::getSoftwareById (project->softwareId).getThumbnail();
    if (icon.isValid())
        applicationImage.setImage (icon, juce::RectanglePlacement::centred);
}

void KVTiledMediaBrowserItem::addListener (Listener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void KVTiledMediaBrowserItem::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

// Also called by the container's playNeighbour(), so a click and a step of the player take the
// same path. The index and the stepper are set before play() so that both are in place when the
// preview starts. For the third tile the index is 2, and a step of 1 begins its search at 3.
void KVTiledMediaBrowserItem::notifyPlay()
{
    if (project == nullptr)
        return;

    auto* player = AudioPlayManager::getInstance();
    auto* container = findParentComponentOfClass<KVTiledMediaBrowserContainer>();
    // Stays -1 when the tile has no grid above it or the grid does not list it.
    const int index = container != nullptr ? container->getIndexOf (this) : -1;

    if (index >= 0)
    {
        project->setPlayContext (index, container, nullptr);
        player->setStepper (container);
    }
    else
    {
        // Outside a grid the preview plays alone: nothing to step to.
        project->setPlayContext (-1, nullptr, nullptr);
        player->setStepper (nullptr);
    }

    player->play (*project);
}

void KVTiledMediaBrowserItem::buttonClicked (juce::Button* button)
{
    if (button == &playButton)
    {
        notifyPlay();
    }
    else if (button == &commentButton)
    {
        if (owningTab != nullptr && project != nullptr)
            owningTab->openWorckspace (*project);
    }
}

void KVTiledMediaBrowserItem::mouseDown (const juce::MouseEvent& e)
{
    // The tile hears its own mouse events as well as the cover's; only a press on the cover
    // counts, not one on the author line below it.
    if (e.originalComponent != &cover && e.eventComponent != &cover)
        return;

    // A listener may remove itself (or others) while it is told.
    const auto toTell = listeners;
    juce::Component::SafePointer<KVTiledMediaBrowserItem> self (this);
    for (auto* listener : toTell)
    {
        // A listener may also delete the tile, which turns this pointer null; the check has to
        // come before the member list is touched again.
        if (self == nullptr)
            return;
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->showAudioInfo (this);
    }
}

void KVTiledMediaBrowserItem::resized()
{
    const int w = getWidth();

    cover.setBounds (0, 0, w, w);
    applicationImage.setBounds (w - 22, w - 47, 16, 16);
    playButton.setTopLeftPosition (5, 5);
    // Placed before the caption and the icon, which both take their bounds from this button. At a
    // width of 145 it covers 122 to 138, so the caption, starting at 5 and 112 wide, ends 5 pixels
    // before it.
    commentButton.setTopRightPosition (w - 7, w - 21);

    const int b = (int) (captionLabel.getFont().getHeight() * 2.3f);
    captionLabel.setBounds (5, w - b - 5, commentButton.getX() - 10, b);

    // The hidden button keeps its bounds, so the icon can move down into its corner.
    if (! commentButton.isVisible())
        applicationImage.setBounds (commentButton.getBounds());
}

void KVTiledMediaBrowserItem::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const auto coverArea = cover.getBounds().toFloat();

    auto picture = project != nullptr ? project->getThumbnail() : juce::Image();
    if (! picture.isValid())
        picture = KVBrowseImages::defaultItemThumbnail();
    g.drawImage (picture, coverArea, juce::RectanglePlacement::stretchToFit);

    // Darkens the cover so that the white caption and buttons stay readable on bright pictures;
    // child components are drawn after this method and are not dimmed.
    g.setColour (COLOUR_DARK_LAYER);
    g.fillRect (coverArea);

    refreshApplicationImage();

    juce::Image avatar = owner != nullptr ? owner->getThumbnail() : juce::Image();
    if (! avatar.isValid())
        avatar = IUserDataManager::getManager()->getDefaulfUserImage();
    // Without an avatar the author line is left out as well.
    if (! avatar.isValid())
        return;

    const int ax = 3, ay = h - 27;
    // Filling an ellipse with the picture crops it to a circle without a clip region. The fill
    // starts at the ellipse's own corner and both are 20 x 20, so exactly one copy of the picture
    // shows.
    g.setTiledImageFill (avatar.rescaled (20, 20, juce::Graphics::mediumResamplingQuality), ax, ay, 1.0f);
    g.fillEllipse ((float) ax, (float) ay, 20.0f, 20.0f);

    const auto font = KVBrowseImages::appFont();
    g.setFont (font);
    g.setColour (juce::Colour (175, 175, 175));
    // The avatar ends at 23, this word takes 23 to 48 and the name gets the rest, cut with an
    // ellipsis if too long. The 34-pixel strip has its middle at h - 17, level with the avatar's
    // centre.
    g.drawText (" by ", 23, h - 34, 25, 34, juce::Justification::centredRight, false);

    g.setFont (font.boldened());
    g.setColour (KVAppColours::FramesDescriptionLabelsTextColour);
    g.drawText (juce::String (owner != nullptr ? owner->GetUserNik() : std::string()), 48, h - 34, w - 48, 34,
                juce::Justification::centredLeft, true);
}
