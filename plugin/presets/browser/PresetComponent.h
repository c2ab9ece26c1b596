#pragma once

// One row of the preset browser: the entry's name, prelisten and pause buttons, a favourite
// button, its rating, for plug-in and channel presets a compatibility mark, the download's
// progress and, on request, a taller extended form. A click on the name loads the entry into
// whatever the panel belongs to (after the double-click time, on the message thread); a right
// click opens the record's context menu; channel-preset rows show the plug-ins they need while
// the mouse is over them.

#include "plugin/presets/PresetFileMenu.h"
#include "plugin/presets/PresetRatingComponent.h"
#include "plugin/presets/PresetsTracker.h"
#include "plugin/presets/browser/AnimatedComponent.h"
#include "plugin/presets/browser/PresetTreeView.h"
#include "plugin/presets/ui/player/PlayerItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class PluginPresetManager;
class PresetList;
class PresetComponent;

/** Started by a click on a row's name: after the double-click time it posts the load of the
    row's entry to the message thread (never waiting for it), unless a double click cancelled
    it first. It only waits on its own event, so it is always joined, never killed. */
class DoubleClickTimeouterThread : public juce::Thread,
                                   public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DoubleClickTimeouterThread>;

    DoubleClickTimeouterThread (int doubleClickTimeoutMs, PresetComponent* row);
    /** Tells the thread to stop and joins it (it never blocks, so it ends at once). */
    ~DoubleClickTimeouterThread() override;

    /** A click on the row's name: the load follows after the double-click time unless
        cancel() comes first. Nothing while an earlier click's wait still runs. */
    void start();
    /** The double click: the pending load, waiting or posted, is dropped. */
    void cancel();
    /** The row goes (the list is being rebuilt): a waiting load is posted now, for the panel,
        and the thread is joined. */
    void postNowAndJoin();

    void run() override;

private:
    const int timeoutMs;
    juce::Component::SafePointer<PresetComponent> row;
    juce::Component::SafePointer<PresetList> panel;
    PresetsTracker::Record record;
    juce::WaitableEvent wake { true };
    std::atomic<bool> hurry { false };
    std::shared_ptr<std::atomic<bool>> request;   // the pending click's cancel flag

    JUCE_DECLARE_NON_COPYABLE (DoubleClickTimeouterThread)
};

class PresetComponent : public PlayerItem,
                        public PresetRowActions,
                        public PresetRatingComponent::RatedRow
{
public:
    PresetComponent (PresetsTracker::Record record, PresetList* panel, PresetsTracker::TypeOfContent content,
                     CPresetTreeView* tree, bool extended, CPresetTreeView::CPresetTreeViewItem* item);
    ~PresetComponent() override;

    PresetFile* getFile() const noexcept                    { return record.get(); }
    const PresetsTracker::Record& getRecord() const noexcept { return record; }
    PresetList* getPresetList() const noexcept;
    CPresetTreeView* getOwnerTreeView() const noexcept      { return tree.getComponent(); }
    bool isExtended() const noexcept                        { return extended; }
    double getProgress() const noexcept                     { return progress; }
    bool isSpinning() const noexcept                        { return spinner != nullptr; }

    /** Flips the extended form and tells the tree. */
    void extend();
    /** The context menu's "Delete file". */
    void removePresetFileAsked();
    /** Loads the entry into the panel's owner (message thread). */
    void loadSelf();
    /** Loads the record into whatever the panel belongs to: the preset bar around it, its
        effect chain, the sampler editor around it or its sampler processor (message thread). */
    static void loadIntoPanel (PresetList* panel, const PresetsTracker::Record& record);

    // PresetRowActions
    bool isInPresetList() const override;
    void bindTags (PresetFile&) override;
    void requestDeletion (PresetFile&) override             { removePresetFileAsked(); }
    void showInfoPanel (PresetFile&) override               { extend(); }
    bool canPullAll() const override;
    void pullAll() override;

    // PresetRatingComponent::RatedRow
    PresetFile* getRatedRecord() const override             { return record.get(); }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override        { return false; }
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void presetFileTaskProgressChanged (PresetFile&) override;
    void KVMediaLibFilePlayerStateChanged (KVMediaLibFile*) override;

    juce::Label& getTitleLabel() noexcept                   { return titleLabel; }
    juce::Label& getSizeLabel() noexcept                    { return sizeLabel; }
    juce::Label& getRatingLabel() noexcept                  { return ratingLabel; }
    juce::ImageButton& getFavButton() noexcept              { return favButton; }
    int getScore() const noexcept                           { return score; }
    juce::Colour getScoreColour() const noexcept            { return scoreColour; }
    juce::CallOutBox* getOpenCallOut() const noexcept       { return callOut.getComponent(); }

    /** The list of plug-ins a channel preset needs, shown in a call-out. */
    class CPopup : public juce::Component
    {
    public:
        explicit CPopup (const PresetFile& record);
        void resized() override;
        juce::Label pluginsLabel { "PluginsLabel" }, pluginListLabel { "PluginListLabel" };
    };

    /** Closes the call-out 500 ms after the mouse left the row, unless it came back. A timer
        on the message thread: the call-out is a window and is only touched there. */
    class CPopupDismisser : public juce::Timer
    {
    public:
        static constexpr int delayMs = 500;

        explicit CPopupDismisser (PresetComponent& row);
        ~CPopupDismisser() override;
        void timerCallback() override;

    private:
        PresetComponent& row;
    };

    CPopupDismisser& getDismisser() noexcept                { return dismisser; }

private:
    void updateProgress (double value);
    void startSpinning();
    void stopSpinning();
    bool isCurrentRow() const;
    void computeScore();
    void updateFavImage();
    void dismissCallOut();
    void openCallOut();
    juce::Colour titleColour (bool current) const;
    void prefetchNeighbours();

    DoubleClickTimeouterThread::Ptr loadThread;
    PresetsTracker::TypeOfContent content;
    juce::Component::SafePointer<PresetList> panel;
    CPresetTreeView::CPresetTreeViewItem* item;
    std::unique_ptr<AnimatedComponent> spinner;
    int score = -1;
    juce::Colour scoreColour { 36, 159, 217 };
    PresetsTracker::Record record;
    juce::Label titleLabel, sizeLabel { "sizeLabel" }, ratingLabel { "rating" };
    juce::ImageButton favButton { "FavButton" };
    juce::Component placeHolder { "PlaceHolder" };
    juce::Component::SafePointer<PluginPresetManager> presetManager;
    double progress = 0.0;
    CPopupDismisser dismisser { *this };
    juce::SharedResourcePointer<juce::LookAndFeel_V4> frameworkSkin;   // the favourite button's
    std::unique_ptr<juce::LookAndFeel> callOutSkin;
    std::unique_ptr<CPopup> popup;
    std::unique_ptr<juce::CallOutBox> callOutBox;
    juce::Component::SafePointer<juce::CallOutBox> callOut;
    juce::Component::SafePointer<CPresetTreeView> tree;
    bool extended = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComponent)
};

namespace PresetBrowser
{
    /** The preview address of a record: the service's base + "/media/" + id (an instrument's
        preview file id when it has one); empty for a null record. */
    juce::String getUrl (const PresetFile* record);
}
