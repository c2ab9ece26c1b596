#pragma once

#include "client/ui/dialogs/KVModalDialogWindow.h"

/**
    Which kinds of plug-in bundles to back up: one tick per format, all ticked at first, and
    beside each tick the number of such bundles installed in this computer's plug-in folders.
    "Ok" hands the ticked extensions to the backup service.
*/
class KVPluginsBackupDialogContent : public juce::Component,
                                     public juce::Button::Listener
{
public:
    /** The formats in their order, with their bundle extensions. */
    static const juce::StringArray formats;
    static const juce::StringArray extensions;

    KVPluginsBackupDialogContent();
    ~KVPluginsBackupDialogContent() override;

    /** The extensions of the ticked formats, in the formats' order. */
    juce::StringArray getChosenExtensions() const;

    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::ToggleButton* getToggle (const juce::String& format);
    juce::Label* getFoundLabel (const juce::String& format);
    juce::Label& getMessageLabel()   { return messageLabel; }
    juce::TextButton& getOkButton()  { return okButton; }
    juce::TextButton& getCancelButton() { return cancelButton; }

private:
    juce::Label messageLabel { "messageLabel",
                               "You are about to backup your audio plugins,\n please select the types you want backup:" };
    juce::OwnedArray<juce::ToggleButton> toggles;
    juce::OwnedArray<juce::Label> foundLabels;
    juce::TextButton okButton { "Ok" };
    juce::TextButton cancelButton { "Cancel" };
};

/** "Plugins Backup...": fixed dialog window, 402 x 288. */
class KVPluginsBackupDialog : public KVModalDialogWindow
{
public:
    KVPluginsBackupDialog();

    /** Makes the dialog, runs it modally and deletes it. */
    static void show();

    KVPluginsBackupDialogContent& getContent() { return *static_cast<KVPluginsBackupDialogContent*> (getContentComponent()); }
};
