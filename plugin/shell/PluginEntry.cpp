// The entry every format wrapper of the framework calls for a new plug-in instance.

#include "plugin/shell/SinglePluginInstanceWithClientIntegration.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return createLumriVirorovProcessor();
}
