#pragma once

#include "client/ui/kit/LoadingAnimating.h"
#include "client/ui/kit/containers/KVEditableLabel.h"
#include "client/ui/library/rows/SoundsTreeViewItem.h"
#include "client/ui/library/widgets/KVRatingComponent.h"

class KVThumbnailInterface;

/** The stars of a library row: a new rating goes to the service. */
class SoundsRatingItem : public KVRatingComponent
{
public:
    SoundsRatingItem (KVMediaLibFile* node, const juce::Image& active, const juce::Image& inactive, int rating);
    bool applyRating (int newRating, void* owner) override;

private:
    KVMediaLibFile* node;
};

/**
    What the library tree shows for one row: icon, title, tree lines, tick box, preview
    control, transfer mark and, under the mouse, the stars, the favourite and shared marks and
    the owner. It edits the title in place and takes files dropped from the desktop.
*/
class SoundsTreeViewItem::SoundsTreeViewItemComponent : public juce::Component,
                                                        public juce::Button::Listener,
                                                        public juce::DragAndDropContainer,
                                                        public juce::FileDragAndDropTarget,
                                                        public juce::Label::Listener
{
public:
    explicit SoundsTreeViewItemComponent (SoundsTreeViewItem& row);
    ~SoundsTreeViewItemComponent() override;

    void setEditable (bool editable);
    void showEditor();
    /** Where the title's text ends. */
    int getTitleRightX();
    /** Whether the event lies in the tick box. */
    bool testMouseEvent (const juce::MouseEvent&);
    juce::Image getItemIcon();
    void updatePlayerButtonState();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    virtual bool shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails&,
                                                       juce::StringArray&, bool&) { return true; }
    void labelTextChanged (juce::Label*) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    bool isInterestedInFileDrag (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray&, int, int) override;
    void buttonClicked (juce::Button*) override;

    // What tests and the panel look at
    juce::Label& getTitleLabel()                { return titleLabel; }
    juce::ImageButton& getPlayButton()          { return playButton; }
    juce::ImageButton& getPauseButton()         { return pauseButton; }
    LoadingAnimating& getPreviewSpinner()       { return previewSpinner; }
    LoadingAnimating& getSyncSpinner()          { return syncSpinner; }
    juce::ToggleButton& getTickBox()            { return tickBox; }
    SoundsRatingItem* getRatingItem()           { return ratingItem.get(); }
    bool isCloudMarkShown() const               { return cloudShown; }
    int getIconColumnWidth() const              { return iconColumnWidth; }
    int getTitleX() const                       { return titleX; }

    /** Title colours: present on disk, and only in the cloud. */
    static const juce::Colour COLOUR_TEXT_FILE_EXISTS;
    static const juce::Colour COLOUR_TEXT_FILE_NOT_EXISTS;

private:
    void updateHover (bool over);
    void paintSecondaryItem (juce::Graphics&, int h);
    /** The folder for a new folder's directory, or none when its name is not one name. */
    bool createNewFolder (const juce::String& name);

    SoundsTreeViewItem& row;
    EventPassingThroughDialog eventOverlay;
    KVEditableLabel titleLabel;
    juce::ImageButton playButton, pauseButton { "pauseImageButton" };
    LoadingAnimating previewSpinner, syncSpinner;
    juce::ToggleButton tickBox;
    std::unique_ptr<SoundsRatingItem> ratingItem;

    juce::Image itemIcon, favIcon, sharedIcon, cloudIcon, syncIcon;
    KVThumbnailInterface* ownerThumbnail = nullptr;
    bool faved = false, sharedByMe = false, showOwner = false, cloudShown = false;
    int depth = 0, iconColumnWidth = 0, iconHeight = 0, iconX = 0, titleX = 0, iconDrawX = 0;

    JUCE_DECLARE_NON_COPYABLE (SoundsTreeViewItemComponent)
};
