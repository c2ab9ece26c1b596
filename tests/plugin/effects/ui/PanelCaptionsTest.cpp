// The effect panels as a reader meets them on screen: every knob, slider, switch and picker has
// a caption (painted with the panel, or the words on the button itself) and a tooltip with its
// name and value, and the painted captions fit and stand apart at the panel's size.

#include "plugin/effects/DelayAudioProcessor.h"
#include "plugin/effects/HybridReverbProcessor.h"
#include "plugin/effects/ParametricEQ.h"
#include "plugin/effects/ReverbAudioProcessor.h"
#include "plugin/effects/analogue/AnalogueLpAudioProcessor.h"
#include "plugin/effects/convolution/ConvolutionReverbProcessor.h"
#include "plugin/effects/pitch/PitchShifterAudioProcessor.h"
#include "plugin/effects/ui/convolution/TarvoConvReverbAudioProcessorEditor.h"
#include "plugin/effects/ui/eq/ParametricEQEditor.h"
#include "plugin/effects/ui/hybrid/HybridReverbEditor.h"
#include "plugin/presets/PluginPresetManager.h"
#include "plugin/effects/convolution/ConvolutionReverbTestSupport.h"
#include "plugin/effects/ui/PanelTestSupport.h"
#include "support/plugin/CaptionChecks.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PanelCaptionsTestFile
{

namespace
{
    // Builds each effect's processor, opens its editor on the desktop and checks the live
    // component tree rather than the layout code. A table of cases drives the first test: each row
    // supplies a factory, an optional step that changes the panel's state, and a minimum count of
    // painted captions. controlsOf gathers the controls on screen, captionsOf finds the
    // ControlCaptions object that names each one, and the tooltip is then read from the control
    // itself. The second test sets a parameter from the host's side and compares the tooltip with
    // the parameter's own text.
    struct CaptionCase
    {
        const char* name;
        std::function<std::unique_ptr<juce::AudioProcessor>()> make;
        // May be empty; the loop tests for that first, since calling an empty std::function
        // throws.
        std::function<void (juce::AudioProcessorEditor&)> prepare;     // a state of the panel to look at
        // A lower bound, so a panel that gains captions still passes.
        size_t painted;                                                 // captions painted at least
    };

    // Returns a factory instead of a processor, so each effect is built only when its row runs,
    // and the three equaliser rows start from separate instances.
    template <typename Effect>
    std::function<std::unique_ptr<juce::AudioProcessor>()> make()
    {
        return [] { return std::make_unique<Effect>(); };
    }

    // k counts tabs, not filters: tab 1 belongs to filter 2. The reference cast throws
    // std::bad_cast if the panel is of another type.
    void showEQTab (juce::AudioProcessorEditor& panel, int k)
    {
        dynamic_cast<ParametricEQEditor&> (panel).getControlPanel().setActiveFilterIdx (k);
    }

    /** Knobs, sliders, switches and pickers on screen inside the panel; the preset bar's and
        the scroll bars' own buttons aside. */
    std::vector<juce::Component*> controlsOf (juce::Component& panel)
    {
        std::vector<juce::Component*> found;
        // A std::function because the lambda has to call itself by name.
        std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
        {
            for (auto* child : parent.getChildren())
            {
                // isShowing() is also false for a visible child of a hidden parent, and for
                // everything in a panel that has no window yet.
                if (! child->isShowing() || dynamic_cast<juce::ScrollBar*> (child) != nullptr
                    || dynamic_cast<PluginPresetManager*> (child) != nullptr)
                    continue;

                // A control that matches is not searched further, so the inner parts of a slider
                // or combo box are not counted as controls of their own.
                if (dynamic_cast<juce::Slider*> (child) != nullptr || dynamic_cast<juce::Button*> (child) != nullptr
                    || dynamic_cast<juce::ComboBox*> (child) != nullptr)
                    found.push_back (child);
                else
                    visit (*child);
            }
        };
        visit (panel);
        return found;
    }

    /** The captions that name the control, painted first. */
    ControlCaptions* captionsOf (juce::Component& panel, juce::Component& control)
    {
        // An unpainted match is kept only until a painted one turns up: unpainted, painted,
        // unpainted gives the second. Null means that nothing names the control.
        ControlCaptions* named = nullptr;
        for (auto* captions : ControlCaptions::within (panel))
            if (captions->getCaption (control).isNotEmpty() && (named == nullptr || captions->isPainted()))
                named = captions;
        return named;
    }
}

TEST (EffectPanelCaptions, EveryControlIsNamedAndTheCaptionsFitAndStandApart)
{
    convtest::PresetSandbox sandbox;

    // The equaliser has three rows because its knobs change with the tab; the band stop tab hides
    // the gain knob, hence 4 instead of 5. The hybrid row's sum asks for at least 18.
    const CaptionCase cases[] =
    {
        { "ReverbMainEditor", make<ReverbAudioProcessor>(), {}, 7 },
        { "PitchShifterPanel", make<PitchShifterAudioProcessor>(), {}, 3 },
        { "DelayPanel", make<DelayAudioProcessor>(), {}, 8 },
        { "AnaloguePanel", make<AnalogueLpAudioProcessor>(), {}, 5 },
        { "ParametricEQEditor", make<ParametricEQ>(), {}, 5 },
        { "ParametricEQEditor band stop", make<ParametricEQ>(), [] (auto& p) { showEQTab (p, FilterControlPanel::bandStopTab); }, 4 },
        { "ParametricEQEditor high shelf", make<ParametricEQ>(), [] (auto& p) { showEQTab (p, 6); }, 5 },
        { "TarvoConvReverbAudioProcessorEditor", make<ConvolutionReverbProcessor>(), {}, 6 },
        { "HybridReverbEditor", make<HybridReverbProcessor>(), {}, 7 + 6 + 3 + 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto effect = c.make();
        // createEditor() hands over ownership. The panel is declared after the effect, so even an
        // early return from an ASSERT destroys the editor first.
        std::unique_ptr<juce::AudioProcessorEditor> panel (effect->createEditor());
        ASSERT_NE (panel, nullptr);
        // Without a window isShowing() would be false throughout and controlsOf would find
        // nothing.
        panel->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        panel->setVisible (true);
        if (c.prepare != nullptr)
            c.prepare (*panel);
        panel->repaint();
        // repaint() only marks the panel as dirty; the painting itself waits for the message loop.
        kvtest::pumpFor (40);

        const auto controls = controlsOf (*panel);
        // With no controls the loop below would pass without checking anything.
        EXPECT_FALSE (controls.empty());

        for (auto* control : controls)
        {
            SCOPED_TRACE (control->getName().toStdString());
            auto* captions = captionsOf (*panel, *control);
            ASSERT_NE (captions, nullptr) << "a control without a caption";
            captions->refreshTooltips();

            // A caption the panel does not paint is the button's own words.
            if (! captions->isPainted())
            {
                auto* button = dynamic_cast<juce::Button*> (control);
                // A combo box is accepted as it is, a button only if it has text; a slider whose
                // caption is not painted fails.
                const bool saysItself = (button != nullptr && button->getButtonText().isNotEmpty()) || dynamic_cast<juce::ComboBox*> (control) != nullptr;
                EXPECT_TRUE (saysItself) << "\"" << captions->getCaption (*control) << "\" is neither painted nor on the control";
            }

            auto* tip = dynamic_cast<juce::SettableTooltipClient*> (control);
            ASSERT_NE (tip, nullptr);
            const auto tooltip = tip->getTooltip();
            // "Anti Verb: Off" passes; "Anti Verb" and "Anti Verb: " both fail, the second because
            // only blanks follow the separator.
            EXPECT_TRUE (tooltip.contains (": ") && tooltip.fromFirstOccurrenceOf (": ", false, false).trim().isNotEmpty())
                << "tooltip \"" << tooltip << "\" tells no value";
        }

        EXPECT_GE (captiontest::expectReadableCaptions (*panel), c.painted);
        // The suffix keeps these pictures apart from those of other tests: "ParametricEQEditor
        // band stop" becomes "ParametricEQEditor-band-stop-captions".
        EXPECT_TRUE (paneltest::screenshot (*panel, juce::String (c.name).replaceCharacter (' ', '-') + "-captions"));

        panel->removeFromDesktop();
        // The editor has to be gone before its processor, which dies at the end of this pass.
        panel.reset();
    }
}

TEST (EffectPanelCaptions, TooltipsNameTheHostParameterAndFollowItsValue)
{
    ParametricEQ eq;
    std::unique_ptr<juce::AudioProcessorEditor> editor (eq.createEditor());
    auto& panel = dynamic_cast<ParametricEQEditor&> (*editor);
    panel.getControlPanel().setActiveFilterIdx (1);     // band shelf 1

    const int width = ParametricEQ::getParameterNumber (2, 1);
    auto* parameter = eq.getParameters()[width];
    // Set on the parameter and not on the knob, so the change has to travel from the processor to
    // the panel.
    parameter->setValueNotifyingHost (0.25f);
    kvtest::pumpFor (30);

    // The knobs are shared by the tabs: knob 1 stands for the width of filter 2 only because tab 1
    // was chosen above.
    auto& knob = panel.getControlPanel().getKnob (1);
    for (auto* captions : ControlCaptions::within (panel))
        captions->refreshTooltips();
    EXPECT_EQ (knob.getTooltip(), "Band shelf 1 Width: " + parameter->getText (0.25f, 64));
    // Only the name is compared, as this test sets no value for the high pass.
    EXPECT_EQ (panel.getHighPassComponent().knob.getTooltip().upToFirstOccurrenceOf (":", false, false), "High pass");

    convtest::PresetSandbox sandbox;
    ConvolutionReverbProcessor reverb;
    std::unique_ptr<juce::AudioProcessorEditor> conv (reverb.createEditor());
    auto& convPanel = dynamic_cast<TarvoConvReverbAudioProcessorEditor&> (*conv);
    // No refresh is asked for here, so the tooltip has to be filled in once the editor is built.
    EXPECT_TRUE (convPanel.getPreDelayKnob().getTooltip().startsWith ("Pre Delay Time (mS): ")) << convPanel.getPreDelayKnob().getTooltip();
    EXPECT_TRUE (convPanel.getAntiVerbButton().getTooltip() == "Anti Verb: Off" || convPanel.getAntiVerbButton().getTooltip() == "Anti Verb: On");
}

} // namespace PanelCaptionsTestFile
