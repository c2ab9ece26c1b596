/*
 * Gathers the licence choices in toggles that act as three exclusive groups: terms, sharing and
 * commercial use. The toggles themselves are the state, and the getters read them directly. Clicks
 * go through buttonClicked to select, which keeps one choice on per group, while the project type
 * decides which sharing choices are visible. Layout runs from top to bottom, each box placed from
 * the ones before it, and the picture's place is derived from the finished layout.
 */
#include "client/ui/projects/wizards/newproject/KVNSPLicenseFrame.h"

#include "client/ui/kit/KVAppColours.h"

#include <cmath>

namespace
{
    /** The Creative Commons badge under the commercial choices, drawn once per process. */
    juce::Image licenseBadge()
    {
        // juce::Image is a reference-counted handle, so the frames share these pixels and must not
        // draw into them.
        static const juce::Image badge = []
        {
            // Cleared to transparent, so the corners outside the rounded rectangle let the
            // background through.
            juce::Image image (juce::Image::ARGB, 88, 31, true);
            juce::Graphics g (image);
            g.setColour (juce::Colour (170, 171, 170));
            g.fillRoundedRectangle (0.5f, 0.5f, 87.0f, 30.0f, 3.0f);
            g.setColour (juce::Colours::black);
            g.fillRoundedRectangle (2.5f, 2.5f, 83.0f, 26.0f, 2.0f);
            g.setColour (juce::Colours::white);
            g.fillEllipse (5.0f, 4.0f, 23.0f, 23.0f);
            g.setColour (juce::Colours::black);
            g.setFont (juce::Font (12.0f, juce::Font::bold));
            g.drawText ("cc", juce::Rectangle<int> (5, 4, 23, 23), juce::Justification::centred, false);
            g.setColour (juce::Colours::white);
            g.drawText ("BY", juce::Rectangle<int> (32, 4, 50, 23), juce::Justification::centred, false);
            return image;
        }();
        return badge;
    }

    constexpr juce::int64 collaboration = 2, openSource = 3;
}

KVNSPLicenseFrame::KVNSPLicenseFrame()
    : licenseImage (licenseBadge())
{
    descriptionLabel.setName ("descriptionLabel");
    descriptionLabel.setText ("Please select your project license. You may use your personal settings or preconfigured "
                              "creative commons license terms",
                              KVAppColours::FramesDescriptionLabelsTextColour);

    for (auto* heading : { &sharingHeading, &commercialHeading })
    {
        heading->setFont (heading->getFont().boldened());
        heading->setColour (juce::Label::textColourId, KVAppColours::FramesDescriptionLabelsTextColour);
    }

    for (auto* toggle : { &personalTerms, &creativeCommons, &sharedYes, &shareAlike, &sharedNo, &commercialYes, &commercialNo })
    {
        toggle->setColour (juce::ToggleButton::textColourId, KVAppColours::FramesCommentLabelTextColour);
        toggle->setLookAndFeel (&checkBoxLook);
        toggle->addListener (this);
    }

    personalTerms.setToggleState (true, juce::dontSendNotification);
    creativeCommons.setToggleState (true, juce::dontSendNotification);
    sharedYes.setToggleState (true, juce::dontSendNotification);
    commercialYes.setToggleState (true, juce::dontSendNotification);

    // The personal-terms toggle is never a child: only Creative Commons terms are offered.
    addAndMakeVisible (descriptionLabel);
    addAndMakeVisible (creativeCommons);
    addAndMakeVisible (sharingHeading);
    addAndMakeVisible (commercialHeading);
    addAndMakeVisible (sharedYes);
    addAndMakeVisible (shareAlike);
    addAndMakeVisible (sharedNo);
    addAndMakeVisible (commercialYes);
    addAndMakeVisible (commercialNo);
}

KVNSPLicenseFrame::~KVNSPLicenseFrame()
{
    for (auto* toggle : { &personalTerms, &creativeCommons, &sharedYes, &shareAlike, &sharedNo, &commercialYes, &commercialNo })
    {
        toggle->removeListener (this);
        toggle->setLookAndFeel (nullptr);
    }
}

void KVNSPLicenseFrame::setTypeOfProject (long type)
{
    // An unchanged type keeps the user's choices, for instance when the same type is set again
    // after stepping back and forth. The stored type starts at 0, so setting 0 on a new frame does
    // nothing.
    if ((juce::int64) type == typeOfProject)
        return;

    // Stored before the reset, because resetData reads it to decide which sharing choices to show.
    typeOfProject = type;
    resetData();
}

bool KVNSPLicenseFrame::isCommercial() const    { return commercialYes.getToggleState(); }
bool KVNSPLicenseFrame::isPersonalTerms() const { return personalTerms.getToggleState(); }

int KVNSPLicenseFrame::isShared() const
{
    if (sharedNo.getToggleState())
        return 0;
    if (sharedYes.getToggleState())
        return 1;
    // Relies on select keeping one sharing toggle on: with No and Yes both off, share-alike is the
    // one left.
    return 2;
}

void KVNSPLicenseFrame::resetData()
{
    personalTerms.setToggleState (false, juce::dontSendNotification);
    creativeCommons.setToggleState (true, juce::dontSendNotification);
    sharedYes.setToggleState (true, juce::dontSendNotification);
    shareAlike.setToggleState (false, juce::dontSendNotification);
    sharedNo.setToggleState (false, juce::dontSendNotification);
    commercialYes.setToggleState (true, juce::dontSendNotification);
    commercialNo.setToggleState (false, juce::dontSendNotification);

    // Open source leaves only Yes, which was just selected, so no hidden toggle stays on.
    // Collaboration shows the other two again, for instance after a change from type 3 to 2. Other
    // types leave the visibility as it was.
    if (typeOfProject == openSource)
    {
        sharedNo.setVisible (false);
        shareAlike.setVisible (false);
    }
    else if (typeOfProject == collaboration)
    {
        sharedNo.setVisible (true);
        shareAlike.setVisible (true);
    }
}

// Does by hand what a radio group would do. The chosen toggle must not be among the others, or it
// would end up off. No notifications are sent, so these changes do not come back through
// buttonClicked.
void KVNSPLicenseFrame::select (juce::ToggleButton& chosen, std::initializer_list<juce::ToggleButton*> others)
{
    // A click on a selected choice has just cleared it: it is selected again.
    chosen.setToggleState (true, juce::dontSendNotification);
    for (auto* other : others)
        other->setToggleState (false, juce::dontSendNotification);
}

void KVNSPLicenseFrame::buttonClicked (juce::Button* button)
{
    if (button == &creativeCommons)
    {
        select (creativeCommons, { &personalTerms });
    }
    else if (button == &sharedYes)
    {
        select (sharedYes, { &sharedNo, &shareAlike });
        // Brings back what choosing No hid, but only for a collaboration; an open-source project
        // keeps share-alike hidden.
        if (typeOfProject == collaboration)
            shareAlike.setVisible (true);
    }
    else if (button == &sharedNo)
    {
        select (sharedNo, { &sharedYes, &shareAlike });
        // Already switched off by select, so it is not hidden while on. The user gets it back by
        // choosing Yes first.
        shareAlike.setVisible (false);
    }
    else if (button == &shareAlike)
    {
        select (shareAlike, { &sharedNo, &sharedYes });
    }
    else if (button == &commercialYes)
    {
        select (commercialYes, { &commercialNo });
    }
    else if (button == &commercialNo)
    {
        select (commercialNo, { &commercialYes });
    }
}

juce::Rectangle<int> KVNSPLicenseFrame::getImageBounds() const
{
    // Right only after resized has placed the heading and the toggle it is measured from.
    return { commercialHeading.getX(), commercialYes.getBottom() + 8, licenseImage.getWidth(), licenseImage.getHeight() };
}

void KVNSPLicenseFrame::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabContentBackground);
    const auto area = getImageBounds();
    g.drawImageAt (licenseImage, area.getX(), area.getY());
}

void KVNSPLicenseFrame::resized()
{
    const int width = getWidth();
    if (width <= 0)
        return;

    // The text's height is capped at 50, so it cannot push the choices down without limit: a
    // calculated 64 becomes 50, the label ends at 75 and the Creative Commons toggle starts at 92.
    descriptionLabel.setBounds (0, 25, width, (int) juce::jmin<juce::int64> (descriptionLabel.calculateHeight (width), 50));
    creativeCommons.setBounds (0, descriptionLabel.getBottom() + 17, width, 19);
    personalTerms.setBounds (0, creativeCommons.getBottom() + 8, width, 19);

    const int headingHeight = (int) std::ceil (sharingHeading.getFont().getHeight());
    // Measured from the Creative Commons toggle, not from personal terms, which is never shown and
    // so takes no room. The two headings form columns at x 17 and 297.
    sharingHeading.setBounds (17, creativeCommons.getBottom() + 17, 280, headingHeight);
    commercialHeading.setBounds (sharingHeading.getRight(), sharingHeading.getY(), 280,
                                 (int) std::ceil (commercialHeading.getFont().getHeight()));

    auto fitted = [] (juce::ToggleButton& toggle, int x, int y)
    {
        // Starts with no width and takes the width of its caption, so that the next toggle can be
        // placed from getRight.
        toggle.setBounds (x, y, 0, 19);
        toggle.changeWidthToFitText();
    };

    fitted (sharedYes, sharingHeading.getX(), sharingHeading.getBottom() + 8);
    fitted (sharedNo, sharedYes.getRight() + 17, sharedYes.getY());
    fitted (commercialYes, commercialHeading.getX(), commercialHeading.getBottom() + 8);
    fitted (commercialNo, commercialYes.getRight() + 17, commercialYes.getY());

    // The share-alike caption is long: it wraps in a narrower box, one row per 280 wide.
    fitted (shareAlike, sharingHeading.getX(), sharedYes.getBottom() + 8);
    // Uses the one-line width fitted just above, so it must run before setSize changes it. The box
    // is 246 wide, which is 280 less the 34 added here: a fitted width of 246 gives one row, 247
    // gives two, and 400 gives 434 / 280 = 1.55, so two rows and a height of 38.
    const int lines = (int) std::ceil ((double) (shareAlike.getWidth() + 34) / 280.0);
    shareAlike.setSize (246, 19 * lines);
}
