/*
 * Builds the generic editor and the shared description, and hands out a saved state's element only
 * once its size, parsing and tag have passed.
 */
#include "plugin/effects/BuiltInEffect.h"

#include "platform/KVSafeXml.h"

juce::AudioProcessorEditor* BuiltInEffect::createEditor()
{
    // The caller owns the new editor.
    return new juce::GenericAudioProcessorEditor (*this);
}

juce::PluginDescription BuiltInEffect::makeDescription (const juce::String& name, const juce::String& descriptiveName,
                                                        const juce::String& version, const juce::String& identifier,
                                                        int uid)
{
    juce::PluginDescription description;
    description.name = name;
    description.descriptiveName = descriptiveName;
    description.pluginFormatName = "BuiltIn";
    description.category = "Effect";
    description.manufacturerName = "Korvanthell";
    description.version = version;
    description.fileOrIdentifier = identifier;
    // Both id fields carry uid, so a match on either gives the same answer.
    description.uniqueId = uid;
    description.deprecatedUid = uid;
    description.isInstrument = false;
    description.numInputChannels = 2;
    description.numOutputChannels = 2;
    return description;
}

std::unique_ptr<juce::XmlElement> BuiltInEffect::readStateElement (const void* data, int sizeInBytes, const juce::String& tag)
{
    // A negative size must stop here: cast to size_t below, -1 would become a huge length.
    if (data == nullptr || sizeInBytes <= 0)
        return nullptr;

    juce::String error;
    auto xml = KVSafeXml::parseBinaryState (data, (size_t) sizeInBytes, error);

    // Unreadable data and another effect's tag both give null, and the error text is dropped, so
    // callers cannot tell them apart.
    if (xml == nullptr || xml->getTagName() != tag)
        return nullptr;

    return xml;
}
