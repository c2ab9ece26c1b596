#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

/**
    A preview's stream held in memory while it plays: a thread of its own downloads the
    source in chunks, and reads are served from what has arrived, waiting (in 1 ms steps)
    for bytes that are still on their way.

    Memory is taken block by block as bytes arrive, never from the length the source
    announces, so an absurd or missing length costs nothing; a preview larger than
    maxBytes is cut there and counts as failed. A source that ends before its announced
    length (a broken or stalled connection) ends the download as failed; reads then stop at
    what arrived. The play position can only be set within what has arrived.
*/
class PlayerInputStream : public juce::InputStream,
                          private juce::Thread
{
public:
    /** Takes over the source; the download starts at once. */
    PlayerInputStream (juce::InputStream* source, const juce::String& name, juce::int64 chunkSize);
    ~PlayerInputStream() override;

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destination, int maxBytes) override;
    juce::int64 getPosition() override                 { return position.load(); }
    bool setPosition (juce::int64 newPosition) override;

    /** The length the source announced, -1 when it gave none (or an unusable one). */
    juce::int64 getAnnouncedLength() const             { return announced; }
    juce::int64 getDownloaded() const                  { return downloaded.load (std::memory_order_acquire); }
    /** Downloaded bytes over the announced length; 1 once a download without one ended. */
    double getDownloadedFraction() const;
    bool hasEnded() const                              { return ended.load(); }
    /** Every announced byte has arrived. */
    bool isComplete() const                            { return complete.load(); }
    /** The download ended short of the announced length, or past maxBytes. */
    bool hasFailed() const                             { return ended.load() && ! complete.load(); }

    /** Asks the download to stop and waits until it has (the source is cancelled where it
        can be). Reads waiting for bytes return at once afterwards. */
    void stopFilling();
    /** The downloaded bytes, whole only when isComplete. */
    juce::MemoryBlock copyData() const;

    const juce::String& getName() const                { return name; }

    static constexpr juce::int64 maxBytes = (juce::int64) 512 * 1024 * 1024;
    static constexpr juce::int64 blockSize = (juce::int64) 1024 * 1024;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PlayerInputStream)

private:
    void run() override;
    void copyOut (char* destination, juce::int64 from, juce::int64 count) const;

    std::unique_ptr<juce::InputStream> source;
    const juce::String name;
    const juce::int64 chunkSize;
    juce::int64 announced = -1;

    std::vector<std::unique_ptr<char[]>> blocks;   // filled by the download, read below `downloaded`
    std::atomic<juce::int64> downloaded { 0 };
    std::atomic<juce::int64> position { 0 };
    std::atomic<bool> ended { false }, complete { false }, reading { false };
};
