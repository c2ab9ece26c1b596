#pragma once

#include "client/ui/kit/LoadingAnimating.h"

#include <atomic>
#include <memory>

class ChatTreeViewItem;

/**
    The transfer pie laid over an attachment's icon: a dark veil, a faint ring and the part
    of the ring that is done. The progress is written by transfer threads and read while
    painting, so it is an atomic value the pie shares with whoever reports it.
*/
class KVChatLoadingIndicator : public LoadingAnimatingHandler
{
public:
    KVChatLoadingIndicator (ChatTreeViewItem* ownerRow, int attachmentPosition);

    void setProgress (float value) { progress->store (value); repaintWithIndicator = true; }
    float getProgress() const      { return progress->load(); }
    std::shared_ptr<std::atomic<float>> getProgressSource() const { return progress; }
    void setProgressSource (std::shared_ptr<std::atomic<float>> source) { progress = std::move (source); }

    void paint (juce::Graphics&) override;

    ChatTreeViewItem* const owner;
    const int position;

private:
    std::shared_ptr<std::atomic<float>> progress = std::make_shared<std::atomic<float>> (0.0f);
};
