#include "render/RenderTestSupport.h"
#include "render/VirorovPreviewRenderer.h"
#include "support/plugin/ProcessorFixture.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace VirorovPreviewRendererTestFile
{

using KVVirorov::VirorovPreviewRenderer;

TEST (VirorovPreviewRenderer, ThePreviewIsNamedAfterTheInstrumentAndPresetWithLegalNamesOnly)
{
    const juce::File folder ("/x/Keys");
    const auto piano = folder.getChildFile ("Piano.sound");

    EXPECT_EQ (VirorovPreviewRenderer::getPreviewFileFor (piano, "Soft"), folder.getChildFile ("Piano-Soft.ogg"));
    EXPECT_EQ (VirorovPreviewRenderer::getPreviewFileFor (piano, "Soft 1.5"), folder.getChildFile ("Piano-Soft 1.ogg"));

    // A preset name never leads out of the instrument's folder.
    for (const auto* hostile : { "../../etc/passwd", "a/b", "x\\y", "../" })
    {
        const auto preview = VirorovPreviewRenderer::getPreviewFileFor (piano, hostile);
        EXPECT_TRUE (preview == juce::File() || preview.getParentDirectory() == folder) << hostile;
        EXPECT_FALSE (preview.getFileName().containsAnyOf ("/\\")) << hostile;
    }
}

TEST (VirorovPreviewRenderer, DefaultMidiFilesAreAllInTheSequenceUnlessThereIsAC3)
{
    proc::Sandbox sandbox;
    const auto folder = PluginsManager::getMiscFolder().getChildFile ("Preview Rendering/Default Midi Files");
    rendertest::writeMidiFile (folder.getChildFile ("A2.mid"), 480);
    rendertest::writeMidiFile (folder.getChildFile ("more/B2.mid"), 480);

    {
        proc::Processor sampler (true);
        EXPECT_EQ (sampler.getPreviewRenderer()->getMidiFiles().size(), 2);
        EXPECT_EQ (sampler.getPreviewRenderer()->getSequence(), (juce::Array<int> { 0, 1 }));
    }

    rendertest::writeMidiFile (folder.getChildFile ("C3.mid"), 480);
    proc::Processor sampler (true);
    const auto& renderer = *sampler.getPreviewRenderer();
    ASSERT_EQ (renderer.getSequence().size(), 1);
    EXPECT_EQ (renderer.getMidiFiles()[renderer.getSequence()[0]].getFileName(), "C3.mid");

    // No instrument file: nothing starts.
    EXPECT_FALSE (sampler.renderPreview());
}

} // namespace VirorovPreviewRendererTestFile
