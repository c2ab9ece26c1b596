/*
 * Reads and writes an effect's parameters by index, passing most calls straight to the processor.
 * Only text() chooses between sources, preferring the parameter object over the index interface.
 */
#include "plugin/ui/editor/EffectParameterAccess.h"

// The index calls are marked deprecated in the framework; the warning is silenced down to the
// matching end macro.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace EffectParameterAccess
{
    int count (juce::AudioProcessor& p)                             { return p.getNumParameters(); }
    juce::String name (juce::AudioProcessor& p, int index)          { return p.getParameterName (index); }
    float value (juce::AudioProcessor& p, int index)                { return p.getParameter (index); }
    void setValue (juce::AudioProcessor& p, int index, float v)     { p.setParameter (index, v); }
    int numSteps (juce::AudioProcessor& p, int index)               { return p.getParameterNumSteps (index); }

    juce::String text (juce::AudioProcessor& p, int index)
    {
        // The parameter object's text with its unit where the effect gives one; its plain
        // value otherwise.
        if (auto* parameter = p.getParameters()[index])
            if (const auto shown = parameter->getCurrentValueAsText(); shown.isNotEmpty())
                return (shown + " " + parameter->getLabel()).trim();

        // Reached when there is no parameter object or its text is empty. A last resort prints the
        // value with two decimals, such as 0.50.
        const auto shown = p.getParameterText (index);
        return shown.isNotEmpty() ? shown : juce::String (p.getParameter (index), 2);
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
