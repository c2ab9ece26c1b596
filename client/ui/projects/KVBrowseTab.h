#pragma once

#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/library/IMediaLibManager.h"
#include "client/ui/chat/workspace/KVChatTabWorkspaceView.h"
#include "client/ui/kit/skins/KVSoundLibLookAndFeels.h"
#include "client/ui/projects/browse/BrowseLoadThreads.h"
#include "client/ui/projects/browse/KVBrowseTabHeaderBar.h"
#include "client/ui/projects/browse/KVTiledMediaBrowser.h"
#include "client/ui/projects/browse/info/KVAudioInfoComponent.h"
#include "client/ui/projects/tree/KVProjectDatabaseHost.h"

#include <memory>
#include <vector>

class DBWrapper;

/**
    The tab of the service's public projects ("Browse"): a grid of project tiles under a
    header bar with the search text, the sort box and the music-program filter. A press on a
    tile's cover opens the project's information panel over the tab; a contributor's comment
    button opens the project's conversation in the tab.

    Every change of the search text, the sort or the filter starts a new search with a new
    number: a worker asks the server for all matching projects, a second worker hands them to
    the message thread one by one, and each becomes a tile. Whatever a worker of an older
    search delivers is dropped; an abandoned worker is told to stop and reaped when it ends,
    never killed.
*/
class KVBrowseTab : public KVLaunchWindowTabContentComponent,
                    public juce::Button::Listener,
                    public juce::ActionListener,
                    public KVTiledMediaBrowserItem::Listener,
                    public KVTiledMediaBrowserItem::WorkspaceOpener,
                    public KVAudioInfoComponent::Listener,
                    public juce::TextEditor::Listener,
                    public juce::ComboBox::Listener,
                    public IMediaLibManager::Listener,
                    public KVProjectDatabaseHost
{
public:
    static constexpr int headerHeight = 45, resizerHeight = 10;

    KVBrowseTab();
    ~KVBrowseTab() override;

    /** A new search from the header's text, the local music-program filter and the sort. */
    void search();
    /** Tells the workers of the current search to stop; their deliveries are dropped. */
    void StopLoadProjectThreads();

    void openWorckspace (KorvanthellProject project) override;
    void closeWorckspace();

    /** The local database of the tab's project rows (in the information panel). */
    DBWrapper* getWrapper() override              { return database.get(); }
    DBWrapper* getWrapper() const                 { return database.get(); }

    KVBrowseTabHeaderBar& getHeaderBar()          { return header; }
    KVTiledMediaBrowser& getTiledBrowser()        { return browser; }
    KVAudioInfoComponent& getInfoPanel()          { return info; }
    KVChatTabWorkspaceView& getWorkspaceView()    { return workspace; }
    IGetProjectsArg& getQuery()                   { return *query; }
    /** The number of the newest search; 0 before the first. */
    int getLoadNumber() const                     { return loadNumber; }
    /** Whether a worker of the newest search still runs or has results on their way. */
    bool isLoading() const                        { return baseLoadThread != nullptr || projectLoadThread != nullptr; }
    /** Workers of abandoned searches that have not ended yet. */
    size_t getNumRetiredThreads() const           { return retiredThreads.size(); }

    int getProgressBarY() override;
    void parentSizeChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void actionListenerCallback (const juce::String& message) override;
    void mediaLibReady() override;

    void showAudioInfo (KVTiledMediaBrowserItem* item) override;
    void playButtonClicked (KVTiledMediaBrowserItem*) override {}
    void commentButtonClicked (KVTiledMediaBrowserItem*) override {}
    void audioInfoCloseButtonPressed (KVAudioInfoComponent*) override;

private:
    void startBaseLoad();
    void baseLoadFinished (int number, std::shared_ptr<const BrowseProjects> projects);
    void projectArrived (int number, std::shared_ptr<KorvanthellProject> project);
    void projectLoadFinished (int number);
    void retire (std::unique_ptr<juce::Thread> thread);
    void reapRetiredThreads();

    KVChatLookAndFeel chatLook;
    std::unique_ptr<IGetProjectsArg> query;
    std::unique_ptr<DBWrapper> database;

    KVBrowseTabHeaderBar header { headerHeight };
    KVTiledMediaBrowser browser;
    KVAudioInfoComponent info;
    KVChatTabWorkspaceView workspace;
    juce::StretchableLayoutManager layout;
    std::unique_ptr<juce::StretchableLayoutResizerBar> resizerBar;

    int loadNumber = 0;
    std::shared_ptr<const BrowseProjects> result;
    std::unique_ptr<BrowseBaseLoadThread> baseLoadThread;
    std::unique_ptr<BrowseProjectLoadThread> projectLoadThread;
    std::vector<std::unique_ptr<juce::Thread>> retiredThreads;
    juce::ComboBox* sortBox = nullptr;   // the header's, once it has reported a change

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVBrowseTab)
};
