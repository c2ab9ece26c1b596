/*
 * Picks the two images that stand for a chat attachment and, for a remote picture, downloads and
 * decodes it on a separate thread. chooseImages() decides by revision id, then by file extension,
 * and draws a built-in tile, decodes a local file at once or starts an ImageDownloaderThread. That
 * thread leaves the images alone: it posts the decoded picture to the message thread, where
 * showPicture() sets them and a broadcast follows. The posted call shares a cell that the
 * destructor sets to null, so it may outlive the attachment.
 */
#include "client/comm/ChatAttachment.h"

#include "client/model/records/KVSoftware.h"
#include "client/net/Web.h"
#include "client/projects/IProjectManager.h"
#include "platform/KVBroadcastBus.h"
#include "platform/KVSafeImage.h"
#include "platform/KVUtf8.h"

namespace
{
    // fetch_add() returns the value before the addition, so the first attachment gets display id
    // 1.
    std::atomic<juce::int64> displayCounter { 1 };

    const juce::Colour tileBlue (0xff2f7fd8);
    const juce::Colour tileGrey (0xff9a9a9a);

    void drawFileSymbol (juce::Graphics& g, juce::Rectangle<float> area)
    {
        juce::Path page;
        const auto a = area.reduced (area.getWidth() * 0.28f, area.getHeight() * 0.2f);
        page.startNewSubPath (a.getX(), a.getY());
        page.lineTo (a.getRight() - a.getWidth() * 0.35f, a.getY());
        page.lineTo (a.getRight(), a.getY() + a.getWidth() * 0.35f);
        page.lineTo (a.getRight(), a.getBottom());
        page.lineTo (a.getX(), a.getBottom());
        page.closeSubPath();
        g.strokePath (page, juce::PathStrokeType (1.5f));
    }

    void drawWave (juce::Graphics& g, juce::Rectangle<float> area)
    {
        juce::Path wave;
        const auto a = area.reduced (area.getWidth() * 0.15f);
        for (int i = 0; i <= 24; ++i)
        {
            const float x = a.getX() + a.getWidth() * (float) i / 24.0f;
            // The last factor fades the sine towards both ends: it is 1 at i = 12 and 1 - 12/14,
            // about 0.14, at i = 0 and i = 24.
            const float y = a.getCentreY() + std::sin ((float) i * 0.9f) * a.getHeight() * 0.35f * (1.0f - std::abs ((float) i - 12.0f) / 14.0f);
            if (i == 0)
                wave.startNewSubPath (x, y);
            else
                wave.lineTo (x, y);
        }
        g.strokePath (wave, juce::PathStrokeType (1.5f));
    }

    bool isPictureName (const juce::String& extension)
    {
        // Compared exactly: a name in capitals gets the plain file tile.
        return juce::StringArray { ".jpg", ".jpeg", ".png", ".tiff", ".bmp", ".gif", ".tga" }.contains (extension);
    }
}

// The grey flag matters for the midi, wave and file tiles; the other three return from the switch
// before it is read. The size varies as well, from 32 to 256 pixels, so a view must not assume one
// size.
juce::Image ChatAttachment::makeTile (Tile tile, bool grey)
{
    const bool large = tile == Tile::arrangement || tile == Tile::cubase;
    const int size = tile == Tile::prohibited ? 256 : (large ? 34 : 32);
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);
    const auto area = image.getBounds().toFloat();

    switch (tile)
    {
        case Tile::prohibited:
            g.setColour (juce::Colours::red);
            g.drawEllipse (area.reduced (20.0f), 24.0f);
            g.drawLine (60.0f, 60.0f, 196.0f, 196.0f, 24.0f);
            return image;

        case Tile::arrangement:
        {
            g.setColour (juce::Colour (0xffd0342c));
            g.fillRoundedRectangle (area, 4.0f);
            g.setColour (juce::Colours::white);
            juce::Path head;
            head.addTriangle (9.0f, 24.0f, 17.0f, 8.0f, 25.0f, 24.0f);
            g.fillPath (head);
            g.fillEllipse (15.0f, 26.0f, 4.0f, 4.0f);
            return image;
        }

        case Tile::cubase:
            g.setColour (juce::Colour (0xff1c2f6b));
            g.fillRoundedRectangle (area, 4.0f);
            g.setColour (juce::Colours::white);
            g.setFont (15.0f);
            g.drawText ("x2", image.getBounds(), juce::Justification::centred);
            return image;

        default:
            break;
    }

    g.setColour (grey ? tileGrey : tileBlue);
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (juce::Colours::white);

    if (tile == Tile::midi)
    {
        g.setFont (10.0f);
        g.drawText ("MIDI", image.getBounds(), juce::Justification::centred);
    }
    else if (tile == Tile::wave)
    {
        drawWave (g, area);
    }
    else
    {
        drawFileSymbol (g, area);
    }

    return image;
}

ChatAttachment::ChatAttachment (const KVAttachment& source)
    : attachment (source), displayId (displayCounter.fetch_add (1))
{
    // A revision id of 0 means a plain file, whose record stays as copied. Otherwise the record
    // receives the full revision and takes its title as name, provided a project manager exists.
    if (attachment.getRevisionId() == 0)
        return;

    if (auto* projects = IProjectManager::GetManagerIfExists())
    {
        attachment.getRevision() = projects->getRevisionByIdAndBranchID (attachment.getRevisionId(), attachment.getRevisionBranchId(),
                                                                          attachment.getRevisionProjectId());
        attachment.setName (attachment.getRevision().getTitle().toStdString());
    }
}

ChatAttachment::~ChatAttachment()
{
    // The loader reads this object's members, so it is joined first, without a time limit. The
    // cell is cleared after that, so a picture already posted to the message thread finds null and
    // is dropped.
    if (loader != nullptr)
    {
        loader->signalThreadShouldExit();
        loader->waitForThreadToExit (-1);
    }

    *self = nullptr;
}

bool ChatAttachment::isLoading() const
{
    // The loader object is kept after its run, so its presence alone says nothing. This can turn
    // false before the picture appears, while the posted call still waits in the message queue.
    return loader != nullptr && loader->isThreadRunning();
}

void ChatAttachment::chooseImages()
{
    if (attachment.getRevisionId() != 0)
    {
        mainImage = secondImage = KVSoftware::getSoftwareById ((long) attachment.getRevisionSoftwareId()).getLoadedThumbnail();
        return;
    }

    const auto name = KVUtf8::text (attachment.getFileName());
    // The last dot counts and stays in the extension: "song.mix.wav" gives ".wav". A name without
    // a dot gives an empty extension and ends at the plain file tile.
    const auto dot = name.lastIndexOfChar ('.');
    const auto extension = dot >= 0 ? name.substring (dot) : juce::String();

    const auto tiles = [this] (Tile tile)
    {
        mainImage = makeTile (tile, false);
        secondImage = makeTile (tile, tile != Tile::arrangement && tile != Tile::cubase);
    };

    if (extension == ".midi")       tiles (Tile::midi);
    else if (extension == ".wav")   tiles (Tile::wave);
    else if (extension == ".arr")   tiles (Tile::arrangement);
    else if (extension == ".cwb")   tiles (Tile::cubase);
    else if (! isPictureName (extension))
        tiles (Tile::file);
    else if (attachment.isLocalFile())
    {
        // A file being sent is shown at its own size; one the door refuses, as refused. Its
        // display name is its path; a server's display name never names a file here.
        const auto path = KVUtf8::strict (attachment.getNiceName());
        const auto picture = path.has_value() ? KVSafeImage::decodeFile (juce::File (*path)) : juce::Image();

        if (picture.isValid())
            mainImage = secondImage = picture;
        else
            showPicture (picture);
    }
    else
    {
        // Neither image is set in this branch, so after a first call both stay null until the
        // loader's picture arrives.
        loader = std::make_unique<ImageDownloaderThread> (*this);
        loader->startThread();
    }
}

void ChatAttachment::showPicture (const juce::Image& picture)
{
    if (picture.isValid())
    {
        // Both members share one image of 64 by 64 pixels, whatever the proportions: a picture of
        // 400 by 200 is squeezed in width.
        mainImage = secondImage = picture.rescaled (64, 64, juce::Graphics::mediumResamplingQuality);
    }
    else
    {
        mainImage = makeTile (Tile::prohibited, false);
        secondImage = makeTile (Tile::file, true);
    }
}

//==============================================================================
ImageDownloaderThread::ImageDownloaderThread (ChatAttachment& owner)
    : juce::Thread ("ImageDownloaderThread"), attachment (owner)
{
}

ImageDownloaderThread::~ImageDownloaderThread()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void ImageDownloaderThread::run()
{
    const auto address = KVUtf8::text (attachment.attachment.getURL());
    // Leaving here, or after a failed connection below, keeps the images as they are and sends no
    // broadcast.
    if (! WEB::isWebAddress (address))
        return;

    int status = 0;
    auto stream = juce::URL (address).createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                             .withConnectionTimeoutMs (10000)
                                                             .withNumRedirectsToFollow (5)
                                                             .withStatusCode (&status));

    // An error status is no picture of the attachment: the address could not be opened.
    if (stream == nullptr || status < 200 || status > 299 || threadShouldExit())
        return;

    juce::MemoryBlock bytes;
    // One byte more than the limit is read to tell the two cases apart: 16777216 bytes are still
    // decoded, while a larger reply reaches 16777217, leaves the picture invalid and so ends as
    // the refused tile.
    stream->readIntoMemoryBlock (bytes, maxPictureBytes + 1);

    // Other people's files: decoded here, off the message thread, and only by the door.
    juce::Image picture;
    if (bytes.getSize() <= (size_t) maxPictureBytes)
        picture = KVSafeImage::decode (bytes.getData(), bytes.getSize());

    if (threadShouldExit())
        return;

    // The views draw the tiles on the message thread: the picture is handed over there, where
    // the attachment is deleted too, and is dropped if the attachment has gone by then.
    juce::MessageManager::callAsync ([owner = attachment.self, picture]
    {
        if (auto* shown = *owner)
        {
            // The images must be set before the broadcast, since the message has the views draw
            // them again.
            shown->showPicture (picture);
            KVBroadcastBus::getInstance().broadcastMessage ("REPAINT_ITEM_PICTURE_IS_LOAD " + juce::String (shown->displayId));
        }
    });
}
