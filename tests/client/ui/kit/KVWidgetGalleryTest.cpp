// Every widget of the kit in one window, in its main states: a screenshot for review
// ("KVWidgetGallery.png" in the build folder's screenshots) and checks of the palette at a
// few points of the painted window.

#include "client/model/records/KVUser.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/KVButtonedProgressBar.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/kit/KVTipContentComponent.h"
#include "client/ui/kit/KVTipPinComponent.h"
#include "client/ui/kit/KVTipsManager.h"
#include "client/ui/kit/KVViewForEmptyScreenComponent.h"
#include "client/ui/kit/buttons/IconButton.h"
#include "client/ui/kit/buttons/KVIconedTextButton.h"
#include "client/ui/kit/buttons/KVImageButtonsGroup.h"
#include "client/ui/kit/buttons/KVTextIconButton.h"
#include "client/ui/kit/charts/KVChartPie.h"
#include "client/ui/kit/containers/BobblePopupMenu.h"
#include "client/ui/kit/containers/KVMultilinedLabel.h"
#include "client/ui/kit/player/KVPlayerTrackBar.h"
#include "client/ui/kit/player/KVVolumeBar.h"
#include "client/ui/kit/skins/CustomLookAndFeel.h"
#include "client/ui/kit/skins/KVBackButtonLookAndFeel.h"
#include "client/ui/kit/skins/KVBarsNotificationsLookAndFeel.h"
#include "client/ui/kit/skins/KVEditorLookAndFeels.h"
#include "client/ui/kit/skins/KVHeaderBarLookAndFeel.h"
#include "client/ui/kit/skins/KVSoundLibLookAndFeels.h"
#include "client/ui/kit/skins/KVTabsLookAndFeel.h"
#include "client/ui/kit/tags/KVTagsTextEditor.h"
#include "support/client/KitPixels.h"
#include "support/Screenshots.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVWidgetGalleryTestFile
{

using kvtest::colourNear;

namespace
{
    /** The gallery window: each widget at a fixed place, each skin owned here. */
    struct Gallery : public juce::Component
    {
        // The members below are fully built when this body runs, so skins, widgets and the tip can
        // be used here in any order. The first test samples pixels relative to each widget's top
        // left corner, so a changed size or an overlapping neighbour can put a sampled point on
        // the wrong part.
        Gallery()
        {
            // Widgets placed without a skin have no look and feel of their own and find this one
            // by walking up to their parent.
            setLookAndFeel (&root);

            place (tabButton, { 10, 10, 90, 26 }, &tabs);
            tabButton.setButtonText ("Messages");
            place (tabButtonOn, { 100, 10, 90, 26 }, &tabs);
            tabButtonOn.setButtonText ("Contacts");
            // Set without a notification, so no click handling runs. This button shares skin and
            // size with its neighbour, and the test samples both at the same point to tell the two
            // states apart.
            tabButtonOn.setToggleState (true, juce::dontSendNotification);

            place (backButton, { 200, 10, 160, 33 }, KVBackButtonLookAndFeel::getInstance());
            place (headerButton, { 370, 10, 110, 26 }, &header);
            headerButton.setButtonText ("Upgrade");
            // A side of 46 puts the centre at (23, 23), where the test expects the header's
            // background inside the ring. The colours set on the component itself win over the
            // skin's in findColour().
            place (headerRing, { 490, 4, 46, 46 }, &header);
            headerRing.setColour (juce::ProgressBar::backgroundColourId, juce::Colour (178, 178, 178));
            headerRing.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (255, 165, 0));
            place (statusBar, { 550, 10, 200, 20 }, &status);
            statusBar.setColour (juce::ProgressBar::backgroundColourId, juce::Colours::white);
            place (pull, { 760, 10, 90, 24 });

            place (mainButton, { 10, 60, 110, 26 });
            mainButton.setButtonText ("Okay");
            mainButton.setColour (juce::TextButton::buttonColourId, KVAppColours::ButtonMainBackgroundColour);
            place (stdButton, { 130, 60, 110, 26 });
            stdButton.setButtonText ("Cancel");
            place (chip, { 250, 60, 130, 30 });
            chip.setColour (juce::TextButton::buttonColourId, KVAppColours::blueButtonBackgroundColour);
            chip.setColour (IconButton::squareColourId, KVAppColours::HeaderBarUserAvaBackground);
            place (iconedText, { 390, 60, 120, 30 });
            iconedText.setColour (juce::TextButton::buttonColourId, KVAppColours::ButtonStdBackgroundColour);
            place (textIcon, { 520, 56, 120, 40 });
            textIcon.setTextColour (KVAppColours::StdTextColour);
            place (group, { 650, 60, 100, 30 });
            group.addButton ("accept", 20, 20, KVBuiltInImagesForGallery::tick());
            group.addButton ("decline", 20, 20, KVBuiltInImagesForGallery::cross());
            group.changeSizeAndBtnsPos (KVImageButtonsGroup::Row);
            place (fade, { 760, 60, 60, 30 });
            place (filled, { 870, 110, 30, 30 });

            place (field, { 10, 110, 180, 26 }, &soundLib);
            field.setText ("Search sounds");
            place (tagsField, { 200, 110, 180, 26 }, &tagsEdit);
            tagsField.setText ("drums, loops");
            place (combo, { 390, 110, 150, 26 }, &soundLib);
            // Item IDs start at 1 because juce::ComboBox keeps 0 for "nothing selected".
            combo.addItem ("All styles", 1);
            combo.setSelectedId (1);
            place (tickOff, { 550, 110, 20, 20 }, &checks);
            place (tickOn, { 580, 110, 20, 20 }, &checks);
            tickOn.setToggleState (true, juce::dontSendNotification);
            place (darkToggle, { 610, 110, 20, 20 }, &dark);
            darkToggle.setToggleState (true, juce::dontSendNotification);
            place (tagButton, { 640, 110, 90, 26 }, &tagsPanel);
            tagButton.setButtonText ("House");
            tagButton.setColour (juce::TextButton::buttonOnColourId, KVAppColours::TagsPanelButtonBackgroundOnColour);
            tagButton.setColour (juce::TextButton::textColourOffId, KVAppColours::TagsPanelButtonTextColour);

            place (darkTabs, { 10, 150, 63, 260 }, &dark);
            // The index -1 appends, so the tabs get the indexes 0, 1 and 2 in the order written
            // here.
            darkTabs.addTab ("Home", juce::Colours::black, -1);
            darkTabs.addTab ("Media Library", juce::Colours::black, -1);
            darkTabs.addTab ("Settings", juce::Colours::black, -1);
            darkTabs.setCurrentTabIndex (0);

            place (placeholder, { 90, 150, 300, 260 });
            placeholder.setText ("No projects yet");
            placeholder.setButtonText ("Create project");
            place (loading, { 400, 150, 200, 130 });
            loading.setText ("Loading...");
            loading.setButtonVisible (false);
            loading.setAnimationVisible (true);

            place (chart, { 610, 150, 170, 220 });
            // The three used shares are 1000, 1500 and 500, which makes 3000 against 4000
            // available. The numbers are JSON strings. A slip in this text would not stop the
            // build: JSON::parse returns an empty var for malformed input, and the chart would get
            // a user without data.
            chart.fill (KVUser (juce::JSON::parse ("{\"id\": 1, \"storage\": {\"available\": {\"storage\": \"4000\"}, "
                                                   "\"used\": {\"storage\": {\"media_library\": \"1000\", \"projects\": \"1500\", "
                                                   "\"uploads\": \"500\"}}}}")));

            place (tall, { 10, 420, 300, 90 });
            tall.goToPlay ("Kick 01.wav");
            tall.progressChanged (7.0, 42.0, 0.6);
            tall.played();
            place (compact, { 320, 420, 460, 50 });
            compact.goToPlay ("Loop 120 bpm.wav");
            compact.progressChanged (65.0, 600.0, 0.3);
            // The orientation is set before place(), whose setBounds() triggers the first layout
            // for a shape of 24 by 146.
            volume.setVertical (true);
            place (volume, { 790, 380, 24, 146 });
            volume.setVolume (15.0, juce::dontSendNotification);
            place (seek, { 320, 480, 300, 20 });
            seek.setProgress (30.0, 60.0);

            place (genres, { 10, 540, 300, 31 });
            // The comma given to the constructor separates the tags, so "Hard rock" with its space
            // stays one tag and the text yields the three chips the test counts.
            genres.setTotalStrings ({ "Rock", "Hard rock", "Pop" });
            genres.setText ("Rock,Hard rock,Pop");

            place (share, { 330, 540, 110, 62 });
            share.addItem ("Everyone", "everyone_share_menu_item");
            share.addItem ("Contacts", "contacts_share_menu_item");
            // The buttons exist only after the addItem() calls and are reached by the order of
            // those calls. They are positioned by hand, at y = 2 and y = 30 in a menu 62 high.
            share.getButtons()[0]->setTopLeftPosition (4, 2);
            share.getButtons()[1]->setTopLeftPosition (4, 30);

            place (paragraphs, { 460, 540, 300, 130 });
            paragraphs.setBreaksTextOnParagraphs (true, true);
            paragraphs.setText (tip.getDescription(), KVAppColours::StdTextColour);

            place (pin, { 780, 540, 40, 40 });
            place (tipContent, { 980, 10, 300, 270 });
            // Called after place(), when the content already has its width of 300 to work with.
            tipContent.updateHeight();

            // The size has to cover the widgets, or the snapshot cuts them off: the tip content
            // reaches x = 980 + 300 = 1280, and the paragraphs reach y = 540 + 130 = 670.
            setSize (1290, 690);
            // The content gets its size before the popup is built around it.
            popupContent.setSize (120, 40);
            popup = std::make_unique<KVPopupDialog> (popupContent, juce::Rectangle<int> (880, 10, 60, 20), this);
        }

        // Takes the window apart in a fixed order: the popup goes while its content and its parent
        // window still exist, then the children let go of their skins, and the window itself comes
        // last. JUCE asserts when a LookAndFeel is deleted while a component still refers to it.
        ~Gallery() override
        {
            popup.reset();
            for (auto* c : getChildren())
                c->setLookAndFeel (nullptr);
            // Needed whatever the order of the members: the Component base outlives them, so
            // without this line the window would still refer to root while root is being
            // destroyed.
            setLookAndFeel (nullptr);
        }

        void paint (juce::Graphics& g) override { g.fillAll (KVAppColours::TabContentBackground); }

        // Adds a widget without taking ownership of it or of its skin. The skin is set before the
        // bounds, so the resized() call that setBounds() causes already sees it. With a null look
        // the widget is left to inherit root from the window.
        void place (juce::Component& c, juce::Rectangle<int> bounds, juce::LookAndFeel* look = nullptr)
        {
            if (look != nullptr)
                c.setLookAndFeel (look);
            addAndMakeVisible (c);
            c.setBounds (bounds);
        }

        struct KVBuiltInImagesForGallery
        {
            static juce::Image tick()  { return mark (juce::Colours::green); }
            static juce::Image cross() { return mark (juce::Colours::red); }
            // Draws a disc of 14 pixels with a margin of 3 on each side of a 20 by 20 image, the
            // size the group's buttons are given. The image starts out cleared, so its corners
            // stay transparent.
            static juce::Image mark (juce::Colour colour)
            {
                juce::Image image (juce::Image::ARGB, 20, 20, true);
                juce::Graphics g (image);
                g.setColour (colour);
                g.fillEllipse (3.0f, 3.0f, 14.0f, 14.0f);
                return image;
            }
        };

        // The skins are declared above the widgets and so are destroyed after them. Keep new skins
        // in this block.
        KVAppLookAndFeel root;
        KVTabsLookAndFeel tabs;
        KVHeaderBarLookAndFeel header;
        KVBarsNotificationsLookAndFeel status;
        KVSoundLibLookAndFeel soundLib;
        KVTagsTextEditLookAndFeel tagsEdit;
        KVCheckBoxLookAndFeel checks;
        KVTagsPanelLookAndFeel tagsPanel { false };
        CustomLookAndFeel dark;

        juce::TextButton tabButton, tabButtonOn, backButton { "backButton" }, headerButton, mainButton, stdButton, tagButton;
        // juce::ProgressBar keeps a reference to its value instead of a copy, so these two must be
        // declared before the bars and live at least as long.
        double ringValue = 0.3, statusValue = 0.5;
        juce::ProgressBar headerRing { ringValue }, statusBar { statusValue };
        KVIconedTextButton pull { {}, "Pull", KVAppColours::PushPullButtonBackgroundColour };
        IconButton chip { nullptr };
        IconedTextButton iconedText { "Back to list", {} };
        KVTextIconButton textIcon { "registerProjectTextIconButton", {}, "Register project", true };
        KVImageButtonsGroup group;
        KVGradientComponent fade;
        KVFilledComponent filled { KVAppColours::LocalFileTextColour };
        juce::TextEditor field, tagsField;
        juce::ComboBox combo;
        juce::ToggleButton tickOff, tickOn, darkToggle;
        juce::TabbedButtonBar darkTabs { juce::TabbedButtonBar::TabsAtLeft };
        KVViewForEmptyScreenComponent placeholder, loading;
        KVChartPie chart;
        KVPlayerTrackBar tall { true }, compact { false };
        KVVolumeBar volume;
        KVButtonedProgressBar seek { 100.0, 1 };
        juce::Component popupContent;
        // Declared after popupContent, so the popup would be destroyed first even without the
        // explicit reset. It is created in the constructor body because the content needs a size
        // by then.
        std::unique_ptr<KVPopupDialog> popup;
        KVTagsTextEditor genres { "genresTagsTextEditor", false, false, "," };
        // The window is passed on while it is still being built: its Component base is complete,
        // but the members declared further down are not.
        BobblePopupMenu share { "share_button_bobble_popup_menu", this };
        KVMultilinedLabel paragraphs;
        KVTip tip { KVTip::TabType (1), 2, "Files table: name", "Project files",
                    "-  In this table you can see all the projects found by the app; \r\n"
                    "- Double clicking will open the files in the corresponding application.", false };
        KVTipPinComponent pin { *KVTipsManager::getInstance() };
        // Built from tip, which therefore has to stay declared above it.
        KVTipContentComponent tipContent { *KVTipsManager::getInstance(), tip };
    };
}

TEST (KVWidgetGallery, EveryWidgetInOneWindowInThePalettesColours)
{
    Gallery gallery;
    gallery.chip.setButtonText ("mia");
    gallery.addToDesktop (0);
    gallery.setVisible (true);

    const auto file = kvtest::writeScreenshot (gallery, "KVWidgetGallery");
    EXPECT_TRUE (file.existsAsFile());

    // At a scale of 1.0 one image pixel is one component unit, so widget coordinates can be used
    // directly as pixel positions.
    const auto image = gallery.createComponentSnapshot (gallery.getLocalBounds(), true, 1.0f);
    // Adds the widget's position in its parent, which is right only for direct children of the
    // window. For tabButton at (10, 10) the point (10, 13) becomes pixel (20, 23).
    auto at = [&] (juce::Component& c, int x, int y) { return image.getPixelAt (c.getX() + x, c.getY() + y); };

    EXPECT_TRUE (colourNear (at (gallery.tabButton, 10, 13), KVAppColours::ChatButtonBackgroundColour, 1));
    EXPECT_TRUE (colourNear (at (gallery.tabButtonOn, 10, 13), KVAppColours::ChatButtonSelectedBackgroundColour, 1));
    EXPECT_TRUE (colourNear (at (gallery.mainButton, 6, 13), KVAppColours::ButtonMainBackgroundColour, 16));
    EXPECT_TRUE (colourNear (at (gallery.stdButton, 6, 13), KVAppColours::ButtonStdBackgroundColour, 16));
    EXPECT_TRUE (colourNear (at (gallery.field, 170, 13), KVAppColours::TextEditorBackgroundColour, 1));
    EXPECT_TRUE (colourNear (at (gallery.placeholder, 5, 5), KVAppColours::ViewForEmptyScreenContentBackground, 1));
    EXPECT_TRUE (colourNear (at (gallery.tall, 2, 2), KVPlayerTrackBar::GRAY_COLOUR, 1));
    EXPECT_TRUE (colourNear (at (gallery.headerRing, 23, 23), KVAppColours::HeaderBarBackgroundColour, 3));
    // The value is 0.5 of a width of 200, so the fill ends near x = 100 and x = 50 lies inside it.
    // The gallery sets just the background colour on this bar, not the colour of the fill.
    EXPECT_TRUE (colourNear (at (gallery.statusBar, 50, 18), juce::Colour (67, 184, 227), 2));
    EXPECT_TRUE (colourNear (at (gallery.filled, 15, 15), KVAppColours::LocalFileTextColour, 1));
    // The gallery does not choose the popup's size, so the centre is worked out from the size it
    // ended up with. Its content is a bare Component that paints nothing over the background.
    EXPECT_TRUE (colourNear (at (*gallery.popup, gallery.popup->getWidth() / 2, gallery.popup->getHeight() / 2),
                             juce::Colour (77, 77, 77), 10));
    EXPECT_TRUE (colourNear (at (gallery.seek, 10, 8), KVAppColours::ProgressBarTrackProgressedColour, 4));

    // A fatal check, because the lines below use chip 0 without testing it.
    ASSERT_EQ (gallery.genres.getChips().getNumChips(), 3);
    auto* chip = gallery.genres.getChips().getChip (0);
    // The chip is nested deeper than the window's direct children, so at() would give the wrong
    // pixel. getLocalPoint() converts through all the parents in between.
    const auto chipAt = gallery.getLocalPoint (chip, juce::Point<int> (3, 3));
    EXPECT_TRUE (colourNear (image.getPixelAt (chipAt.x, chipAt.y), KVAppColours::TagsTextEditorObjectBackgroundColour, 3));
    EXPECT_TRUE (colourNear (at (gallery.share, 100, 20), juce::Colour (0xFF222222), 40));
    EXPECT_TRUE (colourNear (at (gallery.tipContent, 5, 5), juce::Colours::white, 1));
    EXPECT_TRUE (colourNear (at (gallery.pin, 20, 20), juce::Colour (0, 125, 168), 30));
}

TEST (KVWidgetGallery, WidgetsWithoutDataOrSizePaintWithoutFault)
{
    Gallery gallery;
    // setSize() calls resized() at once, so the layout code of the widgets runs here with no width
    // and no height.
    for (auto* child : gallery.getChildren())
        child->setSize (0, 0);
    gallery.createComponentSnapshot ({ 0, 0, 10, 10 }, true, 1.0f);

    // Going from 0 to 1 is a new size, so the layouts run again, now with a size from which a
    // margin of a few pixels would leave a negative rest.
    for (auto* child : gallery.getChildren())
        child->setSize (1, 1);
    gallery.createComponentSnapshot ({ 0, 0, 10, 10 }, true, 1.0f);
    // No value is compared: the test passes by getting this far.
    SUCCEED();
}

} // namespace KVWidgetGalleryTestFile
