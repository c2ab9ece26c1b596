/*
 * Turns a server notification object into a record with ready-made texts, and announces it while
 * it is being built. The constructor reads the common keys, has them worded according to type and
 * content, then plays the type's sound and shows the system notification. The destructor takes
 * down the rows that still point at the record.
 */
#include "client/model/records/KVNotification.h"

#include "client/comm/KVNotificationCenter.h"
#include "client/comm/KVSoundNotificationSystem.h"
#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/model/records/KVUser.h"
#include "platform/KVUtf8.h"

namespace
{
    /** A key of an object nested in the content; empty when the key or the object is missing. */
    juce::String nested (const juce::var& content, const char* objectKey, const char* key)
    {
        const auto inner = content.getProperty (juce::Identifier (objectKey), {});
        // The inner value is tested before its key is read, so a plain value in the object's place
        // also gives an empty text.
        if (! inner.isObject())
            return {};
        return KVJson::text (inner.getProperty (juce::Identifier (key), juce::var (juce::String())));
    }

    /** A content key with the empty text as its default. */
    juce::String orEmpty (const juce::var& content, const char* key)
    {
        return KVJson::text (content.getProperty (juce::Identifier (key), juce::var (juce::String())));
    }

    // Exactly one space counts as blank, because joining two empty names with a space gives that
    // text; two spaces would not count.
    bool emptyOrBlank (const juce::String& text)
    {
        return text.isEmpty() || text == " ";
    }

    // The pointer is taken by reference, so the notification's own field is cleared along with the
    // row. Passing true to removeSubItem deletes the item; a row without a parent is only
    // forgotten, not deleted.
    void removeRow (juce::TreeViewItem*& row)
    {
        if (row == nullptr)
            return;

        if (auto* parent = row->getParentItem())
            parent->removeSubItem (row->getIndexInParent(), true);

        row = nullptr;
    }
}

KVNotification::KVNotification (juce::var& notification)
{
    id = KVJson::integer (notification, "id");
    type = KVJson::text (notification, "type");
    content = KVJson::value (notification, "content");
    senderId = KVJson::largeInteger (notification, "sender_user_id");
    recipientId = KVJson::largeInteger (notification, "recipient_user_id");
    status = KVJson::text (notification, "status");
    dateSent = KVJson::text (notification, "date_sent");
    time = KVJson::secondsToTime (KVJson::parseInt64Clamped (dateSent));
    thumbnailUrl = KVJson::text (notification, "thumbnail");

    // Needs type, content and senderId from above, and has to run before the announcement, which
    // shows title and message.
    fillTexts();

    // Zero passes as a sound; only a negative result keeps the notification silent.
    if (const int sound = soundOfType(); sound >= 0)
        KVSoundNotificationSystem::getInstance()->notificationReceived (sound);

    // Its row in the notification lists keeps it where the desktop does not show it.
    KVNotificationCenter::displayMessage (title, message, thumbnailUrl, 0, false);
}

KVNotification::~KVNotification()
{
    // A notification without rows leaves before the thread check, so that check does not tie its
    // deletion to the message thread.
    if (popupRow == nullptr && listRow == nullptr)
        return;

    // Only a notification that rows show gets here, and rows live on the message thread: they
    // hook themselves in there, and the notification is read and dropped there (a click).
    JUCE_ASSERT_MESSAGE_THREAD
    removeRow (popupRow);
    removeRow (listRow);
}

// Types are compared exactly, spelling included. Some types that have a wording have no sound,
// such as new_comment and pull_request, and give -1.
int KVNotification::soundOfType() const
{
    if (type == "project_invitation")     return KVSoundNotificationSystem::invitationSound;
    if (type == "accepted_invitation")    return KVSoundNotificationSystem::invitationAcceptedSound;
    if (type == "revision_commited")      return KVSoundNotificationSystem::commitSound;
    if (type == "media_item_shared")      return KVSoundNotificationSystem::itemSharedSound;
    if (type == "branch_access_changed")  return KVSoundNotificationSystem::rightsChangedSound;
    return -1;
}

// Picks the wording by type. Title and message feed the system notification, while senderName,
// action, subject and detail hold the same news in pieces. A branch sets only some of the fields
// and the others stay empty, as all of them do for a type not listed here.
void KVNotification::fillTexts()
{
    // A missing or non-object content gives every key its default.
    const juce::var c = content.isObject() ? content : juce::var();
    auto key = [&c] (const char* name) { return KVJson::text (c, name); };

    // Both come from the content itself, so wordings built on them need no user record.
    const auto S = key ("sender_username");
    const auto P = key ("project_title");

    // The result can be null, and each branch that calls this tests for it.
    auto senderRecord = [this]() -> KVUser* { return IUserDataManager::getManager()->AccessUserById (senderId); };

    if (type == "project_invitation")
    {
        title = "Project invite.";
        message = "You have been invited to project" + P + " by user " + S;
        senderName = S;
        action = "invited you to project";
        subject = P;
    }
    else if (type == "project_application")
    {
        title = "Project application.";
        message = S + " applied to your project " + P;
        senderName = S;
        action = "applied to your project";
        subject = P;
    }
    else if (type == "new_comment")
    {
        const auto I = key ("item_title");
        title = "New comment.";
        message = S + " commented on " + I;
        senderName = S;
        action = "commented on";
        subject = I;
    }
    else if (type == "accepted_invitation")
    {
        title = "Invite accepted.";
        message = S + " accepted your invitation to collaborate on " + P;
        senderName = S;
        action = "accepted your invitation to collaborate on";
        subject = P;
    }
    else if (type == "accepted_application")
    {
        title = "Application accepted.";
        message = S + " accepted your application to collaborate on " + P;
    }
    else if (type == "new_workspace_message")
    {
        title = "New workspace message.";
        message = S + " left a workspace message on " + P;
        senderName = S;
        action = "left a workspace message on";
        subject = P;
        // Three states are possible here: "1" for online, "0" for offline, and empty when the
        // sender has no record.
        if (auto* sender = senderRecord())
            senderOnline = sender->GetOnline() ? "1" : "0";
        projectId = key ("project_id");
    }
    else if (type == "revision_commited")
    {
        auto* sender = senderRecord();
        auto revision = key ("revision_name");
        // An unnamed revision or branch is shown by its id. With no revision_name, revision_id 42
        // and branch_name main, the action names revision "42" and the subject is main.
        if (revision.isEmpty())
            revision = key ("revision_id");
        auto branch = key ("branch_name");
        if (branch.isEmpty())
            branch = key ("branch_id");

        title = "New commit.";
        message = "New commit with comment: " + key ("comment");
        senderName = sender != nullptr ? KVUtf8::text (sender->GetUserNik()) : juce::String();
        // The condition covers both tests, so a sender without a record counts as offline here,
        // unlike in a workspace message.
        senderOnline = sender != nullptr && sender->GetOnline() ? "1" : "0";
        action = "commited revision \"" + revision + "\" to branch ";
        subject = branch;
        detail = key ("comment");
    }
    else if (type == "media_item_shared")
    {
        auto* sender = senderRecord();
        // Has to be set before message, which starts with it.
        senderName = sender != nullptr ? KVUtf8::text (sender->GetUserNik()) : juce::String();
        senderOnline = sender != nullptr && sender->GetOnline() ? "1" : "0";
        title = "Item shared.";
        message = senderName + " shared media library item to you";
        action = "shared media library file to you";
        subject = " File id " + key ("id");
    }
    else if (type == "branch_access_changed")
    {
        if (auto* sender = senderRecord())
            senderName = sender->getDisplayName();
        // The record's display name wins; the content is consulted only when that is empty or one
        // space. Last name L and first name F give "L F"; both missing leave a single space, which
        // then gives way to the username.
        if (emptyOrBlank (senderName))
        {
            senderName = nested (c, "sender", "lastname") + " " + nested (c, "sender", "firstname");
            if (senderName == " ")
                senderName = nested (c, "sender", "username");
        }

        action = "changed your rights on";
        // Project and branch titles are joined with a double colon, as in Song::main; a missing
        // title leaves its side empty.
        subject = nested (c, "project", "title") + "::" + nested (c, "branch", "title");
        message = senderName + " " + action + " " + subject;

        // 0 leaves detail empty; 1 is worded as read and 2 as write.
        const auto access = KVJson::largeInteger (c, "new_access");
        if (access != 0)
            detail = juce::String ("Now you can ") + (access == 1 ? " read." : access == 2 ? " write." : "");
    }
    else if (type == "pull_request")
    {
        if (auto* sender = senderRecord())
            senderName = sender->getDisplayName();
        // Here the fallback name lies directly in the content, not in a nested sender object.
        if (emptyOrBlank (senderName))
            senderName = orEmpty (c, "sender_username");

        action = "sent you a pull request on";
        subject = orEmpty (c, "project_title") + "::" + orEmpty (c, "branch_title");
        message = senderName + " " + action + " " + subject;
    }
}
