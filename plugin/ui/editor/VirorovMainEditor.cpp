/*
 * Builds the editor window, takes it down in a set order, and paints and shifts its layout. The
 * constructor makes skins, then controls, then the slider map and captions, and after these the
 * side panel, timer and attachments; the destructor stops the timer before it releases what a tick
 * could use. Positions in the instrument panel are counted from layoutOffsetX, so showing or
 * hiding the side panel changes that offset, the window width and the children's positions by one
 * amount. Full-screen mode moves existing controls about instead of making new ones.
 */
#include "plugin/ui/editor/VirorovMainEditor.h"

#include "plugin/presets/PresetFile.h"
#include "plugin/ui/editor/skins/VirorovSkinImages.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"

namespace KVVirorov
{
    const juce::Colour VirorovMainEditor::yellowColour (224, 206, 53);
    const juce::Colour VirorovMainEditor::blueColour (46, 178, 240);
    const juce::Colour VirorovMainEditor::greenColour (53, 224, 142);

    namespace
    {
        const juce::Colour COLOUR_LFO_TEXT (52, 219, 139);
        const juce::Font FONT_FX_LABELS ("Arial", 10.0f, juce::Font::plain);
    }

    // Returns a bare pointer that nothing here keeps, so the caller has to take ownership.
    juce::AudioProcessorEditor* createVirorovMainEditor (VirorovAudioProcessor& processor)
    {
        auto* editor = new VirorovMainEditor (processor);
        editor->setName ("VirorovMainEditor");
        return editor;
    }

    VirorovMainEditor::VirorovMainEditor (VirorovAudioProcessor& p)
        : juce::AudioProcessorEditor (p),
          processor (p),
          panelImage (VirorovSkinImages::get ("virorov_panel_png")),
          fullScreenBackgroundImage (VirorovSkinImages::get ("virorov_full_screen_bg_png")),
          ioTask ("Virorov Main Editor Audio IO Task", 1000, this),
          topBar (*this),
          bottomBar (*this)
    {
        tooltipWindow.setOpaque (false);
        tooltipWindow.setColour (juce::TooltipWindow::backgroundColourId, juce::Colours::transparentBlack);
        tooltipWindow.setColour (juce::TooltipWindow::outlineColourId, juce::Colours::transparentBlack);
        tooltipWindow.setColour (juce::TooltipWindow::textColourId, juce::Colours::white);

        buildSkins();
        buildTopBarControls();

        // buildSkins and buildTopBarControls must have run by now: soundPool and presetPool are
        // dereferenced next, and a null skin would just leave them with the inherited look.
        tooltipWindow.setLookAndFeel (popupMenuSkin.get());
        soundPool->setLookAndFeel (popupMenuSkin.get());
        presetPool->setLookAndFeel (popupMenuSkin.get());

        topBar.setBounds (layoutOffsetX + 7, 2, panelImage.getWidth() - 8, 51);
        addAndMakeVisible (topBar);
        bottomBar.setBounds (layoutOffsetX + 7, getHeight() - 50, panelImage.getWidth() - 8, 48);
        addAndMakeVisible (bottomBar);

        buildAmplitudeSection();
        buildEffectSection();
        buildLfoAndSpreadSections();
        buildWaveformSection();
        buildLfo1Section();
        buildFilterSection();
        buildVoiceModeSection();
        buildWheelsAndKeyboard();
        buildMenuSliders();
        buildHiddenPitchControls();

        // Comes after the build calls because the map holds plain pointers to the sliders they
        // create.
        fillSliderForParam();
        buildCaptions();
        processor.addListener (this);
        updateSoundControls();

        sidePanel = std::make_unique<VirorovInstrumentList> (&processor);
        sidePanel->setName ("SidePanel");
        sidePanel->addKeyListener (this);
        addAndMakeVisible (*sidePanel);
        sidePanel->setBounds (0, 2, 211, getHeight());

        startTimer (40);
        createAttachments();
        audioProcessorChanged (&processor);
        updateAllContent();

        toolsLauncher = std::make_unique<ExtraToolsLauncher>();
        // JUCE asks key listeners before the component's own keyPressed, so the launcher sees each
        // key first. The destructor has to remove it before deleting it.
        addKeyListener (toolsLauncher.get());
        setWantsKeyboardFocus (true);
    }

    VirorovMainEditor::~VirorovMainEditor()
    {
        // Stopped before anything is released, so no later tick can reach controls that are gone.
        stopTimer();
        captions.reset();
        fxKnobTips.reset();
        cloudAnimation->removeMouseListener (&topBar);
        automatableAttachments.clear();
        lfo2SyncButtons.clear();
        innerViewer->removeListener (this);
        processor.removeListener (this);
        removeKeyListener (toolsLauncher.get());
        toolsLauncher.reset();

        // Menus and dialogs still open over this editor go first; their answers find no editor.
        juce::PopupMenu::dismissAllActiveMenus();

        // Nothing may paint with a skin once it is gone.
        tooltipWindow.setLookAndFeel (nullptr);
        // A null skin drops the component's link to its LookAndFeel, here for the whole tree,
        // parent before children. JUCE asserts in debug builds when a LookAndFeel is deleted while
        // a component still refers to it.
        std::function<void (juce::Component&)> detach = [&] (juce::Component& c)
        {
            c.setLookAndFeel (nullptr);
            for (auto* child : c.getChildren())
                detach (*child);
        };
        detach (*this);
        // These are not children of the editor, so the walk above does not meet them. Another
        // slider of this kind with a skin needs a place in this list.
        for (auto* s : std::initializer_list<juce::Component*> { portamentoRiseTimeSlider.get(), portamentoRiseCurveSlider.get(),
                                                                 portamentoFallTimeSlider.get(), portamentoFallCurveSlider.get(),
                                                                 crossfadeSlider.get(), fadeOutSlider.get(), transposeOctaveSlider.get(),
                                                                 pitchEnvelopeStartValue.get() })
            s->setLookAndFeel (nullptr);
    }

    //==============================================================================
    void VirorovMainEditor::place (juce::Component& c, int dx, int y, int w, int h)
    {
        // Only x is shifted by the offset: dx 171 gives x 379 with the side panel shown (208) and
        // 168 with it hidden (-3).
        c.setBounds (layoutOffsetX + dx, y, w, h);
    }

    // Searches depth-first: a child's whole subtree is tried before its next sibling, and the
    // first match wins when a name occurs twice. Null means no match.
    juce::Component* VirorovMainEditor::findControl (const juce::String& name) const
    {
        std::function<juce::Component* (const juce::Component&)> search = [&] (const juce::Component& parent) -> juce::Component*
        {
            for (auto* child : parent.getChildren())
            {
                if (child->getName() == name)
                    return child;
                if (auto* found = search (*child))
                    return found;
            }
            return nullptr;
        };
        if (auto* found = search (*this))
            return found;

        // Controls outside the component tree are tried last. The crossfade, fade-out and
        // transpose sliders are not among them; they have getters of their own.
        for (auto* c : std::initializer_list<juce::Component*> { portamentoRiseTimeSlider.get(), portamentoRiseCurveSlider.get(),
                                                                 portamentoFallTimeSlider.get(), portamentoFallCurveSlider.get(),
                                                                 pitchEnvelopeStartValue.get(), pitchModeButton.get(),
                                                                 pitchEnvelopeOnButton.get(), pitchReleaseButton.get() })
            if (c->getName() == name)
                return c;
        return nullptr;
    }

    void VirorovMainEditor::showAlert (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
    {
        // Stored before the box is shown, so the getters give the text at once; a new alert
        // overwrites the one before.
        lastAlertTitle = title;
        lastAlertMessage = message;
        juce::AlertWindow::showMessageBoxAsync (icon, title, message, {}, nullptr);
    }

    //==============================================================================
    juce::String VirorovMainEditor::getLfoCaption (int lfo) const
    {
        // Any number but 1 means LFO 2. With nothing selected the index is -1, for which JUCE
        // gives an empty text, so no caption is painted.
        auto& box = lfo == 1 ? *lfo1WaveformComboBox : *lfo2WaveformComboBox;
        auto text = box.getItemText (box.getSelectedItemIndex()).toUpperCase();
        if (lfo == 1 && text == "SQUARE")
            text = "SQR.";
        return text;
    }

    void VirorovMainEditor::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (33, 33, 33));

        // The panel image starts where the side panel ends, 3 pixels right of layoutOffsetX: 211
        // against 208, or 0 against -3. The null test covers a paint before the side panel is
        // made.
        const auto panelX = sidePanel != nullptr && sidePanel->isVisible() ? 211 : 0;
        g.drawImageAt (panelImage, panelX, 51);

        g.setFont (FONT_FX_LABELS);
        g.setColour (COLOUR_LFO_TEXT);
        g.drawSingleLineText (getLfoCaption (1), layoutOffsetX + 420, 224);
        g.drawSingleLineText (getLfoCaption (2), layoutOffsetX + 540, 224);

        // Every control's caption, drawn with the panel.
        if (captions != nullptr)
            captions->paint (g, TITLES_COLOUR);

        // Drawn last, so it goes over the panel, the LFO texts and the captions; child components
        // still come on top, as JUCE paints them after this method.
        if (waveformViewerFullScreen)
            g.drawImageAt (fullScreenBackgroundImage, panelX, 51);
    }

    void VirorovMainEditor::paintOverChildren (juce::Graphics& g)
    {
        if (fileDragHover)
        {
            g.setColour (juce::Colours::aqua);
            g.drawRect (getLocalBounds(), 2);
        }
    }

    void VirorovMainEditor::setWaveformViewerFullScreenModeEnabled (bool enabled)
    {
        if (enabled == waveformViewerFullScreen)
            return;
        waveformViewerFullScreen = enabled;

        closeFullScreenButton->setVisible (enabled);
        fxBypassButton->setVisible (! enabled);

        // The order counts below: each toFront puts a display above the one before, so the filter
        // display ends on top.
        EnvelopeDisplay* displays[] = { amplitudeEnvelopeDisplay.get(), pitchEnvelopeDisplay.get(), filterEnvelopeDisplay.get() };

        if (enabled)
        {
            juce::Rectangle<int> r (layoutOffsetX + 8, 75, 705, 284);
            // Raised before the displays, or it would cover the envelopes. The false leaves the
            // keyboard focus where it is.
            waveformViewer->toFront (false);
            waveformViewer->setBounds (r);
            // Keeps an 8-pixel strip of the waveform free below the displays: they get 276 of its
            // 284 rows here, and 92 of 100 in the normal layout.
            r.removeFromBottom (juce::jmin (r.getHeight(), 8));
            for (auto* d : displays)
            {
                d->setBounds (r);
                d->toFront (false);
            }
            updateFilterEnvelopeDisplay();
            updateAmplitudeEnvelopeDisplay();
            place (*sampleName, 171, 55, 405, 19);
            prevSampleButton->setTopLeftPosition (layoutOffsetX + 623, 62);
            nextSampleButton->setTopLeftPosition (layoutOffsetX + 635, 62);
            waveformOptionsButton->setTopLeftPosition (layoutOffsetX + 655, 59);
        }
        else
        {
            place (*waveformViewer, 14, 102, 225, 100);
            for (auto* d : displays)
                place (*d, 14, 102, 225, 92);
            updateFilterEnvelopeDisplay();
            updateAmplitudeEnvelopeDisplay();
            place (*sampleName, 26, 86, 150, 12);
            prevSampleButton->setTopLeftPosition (layoutOffsetX + 189, 90);
            nextSampleButton->setTopLeftPosition (layoutOffsetX + 206, 90);
            waveformOptionsButton->setTopLeftPosition (layoutOffsetX + 223, 86);
        }
        repaint();
    }

    void VirorovMainEditor::moveAllChildren (int dx)
    {
        // Only direct children are moved, as deeper ones follow their parent. The side panel moves
        // too: from x 0 to -211 when hidden, and back to 0 when shown again.
        for (auto* child : getChildren())
        {
            // A drawable's bounds follow its shape: the shape moves with it.
            if (auto* shape = dynamic_cast<juce::DrawableRectangle*> (child))
                shape->setRectangle (shape->getRectangle() + juce::Point<float> ((float) dx, 0.0f));
            else
                child->setTopLeftPosition (child->getX() + dx, child->getY());
        }
    }

    void VirorovMainEditor::toggleSidePanel()
    {
        sidePanel->setVisible (! sidePanel->isVisible());
        // Read after the flip: 211 when the panel has just appeared, -211 when it has just gone.
        const auto d = sidePanel->isVisible() ? 211 : -211;
        // The offset must move with the children, since later place calls count from it: 208
        // becomes -3, and full-screen mode then puts the waveform at x 5.
        layoutOffsetX += d;
        setSize (getWidth() + d, getHeight());
        // The class has no resized of its own, so after setSize the children are still where they
        // were and have to be shifted here.
        moveAllChildren (d);
    }
}
