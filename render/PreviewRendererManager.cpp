/*
 * Turns an ordered choice of imported MIDI files into one continuous sequence in seconds, and
 * saves and restores that choice as XML. The sequence holds indices into the file list, not files,
 * so an index is tested against the list before a file is read through it. Both arrays are shared
 * with the table, so code here that changes them ends with an update of the table. Import goes the
 * other way: the files are handed to the table, which fills the list and the sequence.
 */
#include "render/PreviewRendererManager.h"

#include "render/PreviewConfigWindow.h"

PreviewRendererManager::PreviewRendererManager()
{
    // The window is built on a reference to the table, so the table comes first; the destructor
    // lets them go in the opposite order.
    table = std::make_unique<MidiFileTable> (*this);
    window = std::make_unique<ConfigWindow> (*table);
    window->setAlwaysOnTop (true);
}

PreviewRendererManager::~PreviewRendererManager()
{
    window.reset();
    table.reset();
}

void PreviewRendererManager::importMidiFiles (const juce::Array<juce::File>& files)
{
    table->addMidiFiles (files);
}

void PreviewRendererManager::selectFileWithName (const juce::String& name)
{
    for (int i = 0; i < midiFiles.size(); ++i)
    {
        if (midiFiles.getReference (i).getFileNameWithoutExtension() == name)
        {
            // The old choice goes as a whole: with files A, C3 and D and the sequence 0, 1, 2,
            // asking for "C3" leaves index 1 alone.
            sequence.clearQuick();
            sequence.add (i);
            table->update();
            return;
        }
    }
}

void PreviewRendererManager::showOptionsWindow (juce::Component* component)
{
    // The window joins the desktop when it is first shown: a processor can exist where no
    // display is (a render process, a headless host).
    if (! window->isOnDesktop())
        window->addToDesktop();

    if (component != nullptr)
        window->centreAroundComponent (component, window->getWidth(), window->getHeight());

    window->setVisible (true);
}

bool PreviewRendererManager::readMidiFileInSeconds (const juce::File& file, juce::MidiFile& result)
{
    juce::FileInputStream in (file);

    if (! in.openedOk() || ! result.readFrom (in))
        return false;

    // Files come at any resolution (480 or 96 ticks per quarter, SMPTE): seconds are the one
    // unit they share.
    result.convertTimestampTicksToSeconds();
    return true;
}

juce::MidiMessageSequence PreviewRendererManager::getConcatenatedInputMidiSequence() const
{
    juce::MidiMessageSequence result;
    double offset = 0.0;

    for (const auto index : sequence)
    {
        juce::MidiFile file;

        // A skipped file leaves the offset where it is, so it makes no gap of silence.
        if (! juce::isPositiveAndBelow (index, midiFiles.size())
            || ! readMidiFileInSeconds (midiFiles.getReference (index), file))
            continue;

        // With files of 2 and 3 seconds, the first runs from 0 to 2, and the second starts at
        // offset 2 and ends at 5.
        const double end = offset + file.getLastTimestamp();

        for (int t = 0; t < file.getNumTracks(); ++t)
        {
            const auto& track = *file.getTrack (t);

            for (const auto* event : track)
            {
                const double time = event->message.getTimeStamp() + offset;

                // The message still carries its own file's time and addEvent adds the offset; the
                // shifted time above serves the range test alone.
                if (time >= offset && time < end)
                    result.addEvent (event->message, offset);
            }
        }

        result.addEvent (juce::MidiMessage::allNotesOff (1).withTimeStamp (end));
        offset = end;
    }

    // Adding events does not link note-ons to their note-offs, so this is done once, when all the
    // files are in.
    result.updateMatchedPairs();
    return result;
}

std::unique_ptr<juce::XmlElement> PreviewRendererManager::getState() const
{
    auto state = std::make_unique<juce::XmlElement> ("PreviewManagerState");
    auto* files = state->createNewChildElement ("MidiFiles");
    auto* order = state->createNewChildElement ("MidiInputSequence");

    for (int i = 0; i < midiFiles.size(); ++i)
        files->setAttribute ("N" + juce::String (i), midiFiles.getReference (i).getFullPathName());

    for (int i = 0; i < sequence.size(); ++i)
        order->setAttribute ("N" + juce::String (i), sequence.getUnchecked (i));

    return state;
}

void PreviewRendererManager::setState (const juce::XmlElement& element)
{
    // getState returns the element of this name itself, so the caller has to nest it in the
    // element passed here.
    auto* state = element.getChildByName ("PreviewManagerState");

    if (state == nullptr)
        return;

    if (auto* files = state->getChildByName ("MidiFiles"))
    {
        midiFiles.clear();

        for (int i = 0; i < files->getNumAttributes(); ++i)
        {
            const auto path = files->getStringAttribute ("N" + juce::String (i));

            // The text is tested first because a juce::File expects an absolute path; a missing
            // attribute reads as empty text and fails here.
            if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
                midiFiles.add (juce::File (path));
        }
    }

    if (auto* order = state->getChildByName ("MidiInputSequence"))
    {
        sequence.clear();

        for (int i = 0; i < order->getNumAttributes(); ++i)
        {
            // The files are restored before this, so the index is tested against the new list; the
            // default of -1 fails that test.
            const auto index = order->getIntAttribute ("N" + juce::String (i), -1);

            if (juce::isPositiveAndBelow (index, midiFiles.size()) && ! sequence.contains (index))
                sequence.add (index);
        }
    }

    table->update();
}
