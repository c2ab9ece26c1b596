#pragma once

#include "client/library/KVThumbnailInterface.h"

class KorvanthellProject;

/**
    An invitation of one user by another to join a cloud project: one the current user sent
    or one the user received. Read from an element of the "/invitations" reply, or made from
    the reply to an invitation the user has just sent.
*/
class KVInvite
{
public:
    /** One element of the "/invitations" reply. */
    explicit KVInvite (juce::var& object);

    /** An invitation the current user has just sent: id and recipient from the reply, the
        rest from the project and the message; pending (status 0), sent now, with the
        project's picture. */
    KVInvite (juce::var& reply, KorvanthellProject& project, juce::String& message);

    /** Overwrites every field from an element of the "/invitations" reply. */
    void updateInfos (juce::var& object);

    int GetID() const            { return id; }
    int GetSenderID() const      { return senderId; }
    int GetRecepientID() const   { return recipientId; }
    int GetProjectID() const     { return projectId; }
    int GetStatus() const        { return status; }
    bool GetIsSent() const       { return sent; }
    bool getIsSent() const       { return sent; }
    juce::String getName() const { return name; }

    // Read directly by the invitation views.
    juce::String message;
    juce::Time date;
    /** The project's picture; its address comes from "thumbnail". */
    KVThumbnailInterface picture;

private:
    int id = 0;
    int senderId = 0;
    int recipientId = 0;
    int projectId = 0;
    int status = 0;
    bool sent = false;
    juce::String name;
};
