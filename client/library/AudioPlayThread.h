#pragma once

#include "common/preview/KVPrelistenEntity.h"
#include "common/preview/PlayerInputStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

class KVAudioFilePlayer;

/**
    Opens and watches one preview for the preview player: a local file, or a network stream
    (from the stream cache for library items, straight from the preview address otherwise)
    that is downloaded into memory while it plays. Reports progress every 25 ms, holds the
    player while the download lags behind, ends the preview when the download broke off
    before the position, reopens Ogg Vorbis readers that ended early, and hands a library
    preview back to the stream cache at the end.
*/
class AudioPlayThread : public juce::Thread
{
public:
    AudioPlayThread (KVAudioFilePlayer& player, const juce::String& address, const juce::File& file,
                     const juce::String& fileHash, const KVPrelistenEntity::KVPrelistenEntityPredplayingAction* action);
    ~AudioPlayThread() override;

    void run() override;

    /** The stop check: false while the thread may go on; otherwise stops the download and
        hands the preview to the stream cache (library previews only), then true. */
    bool exit();

    bool isProgressing() const             { return progressing.load(); }
    PlayerInputStream* getBufferedStream()  { return bufferedStream.get(); }
    const juce::String& getAddress() const  { return address; }

    /** Connection time-out of direct streams; a stream slower than 100 bytes a second for as
        long counts as stalled and ends (10000 ms). */
    static void setStallTimeout (int milliseconds);
    static int getStallTimeout();

private:
    bool openNetworkStream();
    juce::AudioFormatReader* makeReader();
    double downloadedFraction() const;

    KVAudioFilePlayer& player;
    const juce::String address;
    const juce::File file;
    const juce::String fileHash;
    const bool direct;
    std::unique_ptr<PlayerInputStream> bufferedStream;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::OwnedArray<juce::AudioFormatReader> replacedReaders;
    bool localFilePlays = false;
    std::atomic<bool> progressing { false };

    static std::atomic<int> stallTimeoutMs;
};
