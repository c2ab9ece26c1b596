#pragma once

#include "client/ui/kit/containers/KVEditableLabel.h"

/** The licence panel of the share box: a title over a scrolling text that explains Creative
    Commons licences, with the licence mark under it. */
class KVRLicenseContainer : public juce::Component
{
public:
    /** The scrolled text: two paragraphs and the mark, laid out for the view's width. */
    class LicenseViewPort : public juce::Component
    {
    public:
        LicenseViewPort();
        ~LicenseViewPort() override = default;

        /** The height the paragraphs and the mark need at the view's width. */
        int getTextHeight() const;
        void paint (juce::Graphics&) override;

        static const juce::StringArray paragraphs;

    private:
        juce::TextLayout layoutParagraph (int index) const;
    };

    KVRLicenseContainer();
    ~KVRLicenseContainer() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    juce::Label& getTitleLabel()            { return titleLabel; }
    CustomViewPort& getViewport()           { return viewport; }
    LicenseViewPort& getLicenseView()       { return *licenseView; }

    /** The 15 x 16 licence mark. */
    static juce::Image shareBoxCc_png();

private:
    juce::Label titleLabel { "new label" };
    CustomViewPort viewport { "view_port" };
    LicenseViewPort* licenseView;   // owned by the viewport

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVRLicenseContainer)
};
