/*
 * Copies, writes and reads a list of parameters as one unit, in list order.
 */
#include "plugin/virorov/params/TypedParamArray.h"

TypedParamArray::TypedParamArray() = default;
TypedParamArray::~TypedParamArray() = default;

TypedParamArray::TypedParamArray (const TypedParamArray& other)
{
    *this = other;
}

TypedParamArray& TypedParamArray::operator= (const TypedParamArray& other)
{
    // Without this test, self-assignment would clear the very parameters it is about to copy.
    if (this == &other)
        return *this;

    params.clear();

    for (const auto* source : other.params)
        if (auto copy = source->createCopy())
            params.add (copy.release());

    return *this;
}

void TypedParamArray::writeToXml (juce::XmlElement* parent) const
{
    for (const auto* param : params)
        param->writeToXml (parent);
}

bool TypedParamArray::readFromXml (const juce::XmlElement& parent)
{
    bool allRead = true;

    // The read stands before && so that one failure does not keep later parameters from being
    // read.
    for (auto* param : params)
        allRead = param->readFromXml (parent) && allRead;

    return allRead;
}
