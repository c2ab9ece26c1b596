// The value-tree door on raw bytes, as preset files of hosted plug-ins, effects' saved states
// and a renderer's request reach it. A tree it gives is text and values the program can keep:
// every type, property name and text in it is valid UTF-8, and written back by the framework's
// writer (as the program saves it) the door reads it again to the same bytes.

#include "FuzzSupport.h"

#include "platform/KVSafeValueTree.h"

namespace
{
    using kvfuzz::require;

    void checkTexts (const juce::ValueTree& tree)
    {
        require (kvfuzz::isCleanText (tree.getType().toString()), "a tree's type is valid UTF-8");

        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            require (kvfuzz::isCleanText (name.toString()), "a property's name is valid UTF-8");

            const auto& value = tree.getProperty (name);
            if (value.isString())
                require (kvfuzz::isCleanText (value.toString()), "a text value is valid UTF-8");
        }

        for (const auto& child : tree)
            checkTexts (child);
    }

    juce::MemoryBlock written (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto tree = KVSafeValueTree::readFromData (data, size);

    if (! tree.isValid())
        return 0;

    checkTexts (tree);

    const auto once = written (tree);
    const auto again = KVSafeValueTree::readFromData (once.getData(), once.getSize());
    require (again.isValid(), "a tree the door gave, saved by the program, is read again");
    require (written (again) == once, "a tree the door gave, saved and read again, is the same tree");
    return 0;
}
