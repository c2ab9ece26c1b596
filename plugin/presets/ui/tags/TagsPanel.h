#pragma once

// The tags of the preset browser: a toggle per tag that narrows the listed presets, the
// minimum-rating stars, and a "More..." / "...Less" button that folds the tags to three rows.
// In edit mode the same toggles show the tags of one preset, and "Save tags" sends the
// changes to the desktop client as bind and unbind requests.

#include "plugin/presets/KVMediaLibFile.h"
#include "plugin/presets/KVRatingComponent.h"
#include "plugin/presets/ui/tags/SearchRatingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class PresetFile;

class TagsPanel : public juce::Component,
                  public juce::Button::Listener,
                  public KVRatingComponent::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void selectionChanged() {}
        virtual void TagPanelMoreLessStateChanged (TagsPanel&) {}
        virtual void tagPanelEditModeChanged (TagsPanel&) {}
    };

    /** A tag's toggle: named after the tag's value, which it shows ("TEMPO" for tempo tags). */
    class TagButton : public juce::TextButton
    {
    public:
        explicit TagButton (KVMediaLibTag& tag);
        const juce::String& getTagType() const noexcept     { return tagType; }

    private:
        juce::String tagType;
    };

    /** The tag buttons' skin: square fills, the font and width follow the button's height. */
    class CButtonsLookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool over, bool down) override;
        juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
        int getTextButtonWidthToFitText (juce::TextButton&, int buttonHeight) override;
    };

    /** The more/less button's skin: its text only. */
    class CMoreLessButtonLookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    };

    /** Holds the shown tag buttons and the more/less button, and lays them out. */
    class TagsPanelContentComponent : public juce::Component
    {
    public:
        explicit TagsPanelContentComponent (TagsPanel& owner) : panel (owner) {}
        void updateButtonsPositions (int width);

    private:
        TagsPanel& panel;
    };

    TagsPanel (const juce::String& name, bool withMoreLessButton, juce::Button* outsideButton);
    ~TagsPanel() override;

    /** Untyped tags and tags already held are ignored. */
    void addTag (KVMediaLibTag* tag);

    /** The presets now listed: their number for the strip and, outside edit mode, the used
        tags that they carry become the shown tags. */
    void setUsedTags (const juce::Array<KVMediaLibFile*>& presets);
    void setUsedTags (const std::vector<std::shared_ptr<PresetFile>>& presets);
    void setUsedSubBank (const juce::Array<KVMediaLibFile*>& presets);
    void setUsedSubBank (const std::vector<std::shared_ptr<PresetFile>>& presets);
    juce::Array<KVMediaLibTag*> getUsedSubBankTags() const  { return usedSubBankTags; }

    /** Shows the shown tags whose value contains the text. */
    void filterTags (const juce::String& text);

    juce::Array<KVMediaLibTag*> getSelectedTags() const;
    int getMinRating() const                                { return ratingBox.getRating().getRating(); }
    void unselectAllTags();

    /** Edit mode for the file's tags. */
    void bindUnbindTags (KVMediaLibFile* file);
    void setEditMode (bool on);
    bool isEditMode() const noexcept                        { return editMode; }
    KVMediaLibFile* getFileInEdit() const noexcept          { return fileInEdit; }

    bool isExpanded() const noexcept                        { return expanded; }
    void setButtonHeight (int height)                       { buttonHeight = height; }
    int getButtonHeight() const noexcept                    { return buttonHeight; }

    /** Lays out the content for the width (the owner calls it from its own layout). */
    void updateButtonsPositions (int width);
    void updateButtonsSizes();

    void addListener (Listener* l)                          { listeners.add (l); }
    void removeListener (Listener* l)                       { listeners.remove (l); }

    void buttonClicked (juce::Button*) override;
    void ratingComponentChanged (KVRatingComponent*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // For the owner's layout and the tests.
    juce::TextButton* getMoreLessButton() const noexcept    { return moreLessButton.get(); }
    const juce::Array<TagButton*>& getShownButtons() const  { return shownButtons; }
    TagButton* getButtonForTag (const KVMediaLibTag* tag) const;
    SearchRatingComponent& getRatingBox() noexcept          { return ratingBox; }
    TagsPanelContentComponent& getContent() noexcept        { return content; }
    juce::Viewport& getViewport() noexcept                  { return viewport; }

private:
    struct Pair
    {
        KVMediaLibTag* tag;
        std::unique_ptr<TagButton> button;
    };

    static juce::Array<KVMediaLibFile*> asNodes (const std::vector<std::shared_ptr<PresetFile>>& presets);
    KVMediaLibTag* tagOf (const juce::Button* button) const;
    void saveTags();
    void updateMoreLessText();
    void layOut();

    std::vector<Pair> usedPairs, subBankPairs;
    juce::Array<KVMediaLibTag*> shownTags, usedSubBankTags;
    juce::Array<TagButton*> shownButtons;
    KVMediaLibFile* fileInEdit = nullptr;
    bool editMode = false, expanded, savedExpanded;
    int buttonHeight = 28;
    int layoutWidth = -1;

    CButtonsLookAndFeel buttonsSkin;
    CMoreLessButtonLookAndFeel moreLessSkin;
    TagsPanelContentComponent content { *this };
    juce::Viewport viewport;
    std::unique_ptr<juce::TextButton> moreLessButton;
    SearchRatingComponent ratingBox;
    juce::ListenerList<Listener> listeners;

    friend class TagsPanelContentComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TagsPanel)
};
