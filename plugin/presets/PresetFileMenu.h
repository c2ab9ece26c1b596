#pragma once

// The context menu of a catalogue record (a preset row's right click) and the deletion of a
// record's file. The row-level actions (tag binding, info panel, "Pull all") belong to the
// preset row that shows the menu; it hands them in through PresetRowActions.

#include "plugin/presets/PresetFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the preset row showing the menu does for it. */
class PresetRowActions
{
public:
    virtual ~PresetRowActions() = default;

    /** The row sits inside a preset list (tag binding needs the list). */
    virtual bool isInPresetList() const = 0;
    virtual void bindTags (PresetFile& record) = 0;

    /** The row's deletion request (ask, then delete). */
    virtual void requestDeletion (PresetFile& record) = 0;

    virtual void showInfoPanel (PresetFile& record) = 0;

    /** The row's list has a tag selected and the row sits in a tree view. */
    virtual bool canPullAll() const = 0;
    /** Downloads every record the tree view shows. */
    virtual void pullAll() = 0;
};

namespace PresetFileMenu
{
    enum ItemId
    {
        bindTag = 1,
        pull = 2,
        favourite = 3,
        infoPanel = 4,
        pullAll = 5,
        deleteFile = 7,
        unshareEveryone = 9,
        firstContact = 10      // contact id + 10
    };

    /** The menu for the record; with no row, the row-level items are shown but do nothing. */
    juce::PopupMenu create (const PresetFile& record, bool infoPanelShown, const PresetRowActions* row);

    /** Carries out the chosen item (0: dismissed). */
    void handleResult (PresetFile& record, int result, PresetRowActions* row);

    /** Shows the menu at the component, asynchronously (no modal loop inside a host). The
        record must outlive the menu (the catalogue keeps its records for the process's life). */
    void showAt (PresetFile& record, juce::Component* at, bool infoPanelShown, PresetRowActions* row);
}

/** The questions and errors the plug-in's library actions show; tests install their own. */
namespace PluginDialogs
{
    struct Presenter
    {
        virtual ~Presenter() = default;
        virtual void showError (const juce::String& title, const juce::String& text) = 0;
        /** Asks; answer(true) when the user agrees. */
        virtual void confirm (const juce::String& title, const juce::String& text,
                              const juce::String& agreeButton, std::function<void (bool)> answer) = 0;
    };

    /** null: the framework's asynchronous alert windows. */
    void install (Presenter* presenter);

    void showError (const juce::String& title, const juce::String& text);
    void confirm (const juce::String& title, const juce::String& text, const juce::String& agreeButton,
                  std::function<void (bool)> answer);
}

namespace PresetDeletion
{
    /** Deletes the record's file after asking. An own record while the desktop link is
        connected is deleted by the desktop application (the record shows progress until the
        catalogue hears of the deletion); otherwise the local file goes to the trash, but only
        a file inside the user's library folder (anything else is refused with an error). */
    void deleteSound (PresetFile* record, bool own);
}
