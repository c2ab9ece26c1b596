#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <string>

class IDownloader;
class ServerTask;

/** Receives the progress of one transfer: the creator's value and the fraction done (0 to 1). */
class DownloadThreadHandler
{
public:
    virtual ~DownloadThreadHandler() = default;
    virtual void handleProgress (void* data, double fraction) = 0;
};

/**
    One file moved between the local disk and a storage address of the service, on a thread of
    its own (or on the caller's, through run()).

    Mode "up" sends the local file with an HTTP PUT; mode "down" fetches the address into the
    local file. The end goes to the listener as exactly one message on the message thread:
    "ThreadUploadEnd ", "ThreadUploadFail ", "ThreadDownloadEnd " or "ThreadDownloadFail "
    followed by the thread's name (the local path and a fresh UUID).

    A download is written to a temporary file beside the target and renamed into place only
    after a complete 2xx reply that matches what the server declared about the file (its size
    and hash, and that it is no web page where a media file belongs), so a failed, cancelled
    or stalled download leaves the earlier file as it was. The body may not pass the size the
    server declared (or, where it declared none, the reply's own length and the bound of what
    it carries), counted as written, and a reply that is no success writes nothing: the
    transfer stops at the first byte too many and fails, and its hidden file goes. Every reply
    the client streams to disk comes through here.

    The product never asks for a compressed reply. libcurl is told not to undo a content
    coding, so a stored file arrives as the storage holds it; a reply in a transfer coding
    other than chunked (which a server may use only where the request offered it) fails like
    a reply that is no success, before a byte of it is written. Whatever libcurl does undo
    still counts: the bounds count the bytes as they are written, after decoding.

    A transfer is stopped by its cancel flag, which the transfer's progress callback checks
    (libcurl calls it about once a second even while nothing moves), and then joined; it is
    never killed inside libcurl. Storage addresses other than http and https are refused.
*/
class DownloadThread : public juce::Thread,
                       public juce::ActionBroadcaster
{
public:
    DownloadThread (std::string url, std::string localPath, IDownloader* listener,
                    std::string mode, ServerTask* task);

    /** Cancels a running transfer and waits, without a limit, until it has ended. */
    ~DownloadThread() override;

    void run() override;

    /** Asks the transfer to stop; it aborts at its next progress report or retry pause.
        Callable from any thread. */
    void cancelCurlOperation();

    juce::String getMode() const { return juce::String (mode); }
    juce::File getFile() const { return juce::File (localPath); }

    /** True once the transfer has ended well: an upload answered 200, or a download answered
        2xx and moved into place. Read it after the end message or after run() returned. */
    bool hasSucceeded() const { return succeeded.load(); }

    /** True when a download failed because the service could not be reached or went away
        in the middle of the transfer (the connection refused, cut or silent), not for what
        the service answered. Read it like hasSucceeded. */
    bool lostTheService() const { return serviceLost.load(); }

    /** How often an upload that the storage answers with 400 is tried in all, and the pause
        before the first retry; each further pause is twice the one before. */
    struct RetryPolicy
    {
        int maxAttempts = 5;
        int firstPauseMs = 1000;
    };

    static void setUploadRetryPolicy (RetryPolicy policy);
    static RetryPolicy getUploadRetryPolicy();

    /** When a transfer counts as stalled: its speed stayed below minBytesPerSecond for
        seconds in a row (an upload's wait for the storage's answer included). A stalled
        transfer fails like any other. */
    struct StallLimit
    {
        long minBytesPerSecond = 1;
        long seconds = 60;
    };

    static void setDownloadStallLimit (StallLimit limit);
    static StallLimit getDownloadStallLimit();

    /** What a download brings; it picks the bound of a body whose size nobody declared. */
    enum class Carries
    {
        chatAttachment,   // a file someone sent in a conversation
        libraryItem,      // a sample, preset, plug-in backup or other item of the sound library
        revisionFile      // one file of a project's revision
    };

    /** The most a download may write where neither the server nor the reply declares its
        size, by what it carries: the one place these bounds are named. They are counted as
        the bytes are written, after libcurl has undone the reply's transfer coding, so a small
        compressed body cannot fill the disk. A body past its bound stops at once and fails,
        and its hidden file goes.
        - a chat attachment is a file handed from person to person: 1 GiB;
        - a library item is one sound, preset or plug-in backup archive: 4 GiB;
        - a revision file may be a long multitrack recording: 16 GiB. */
    struct UndeclaredSizeLimits
    {
        juce::int64 chatAttachmentBytes = (juce::int64) 1 << 30;
        juce::int64 libraryItemBytes = (juce::int64) 4 << 30;
        juce::int64 revisionFileBytes = (juce::int64) 16 << 30;

        juce::int64 of (Carries carried) const;
    };

    static void setUndeclaredSizeLimits (UndeclaredSizeLimits limits);
    static UndeclaredSizeLimits getUndeclaredSizeLimits();

    /** What the server declared about the file a download brings. A reply that disagrees
        with it fails and leaves the earlier file as it was. */
    struct Expectation
    {
        /** The file's length in bytes; 0 when the server gave none. */
        juce::int64 size = 0;
        /** SHA-256 of the file's bytes as 64 hexadecimal digits; anything else is not checked. */
        juce::String sha256;
        /** The file is a media file: a web page in its place (text/html, or a body that
            begins with "<!DOCTYPE html" or "<html") is the storage's error page, unless the
            file is a web page itself. */
        bool mediaFile = false;
        /** What the file is, for the bound of a body whose size is declared nowhere. */
        Carries carries = Carries::chatAttachment;
    };

    /** Set by the creator before the transfer starts. */
    void setExpectation (Expectation expected) { expectation = std::move (expected); }

    /** The name the task's row and its failure give the file: its own name unless the creator
        sets another before the transfer starts (a pull names the file by its path in the
        project, whatever the local file it arrives in is called). */
    void setShownName (const juce::String& name) { shownName = name; }
    juce::String getShownName() const { return shownName.isNotEmpty() ? shownName : getFile().getFileName(); }

    /** Optional receiver of progress reports and the value handed back with each; set by the
        creator before the transfer starts. */
    void* progressData = nullptr;
    DownloadThreadHandler* progressHandler = nullptr;

    /** Called by libcurl's progress callback; returns false to abort the transfer. */
    bool reportProgress (double downTotal, double downNow, double upTotal, double upNow);

private:
    bool upload();
    bool download();
    bool isCancelled() const;
    bool pauseBeforeRetry (int attempt);
    void showConnectionError (const char* errorText, long status, int code) const;

    bool matchesExpectation (juce::int64 received, const juce::String& digest, const std::string& head,
                             const std::string& contentType) const;

    IDownloader* listener;
    Expectation expectation;
    double lastBytes = 0;
    bool cancelRequested = false;        // guarded by the transfer lock
    std::atomic<bool> succeeded { false };
    std::atomic<bool> serviceLost { false };
    ServerTask* task;
    std::string url;
    juce::String localPath;
    juce::String shownName;
    std::string mode;

    JUCE_DECLARE_NON_COPYABLE (DownloadThread)
};
