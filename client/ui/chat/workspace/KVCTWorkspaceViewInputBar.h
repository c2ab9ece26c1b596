#pragma once

#include "client/ui/kit/LoadingAnimating.h"
#include "client/ui/kit/skins/KVSoundLibLookAndFeels.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KVChatAttachmentFile;
class KVChatWorkspaceMessage;
class KVCTWorkspaceViewInputBar;

/** One attachment chip: the file's name in a rounded frame, a spinner while it uploads, a
    red name when its upload failed, and a close button. */
class KVCTWVIBAVComponent : public LoadingAnimatingHandler
{
public:
    KVCTWVIBAVComponent (KVChatAttachmentFile& file, const juce::Font& font, KVCTWorkspaceViewInputBar& bar);
    ~KVCTWVIBAVComponent() override;

    int getChipWidth() const { return nameWidth + 26; }
    KVChatAttachmentFile& getFile() const { return file; }
    juce::ImageButton& getCloseButton() { return closeButton; }
    bool isSpinning() const { return spinner->isVisible(); }
    juce::Colour getTextColour() const { return textColour; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::ReferenceCountedObjectPtr<LoadingAnimating> spinner;
    juce::ImageButton closeButton { "closeButton" };
    juce::String name;
    int nameWidth = 0;
    juce::Font font;
    juce::Colour textColour { 68, 180, 227 };
    KVChatAttachmentFile& file;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVCTWVIBAVComponent)
};

/** The strip of attachment chips under the message editor, flowing into rows of 40. */
class KVCTWVIBAttachmentView : public juce::Component
{
public:
    void clearAttachments();
    void eraseAttachmentForTask (void* task);
    void updateAttachments (KVChatWorkspaceMessage* message, const juce::Font& font, KVCTWorkspaceViewInputBar& bar);
    void addChip (KVCTWVIBAVComponent* chip);
    void removeChip (KVCTWVIBAVComponent* chip);

    /** The strip's height for its chips at its current width (0 without chips). */
    int getAttachmentHeight() const;
    /** Where chips of these widths go in a strip of this width; the height is the last. */
    static std::vector<juce::Point<int>> flow (const std::vector<int>& widths, int stripWidth, int& height);

    const juce::OwnedArray<KVCTWVIBAVComponent>& getChips() const { return chips; }

    void resized() override;

private:
    juce::OwnedArray<KVCTWVIBAVComponent> chips;
};

/**
    The input bar of a conversation view: the attach button, the message editor, the smile
    and send buttons, and under the editor the chips of the room's pending attachments.
    Return sends, Ctrl+Return breaks the line; the typed text becomes the room's pending text,
    which every other view of the room shows too.
*/
class KVCTWorkspaceViewInputBar : public juce::Component,
                                  public juce::Button::Listener,
                                  public juce::TextEditor::Listener,
                                  public juce::KeyListener
{
public:
    KVCTWorkspaceViewInputBar();
    ~KVCTWorkspaceViewInputBar() override;

    juce::TextEditor& getTextEditor() { return editor; }
    KVCTWVIBAttachmentView& getAttachmentView() { return strip; }
    juce::Button& getButton (const juce::String& name);

    void execute();
    void addAttachment (KVChatAttachmentFile& file);
    void updateAttachments (KVChatWorkspaceMessage* message);
    /** The strip's height at the width the bar gives it. */
    int getAttachmentHeight() { strip.setSize (getWidth() - 52, strip.getHeight()); return strip.getAttachmentHeight(); }

    using juce::Component::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void recomputeIndent();

    KVChatLookAndFeel lookAndFeel;
    juce::ImageButton sendButton { "sendButton" }, smileButton { "smileButton" }, attachButton { "attachButton" };
    juce::TextEditor editor;
    KVCTWVIBAttachmentView strip;
    float topIndent = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVCTWorkspaceViewInputBar)
};
