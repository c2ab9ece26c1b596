#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What the views of the launch window may ask of its tabbed panel: switch tabs, set the
    event badge of a tab button, reach the preview player bar, and open a chat workspace, a
    cloud project or an invitation in the tab that shows them.
*/
class KVLaunchWindowTabbedPanelInterface
{
public:
    virtual ~KVLaunchWindowTabbedPanelInterface() = default;

    /** Shows the content registered at (layer, index); false when nothing is registered there. */
    virtual bool setActiveTab (long layer, long index, bool animate) = 0;
    virtual void setNumEventsForTab (long layer, long index, unsigned long count) = 0;
    virtual juce::Component* getPlayerComponent() = 0;
    virtual void SetProgressBarBounds() = 0;
    virtual void linkWorkspace (unsigned long long roomId) = 0;
    virtual bool linkProject (unsigned long long projectId) = 0;
    virtual void linkInvitation (unsigned long long invitationId) = 0;
};
