#pragma once

#include "plugin/host/NewPluginDirectoryScanner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class PluginsManager;
#include <atomic>
#include <memory>
#include <thread>

/**
    The content of the "Plug-Ins List" window: the external plug-ins the plug-in manager knows,
    in a sortable table (sort column and direction kept by the manager and in the host settings
    file), with removal, the folder of an entry, dropped plug-in files, and a scan of a format's
    folders for new or updated plug-ins.

    A scan runs on the message thread, one file every 20 ms, behind a progress window whose
    "Cancel" ends it at the next tick. Dialogs are asynchronous (the plug-in never runs a modal
    loop). Plug-ins that crashed a scan are read from the crash list when the window opens,
    listed in red as deactivated, and the crash list is deleted.
*/
class NewPluginListComponent : public juce::Component,
                               public juce::FileDragAndDropTarget,
                               private juce::ChangeListener,
                               private juce::Button::Listener
{
public:
    NewPluginListComponent (juce::AudioPluginFormatManager& formatManager, juce::KnownPluginList& list,
                            const juce::File& deadMansPedalFile, juce::PropertiesFile* settings);
    ~NewPluginListComponent() override;

    /** The window content for the plug-in manager's formats, external list, crash list and
        settings file. */
    static std::unique_ptr<NewPluginListComponent> createFor (PluginsManager& manager);

    /** Opens a folder with the desktop's opener; tests replace it. */
    static std::function<void (const juce::File&)> folderOpener;

    /** The table's sort column for a manager sort method (0: none), and back. */
    static int sortColumnForMethod (int method) noexcept;
    static int sortMethodForColumn (int column) noexcept;

    void removeSelected();
    bool canShowSelectedFolder() const;
    void showSelectedFolder();
    void removeMissingPlugins();
    void scanFor (juce::AudioPluginFormat& format);
    void scanFinished (const juce::StringArray& failedFiles);

    static juce::FileSearchPath getLastSearchPath (juce::PropertiesFile&, juce::AudioPluginFormat&);
    static void setLastSearchPath (juce::PropertiesFile&, juce::AudioPluginFormat&, const juce::FileSearchPath&);

    /** The options menu as the options button shows it. */
    juce::PopupMenu createOptionsMenu() const;
    void optionsMenuChosen (int result);

    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray&) override    { return true; }
    void filesDropped (const juce::StringArray& files, int, int) override;

    juce::TableListBox& getTable() noexcept                     { return table; }
    juce::TextButton& getOptionsButton() noexcept               { return optionsButton; }

    class Scanner;
    Scanner* getCurrentScanner() const noexcept                 { return currentScanner.get(); }

    /** Text, colour and font of a cell, as painted. */
    struct CellLook { juce::String text; juce::Colour colour; };
    CellLook getCellLook (int row, int column) const;

    /** The last "Scan complete" box and its text, for review. */
    juce::Component::SafePointer<juce::Component> lastScanReport;
    juce::String lastScanReportText;

private:
    class TableModel;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void storeSortOrder (int column, bool forwards);
    void buttonClicked (juce::Button*) override;

    juce::AudioPluginFormatManager& formatManager;
    juce::KnownPluginList& list;
    juce::File deadMansPedalFile;
    juce::TableListBox table;
    std::unique_ptr<TableModel> tableModel;
    juce::TextButton optionsButton { "Options..." };
    juce::PropertiesFile* propertiesToUse;
    const int numThreads = 0;
    std::unique_ptr<Scanner> currentScanner;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NewPluginListComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewPluginListComponent)
};

/**
    One scan of one format for the list window: the folder chooser, the warning about folders
    that hold much more than plug-ins, and the progress window while the folders are searched
    (off the message thread) and a directory scanner then loads one file per timer tick.
*/
class NewPluginListComponent::Scanner : private juce::Timer
{
public:
    Scanner (NewPluginListComponent& owner, juce::AudioPluginFormat& format, juce::PropertiesFile* settings, int numThreads);
    ~Scanner() override;

    static bool isStupidPath (const juce::File&);

    juce::AlertWindow& getPathChooserWindow() noexcept          { return pathChooserWindow; }
    juce::AlertWindow& getProgressWindow() noexcept             { return progressWindow; }
    juce::FileSearchPathListComponent& getPathList() noexcept   { return pathList; }
    juce::Component* getWarning() const noexcept                { return warning.getComponent(); }
    const juce::String& getWarningText() const noexcept         { return warningText; }
    bool isScanning() const noexcept                            { return searching || scanner != nullptr; }
    bool isFinished() const noexcept                            { return finished; }

private:
    void startScan();
    void timerCallback() override;
    void warnUserAboutStupidPaths();
    void finishedScan();
    void endSearch();
    bool doNextScan();

    NewPluginListComponent& owner;
    juce::AudioPluginFormat& formatToScan;
    juce::PropertiesFile* propertiesToUse;
    juce::AlertWindow pathChooserWindow { TRANS ("Select folders to scan..."), {}, juce::MessageBoxIconType::NoIcon };
    juce::AlertWindow progressWindow { TRANS ("Scanning for plug-ins..."), TRANS ("Searching for all possible plug-in files..."),
                                       juce::MessageBoxIconType::NoIcon };
    juce::FileSearchPath path;
    juce::FileSearchPathListComponent pathList;
    std::unique_ptr<NewPluginDirectoryScanner> scanner;
    /** The folders are searched off the message thread (a person's folders may be large); the
        timer takes the scanner once the search has made it. Stopped and joined when the scan
        ends or goes. */
    std::thread search;
    std::atomic<bool> stopSearch { false };
    std::atomic<bool> searched { false };
    bool searching = false;
    std::unique_ptr<NewPluginDirectoryScanner> searchedScanner;
    juce::String pluginBeingScanned;
    double progress = 0.0;
    bool finished = false;
    juce::Component::SafePointer<juce::Component> warning;
    juce::String warningText;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Scanner)
    JUCE_DECLARE_NON_COPYABLE (Scanner)
};
