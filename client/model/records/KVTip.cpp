/*
 * Copies the constructor's arguments into fields that the class then offers only for reading.
 */
#include "client/model/records/KVTip.h"

KVTip::KVTip (TabType type, long orderInTab, const juce::String& id, const juce::String& heading,
              const juce::String& body, bool tipFlag)
    : tabType (type), order (orderInTab), textId (id), title (heading), description (body), flag (tipFlag)
{
}
