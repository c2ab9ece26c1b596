/*
 * Saves model values as XML elements and restores them, keeping what is stored within each
 * parameter's range. The base class handles the element: it derives the tag, writes the version
 * and looks for a child that matches both. It then passes that element to the typed class, which
 * converts the "value" attribute to and from its own type. Values from a file and from a
 * normalised position both go through storeLimited, so neither can bypass the range.
 */
#include "plugin/virorov/params/TypedParam.h"

#include "platform/KVUtf8.h"

#include <cctype>
#include <cstdint>

Param::Param (const juce::String& paramName, int paramVersion)
    : name (paramName), xmlTag (makeXmlTag (paramName)), version (paramVersion)
{
}

Param::~Param() = default;

juce::String Param::makeXmlTag (const juce::String& name)
{
    auto utf8 = name.removeCharacters (" ").toStdString();

    // An empty name has no first byte to change. The cast to unsigned char is needed because
    // tolower is undefined for negative values, which the bytes of non-ASCII letters can be where
    // char is signed.
    if (! utf8.empty())
        utf8[0] = (char) std::tolower ((unsigned char) utf8[0]);

    return KVUtf8::text (utf8);
}

void Param::writeToXml (juce::XmlElement* parent) const
{
    if (parent == nullptr)
        return;

    auto* element = parent->createNewChildElement (xmlTag);
    element->setAttribute ("version", version);
    writeValueToXml (element);
}

const juce::XmlElement* Param::findAcceptedElement (const juce::XmlElement& parent) const
{
    const auto accepted = [this, &parent] (const juce::String& tag) -> const juce::XmlElement*
    {
        const auto* element = parent.getChildByName (tag);

        // A missing "version" would read as 0, so its presence is tested first; otherwise an
        // element without one would pass for version 0. Only the first child under a tag is
        // examined.
        if (element != nullptr
            && element->hasAttribute ("value")
            && element->hasAttribute ("version")
            && element->getIntAttribute ("version") == version)
            return element;

        return nullptr;
    };

    if (const auto* element = accepted (xmlTag))
        return element;

    for (const auto& tag : legacyTags)
        if (const auto* element = accepted (tag))
            return element;

    return nullptr;
}

bool Param::readFromXml (const juce::XmlElement& parent)
{
    if (const auto* element = findAcceptedElement (parent))
    {
        readValueFromXml (*element);
        return true;
    }

    return false;
}

//==============================================================================
template <typename T>
TypedParam<T>::TypedParam (const juce::String& paramName, int paramVersion, T initialValue, juce::Range<T> paramRange,
                           ConversionFunction toNorm, ConversionFunction fromNorm)
    : Param (paramName, paramVersion),
      range (paramRange),
      value (initialValue),
      toNormFunc (std::move (toNorm)),
      fromNormFunc (std::move (fromNorm))
{
}

namespace
{
    /** Limits a normalised position to 0..1; a position that is not a number reads as 0. */
    float limitNormalised (float n)
    {
        // Written as a negation so that NaN, for which every comparison is false, also ends here.
        // Thus -0.2 and NaN give 0, and 1.3 gives 1.
        if (! (n >= 0.0f))
            return 0.0f;

        return n > 1.0f ? 1.0f : n;
    }
}

template <typename T>
float TypedParam<T>::getNormalizedValue() const
{
    if constexpr (std::is_same<T, float>::value)
    {
        const auto x = getValue();

        if (toNormFunc)
            return limitNormalised (toNormFunc (x));

        // In a range of 20 to 220 the value 70 gives 50 / 200 = 0.25. An empty range gives 0
        // instead of dividing by zero.
        const auto span = range.getEnd() - range.getStart();
        return span > 0.0f ? limitNormalised ((x - range.getStart()) / span) : 0.0f;
    }
    else
    {
        jassertfalse;   // only float parameters have a normalised form
        return 0.0f;
    }
}

template <typename T>
void TypedParam<T>::setWithNormalizedValue (float normalised)
{
    if constexpr (std::is_same<T, float>::value)
    {
        // A conversion function gets a position already limited to 0..1. The linear form relies on
        // storeLimited instead: in a range of 20 to 220, position 1.5 gives 320 and is stored as
        // 220.
        if (fromNormFunc)
            storeLimited (fromNormFunc (limitNormalised (normalised)));
        else
            storeLimited (range.getStart() + (range.getEnd() - range.getStart()) * normalised);
    }
    else
    {
        jassertfalse;   // only float parameters have a normalised form
    }
}

template <typename T>
void TypedParam<T>::writeValueToXml (juce::XmlElement* element) const
{
    const auto x = getValue();

    if constexpr (std::is_same<T, float>::value)
        element->setAttribute ("value", (double) x);
    else if constexpr (std::is_same<T, bool>::value)
        element->setAttribute ("value", x ? "1" : "0");
    else if constexpr (std::is_same<T, unsigned long long>::value)
        element->setAttribute ("value", (int) (uint32_t) x);    // the low 32 bits, as the files hold them
    else
        element->setAttribute ("value", (int) x);
}

template <typename T>
void TypedParam<T>::readValueFromXml (const juce::XmlElement& element)
{
    // The current value is the default for a missing attribute, so such an element changes nothing
    // for a value within the range.
    const auto current = getValue();

    if constexpr (std::is_same<T, float>::value)
    {
        storeLimited ((float) element.getDoubleAttribute ("value", (double) current));
    }
    else if constexpr (std::is_same<T, bool>::value)
    {
        storeLimited (element.getBoolAttribute ("value", current));
    }
    else if constexpr (std::is_same<T, unsigned long long>::value)
    {
        const auto read = element.getIntAttribute ("value", (int) (uint32_t) current);
        // A file value of 5 stays 5, while -1 sets all 64 bits; the range is applied after that.
        storeLimited ((unsigned long long) (long long) read);   // sign-extended
    }
    else if constexpr (std::is_same<T, unsigned char>::value)
    {
        const auto read = element.getIntAttribute ("value", (int) current);
        // Just the low eight bits count, before the range is applied: 256 gives 0 and -1 gives
        // 255.
        storeLimited ((unsigned char) (read & 0xff));
    }
    else
    {
        // Unsigned values above the int range were written as negative numbers, and the cast
        // brings them back: 4294967295 is written as -1 and read as 4294967295.
        const auto read = element.getIntAttribute ("value", (int) current);
        storeLimited ((T) read);
    }
}

template <typename T>
std::unique_ptr<Param> TypedParam<T>::createCopy() const
{
    auto copy = std::make_unique<TypedParam<T>> (getName(), getVersion(), getValue(), range, toNormFunc, fromNormFunc);

    // The constructor takes no legacy tags, so they are added here, in the same order, since that
    // order decides which one is tried first.
    for (const auto& tag : getLegacyTags())
        copy->addLegacyTag (tag);

    return copy;
}

// The template bodies are in this file, so a new type needs a line here and an extern declaration
// in the header.
template class TypedParam<float>;
template class TypedParam<int>;
template class TypedParam<unsigned int>;
template class TypedParam<unsigned long long>;
template class TypedParam<unsigned char>;
template class TypedParam<bool>;
