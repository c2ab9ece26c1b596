#pragma once

#include "client/model/records/KVBranch.h"
#include "client/model/records/KorvanthellProject.h"
#include "client/ui/library/widgets/KVRatingComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AudioInfoViewLoadThread;
class AudioInfoViewRateProject;
class KVMultilinedLabel;
class KVTextIconButton;
class LoadingAnimating;
class ProjectTreeViewItem;

/**
    The information panel of a public project: cover, title, owner, star rating and
    description, and the revisions of one branch (first "master") as a tree whose folders come
    from the revision titles split at "/". The branches and their revisions are loaded on a
    worker thread; the user can play the preview, rate the project, pick another branch and
    drag a revision's local folder out to other applications.

    The panel keeps its own copy of the shown project, so a new search that frees the browse
    tab's records never leaves it pointing at a freed one. Its workers load into copies of
    their own and hand their results back by value through the message thread; a result of a
    load or a rating the panel has since given up is dropped. A worker still inside a server
    call is never waited for or killed on the message thread: it is let go, and the workers'
    reaper deletes it once it has ended.
*/
class KVAudioInfoView : public juce::Component,
                        public juce::Button::Listener,
                        public juce::ActionListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void audioInfoViewClose (KVAudioInfoView* view) = 0;
    };

    /** The star widget: a change of the rating with the mouse goes to the owner panel. */
    class KVOSRatingComponent : public KVRatingComponent
    {
    public:
        KVOSRatingComponent (KVAudioInfoView* owner, const juce::Image& active, const juce::Image& inactive, int rating);
        bool applyRating (int rating, void* owner) override;
        /** The rating shown before the current gesture began. */
        int getPreviousRating() const   { return previousRating; }
    };

    /** Branch id to the texts of its revisions ("title*programId"), the k-th for the k-th
        revision of the branch as the loader read it. A branch without revisions has none. */
    using Structure = std::map<juce::int64, std::vector<std::string>>;

    /** What a load brings back: the branches with the revisions it read, and the texts. */
    struct LoadedStructure
    {
        std::vector<KVBranch> branches;
        Structure structure;
    };

    KVAudioInfoView();
    ~KVAudioInfoView() override;

    /** Shows a project (a copy of it); null, or the project already shown (same id), changes
        nothing. */
    void updateInfo (const KorvanthellProject* project);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Sends a new rating of the shown project to the server. */
    void applyRating (unsigned int rating);

    /** The load of a worker, on its own copy of the project: the branch list (then `branches`
        is told the count), then each branch's revisions. Stops early when `shouldStop` says
        so. Runs on the loader thread. */
    static LoadedStructure loadStructure (KorvanthellProject& project, const std::function<bool()>& shouldStop,
                                          const std::function<void (int numBranches)>& branchesRead);

    /** Shows the revisions of a branch of the shown project. */
    void showBranch (const KVBranch& branch);
    /** Builds the tree under the root from a branch's revision texts. */
    void createTree (const std::vector<std::string>& texts);
    /** The child of `parent` named `name`, made when there is none. */
    ProjectTreeViewItem* insert (ProjectTreeViewItem* parent, const juce::String& name, bool isLeaf, const juce::Image& image);

    /** A revision text's name and program id: split at "*", the last part is the id. */
    static std::pair<juce::String, juce::int64> splitRevisionText (const juce::String& text);
    /** The parts of a text split at a separator: empty parts between two separators count, a
        separator at the very end adds none. */
    static juce::StringArray splitParts (const juce::String& text, juce::juce_wchar separator);

    // Results of the workers, on the message thread.
    void branchesLoaded (int loadNumber, int numBranches);
    void structureLoaded (int loadNumber, LoadedStructure result);
    void ratingReplied (int ratingNumber, juce::uint64 projectId, unsigned fallbackRating, unsigned newRating, bool success);

    // What the panel shows, for its owner and for tests.
    const KorvanthellProject* getShownProject() const  { return shownProject ? &*shownProject : nullptr; }
    const Structure& getStructure() const              { return structure; }
    juce::int64 getCurrentBranchId() const             { return currentBranchId; }
    KVTextIconButton& getBranchesButton()              { return *branchesButton; }
    juce::ImageButton& getCloseButton()                { return closeButton; }
    juce::ImageButton& getPlayButton()                 { return playButton; }
    juce::TreeView& getTreeView()                      { return treeView; }
    ProjectTreeViewItem& getRootRow()                  { return *rootRow; }
    KVOSRatingComponent& getRatingComponent()          { return *ratingComponent; }
    LoadingAnimating& getActivityIndicator()           { return *activityIndicator; }
    juce::Label& getCaptionLabel()                     { return captionLabel; }
    juce::Label& getVersionLabel()                     { return versionLabel; }
    juce::Viewport& getDescriptionViewport()           { return descriptionViewport; }
    KVMultilinedLabel& getDescription()                { return *description; }
    /** The look of the branches menu only; every other menu keeps its own. */
    juce::LookAndFeel& getBranchesMenuLook()           { return *branchesMenuLook; }
    /** Whether a load or a rating is still owed to the panel. */
    bool isLoading() const                             { return loaderRunning; }
    bool isRating() const                              { return rater != nullptr; }

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void actionListenerCallback (const juce::String& message) override;

    /** The text colour of the description. */
    static const juce::Colour COLOUR_TEXT_GRAY;

private:
    void startLoader();
    void letGoOfLoader();
    void letGoOfRating();
    void showBranchesMenu();
    void refreshTree();
    juce::Image programImage (juce::int64 softwareId) const;
    void paintOwnerLine (juce::Graphics& g);

    juce::Array<Listener*> listeners;
    bool dragStarted = false;
    std::optional<KorvanthellProject> shownProject;
    Structure structure;
    juce::int64 currentBranchId = 0;

    // The running workers are the reaper's; the panel knows them by their numbers.
    int loadNumber = 0;
    bool loaderRunning = false;
    AudioInfoViewLoadThread* loader = nullptr;
    juce::int64 loaderWorker = 0;
    int ratingNumber = 0;
    AudioInfoViewRateProject* rater = nullptr;
    juce::int64 raterWorker = 0;

    juce::Image activeStar, inactiveStar, defaultProgramImage;

    juce::ImageButton closeButton { "closeImageButton" };
    juce::ImageComponent coverImage { "coverImageComponent" };
    juce::ImageButton playButton { "playImageButton" };
    juce::Label captionLabel { "captionLabel" };
    juce::Label descriptionLabel { "descriptionLabel", "Description:" };
    std::unique_ptr<KVMultilinedLabel> description;
    juce::Viewport descriptionViewport { "descriptionViewport" };
    std::unique_ptr<KVTextIconButton> branchesButton;
    juce::TreeView treeView { "versionTreeView" };
    std::unique_ptr<ProjectTreeViewItem> rootRow;
    juce::Label fileLabel { "fileLabel", "Revisions -" };
    juce::Label typeLabel { "typeLabel", "Type" };
    juce::Label versionLabel { "versionLabel" };
    std::unique_ptr<LoadingAnimating> activityIndicator;
    std::unique_ptr<KVOSRatingComponent> ratingComponent;
    std::unique_ptr<juce::LookAndFeel> branchesMenuLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVAudioInfoView)
};
