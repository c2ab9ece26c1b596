#pragma once

// The scrollable pool of tag toggles of the tag binding dialog: every tag of the library as a
// button coloured by its type, filtered by a text and by types, laid out in justified rows.

#include "plugin/presets/KVMediaLibTag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class TagsPool : public juce::Component,
                 public juce::Button::Listener
{
public:
    /** Filter flags: the types admitted and the order. */
    enum FilterFlags { untypedTags = 1, genreTags = 2, moodTags = 4, sortByType = 8 };

    TagsPool();
    ~TagsPool() override;

    /** Null and tags already present are ignored. */
    void addTag (KVMediaLibTag* tag);

    /** Shows the buttons whose tag value contains the text (case ignored) and, when any type
        flag is set, whose type is admitted; orders by type (flag 8) or by name. */
    void filterTags (const juce::String& text, int flags);

    juce::Array<KVMediaLibTag*> getSelectedTags() const;
    /** Toggles on exactly the buttons of these tags, without notification. */
    void selectTags (const juce::Array<KVMediaLibTag*>& tags);

    /** Sizes the proxy to the rows the visible buttons take, and lays it out again. */
    void changeHeight();
    /** The justified flow layout of the visible buttons. */
    void updatePositions();
    void resized() override;

    void buttonClicked (juce::Button*) override {}

    int getNumTags() const noexcept                         { return (int) pairs.size(); }
    juce::TextButton* getButtonForTag (const KVMediaLibTag* tag) const;
    /** The tags in the pool's current order (visible or not). */
    juce::Array<KVMediaLibTag*> getTagsInOrder() const;
    juce::Component& getProxy() noexcept                    { return proxy; }
    juce::Viewport& getViewport() noexcept                  { return viewport; }

    static constexpr int margin = 15, gap = 6;

private:
    struct Pair
    {
        KVMediaLibTag* tag;
        std::unique_ptr<juce::TextButton> button;
    };

    int heightForRows (int width) const;

    std::vector<Pair> pairs;
    bool sortedByType = true;
    juce::Component proxy { "Proxy component for tag buttons" };
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagsPool)
};
