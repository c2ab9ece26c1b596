/*
 * Takes one render request from the link and starts the renderer it asks for. The link's thread
 * stores the request and raises a flag; render(), on the message thread, polls that flag, unpacks
 * the message, builds the renderer and starts it. render() returns while the audio is still being
 * made, so the message loop has to run afterwards for the end to be delivered.
 */
#include "render/process/SlaveProcessRenderer.h"

#include "render/process/BackgroundPreviewRenderLog.h"
#include "render/process/EventLoopManager.h"
#include "render/process/ProcessorRenderers.h"

SlaveProcessRenderer::SlaveProcessRenderer() : logger (BackgroundPreviewRenderLog::getLogger()) {}

SlaveProcessRenderer::~SlaveProcessRenderer()
{
    // Destroying the renderer waits for its thread and cancels a pending update, so no listener
    // call reaches this object while it is being taken apart.
    renderer.reset();
}

std::unique_ptr<SlaveProcessRenderer> SlaveProcessRenderer::createAndConnectWithMasterProcess (const juce::String& commandLine)
{
    std::unique_ptr<SlaveProcessRenderer> slave (new SlaveProcessRenderer());

    // A time-out of 0 selects the framework's default.
    if (! slave->initialiseFromCommandLine (commandLine, QuietforgeIPCMessage::getCommandLineUniqueId(), 0))
        return nullptr;

    return slave;
}

void SlaveProcessRenderer::handleMessageFromCoordinator (const juce::MemoryBlock& block)
{
    logger.logMessage ("received message from master");

    // The first valid request wins: once the flag is up, the stored block is not written again.
    if (received.load() || ! QuietforgeIPCMessage::isInfoMessage (block))
        return;

    logger.logMessage ("message is valid");
    request = block;
    // The flag is raised after the block is stored, and render() reads the block only once it sees
    // the flag, so no lock is needed.
    received.exchange (true);
}

void SlaveProcessRenderer::handleConnectionLost()
{
    EventLoopManager::stopEventLoop();
}

bool SlaveProcessRenderer::readMidiInput (const juce::MemoryBlock& bytes, juce::MidiMessageSequence& sequence, juce::FileLogger& log)
{
    juce::MemoryInputStream in (bytes, false);
    juce::MidiFile file;

    if (bytes.isEmpty() || ! file.readFrom (in))
    {
        log.logMessage ("could not read midi data from memory");
        return false;
    }

    // process() expects time stamps in seconds, while a MIDI file counts in ticks.
    file.convertTimestampTicksToSeconds();

    if (file.getNumTracks() >= 2)
    {
        log.logMessage ("midi data does not have correct number of tracks. Excepted 1 or less, got "
                        + juce::String (file.getNumTracks()));
        return false;
    }

    // A file without tracks is accepted and leaves the sequence empty, which setMidiInput()
    // answers with the default notes.
    sequence.clear();

    if (file.getNumTracks() == 1)
        sequence = *file.getTrack (0);

    return true;
}

// Returns null for a request that cannot be served. The output is compared with the preset as the
// file that would really be written: a request for "/a/kick.aif" is refused when the preset is
// "/a/kick.wav". A relative output path passes here and is refused by process().
std::unique_ptr<AudioProcessorRenderer> SlaveProcessRenderer::createRendererFor (const QuietforgeIPCMessage& message)
{
    const auto pluginName = message.getProperty (QuietforgeIPCMessage::PluginName).toString();
    const auto presetPath = message.getProperty (QuietforgeIPCMessage::PresetFile).toString();
    const auto outputPath = message.getProperty (QuietforgeIPCMessage::OutputFile).toString();
    const auto presetName = message.getProperty ("PresetName").toString();

    if (! juce::File::isAbsolutePath (presetPath))
        return nullptr;

    const juce::File preset (presetPath);

    // A preview never replaces the preset it was made from.
    if (! preset.existsAsFile()
        || (juce::File::isAbsolutePath (outputPath) && AudioProcessorRenderer::getTargetFile (outputPath) == preset))
        return nullptr;

    if (pluginName == QuietforgeIPCMessage::effectChainRendererName)
        return std::make_unique<PluginHostRenderer> (preset);

    if (pluginName == QuietforgeIPCMessage::samplerRendererName && presetName.isNotEmpty())
        return std::make_unique<VirorovRenderer> (preset, presetName);

    return nullptr;
}

void SlaveProcessRenderer::render()
{
    logger.logMessage ("waiting for master message");

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // The link delivers on its own thread, so the request can arrive while this waits.
        for (int check = 0; check <= 100 && ! received.load(); ++check)
            juce::Thread::sleep (50);

        // The loop above sleeps at most 101 times for 50 ms, so about five seconds without a
        // request lead to the failure reply.
        if (received.load())
        {
            if (auto message = QuietforgeIPCMessage::fromBinary (request))
            {
                const auto pluginName = message->getProperty (QuietforgeIPCMessage::PluginName).toString();
                const auto presetPath = message->getProperty (QuietforgeIPCMessage::PresetFile).toString();
                const auto outputPath = message->getProperty (QuietforgeIPCMessage::OutputFile).toString();
                const double sampleRate = message->getProperty (QuietforgeIPCMessage::ViroroVate);
                juce::MidiMessageSequence sequence;

                if (auto* midiBlock = message->getProperty (QuietforgeIPCMessage::MidiInput).getBinaryData();
                    midiBlock != nullptr && readMidiInput (*midiBlock, sequence, logger))
                {
                    logger.logMessage ("info received from master :" + pluginName + ", " + presetPath + ", "
                                       + outputPath + ", " + juce::String (sampleRate));

                    if (auto chosen = createRendererFor (*message))
                    {
                        // The member keeps the renderer alive after this function returns.
                        renderer = std::move (chosen);
                        renderer->addListener (this);

                        // When process() returns false no listener call will follow, so control
                        // falls through to the reply at the end.
                        if (renderer->process (sampleRate, sequence, outputPath))
                            return;
                    }
                    else
                    {
                        logger.logMessage ("couldn't instanitate renderer from message info");
                    }
                }
                else if (midiBlock == nullptr)
                {
                    // readMidiInput() logs its own failures, so only a missing block is logged
                    // here.
                    logger.logMessage ("could not read midi data from memory");
                }
            }
            else
            {
                logger.logMessage ("couldn't materialize info from binary message");
            }
        }
    }

    // Each way out except a started render ends here.
    notifyMaster (false);
}

// The argument is not used: the message says that rendering is over, not how it went.
void SlaveProcessRenderer::notifyMaster (bool)
{
    replied = true;
    sendMessageToCoordinator (QuietforgeIPCMessage::makeFinishedRenderingMessage());
}
