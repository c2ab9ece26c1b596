/*
 * Shows one invitation as a row with picture, title, link, date and the other party, and lets the
 * user answer it. setInvite() fills the texts, resized() places the child components, and paint()
 * draws the picture, the status and the party line around them, so these two have to agree on
 * where the text starts. An answer takes the row out of its list at once through the shared list
 * hooks while a worker tells the server; if that fails, the invitation is put back.
 */
#include "client/ui/projects/tree/KVSentReceivedRowComponent.h"

#include "client/model/UserInfoManager.h"
#include "client/model/records/KVInvite.h"
#include "client/model/records/KVUser.h"
#include "client/net/WorkerLauncher.h"
#include "client/net/Web.h"
#include "client/projects/ProjectManager.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/projects/browse/KVBrowseImages.h"
#include "client/ui/projects/tree/KVProjectRowImages.h"

namespace
{
    // One pair serves the rows of all lists, so each hook is given the list it has to change. A
    // hook that was not set is skipped in answer().
    struct ListHooks
    {
        KVSentReceivedRowComponent::ListHook remove, restore;
    };

    ListHooks& listHooks()
    {
        static ListHooks hooks;
        return hooks;
    }
}

void KVSentReceivedRowComponent::setListHooks (ListHook removeFromList, ListHook restoreToList)
{
    listHooks() = { std::move (removeFromList), std::move (restoreToList) };
}

KVSentReceivedRowComponent::KVSentReceivedRowComponent (juce::ListBox* owner, ButtonsDirection, bool received)
    : juce::GroupComponent ({}, {}), forReceivedList (received), ownerList (owner)
{
    buttonsGroup.setName ("operationsImageButtonsGroup");
    addAndMakeVisible (buttonsGroup);

    const auto link = KVProjectRowImages::externalLink();
    // The first argument gives the button the picture's own size, 12 x 12, so resized() only has
    // to position it.
    linkButton.setImages (true, true, true, link, 0.6f, juce::Colours::transparentBlack, link, 0.8f,
                          juce::Colours::transparentBlack, link, 1.0f, juce::Colours::transparentBlack);
    linkButton.addListener (this);
    addAndMakeVisible (linkButton);

    titleLabel.setFont (titleLabel.getFont().boldened());
    titleLabel.setColour (juce::Label::textColourId, KVAppColours::StdTextColour);
    titleLabel.setText ("This is title of invite", juce::dontSendNotification);
    addAndMakeVisible (titleLabel);

    dateLabel.setColour (juce::Label::textColourId, KVAppColours::FramesCommentLabelTextColour);
    addAndMakeVisible (dateLabel);
}

KVSentReceivedRowComponent::~KVSentReceivedRowComponent()
{
    buttonsGroup.setButtonsDelegate (nullptr);
    linkButton.removeListener (this);
}

void KVSentReceivedRowComponent::setInvite (InvitePtr newInvite)
{
    invite = std::move (newInvite);
    if (invite == nullptr)
        return;

    // The two spaces are measured as part of the title and so keep the link button, placed at the
    // label's right edge, away from the text.
    titleLabel.setText (invite->getName() + "  ", juce::dontSendNotification);
    dateLabel.setText (invite->date.formatted ("%d/%m/%Y"), juce::dontSendNotification);

    auto* users = UserInfoManager::GetInstance();
    const auto other = invite->GetIsSent() ? invite->GetRecepientID() : invite->GetSenderID();
    partyName = users->AccessUserById (other)->getDisplayName();

    // Status 1 shows as accepted, 2 as declined and anything else as pending. Rows of the received
    // list get no status picture.
    if (! forReceivedList)
        statusIcon = invite->GetStatus() == 1 ? KVProjectRowImages::accept()
                   : invite->GetStatus() == 2 ? KVProjectRowImages::decline() : KVProjectRowImages::pending();

    auto* self = users->GetSelf();
    // "Sent to:" needs a known own user who is the sender; while the own user is unknown the
    // caption is "By:".
    partyCaption = (self == nullptr || invite->GetSenderID() != self->GetId()) ? "By:" : "Sent to:";

    resized();
    repaint();
}

// buttonClicked() goes by the name: only "receivedAcceptImageButton" and
// "receivedDeclineImageButton" lead to an answer.
void KVSentReceivedRowComponent::addButton (const juce::String& name, long width, long height, const juce::Image& image)
{
    buttonsGroup.addButton (name, width, height, image);
    buttonsGroup.setButtonsDelegate (this);
}

juce::Image KVSentReceivedRowComponent::shownPicture() const
{
    if (invite == nullptr)
        return {};

    // A project without a picture, or whose picture failed or was refused, shows the default
    // project picture, as the project views do; one still on its way shows nothing yet.
    auto picture = invite->picture.getLoadedThumbnail();
    if (! picture.isValid() && invite->picture.isThumbnailMissing())
        picture = KVBrowseImages::defaultItemThumbnail();
    return picture;
}

// 64 is the margin of 12, the picture's 40 and another 12. paint() works out the same 64 or 20
// from the same picture; if the two differed, it would lay the row out again on every paint.
int KVSentReceivedRowComponent::textStart() const
{
    return (invite == nullptr || shownPicture().isValid()) ? 64 : 20;
}

void KVSentReceivedRowComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    const int x0 = textStart();
    // The order matters: the title's width depends on where the buttons begin, the link follows
    // the title, and the date goes below it.
    buttonsGroup.changeSizeAndBtnsPos (KVImageButtonsGroup::Row);
    buttonsGroup.setTopRightPosition (w - 10, 12);

    const auto titleFont = titleLabel.getFont();
    // A long title stops short of the buttons. With a row 400 wide and buttons 60 wide, the group
    // starts at 330 and the title gets at most 330 - 2 * 12 - 64 = 242.
    const int titleWidth = std::min (titleFont.getStringWidth (titleLabel.getText()),
                                     buttonsGroup.getX() - 2 * linkButton.getWidth() - 64);
    titleLabel.setBounds (x0, 12, std::max (0, titleWidth), (int) titleFont.getHeight());
    linkButton.setTopLeftPosition (titleLabel.getRight(), titleLabel.getY());

    const auto dateFont = dateLabel.getFont();
    // Leaves room for the party line that paint() draws 6 pixels below the title: with a font 15
    // high that line takes 6 to 21, and the date starts at 27.
    dateLabel.setBounds (x0, titleLabel.getBottom() + (int) dateFont.getHeight() + 12,
                         (int) (1.3 * dateFont.getStringWidth (dateLabel.getText())), (int) dateFont.getHeight());
}

void KVSentReceivedRowComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    g.fillAll (KVAppColours::ChatTabContentColour);
    g.setColour (KVAppColours::ChatTabRowSeparatorColour);
    g.drawHorizontalLine (h - 1, 64.0f, (float) w);

    if (invite == nullptr)
        return;

    int a = 20;
    invite->picture.getThumbnail();   // asks for the picture while there is none
    const auto thumbnail = shownPicture();
    if (thumbnail.isValid())
    {
        // The fill starts at the same 12, 12 as the rectangle, so exactly one tile shows,
        // unshifted.
        g.setTiledImageFill (thumbnail.rescaled (40, 40), 12, 12, 1.0f);
        g.fillRect (12, 12, 40, 40);
        a = 64;
    }

    // The picture arrived after the row was laid out: the texts move beside it before they
    // are drawn, rather than under the picture until something else lays the row out.
    if (titleLabel.getX() != a)
        resized();

    // Ends 10 pixels before the right edge, in line with the buttons group.
    if (invite->GetIsSent() && statusIcon.isValid())
        g.drawImage (statusIcon, juce::Rectangle<float> ((float) (w - 45), 12.0f, 35.0f, 21.0f));

    auto font = dateLabel.getFont();
    const int y = titleLabel.getBottom() + 6;
    const int captionWidth = font.getStringWidth (partyCaption);
    g.setColour (juce::Colour (136, 136, 136));
    g.setFont (font);
    g.drawText (partyCaption, a + 6, y, captionWidth, (int) font.getHeight(), juce::Justification::centredLeft, true);

    const auto bold = font.boldened();
    g.setFont (bold);
    g.drawText (partyName, a + 10 + captionWidth, y, bold.getStringWidth (partyName), (int) bold.getHeight(),
                juce::Justification::centredLeft, true);
}

void KVSentReceivedRowComponent::buttonClicked (juce::Button* button)
{
    if (button == nullptr || invite == nullptr)
        return;

    const auto name = button->getName();
    if (name == "linkImageButton")
    {
        const auto token = IProjectManager::cryptProjectId (invite->GetProjectID());
        // Opened only with a token, as the address would otherwise name no project.
        if (token.isNotEmpty())
            ProjectManager::openWebPage (juce::String (URL_GENERAL()) + "/jobs/view/" + token);
    }
    else if (name == "receivedAcceptImageButton")
    {
        answer (true);
    }
    else if (name == "receivedDeclineImageButton")
    {
        answer (false);
    }
}

// The row disappears before the server has answered. A restore cannot overtake the removal: it is
// posted to the message thread, which is still busy in this method until the removal is done.
void KVSentReceivedRowComponent::answer (bool accept)
{
    // Copied because the remove hook may let go of this row, and with it the member, while the
    // invitation is still in use.
    const auto shown = invite;
    const int inviteId = shown->GetID();
    const auto list = ownerList;

    // The worker has the id and finds the service's record itself: the row or the list may be
    // gone by the time the server answers.
    WorkerLauncher::start (accept ? "Accept invitation" : "Decline invitation", [inviteId, accept, list]
    {
        auto* service = ProjectManager::getInstance();
        InvitePtr record;
        for (const auto& candidate : service->accessInvites())
            if (candidate != nullptr && candidate->GetID() == inviteId)
                record = candidate;

        if (record == nullptr)
            return;

        const bool answered = accept ? service->acceptInvite (record) : service->rejectInvite (record);
        // Only a refused or failed answer goes on to the restore, and not when the worker has been
        // asked to stop.
        if (answered || WorkerLauncher::stopRequested())
            return;

        juce::MessageManager::callAsync ([list, record]
        {
            // The list may have been closed in the meantime; then there is nothing to put the
            // invitation back into.
            if (auto* box = list.getComponent())
                if (listHooks().restore)
                    listHooks().restore (*box, record);
        });
    });

    if (auto* box = ownerList.getComponent())
        if (listHooks().remove)
            listHooks().remove (*box, shown);
}
