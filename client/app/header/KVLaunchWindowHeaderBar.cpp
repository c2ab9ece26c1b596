/*
 * Draws and lays out the strip across the top of the launch window and keeps its four parts up to
 * date: user, cloud storage, project count and music programs. The parts pull their data from
 * shared managers; broadcast messages, matched by their text, tell them when to read it again. The
 * header owns the parts, the stop button and the status popup button, but borrows the scanner's
 * ring and the task panel's indicator, which it must hand back without deleting. Positions are
 * worked out from right to left in layOut(), because the width of the storage text decides where
 * the rest goes. Listeners added in a constructor are taken off in the matching destructor,
 * through accessors that allow for a manager that is already gone.
 */
#include "client/app/header/KVLaunchWindowHeaderBar.h"

#include "client/app/KVMainWindows.h"
#include "client/model/IUserDataManager.h"
#include "client/model/UserInfoManager.h"
#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVUser.h"
#include "client/library/ImageCacher.h"
#include "client/net/CommonHelpers.h"
#include "client/projects/IProjectManager.h"
#include "client/projects/ProjectScanner.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVBuiltInImages.h"
#include "client/ui/kit/ProgressBarPanel.h"
#include "client/ui/kit/charts/KVChartPie.h"
#include "client/ui/projects/browse/softwares/KVSoftwareImages.h"
#include "client/ui/projects/browse/softwares/KVSoftwaresPopupComponent.h"
#include "platform/KVUtf8.h"

// The grey serves twice: as the unfilled part of the scanner's ring and as the tint of the
// magnifier on the stop button.
const juce::Colour KVLaunchWindowHeaderBar::PROGRESS_BAR_BACKGROUND ((juce::uint8) 178, (juce::uint8) 178, (juce::uint8) 178);
const juce::Colour KVLaunchWindowHeaderBar::PROGRESS_BAR_FOREGROUND ((juce::uint8) 105, (juce::uint8) 195, (juce::uint8) 233);

namespace
{
    /** The small down arrow behind the menus' words, 10 x 7. */
    juce::Image downArrow()
    {
        // The last argument clears the pixels, so what the triangle does not cover stays
        // transparent.
        juce::Image image (juce::Image::ARGB, 10, 7, true);
        juce::Graphics g (image);
        juce::Path p;
        p.addTriangle (0.5f, 1.0f, 9.5f, 1.0f, 5.0f, 6.5f);
        g.setColour (KVAppColours::StdTextColour);
        g.fillPath (p);
        return image;
    }

    /** Three dots: more programs than icons. */
    juce::Image moreImage()
    {
        juce::Image image (juce::Image::ARGB, 16, 16, true);
        juce::Graphics g (image);
        g.setColour (KVAppColours::StdTextColour);
        // The dots start at x = 1.5, 6.5 and 11.5 and are 3 wide, so the last ends at 14.5, inside
        // the 16-pixel image.
        for (int i = 0; i < 3; ++i)
            g.fillEllipse (1.5f + i * 5.0f, 6.5f, 3.0f, 3.0f);
        return image;
    }

    /** A magnifier, the stop button's face while the pointer is elsewhere. */
    juce::Image searchImage()
    {
        juce::Image image (juce::Image::ARGB, 16, 16, true);
        juce::Graphics g (image);
        // White is only the base: the constructor of the header gives the stop button's normal
        // state an overlay colour that covers these pixels.
        g.setColour (juce::Colours::white);
        g.drawEllipse (2.0f, 2.0f, 8.0f, 8.0f, 1.6f);
        g.drawLine (9.0f, 9.0f, 14.0f, 14.0f, 2.0f);
        return image;
    }

    /** The status popup's button: a small speech bubble with three rows, 20 x 20. */
    juce::Image statusPopupImage()
    {
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        juce::Path bubble;
        bubble.addBubble ({ 2.0f, 5.0f, 16.0f, 13.0f }, { 2.0f, 1.0f, 16.0f, 17.0f }, { 10.0f, 1.0f }, 2.5f, 6.0f);
        g.setColour (KVBarsNotificationComponent::COLOUR_TOP_HEADER_BG);
        g.fillPath (bubble);
        g.setColour (juce::Colours::white);
        // The rows lie at y = 8, 11 and 14, within the bubble's body, which spans y = 5 to 18.
        for (int row = 0; row < 3; ++row)
            g.fillRect (5, 8 + row * 3, 10, 1);
        return image;
    }

    // A component without a look of its own gets its nearest parent's, so the font can change once
    // a part is added to the header. Any look that is not a KVAppLookAndFeel gives the plain
    // 15-point font. Painting and layout both measure with this font and so agree.
    juce::Font lookFont (juce::Component& c)
    {
        if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&c.getLookAndFeel()))
            return look->getFont();
        return juce::Font (15.0f);
    }

    // x is the right end of the words. Half the arrow's width is left as a gap: for words ending
    // at 84 the 10-pixel arrow covers 89 to 99. The image is drawn once, at the first call, and
    // reused.
    void drawArrowAfter (juce::Graphics& g, int x, int centreY)
    {
        static const juce::Image arrow = downArrow();
        g.drawImageAt (arrow, x + arrow.getWidth() / 2, centreY - arrow.getHeight() / 2);
    }

    // The call-out box takes over the content and deletes itself when it is dismissed, so the
    // caller keeps nothing. The area has to match the parent: local coordinates inside the launch
    // window, or screen coordinates when there is none and the box goes straight onto the desktop.
    void launchCallOut (std::unique_ptr<juce::Component> content, juce::Component& pointAt)
    {
        auto* parent = KVMainWindows::launchWindow();
        const auto area = parent != nullptr ? parent->getLocalArea (&pointAt, pointAt.getLocalBounds())
                                            : pointAt.getScreenBounds();
        auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), area, parent);
        box.setArrowSize (10.0f);
    }
}

//==============================================================================
KVHeaderBarProjectsComponent::KVHeaderBarProjectsComponent()
{
    setName ("projectsComponent");
    mouseListenerComponent.setName ("mouseListenerComponent");
    // This child covers the whole component and takes the clicks; listening to it brings them back
    // to mouseUp() with the child as eventComponent.
    mouseListenerComponent.addMouseListener (this, false);
    addAndMakeVisible (mouseListenerComponent);
}

void KVHeaderBarProjectsComponent::setNumProjects (long count)
{
    numProjects = count;
    repaint();
}

// The leading space belongs to the word, so paint() gets the gap after the bold number simply by
// measuring the string. Zero takes the plural.
juce::String KVHeaderBarProjectsComponent::wordFor (long count)
{
    return count == 1 ? " project" : " projects";
}

// A menu closed without a choice reports 0, which ends here like every value but 2. canScanning()
// has to come before triggerScan(), since it lifts the block on scans.
void KVHeaderBarProjectsComponent::menuItemChosen (int item)
{
    if (item != 2)
        return;
    auto* scanner = ProjectScanner::getInstance();
    scanner->canScanning();
    scanner->triggerScan();
}

void KVHeaderBarProjectsComponent::resized()
{
    mouseListenerComponent.setBounds (getLocalBounds());
}

void KVHeaderBarProjectsComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent != &mouseListenerComponent)
        return;

    // The menu returns at once and the choice arrives later. The lambda captures nothing and calls
    // a static method, so it does not depend on this component still existing by then.
    juce::PopupMenu menu;
    menu.addItem (1, "See all");
    menu.addItem (2, "Scan");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [] (int chosen) { menuItemChosen (chosen); });
}

void KVHeaderBarProjectsComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.drawVerticalLine (getWidth() - 1, 0.0f, (float) getHeight());

    const auto plain = lookFont (*this);
    const auto bold = plain.boldened();
    const auto count = juce::String (numProjects);
    const auto word = wordFor (numProjects);
    const int countWidth = bold.getStringWidth (count), wordWidth = plain.getStringWidth (word);
    // Number, word and a 20-pixel allowance for the arrow are centred together. With a width of
    // 118, a number 20 wide and a word 50 wide, x0 is (118 - 20 - 50 - 20) / 2 = 14, the word
    // starts at 34 and ends at 84.
    const int x0 = (getWidth() - countWidth - wordWidth - 2 * 10) / 2;
    const int y = (int) ((getHeight() - plain.getHeight()) / 2);

    g.setColour (KVAppColours::StdTextColour);
    g.setFont (bold);
    g.drawText (count, x0, y, countWidth, (int) plain.getHeight(), juce::Justification::centredLeft);
    g.setFont (plain);
    g.drawText (word, x0 + countWidth, y, wordWidth, (int) plain.getHeight(), juce::Justification::centredLeft);

    if (arrow)
        drawArrowAfter (g, x0 + countWidth + wordWidth, getHeight() / 2);
}

//==============================================================================
KVLaunchWindowHeaderBarUserInfo::KVLaunchWindowHeaderBarUserInfo()
{
    setName ("userInfo");
    userNameLabel.setColour (juce::Label::textColourId, KVAppColours::HeaderBarUserInfoUserLabelTextColour);
    userNameLabel.setFont (userNameLabel.getFont().boldened());
    userNameLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (userNameLabel);

    // Only a UserInfoManager can be listened to here; with another kind of manager the cast gives
    // null and the name is just read once below.
    if (auto* users = dynamic_cast<UserInfoManager*> (IUserDataManager::getManager()))
        users->addActionListener (this);
    ImageCacher::getInstance()->addActionListener (this);
    updateUserInfo();
}

// The cache is asked for without creating it, so that tearing down a window does not bring it back
// to life during shutdown.
KVLaunchWindowHeaderBarUserInfo::~KVLaunchWindowHeaderBarUserInfo()
{
    if (auto* images = ImageCacher::getInstanceWithoutCreating())
        images->removeActionListener (this);
    if (auto* users = dynamic_cast<UserInfoManager*> (IUserDataManager::getManager()))
        users->removeActionListener (this);
}

void KVLaunchWindowHeaderBarUserInfo::updateUserInfo()
{
    auto* users = IUserDataManager::getManager();
    auto text = KVUtf8::text (users->GetSelf()->GetUserNik());
    if (! users->IsOnlineMode())
        text << " (offline)";
    userNameLabel.setText (text, juce::dontSendNotification);
}

// The label's left edge depends on whether an avatar is loaded, and the component's own size does
// not change with it, so resized() is called by hand where that state or the name may have
// changed.
void KVLaunchWindowHeaderBarUserInfo::actionListenerCallback (const juce::String& message)
{
    if (message == "ALL_THUMBNAILS_LOADED" && isVisible())
    {
        resized();
        repaint();
    }
    else if (message == "EndLoadAvatarMsg")
    {
        repaint();
    }
    else if (message == "UpdateUserInfoMsg")
    {
        updateUserInfo();
        resized();
    }
}

// The manager's default picture stands in for a missing avatar, so paint() falls back to a plain
// disc only when that one is invalid too.
juce::Image KVLaunchWindowHeaderBarUserInfo::avatar() const
{
    auto* users = IUserDataManager::getManager();
    // Asks the image cache for the picture while there is none; the cache's
    // "ALL_THUMBNAILS_LOADED" repaints with it.
    auto image = users->GetSelf()->getThumbnail();
    return image.isValid() ? image : users->getDefaulfUserImage();
}

void KVLaunchWindowHeaderBarUserInfo::paint (juce::Graphics& g)
{
    const int h = getHeight();
    juce::Path circle;
    circle.addEllipse (0.0f, 0.0f, (float) h, (float) h);

    const auto image = avatar();
    if (image.isValid())
    {
        // The saved state limits the circular clip to this block. The picture is scaled to a
        // square of the component's height, with at least 1 pixel because an image cannot be
        // rescaled to nothing.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (circle);
        g.drawImage (image.rescaled (juce::jmax (1, h), juce::jmax (1, h)), juce::Rectangle<float> (0.0f, 0.0f, (float) h, (float) h));
    }
    else
    {
        g.setColour (KVAppColours::HeaderBarUserAvaBackground);
        g.fillPath (circle);
    }
}

void KVLaunchWindowHeaderBarUserInfo::resized()
{
    const int h = getHeight();
    const bool hasAvatar = IUserDataManager::getManager()->GetSelf()->getLoadedThumbnail().isValid();
    // The name takes the upper half, right of the avatar's square. At height 40 and width 300 it
    // is 256 by 20 and starts at x = 40 with a loaded avatar, or at 44 without one.
    userNameLabel.setBounds (hasAvatar ? h : h + 4, 0, juce::jmax (0, getWidth() - h - 4), h / 2);
}

//==============================================================================
KVLaunchWindowHeaderBarCloudInfo::KVLaunchWindowHeaderBarCloudInfo()
{
    setName ("cloudInfo");
    sizeInfoLabel.addListener (this);
    addAndMakeVisible (sizeInfoLabel);
    // Gives the button a text to measure and show until the header passes the user's real amounts.
    setSizes (0, 0);
}

KVLaunchWindowHeaderBarCloudInfo::~KVLaunchWindowHeaderBarCloudInfo()
{
    sizeInfoLabel.removeListener (this);
}

// The amounts are kept unsigned but cast for the formatter, which is given signed 64-bit values.
void KVLaunchWindowHeaderBarCloudInfo::setSizes (unsigned long long used, unsigned long long available)
{
    usedStorage = used;
    availableStorage = available;
    sizeInfoLabel.setButtonText (storageSizeToString ((juce::int64) used) + " of " + storageSizeToString ((juce::int64) available));
}

// Measures by really resizing the button, so it has a side effect: the button keeps the fitted
// width while this component does not. layOut() follows with setSize() on the component, whose
// resized() brings the two together again. The result depends on the look's font, so the look must
// be set first.
int KVLaunchWindowHeaderBarCloudInfo::getBestWidth (int h)
{
    sizeInfoLabel.setSize (sizeInfoLabel.getWidth(), h);
    sizeInfoLabel.changeWidthToFitText (h);
    return sizeInfoLabel.getWidth();
}

void KVLaunchWindowHeaderBarCloudInfo::resized()
{
    sizeInfoLabel.setBounds (getLocalBounds());
}

void KVLaunchWindowHeaderBarCloudInfo::buttonClicked (juce::Button* button)
{
    if (button != &sizeInfoLabel)
        return;

    auto chart = std::make_unique<KVChartPie>();
    // The call-out box takes its size from its content, so the chart needs one before it is handed
    // over.
    chart->setSize (170, 220);
    launchCallOut (std::move (chart), sizeInfoLabel);
}

//==============================================================================
KVHeaderSoftwaresComponent::KVHeaderSoftwaresComponent (Mode m) : mode (m)
{
    setName ("softwaresComponent");
    mouseListenerComponent.setName ("mouseListenerComponent");
    mouseListenerComponent.addMouseListener (this, false);
    addAndMakeVisible (mouseListenerComponent);

    const auto more = moreImage();
    // The three states share one picture, and an empty colour means no tint, so the button looks
    // the same under the pointer.
    moreSoftwaresButton.setImages (false, true, true, more, 1.0f, {}, more, 1.0f, {}, more, 1.0f, {});
    moreSoftwaresButton.setSize (16, 16);
    moreSoftwaresButton.addListener (this);
    // Added hidden; update() decides whether it shows.
    addChildComponent (moreSoftwaresButton);

    update();

    if (auto* projects = IProjectManager::GetManagerIfExists())
        projects->addActionListener (this);
    ImageCacher::getInstance()->addActionListener (this);
}

KVHeaderSoftwaresComponent::~KVHeaderSoftwaresComponent()
{
    if (auto* images = ImageCacher::getInstanceWithoutCreating())
        images->removeActionListener (this);
    if (auto* projects = IProjectManager::GetManagerIfExists())
        projects->removeActionListener (this);
    moreSoftwaresButton.removeListener (this);
    clear();
}

// Deleting the buttons also takes them off this component. Because update() begins here, it must
// not be run from an icon's own click, which would delete the button while it is still calling its
// listeners; buttonClicked() does nothing for icons.
void KVHeaderSoftwaresComponent::clear()
{
    for (auto* icon : icons)
        icon->removeListener (this);
    icons.clear();
    softwares.clear();
    moreSoftwaresButton.setVisible (false);
    arrow = true;
}

// Rebuilds everything from scratch, so it can be called repeatedly without piling up icons.
// Without a database connection the list of ids stays empty, no icons are made and the title is
// centred alone.
void KVHeaderSoftwaresComponent::update()
{
    clear();

    juce::Array<int> ids;
    if (auto* connection = userDatabaseConnection())
        ids = DBWrapper (connection).getEnabledSoft();

    // Unknown ids are dropped here, so the known programs close up. For ids 7, 99 and 12 with 99
    // unknown, softwares holds 7 and 12; the loop below still makes three icons, the first two for
    // 7 and 12 and the last for the empty record.
    for (const int id : ids)
    {
        const auto& software = KVSoftware::getSoftwareById (id);
        if (software.GetId() > 0)
            softwares.push_back (software);
    }

    // An enabled id the list does not hold still gets an icon (of an empty record).
    static KVSoftware empty;
    for (int n = 0; n < juce::jmin (ids.size(), 3); ++n)
    {
        // The kept copy asks the image cache for its icon; the cache's "ALL_THUMBNAILS_LOADED"
        // runs this again with the icon in memory.
        auto& software = n < (int) softwares.size() ? softwares[(size_t) n] : empty;
        auto image = software.getThumbnail();
        // A pale square keeps the icon's place until the picture is there, so the row does not
        // shift when it arrives.
        if (! image.isValid())
        {
            image = juce::Image (juce::Image::ARGB, 16, 16, true);
            juce::Graphics (image).fillAll (KVAppColours::HeaderBarUserAvaBackground.withAlpha (0.3f));
        }

        auto* button = icons.add (new juce::ImageButton (software.GetName()));
        KVSoftwareImages::setShadedImages (*button, image);
        button->setSize (16, 16);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // Counts the known programs, not the enabled ids: five ids of which four are known show three
    // icons and this button, while four ids of which three are known show three icons without it.
    moreSoftwaresButton.setVisible (softwares.size() > 3);
    // The component's size is unchanged, so the framework would not call this itself, yet the new
    // icons need positions and the title row may have moved.
    resized();
    repaint();
}

// Each of these messages leads to a full rebuild. The end of a project update counts only in the
// mode that shows used programs.
void KVHeaderSoftwaresComponent::actionListenerCallback (const juce::String& message)
{
    if (message == "ALL_THUMBNAILS_LOADED" || message == "SoftwaresAreLoaded"
        || (mode == usedSoftwares && message == "ProjectUpdateFinished"))
        update();
}

void KVHeaderSoftwaresComponent::buttonClicked (juce::Button* button)
{
    // The icons only show; the list of programs opens from the title row and the "more" button.
    if (button == &moreSoftwaresButton)
        KVSoftwaresPopupComponent::launch (ISoftwareViewComponent::enabling, *this,
                                           KVSoftwaresPopupComponent::morePopupWidth, KVSoftwaresPopupComponent::morePopupHeight);
}

// Opens the same list as the "more" button but with the popup's other size. Clicks on the rest of
// the component are ignored.
void KVHeaderSoftwaresComponent::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent == &mouseListenerComponent)
        KVSoftwaresPopupComponent::launch (ISoftwareViewComponent::enabling, *this,
                                           KVSoftwaresPopupComponent::labelPopupWidth, KVSoftwaresPopupComponent::labelPopupHeight);
}

// Puts the title just above the middle, leaving the lower half to the icons. At height 60 with a
// font 15 high it gives 30 - 15 - 3 = 12. paint() and resized() share it so that the drawn title
// and its clickable row coincide. The const_cast is there because lookFont() takes a non-const
// component, which it only reads.
int KVHeaderSoftwaresComponent::textRowTop() const
{
    const auto font = lookFont (const_cast<KVHeaderSoftwaresComponent&> (*this)).boldened();
    return (int) (getHeight() / 2 - font.getHeight() - 3);
}

void KVHeaderSoftwaresComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.drawVerticalLine (getWidth() - 1, 0.0f, (float) getHeight());

    const auto font = lookFont (*this).boldened();
    const int textWidth = font.getStringWidth ("Software");
    // With no icons below it the title moves to the vertical middle, at y = 22 for height 60 and a
    // font 15 high.
    const int y = icons.isEmpty() ? (int) ((getHeight() - font.getHeight()) / 2) : textRowTop();

    g.setFont (font);
    g.setColour (KVAppColours::StdTextColour);
    g.drawText ("Software", 0, y, textWidth, (int) font.getHeight(), juce::Justification::centredLeft);
    if (arrow)
        drawArrowAfter (g, textWidth, y + (int) font.getHeight() / 2);
}

void KVHeaderSoftwaresComponent::resized()
{
    // With nothing else to click, the whole component opens the list; once there are icons, only
    // the title's row does.
    if (icons.isEmpty())
    {
        mouseListenerComponent.setBounds (getLocalBounds());
        moreSoftwaresButton.setTopLeftPosition (0, 0);
        return;
    }

    const auto font = lookFont (*this).boldened();
    const int top = textRowTop();
    mouseListenerComponent.setBounds (0, top, getWidth(), (int) font.getHeight());

    // Icons are 16 wide with gaps of 4, so three stand at x = 0, 20 and 40 and the "more" button
    // follows at 60. For a title at y = 12 and 15 high, the row lies at 12 + 15 + 6 = 33.
    int x = 0;
    const int y = top + (int) font.getHeight() + 6;
    for (auto* icon : icons)
    {
        icon->setTopLeftPosition (x, y);
        x += icon->getWidth() + 4;
    }
    moreSoftwaresButton.setTopLeftPosition (x, y);
}

//==============================================================================
KVLaunchWindowHeaderBar::KVLaunchWindowHeaderBar()
{
    setName ("headerBar");
    // The children inherit this look once they are added. It is declared before them in the class,
    // so it is destroyed after them.
    setLookAndFeel (&look);
    if (auto* users = dynamic_cast<UserInfoManager*> (IUserDataManager::getManager()))
        users->addActionListener (this);
    IProjectManager::GetManager()->addActionListener (this);

    // The width is still 0 at this point; parentSizeChanged() stretches the header across its
    // parent later.
    setSize (getWidth(), height);

    // Set directly because the storage part is not yet a child and could not inherit it; the
    // destructor has to clear it separately for the same reason.
    cloudInfo.setLookAndFeel (&look);
    auto* self = IUserDataManager::getManager()->GetSelf();
    cloudInfo.setSizes ((unsigned long long) self->getUsedStorage(), (unsigned long long) self->getAviableStorage());

    addAndMakeVisible (userInfo);
    addAndMakeVisible (cloudInfo);
    addAndMakeVisible (projects);
    addAndMakeVisible (softwaresPart);

    const auto cross = KVBuiltInImages::cancelCross();
    const auto search = searchImage();
    // At rest the button shows the grey magnifier, and under the pointer or pressed it turns into
    // a cross. It is not added to the header here, since it belongs on screen only together with
    // the ring.
    stopButton.setImages (false, true, true,
                          search, 1.0f, PROGRESS_BAR_BACKGROUND,
                          cross, 1.0f, {},
                          cross, 1.0f, juce::Colours::white.withAlpha (0.7f));
    stopButton.setSize (16, 16);
    stopButton.addListener (this);

    const auto bubble = statusPopupImage();
    statusPopupButton.setImages (false, true, true,
                                 bubble, 1.0f, {},
                                 bubble, 0.7f, {},
                                 bubble, 1.0f, juce::Colours::white.withAlpha (0.4f));
    statusPopupButton.setTooltip ("Tasks, sounds and notifications");
    statusPopupButton.setSize (20, 20);
    statusPopupButton.addListener (this);
    addChildComponent (statusPopupButton);

    juce::Path dot;
    dot.addEllipse (0.0f, 0.0f, 8.0f, 8.0f);
    newNoticeMark.setPath (dot);
    newNoticeMark.setFill (juce::Colour ((juce::uint8) 232, (juce::uint8) 93, (juce::uint8) 60));
    newNoticeMark.setStrokeFill (juce::Colours::white);
    newNoticeMark.setStrokeThickness (1.0f);
    // The dot overlaps the corner of the popup button, so clicks have to pass through it to the
    // button.
    newNoticeMark.setInterceptsMouseClicks (false, false);
    addChildComponent (newNoticeMark);

    // The header does not create the status item, so it may be null. The pointer is a SafePointer
    // and turns null if the item is deleted first, which is why later uses check it.
    statusItem = StatusItem::getInstanceWithoutCreating();
    if (statusItem != nullptr)
    {
        statusItem->addListener (this);
        statusItem->getKeptNotices().addListener (this);
    }
    // Sets the starting state by hand, as listeners hear only of later changes. Without a status
    // item this counts as "not in the tray", and the popup button shows.
    trayStateChanged (statusItem != nullptr && statusItem->isInTray());

    // There is one indicator for the whole program. Adding it here takes it away from an older
    // header that still had it, and it stays hidden until layOut() has placed it.
    auto* indicator = ProgressBarPanel::getInstance();
    addChildComponent (indicator);
    indicator->toFront (false);

    // The header of the newest launch window shows the scans' ring.
    ProjectScanner::setProgressDisplay (this);
}

KVLaunchWindowHeaderBar::~KVLaunchWindowHeaderBar()
{
    // A newer launch window may have registered its own header in the meantime, and that
    // registration must be left alone.
    if (ProjectScanner::getProgressDisplay() == this)
        ProjectScanner::setProgressDisplay (nullptr);
    hideProjectScannerProgress();
    if (auto* users = dynamic_cast<UserInfoManager*> (IUserDataManager::getManager()))
        users->removeActionListener (this);
    if (auto* projectService = IProjectManager::GetManagerIfExists())
        projectService->removeActionListener (this);
    stopButton.removeListener (this);
    statusPopupButton.removeListener (this);
    // Both registrations hang on the same item; if it is gone, its notices can no longer be
    // reached and there is nothing to take off.
    if (statusItem != nullptr)
    {
        statusItem->removeListener (this);
        statusItem->getKeptNotices().removeListener (this);
    }

    // The task indicator is the task panel's; it only stood in the header.
    if (auto* indicator = ProgressBarPanel::getInstanceWithoutCreating())
        removeChildComponent (indicator);

    // Looks must be released before they are destroyed, because JUCE asserts in debug builds when
    // a look dies while components still refer to it.
    cloudInfo.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

// New storage amounts take two steps: a finished task or deleted project asks for an update, and
// the label changes only when "StorageInfoUpdated" arrives. Reading the amounts right after the
// request could still give the old ones.
void KVLaunchWindowHeaderBar::actionListenerCallback (const juce::String& message)
{
    auto* self = IUserDataManager::getManager()->GetSelf();
    if (message == "TaskEnded" || message == "ProjectDeleted")
        self->updateStorageInfo();
    else if (message == "StorageInfoUpdated")
        cloudInfo.setSizes ((unsigned long long) self->getUsedStorage(), (unsigned long long) self->getAviableStorage());
    else if (message == "UpdateUserInfoMsg")
        userInfo.updateUserInfo();
}

void KVLaunchWindowHeaderBar::showProjectScannerProgress (juce::ProgressBar* ring)
{
    if (ring == nullptr)
        return;

    // Stored before layOut(), which places the ring and the stop button only when this is set.
    scannerRing = ring;
    ring->setSize (46, 46);
    ring->setColour (juce::ProgressBar::foregroundColourId, PROGRESS_BAR_FOREGROUND);
    ring->setColour (juce::ProgressBar::backgroundColourId, PROGRESS_BAR_BACKGROUND);
    addAndMakeVisible (ring);
    // Added after the ring so that it lies on top of it and receives the clicks in the middle.
    addAndMakeVisible (stopButton);
    layOut();
}

// Can be called with no ring on show, as the destructor does: a null pointer skips the first
// block, and removing a child that is not there changes nothing.
void KVLaunchWindowHeaderBar::hideProjectScannerProgress()
{
    // The ring stays the scanner's. It is hidden as it leaves: the framework's bar stops its
    // 30 ms timer only when the bar itself is hidden, not when it is taken off its parent.
    if (auto* ring = scannerRing.getComponent())
    {
        ring->setVisible (false);
        removeChildComponent (ring);
    }
    removeChildComponent (&stopButton);
    scannerRing = nullptr;
}

void KVLaunchWindowHeaderBar::buttonClicked (juce::Button* button)
{
    // Only asks the scanner to stop. The ring is not touched here; it leaves through
    // hideProjectScannerProgress().
    if (button == &stopButton)
        ProjectScanner::getInstance()->stopScanning();
    else if (button == &statusPopupButton)
        if (auto* item = StatusItem::getInstance())
            item->togglePopupUnder (statusPopupButton.getScreenBounds());
}

// The button's visibility has to be set first, since the mark reads it: a dot without its button
// would hang alone in the header.
void KVLaunchWindowHeaderBar::trayStateChanged (bool inTray)
{
    statusPopupButton.setVisible (! inTray);
    updateNewNoticeMark();
}

void KVLaunchWindowHeaderBar::keptNoticesChanged()
{
    updateNewNoticeMark();
}

void KVLaunchWindowHeaderBar::updateNewNoticeMark()
{
    newNoticeMark.setVisible (statusPopupButton.isVisible() && statusItem != nullptr
                              && statusItem->getKeptNotices().hasUnseen());
}

void KVLaunchWindowHeaderBar::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::HeaderBarBackgroundColour);
    g.setColour (juce::Colour ((juce::uint8) 183, (juce::uint8) 183, (juce::uint8) 183));
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());
    g.setColour (juce::Colours::white);
    // The line left of the project count is drawn here, 12 pixels before it; the count and the
    // programs draw the lines at their own right edges.
    g.drawVerticalLine (projects.getX() - 12, 0.0f, (float) getHeight());
}

// The header has no resized() of its own, so layOut() is called explicitly; setting the header's
// bounds from elsewhere would leave its parts where they were.
void KVLaunchWindowHeaderBar::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (0, 0, parent->getWidth(), height);
    layOut();
}

// Each position builds on the one before, so the order matters. In a header 1000 wide with a
// storage button 100 wide, the storage part starts at 1000 - 12 - 100 = 888, the programs at 888 -
// 12 - 106 = 770 and the project count at 770 - 12 - 118 = 640. The user part then gets 640 - 104
// = 536 pixels, and jmax keeps that from going negative in a narrow window.
void KVLaunchWindowHeaderBar::layOut()
{
    cloudInfo.setSize (120, 20);
    cloudInfo.setSize (cloudInfo.getBestWidth (20), 20);
    cloudInfo.setTopRightPosition (getWidth() - 12, 20);
    softwaresPart.setBounds (cloudInfo.getX() - 12 - 106, 0, 106, height);
    projects.setBounds (softwaresPart.getX() - 12 - 118, 0, 118, height);
    userInfo.setBounds (12, 10, juce::jmax (0, projects.getX() - 104), 40);

    if (auto* indicator = ProgressBarPanel::getInstanceWithoutCreating())
    {
        // A newer header may have taken the indicator over; without this check an older one would
        // move it about inside the other window.
        if (indicator->getParentComponent() == this)
        {
            indicator->setBounds (projects.getX() - 86, 7, 45, 45);
            indicator->show();
        }
    }

    statusPopupButton.setTopLeftPosition (projects.getX() - 36, (height - statusPopupButton.getHeight()) / 2);
    // The 8-pixel dot is placed over the button's upper right corner. With the project count at x
    // = 640 the button covers x 604 to 624 from y = 20, so the dot's box begins at 618, 18. It
    // follows the button's position and must be set after it.
    newNoticeMark.setTransformToFit (juce::Rectangle<float> ((float) statusPopupButton.getRight() - 6.0f,
                                                             (float) statusPopupButton.getY() - 2.0f, 8.0f, 8.0f),
                                     juce::RectanglePlacement::centred);

    // Nothing to place unless a ring is on show and still exists. The stop button is centred from
    // the ring's new bounds, so the ring moves first.
    if (scannerRing != nullptr)
    {
        scannerRing->setTopLeftPosition (projects.getX() - 152, 7);
        stopButton.setCentrePosition (scannerRing->getBounds().getCentre());
    }
}
