#pragma once

#include "client/model/records/GenericProject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The small popup that pushes a local folder to a chosen or new branch of a cloud project, or
    ("Create new") asks its owner to make a new cloud project of the folder.
*/
class KVCreateOrSelectProjectBranchComponent : public juce::Component,
                                              public juce::Button::Listener
{
public:
    /** `owner` is told to create a project (not owned; may be null). */
    KVCreateOrSelectProjectBranchComponent (const juce::String& path, const GenericProject& revision, bool flag,
                                            juce::Component* owner);
    ~KVCreateOrSelectProjectBranchComponent() override;

    /** What "Create new" does with the folder; set by the owner. */
    std::function<void (const juce::String& path)> onCreateProject;

    juce::String getPath() const             { return path; }
    const GenericProject& getRevision() const { return revision; }
    bool getFlag() const                     { return flag; }
    juce::Component* getOwner() const        { return owner.getComponent(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    juce::String path;
    GenericProject revision;
    bool flag;
    juce::Component::SafePointer<juce::Component> owner;
    juce::TextButton createButton { "Create new" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVCreateOrSelectProjectBranchComponent)
};
