#pragma once

#include "client/ui/dialogs/KVModalDialogWindow.h"

/** The project scanner's root folders in the framework's folder-list editor; "Scan" hands the
    edited list to the scanner, which stores it and scans. */
class KVAddScanDirDialogContent : public juce::Component,
                                  public juce::Button::Listener
{
public:
    KVAddScanDirDialogContent();
    ~KVAddScanDirDialogContent() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::FileSearchPathListComponent& getFolderList() { return folderList; }
    juce::TextButton& getScanButton()                  { return scanButton; }
    juce::TextButton& getCancelButton()                { return cancelButton; }

private:
    juce::FileSearchPathListComponent folderList;
    juce::TextButton scanButton { "Scan" };
    juce::TextButton cancelButton { "Cancel" };
};

/** "Select folders to scan...": fixed dialog window, 500 x 320. */
class KVAddScanDirDialog : public KVModalDialogWindow
{
public:
    KVAddScanDirDialog();

    /** Makes the dialog, runs it modally and deletes it. */
    static void show();

    KVAddScanDirDialogContent& getContent() { return *static_cast<KVAddScanDirDialogContent*> (getContentComponent()); }
};
