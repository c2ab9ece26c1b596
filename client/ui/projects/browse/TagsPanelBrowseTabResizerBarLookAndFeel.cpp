/*
 * Defines the one shared instance and clears its pointer when that instance is destroyed.
 */
#include "client/ui/projects/browse/TagsPanelBrowseTabResizerBarLookAndFeel.h"

JUCE_IMPLEMENT_SINGLETON (TagsPanelBrowseTabResizerBarLookAndFeel)

TagsPanelBrowseTabResizerBarLookAndFeel::~TagsPanelBrowseTabResizerBarLookAndFeel()
{
    clearSingletonInstance();
}
