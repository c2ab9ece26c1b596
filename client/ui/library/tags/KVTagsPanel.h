#pragma once

#include "client/library/IMediaLibManager.h"
#include "client/ui/kit/skins/KVSoundLibLookAndFeels.h"
#include "client/ui/library/tags/KVIntervalPanel.h"
#include "client/ui/library/widgets/KVRatingComponent.h"

#include <set>

class KVMediaLibTag;

/** The rating filter of the tags panel: a new rating tells the tags panel's listeners. */
class TagsRatingComponent : public KVRatingComponent
{
public:
    TagsRatingComponent();
    bool applyRating (int newRating, void* owner) override;
};

/** Tags by value, lower-cased, by character code. */
struct KVMediaLibTagSorter
{
    static int compareElements (KVMediaLibTag* a, KVMediaLibTag* b);
};

/** Tags by the colour of their kind (genre, plain type, other types, mood), then by value. */
struct KVMediaLibTagSorterByType
{
    static int compareElements (KVMediaLibTag* a, KVMediaLibTag* b);
};

/**
    The tag filter and tag editor of the sound library: one toggle button per tag, coloured
    by its kind and flowed into justified rows; in the full variant a bottom row with the
    rating filter, "Show only", "Up to" and the tempo range. Outside edit mode it shows the
    tags the library uses, narrowed by a text and by kinds; in edit mode every tag, with the
    tags all the given files carry switched on.

    The tags belong to the media-library service; the panel only points at them.
*/
class KVTagsPanel : public juce::Component,
                    public juce::Button::Listener,
                    public IMediaLibManager::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void tagsAndOptionsChanged() = 0;
    };

    /** Leaves edit mode in the reduced variant: only its text shows. */
    class SaveTagsLookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    };

    explicit KVTagsPanel (bool reduced);
    ~KVTagsPanel() override;

    void addTag (KVMediaLibTag* tag);
    void tagsAdded() override;
    void clear();
    juce::Array<KVMediaLibTag*> getSelectedTags() const;
    void setSelectedTags (const juce::Array<KVMediaLibTag*>& selection);
    void filterTags (juce::String text, juce::uint64 mask);
    void setUsedTags (const std::set<int>& ids);
    void setEditMode (bool on);
    void setFilesForBindingTags (const juce::Array<KVMediaLibFile*>& files, bool binding);
    bool getShowOnly() const                            { return showOnlyToggle.getToggleState(); }
    void changeHeight();
    void updatePositions();
    void setReducedVersionEnabled (bool reduced);
    bool isReducedVersion() const                       { return reducedVersion; }

    juce::Array<KVMediaLibTag*> getTypeTags() const      { return typeTags; }
    juce::Array<KVMediaLibTag*> getGenresTags() const    { return genreTags; }
    juce::Array<KVMediaLibTag*> getUsedTagsForList() const { return otherUsedTags; }
    juce::Array<KVMediaLibTag*> getUsedTags() const      { return usedTags; }
    juce::Array<KVMediaLibTag*> getTags() const          { return tags; }
    KVMediaLibTag* getTagByName (const juce::String& name) const;

    void addListener (Listener* listener)               { listeners.add (listener); }
    void removeListener (Listener* listener)            { listeners.removeFirstMatchingValue (listener); }
    void notify();

    void visibilityChanged() override {}
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** The button showing tag i (same order as getTags). */
    juce::TextButton* getTagButton (int index) const    { return tagButtons[index]; }
    int getNumTagButtons() const                        { return tagButtons.size(); }
    juce::ToggleButton& getShowOnlyToggle()             { return showOnlyToggle; }
    juce::ToggleButton& getUpToToggle()                 { return upToToggle; }
    juce::TextButton& getSaveTagsButton()               { return saveTagsButton; }
    juce::Component& getButtonArea()                    { return buttonArea; }

    /** The colour of a tag's kind; the file-scope orange of the filters. */
    static juce::Colour typeColourOf (const KVMediaLibTag* tag);
    static const juce::Colour ORANGE_COLOUR;

    TagsRatingComponent ratingComponent;
    KVIntervalPanel intervalPanel;
    bool editMode = false;
    juce::Array<KVMediaLibFile*> filesForBindingTags;
    std::vector<KVMediaLibTag*> commonTags;
    bool bindingTags = true;

private:
    void sortLists (bool byType);
    int insertIndexByType (const juce::Array<KVMediaLibTag*>& list, KVMediaLibTag* tag) const;
    /** Replays the flow of the buttons: the y of the last row. */
    int flow (bool place);

    bool reducedVersion;
    juce::TextButton saveTagsButton { "Save tags", "Save tags" };
    juce::Array<KVMediaLibTag*> tags;
    juce::OwnedArray<juce::TextButton> tagButtons;
    juce::ComboBox filterComboBox;
    juce::ToggleButton showOnlyToggle { "Show only" }, upToToggle { "Up to" };
    juce::Component buttonArea { "Proxy component for tag buttons" };
    juce::Viewport viewport;
    juce::Array<KVMediaLibTag*> savedSelection, usedTags, typeTags, genreTags, otherUsedTags;
    SaveTagsLookAndFeel saveTagsLook;
    KVTagsPanelLookAndFeel panelLook;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTagsPanel)
};
