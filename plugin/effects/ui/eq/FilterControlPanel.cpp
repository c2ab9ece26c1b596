/*
 * Runs a strip whose three knobs, Solo and Mute are shared by seven filters, one shown at a time.
 * activeFilter is the tab shown, 0 to 6, or -1 before the first choice, and tab k stands for
 * filter k + 1. A tab change recolours, captions and lays out the shared controls again, and the
 * listeners load the new filter's values into them. User input goes out through the listeners
 * alone; nothing here writes a parameter.
 */
#include "plugin/effects/ui/eq/FilterControlPanel.h"

#include "plugin/effects/ParametricEQ.h"
#include "plugin/effects/ui/eq/FilterControlComponent.h"
#include "plugin/effects/ui/eq/ParametricEQEditor.h"
#include "plugin/effects/ui/look/PanelArtwork.h"

namespace
{
    const juce::Colour COLOUR_FILTER_BUTTON_OUTLINE_OFF (94, 96, 100);
}

FilterControlPanel::FilterControlPanel (ParametricEQ& e)
    : eq (e),
      captions (*this, FilterControlLook::captionFont()),
      buttonTips (*this),
      background (PanelArtwork::get ("background_control_panel_png",
                                     [] { return FilterControlLook::stripBackground (232, 106, 3, 29, 65); })),
      backgroundTwoKnobs (PanelArtwork::get ("background_control_panel_2_sliders_png",
                                             [] { return FilterControlLook::stripBackground (232, 106, 2, 65, 65); }))
{
    for (int k = 1; k <= 7; ++k)
    {
        auto& button = filterButtons[(size_t) (k - 1)];
        button = std::make_unique<juce::TextButton> ("Filter number " + juce::String (k));
        const auto colour = ParametricEQEditor::getColourForFilter (k);
        button->setButtonText (juce::String (k));
        button->setClickingTogglesState (true);
        button->setRadioGroupId (1);
        // The skin leaves corners on connected edges square: right and bottom on tab 1 leave just
        // its top left corner rounded, while left and right on the other tabs square off all four.
        button->setConnectedEdges (k == 1 ? juce::Button::ConnectedOnRight | juce::Button::ConnectedOnBottom
                                          : juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        button->setColour (juce::TextButton::textColourOffId, colour);
        button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        button->setColour (juce::TextButton::buttonColourId, COLOUR_FILTER_BUTTON_OUTLINE_OFF);
        button->setColour (juce::TextButton::buttonOnColourId, colour.withAlpha (0.22f));
        button->setLookAndFeel (&buttonSkin);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    FilterControlLook::styleStateButton (soloButton, "Solo", juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, buttonSkin);
    FilterControlLook::styleStateButton (muteButton, "Mute", juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnBottom, buttonSkin);

    for (auto* b : { &soloButton, &muteButton })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    for (auto& knob : knobs)
    {
        FilterControlLook::styleKnob (knob, knobSkin);
        knob.addListener (this);
        addAndMakeVisible (knob);
    }

    buttonTips.setPainted (false);
    // Has to follow the making of the tabs, because the size change runs resized(), which
    // dereferences each of them.
    setSize (232, 106);
}

// Solo and Mute are declared ahead of the skins and so are destroyed after them; detaching here
// keeps them from pointing at a skin that is gone.
FilterControlPanel::~FilterControlPanel()
{
    for (auto& b : filterButtons)
        b->setLookAndFeel (nullptr);
    for (auto* c : std::initializer_list<juce::Component*> { &soloButton, &muteButton, &knobs[0], &knobs[1], &knobs[2] })
        c->setLookAndFeel (nullptr);
}

void FilterControlPanel::setActiveFilterIdx (int k)
{
    if (k < 0 || k == activeFilter || k >= 7)
        return;

    // Set before the steps below, because the layout, the captions and any listener asking for the
    // active tab read it.
    activeFilter = k;
    knobSkin.setTrackColour (ParametricEQEditor::getColourForFilter (k + 1));

    for (int slot = 0; slot < 3; ++slot)
    {
        // The knobs run 0..1, so they return to the normalised default. A slot without a parameter
        // keeps the previous tab's return value.
        if (auto* control = eq.getFilterParameter (k + 1, slot))
            knobs[slot].setDoubleClickReturnValue (true, control->getDefaultNormed());
        knobs[slot].repaint();
    }

    // Brings the tab in line when the change comes from code, such as a node being moved, without
    // a second pass through buttonClicked.
    filterButtons[(size_t) k]->setToggleState (true, juce::dontSendNotification);
    listeners.call ([this, k] (Listener& l) { l.controlPanelActiveFilterNumberChanged (this, k); });
    // The strip's size is unchanged, so JUCE would not call this by itself, yet the band stop
    // places its knobs differently.
    resized();
    captionControls();
    repaint();
}

void FilterControlPanel::setSlider (int slot, double value, juce::NotificationType n)
{
    if (juce::isPositiveAndBelow (slot, 3))
        knobs[slot].setValue (value, n);
}

void FilterControlPanel::setMute (bool on, juce::NotificationType n)    { muteButton.setToggleState (on, n); }
void FilterControlPanel::setSolo (bool on, juce::NotificationType n)    { soloButton.setToggleState (on, n); }

void FilterControlPanel::paint (juce::Graphics& g)
{
    g.drawImageAt (activeFilter == bandStopTab ? backgroundTwoKnobs : background, 0, 0);
    captions.paint (g, FilterControlLook::captionColour());
}

void FilterControlPanel::captionControls()
{
    // The knobs and switches of the tab shown; each tab names its filter.
    const int filter = activeFilter + 1;

    for (int slot = 0; slot < 3; ++slot)
        FilterControlLook::captionKnob (captions, knobs[slot], eq, filter, slot);

    FilterControlLook::captionStateButtons (buttonTips, soloButton, muteButton, eq, filter);

    for (int k = 1; k <= 7; ++k)
    {
        auto& tab = *filterButtons[(size_t) (k - 1)];
        const auto name = eq.getHostParameterName (ParametricEQ::getParameterNumber (k, 0));
        buttonTips.add (tab, "Filter " + juce::String (k));
        // The toggle state is read whenever the text is asked for. The captured reference stays
        // valid because buttonTips is declared after the tabs and destroyed before them.
        buttonTips.setValueText (tab, [&tab, name] { return name + (tab.getToggleState() ? ", shown" : ", click to show"); });
    }
}

void FilterControlPanel::resized()
{
    // Tabs 21 wide stand 22 apart: the seventh starts at 4 + 22 * 6 = 136 and ends at 157, a pixel
    // before Solo.
    for (int k = 1; k <= 7; ++k)
        filterButtons[(size_t) (k - 1)]->setBounds (4 + 22 * (k - 1), 1, 21, 25);

    soloButton.setBounds (158, 1, 35, 25);
    muteButton.setBounds (194, 1, 34, 25);

    const bool bandStop = activeFilter == bandStopTab;
    // Gain, slot 2, sits between frequency at 29 and curve at 158; with gain hidden, the other two
    // move in to 65 and 130.
    knobs[0].setBounds (bandStop ? 65 : 29, 41, 44, 40);
    knobs[1].setBounds (bandStop ? 130 : 158, 41, 44, 40);
    knobs[2].setBounds (94, 41, 44, 40);
    knobs[2].setVisible (! bandStop);
}

int FilterControlPanel::slotOf (const juce::Slider* slider) const
{
    for (int i = 0; i < 3; ++i)
        if (&knobs[i] == slider)
            return i;

    return -1;
}

void FilterControlPanel::buttonClicked (juce::Button* button)
{
    if (button == &muteButton)
    {
        listeners.call ([this] (Listener& l) { l.controlPanelMuteButtonClicked (this, muteButton.getToggleState()); });
        return;
    }

    if (button == &soloButton)
    {
        listeners.call ([this] (Listener& l) { l.controlPanelSoloButtonClicked (this, soloButton.getToggleState()); });
        return;
    }

    for (int k = 1; k <= 7; ++k)
    {
        if (button == filterButtons[(size_t) (k - 1)].get() && activeFilter != k - 1)
        {
            // Here getActiveFilterIdx() still gives the old tab, so listeners must go by the
            // argument. setActiveFilterIdx calls them again after the change.
            listeners.call ([this, k] (Listener& l) { l.controlPanelActiveFilterNumberChanged (this, k - 1); });
            setActiveFilterIdx (k - 1);
        }
    }
}

void FilterControlPanel::sliderValueChanged (juce::Slider* slider)
{
    if (const int slot = slotOf (slider); slot >= 0)
        listeners.call ([this, slot] (Listener& l) { l.controlPanelSliderValueChanged (this, slot, knobs[slot].getValue()); });
}

void FilterControlPanel::sliderDragStarted (juce::Slider* slider)
{
    if (const int slot = slotOf (slider); slot >= 0)
        listeners.call ([this, slot] (Listener& l) { l.controlPanelSliderDragged (this, slot, true); });
}

void FilterControlPanel::sliderDragEnded (juce::Slider* slider)
{
    if (const int slot = slotOf (slider); slot >= 0)
        listeners.call ([this, slot] (Listener& l) { l.controlPanelSliderDragged (this, slot, false); });
}
