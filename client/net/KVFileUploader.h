#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class DownloadThread;
class DownloadThreadHandler;
class IDownloader;
class ServerTask;

/**
    Puts one local file into the service's storage and registers it.

    upload_file asks the service for an upload address (POST "/files") and sends the bytes
    there with an "up" transfer run on the calling thread; commit registers the stored file
    (PUT "/files") and returns its id. The owner sets handler, handler_data and task before
    upload_file, and may cancel a running upload through the transfer that `thread` names.
*/
class KVFileUploader
{
public:
    explicit KVFileUploader (IDownloader* downloader);
    ~KVFileUploader();

    /** Asks for an upload address and sends the file there; blocks until the transfer has
        ended. True only when an address came back and the bytes were stored. */
    bool upload_file (const std::string& path, const std::string& nice_name);

    /** The upload-address exchange: the storage address, or empty when the service gave none
        that can be used. Sets `src` from a good reply and empties it after a refused one. */
    std::string get_link (const std::string& file_name, const std::string& content_type,
                          int64_t file_size, const std::string& nice_name);

    /** Sends the bytes through a transfer run on this thread; true when they were stored. */
    bool upload (const std::string& path, const std::string& url);

    /** Registers the stored file and returns its id, or 0 without one. A finished transfer of
        this uploader's listener is released first. Never throws. */
    int64_t commit (DownloadThread* transfer);

    /** The content type declared for a file extension given without its dot. */
    static std::string get_mime_type (const std::string& extension);

    IDownloader* downloader;
    std::string src;
    std::atomic<DownloadThread*> thread { nullptr };
    DownloadThreadHandler* handler = nullptr;
    void* handler_data = nullptr;
    ServerTask* task = nullptr;

private:
    // Without a listener nobody else frees the transfer: the uploader keeps the last one until
    // the next upload or its own end.
    std::unique_ptr<DownloadThread> ownTransfer;

    JUCE_DECLARE_NON_COPYABLE (KVFileUploader)
};
