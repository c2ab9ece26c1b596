/*
 * Makes fonts from the shared PanelTypefaces instance, which is built here if nobody holds it; the
 * returned font keeps its typeface alive.
 */
#include "plugin/effects/ui/look/WendyFont.h"

#include "plugin/effects/ui/look/PanelTypefaces.h"

juce::Font WendyFont::getFont (float height)
{
    juce::SharedResourcePointer<PanelTypefaces> faces;
    return juce::Font (faces->wendy).withHeight (height);
}
