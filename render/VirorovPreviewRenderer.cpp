/*
 * Asks a child process to render the active preset to an audio file and follows the render to its
 * end. renderPreview gathers the sound file, the preset and the MIDI into a request and hands it
 * to the launcher with a RenderWatch. The watch outlives that call, because the end of the render
 * comes later, and it judges success by the output file's write time. The record hears of the
 * start and the end, the source of failures.
 */
#include "render/VirorovPreviewRenderer.h"

#include "platform/KVFolderWalk.h"
#include "platform/KVPathNames.h"
#include "plugin/host/PluginsManager.h"
#include "plugin/presets/PresetFile.h"
#include "plugin/virorov/model/Preset.h"

#include <sys/stat.h>
#include <time.h>

namespace KVVirorov
{
    /** One render's end as the instrument's record sees it. The record is held until then: a
        restored state or another instrument may replace it in the processor meanwhile. */
    class VirorovPreviewRenderer::RenderWatch : public MasterProcessorRenderer::MasterProcessorRendererListener
    {
    public:
        // The start time is taken when the watch is made, before the launch, so the output is
        // measured against a moment at which the child did not yet run.
        RenderWatch (std::shared_ptr<PresetFile> r, const juce::File& output, std::function<void()> failed)
            : record (std::move (r)), outputFile (output), startNanoseconds (nowNanoseconds()), onFailure (std::move (failed)) {}

        void renderingStarted() override
        {
            if (record != nullptr)
                record->renderingStarted();
        }

        void renderingFinished() override
        {
            const auto written = isWrittenSince (outputFile, startNanoseconds);

            // The record gets the new file before it is told that rendering has finished, so it
            // already has the preview when that call comes.
            if (record != nullptr && written)
                record->setPreviewFile (outputFile);

            // The watch is marked, not removed, since its own method is still running; a later
            // renderPreview deletes it.
            finished = true;

            if (! written && onFailure != nullptr)
                onFailure();

            if (record != nullptr)
                record->renderingFinished();
        }

        bool finished = false;

    private:
        const std::shared_ptr<PresetFile> record;
        const juce::File outputFile;
        const juce::int64 startNanoseconds;
        const std::function<void()> onFailure;
    };

    //==============================================================================
    VirorovPreviewRenderer::VirorovPreviewRenderer (PreviewSource& p) : processor (p)
    {
        setManager (std::make_unique<PreviewRendererManager>());

        const auto folder = PluginsManager::getDefaultMidiFilesFolder();

        if (folder.isDirectory())
        {
            auto files = KVFolderWalk::allBelow (folder, juce::File::findFiles, "*.mid");
            // Sorting makes the indices and the playing order independent of the order in which
            // the folder walk returns the files.
            files.sort();
            manager->importMidiFiles (files);
            manager->selectFileWithName ("C3");
        }
    }

    VirorovPreviewRenderer::~VirorovPreviewRenderer()
    {
        manager.reset();
    }

    void VirorovPreviewRenderer::setManager (std::unique_ptr<PreviewRendererManager> newManager)
    {
        manager = std::move (newManager);
    }

    juce::File VirorovPreviewRenderer::getPreviewFileFor (const juce::File& soundFile, const juce::String& presetName)
    {
        // Like the framework's withFileExtension: anything after the last dot goes.
        auto name = soundFile.getFileNameWithoutExtension() + "-" + presetName;

        // For a sound named "Bass" and the preset "v1.2" the name is "Bass-v1.2", cut here to
        // "Bass-v1", and the result is "Bass-v1.ogg".
        if (name.containsChar ('.'))
            name = name.upToLastOccurrenceOf (".", false, false);

        // Line breaks and tabs are taken out separately because createLegalFileName leaves them
        // in.
        name = juce::File::createLegalFileName (name.removeCharacters ("\r\n\t")) + ".ogg";

        return isSinglePathComponent (name) ? childOf (soundFile.getParentDirectory(), name) : juce::File();
    }

    bool VirorovPreviewRenderer::renderPreview()
    {
        const auto soundFile = processor.getSoundFile();
        const auto preset = processor.getActivePreset();

        if (! soundFile.existsAsFile() || preset == nullptr)
            return false;

        const auto outputFile = getPreviewFileFor (soundFile, preset->getName());

        if (outputFile == juce::File())
            return false;

        QuietforgeIPCMessage request;
        request.setProperties (QuietforgeIPCMessage::samplerRendererName, manager->getConcatenatedInputMidiSequence(),
                               outputFile.getFullPathName(), 44100.0, soundFile.getFullPathName());
        // Set apart from setProperties, yet it travels the same way: the whole tree is written,
        // and fromBinary copies its properties whatever their names.
        request.setProperty ("PresetName", preset->getName(), nullptr);

        // Runs backwards so that a removal does not shift the entries still to be checked;
        // unfinished renders keep their watches.
        for (int i = watches.size(); --i >= 0;)
            if (watches.getUnchecked (i)->finished)
                watches.remove (i);

        const auto logFile = PluginsManager::getMiscFolder().getChildFile ("Preview Rendering/Log.txt");

        // Tested before a watch is made, so a missing program gets its own message and there is
        // nothing to undo.
        if (! MasterProcessorRenderer::getExecutable().existsAsFile())
        {
            processor.previewRenderingFailed ("Quietforge, the preview renderer, was found neither beside the plug-in nor in "
                                              + PluginsManager::getMiscFolder().getFullPathName()
                                              + ". Instruments and presets are saved, but without previews.");
            return false;
        }

        // The callback can run after this function has returned: it holds the paths by value but
        // the processor by reference, so the processor has to outlive the render.
        auto& source = processor;
        auto* watch = watches.add (new RenderWatch (processor.getCurrentClientRecord(), outputFile, [&source, outputFile, logFile]
        {
            source.previewRenderingFailed ("Quietforge could not render the preview " + outputFile.getFullPathName()
                                           + ". Its log is " + logFile.getFullPathName() + ".");
        }));

        // True means that the process was started, not that a preview exists; a later failure is
        // reported through the watch.
        if (launcher.launchChildProcessAndRender (request, watch))
            return true;

        // Removing the watch also deletes it; otherwise it would stay in the array until something
        // marked it finished.
        watches.removeObject (watch);
        processor.previewRenderingFailed ("Quietforge (" + MasterProcessorRenderer::getExecutable().getFullPathName()
                                          + ") could not be started. Instruments and presets are saved, but without previews.");
        return false;
    }

    juce::int64 VirorovPreviewRenderer::nowNanoseconds()
    {
        timespec now {};
        // The real-time clock counts from the same epoch as file times, so the two can be
        // compared. 2 seconds and 5 nanoseconds give 2000000005.
        clock_gettime (CLOCK_REALTIME, &now);
        return (juce::int64) now.tv_sec * 1000000000 + now.tv_nsec;
    }

    bool VirorovPreviewRenderer::isWrittenSince (const juce::File& file, juce::int64 startNanoseconds)
    {
        struct stat info {};

        if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
            return false;

        // In whole seconds, a file written at 10.2 and a render started at 10.5 would both read 10
        // and the old file would pass; in nanoseconds it does not.
        const auto written = (juce::int64) info.st_mtim.tv_sec * 1000000000 + info.st_mtim.tv_nsec;
        return written >= startNanoseconds;
    }
}
