#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>

/**
    A named, versioned value of the sampler's model. It is written to XML as one element named
    after its XML tag with the attributes "version" and "value", and read back from the first
    element under its tag, or under one of its older tags, whose version matches.
*/
class Param
{
public:
    Param (const juce::String& name, int version);
    virtual ~Param();

    /** Writes the "value" attribute into the parameter's element. */
    virtual void writeValueToXml (juce::XmlElement*) const {}

    /** Reads the "value" attribute of an accepted element. */
    virtual void readValueFromXml (const juce::XmlElement&) {}

    /** A new, independent parameter of the same type with the same name, version, range,
        conversions, legacy tags and current value; null for a type that cannot be copied. */
    virtual std::unique_ptr<Param> createCopy() const { return nullptr; }

    /** Appends the parameter's element to parent. */
    void writeToXml (juce::XmlElement* parent) const;

    /** Reads the value from the first acceptable element among parent's children: the one
        under the XML tag, else one under a legacy tag, in the list's order. An element is
        acceptable when it has "value" and "version" and the version is this parameter's.
        Answers false and keeps the value when none is acceptable. */
    bool readFromXml (const juce::XmlElement& parent);

    const juce::String& getName() const noexcept        { return name; }
    const juce::String& getXmlTag() const noexcept      { return xmlTag; }
    int getVersion() const noexcept                     { return version; }
    const juce::StringArray& getLegacyTags() const noexcept { return legacyTags; }

    /** Another element name accepted when reading, tried after the ones added before. */
    void addLegacyTag (const juce::String& tag)         { legacyTags.add (tag); }

    /** The XML tag of a name: its spaces removed, then its first letter lowercased
        ("Filter Cutoff" gives "filterCutoff"). */
    static juce::String makeXmlTag (const juce::String& name);

private:
    const juce::XmlElement* findAcceptedElement (const juce::XmlElement& parent) const;

    juce::String name;
    juce::String xmlTag;
    int version;
    juce::StringArray legacyTags;

    JUCE_DECLARE_NON_COPYABLE (Param)
};

//==============================================================================
/**
    A parameter of type T (float, int, unsigned int, unsigned long long, unsigned char or
    bool) with an inclusive range. Every store limits the value to the range. Float
    parameters convert to and from a normalised position in 0..1, linearly or through the
    conversion functions given at construction.

    The value is a relaxed atomic: the voices read single values on the audio thread while the
    message thread and the voices' modulation write them, without locks or allocation.
*/
template <typename T>
class TypedParam : public Param
{
public:
    using ConversionFunction = std::function<T (T)>;

    static constexpr juce::Range<T> normalizedRange { T (0), T (1) };
    static constexpr juce::Range<T> bipolarRange    { T (-1), T (1) };

    /** The initial value is stored as given and is the parameter's default. */
    TypedParam (const juce::String& name, int version, T initialValue, juce::Range<T> range,
                ConversionFunction toNormFunc = {}, ConversionFunction fromNormFunc = {});

    T getValue() const noexcept              { return value.load (std::memory_order_relaxed); }

    /** Stores the value limited to the range. */
    void setValue (T newValue) noexcept      { storeLimited (newValue); }

    juce::Range<T> getRange() const noexcept { return range; }

    /** Changes the range; the stored value is left as it is. */
    void setRange (juce::Range<T> newRange) noexcept { range = newRange; }

    const ConversionFunction& getToNormFunc() const noexcept   { return toNormFunc; }
    const ConversionFunction& getFromNormFunc() const noexcept { return fromNormFunc; }

    /** The value as a position in 0..1 (float parameters). */
    float getNormalizedValue() const;

    /** Stores the value of a position in 0..1 (float parameters). */
    void setWithNormalizedValue (float normalised);

    /** A normalised value shown as a percentage. */
    static float normToPercent (float normalised) { return normalised * 100.0f; }

    void writeValueToXml (juce::XmlElement*) const override;
    void readValueFromXml (const juce::XmlElement&) override;
    std::unique_ptr<Param> createCopy() const override;

private:
    void storeLimited (T newValue) noexcept
    {
        if constexpr (std::is_floating_point<T>::value)
            if (std::isnan (newValue))
                return;     // no range holds it: the value stays as it was

        if (newValue < range.getStart())
            newValue = range.getStart();
        else if (range.getEnd() < newValue)
            newValue = range.getEnd();

        value.store (newValue, std::memory_order_relaxed);
    }

    juce::Range<T> range;
    std::atomic<T> value;
    ConversionFunction toNormFunc, fromNormFunc;
};

extern template class TypedParam<float>;
extern template class TypedParam<int>;
extern template class TypedParam<unsigned int>;
extern template class TypedParam<unsigned long long>;
extern template class TypedParam<unsigned char>;
extern template class TypedParam<bool>;
