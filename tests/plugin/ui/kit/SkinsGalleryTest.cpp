// A gallery of the plug-in code's skins and widgets, one PNG each in the build folder's
// "screenshots" folder, for a person to look at. Nothing compares them.

#include "plugin/ui/kit/AppLookAndFeel.h"
#include "plugin/ui/kit/EditorBars.h"
#include "plugin/ui/kit/GrayOverlay.h"
#include "plugin/ui/kit/ListBoxMenu.h"
#include "plugin/ui/kit/Meters.h"
#include "plugin/ui/kit/PluginUIWindowLookAndFeel.h"
#include "plugin/ui/kit/ValueSliders.h"
#include "plugin/ui/kit/WaveformViewer.h"
#include "plugin/ui/kit/XYmultiNodeEditor.h"

#include "support/Screenshots.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SkinsGalleryTestFile
{

namespace
{
    /** A dark panel with the skin's common controls, and a title bar drawn above them. */
    class SkinPanel : public juce::Component
    {
    public:
        // Keeps a reference to the skin, so the skin must outlive the panel. The children have no
        // skin of their own and take the panel's.
        explicit SkinPanel (juce::LookAndFeel_V2& s) : skin (s)
        {
            setLookAndFeel (&skin);
            on.setToggleState (true, juce::dontSendNotification);
            left.setConnectedEdges (juce::Button::ConnectedOnRight);
            right.setConnectedEdges (juce::Button::ConnectedOnLeft);
            // Item IDs count up from 1, so the selected ID 2 is "Warm". An ID of 0 would mean no
            // selection in JUCE.
            box.addItemList ({ "New Preset", "Warm", "Bright" }, 1);
            box.setSelectedId (2);
            editor.setText ("Preset name");
            // The limits come first because the current range is held within them. Set the other
            // way round, 20 to 50 would be squeezed into the default limits of 0 to 1.
            scroll.setRangeLimits (0.0, 100.0);
            scroll.setCurrentRange (20.0, 30.0);
            // The list needs its type spelled out, because the controls are of different classes
            // and share only the base pointer.
            for (auto* c : std::initializer_list<juce::Component*> { &off, &on, &left, &right, &box, &editor, &scroll })
                addAndMakeVisible (c);
            // Comes last, since the size change calls resized(), which then lays out the controls.
            setSize (360, 200);
        }

        // JUCE asserts when a look-and-feel is destroyed while a component still uses it, so the
        // link is cut here.
        ~SkinPanel() override { setLookAndFeel (nullptr); }

        void resized() override
        {
            // The rows start at 40 to stay clear of the 24 pixel title bar. The left button ends
            // at 190 + 70 = 260, exactly where the right one starts, so the joined edges meet.
            off.setBounds (10, 40, 80, 26);
            on.setBounds (100, 40, 80, 26);
            left.setBounds (190, 40, 70, 26);
            right.setBounds (260, 40, 70, 26);
            box.setBounds (10, 80, 200, 24);
            editor.setBounds (10, 115, 200, 24);
            scroll.setBounds (340, 40, 8, 150);
        }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colour (0xff2b2b2b));
            // A window off the desktop and without buttons, made only to hand its title to the
            // skin.
            juce::DocumentWindow window ("Title bar", juce::Colours::black, 0, false);
            juce::Graphics::ScopedSaveState state (g);
            // Confines the skin's drawing to the bar's 24 rows, and the saved state lifts the
            // limit again afterwards. The title gets the width less 60 at each end, so 240 of the
            // panel's 360.
            g.reduceClipRegion (0, 0, getWidth(), 24);
            skin.drawDocumentWindowTitleBar (window, g, getWidth(), 24, 60, getWidth() - 120, nullptr, false);
        }

    private:
        juce::LookAndFeel_V2& skin;
        juce::TextButton off { "Off" }, on { "On" }, left { "Left" }, right { "Right" };
        juce::ComboBox box;
        juce::TextEditor editor;
        juce::ScrollBar scroll { true };
    };

    // Gives no components, so the menu's rows are painted as text only.
    struct ThreeItems : ListBoxMenu::Adapter
    {
        int getNumMenuItems() const override                        { return 3; }
        juce::String getMenuItemText (int i) const override         { return juce::StringArray ("Go Offline", "Auto login", "Open")[i]; }
        juce::Component* getMenuItemComponent (int) override        { return nullptr; }
    };

    // Checks only that a file was written and is more than a token size. The checks do not stop
    // the test, so one failed picture leaves the later ones to be written.
    void expectWritten (juce::Component& component, const juce::String& name)
    {
        const auto file = kvtest::writeScreenshot (component, name);
        EXPECT_TRUE (file.existsAsFile()) << name;
        EXPECT_GT (file.getSize(), 100) << name;
    }
}

TEST (SkinsGallery, SkinsAndWidgetsAreWrittenForReview)
{
    // The skins are declared before everything that uses them, so they are destroyed last.
    AppLookAndFeel app;
    PluginUIWindowLookAndFeel hosted;
    SkinPanel appPanel (app), hostedPanel (hosted);
    expectWritten (appPanel, "Skin_AppLookAndFeel");
    expectWritten (hostedPanel, "Skin_PluginUIWindowLookAndFeel");

    juce::Component meters;
    meters.setSize (160, 120);
    AbstractMeter meter;
    MeterComponent vertical, horizontal;
    // The name is what turns this meter on its side; the other keeps the upright default.
    horizontal.setName ("Horizontal meter");
    vertical.setBounds (10, 10, 14, 100);
    horizontal.setBounds (40, 50, 110, 10);
    for (auto* m : { &vertical, &horizontal })
    {
        m->setMeter (&meter);
        meters.addAndMakeVisible (m);
    }
    meter.setPeak (0.5f);
    // The first tick takes up the peak of 0.5 and the nine after it lower the level by a tenth
    // each, to 0.5 * 0.9^9, or about 0.19.
    for (int i = 0; i < 10; ++i)
        meter.timerCallback();
    // The meters were attached before the peak was set, so their positions are worked out again
    // before the picture is taken.
    vertical.calculatePixelToDraw();
    horizontal.calculatePixelToDraw();
    expectWritten (meters, "Widget_Meters");
    for (auto* m : { &vertical, &horizontal })
        m->setMeter (nullptr);

    juce::Component sliders;
    sliders.setSize (260, 70);
    DecibelSlider decibels;
    BalanceSlider balance;
    balance.setRange (-1.0, 1.0);
    // On the range -1 to 1 this is (0.4 + 1) / 2 = 0.7 of the way along, which reads as 40.0% R.
    balance.setValue (0.4);
    decibels.setBounds (5, 5, 250, 28);
    balance.setBounds (5, 38, 250, 28);
    for (auto* s : std::initializer_list<juce::Slider*> { &decibels, &balance })
    {
        s->setLookAndFeel (&app);
        s->setSliderStyle (juce::Slider::LinearHorizontal);
        s->setTextBoxStyle (juce::Slider::TextBoxRight, false, 90, 20);
        sliders.addAndMakeVisible (s);
    }
    expectWritten (sliders, "Widget_ValueSliders");
    // The sliders were given the skin directly, so each has to be detached itself.
    for (auto* s : std::initializer_list<juce::Slider*> { &decibels, &balance })
        s->setLookAndFeel (nullptr);

    juce::Component nodesPlate;
    nodesPlate.setSize (300, 120);
    XYmultiNodeEditor nodes;
    nodes.setBounds (0, 0, 300, 120);
    // The nodes must exist before they can be placed by index. They run from x = 20 to 20 + 8 * 32
    // = 276, and y stays within 60 plus or minus 35, so the curve fits the 300 by 120 plate.
    nodes.setNumNodes (9);
    for (int i = 0; i < 9; ++i)
        nodes.setNodePosition (i, { 20.0f + (float) i * 32.0f, 60.0f + 35.0f * std::sin ((float) i) }, juce::dontSendNotification);
    nodesPlate.addAndMakeVisible (nodes);
    expectWritten (nodesPlate, "Widget_XYmultiNodeEditor");

    BottomBar bottom ("Gain");
    bottom.setSize (640, 48);
    expectWritten (bottom, "Widget_BottomBar");

    ThreeItems items;
    ListBoxMenu menu (items);
    menu.setSize (ListBoxMenu::menuWidth, 72);
    // Makes the list read its row count and build its rows now, as the picture is taken straight
    // away.
    menu.updateContent();
    expectWritten (menu, "Widget_ListBoxMenu");

    juce::Component frozen;
    frozen.setSize (300, 160);
    SkinPanel under (hosted);
    under.setBounds (0, 0, 300, 160);
    frozen.addAndMakeVisible (under);
    GrayOverlay overlay;
    // Added after the panel, so it lies in front of it, and added hidden, so it is the freeze that
    // brings it up.
    frozen.addChildComponent (overlay);
    double progress = 0.4;
    overlay.freeze ("Loading Warm.preset", progress);
    expectWritten (frozen, "Widget_GrayOverlay");
    // The progress variable is declared after the overlay and so is destroyed before it. Ending
    // the freeze here comes ahead of both.
    overlay.unfreeze();

    // No formats are registered, because the waveform is given samples and not a file to read.
    juce::AudioFormatManager formats;
    WaveformViewer waveform (formats);
    waveform.setSize (400, 120);
    juce::AudioBuffer<float> tone (1, 44100);
    // One second of a tone of about 350 Hz (0.05 * 44100 / 2 pi), fading to about a twentieth by
    // its end, so the picture has a visible slope.
    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, std::sin ((float) i * 0.05f) * std::exp (-(float) i / 15000.0f));
    waveform.setCurrentSample (tone, 44100.0, 0, juce::Colours::orange, 0.1f, 0.9f, 0.3f, 0.7f);
    expectWritten (waveform, "Widget_WaveformViewer");
}

} // namespace SkinsGalleryTestFile
