// The preset's part of the instrument and preset files: header, parameters, effect chain and
// regions, and the readers of the oldest single-preset layout.

#include "plugin/virorov/model/Preset.h"

#include "plugin/virorov/model/Region.h"
#include "plugin/virorov/model/Sample.h"
#include "plugin/virorov/model/Sound.h"

namespace KVVirorov
{
    const juce::String& Preset::getPresetXmlTag()
    {
        // Built on the first call and kept for the life of the program, so the returned reference
        // stays valid.
        static const juce::String tag ("KVVirorovPreset");
        return tag;
    }

    // The parts become children of the given element and are found again by tag name, so their
    // order in the file does not matter to the readers.
    void Preset::writeToXml (juce::XmlElement* element) const
    {
        if (element == nullptr)
            return;

        writeHeader (element);
        writeParamData (element);
        writeFilterGraphData (element);
        writeRegionData (element);
    }

    // Stops at the first part that fails; the parts read before it stay changed in the preset.
    // Passing false for byIndex means the stored "regionIndex" is not consulted here.
    bool Preset::readFromXml (const juce::XmlElement& element)
    {
        return readHeader (element)
            && readParamData (element)
            && readFilterGraphData (element)
            && readRegionData (element, false);
    }

    void Preset::writeHeader (juce::XmlElement* element) const
    {
        element->createNewChildElement ("fileHeader")->setAttribute ("PresetName", name);
    }

    bool Preset::readHeader (const juce::XmlElement& element)
    {
        const auto* header = element.getChildByName ("fileHeader");

        if (header == nullptr || ! header->hasAttribute ("PresetName"))
            return false;

        name = header->getStringAttribute ("PresetName");
        return true;
    }

    void Preset::writeParamData (juce::XmlElement* element) const
    {
        params.writeToXml (element->createNewChildElement ("VirorovSoundparameters"));
    }

    bool Preset::readParamData (const juce::XmlElement& element)
    {
        const auto* parameters = element.getChildByName ("VirorovSoundparameters");

        if (parameters == nullptr)
            return false;

        // Parameters the file does not have keep their defaults.
        params.readFromXml (*parameters);
        return true;
    }

    void Preset::writeFilterGraphData (juce::XmlElement* element) const
    {
        // The parent element takes ownership of what is added, so it gets a deep copy and the
        // preset keeps its own data.
        if (filterGraphData != nullptr && filterGraphData->hasTagName ("filterGraphData"))
            element->addChildElement (new juce::XmlElement (*filterGraphData));
    }

    // Both tags are checked before anything is replaced, so an element without a usable chain
    // returns false and leaves the chain already held in place.
    bool Preset::readFilterGraphData (const juce::XmlElement& element)
    {
        const auto* data = element.getChildByName ("filterGraphData");

        if (data == nullptr || data->getChildByName ("FILTERGRAPH") == nullptr)
            return false;

        filterGraphData = std::make_unique<juce::XmlElement> (*data);
        return true;
    }

    void Preset::writeRegionData (juce::XmlElement* element) const
    {
        auto* list = element->createNewChildElement ("regions");

        for (int i = 0; i < regions.size(); ++i)
        {
            auto* child = list->createNewChildElement ("region");
            regions.getUnchecked (i)->writeSampleID (child);
            regions.getUnchecked (i)->writeParamData (child);
            // Position in the list at the time of writing; readRegionData uses it only when called
            // with byIndex.
            child->setAttribute ("regionIndex", i);
        }
    }

    // Has two modes: without byIndex each region is handed to addRegion, with it each goes to the
    // slot named by its "regionIndex". A failure part way returns false and does not undo the
    // regions already handled.
    bool Preset::readRegionData (const juce::XmlElement& element, bool byIndex)
    {
        const auto* list = element.getChildByName ("regions");

        if (list == nullptr)
            return false;

        const auto countBefore = regions.size();

        for (const auto* child : list->getChildWithTagNameIterator ("region"))
        {
            auto region = std::make_unique<Region>();
            // The stored ID is the sample's path, so the sound must already hold its samples when
            // regions are read; an ID it does not know ends the read.
            const auto* sample = sound.getSample (Region::readSampleID (*child));

            if (sample == nullptr)
                return false;

            // The sample comes first because it sets the marker ranges, which are [0, 0] in a new
            // region, before the stored marker values are read.
            region->setSample (sample);
            region->readParamData (*child);

            if (byIndex)
            {
                const auto index = child->getIntAttribute ("regionIndex", 0);

                // Only slots that exist are accepted: with 3 regions, 0 to 2 pass and 3 fails. An
                // empty list accepts none.
                if (! juce::isPositiveAndBelow (index, regions.size()))
                    return false;

                insertRegion (std::move (region), index);
            }
            else
            {
                addRegion (std::move (region));
            }
        }

        // By index, the read counts as successful only if the list ends with as many regions as it
        // had before.
        return ! byIndex || regions.size() == countBefore;
    }

    // Same as readHeader except that this layout keeps the preset's name under "soundName".
    bool Preset::readHeader_DEPRECATED (const juce::XmlElement& element)
    {
        const auto* header = element.getChildByName ("fileHeader");

        if (header == nullptr || ! header->hasAttribute ("soundName"))
            return false;

        name = header->getStringAttribute ("soundName");
        return true;
    }

    // The bare "FILTERGRAPH" element is put into the current form first, then the slot assignments
    // are applied on top. At least one "filterGraphSlotParams" is required; without it the result
    // is false although the new graph is already set.
    bool Preset::readFilterGraphData_DEPRECATED (const juce::XmlElement& element)
    {
        const auto* data = element.getChildByName ("filterGraphData");
        const auto* graph = data != nullptr ? data->getChildByName ("FILTERGRAPH") : nullptr;

        if (graph == nullptr)
            return false;

        filterGraphData = makeFilterGraphData (*graph);

        const auto* slotParams = data->getChildByName ("filterGraphParams");

        if (slotParams == nullptr || slotParams->getChildByName ("filterGraphSlotParams") == nullptr)
            return false;

        for (const auto* slot : slotParams->getChildWithTagNameIterator ("filterGraphSlotParams"))
        {
            // An incomplete entry is skipped rather than failing the read, so the -1 defaults
            // below are not reached.
            if (! (slot->hasAttribute ("slotNum") && slot->hasAttribute ("slotAssignment") && slot->hasAttribute ("slotParameter")))
                continue;

            setFxAssignedParameter (slot->getIntAttribute ("slotNum", -1),
                                    slot->getIntAttribute ("slotAssignment", -1),
                                    slot->getIntAttribute ("slotParameter", -1));
        }

        return true;
    }
}
