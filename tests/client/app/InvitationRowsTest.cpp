// The invitations tab and the notifications tab of the running application: an invitation the
// person sends is in the "Sent" list as soon as the service took it, and rows whose picture
// the service withholds or that the picture door refuses show the default picture the other
// views show.

#include "ReachableViewsFixture.h"

#include "client/app/contacts/KVContactsCollectionComponent.h"
#include "client/model/IUserDataManager.h"
#include "client/model/records/KVInvite.h"
#include "client/model/records/KVUser.h"
#include "client/projects/IProjectManager.h"
#include "client/ui/chat/KVInvitesTab.h"
#include "client/ui/chat/invites/KVITListBoxes.h"
#include "client/ui/chat/invites/KVITSentReceivedView.h"
#include "client/ui/chat/invites/KVInviteSendDialog.h"
#include "client/ui/kit/KVViewForEmptyScreenComponent.h"
#include "client/ui/projects/browse/KVBrowseImages.h"
#include "client/ui/projects/tree/KVSentReceivedRowComponent.h"
#include "support/PeerPointer.h"
#include "support/client/FakeMembers.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace InvitationRowsTestFile
{

using kvtest::near;
using kvtest::pixelOf;

namespace
{
    /** Night Drive, a project of the user's own (user 1). */
    const char* const ownProject = R"([{"id": 9, "title": "Night Drive", "user_id": 1, "type": 2, "date_mod": 200, "branches": []}])";

    /** Runs the step on the message thread every few milliseconds until it says it is done:
        for a person's steps inside a dialog's modal loop. */
    struct RepeatedStep : private juce::Timer
    {
        explicit RepeatedStep (std::function<bool()> s) : step (std::move (s)) { startTimer (20); }
        ~RepeatedStep() override { stopTimer(); }

        void timerCallback() override
        {
            if (step())
                stopTimer();
        }

        std::function<bool()> step;
    };

    /** What a picture drawn into w x h pixels over the background shows at (x, y). */
    juce::Colour drawnPixel (const juce::Image& picture, juce::Colour background, int w, int h, int x, int y)
    {
        juce::Image out (juce::Image::ARGB, w, h, true);
        juce::Graphics g (out);
        g.fillAll (background);
        g.drawImage (picture.rescaled (w, h, juce::Graphics::highResamplingQuality), juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h));
        return out.getPixelAt (x, y);
    }

    template <class Found>
    Found* findShowing (juce::Component& root, const std::function<bool (Found&)>& matches)
    {
        Found* found = nullptr;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            if (auto* f = dynamic_cast<Found*> (&c); f != nullptr && f->isShowing() && matches (*f))
                found = f;
            for (auto* child : c.getChildren())
                walk (*child);
        };
        walk (root);
        return found;
    }

    struct InvitationRows : public kvtest::ReachableViews
    {
        ~InvitationRows() override
        {
            s.app.reset();
            InvitesUpdateThread::setInterval (1000);
        }

        FakeMembers members { s.session.service };
    };
}

TEST_F (InvitationRows, ASentInvitationIsInTheSentListAtOnce)
{
    // The list is polled until the projects are known and fetched; then the poll pauses, so
    // the sent invitation can only come from the sending itself. (The poller looks for projects
    // before they arrive and waits its interval then: a long interval from the start would
    // never fetch.)
    const auto fetches = [this] { return s.session.service.requestsTo ("GET", "/api/invitations").size(); };
    projects.setProjectList (ownProject);
    auto access = start();
    ASSERT_TRUE (kvtest::pumpUntil ([] { return ! IProjectManager::GetManager()->accessProjectList().empty(); }, 10000));

    access.open ("Invites");
    auto* view = findDescendantOfClass<KVITSentReceivedView> (access.content().getInvitesTab());
    ASSERT_NE (view, nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return fetches() > 0; }, 10000));
    InvitesUpdateThread::setInterval (600000);
    const auto fetched = fetches();
    // The wait under way ends with one more fetch at most.
    kvtest::pumpUntil ([&] { return fetches() > fetched; }, 2500);
    kvtest::pumpFor (300);
    const auto fetchedBeforeSending = fetches();

    kvtest::PeerPointer pointer (*s.app->launchWindow);
    auto& sent = view->getHeaderBar().getSentButton();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return sent.isShowing(); }, 5000));
    pointer.click (pointer.at (sent, sent.getLocalBounds().getCentre()));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return view->getSentList().isVisible() && view->getEmptyView().isVisible(); }, 3000));

    // In the dialog the person picks the project, the role and Mira, and presses "Invite".
    bool pressed = false;
    RepeatedStep inTheDialog ([&]
    {
        KVInviteSendDialog* dialog = nullptr;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* d = dynamic_cast<KVInviteSendDialog*> (desktop.getComponent (i)); d != nullptr && d->isShowing())
                dialog = d;
        if (dialog == nullptr)
            return false;

        auto& form = dialog->getForm();
        form.getProjects().setSelectedId (9, juce::sendNotificationSync);
        form.getRoles().setSelectedId (2, juce::sendNotificationSync);

        auto* tree = form.getRecipients() != nullptr ? findDescendantOfClass<KVContactsTreeView> (*form.getRecipients()) : nullptr;
        if (tree == nullptr || tree->getRootItem() == nullptr)
            return false;
        KVContactInfoTreeViewItem* mira = nullptr;
        std::function<void (juce::TreeViewItem&)> walk = [&] (juce::TreeViewItem& item)
        {
            item.setOpen (true);   // as the heading's arrow opens it
            if (auto* contact = dynamic_cast<KVContactInfoTreeViewItem*> (&item); contact != nullptr && contact->getUser() != nullptr
                                                                                   && contact->getUser()->GetId() == 2)
                mira = contact;
            for (int i = 0; i < item.getNumSubItems(); ++i)
                walk (*item.getSubItem (i));
        };
        walk (*tree->getRootItem());
        if (mira == nullptr)
            return false;

        kvtest::PeerPointer inDialog (*dialog);
        if (! mira->GetUserSelected())
            inDialog.click (inDialog.at (*tree, mira->getItemPosition (true).getCentre()));
        if (! form.getInviteButton().isEnabled())
            return false;
        inDialog.click (inDialog.at (form.getInviteButton(), form.getInviteButton().getLocalBounds().getCentre()));
        pressed = true;
        return true;
    });

    // The dialog runs until the service took the invitation.
    auto& compose = view->getHeaderBar().getComposeButton();
    pointer.click (pointer.at (compose, compose.getLocalBounds().getCentre()));
    ASSERT_TRUE (pressed);
    ASSERT_EQ (members.sentForms().size(), 1u);

    KVSentReceivedRowComponent* row = nullptr;
    EXPECT_TRUE (kvtest::pumpUntil ([&]
    {
        row = findShowing<KVSentReceivedRowComponent> (view->getSentList(), [] (KVSentReceivedRowComponent& r)
                                                       { return r.getTitleText().startsWith ("Night Drive"); });
        return row != nullptr;
    }, 3000)) << "the sent invitation is not in \"Sent\"";
    EXPECT_FALSE (view->getEmptyView().isVisible());
    EXPECT_EQ (fetches(), fetchedBeforeSending) << "the list was not fetched again";
    kvtest::pumpFor (300);
    kvtest::writeScreenshot (*s.app->launchWindow, "InvitesTab-SentAtOnce");
}

TEST_F (InvitationRows, RowsWhosePictureIsRefusedOrMissingShowTheDefaultPicture)
{
    // An invitation whose project picture is no picture, and a notification whose sender's
    // picture the service does not give.
    auto& service = s.session.service;
    service.putStored ("pictures/broken.png", "this is not a picture at all");
    projects.setProjectList (ownProject);
    members.setInvitationsReply (R"([{"id": "41", "job_id": 9, "from_user": 7, "to_user": 1, "status": 0, "message": "join us",
        "name": "Harbour Lights", "thumbnail": ")" + service.storageUrl ("pictures/broken.png") + R"("}])");
    s.reference.addNotification (502, kvtest::withKey (FakeReferenceData::notificationJson (502, "revision_commited", R"({"project_id": 9})"),
                                                       "thumbnail", juce::String (service.storageUrl ("pictures/missing.png"))));

    auto access = start();
    ASSERT_TRUE (kvtest::pumpUntil ([] { return ! IProjectManager::GetManager()->accessProjectList().empty(); }, 10000));

    // The invitation row: the default project picture at the left, the title beside it.
    access.open ("Invites");
    auto& tab = access.content().getInvitesTab();
    KVSentReceivedRowComponent* invitation = nullptr;
    const auto defaultProject = KVBrowseImages::defaultItemThumbnail();
    ASSERT_TRUE (defaultProject.isValid());
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        invitation = findShowing<KVSentReceivedRowComponent> (tab, [] (KVSentReceivedRowComponent& r)
                                                              { return r.getTitleText().startsWith ("Harbour Lights"); });
        return invitation != nullptr && invitation->getWidth() > 0 && invitation->getInviteRecord() != nullptr
            && invitation->getInviteRecord()->picture.isThumbnailMissing()
            && near (pixelOf (*invitation, { 32, 32 }), drawnPixel (defaultProject, pixelOf (*invitation, { 2, 2 }), 40, 40, 20, 20));
    }, 20000)) << (invitation != nullptr ? pixelOf (*invitation, { 32, 32 }).toDisplayString (true) : juce::String ("no row"));
    EXPECT_FALSE (near (pixelOf (*invitation, { 32, 32 }), pixelOf (*invitation, { 2, 2 }))) << "a blank gap";
    EXPECT_EQ (invitation->getTitleLabel().getX(), 64);
    kvtest::pumpFor (300);
    kvtest::writeScreenshot (*s.app->launchWindow, "InvitesTab-RefusedPicture");

    // The notification row: the default user picture as its square thumbnail.
    access.open ("Notifications");
    auto* notifications = findDescendantOfClass<KVNotificationsListComponent> (access.content().getNotificationsTab());
    ASSERT_NE (notifications, nullptr);
    const auto defaultUser = IUserDataManager::getManager()->getDefaulfUserImage();
    ASSERT_TRUE (defaultUser.isValid());
    KVNotificationListItemComponent* row = nullptr;
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        row = kvtest::notificationRowOfType (*notifications, "revision_commited");
        return row != nullptr && row->isShowing()
            && near (pixelOf (*row, { 12 + 19, 11 + 19 }), drawnPixel (defaultUser, pixelOf (*row, { 2, 2 }), 38, 38, 19, 19));
    }, 20000)) << (row != nullptr ? pixelOf (*row, { 12 + 19, 11 + 19 }).toDisplayString (true) : juce::String ("no row"));
    EXPECT_FALSE (near (pixelOf (*row, { 12 + 19, 11 + 19 }), pixelOf (*row, { 2, 2 }))) << "a blank gap";
    kvtest::pumpFor (300);
    kvtest::writeScreenshot (*s.app->launchWindow, "NotificationsTab-MissingPicture");
}

} // namespace InvitationRowsTestFile
