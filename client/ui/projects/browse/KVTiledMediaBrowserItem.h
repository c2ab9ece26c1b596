#pragma once

#include "client/model/records/KorvanthellProject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class KVUser;

/**
    One public project in the browse tab's grid: the cover, the icon of its music program, its
    title, a round play button, a comment button and the owner's avatar and name under the
    cover. A press on the cover asks the listeners to show the project's details; the play
    button starts the project's preview with the grid as the play list, and the comment button
    opens the project's conversation in the tab.

    The tile shares the project record with the search result that made it, so the record
    lives as long as the tile even when a newer search replaces the result.
*/
class KVTiledMediaBrowserItem : public juce::Component,
                                public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void playButtonClicked (KVTiledMediaBrowserItem* item) = 0;
        virtual void commentButtonClicked (KVTiledMediaBrowserItem* item) = 0;
        virtual void showAudioInfo (KVTiledMediaBrowserItem* item) = 0;
    };

    /** The tab that made the tile: it opens a project's conversation. */
    class WorkspaceOpener
    {
    public:
        virtual ~WorkspaceOpener() = default;
        virtual void openWorckspace (KorvanthellProject project) = 0;
    };

    static constexpr int tileWidth = 145, tileHeight = 179;

    KVTiledMediaBrowserItem();
    ~KVTiledMediaBrowserItem() override;

    /** Empty: "noCaption"; longer than 30 characters: the first 27 and "...". */
    void setCaption (juce::String text);
    juce::String getCaption() const                         { return captionLabel.getText(); }

    void setProject (std::shared_ptr<KorvanthellProject> project);
    KorvanthellProject* getProject() const                  { return project.get(); }
    const std::shared_ptr<KorvanthellProject>& getSharedProject() const { return project; }
    KVUser* getOwner() const                                { return owner; }

    void setOwningTab (WorkspaceOpener* tab)                { owningTab = tab; }
    WorkspaceOpener* getOwningTab() const                   { return owningTab; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    std::vector<Listener*> getListeners() const             { return listeners; }

    /** Starts the project's preview; inside a grid the grid becomes the player's play list,
        with this tile's place in it. */
    void notifyPlay();

    juce::ImageComponent& getCover()                        { return cover; }
    juce::ImageComponent& getApplicationImage()             { return applicationImage; }
    juce::ImageButton& getPlayButton()                      { return playButton; }
    juce::ImageButton& getCommentButton()                   { return commentButton; }
    juce::Label& getCaptionLabel()                          { return captionLabel; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    void refreshApplicationImage();

    juce::ImageComponent cover { "coverImageComponent" };
    juce::ImageComponent applicationImage { "applicationImageComponent" };
    juce::ImageButton playButton { "playImageButton" };
    juce::ImageButton commentButton { "commentImageButton" };
    juce::Label captionLabel { "captionLabel", "Caption" };

    std::vector<Listener*> listeners;              // not owned
    std::shared_ptr<KorvanthellProject> project;
    KVUser* owner = nullptr;                       // the user cache's
    WorkspaceOpener* owningTab = nullptr;          // not owned

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTiledMediaBrowserItem)
};
