/*
 * Shows the side menu of chats as two scrolling groups, recents and projects, with one button per
 * conversation. addButton files a conversation into its group by type, moves or inserts it at the
 * top and makes it the single selection across both groups. Each button works out its own title
 * and picture, and does so again when the user manager or image cache announces new data. Clicks
 * on "< Back" are handed to the panel, or to the parent component when no panel is set. The menu
 * is one shared instance for the message thread, ended with deleteInstance.
 */
#include "client/app/KVLWMenuForMessagesComponent.h"

#include "client/library/ImageCacher.h"
#include "client/model/IUserDataManager.h"
#include "client/model/UserInfoManager.h"
#include "client/model/records/KVUser.h"
#include "client/net/KVShutdown.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/skins/KVBackButtonLookAndFeel.h"
#include "platform/KVUtf8.h"

KVLWMenuForMessagesComponent* KVLWMenuForMessagesComponent::instance = nullptr;

//==============================================================================
KVLWMenuForMessagesButton::KVLWMenuForMessagesButton (const juce::String& name, const KVConversation& c)
    : juce::Button (name), conversation (c)
{
    if (auto* users = dynamic_cast<UserInfoManager*> (IUserDataManager::getManager()))
        users->addActionListener (this);
    ImageCacher::getInstance()->addActionListener (this);
    getTitleAndAva();
}

KVLWMenuForMessagesButton::~KVLWMenuForMessagesButton()
{
    // Teardown looks up both broadcasters without creating them, so destroying a button late in
    // shutdown does not bring a singleton back. Each one still alive must drop its pointer to this
    // button.
    if (auto* images = ImageCacher::getInstanceWithoutCreating())
        images->removeActionListener (this);
    if (auto* users = UserInfoManager::getInstanceWithoutCreating())
        users->removeActionListener (this);
}

void KVLWMenuForMessagesButton::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}

// Derives the title and picture from the first participant who is not the user. In a conversation
// of two the title is that person's name, otherwise it is the conversation's own title. With no
// participants, the title and picture stay as they were.
void KVLWMenuForMessagesButton::getTitleAndAva()
{
    auto* users = IUserDataManager::getManager();
    const auto participants = conversation.GetParticipants();
    if (participants.empty())
        return;

    const auto selfId = users->GetSelf()->GetId();
    // Falls back to the first participant when nobody but the user is in the list.
    auto other = participants.front();
    for (const auto& p : participants)
        if (p.GetUserId() != selfId)
        {
            other = p;
            break;
        }

    auto* user = users->AccessUserById (other.GetUserId());
    avatar = {};
    title = KVUtf8::text (conversation.GetTitle());

    if (user != nullptr)
    {
        avatar = user->getThumbnail();
        if (participants.size() == 2 && user->GetId() != selfId)
        {
            auto name = KVUtf8::text (user->GetLastName()) + " " + KVUtf8::text (user->GetFirstName());
            // Two empty names leave just the joining space, so the nickname is used instead. If
            // that is empty too, the result is a bare "@" and the conversation's title stays. For
            // example, last name "Ray" and first name "Ann" give "Ray Ann", while no names and the
            // nickname "ray" give "@ray".
            if (name == " ")
                name = "@" + KVUtf8::text (user->GetUserNik());
            if (name != "@")
                title = name;
        }
    }

    // Covers both an unknown user and a thumbnail that is not there yet; a later announcement runs
    // this method again and can replace the default picture.
    if (! avatar.isValid())
        avatar = users->getDefaulfUserImage();
}

void KVLWMenuForMessagesButton::actionListenerCallback (const juce::String& message)
{
    if (message == "ContactsAreDownloaded" || message == "ALL_THUMBNAILS_LOADED")
    {
        getTitleAndAva();
        repaint();
    }
}

void KVLWMenuForMessagesButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    juce::Font font (15.0f);
    if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
        font = look->getFont();
    g.setFont (isMouseOver || selected ? font.boldened() : font);

    const int h = getHeight();
    g.setColour (juce::Colours::white);
    // The text starts one row height in, leaving a square at the left for the picture. In a row 40
    // pixels high the disc is 34 wide, from 3 to 37, and the title begins at 40.
    g.drawText (title, h, 0, getWidth() - h, h, juce::Justification::centredLeft, true);

    const float size = (float) juce::jmax (0, h - 6);
    juce::Path disc;
    disc.addEllipse (3.0f, 3.0f, size, size);
    if (avatar.isValid() && size > 0)
    {
        // The saved state confines the round clip to this block.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (disc);
        g.drawImage (avatar.rescaled ((int) size, (int) size), juce::Rectangle<float> (3.0f, 3.0f, size, size));
    }
    else
    {
        g.setColour (KVAppColours::HeaderBarUserAvaBackground);
        g.fillPath (disc);
    }
}

//==============================================================================
KVLWMenuForMessagesComponent* KVLWMenuForMessagesComponent::getInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (instance == nullptr && ! KVShutdown::isUnderway())
        instance = new KVLWMenuForMessagesComponent();
    // Null once shutdown is under way and no menu exists, so callers have to check the result.
    return instance;
}

void KVLWMenuForMessagesComponent::deleteInstance()
{
    // The shared pointer is cleared first, so that code running during the destruction cannot get
    // hold of the dying menu. Without an instance this does nothing.
    auto* doomed = instance;
    instance = nullptr;
    delete doomed;
}

KVLWMenuForMessagesComponent::KVLWMenuForMessagesComponent()
{
    setName ("chatSideMenu");
    backButton.setButtonText ("< Back");
    backButton.setLookAndFeel (KVBackButtonLookAndFeel::getInstance());
    backButton.addListener (this);
    addAndMakeVisible (backButton);

    setUpGroup (recentsGroup, "recents", "RECENTS");
    setUpGroup (projectsGroup, "projects", "PROJECTS");
    addAndMakeVisible (divider);

    // Positive numbers are pixels, negative ones a share of the total height. In a menu 600 high,
    // a group prefers 300 and may grow to 540. The minimum of 45 equals the label height in
    // layOutGroup, which keeps a group's heading visible. The indices must match the order of the
    // parts in resized.
    layout.setItemLayout (0, 33, 33, 33);
    layout.setItemLayout (1, 45, -0.9, -0.5);
    layout.setItemLayout (2, 1, 1, 1);
    layout.setItemLayout (3, 45, -0.9, -0.5);
}

KVLWMenuForMessagesComponent::~KVLWMenuForMessagesComponent()
{
    // Covers a menu deleted by other means than deleteInstance, where the shared pointer would
    // still refer to it.
    if (instance == this)
        instance = nullptr;
    for (auto* list : { &recents, &projects })
        for (auto* button : *list)
            button->removeListener (this);
    backButton.removeListener (this);
    backButton.setLookAndFeel (nullptr);
}

void KVLWMenuForMessagesComponent::setUpGroup (Group& group, const juce::String& prefix, const juce::String& text)
{
    group.component.setName (prefix + "Component");
    group.label.setName (prefix + "Label");
    group.label.setText (text, juce::dontSendNotification);
    group.label.setColour (juce::Label::textColourId, juce::Colours::white);
    group.label.setJustificationType (juce::Justification::centredLeft);
    group.viewport.setName (prefix + "Viewport");
    group.container.setName (prefix + "ContainerComponent");
    // The false keeps ownership with the group: the container is its member, and the viewport must
    // not delete it.
    group.viewport.setViewedComponent (&group.container, false);
    group.component.addAndMakeVisible (group.label);
    group.component.addAndMakeVisible (group.viewport);
    addAndMakeVisible (group.component);
}

KVLWMenuForMessagesButton* KVLWMenuForMessagesComponent::addButton (const KVConversation& conversation)
{
    if (selectedButton != nullptr)
        selectedButton->setSelected (false);

    const bool project = conversation.getType() == "project";
    auto& list = project ? projects : recents;
    auto& group = project ? projectsGroup : recentsGroup;

    for (int i = 0; i < list.size(); ++i)
    {
        if (list[i]->getConversation().GetId() != conversation.GetId())
            continue;
        auto* button = list[i];
        button->setSelected (true);
        selectedButton = button;
        // The chosen button trades places with the top one, and the rows between them stay put:
        // picking C in A, B, C, D gives C, B, A, D.
        list.swap (0, i);
        layOutGroup (group, list);
        return button;
    }

    auto* button = new KVLWMenuForMessagesButton ("KVLWMenuForMessagesButton", conversation);
    button->addListener (this);
    button->setSelected (true);
    list.insert (0, button);
    group.container.addAndMakeVisible (button);
    button->setSize (group.container.getWidth(), rowHeight);
    // The limit applies to each group separately. The list owns its buttons, so removing the last
    // one deletes it. That may be the previously selected button, which is why selectedButton has
    // to be reassigned before returning.
    if (list.size() > maxButtons)
        list.removeLast();
    layOutGroup (group, list);
    selectedButton = button;
    return button;
}

void KVLWMenuForMessagesComponent::hide()
{
    // The panel hides the menu when its "< Back" reaches it.
    if (auto* tabs = dynamic_cast<juce::Button::Listener*> (panel != nullptr ? panel : getParentComponent()))
        tabs->buttonClicked (&backButton);
    if (selectedButton != nullptr)
        selectedButton->setSelected (false);
    // The selection is dropped even when neither the panel nor the parent listens for buttons.
    selectedButton = nullptr;
}

void KVLWMenuForMessagesComponent::buttonClicked (juce::Button* button)
{
    // Clicks on conversation buttons arrive here too, because addButton registers this listener on
    // them, but only "< Back" is passed on.
    if (button != &backButton)
        return;
    if (auto* tabs = dynamic_cast<juce::Button::Listener*> (panel != nullptr ? panel : getParentComponent()))
        tabs->buttonClicked (button);
}

void KVLWMenuForMessagesComponent::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabBarBackground.withAlpha (0.95f));
}

void KVLWMenuForMessagesComponent::resized()
{
    juce::Component* parts[] = { &backButton, &recentsGroup.component, &divider, &projectsGroup.component };
    layout.layOutComponents (parts, 4, 0, 0, getWidth(), getHeight(), true, true);
}

void KVLWMenuForMessagesComponent::childBoundsChanged (juce::Component* child)
{
    // A group's contents follow its component, so any new bounds from the layout reach the label,
    // viewport and rows through here.
    if (child == &recentsGroup.component)
        layOutGroup (recentsGroup, recents);
    else if (child == &projectsGroup.component)
        layOutGroup (projectsGroup, projects);
}

// Places the heading, sizes the scrolled container and stacks the rows in list order, index 0 on
// top. It has to run after every change to a list, since positions come from the indices.
void KVLWMenuForMessagesComponent::layOutGroup (Group& group, juce::OwnedArray<KVLWMenuForMessagesButton>& list)
{
    const int w = group.component.getWidth();
    group.label.setBounds (10, 0, juce::jmax (0, w - 10), 45);
    group.viewport.setBounds (0, group.label.getBottom(), w, juce::jmax (0, group.component.getHeight() - group.label.getBottom()));

    const int height = list.size() * rowHeight;
    int containerWidth = group.viewport.getWidth();
    // Room for the scroll bar is taken off only when the rows overflow. With rows of 40, ten
    // buttons need 400 pixels; in a viewport 200 wide and 300 high with an 8-pixel bar, the
    // container becomes 184 wide.
    if (height > group.viewport.getHeight())
        containerWidth -= 2 * group.viewport.getScrollBarThickness();
    group.container.setSize (juce::jmax (0, containerWidth), height);

    for (int i = 0; i < list.size(); ++i)
        list[i]->setBounds (0, i * rowHeight, group.container.getWidth(), rowHeight);
}
