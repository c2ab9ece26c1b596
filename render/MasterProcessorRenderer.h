#pragma once

// The plug-in side of preview rendering: one render process per request. The launcher starts
// the installed "Quietforge" with the child-process id, sends it the request, and tells the
// request's listener on the message thread when rendering has started and when it has ended
// (the reply "finish_", a lost link or the render's bound, whichever comes first, once). The
// program's reaper holds each render process from its start: once the launcher lets go of one
// (its link closed), it has a while to end by itself before it is killed.

#include "render/QuietforgeIPCMessage.h"

#include <juce_events/juce_events.h>

class MasterProcessorRenderer
{
public:
    /** What a waiting library record hears of its render. Message thread. */
    class MasterProcessorRendererListener
    {
    public:
        virtual ~MasterProcessorRendererListener() = default;
        virtual void renderingFinished() = 0;
        virtual void renderingStarted() = 0;
    };

    /** graceMs: how long a render process may take to end by itself once its link has closed. */
    explicit MasterProcessorRenderer (int graceMs = 10000);

    /** Ends the running render processes and waits for them (and for those let go of before);
        their listeners hear nothing more. */
    ~MasterProcessorRenderer();

    /** Message thread. Starts the render process and sends it the request: true when both
        worked, and then the listener (may be null) has heard renderingStarted. False, with
        nothing started and nothing heard, when the executable is missing or the process
        cannot be started or reached. */
    bool launchChildProcessAndRender (const QuietforgeIPCMessage& request, MasterProcessorRendererListener* listener);

    /** The render processes still running. */
    int getNumRunning() const noexcept                  { return running.size(); }

    /** Render processes let go of and not yet waited for. */
    int getNumEnding() const;

    /** How long a render may take before it is given up on (120 s; tests shorten it): its
        listener hears the end, and the process is let go of like a finished one. */
    static void setRenderBound (int milliseconds) noexcept;

    /** The executable this launcher starts (it may not exist). */
    static juce::File getExecutable();

private:
    class RenderMasterProcess;

    /** Deletes the process object, which closes the link and leaves its child to the reaper. */
    void removeAndDelete (RenderMasterProcess* process);

    const int graceMs;
    juce::OwnedArray<RenderMasterProcess> running;

    JUCE_DECLARE_NON_COPYABLE (MasterProcessorRenderer)
};
