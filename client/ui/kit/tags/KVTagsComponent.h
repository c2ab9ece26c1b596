#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** One token shown as a chip: a rounded grey label with a small delete button. */
class KVTTETagComponent : public juce::Component
{
public:
    explicit KVTTETagComponent (const juce::String& text);
    ~KVTTETagComponent() override;

    void setButtonDelegate (juce::Button::Listener* delegate);

    /** The delete button's width + the text's width + 15. */
    long calculateWidth() const;

    const juce::String& getText() const  { return text; }
    juce::ImageButton& getDeleteButton() { return deleteButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Font font() const;

    juce::String text;
    juce::ImageButton deleteButton { "deleteTagImageButton" };
    juce::Button::Listener* buttonDelegate = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTTETagComponent)
};

/**
    The chips of a token editor, flowed in rows 26 pixels apart. A deletion is announced with
    the action message "DeleteTag", or "DeleteLastTag" when no chip remains.
*/
class KVTagsComponent : public juce::Component,
                        public juce::Button::Listener,
                        public juce::ActionBroadcaster
{
public:
    KVTagsComponent (const juce::String& name, bool autoHeight);
    ~KVTagsComponent() override;

    void setTexts (const std::vector<juce::String>& texts);
    void clear();

    juce::String getText (const juce::String& separator) const;
    long getBestHeightForWidth (long width) const;

    int getNumChips() const                  { return chips.size(); }
    KVTTETagComponent* getChip (int index)   { return chips[index]; }

    void buttonClicked (juce::Button*) override;
    void resized() override;

    static constexpr int chipHeight = 21, gap = 5, rowStep = 26;

private:
    juce::OwnedArray<KVTTETagComponent> chips;
    const bool autoHeight;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTagsComponent)
};
