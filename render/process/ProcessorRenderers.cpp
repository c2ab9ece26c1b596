/*
 * Loads a preset on the message thread and holds the render thread until the processor's graph is
 * ready. loadProcessorState() starts a timer whose callback asks the graph and sets an atomic
 * flag; preProcessAudio() looks at nothing but that flag. The timer needs a running message loop,
 * so the loop must not be blocked while the render thread waits.
 */
#include "render/process/ProcessorRenderers.h"

GraphReadyRenderer::~GraphReadyRenderer()
{
    stopTimer();
}

void GraphReadyRenderer::timerCallback()
{
    if (isGraphReady())
    {
        ready.store (true);
        stopTimer();
    }
}

bool GraphReadyRenderer::preProcessAudio (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    for (int check = 0; check < 100; ++check)
    {
        if (ready.load())
            return true;

        if (threadShouldExit())
            return false;

        // An exit request is noticed at the next check, about 100 ms later at most.
        wait (100);
    }

    return ready.load();
}

//==============================================================================
PluginHostRenderer::PluginHostRenderer (const juce::File& graphFile)
    : GraphReadyRenderer (host), presetFile (graphFile)
{
}

PluginHostRenderer::~PluginHostRenderer()
{
    // The render thread uses the host: it ends before the host goes.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

bool PluginHostRenderer::loadProcessorState()
{
    if (host.getGraph().loadDocument (presetFile).failed())
        return false;

    startReadinessChecks();
    return true;
}

//==============================================================================
VirorovRenderer::VirorovRenderer (const juce::File& file, const juce::String& name)
    : GraphReadyRenderer (sampler), soundFile (file), presetName (name)
{
}

VirorovRenderer::~VirorovRenderer()
{
    // The base destructor's own wait would come after the sampler is destroyed.
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

bool VirorovRenderer::loadProcessorState()
{
    if (! sampler.loadSound (soundFile) || ! sampler.setActivePreset (presetName))
        return false;

    startReadinessChecks();
    return true;
}
