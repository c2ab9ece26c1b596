// The XML door on raw bytes, with its own limits, as any document from outside reaches it
// (the instrument-file target reads the sampler's documents behind it). What it gives is an
// answer or a reason, never both; a tree it gives keeps within its bounds and holds valid
// text; the same document as decoded text reads the same; and a tree written in one line by
// the door's writer and read again stays the same from the second writing on (the first
// writing joins runs of text and drops blank ones, as reading does).

#include "FuzzSupport.h"

#include "platform/KVSafeXml.h"
#include "platform/KVUtf8.h"

#include <memory>

namespace
{
    using kvfuzz::require;

    void checkElement (const juce::XmlElement& element, const KVSafeXml::Limits& limits, int depth)
    {
        if (element.isTextElement())
        {
            require (kvfuzz::isCleanText (element.getText()), "text is valid UTF-8");
            return;
        }

        // The root is the first level.
        require (depth <= limits.maxDepth, "elements nest no deeper than the limit");

        require (kvfuzz::isCleanText (element.getTagName()), "a tag name is valid UTF-8");
        require (element.getNumAttributes() <= limits.maxAttributes, "an element holds no more attributes than the limit");

        for (int i = 0; i < element.getNumAttributes(); ++i)
            require (kvfuzz::isCleanText (element.getAttributeName (i)) && kvfuzz::isCleanText (element.getAttributeValue (i)),
                     "attribute names and values are valid UTF-8");

        for (auto* child = element.getFirstChildElement(); child != nullptr; child = child->getNextElement())
            checkElement (*child, limits, depth + 1);
    }

    /** The tree read from the line, written again; the line itself must be read. */
    juce::String rewritten (const juce::String& line)
    {
        juce::String error;
        const auto read = KVSafeXml::parse (line, error);
        require (read != nullptr, "a tree the door wrote is read again");
        return KVSafeXml::toSingleLine (*read);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const KVSafeXml::Limits limits;
    juce::String error;
    const auto root = KVSafeXml::parse (data, size, error, limits);

    require ((root == nullptr) == error.isNotEmpty(), "the door answers a tree or a reason, never both or neither");

    // Valid text without a zero byte or a byte-order mark reads the same as bytes and as text.
    const bool marked = size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf;
    if (const auto text = KVUtf8::strict (reinterpret_cast<const char*> (data), size); text.has_value() && ! marked)
    {
        juce::String textError;
        const auto fromText = KVSafeXml::parse (*text, textError, limits);
        require ((fromText == nullptr) == (root == nullptr), "the bytes and their text are taken or refused alike");

        if (root != nullptr)
            require (KVSafeXml::toSingleLine (*fromText) == KVSafeXml::toSingleLine (*root), "the bytes and their text give one tree");
    }

    if (root == nullptr)
        return 0;

    checkElement (*root, limits, 1);

    const auto first = KVSafeXml::toSingleLine (*root);
    const auto second = rewritten (first);
    require (rewritten (second) == second, "a tree written and read again stays the same");
    return 0;
}
