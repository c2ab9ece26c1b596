/*
 * Lets the user edit the folders to scan in a modal window. The constructor copies the scanner's
 * present folders into the list, so edits stay in the dialog until "Scan" passes the whole list
 * back through syncScanDirs(). Cancel and the window's close button leave the scanner as it was.
 */
#include "client/ui/dialogs/KVAddScanDirDialog.h"

#include "client/projects/ProjectScanner.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/skins/KVDialogLookAndFeels.h"

KVAddScanDirDialogContent::KVAddScanDirDialogContent()
{
    juce::FileSearchPath folders;
    for (const auto& folder : ProjectScanner::getInstance()->getScanDirs())
        folders.add (folder);
    folderList.setPath (folders);
    addAndMakeVisible (folderList);

    scanButton.setComponentID ("scanButton");
    scanButton.setColour (juce::TextButton::buttonColourId, KVAppColours::ButtonMainBackgroundColour);
    cancelButton.setComponentID ("cancelButton");
    for (auto* button : { &scanButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

KVAddScanDirDialogContent::~KVAddScanDirDialogContent()
{
    scanButton.removeListener (this);
    cancelButton.removeListener (this);
}

void KVAddScanDirDialogContent::resized()
{
    const int w = getWidth(), h = getHeight();
    folderList.setBounds (1, 1, w - 2, h - 47);
    // The width must be fitted before the button is placed, since Scan is positioned by its right
    // edge, 5 pixels left of the centre. The list ends at h - 46, so both buttons start at h - 36.
    scanButton.changeWidthToFitText (27);
    scanButton.setTopLeftPosition (w / 2 - scanButton.getWidth() - 5, folderList.getBottom() + 10);
    cancelButton.changeWidthToFitText (27);
    cancelButton.setTopLeftPosition (w / 2 + 5, folderList.getBottom() + 10);
}

void KVAddScanDirDialogContent::buttonClicked (juce::Button* button)
{
    if (button == &scanButton)
        ProjectScanner::getInstance()->syncScanDirs (folderList.getPath());
    if (button == &scanButton || button == &cancelButton)
        closeEnclosingDialog (*this);
}

KVAddScanDirDialog::KVAddScanDirDialog()
    : KVModalDialogWindow ("Select folders to scan...", std::make_unique<KVAddTagDialogLookAndFeel>(), { 30, false, false, false })
{
    // Sized before setUpContent(), which with false fits the content to the window and centres by
    // the current size.
    setSize (500, 320);
    setUpContent (new KVAddScanDirDialogContent(), false);
}

void KVAddScanDirDialog::show()
{
    KVAddScanDirDialog dialog;
    dialog.runModalLoop();
}
