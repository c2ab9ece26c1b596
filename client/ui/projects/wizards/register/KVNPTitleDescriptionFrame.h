#pragma once

#include "client/ui/projects/wizards/KVNSPFrameInterface.h"

#include <utility>

/** The register wizard's title step: the title and the comment of the new revision. */
class KVNPTitleDescriptionFrame : public KVNSPFrameInterface
{
public:
    KVNPTitleDescriptionFrame();
    ~KVNPTitleDescriptionFrame() override;

    /** The title and the comment, as typed. */
    std::pair<juce::String, juce::String> getResult() const;

    void resized() override;
    void resetData() override;

    juce::TextEditor& getTitleEditor()   { return titleEditor; }
    juce::TextEditor& getCommentEditor() { return commentEditor; }

private:
    juce::Label promptLabel;
    juce::TextEditor titleEditor, commentEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNPTitleDescriptionFrame)
};
