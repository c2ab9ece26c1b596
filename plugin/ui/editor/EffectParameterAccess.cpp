#include "plugin/ui/editor/EffectParameterAccess.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace EffectParameterAccess
{
    int count (juce::AudioProcessor& p)                             { return p.getNumParameters(); }
    juce::String name (juce::AudioProcessor& p, int index)          { return p.getParameterName (index); }
    float value (juce::AudioProcessor& p, int index)                { return p.getParameter (index); }
    void setValue (juce::AudioProcessor& p, int index, float v)     { p.setParameter (index, v); }
    int numSteps (juce::AudioProcessor& p, int index)               { return p.getParameterNumSteps (index); }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
