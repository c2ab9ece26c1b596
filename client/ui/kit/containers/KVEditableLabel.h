#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A label edited in place that tells its listeners on every Return, whether or not the text
    changed (a text changed and changed back tells nobody).
*/
class KVEditableLabel : public juce::Label
{
public:
    KVEditableLabel (const juce::String& componentName, const juce::String& initialText);

    juce::TextEditor* createEditorComponent() override;
    void resized() override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void editorAboutToBeHidden (juce::TextEditor* editor) override { juce::Label::editorAboutToBeHidden (editor); }

private:
    void setIndents (juce::TextEditor&);
    bool textWasChanged = false;
};

/** An empty, transparent component that lets every event through while something is modal. */
class EventPassingThroughDialog : public juce::Component
{
public:
    EventPassingThroughDialog() = default;
    bool canModalEventBeSentToComponent (const juce::Component*) override { return true; }
};

/** A dark translucent scrolling layer over its owner, holding one content component. */
class CustomViewPort : public juce::Viewport
{
public:
    explicit CustomViewPort (const juce::String& name);

    /** Takes ownership of the new content. */
    void set_content_component (juce::Component*);
    void set_content_bounds (juce::Rectangle<int> bounds, bool fillWidth);

    juce::Component& getHolder() { return *holder; }
    juce::Component* getContent() const { return content.get(); }

    void paint (juce::Graphics&) override;
    void resized() override {}

    juce::Colour backgroundColour { juce::Colours::black.withAlpha ((juce::uint8) 220) };

private:
    juce::Component* holder;   // the viewport's viewed component: it owns it
    std::unique_ptr<juce::Component> content;
};
