#pragma once

#include "client/app/contacts/KVContactsCollectionComponent.h"
#include "client/ui/dialogs/KVDialogTextBlock.h"
#include "client/ui/dialogs/KVModalDialogWindow.h"
#include "client/ui/kit/buttons/KVImageButtonsGroup.h"

/**
    The share dialog's content: the licence on the left with "Share", the recipients picker on
    the right; or, in thank-you mode, a cover picture with a thank-you text on the right.
*/
class KVShareSoundLibDialogContent : public juce::Component,
                                     public juce::Button::Listener
{
public:
    static const juce::String licenseText;

    explicit KVShareSoundLibDialogContent (bool thanksMode);
    ~KVShareSoundLibDialogContent() override;

    std::vector<KVUser*> getChosenRecipients() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    KVContactsCollectionComponent& getPicker()  { return picker; }
    juce::TextButton& getShareButton()          { return shareTextButton; }
    juce::ImageButton& getCloseDark()           { return closeImageButtonDark; }
    juce::ImageButton& getCloseWhite()          { return closeImageButtonWhite; }
    juce::Viewport& getLicenseViewport()        { return licenseViewpot; }
    KVDialogTextBlock& getLicense()             { return license; }
    const juce::Image& getCover() const         { return cover; }

private:
    bool thanksMode;
    juce::Image cover;
    juce::Label licenseLabel { "licenseLabel", "Please review your license" };
    juce::TextButton shareTextButton { "Share" };
    KVDialogTextBlock license;
    juce::Viewport licenseViewpot { "licenseViewpot" };
    KVContactsCollectionComponent picker;
    juce::ImageButton closeImageButtonDark { "closeImageButtonDark" };
    juce::ImageButton closeImageButtonWhite { "closeImageButtonWhite" };
    KVGradientComponent gradient;
    juce::Label thanksForSharingLabel { "thanksForSharingLabel", "Thank you for sharing with the" };
    juce::Label kvCommunityLabel { "kvCommunityLabel", "Korvanthell Community" };
};

/** "Send invite": the movable, title-less window of the share dialog. */
class KVShareSoundLibDialog : public KVModalDialogWindow
{
public:
    explicit KVShareSoundLibDialog (bool thanksMode);

    std::vector<KVUser*> getChosenRecipients() const;
    KVShareSoundLibDialogContent& getContent() { return *static_cast<KVShareSoundLibDialogContent*> (getContentComponent()); }

    /** Set by "Share", cleared by the close buttons. */
    bool shareConfirmed = false;
};
