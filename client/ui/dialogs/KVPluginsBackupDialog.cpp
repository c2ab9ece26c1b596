/*
 * Offers a backup of the installed plug-ins by kind, with a tick box and a count of what was found
 * in each row. The rows are built once in the constructor, and the two static lists, the toggles
 * and the labels are matched by index. OK turns the ticked rows into file extensions and passes
 * them to the plug-in manager's scan, while Cancel just closes. The counts are information only
 * and do not affect the choice.
 */
#include "client/ui/dialogs/KVPluginsBackupDialog.h"

#include "client/library/PluginsManager.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/skins/KVDialogLookAndFeels.h"

// The kinds of plug-ins a Linux computer has; Audio Units and AAX exist only elsewhere.
const juce::StringArray KVPluginsBackupDialogContent::formats { "VST3", "LV2", "VST" };
// Entry i belongs to formats[i], so both lists must keep the same length and order: "VST" at index
// 2 goes with ".so".
const juce::StringArray KVPluginsBackupDialogContent::extensions { ".vst3", ".lv2", ".so" };   // the backup's kinds

KVPluginsBackupDialogContent::KVPluginsBackupDialogContent()
{
    messageLabel.setComponentID ("messageLabel");
    messageLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (messageLabel);

    for (int i = 0; i < formats.size(); ++i)
    {
        auto* toggle = toggles.add (new juce::ToggleButton (formats[i]));
        toggle->setName (formats[i]);
        toggle->setComponentID (formats[i]);
        toggle->setToggleState (true, juce::dontSendNotification);
        addAndMakeVisible (toggle);

        // What a backup of this kind would take, found the way the backup service finds it.
        const auto found = PluginsManager::findInstalled (extensions[i]);
        // Only a count of one gets the singular; none found reads "0 bundles installed". The count
        // is taken when the dialog is made and is not refreshed.
        auto* label = foundLabels.add (new juce::Label (formats[i] + "FoundLabel",
                                                        found.size() == 1 ? juce::String ("1 bundle installed")
                                                                          : juce::String (found.size()) + " bundles installed"));
        label->setComponentID (label->getName());
        label->setColour (juce::Label::textColourId, KVAppColours::FramesCommentLabelTextColour);
        label->setTooltip (found.joinIntoString ("\n"));
        addAndMakeVisible (label);
    }

    okButton.setComponentID ("okButton");
    okButton.setColour (juce::TextButton::buttonColourId, KVAppColours::ButtonMainBackgroundColour);
    cancelButton.setComponentID ("cancelButton");
    for (auto* button : { &okButton, &cancelButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    setSize (400, 260);
}

KVPluginsBackupDialogContent::~KVPluginsBackupDialogContent()
{
    okButton.removeListener (this);
    cancelButton.removeListener (this);
}

// Keeps the order of the rows: with only LV2 unticked the result is .vst3 and .so. With nothing
// ticked it is an empty array, which OK still passes on.
juce::StringArray KVPluginsBackupDialogContent::getChosenExtensions() const
{
    juce::StringArray chosen;
    for (int i = 0; i < toggles.size(); ++i)
        if (toggles[i]->getToggleState())
            chosen.add (extensions[i]);
    return chosen;
}

// The name must be spelled exactly as in formats, since indexOf() compares case here and gives -1
// for a name it does not find.
juce::ToggleButton* KVPluginsBackupDialogContent::getToggle (const juce::String& format)
{
    return toggles[formats.indexOf (format)];
}

juce::Label* KVPluginsBackupDialogContent::getFoundLabel (const juce::String& format)
{
    return foundLabels[formats.indexOf (format)];
}

void KVPluginsBackupDialogContent::resized()
{
    const int w = getWidth();
    const auto font = messageLabel.getFont();
    const float textWidth = font.getStringWidthFloat (messageLabel.getText());
    // Estimates the line count from the text's width on a single line: 800 pixels in the 380
    // available gives 800 / 380 = 2, plus 1, so 3 lines. An empty message has no width but still
    // takes one line's height, which moves the rows down.
    messageLabel.setBounds (10, 0, (int) juce::jmin (textWidth, (float) (w - 20)),
                            (int) (((int) (textWidth / (float) (w - 20)) + 1) * font.getHeight()));

    int bottom = messageLabel.getBottom();
    for (int i = 0; i < toggles.size(); ++i)
    {
        toggles[i]->setBounds (10, bottom + 25, 100, 19);
        foundLabels[i]->setBounds (120, toggles[i]->getY(), w - 130, 19);
        bottom = toggles[i]->getBottom();
    }

    // The buttons end 6 pixels above the content's bottom edge in the window's 31-pixel frame.
    const int y0 = getY();
    okButton.changeWidthToFitText (27);
    okButton.setTopLeftPosition (w / 2 - 5 - okButton.getWidth(), y0 + getHeight() - 64);
    cancelButton.changeWidthToFitText (27);
    cancelButton.setTopLeftPosition (w / 2 + 5, okButton.getY());
}

void KVPluginsBackupDialogContent::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        PluginsManager::getInstance()->scanPlugins (getChosenExtensions());
    if (button == &okButton || button == &cancelButton)
        closeEnclosingDialog (*this);
}

KVPluginsBackupDialog::KVPluginsBackupDialog()
    : KVModalDialogWindow ("Plugins Backup...", std::make_unique<KVAddTagDialogLookAndFeel>(), { 26, false, false, false })
{
    // Fitted to the 400 x 260 content under the framework's 26-pixel title bar, then the bar
    // grows to 30 pixels: the window stays 402 x 288 and the content becomes 400 x 256.
    setUpContent (new KVPluginsBackupDialogContent(), true);
    // This also settles the buttons: shrinking the content makes its resized() run again, now with
    // the content at y 31. A move without a change of size would not run it.
    setTitleBarHeight (30);
}

void KVPluginsBackupDialog::show()
{
    KVPluginsBackupDialog dialog;
    dialog.runModalLoop();
}
