#include "client/ui/projects/wizards/KVCreateOrSelectProjectBranchComponent.h"

KVCreateOrSelectProjectBranchComponent::KVCreateOrSelectProjectBranchComponent (const juce::String& folder,
                                                                                const GenericProject& rev, bool f,
                                                                                juce::Component* ownerComponent)
    : path (folder), revision (rev), flag (f), owner (ownerComponent)
{
    setName ("KVCreateOrSelectProjectBranchComponent");
    createButton.addListener (this);
    addAndMakeVisible (createButton);
    setSize (260, 120);
}

KVCreateOrSelectProjectBranchComponent::~KVCreateOrSelectProjectBranchComponent()
{
    createButton.removeListener (this);
}

void KVCreateOrSelectProjectBranchComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void KVCreateOrSelectProjectBranchComponent::resized()
{
    createButton.setBounds (getWidth() - 100, getHeight() - 34, 90, 24);
}

void KVCreateOrSelectProjectBranchComponent::buttonClicked (juce::Button* button)
{
    if (button == &createButton && onCreateProject)
        onCreateProject (path);
}
