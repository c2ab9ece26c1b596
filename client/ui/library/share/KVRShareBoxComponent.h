#pragma once

#include "client/ui/kit/buttons/IconButton.h"
#include "client/ui/library/share/KVRLicenseContainer.h"
#include "client/ui/library/share/KVRPickUsersContainer.h"

class KVMediaLibFile;

/**
    The box inside the library panel where the user picks the contacts from whom items are
    withdrawn: the licence panel, the recipient picker, the action button and "back". It lies
    in a scrolling layer of the panel and hides that layer when it closes.
*/
class KVRShareBoxComponent : public juce::Component,
                             public juce::Button::Listener
{
public:
    /** What the box asks of the panel that holds it. */
    class Owner
    {
    public:
        virtual ~Owner() = default;
        /** Withdraws the items from the contacts toggled in the box. */
        virtual void unshareFilesFromUsers (juce::Array<KVMediaLibFile*>& files) = 0;
    };

    KVRShareBoxComponent();
    ~KVRShareBoxComponent() override;

    /** Switches the action to "Unshare" for these items (not owned). */
    void performUnshare (juce::Array<KVMediaLibFile*>& files);
    void clearContactContainer();
    void add (KVUser* user);
    KVRPickUsersContainer* getUserContainer()       { return &users; }
    int calculate_height() const;

    /** The layer the box hides on close (the box itself while none is set). */
    void setContainer (juce::Component* container)  { hiddenOnClose = container; }
    /** The panel told on "Unshare"; while none is set, the nearest ancestor that is one. */
    void setOwner (Owner* panel)                    { owner = panel; }

    bool isUnshareMode() const                                  { return unshareMode; }
    const juce::Array<KVMediaLibFile*>& getFilesToUnshare() const { return filesToUnshare; }
    KVRLicenseContainer& getLicense()               { return license; }
    juce::TextButton& getActionButton()             { return actionButton; }
    IconedTextButton& getCloseButton()              { return closeButton; }

    void visibilityChanged() override               { resized(); }
    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    void close();

    KVRLicenseContainer license;
    KVRPickUsersContainer users { "sbUsers" };
    juce::TextButton actionButton { "share_text_button" };
    IconedTextButton closeButton;
    juce::Array<KVMediaLibFile*> filesToUnshare;
    bool unshareMode = false;
    juce::Component* hiddenOnClose = nullptr;
    Owner* owner = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVRShareBoxComponent)
};
