#pragma once

// A system library opened when its first user needs it rather than when the program (or the
// plug-in, inside its host) is loaded, with its functions looked up by name. Only for
// libraries that pull in many others and that most sessions never use.

#include <juce_core/juce_core.h>

#include <initializer_list>

namespace KVLazyLibrary
{
    /** Opens the first of the names (sonames first) that the dynamic loader finds. */
    inline bool openFirst (juce::DynamicLibrary& library, std::initializer_list<const char*> names)
    {
        for (const auto* name : names)
            if (library.open (name))
                return true;

        return false;
    }

    /** Looks the function up by name; false when the library lacks it. */
    template <typename Function>
    bool lookUp (juce::DynamicLibrary& library, Function& function, const char* name)
    {
        function = reinterpret_cast<Function> (library.getFunction (name));
        return function != nullptr;
    }
}
