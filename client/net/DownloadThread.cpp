#include "client/net/DownloadThread.h"
#include "client/net/StallLimit.h"

#include "client/library/MediaLibManager.h"
#include "client/model/MissingFolders.h"
#include "client/net/CommonHelpers.h"
#include "client/net/IDownloader.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/ServerTask.h"
#include "client/net/Web.h"
#include "client/projects/KVSha256.h"
#include "platform/KVUtf8.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <memory>

namespace
{
    // One lock for every transfer of the process: it guards the cancel flags and the progress
    // reports that several transfers add into one task.
    juce::CriticalSection& transferLock()
    {
        static juce::CriticalSection lock;
        return lock;
    }

    std::atomic<int> retryAttempts { DownloadThread::RetryPolicy().maxAttempts };
    std::atomic<int> retryFirstPauseMs { DownloadThread::RetryPolicy().firstPauseMs };
    std::atomic<long> stallBytesPerSecond { DownloadThread::StallLimit().minBytesPerSecond };
    std::atomic<long> stallSeconds { DownloadThread::StallLimit().seconds };

    std::atomic<juce::int64> chatAttachmentBound { DownloadThread::UndeclaredSizeLimits().chatAttachmentBytes };
    std::atomic<juce::int64> libraryItemBound { DownloadThread::UndeclaredSizeLimits().libraryItemBytes };
    std::atomic<juce::int64> revisionFileBound { DownloadThread::UndeclaredSizeLimits().revisionFileBytes };

    // How much of a download's beginning is kept to recognise a web page, leading blanks
    // included.
    constexpr size_t headLength = 1024;

    int progress_callback (void* transfer, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow)
    {
        if (transfer == nullptr)
            return 0;

        return static_cast<DownloadThread*> (transfer)->reportProgress ((double) downTotal, (double) downNow,
                                                                         (double) upTotal, (double) upNow) ? 0 : 1;
    }

    size_t read_data (char* buffer, size_t size, size_t count, void* file)
    {
        return std::fread (buffer, size, count, static_cast<FILE*> (file));
    }

    // What a download has received so far, counted and hashed as it is written.
    struct Received
    {
        FILE* file = nullptr;
        CURL* handle = nullptr;
        bool hashing = false;
        KVSha256 hash;
        juce::int64 bytes = 0;
        std::string head;

        // The most the body may hold: the size the server declared for the file, else the
        // reply's own length once its headers are in, and never more than the bound of what
        // the download carries.
        juce::int64 limit = -1;
        juce::int64 undeclaredBound = 0;
        bool headersRead = false;
        bool refused = false;
        // The reply came in a transfer coding other than chunked, which nothing asked for.
        bool unaskedCoding = false;
    };

    /** Whether a Transfer-Encoding value names a coding other than chunked. A server may use
        no other unless the request offered it (in a TE field), and no request here does. */
    bool namesUnaskedCoding (const std::string& value)
    {
        const auto codings = juce::StringArray::fromTokens (KVUtf8::text (value), ",", {});
        for (auto coding : codings)
        {
            coding = coding.upToFirstOccurrenceOf (";", false, false).trim();
            if (coding.isNotEmpty() && ! coding.equalsIgnoreCase ("chunked") && ! coding.equalsIgnoreCase ("identity"))
                return true;
        }
        return false;
    }

    size_t receive_header (char* buffer, size_t size, size_t count, void* state)
    {
        auto& received = *static_cast<Received*> (state);
        const std::string line (buffer, size * count);

        // Each reply's headers begin with its status line (an interim reply's too).
        if (line.rfind ("HTTP/", 0) == 0)
            received.unaskedCoding = false;

        static const std::string field = "transfer-encoding:";
        if (line.size() > field.size()
            && std::equal (field.begin(), field.end(), line.begin(),
                           [] (char f, char l) { return f == std::tolower ((unsigned char) l); })
            && namesUnaskedCoding (line.substr (field.size())))
            received.unaskedCoding = true;

        return size * count;
    }

    /** Whether the body may take the next bytes. Read when the first bytes arrive, after the
        headers: a reply that is no success (or comes in a coding nobody asked for) brings no
        file, and a body whose size the server did not declare is bound by the reply's own
        length and by the bound of what the download carries, whichever is smaller. */
    bool takes (Received& received, size_t incoming)
    {
        if (! received.headersRead)
        {
            received.headersRead = true;

            long status = 0;
            curl_easy_getinfo (received.handle, CURLINFO_RESPONSE_CODE, &status);
            // A coding nobody asked for is no reply to this request; undone, a few kilobytes
            // of it could stand for gigabytes.
            received.refused = status < 200 || status > 299 || received.unaskedCoding;

            curl_off_t length = -1;
            if (received.limit < 0)
            {
                received.limit = received.undeclaredBound;
                if (curl_easy_getinfo (received.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
                    received.limit = juce::jmin (received.limit, (juce::int64) length);
            }
        }

        // Counted here, as written: these are the bytes after libcurl undid a transfer coding,
        // not the ones on the wire.
        return ! received.refused && (juce::int64) incoming <= received.limit - received.bytes;
    }

    size_t receive_data (char* buffer, size_t size, size_t count, void* state)
    {
        auto& received = *static_cast<Received*> (state);

        // A server that sends more than it said it would is stopped here, before a byte too
        // many reaches the disk: checked only at the end, it could fill the disk first.
        if (! takes (received, size * count))
            return 0;

        const size_t written = std::fwrite (buffer, 1, size * count, received.file);

        if (received.hashing)
            received.hash.update (buffer, written);

        if (received.head.size() < headLength)
            received.head.append (buffer, juce::jmin (written, headLength - received.head.size()));

        received.bytes += (juce::int64) written;
        return written;
    }

    bool isSha256Text (const juce::String& text)
    {
        return text.length() == 64 && text.containsOnly ("0123456789abcdefABCDEF");
    }

    // The storage answers a missing or expired object with its error page, sometimes under
    // status 200: a body that opens like an HTML document.
    bool startsLikeWebPage (const std::string& head)
    {
        const auto start = head.find_first_not_of (" \t\r\n\f\v");
        if (start == std::string::npos)
            return false;

        const auto opensWith = [&] (const std::string& word)
        {
            return head.size() - start >= word.size()
                && std::equal (word.begin(), word.end(), head.begin() + (std::ptrdiff_t) start,
                               [] (char w, char h) { return w == std::tolower ((unsigned char) h); });
        };

        return opensWith ("<!doctype html") || opensWith ("<html");
    }

    bool isWebPageType (const juce::String& contentType)
    {
        return contentType.trim().toLowerCase().startsWith ("text/html");
    }

    /** Whether libcurl's result says the connection failed or ended before the reply was
        complete, rather than anything the service answered. */
    bool losesTheService (CURLcode result)
    {
        switch (result)
        {
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_CONNECT:
            case CURLE_OPERATION_TIMEDOUT:
            case CURLE_PARTIAL_FILE:
            case CURLE_GOT_NOTHING:
            case CURLE_SEND_ERROR:
            case CURLE_RECV_ERROR:
                return true;
            default:
                return false;
        }
    }

    void setProgressReports (CURL* handle, DownloadThread* transfer)
    {
        curl_easy_setopt (handle, CURLOPT_XFERINFOFUNCTION, progress_callback);
        curl_easy_setopt (handle, CURLOPT_XFERINFODATA, transfer);
        curl_easy_setopt (handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt (handle, CURLOPT_NOSIGNAL, 1L);
    }

    struct FileCloser
    {
        void operator() (FILE* file) const { if (file != nullptr) std::fclose (file); }
    };

    using OpenFile = std::unique_ptr<FILE, FileCloser>;
}

DownloadThread::DownloadThread (std::string address, std::string path, IDownloader* transferListener,
                                std::string transferMode, ServerTask* owningTask)
    : juce::Thread (KVUtf8::text (path) + juce::Uuid().toString()),
      listener (transferListener),
      task (owningTask),
      url (std::move (address)),
      // A path must name the very file its bytes name: one that is no UTF-8 names none, and
      // its transfer fails.
      localPath (KVUtf8::strict (path).value_or (juce::String())),
      mode (std::move (transferMode))
{
    if (listener != nullptr)
        addActionListener (listener);
}

DownloadThread::~DownloadThread()
{
    removeAllActionListeners();
    cancelCurlOperation();
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

void DownloadThread::setUploadRetryPolicy (RetryPolicy policy)
{
    retryAttempts.store (juce::jmax (1, policy.maxAttempts));
    retryFirstPauseMs.store (juce::jmax (0, policy.firstPauseMs));
}

DownloadThread::RetryPolicy DownloadThread::getUploadRetryPolicy()
{
    return { retryAttempts.load(), retryFirstPauseMs.load() };
}

void DownloadThread::setDownloadStallLimit (StallLimit limit)
{
    stallBytesPerSecond.store (juce::jmax (1L, limit.minBytesPerSecond));
    stallSeconds.store (juce::jmax (1L, limit.seconds));
}

long WEB::getStallBytesPerSecond()
{
    return stallBytesPerSecond.load();
}

long WEB::getStallSeconds()
{
    return stallSeconds.load();
}

DownloadThread::StallLimit DownloadThread::getDownloadStallLimit()
{
    return { stallBytesPerSecond.load(), stallSeconds.load() };
}

juce::int64 DownloadThread::UndeclaredSizeLimits::of (Carries carried) const
{
    switch (carried)
    {
        case Carries::libraryItem:    return libraryItemBytes;
        case Carries::revisionFile:   return revisionFileBytes;
        case Carries::chatAttachment: break;
    }
    return chatAttachmentBytes;
}

void DownloadThread::setUndeclaredSizeLimits (UndeclaredSizeLimits limits)
{
    chatAttachmentBound.store (juce::jmax<juce::int64> (0, limits.chatAttachmentBytes));
    libraryItemBound.store (juce::jmax<juce::int64> (0, limits.libraryItemBytes));
    revisionFileBound.store (juce::jmax<juce::int64> (0, limits.revisionFileBytes));
}

DownloadThread::UndeclaredSizeLimits DownloadThread::getUndeclaredSizeLimits()
{
    return { chatAttachmentBound.load(), libraryItemBound.load(), revisionFileBound.load() };
}

void DownloadThread::cancelCurlOperation()
{
    {
        const juce::ScopedLock guard (transferLock());
        cancelRequested = true;
    }

    notify();  // wakes a pause between upload attempts
}

bool DownloadThread::isCancelled() const
{
    const juce::ScopedLock guard (transferLock());
    return cancelRequested || threadShouldExit();
}

void DownloadThread::run()
{
    const bool up = mode == "up";
    if (! up && mode != "down")
        return;

    bool ok = false;
    try
    {
        ok = up ? upload() : download();
    }
    catch (...)
    {
        ok = false;
    }

    succeeded.store (ok);

    const juce::String word = up ? (ok ? "ThreadUploadEnd " : "ThreadUploadFail ")
                                 : (ok ? "ThreadDownloadEnd " : "ThreadDownloadFail ");
    sendActionMessage (word + getThreadName());
}

bool DownloadThread::upload()
{
    if (localPath.isEmpty())
        return false;

    const juce::File file (localPath);
    if (! file.existsAsFile())
        return false;

    if (task != nullptr)
        task->setMessage ("Uploading " + file.getFileName());

    if (! WEB::isWebAddress (KVUtf8::text (url)))
        return false;

    OpenFile source (kvFileOpen (localPath, "rb"));
    if (source == nullptr)
        return false;

    const int maxAttempts = retryAttempts.load();

    // The storage keeps the type the file is declared with, the media library's type of its
    // extension; every attempt sends the same single header line.
    const std::unique_ptr<curl_slist, decltype (&curl_slist_free_all)>
        headers (curl_slist_append (nullptr, ("Content-Type: " + MediaLibManager::getContentType (file.getFileExtension())).toRawUTF8()),
                 &curl_slist_free_all);

    for (int attempt = 1;; ++attempt)
    {
        CURL* handle = curl_easy_init();
        if (handle == nullptr)
            return false;

        fseeko (source.get(), 0, SEEK_END);
        const auto size = (curl_off_t) ftello (source.get());
        fseeko (source.get(), 0, SEEK_SET);

        char errorBuffer[CURL_ERROR_SIZE] = {};

        curl_easy_setopt (handle, CURLOPT_HTTP_VERSION, (long) CURL_HTTP_VERSION_1_1);
        curl_easy_setopt (handle, CURLOPT_READFUNCTION, read_data);
        curl_easy_setopt (handle, CURLOPT_UPLOAD, 1L);
        setProgressReports (handle, this);
        curl_easy_setopt (handle, CURLOPT_URL, url.c_str());
        WEB::limitToWebProtocols (handle);
        curl_easy_setopt (handle, CURLOPT_READDATA, source.get());
        curl_easy_setopt (handle, CURLOPT_INFILESIZE_LARGE, size);
        curl_easy_setopt (handle, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt (handle, CURLOPT_CONNECTTIMEOUT, 1200L);
        curl_easy_setopt (handle, CURLOPT_ERRORBUFFER, errorBuffer);

        // A storage that takes the file and never answers, or stops taking it, fails the
        // upload as a stalled download fails.
        curl_easy_setopt (handle, CURLOPT_LOW_SPEED_LIMIT, stallBytesPerSecond.load());
        curl_easy_setopt (handle, CURLOPT_LOW_SPEED_TIME, stallSeconds.load());

        const CURLcode result = curl_easy_perform (handle);
        long status = 0;
        curl_easy_getinfo (handle, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup (handle);

        if (result != CURLE_OK)
        {
            // A cancel is the user's own doing, not a connection error.
            if (! isCancelled())
                showConnectionError (errorBuffer, status, (int) result);
            return false;
        }

        if (status == 200)
            return true;

        if (status == 400 && ! isCancelled() && attempt < maxAttempts)
        {
            if (! pauseBeforeRetry (attempt))
                return false;
            continue;
        }

        if (! isCancelled())
            showConnectionError ("", status, 0);
        return false;
    }
}

bool DownloadThread::pauseBeforeRetry (int attempt)
{
    const auto pause = (juce::int64) retryFirstPauseMs.load() << juce::jmin (attempt - 1, 16);
    if (pause > 0)
        wait ((int) juce::jmin<juce::int64> (pause, std::numeric_limits<int>::max()));

    return ! isCancelled();
}

bool DownloadThread::download()
{
    if (localPath.isEmpty())
        return false;

    CURL* handle = curl_easy_init();
    if (handle == nullptr)
        return false;

    juce::File target (localPath);

    if (task != nullptr)
        task->setMessage ("Downloading " + getShownName());

    if (! WEB::isWebAddress (KVUtf8::text (url)))
    {
        curl_easy_cleanup (handle);
        return false;
    }

    WEB::createMissingFolders (target);

    // The bytes go to a hidden file beside the target; only a complete reply replaces it.
    juce::TemporaryFile partial (target, juce::TemporaryFile::useHiddenFile);
    OpenFile destination (kvFileOpen (partial.getFile().getFullPathName(), "wb"));
    if (destination == nullptr)
    {
        curl_easy_cleanup (handle);
        return false;
    }

    Received received;
    received.file = destination.get();
    received.handle = handle;
    received.hashing = isSha256Text (expectation.sha256);
    received.undeclaredBound = getUndeclaredSizeLimits().of (expectation.carries);
    if (expectation.size > 0)
        received.limit = expectation.size;

    curl_easy_setopt (handle, CURLOPT_URL, url.c_str());
    WEB::limitToWebProtocols (handle);
    // Nothing asks for a compressed reply: a content coding is not undone, and the file is
    // written as the storage holds it (see the class's note on codings).
    curl_easy_setopt (handle, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, receive_data);
    setProgressReports (handle, this);
    curl_easy_setopt (handle, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt (handle, CURLOPT_HEADERFUNCTION, receive_header);
    curl_easy_setopt (handle, CURLOPT_HEADERDATA, &received);

    // A reply whose body stops coming would otherwise hold the transfer, and its place in the
    // task, for ever.
    curl_easy_setopt (handle, CURLOPT_LOW_SPEED_LIMIT, stallBytesPerSecond.load());
    curl_easy_setopt (handle, CURLOPT_LOW_SPEED_TIME, stallSeconds.load());

    const CURLcode result = curl_easy_perform (handle);
    long status = 0;
    curl_easy_getinfo (handle, CURLINFO_RESPONSE_CODE, &status);
    char* typeOfReply = nullptr;
    curl_easy_getinfo (handle, CURLINFO_CONTENT_TYPE, &typeOfReply);
    const std::string contentType = typeOfReply != nullptr ? typeOfReply : "";
    curl_easy_cleanup (handle);

    const bool written = std::fclose (destination.release()) == 0;

    // A cancel is the user's own doing, not a lost service.
    if (result != CURLE_OK && losesTheService (result) && ! isCancelled())
        serviceLost = true;

    if (result != CURLE_OK || status < 200 || status > 299 || received.unaskedCoding || ! written)
        return false;

    const auto digest = received.hashing ? KVSha256::toHex (received.hash.finish()) : juce::String();
    if (! matchesExpectation (received.bytes, digest, received.head, contentType))
        return false;

    return partial.overwriteTargetFileWithTemporary();
}

bool DownloadThread::matchesExpectation (juce::int64 received, const juce::String& digest,
                                         const std::string& head, const std::string& contentType) const
{
    // A body without a length of its own ends wherever the connection ends: only the size the
    // server declared tells a whole file from a cut one.
    if (expectation.size > 0 && received != expectation.size)
        return false;

    if (isSha256Text (expectation.sha256) && ! digest.equalsIgnoreCase (expectation.sha256))
        return false;

    if (expectation.mediaFile)
    {
        const auto extension = juce::File (localPath).getFileExtension().toLowerCase();
        const bool webPageItself = extension == ".html" || extension == ".htm";

        // A type that is not even text is no storage's answer for a file: the reply is broken.
        const auto type = KVUtf8::strict (contentType);
        if (! type.has_value())
            return false;

        if (! webPageItself && (isWebPageType (*type) || startsLikeWebPage (head)))
            return false;
    }

    return true;
}

bool DownloadThread::reportProgress (double downTotal, double downNow, double upTotal, double upNow)
{
    const juce::ScopedLock guard (transferLock());

    if (cancelRequested || threadShouldExit())
        return false;

    // Each report adds only what moved since the previous one, so the transfers of one task
    // add up in its progress values.
    if (mode == "up")
    {
        if (task != nullptr && task->uploadTotal > 0)
            ServerTask::writeValue (task->uploadProgress,
                                    ServerTask::readValue (task->uploadProgress) + (upNow - lastBytes) / task->uploadTotal);

        if (upTotal > 0 && progressHandler != nullptr)
            progressHandler->handleProgress (progressData, upNow / upTotal);

        lastBytes = upNow;
    }
    else
    {
        if (task != nullptr && task->downloadTotal > 0)
            ServerTask::writeValue (task->downloadProgress,
                                    ServerTask::readValue (task->downloadProgress) + (downNow - lastBytes) / task->downloadTotal);

        if (downTotal > 0 && progressHandler != nullptr)
            progressHandler->handleProgress (progressData, downNow / downTotal);

        lastBytes = downNow;
    }

    if (task != nullptr)
        if (auto* taskListener = dynamic_cast<IDownloader*> (task))
            taskListener->handleProgress (ServerTask::readValue (*task->getProgress()));

    return true;
}

void DownloadThread::showConnectionError (const char* errorText, long status, int code) const
{
    KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::NoIcon, "Connection error",
                                         KVUtf8::text (errorText) + " \n Http code: " + juce::String (status)
                                             + "\nError code: " + juce::String (code));
}
