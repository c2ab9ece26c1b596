#pragma once

#include "plugin/virorov/params/TypedParam.h"

/**
    The ordered parameters of one owner of the sampler's model (the sound, a preset, a
    region). The owner fills it in its constructor in the order of its parameter table and
    then addresses each parameter by its fixed index and type; the array never grows or
    shrinks afterwards.

    Reading or writing one value by index takes no lock and allocates nothing, so the voices
    can do it on the audio thread.
*/
class TypedParamArray
{
public:
    TypedParamArray();
    ~TypedParamArray();

    /** A deep copy: new parameters of the same types, names, versions, ranges, conversions,
        legacy tags and values. */
    TypedParamArray (const TypedParamArray&);
    TypedParamArray& operator= (const TypedParamArray&);

    /** Appends a parameter (table order) and answers it. */
    template <typename T>
    TypedParam<T>& add (const juce::String& name, int version, T initialValue, juce::Range<T> range,
                        typename TypedParam<T>::ConversionFunction toNormFunc = {},
                        typename TypedParam<T>::ConversionFunction fromNormFunc = {})
    {
        auto* param = new TypedParam<T> (name, version, initialValue, range, std::move (toNormFunc), std::move (fromNormFunc));
        params.add (param);
        return *param;
    }

    int size() const noexcept                   { return params.size(); }
    Param* getParam (int index) const noexcept  { return params[index]; }

    /** The parameter at index, which the owner's table gives type T. */
    template <typename T>
    TypedParam<T>& getTypedParam (int index) const noexcept
    {
        jassert (dynamic_cast<TypedParam<T>*> (params[index]) != nullptr);
        return *static_cast<TypedParam<T>*> (params.getUnchecked (index));
    }

    /** Stores the value limited to the parameter's range. The type is always spelled out
        (setParamValue<unsigned char> (...)), so that it is the table's and never deduced
        from the argument. */
    template <typename T>
    void setParamValue (int index, typename std::common_type<T>::type value) noexcept
    {
        getTypedParam<T> (index).setValue (value);
    }

    template <typename T>
    T getParamValue (int index) const noexcept
    {
        return getTypedParam<T> (index).getValue();
    }

    template <typename T>
    void setParamWithNormalizedValue (int index, float normalised)
    {
        static_assert (std::is_same<T, float>::value, "only float parameters have a normalised form");
        getTypedParam<T> (index).setWithNormalizedValue (normalised);
    }

    template <typename T>
    float getNormalizedParamValue (int index) const
    {
        static_assert (std::is_same<T, float>::value, "only float parameters have a normalised form");
        return getTypedParam<T> (index).getNormalizedValue();
    }

    /** A copy of the parameter's from-normalised function (empty for a linear one). */
    template <typename T>
    typename TypedParam<T>::ConversionFunction getFromNormFunc (int index) const
    {
        static_assert (std::is_same<T, float>::value, "only float parameters have a normalised form");
        return getTypedParam<T> (index).getFromNormFunc();
    }

    /** Appends one element per parameter, in index order, to parent. */
    void writeToXml (juce::XmlElement* parent) const;

    /** Lets every parameter read itself from parent's children; true only when every one of
        them was found. Elements that match no parameter are ignored. */
    bool readFromXml (const juce::XmlElement& parent);

private:
    juce::OwnedArray<Param> params;
};
