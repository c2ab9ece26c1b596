/*
 * Sends a local file to storage in blocking steps on the calling thread. upload_file works out
 * name, type and size, get_link trades them for an address and leaves the stored file's key in
 * src, and upload runs the transfer. commit sends src back, so it belongs after an upload_file
 * that returned true. With a listener the transfer sits in the listener's pending list until
 * commit deletes it; without one ownTransfer holds it and commit leaves it alone.
 */
#include "client/net/KVFileUploader.h"

#include "client/model/KVJson.h"
#include "client/net/DownloadThread.h"
#include "client/net/IDownloader.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/Web.h"
#include "platform/KVUtf8.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    // The listener keeps its waiting transfers for its subclasses; the uploader files its
    // transfer there, and takes it out again, on the listener's behalf.
    struct PendingTransfers : IDownloader
    {
        static juce::Array<DownloadThread*>& of (IDownloader& listener)
        {
            // Naming the protected member through the derived struct makes it accessible, while
            // the pointer's type stays a member of IDownloader, so it applies to a listener of
            // another subclass too.
            return listener.*(&PendingTransfers::pendingTransfers);
        }
    };
}

KVFileUploader::KVFileUploader (IDownloader* listener) : downloader (listener) {}

KVFileUploader::~KVFileUploader() = default;

bool KVFileUploader::upload_file (const std::string& path, const std::string& nice_name)
{
    const juce::File file (KVUtf8::text (path));
    // getFileExtension keeps the dot: ".wav" becomes "wav", the form get_mime_type takes.
    const auto extension = file.getFileExtension().removeCharacters (".");

    const auto address = get_link (file.getFileName().toStdString(),
                                   get_mime_type (extension.toStdString()),
                                   file.getSize(), nice_name);
    if (address.empty())
        return false;

    return upload (path, address);
}

std::string KVFileUploader::get_link (const std::string& file_name, const std::string& content_type,
                                      int64_t file_size, const std::string& nice_name)
{
    const std::string& display = nice_name.empty() ? file_name : nice_name;
    const std::string body = "file_name=" + Api::escape (file_name)
                           + "&file_nice_name=" + Api::escape (display)
                           + "&content_type=" + Api::escape (content_type)
                           + "&file_size=" + std::to_string (file_size);

    try
    {
        const auto reply = KVJson::parse (WEB::POST (URL_BASE() + "/files", body, Api::username(), Api::password(), 30));

        const auto error = reply.getProperty ("errorDescription", juce::var()).toString();
        if (error.isNotEmpty())
        {
            KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Error", error);
            // A key left from an earlier upload must not survive a refusal, or commit would send
            // it again.
            src.clear();
            return {};
        }

        // Without a storage address of the web's own schemes there is nothing to send the
        // bytes to: the upload fails here instead of trying an address that cannot work.
        const auto url = reply.getProperty ("url", juce::var()).toString();
        if (! WEB::isWebAddress (url))
        {
            src.clear();
            return {};
        }

        src = reply.getProperty ("src", " ").toString().toStdString();
        return url.toStdString();
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }

    return {};
}

bool KVFileUploader::upload (const std::string& path, const std::string& url)
{
    auto* transfer = new DownloadThread (url, path, downloader, "up", task);
    transfer->progressHandler = handler;
    transfer->progressData = handler_data;

    // Published before run() blocks, so that another thread can reach the transfer to cancel it.
    thread.store (transfer);

    if (downloader != nullptr)
        PendingTransfers::of (*downloader).add (transfer);
    else
        ownTransfer.reset (transfer);

    // Called directly rather than through startThread(), so the result is already settled when
    // hasSucceeded() is read.
    transfer->run();
    return transfer->hasSucceeded();
}

int64_t KVFileUploader::commit (DownloadThread* transfer)
{
    if (transfer != nullptr && downloader != nullptr)
    {
        transfer->signalThreadShouldExit();
        PendingTransfers::of (*downloader).removeAllInstancesOf (transfer);

        // The exchange clears thread only while it still names this transfer; a newer one stays.
        // Both list and pointer let go before the delete, so neither is left dangling.
        auto* named = transfer;
        thread.compare_exchange_strong (named, nullptr);
        delete transfer;
    }

    try
    {
        const auto reply = KVJson::parse (WEB::PUT (URL_BASE() + "/files", "src=" + Api::escape (src),
                                                  Api::username(), Api::password(), 30));
        return KVJson::parseInt64Clamped (KVJson::text (reply, "id"));
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }

    // Reached after an exception; 0 tells the caller that no id was obtained.
    return 0;
}
