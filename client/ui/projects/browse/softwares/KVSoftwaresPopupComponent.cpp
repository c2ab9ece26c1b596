/*
 * Shows the enabled programs of the user database as a scrollable strip of items and rebuilds the
 * whole strip on each update(). A rebuild empties the container, adds an item for each enabled
 * program that the software list knows, and then sizes everything in resized(). If the software
 * list is not loaded yet, the popup registers for the loader's message and builds once more when
 * it arrives.
 */
#include "client/ui/projects/browse/softwares/KVSoftwaresPopupComponent.h"

#include "client/model/IUtilsManager.h"
#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVSoftware.h"
#include "client/ui/projects/browse/softwares/KVSoftwareItemComponent.h"

KVSoftwaresPopupComponent::KVSoftwaresPopupComponent (ISoftwareViewComponent::Mode m) : mode (m)
{
    if (mode == enabling)
        container.showAddSoftwareButton();
    viewport.setViewedComponent (&container, false);
    viewport.setScrollBarsShown (false, true);
    addAndMakeVisible (viewport);
    update();
}

KVSoftwaresPopupComponent::~KVSoftwaresPopupComponent()
{
    // The flag is true exactly while this popup is registered, so a popup that is not waiting has
    // nothing to undo.
    if (waitingForSoftwares)
        if (auto* utils = IUtilsManager::getManager())
            utils->removeActionListener (this);
    // The viewport got the container without ownership; it is detached here and the container is
    // destroyed as a member.
    viewport.setViewedComponent (nullptr, false);
}

juce::CallOutBox& KVSoftwaresPopupComponent::launch (ISoftwareViewComponent::Mode mode, juce::Component& pointAt, int width, int height)
{
    auto popup = std::make_unique<KVSoftwaresPopupComponent> (mode);
    popup->setSize (width, height);

    auto* window = pointAt.getTopLevelComponent();
    // A call-out box with a parent takes the area in the parent's coordinates, one without a
    // parent takes it in screen coordinates.
    const auto area = window != nullptr && window != &pointAt ? window->getLocalArea (&pointAt, pointAt.getLocalBounds())
                                                              : pointAt.getScreenBounds();
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (popup), area, window != &pointAt ? window : nullptr);
    box.setArrowSize (10.0f);
    return box;
}

void KVSoftwaresPopupComponent::update()
{
    if (mode == filter)
        container.clear (false);
    else if (mode == enabling)
        container.clear (true);
    else
        return;

    // Built at once from what the software list holds; a list still loading is picked up
    // when its loader announces the end, without a wait on the message thread.
    if (! softwares_loaded.load (std::memory_order_acquire) && ! waitingForSoftwares)
        if (auto* utils = IUtilsManager::getManager())
        {
            utils->addActionListener (this);
            waitingForSoftwares = true;
        }

    if (auto* connection = userDatabaseConnection())
    {
        DBWrapper database (connection);
        juce::Array<int> selection;
        if (mode == filter)
            if (auto ids = database.getOSFilterSoft())
                selection = *ids;

        for (const auto id : database.getEnabledSoft())
        {
            const auto program = KVSoftware::getSoftwareById (id);
            if (program.GetId() > 0)
                container.addSoftware (program, selection.contains (id));
        }
    }

    resized();
}

void KVSoftwaresPopupComponent::actionListenerCallback (const juce::String& message)
{
    if (message != "SoftwaresAreLoaded" || ! waitingForSoftwares)
        return;

    // Cleared before update(), which registers again if the list still does not count as loaded.
    waitingForSoftwares = false;
    if (auto* utils = IUtilsManager::getManager())
        utils->removeActionListener (this);
    update();
}

void KVSoftwaresPopupComponent::resized()
{
    container.fitToHeight (38);
    container.setTopLeftPosition (0, 0);
    const int scrollBar = viewport.getScrollBarThickness();

    if (mode == filter)
    {
        const int height = container.getHeight() + scrollBar;
        viewport.setBounds (10, (getHeight() - height) / 2, container.getWidth(), height);
        // A changed size calls resized() again; that pass computes the same size, so the recursion
        // ends there, with the viewport at y = 0. Three items make the container 8 * 20 = 160 wide
        // and the popup 180.
        setSize (container.getWidth() + 20, viewport.getHeight());
        return;
    }

    const int height = container.getHeight() + scrollBar;
    viewport.setBounds (10, (getHeight() - height) / 2, juce::jmax (0, getWidth() - 30), height);
}
