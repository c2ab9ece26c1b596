#include "client/app/header/KVLaunchWindowHeaderBar.h"

#include "client/model/IUserDataManager.h"
#include "client/model/UserInfoManager.h"
#include "client/model/records/KVUser.h"
#include "client/net/CommonHelpers.h"
#include "client/projects/ProjectScanner.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVBuiltInImages.h"
#include "client/ui/kit/ProgressBarPanel.h"

KVHeaderBarProjectsComponent::KVHeaderBarProjectsComponent()
{
    setName ("projectsComponent");
}

void KVHeaderBarProjectsComponent::setNumProjects (long count)
{
    numProjects = count;
    repaint();
}

juce::String KVHeaderBarProjectsComponent::wordFor (long count)
{
    return count == 1 ? " project" : " projects";
}

void KVHeaderBarProjectsComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.drawVerticalLine (getWidth() - 1, 0.0f, (float) getHeight());

    const juce::Font bold (15.0f, juce::Font::bold), plain (15.0f);
    const auto count = juce::String (numProjects);
    const auto word = wordFor (numProjects);
    const int x0 = (getWidth() - bold.getStringWidth (count) - plain.getStringWidth (word)) / 2;

    g.setColour (KVAppColours::StdTextColour);
    g.setFont (bold);
    g.drawText (count, x0, 0, bold.getStringWidth (count), getHeight(), juce::Justification::centredLeft);
    g.setFont (plain);
    g.drawText (word, x0 + bold.getStringWidth (count), 0, plain.getStringWidth (word) + 2, getHeight(),
                juce::Justification::centredLeft);
}

KVLaunchWindowHeaderBar::KVLaunchWindowHeaderBar()
{
    setName ("headerBar");
    if (auto* users = dynamic_cast<UserInfoManager*> (IUserDataManager::getManager()))
        users->addActionListener (this);

    setSize (getWidth(), height);

    userName.setColour (juce::Label::textColourId, KVAppColours::HeaderBarUserInfoUserLabelTextColour);
    userName.setFont (userName.getFont().boldened());
    userName.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (userName);
    addAndMakeVisible (projects);

    const auto cross = KVBuiltInImages::cancelCross();
    stopButton.setImages (false, true, true, cross, 1.0f, {}, cross, 1.0f, {}, cross, 1.0f, juce::Colours::white.withAlpha (0.7f));
    stopButton.setSize (16, 16);
    stopButton.addListener (this);

    auto* indicator = ProgressBarPanel::getInstance();
    addChildComponent (indicator);
    indicator->toFront (false);

    updateUserInfo();
}

KVLaunchWindowHeaderBar::~KVLaunchWindowHeaderBar()
{
    if (auto* users = dynamic_cast<UserInfoManager*> (IUserDataManager::getManager()))
        users->removeActionListener (this);
    stopButton.removeListener (this);

    // The task indicator is the task panel's; it only stood in the header.
    if (auto* indicator = ProgressBarPanel::getInstanceWithoutCreating())
        removeChildComponent (indicator);
}

void KVLaunchWindowHeaderBar::updateUserInfo()
{
    auto* users = IUserDataManager::getManager();
    auto text = juce::String (users->GetSelf()->GetUserNik());
    if (! users->IsOnlineMode())
        text << " (offline)";
    userName.setText (text, juce::dontSendNotification);
}

void KVLaunchWindowHeaderBar::actionListenerCallback (const juce::String& message)
{
    if (message == "UpdateUserInfoMsg")
        updateUserInfo();
}

void KVLaunchWindowHeaderBar::showProjectScannerProgress (juce::ProgressBar* ring)
{
    if (ring == nullptr)
        return;

    scannerRing = ring;
    ring->setSize (46, 46);
    ring->setColour (juce::ProgressBar::foregroundColourId, PROGRESS_BAR_FOREGROUND);
    ring->setColour (juce::ProgressBar::backgroundColourId, PROGRESS_BAR_BACKGROUND);
    addAndMakeVisible (ring);
    addAndMakeVisible (stopButton);
    layOut();
}

void KVLaunchWindowHeaderBar::hideProjectScannerProgress()
{
    if (scannerRing != nullptr)
        removeChildComponent (scannerRing);
    removeChildComponent (&stopButton);
    scannerRing = nullptr;
}

void KVLaunchWindowHeaderBar::buttonClicked (juce::Button* button)
{
    if (button == &stopButton)
        ProjectScanner::getInstance()->stopScanning();
}

void KVLaunchWindowHeaderBar::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::HeaderBarBackgroundColour);
    g.setColour (juce::Colour ((juce::uint8) 183, (juce::uint8) 183, (juce::uint8) 183));
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());
    g.setColour (juce::Colours::white);
    g.drawVerticalLine (projects.getX() - 12, 0.0f, (float) getHeight());

    // The user's avatar (a plain disc until pictures are loaded), then the name beside it.
    g.setColour (KVAppColours::HeaderBarUserAvaBackground);
    g.fillEllipse (12.0f, 10.0f, 40.0f, 40.0f);

    // The music programs' place (the icons come with the header's own views) and the storage.
    g.setColour (KVAppColours::StdTextColour);
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawText ("Software", softwaresArea, juce::Justification::centredLeft, true);

    auto* self = IUserDataManager::getManager()->GetSelf();
    g.setFont (juce::Font (13.0f));
    g.drawText (storageSizeToString (self->getUsedStorage()) + " of " + storageSizeToString (self->getAviableStorage()),
                storageArea, juce::Justification::centredRight, true);
}

void KVLaunchWindowHeaderBar::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (0, 0, parent->getWidth(), height);
    layOut();
}

void KVLaunchWindowHeaderBar::layOut()
{
    // From the right: storage summary (120) and the music programs (106) keep their places.
    storageArea = { getWidth() - 12 - 120, 20, 120, 20 };
    softwaresArea = { storageArea.getX() - 12 - 106, 0, 106, height };
    projects.setBounds (softwaresArea.getX() - 12 - 118, 0, 118, height);
    userName.setBounds (12 + 44, 10, juce::jmax (0, projects.getX() - 104 - 44), 20);

    if (auto* indicator = ProgressBarPanel::getInstanceWithoutCreating())
    {
        if (indicator->getParentComponent() == this)
        {
            indicator->setBounds (projects.getX() - 86, 7, 45, 45);
            indicator->show();
        }
    }

    if (scannerRing != nullptr)
    {
        scannerRing->setTopLeftPosition (projects.getX() - 152, 7);
        stopButton.setCentrePosition (scannerRing->getBounds().getCentre());
    }
}
