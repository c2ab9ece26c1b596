// The convolution reverb's panel: the envelope nodes, anti-verb, saving presets, loading IRs.

#include "plugin/effects/convolution/ConvolutionReverbProcessor.h"
#include "plugin/effects/ui/convolution/TarvoConvReverbAudioProcessorEditor.h"
#include "plugin/effects/convolution/ConvolutionReverbTestSupport.h"
#include "plugin/effects/ui/PanelTestSupport.h"
#include "plugin/presets/PresetFileMenu.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ConvolutionEditorTestFile
{

namespace
{
    struct Dialogs : public PluginDialogs::Presenter
    {
        Dialogs()           { PluginDialogs::install (this); }
        ~Dialogs() override { PluginDialogs::install (nullptr); }

        void showError (const juce::String& title, const juce::String& text) override { shown.add (title + "|" + text); }
        void confirm (const juce::String&, const juce::String&, const juce::String&, std::function<void (bool)> answer) override
        {
            answer (false);
        }

        juce::StringArray shown;
    };

    struct Notices : public juce::AudioProcessorListener
    {
        explicit Notices (juce::AudioProcessor& p) : processor (p)  { processor.addListener (this); }
        ~Notices() override                                         { processor.removeListener (this); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { ++count; }
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        juce::AudioProcessor& processor;
        int count = 0;
    };

    juce::File writeWav (const juce::File& file, int length)
    {
        file.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 24, {}, 0));
        juce::AudioBuffer<float> noise (1, length);
        juce::Random random (3);
        for (int i = 0; i < length; ++i)
            noise.setSample (0, i, (random.nextFloat() - 0.5f) * std::exp (-0.01f * (float) i));
        writer->writeFromAudioSampleBuffer (noise, 0, length);
        return file;
    }

    struct ConvolutionPanel : ::testing::Test
    {
        ConvolutionPanel() : editor (reverb) {}

        convtest::PresetSandbox sandbox;
        Dialogs dialogs;
        ConvolutionReverbProcessor reverb;
        TarvoConvReverbAudioProcessorEditor editor;
    };
}

TEST_F (ConvolutionPanel, FiveEnvelopeNodesThatKeepTheirOrder)
{
    auto& envelope = editor.getEnvelopeEditor();
    ASSERT_EQ (envelope.getNumNodes(), 5);

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR (envelope.getNodePosition (i).x, 0.25f * (float) i, 0.01f) << i;
        EXPECT_NEAR (envelope.getNodePosition (i).y, 1.0f, 0.01f) << i;
    }

    // A middle node dragged past its neighbour stops on the neighbour's x.
    auto& nodes = envelope.getNodeEditor();
    paneltest::drag (*nodes.getNode (2), 250.0f, 40.0f);
    EXPECT_FLOAT_EQ (nodes.getNodePosition (2).x, nodes.getNodePosition (3).x);
    paneltest::drag (*nodes.getNode (2), -250.0f, 0.0f);
    EXPECT_FLOAT_EQ (nodes.getNodePosition (2).x, nodes.getNodePosition (1).x);
}

TEST_F (ConvolutionPanel, ReleasingANodeRendersOnce)
{
    reverb.setCurrentPreset (convtest::makePreset ({ std::vector<float> (2000, 0.1f) }, 48000.0), {});
    ASSERT_TRUE (convtest::waitForJobs (reverb));
    Notices notices (reverb);

    auto& node = *editor.getEnvelopeEditor().getNodeEditor().getNode (1);
    const auto start = node.getLocalBounds().getCentre().toFloat();
    node.mouseDown (paneltest::mouse (node, start, start));
    for (int step = 1; step <= 5; ++step)
        node.mouseDrag (paneltest::mouse (node, start + juce::Point<float> (0.0f, 8.0f * (float) step), start));

    EXPECT_EQ (notices.count, 0);
    const auto before = reverb.getCurrentPreset().getAmplitudeEnvelopeControlPoints()[1];

    node.mouseUp (paneltest::mouse (node, start + juce::Point<float> (0.0f, 40.0f), start));
    EXPECT_EQ (notices.count, 1);
    EXPECT_LT (reverb.getCurrentPreset().getAmplitudeEnvelopeControlPoints()[1].y, before.y);
    EXPECT_TRUE (convtest::waitForJobs (reverb));
}

TEST_F (ConvolutionPanel, AntiVerbHidesTheMixKnob)
{
    EXPECT_TRUE (editor.getMixKnob().isVisible());
    editor.getAntiVerbButton().triggerClick();
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! editor.getMixKnob().isVisible(); }));
    EXPECT_GT (reverb.getStateManager().getParamVal (ConvolutionReverbStateManager::antiVerbMode), 0.5f);

    editor.getAntiVerbButton().triggerClick();
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return editor.getMixKnob().isVisible(); }));
}

TEST_F (ConvolutionPanel, SaveOfAPresetNeverSavedAsIrpIsRefused)
{
    // The save button's menu opens without blocking (its first window can take seconds on a
    // virtual display shared by a whole parallel test run). The test closes it; the framework
    // closes it too when another window on that display takes the focus. Either way its answer
    // puts the button back. One turn of the message loop can hold the menu's opening and its
    // closing, so the click itself records that it pressed the button in.
    struct PressedIn : public juce::Button::Listener
    {
        void buttonClicked (juce::Button* button) override { seen = seen || button->getToggleState(); }
        bool seen = false;
    } pressedIn;

    auto& save = editor.getSaveButton();
    save.addListener (&pressedIn);
    save.triggerClick();
    const bool pressed = kvtest::pumpUntil ([&] { return pressedIn.seen; }, 20000 * kvtest::sanitizedSlowdown);
    save.removeListener (&pressedIn);
    ASSERT_TRUE (pressed);
    EXPECT_TRUE (kvtest::pumpUntil ([&]
    {
        juce::PopupMenu::dismissAllActiveMenus();
        return ! save.getToggleState();
    }, 20000 * kvtest::sanitizedSlowdown));

    editor.handleSaveMenuResult (1);
    EXPECT_EQ (dialogs.shown.joinIntoString ("\n"), "Preset File Error|The preset file can not be saved.");
    EXPECT_FALSE (editor.getSaveButton().getToggleState());
}

TEST_F (ConvolutionPanel, TypedNamesBecomeOneLegalFileName)
{
    const struct { const char* typed; const char* name; } cases[] =
    {
        { "Hall", "Hall" }, { "Hall: Large/1", "Hall Large1" }, { "../Escaped", "Escaped" },
        { "~root", "root" }, { "..", "" }, { " <>|? ", "" }, { ".hidden", "hidden" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TarvoConvReverbAudioProcessorEditor::toPresetFileName (c.typed), juce::String (c.name)) << c.typed;

    // Through the dialog, into the preset folder.
    reverb.setCurrentPreset (convtest::makePreset ({ std::vector<float> (500, 0.1f) }, 48000.0), {});
    editor.showSaveAsDialog();
    auto* dialog = editor.getSaveAsDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "New Preset");
    EXPECT_TRUE (paneltest::screenshot (*dialog, "TarvoConvReverb-save-as"));

    dialog->getTextEditor ("name")->setText ("Hall: Large/1");
    dialog->exitModalState (1);

    const auto saved = ConvolutionReverbProcessor::getPresetDirectory().getChildFile ("Hall Large1.irp");
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return saved.existsAsFile(); }));
    EXPECT_EQ (reverb.getCurrentPresetFile(), saved);
    EXPECT_TRUE (dialogs.shown.isEmpty());
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return editor.getPresetBox().getText() == "Hall Large1"; }));

    // A name with nothing legal left in it is refused.
    editor.showSaveAsDialog();
    editor.getSaveAsDialog()->getTextEditor ("name")->setText ("??");
    editor.getSaveAsDialog()->exitModalState (1);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return dialogs.shown.size() == 1; }));
    EXPECT_EQ (dialogs.shown[0], "Preset File Error|The preset file could not be saved.");
}

TEST_F (ConvolutionPanel, LoadIRAsksForAWavFileAndReportsFailures)
{
    juce::String title, patterns;
    juce::File folder;
    std::function<void (const juce::File&)> answer;
    editor.chooseFile = [&] (const juce::String& t, const juce::File& f, const juce::String& p, std::function<void (const juce::File&)> done)
    {
        title = t; folder = f; patterns = p; answer = std::move (done);
    };

    editor.getLoadButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return answer != nullptr; }));
    EXPECT_EQ (title, "Load IR (.wav)");
    EXPECT_EQ (patterns, "*.wav");
    // The music folder at first; the folder last used once a file was chosen in this process.
    EXPECT_EQ (folder, TarvoConvReverbAudioProcessorEditor::getLastIRFolder());
    EXPECT_TRUE (folder == juce::File::getSpecialLocation (juce::File::userMusicDirectory)
                 || folder.getFileName() == "irs") << folder.getFullPathName();

    // Not audio: told, nothing loads.
    const auto bad = sandbox.folder / "not audio.wav";
    bad.replaceWithText ("hello");
    answer (bad);
    EXPECT_EQ (dialogs.shown.size(), 1);
    EXPECT_TRUE (dialogs.shown[0].startsWith ("IR File Error|"));
    EXPECT_FALSE (reverb.getBackgroundIRManager().isLoading());

    // A real one loads, and the chooser starts in its folder next time.
    const auto good = writeWav (sandbox.folder.get().getChildFile ("irs").getChildFile ("room.wav"), 4800);
    good.getParentDirectory().createDirectory();
    writeWav (good, 4800);
    answer (good);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return editor.getFileNameLabel().getText() == "room.wav"; }, 20000));
    EXPECT_EQ (TarvoConvReverbAudioProcessorEditor::getLastIRFolder(), good.getParentDirectory());
    EXPECT_TRUE (convtest::waitForJobs (reverb));
    EXPECT_TRUE (paneltest::screenshot (editor, "TarvoConvReverbAudioProcessorEditor-loaded"));
}

TEST_F (ConvolutionPanel, TheFileNameLabelOpensAndClosesThePresetList)
{
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setVisible (true);

    // The editor hears the label's presses (it listens to the label's mouse).
    auto& label = editor.getFileNameLabel();
    const auto press = paneltest::mouse (label, { 5.0f, 5.0f }, { 5.0f, 5.0f });
    editor.mouseDown (press);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return editor.getPresetBox().isPopupActive(); }));
    editor.mouseDown (press);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! editor.getPresetBox().isPopupActive(); }));

    juce::PopupMenu::dismissAllActiveMenus();
    editor.removeFromDesktop();
}

} // namespace ConvolutionEditorTestFile
