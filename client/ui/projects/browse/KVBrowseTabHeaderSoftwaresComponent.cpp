/*
 * Shows the user's enabled programs as a short row of marked buttons under a clickable label and
 * opens the softwares popup. Data flows one way: a broadcast message arrives, update() reads the
 * enabled programs and the filter from the user database, and the buttons are marked or rebuilt
 * from the result. The constructor only subscribes and reads nothing, so the row stays empty until
 * an update runs. The list of programs also steers the layout: while it is empty, resized() and
 * paint() centre the label over the full height.
 */
#include "client/ui/projects/browse/KVBrowseTabHeaderSoftwaresComponent.h"

#include "client/library/ImageCacher.h"
#include "client/model/UtilsManager.h"
#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/projects/IProjectManager.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/projects/browse/KVBrowseImages.h"
#include "client/ui/projects/browse/softwares/KVSoftwareImages.h"
#include "client/ui/projects/browse/softwares/KVSoftwareItemComponent.h"
#include "client/ui/projects/browse/softwares/KVSoftwaresPopupComponent.h"

KVBrowseTabHeaderSoftwaresComponent::KVBrowseTabHeaderSoftwaresComponent (ISoftwareViewComponent::Mode viewMode)
    : mode (viewMode)
{
    mouseArea.addMouseListener (this, true);
    addAndMakeVisible (mouseArea);

    KVSoftwareImages::setShadedImages (moreButton, KVBrowseImages::moreSoftwares());
    moreButton.setSize (16, 16);
    moreButton.addListener (this);
    addChildComponent (moreButton);

    IProjectManager::GetManager()->addActionListener (this);
    ImageCacher::getInstance()->addActionListener (this);
    UtilsManager::getInstance()->addActionListener (this);
}

KVBrowseTabHeaderSoftwaresComponent::~KVBrowseTabHeaderSoftwaresComponent()
{
    // The lookups that do not create an instance matter at shutdown: a plain getInstance() could
    // bring a singleton back to life just to unsubscribe from it.
    if (auto* service = IProjectManager::GetManagerIfExists())
        service->removeActionListener (this);
    if (auto* images = ImageCacher::getInstanceWithoutCreating())
        images->removeActionListener (this);
    if (auto* utils = UtilsManager::getInstanceWithoutCreating())
        utils->removeActionListener (this);

    mouseArea.removeMouseListener (this);
    // The buttons were given a pointer to this strip, so they are deleted while it is still whole.
    clear();
    moreButton.removeListener (this);
}

juce::Array<int> KVBrowseTabHeaderSoftwaresComponent::readFilter()
{
    if (auto* connection = userDatabaseConnection())
        if (auto ids = DBWrapper (connection).getOSFilterSoft())
            return *ids;
    return {};
}

// Without a database connection the list of programs ends up empty, which hides the "more" button
// and gives the label the whole strip. Buttons are neither added nor removed here, only marked
// again, so a changed set of enabled programs needs update (true).
void KVBrowseTabHeaderSoftwaresComponent::update()
{
    programs.clear();

    juce::Array<int> enabled, filterIds;
    if (mode == enabling || mode == filter)
        if (auto* connection = userDatabaseConnection())
        {
            DBWrapper database (connection);
            if (mode == filter)
                if (auto ids = database.getOSFilterSoft())
                    filterIds = *ids;
            enabled = database.getEnabledSoft();
        }

    if (mode == filter)
    {
        // A program the software list does not know (yet) gets no button.
        for (int id : enabled)
        {
            const KVSoftware program = KVSoftware::getSoftwareById (id);
            if (program.GetId() > 0)
                programs.push_back (program);
        }

        for (auto* button : buttons)
            button->setSelected (filterIds.contains ((int) button->getSoftware().GetId()));
    }

    showMoreButtonForProgramCount();
    resized();
}

void KVBrowseTabHeaderSoftwaresComponent::update (bool rebuild)
{
    // The order matters: clear() deletes the old buttons, update() then reads the programs, and
    // the loop below makes buttons for the first eight of them. Ten programs give eight buttons
    // and a visible "more" button.
    clear();
    update();

    if (rebuild)
    {
        const auto count = juce::jmin ((size_t) maxButtons, programs.size());
        for (size_t k = 0; k < count; ++k)
        {
            auto* button = new KVSoftwareItemComponent (this, programs[k]);
            button->setSize (16, 16);
            button->setSelectable (true);
            addAndMakeVisible (button);
            buttons.add (button);
        }
        // update() did its marking while the row was still empty, so the new buttons get their
        // marks here.
        updateSoftwareButtonsUI();
    }

    showMoreButtonForProgramCount();
    resized();
    repaint();
}

void KVBrowseTabHeaderSoftwaresComponent::updateSoftwareButtonsUI()
{
    if (mode != filter)
        return;

    // An unreadable filter comes back as an empty list, which unmarks all buttons.
    const auto ids = readFilter();
    for (auto* button : buttons)
        button->setSelected (ids.contains ((int) button->getSoftware().GetId()));

    showMoreButtonForProgramCount();
}

void KVBrowseTabHeaderSoftwaresComponent::showMoreButtonForProgramCount()
{
    // One rule everywhere: the button shows when some program has no button of its own.
    moreButton.setVisible (programs.size() > (size_t) maxButtons);
}

void KVBrowseTabHeaderSoftwaresComponent::clear()
{
    programs.clear();
    buttons.clear();
    moreButton.setVisible (false);
}

void KVBrowseTabHeaderSoftwaresComponent::actionListenerCallback (const juce::String& message)
{
    // Tested before the mode, because names and icons concern the strip in any mode; the messages
    // further down matter only when enabled programs or the filter are shown.
    if (message == "SoftwaresAreLoaded" || message == "ALL_THUMBNAILS_LOADED")
    {
        update (true);
        return;
    }

    if (mode != enabling && mode != filter)
        return;

    if (message == "ProjectUpdateFinished")
        update (true);
    else if (mode == filter && message == "SoftwaresOSFilterUpdateFinished")
        update();
    else if (mode == filter && message == "SoftwaresAddedOrDeleted")
        update (true);
}

void KVBrowseTabHeaderSoftwaresComponent::buttonClicked (juce::Button* button)
{
    if (button == &moreButton)
        KVSoftwaresPopupComponent::launch (mode, *this, KVSoftwaresPopupComponent::morePopupWidth,
                                           KVSoftwaresPopupComponent::morePopupHeight);
}

void KVBrowseTabHeaderSoftwaresComponent::mouseUp (const juce::MouseEvent& e)
{
    // The strip also receives its own mouse events through this method. Only those of the label
    // area, or of a child inside it, open the popup, so a click on the empty space beside the
    // buttons does nothing.
    if (e.eventComponent == &mouseArea || mouseArea.isParentOf (e.eventComponent))
        KVSoftwaresPopupComponent::launch (mode, *this, KVSoftwaresPopupComponent::labelPopupWidth,
                                           KVSoftwaresPopupComponent::labelPopupHeight);
}

int KVBrowseTabHeaderSoftwaresComponent::boldFontHeight() const
{
    return (int) KVBrowseImages::appFont().boldened().getHeight();
}

void KVBrowseTabHeaderSoftwaresComponent::resized()
{
    const int w = getWidth(), h = getHeight(), f = boldFontHeight();
    int rowY = 0;

    if (! programs.empty())
    {
        // paint() repeats this formula for the text, so change both together or the clickable area
        // leaves the label. With a height of 50 and a font height of 15 the label starts at 7 and
        // the buttons at 28.
        const int labelY = (int) (h * 0.5 - f - 3);
        mouseArea.setBounds (0, labelY, w, f);
        rowY = labelY + f + 6;
    }
    else
    {
        mouseArea.setBounds (getLocalBounds());
    }

    // Buttons 16 wide with gaps of 4 start at 0, 20, 40 and so on; after eight of them the "more"
    // button sits at 160. It is placed even while hidden.
    int x = 0;
    for (auto* button : buttons)
    {
        button->setTopLeftPosition (x, rowY);
        x = button->getRight() + 4;
    }
    moreButton.setTopLeftPosition (x, rowY);
}

void KVBrowseTabHeaderSoftwaresComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight(), f = boldFontHeight();
    const auto font = KVBrowseImages::appFont().boldened();

    g.setColour (juce::Colours::white);
    g.drawVerticalLine (w - 1, 0.0f, (float) (h - 1));

    const juce::String text ("Software");
    const int textWidth = font.getStringWidth (text);
    const int textY = ! programs.empty() ? (int) (h * 0.5 - f - 3) : (int) ((h - f) * 0.5);
    g.setFont (font);
    g.setColour (KVAppColours::StdTextColour);
    g.drawText (text, 0, textY, textWidth, f, juce::Justification::centredLeft, false);

    const auto arrow = KVBrowseImages::boxDownArrow().rescaled (10, 7, juce::Graphics::mediumResamplingQuality);
    // Half the arrow's width, 5 pixels, separates it from the text; vertically it is centred on
    // the text line.
    g.drawImageAt (arrow, textWidth + arrow.getWidth() / 2, textY + (f - arrow.getHeight()) / 2);
}
