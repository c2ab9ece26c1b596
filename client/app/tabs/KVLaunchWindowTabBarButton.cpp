/*
 * Draws one entry of the tab column and turns clicks, drag questions and file drops on it into
 * calls on its delegate. The button stores no position of its own: it asks the bar for its index
 * whenever one is needed, so swaps and deletions require no update here. On a click the delegate
 * is told first and the bar's active index moves next; painting then reads that index back to
 * choose the selected colours. The bar pointer is used without a check and must stay valid while
 * the button is in use, whereas a null delegate is allowed.
 */
#include "client/app/tabs/KVLaunchWindowTabBarButton.h"

#include "client/app/tabs/KVLWTabButtonsBar.h"
#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/ui/kit/KVAppColours.h"

KVLaunchWindowTabBarButton::KVLaunchWindowTabBarButton (const juce::String& text, KVLWTabButtonsBar& owner,
                                                        const juce::Image& picture,
                                                        KVLaunchWindowTabContentComponent* answeringContent)
    : juce::Button (text), image (picture), bar (&owner), delegate (answeringContent)
{
    setButtonText (text);
}

KVLaunchWindowTabBarButton::~KVLaunchWindowTabBarButton() = default;

long KVLaunchWindowTabBarButton::indexInBar() const
{
    return bar->indexOfButton (this);
}

void KVLaunchWindowTabBarButton::setButtonType (long type)
{
    buttonType = type;
    repaint();
}

void KVLaunchWindowTabBarButton::setNumEvents (unsigned long count)
{
    numEvents = count;
    repaint();
}

// Without a delegate the active index is left alone here. The listeners still receive the click,
// and for a tab button the panel then moves the index through setActiveTab.
void KVLaunchWindowTabBarButton::clicked (const juce::ModifierKeys&)
{
    // The delegate hears of the click before the button's listeners do.
    if (delegate == nullptr)
        return;

    // Read once before the delegate runs, so both calls below use the same number even if the
    // delegate rearranges the bar.
    const auto index = indexInBar();
    delegate->sideButtonClicked (index);
    bar->setActiveTabButtonIndex ((unsigned long) index);
}

bool KVLaunchWindowTabBarButton::sayDelegateToRemoveSelfFromList()
{
    // A button without a delegate answers false and so stays in its bar.
    return delegate != nullptr && delegate->sideButtonRemoved (indexInBar());
}

bool KVLaunchWindowTabBarButton::sayDelegateToSwap (long first, long second)
{
    return delegate != nullptr && delegate->swap (first, second);
}

void KVLaunchWindowTabBarButton::setCurrentDragDropTarget (bool on)
{
    dropTarget = on;
    repaint();

    if (! on)
        return;

    // Switching on clears the mark on the other buttons, so one target at most is lit; switching
    // off touches this button alone.
    for (int i = 0; i < bar->getNumOfButtons(); ++i)
    {
        auto* other = bar->buttonByIndex ((unsigned long) i);
        if (other != nullptr && other != this)
        {
            other->dropTarget = false;
            other->repaint();
        }
    }
}

bool KVLaunchWindowTabBarButton::isInterestedInFileDrag (const juce::StringArray&)
{
    return delegate != nullptr;
}

void KVLaunchWindowTabBarButton::fileDragEnter (const juce::StringArray&, int, int)
{
    dropTarget = true;
    repaint();
}

void KVLaunchWindowTabBarButton::fileDragExit (const juce::StringArray&)
{
    dropTarget = false;
    repaint();
}

void KVLaunchWindowTabBarButton::filesDropped (const juce::StringArray& files, int, int)
{
    // The highlight stays until the drag state changes again, as while the drag hovered.
    if (delegate != nullptr)
        delegate->filesDroppedOnButton (indexInBar(), files);
}

void KVLaunchWindowTabBarButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    auto background = juce::Colours::transparentBlack;
    auto textColour = KVAppColours::TabBarButtonTextColour;

    // The back button's index is -1: it looks selected while its bar has no active button.
    const auto index = indexInBar();
    if (isMouseOver || isButtonDown || (unsigned long) index == bar->getActiveTabButtonIndex() || dropTarget)
    {
        background = KVAppColours::TabBarButtonSelectedBackground.withAlpha (0.95f);
        textColour = KVAppColours::TabBarButtonSelectedTextColour;
    }

    g.fillAll (background);

    const int width = getWidth();
    const int height = getHeight();
    int x = 10;
    if (image.isValid())
    {
        g.drawImage (image, juce::Rectangle<float> (10.0f, 10.0f, (float) (height - 20), (float) (height - 20)));
        // The picture is a square from 10 to height - 10, so text starting at x = height keeps a
        // gap of 10. At height 40 the picture is 20 wide and the text starts at 40.
        x = height;
    }

    const int margin = numEvents != 0 ? 23 : 8;
    g.setColour (buttonType == ButtonBack ? KVAppColours::TabBarBackButtonTextColour : textColour);
    g.drawFittedText (getButtonText(), x, 0, width - x - margin, height, juce::Justification::centredLeft, 1);

    if (numEvents == 0)
        return;

    // The badge is a circle 19 across, centred vertically and ending 8 short of the right edge: at
    // width 190 it spans 163 to 182.
    const int top = (height - 19) / 2;
    g.setColour (juce::Colour ((juce::uint8) 213, (juce::uint8) 89, (juce::uint8) 116));
    g.fillEllipse ((float) (width - 27), (float) top, 19.0f, 19.0f);
    g.setColour (juce::Colours::white);
    g.drawFittedText (juce::String ((juce::uint64) numEvents), width - 26, top + 1, 17, 17, juce::Justification::centred, 1);
}
