/*
 * Builds and runs a small filter strip with one knob, a Mute and a Solo button, and provides the
 * styling and caption helpers it uses. The equaliser supplies names, the default and the value
 * text, but user moves are not written to it here: they go to the strip's listeners, together with
 * a pointer to the strip. Values travel the other way through the setters, whose notification type
 * decides whether the listeners hear of the change.
 */
#include "plugin/effects/ui/eq/FilterControlComponent.h"

#include "plugin/effects/ParametricEQ.h"
#include "plugin/effects/ui/eq/ParametricEQEditor.h"
#include "plugin/effects/ui/look/PanelArtwork.h"
#include "plugin/effects/ui/look/WendyFont.h"

namespace
{
    const juce::Colour COLOUR_BUTTON_OUTLINE_OFF (94, 96, 100);
    const juce::Colour COLOUR_STATE_BUTTONS_BG_ON (105, 108, 113);
}

juce::Image FilterControlLook::stripBackground (int width, int height, int numKnobPlaces, int firstKnobX, int knobSpacing)
{
    return PanelArtwork::paintImage (width, height, [=] (juce::Graphics& g)
    {
        // The half pixel inset centres the 1 pixel outline on pixel rows and columns, which keeps
        // its straight edges sharp.
        g.setColour (juce::Colour (37, 38, 41));
        g.fillRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 5.0f);
        g.setColour (juce::Colour (72, 74, 78));
        g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 5.0f, 1.0f);

        g.setColour (juce::Colour (28, 29, 31));
        // Each recess starts 2 pixels left of its knob and is 48 wide. With firstKnobX 18 it
        // covers x 16 to 64, leaving 2 pixels on both sides of a 44 pixel knob; a second place at
        // spacing 50 would start at 66.
        for (int i = 0; i < numKnobPlaces; ++i)
            g.fillEllipse ((float) (firstKnobX + i * knobSpacing) - 2.0f, 39.0f, 48.0f, 48.0f);
    });
}

juce::Font FilterControlLook::captionFont()       { return juce::Font ("Liberation Sans", 10.0f, juce::Font::plain); }
juce::Colour FilterControlLook::captionColour()   { return juce::Colour (214, 216, 220); }

void FilterControlLook::captionKnob (ControlCaptions& captions, juce::Slider& knob, ParametricEQ& eq, int filter, int slot)
{
    // Filter and slot are turned into one index into the processor's parameter list. An index
    // outside the list leaves the knob without a caption or value text.
    const int index = ParametricEQ::getParameterNumber (filter, slot);
    auto* parameter = juce::isPositiveAndBelow (index, eq.getParameters().size()) ? eq.getParameters()[index] : nullptr;

    if (parameter == nullptr)
        return;

    // As wide as the room between the strip's knobs.
    captions.add (knob, parameter->getName (64), ControlCaptions::Place::below, 60);
    // The text comes from the parameter's current value, not from the knob's position. The
    // function keeps a plain pointer to a parameter the processor owns, so it must not be called
    // once the equaliser is gone.
    captions.setValueText (knob, [parameter] { return parameter->getText (parameter->getValue(), 64); });
}

void FilterControlLook::captionStateButtons (ControlCaptions& tips, juce::Button& solo, juce::Button& mute, ParametricEQ& eq, int filter)
{
    for (auto [button, slot] : { std::make_pair (&solo, (int) ParametricEQ::soloSlot), std::make_pair (&mute, (int) ParametricEQ::muteSlot) })
        tips.add (*button, eq.getHostParameterName (ParametricEQ::getParameterNumber (filter, slot)));
}

void FilterControlLook::styleStateButton (juce::TextButton& button, const juce::String& text, int edges, juce::LookAndFeel& skin)
{
    button.setButtonText (text);
    // JUCE flips the state before it reports the click, so buttonClicked can read the new state
    // directly.
    button.setClickingTogglesState (true);
    button.setConnectedEdges (edges);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    button.setColour (juce::TextButton::buttonColourId, COLOUR_BUTTON_OUTLINE_OFF);
    button.setColour (juce::TextButton::buttonOnColourId, COLOUR_STATE_BUTTONS_BG_ON);
    // The button stores just a pointer to the skin, so the skin must outlive it or be detached
    // first, as the destructor does. The same holds for styleKnob.
    button.setLookAndFeel (&skin);
}

void FilterControlLook::styleKnob (juce::Slider& knob, juce::LookAndFeel& skin)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The knob works in normalised values, 0 to 1, and the interval of 0 means no stepping.
    knob.setRange (0.0, 1.0, 0.0);
    knob.setLookAndFeel (&skin);
}

juce::Image FilterControlComponent::backgroundImage()
{
    // The size must match setSize in the constructor, since paint draws the picture unscaled. With
    // a single knob place the spacing of 0 has no effect.
    return PanelArtwork::get ("background_hp_lp_png", [] { return FilterControlLook::stripBackground (80, 106, 1, 18, 0); });
}

FilterControlComponent::FilterControlComponent (ParametricEQ& e, int filter)
    : eq (e), filterIndex (filter), background (backgroundImage())
{
    knobSkin.setTrackColour (ParametricEQEditor::getColourForFilter (filterIndex));

    // The connected edges mirror the layout below: Solo ends at x 39 and Mute starts at 40, so
    // they read as a pair with a 1 pixel gap, squared off where they meet and along the bottom.
    FilterControlLook::styleStateButton (muteButton, "Mute", juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnBottom, buttonSkin);
    FilterControlLook::styleStateButton (soloButton, "Solo", juce::Button::ConnectedOnRight | juce::Button::ConnectedOnBottom, buttonSkin);
    FilterControlLook::styleKnob (knob, knobSkin);

    // The default is given in normalised form to suit the knob's range. Without a parameter the
    // knob simply gets no double-click reset from here.
    if (auto* control = eq.getFilterParameter (filterIndex, 0))
        knob.setDoubleClickReturnValue (true, control->getDefaultNormed());

    muteButton.setBounds (40, 1, 36, 25);
    soloButton.setBounds (4, 1, 35, 25);
    knob.setBounds (18, 41, 44, 40);

    for (auto* b : { &muteButton, &soloButton })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    knob.addListener (this);
    addAndMakeVisible (knob);
    setSize (80, 106);

    // The buttons already show their words, so paint draws the knob's captions and leaves these
    // out.
    buttonTips.setPainted (false);
    FilterControlLook::captionKnob (captions, knob, eq, filterIndex, 0);
    FilterControlLook::captionStateButtons (buttonTips, soloButton, muteButton, eq, filterIndex);
}

FilterControlComponent::~FilterControlComponent()
{
    // Detaches the skins before the members are destroyed, so that no control is left pointing at
    // a skin that has gone, whatever order the members are declared in. The list type is spelled
    // out because buttons and slider have different pointer types.
    for (auto* c : std::initializer_list<juce::Component*> { &muteButton, &soloButton, &knob })
        c->setLookAndFeel (nullptr);
}

// With a sending notification type, a changed value comes back through sliderValueChanged or
// buttonClicked and reaches the listeners like a user move. Pass dontSendNotification when
// mirroring a value that came from the equaliser, to avoid that echo.
void FilterControlComponent::setSlider (double value, juce::NotificationType n)    { knob.setValue (value, n); }
void FilterControlComponent::setMute (bool on, juce::NotificationType n)           { muteButton.setToggleState (on, n); }
void FilterControlComponent::setSolo (bool on, juce::NotificationType n)           { soloButton.setToggleState (on, n); }

void FilterControlComponent::paint (juce::Graphics& g)
{
    g.drawImageAt (background, 0, 0);
    g.setColour (juce::Colours::white);
    g.setFont (WendyFont::getFont (14.0f));
    // Filter 0 is labelled HP and any other index LP. The text starts at y 28, just under the
    // buttons, which end at 26.
    g.drawText (filterIndex == 0 ? "HP" : "LP", 0, 28, getWidth(), 14, juce::Justification::centredTop, false);
    captions.paint (g, FilterControlLook::captionColour());
}

void FilterControlComponent::buttonClicked (juce::Button* button)
{
    if (button == &muteButton)
        listeners.call ([&] (Listener& l) { l.controlComponentMuteButtonClicked (this, muteButton.getToggleState()); });
    else if (button == &soloButton)
        listeners.call ([&] (Listener& l) { l.controlComponentSoloButtonClicked (this, soloButton.getToggleState()); });
}

void FilterControlComponent::sliderValueChanged (juce::Slider*)
{
    // The argument can be ignored because this object listens to a single slider. Listeners
    // receive the normalised value, not one in the parameter's own unit.
    listeners.call ([&] (Listener& l) { l.controlComponentSliderValueChanged (this, knob.getValue()); });
}

void FilterControlComponent::sliderDragStarted (juce::Slider*)
{
    // Start and end of a drag share one callback, told apart by the flag: true here, false in
    // sliderDragEnded. A listener can use the pair to bracket the value changes in between.
    listeners.call ([&] (Listener& l) { l.controlComponentSliderDragged (this, true); });
}

void FilterControlComponent::sliderDragEnded (juce::Slider*)
{
    listeners.call ([&] (Listener& l) { l.controlComponentSliderDragged (this, false); });
}
