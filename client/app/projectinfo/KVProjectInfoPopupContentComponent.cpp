/*
 * Builds a small popup with a project's owner, dates and members, and lets the user start a chat
 * with a member. open() makes the content once the project is known and hands it to a call-out.
 * The constructor copies the texts into labels and fills the contributors vector, which the list
 * box reads by reference for its rows. A click on a chat button passes from the row component to
 * the list box, then to the popup content and on to the workspace view. Messages from the utils
 * and project managers only cause a repaint, so the label texts stay as first read.
 */
#include "client/app/projectinfo/KVProjectInfoPopupContentComponent.h"

#include "client/library/ImageCacher.h"
#include "client/model/IUserDataManager.h"
#include "client/model/IUtilsManager.h"
#include "client/model/records/KVUser.h"
#include "client/projects/IProjectManager.h"
#include "client/ui/chat/workspace/KVChatTabWorkspaceView.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "platform/KVUtf8.h"

namespace
{
    constexpr int contributorRowHeight = 32;
    constexpr int gridRowHeight = 30;
    const juce::Colour separatorColour (170, 170, 170);

    juce::String dayMonthYear (juce::Time time)
    {
        return time.formatted ("%d/%m/%Y");
    }

    /** The text of a date the popup knows nothing about: the all-zero local time. */
    juce::String unknownDate()
    {
        return dayMonthYear (juce::Time (0, 0, 0, 0, 0, 0, 0, true));
    }

    juce::Font defaultFont()
    {
        // The default look and feel need not be the application's own, so the cast is checked and
        // a plain 15 point font stands in.
        if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
            return look->getFont();
        return juce::Font (15.0f);
    }
}

//==============================================================================
KVProjectsContributorsListBoxComponent::KVProjectsContributorsListBoxComponent (KVUser* u, KVProjectsContributorsListBox* l)
    : user (u), list (l)
{
    setText ({});
    // The row itself lets clicks through to the list below it, while its child, the chat button,
    // still receives them.
    setInterceptsMouseClicks (false, true);

    chatButton.setComponentID ("newImageButton");
    const auto icon = openChatIcon();
    // One icon serves the normal, hover and pressed states, which differ only in opacity. The
    // second flag is false, so the 13 pixel image keeps its size inside the 16 pixel button.
    chatButton.setImages (false, false, true,
                          icon, 0.6f, juce::Colours::transparentBlack,
                          icon, 0.8f, juce::Colours::transparentBlack,
                          icon, 1.0f, juce::Colours::transparentBlack);
    chatButton.addListener (this);
    addChildComponent (chatButton);

    auto* self = IUserDataManager::getManager() != nullptr ? IUserDataManager::getManager()->GetSelf() : nullptr;
    // Users are compared by id, not by pointer, because two records may stand for one user.
    // Without a logged-in user the button shows for each member, and a row without a user has
    // none.
    chatButton.setVisible (user != nullptr && (self == nullptr || self->GetId() != user->GetId()));
}

KVProjectsContributorsListBoxComponent::~KVProjectsContributorsListBoxComponent()
{
    chatButton.removeListener (this);
}

void KVProjectsContributorsListBoxComponent::resized()
{
    // Leaves 5 pixels free at the right edge (21 - 16) and centres the button: in a 32 pixel row
    // its top is at 8.
    chatButton.setBounds (getWidth() - 21, getHeight() / 2 - 8, 16, 16);
}

void KVProjectsContributorsListBoxComponent::buttonClicked (juce::Button*)
{
    if (list != nullptr && user != nullptr)
        list->openChat (user);
}

juce::Image KVProjectsContributorsListBoxComponent::openChatIcon()
{
    // Drawn on the first call and kept. A juce::Image shares its pixels when copied, so all rows
    // use the same picture.
    static const juce::Image icon = []
    {
        juce::Image image (juce::Image::ARGB, 13, 13, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (0xff4d4d4d));
        g.fillRoundedRectangle (0.5f, 0.5f, 12.0f, 9.0f, 2.5f);
        juce::Path tail;
        tail.addTriangle (3.0f, 9.0f, 7.0f, 9.0f, 3.0f, 12.5f);
        g.fillPath (tail);
        g.setColour (juce::Colours::white);
        // The dots start at x = 3, 6 and 9, so the last ends at 10.6, inside the bubble's right
        // edge at 12.5.
        for (int i = 0; i < 3; ++i)
            g.fillEllipse (3.0f + (float) i * 3.0f, 4.0f, 1.6f, 1.6f);
        return image;
    }();
    return icon;
}

//==============================================================================
KVProjectsContributorsListBox::KVProjectsContributorsListBox (Contributors& list, OpenChatInteface* opener)
    : contributors (list), chatOpener (opener), font (defaultFont())
{
    // The list is its own model, so rows are asked for through the methods below.
    setModel (this);
    setRowHeight (contributorRowHeight);
    ImageCacher::getInstance()->addActionListener (this);
}

KVProjectsContributorsListBox::~KVProjectsContributorsListBox()
{
    // Asks for the cache without creating it, so that tearing down a list late in shutdown does
    // not bring up a new one just to unregister.
    if (auto* cache = ImageCacher::getInstanceWithoutCreating())
        cache->removeActionListener (this);
    // The ListBoxModel base is destroyed before the ListBox base, so the list must drop its
    // pointer to the model while both still exist.
    setModel (nullptr);
}

void KVProjectsContributorsListBox::openChat (KVUser* user)
{
    if (chatOpener != nullptr)
        chatOpener->openChat (user);
}

int KVProjectsContributorsListBox::getNumRows()
{
    return (int) contributors.size();
}

void KVProjectsContributorsListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    if (! juce::isPositiveAndBelow (row, (int) contributors.size()))
        return;

    auto* user = contributors[(size_t) row].first;
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::lightgrey);
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);

    if (user == nullptr)
        return;

    g.setColour (juce::Colours::darkgrey);
    g.setFont (font.withHeight (16.0f));
    // The name starts 15 pixels past the row height to clear the avatar. In a row of 240 by 32 it
    // runs from 47 for 155 pixels, ending at 202, before the chat button at 219.
    g.drawText (user->getDisplayName(), height + 15, 0, (int) (0.8 * width) - height - 5, height,
                juce::Justification::centredLeft, true);

    auto picture = user->getThumbnail();
    // The avatar falls back in two steps: first the default user image, then, if that is missing
    // or invalid too, a plain coloured circle.
    if (! picture.isValid() && IUserDataManager::getManager() != nullptr)
        picture = IUserDataManager::getManager()->getDefaulfUserImage();

    juce::Path circle;
    circle.addEllipse (5.0f, 0.0f, (float) height, (float) height);
    if (picture.isValid())
    {
        const auto scaled = picture.rescaled (height, height, juce::Graphics::highResamplingQuality);
        // The picture becomes the fill of the circle, which crops it round. Its translation must
        // match the circle's left edge of 5, or the picture would sit off centre and repeat at the
        // side.
        g.setFillType (juce::FillType (scaled, juce::AffineTransform::translation (5.0f, 0.0f)));
    }
    else
    {
        g.setColour (KVAppColours::HeaderBarUserAvaBackground);
    }
    g.fillPath (circle);
}

// The list box gives up ownership of the existing component on each call, so each path must either
// return it or delete it. Rows beyond the end get no component.
juce::Component* KVProjectsContributorsListBox::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    if (! juce::isPositiveAndBelow (row, (int) contributors.size()))
    {
        delete existing;
        return nullptr;
    }

    auto* user = contributors[(size_t) row].first;
    if (auto* rowComponent = dynamic_cast<KVProjectsContributorsListBoxComponent*> (existing))
    {
        // A component is reused only for the same user id, since its user and the visibility of
        // its button are fixed at construction. When scrolling or a changed list brings another
        // user to the row, a new one is made.
        if (rowComponent->getUser() != nullptr && user != nullptr && rowComponent->getUser()->GetId() == user->GetId())
        {
            // The list paints the avatar and name, not the row component, so keeping the component
            // still takes a repaint to show a newly loaded thumbnail.
            repaint();
            return rowComponent;
        }
    }

    delete existing;
    return new KVProjectsContributorsListBoxComponent (user, this);
}

void KVProjectsContributorsListBox::actionListenerCallback (const juce::String& message)
{
    // Refreshing the content leads back to refreshComponentForRow(), which repaints the rows it
    // keeps.
    if (message == "ALL_THUMBNAILS_LOADED")
        updateContent();
}

//==============================================================================
KVProjectInfoPopupContentComponent::KVProjectInfoPopupContentComponent (long long id, KVChatTabWorkspaceView* view)
    : projectId (id), workspaceView (view)
{
    auto* projects = IProjectManager::GetManagerIfExists();
    if (projects != nullptr)
        project = projects->getProjectByID (projectId);

    if (auto* utils = IUtilsManager::getManager())
        utils->addActionListener (this);
    if (projects != nullptr)
        projects->addActionListener (this);

    juce::String owner ("No owner");
    // These texts remain when the project is not found, so the popup still gets a full set of
    // labels.
    juce::String created = unknownDate(), changed = unknownDate();

    if (project != nullptr)
    {
        // An owner the user cache does not know yet comes back as a blank record.
        if (auto* record = project->getOwner(); record != nullptr && record->GetId() == project->getOwnerID()
                                                    && ! record->GetUserNik().empty())
            owner = KVUtf8::text (record->GetUserNik());
        created = dayMonthYear (project->getCreationTime());
        changed = dayMonthYear (project->getChangeTime());
    }

    const auto left = juce::Justification::centredLeft, right = juce::Justification::centredRight;
    ownerLabelLabel      = &makeLabel ("ownerLabelLabel", "Owner: ", true, left);
    ownerLabel           = &makeLabel ("ownerLabel", owner, false, right);
    createDateLabelLabel = &makeLabel ("createDateLabelLabel", "Create date: ", true, left);
    createDateLabel      = &makeLabel ("createDateLabel", created, false, right);
    modifyDateLabelLabel = &makeLabel ("modifyDateLabelLabel", "Modify date: ", true, left);
    modifyDateLabel      = &makeLabel ("modifyDateLabel", changed, false, right);
    memberDateLabel      = &makeLabel ("memberDateLabel", "Members", true, left);

    // Filled before the list is made, because the list asks for its row count as soon as it sets
    // its model. The vector is a member declared ahead of the list, so it also outlives it.
    if (project != nullptr)
        contributors = project->getContributors (true);

    contributorsListBox = std::make_unique<KVProjectsContributorsListBox> (contributors, this);
    contributorsListBox->setName ("contributorsListBox");
    addAndMakeVisible (*contributorsListBox);
}

KVProjectInfoPopupContentComponent::~KVProjectInfoPopupContentComponent()
{
    // The managers are looked up again instead of being remembered, because either may have gone
    // since the constructor ran.
    if (auto* utils = IUtilsManager::getManager())
        utils->removeActionListener (this);
    if (auto* projects = IProjectManager::GetManagerIfExists())
        projects->removeActionListener (this);

    project.reset();
    // The list goes while the contributors it refers to are still alive.
    contributorsListBox.reset();
    labels.clear();

    // The pointer reads null once the view has been deleted, so a popup that outlives its view
    // skips this step.
    if (workspaceView != nullptr)
        workspaceView->setPopupDialog (nullptr);
}

juce::Label& KVProjectInfoPopupContentComponent::makeLabel (const juce::String& id, const juce::String& text, bool bold,
                                                            juce::Justification justification)
{
    // The labels array owns the label, and adding it as a child does not change that. The
    // reference returned, and the pointers the constructor keeps from it, hold until the array is
    // cleared.
    auto* label = labels.add (new juce::Label (id, text));
    label->setComponentID (id);
    if (bold)
        label->setFont (label->getFont().boldened());
    label->setJustificationType (justification);
    addAndMakeVisible (label);
    return *label;
}

void KVProjectInfoPopupContentComponent::openChat (KVUser* user)
{
    if (workspaceView != nullptr)
        workspaceView->openResipientChat (user);
}

void KVProjectInfoPopupContentComponent::paint (juce::Graphics& g)
{
    auto* projects = IProjectManager::GetManagerIfExists();
    // Looks the project up anew on each paint. If the manager no longer has it, the background and
    // separators are left out.
    project = projects != nullptr ? projects->getProjectByID (projectId) : nullptr;
    if (project == nullptr)
        return;

    g.fillAll (juce::Colours::white);
    g.setColour (separatorColour);
    for (auto* value : { ownerLabel, createDateLabel, modifyDateLabel })
        g.drawHorizontalLine (value->getBottom(), 0.0f, (float) getWidth());
}

// Each label is placed from the edges of one set before it, so the order of these calls matters.
// At 240 by 270 the left column is 96 wide and the values 144, the rows start at 0, 30, 60 and 90,
// and the list gets the 150 pixels below 120.
void KVProjectInfoPopupContentComponent::resized()
{
    const int w = getWidth();
    const int column = (int) (0.4 * w);

    ownerLabelLabel->setBounds (0, 0, column, gridRowHeight);
    createDateLabelLabel->setBounds (0, ownerLabelLabel->getBottom(), column, gridRowHeight);
    modifyDateLabelLabel->setBounds (0, createDateLabelLabel->getBottom(), column, gridRowHeight);

    ownerLabel->setBounds (ownerLabelLabel->getRight(), ownerLabelLabel->getY(), w - column, gridRowHeight);
    createDateLabel->setBounds (createDateLabelLabel->getRight(), createDateLabelLabel->getY(), w - column, gridRowHeight);
    modifyDateLabel->setBounds (modifyDateLabelLabel->getRight(), modifyDateLabelLabel->getY(), w - column, gridRowHeight);

    memberDateLabel->setBounds (0, modifyDateLabel->getBottom(), w, gridRowHeight);
    contributorsListBox->setBounds (0, memberDateLabel->getBottom(), w, getHeight() - memberDateLabel->getBottom());
}

void KVProjectInfoPopupContentComponent::actionListenerCallback (const juce::String& message)
{
    if (message == "SoftwaresAreLoaded" || message == "ProjectUpdateFinished")
        repaint();
}

juce::Component* KVProjectInfoPopupContentComponent::open (long long projectId, KVChatTabWorkspaceView& view,
                                                           juce::Rectangle<int> area)
{
    auto* projects = IProjectManager::GetManagerIfExists();
    // Checked before anything is created, so no popup appears with only placeholder texts.
    if (projects == nullptr || projects->getProjectByID (projectId) == nullptr)
        return nullptr;

    auto* content = new KVProjectInfoPopupContentComponent (projectId, &view);
    // Sized after construction, since resized() uses the labels and the list without testing for
    // null.
    content->setSize (240, 270);

    auto& popup = KVPopupDialog::launchAsynchronously (content, area, view.getTopLevelComponent());
    popup.setColour (KVPopupDialog::backgroundColourId, juce::Colours::white);
    popup.setColour (KVPopupDialog::outlineColourId, juce::Colours::grey);
    return &popup;
}
