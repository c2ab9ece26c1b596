#pragma once

#include "client/model/records/KVAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class ChatAttachment;

/** Loads the picture of one image attachment, once, and has its tile repainted. */
class ImageDownloaderThread : public juce::Thread
{
public:
    explicit ImageDownloaderThread (ChatAttachment& owner);
    ~ImageDownloaderThread() override;
    void run() override;

    /** Bytes of a picture read at most; a larger reply counts as no picture. */
    static constexpr int maxPictureBytes = 16 * 1024 * 1024;

private:
    ChatAttachment& attachment;
};

/**
    One attachment as the conversation views show it: a copy of the record and its two tile
    images (coloured and grey), chosen by the file's kind, or the picture of an image
    attachment, which is loaded in the background. Made once per attachment by the chat
    service and kept as long as the service.

    Views draw the images on the message thread; the loader hands the picture there, where
    the images are set and "REPAINT_ITEM_PICTURE_IS_LOAD " with the attachment's display number
    is sent through the in-process bus, which the views look up with
    ChatManager::findChatAttachment. Attachments are deleted on the message thread.
*/
class ChatAttachment
{
public:
    explicit ChatAttachment (const KVAttachment& attachment);
    ~ChatAttachment();

    /** Picks the images by the attachment's kind and starts the picture's loader where one
        is needed. */
    void chooseImages();

    const KVAttachment& getAttachment() const  { return attachment; }
    KVAttachment& getAttachment()              { return attachment; }
    juce::int64 getDisplayId() const           { return displayId; }
    bool isLoading() const;

    juce::Image mainImage, secondImage;

    /** The built-in tiles, for the views and the tests. */
    enum class Tile { midi, wave, arrangement, cubase, file, prohibited };
    static juce::Image makeTile (Tile tile, bool grey);

private:
    friend class ImageDownloaderThread;

    /** The picture's tiles; a picture that could not be read shows the refused tile. */
    void showPicture (const juce::Image& picture);

    KVAttachment attachment;
    juce::int64 displayId;
    // What a picture handed to the message thread finds of the attachment: null once it has
    // gone (both read and written on the message thread).
    std::shared_ptr<ChatAttachment*> self = std::make_shared<ChatAttachment*> (this);
    std::unique_ptr<ImageDownloaderThread> loader;
};
