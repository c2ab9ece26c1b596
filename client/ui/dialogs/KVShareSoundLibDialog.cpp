/*
 * Builds and lays out the share dialog in one of two modes, picked at construction, and records
 * how the user left it. Both modes hold the same child components; the flag decides which of those
 * on the right half are visible and whether paint() draws the cover there. A click travels from
 * the content up to the enclosing dialog, where buttonClicked() writes shareConfirmed and then
 * calls close(). The chosen recipients take the same way up, from the picker through the content
 * to the dialog's accessor.
 */
#include "client/ui/dialogs/KVShareSoundLibDialog.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVBuiltInImages.h"
#include "client/ui/kit/skins/KVDialogLookAndFeels.h"

const juce::String KVShareSoundLibDialogContent::licenseText =
    "The MIT License (MIT)\n"
    "\n"
    "Copyright (c) <year> <copyright holders>\n"
    "\n"
    "Permission is hereby granted, free of charge, to any person obtaining a copy of this software and associated "
    "documentation files (the \"Software\"), to deal in the Software without restriction, including without limitation "
    "the rights to use, copy, modify, merge, publish, distribute, sublicense, and/or sell copies of the Software, and to "
    "permit persons to whom the Software is furnished to do so, subject to the following conditions: \n"
    "\n"
    "The above copyright notice and this permission notice shall be included in all copies or substantial portions of "
    "the Software.";

namespace
{
    /** The cover of the thank-you side, 468 x 311: a dark blue-grey field with soft rings. */
    juce::Image coverPicture()
    {
        juce::Image image (juce::Image::RGB, 468, 311, true);
        juce::Graphics g (image);
        g.setGradientFill (juce::ColourGradient (juce::Colour (52, 73, 94), 0.0f, 0.0f, juce::Colour (22, 160, 210), 468.0f, 311.0f, false));
        g.fillAll();
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        // Seven rings share the centre (234, 120). Ring i has radius 30 * i, so the largest, with
        // radius 210, would reach from -90 to 330 vertically and is cut off by the image's edges.
        for (int i = 1; i < 8; ++i)
            g.drawEllipse (234.0f - i * 30.0f, 120.0f - i * 30.0f, i * 60.0f, i * 60.0f, 2.0f);
        return image;
    }

    void setUpClose (juce::ImageButton& button, const juce::Image& image, juce::Colour tint)
    {
        // The first flag sizes the button to the image, so resized() has to set just the top right
        // corner. A transparent tint leaves the image's own colours; an opaque one fills the
        // image's alpha shape with the tint.
        button.setImages (true, false, true, image, 0.6f, tint, image, 0.8f, tint, image, 1.0f, tint);
    }
}

KVShareSoundLibDialogContent::KVShareSoundLibDialogContent (bool thanks)
    : thanksMode (thanks),
      license ("license", licenseText, juce::Colour (175, 175, 175)),
      picker (KVContactsCollectionInfo::Grid, "Select recipients", nullptr)
{
    licenseLabel.setComponentID ("licenseLabel");
    licenseLabel.setFont (licenseLabel.getFont().boldened().withHeight (15.0f));
    licenseLabel.setColour (juce::Label::textColourId, KVAppColours::StdTextColour);
    // With no border the text fits bounds that resized() makes just one font height tall.
    licenseLabel.setBorderSize ({});
    addAndMakeVisible (licenseLabel);

    shareTextButton.setComponentID ("shareTextButton");
    shareTextButton.setColour (juce::TextButton::buttonColourId, KVAppColours::ButtonMainBackgroundColour);
    addAndMakeVisible (shareTextButton);

    licenseViewpot.setScrollBarsShown (true, false, true, false);
    // Passing false keeps the ownership here: the licence block is a member, and a viewport that
    // owned it would try to delete it as well.
    licenseViewpot.setViewedComponent (&license, false);
    addAndMakeVisible (licenseViewpot);

    const auto cross = KVBuiltInImages::closeButton();
    setUpClose (closeImageButtonDark, cross, juce::Colours::transparentBlack);
    setUpClose (closeImageButtonWhite, cross, juce::Colours::white);

    gradient.verticalFade = true;
    thanksForSharingLabel.setFont (thanksForSharingLabel.getFont().boldened().withHeight (16.0f));
    kvCommunityLabel.setFont (kvCommunityLabel.getFont().withHeight (16.0f));
    for (auto* label : { &thanksForSharingLabel, &kvCommunityLabel })
    {
        label->setComponentID (label->getName());
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setBorderSize ({});
    }

    for (auto* c : std::initializer_list<juce::Component*> { &picker, &closeImageButtonDark })
        addChildComponent (c);
    // Later children lie in front, so the gradient has to be added before the two labels or it
    // would be painted over their text.
    for (auto* c : std::initializer_list<juce::Component*> { &closeImageButtonWhite, &gradient, &thanksForSharingLabel, &kvCommunityLabel })
        addChildComponent (c);

    picker.setVisible (! thanksMode);
    closeImageButtonDark.setVisible (! thanksMode);
    for (auto* c : std::initializer_list<juce::Component*> { &closeImageButtonWhite, &gradient, &thanksForSharingLabel, &kvCommunityLabel })
        c->setVisible (thanksMode);

    for (auto* button : std::initializer_list<juce::Button*> { &shareTextButton, &closeImageButtonDark, &closeImageButtonWhite })
        button->addListener (this);

    // setSize() calls resized() at once, so children, fonts and button images must be ready by
    // now. The inset needs the new width: (468 - 315) / 3 = 51 pixels are cut from each side,
    // which leaves a cover 366 wide.
    auto picture = coverPicture();
    setSize (630, picture.getHeight());
    const int inset = (int) std::floor ((picture.getWidth() - 0.5 * getWidth()) / 3.0);
    cover = picture.getClippedImage ({ inset, 0, juce::jmax (0, picture.getWidth() - 2 * inset), picture.getHeight() });
}

KVShareSoundLibDialogContent::~KVShareSoundLibDialogContent()
{
    for (auto* button : std::initializer_list<juce::Button*> { &shareTextButton, &closeImageButtonDark, &closeImageButtonWhite })
        button->removeListener (this);
    licenseViewpot.setViewedComponent (nullptr, false);
}

std::vector<KVUser*> KVShareSoundLibDialogContent::getChosenRecipients() const
{
    if (thanksMode)
        return {};
    return picker.getChosenContacts();
}

void KVShareSoundLibDialogContent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colour (231, 231, 231));
    // The divider is at x = 315, where the cover also starts, so in thank-you mode the cover is
    // painted over it. The cover is 51 pixels wider than the right half; the component's bounds
    // clip the rest.
    g.drawVerticalLine (getWidth() / 2, 1.0f, (float) (getHeight() - 1));
    if (thanksMode)
        g.drawImageAt (cover, (int) (0.5 * getWidth()), 0);
}

void KVShareSoundLibDialogContent::resized()
{
    const int w = getWidth(), h = getHeight();
    const auto labelFont = licenseLabel.getFont();
    licenseLabel.setBounds (19, 19, (int) (labelFont.getStringWidthFloat (licenseLabel.getText()) * 1.3f), (int) labelFont.getHeight());

    shareTextButton.changeWidthToFitText (27);
    shareTextButton.setTopLeftPosition (19, h - 46);

    const double viewportY = licenseLabel.getBottom() + 9.5;
    licenseViewpot.setBounds (19, (int) viewportY, w / 2 - 28, (int) (shareTextButton.getY() - 9.5 - licenseLabel.getBottom() - 9.5));

    // The text is measured first as if there were no scroll bar. If it is too tall, the bar's
    // thickness is taken off and the height is measured again, so the bar does not cover the ends
    // of the lines.
    int textWidth = licenseViewpot.getWidth() - 4;
    if (license.getTextHeight (textWidth) > licenseViewpot.getHeight())
        textWidth -= licenseViewpot.getScrollBarThickness();
    license.setBounds (0, 0, textWidth, license.getTextHeight (textWidth));

    picker.setBounds (w / 2 + 19, 19, (int) (w / 2 - 19 - 9.5), h - 28);

    for (auto* close : { &closeImageButtonDark, &closeImageButtonWhite })
        close->setTopRightPosition ((int) (w - 9.5), 9);

    // The thank-you side is stacked from the bottom up, each step using the one before. With a
    // height of 311 and 16-pixel fonts the community line starts at 285, the thanks line at 264
    // and the gradient at 188.
    const auto communityFont = kvCommunityLabel.getFont();
    kvCommunityLabel.setBounds ((int) (0.5 * w + 9.5), (int) (h - 9.5 - communityFont.getHeight()), (int) (0.5 * w - 9.5),
                                (int) communityFont.getHeight());
    const auto thanksFont = thanksForSharingLabel.getFont();
    thanksForSharingLabel.setBounds (kvCommunityLabel.getX(), (int) (kvCommunityLabel.getY() - 4.75 - thanksFont.getHeight()),
                                     kvCommunityLabel.getWidth(), (int) thanksFont.getHeight());
    gradient.setBounds ((int) (0.5 * w), thanksForSharingLabel.getY() - 76, (int) (0.5 * w),
                        h - (thanksForSharingLabel.getY() - 76));
}

void KVShareSoundLibDialogContent::buttonClicked (juce::Button* button)
{
    auto* dialog = findParentComponentOfClass<KVShareSoundLibDialog>();
    if (dialog == nullptr)
        return;

    if (button == &shareTextButton)
        dialog->shareConfirmed = true;
    else if (button == &closeImageButtonDark || button == &closeImageButtonWhite)
        dialog->shareConfirmed = false;
    else
        return;

    // The flag is written before this call, so code that runs because of the closing reads the
    // final answer.
    dialog->close();
}

KVShareSoundLibDialog::KVShareSoundLibDialog (bool thanksMode)
    : KVModalDialogWindow ("Send invite", std::make_unique<KVShareSoundLibDialogLookAndFeel>(), { 0, true, true, true })
{
    // getContent() casts the content component to this class without a check, so a different class
    // must not be put here.
    setUpContent (new KVShareSoundLibDialogContent (thanksMode), true);
}

std::vector<KVUser*> KVShareSoundLibDialog::getChosenRecipients() const
{
    // The cast is needed because getContent() is not const; the method called on the content is,
    // so nothing is changed.
    return const_cast<KVShareSoundLibDialog*> (this)->getContent().getChosenRecipients();
}
