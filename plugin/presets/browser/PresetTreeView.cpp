/*
 * Builds the list's rows from the catalogue and keeps the items under the hidden root in step with
 * filesToShow. SetDataAndReload() stores the panel's choices; reload() then fetches the
 * candidates, filters them and makes one item per record. The rows stay in the catalogue's order
 * until a sort method is called, which moves the existing items. Row components are made only when
 * the tree asks for them, so an item may have none.
 */
#include "plugin/presets/browser/PresetTreeView.h"

#include "plugin/presets/browser/PresetComponent.h"
#include "plugin/presets/browser/PresetList.h"

#include <map>

//==============================================================================
CPresetTreeView::CPresetTreeViewItem::CPresetTreeViewItem (PresetsTracker::Record r, PresetList* list,
                                                           PresetsTracker::TypeOfContent kind)
    : record (std::move (r)), panel (list), content (kind)
{
}

std::unique_ptr<juce::Component> CPresetTreeView::CPresetTreeViewItem::createItemComponent()
{
    // The panel as the tree knows it now: the tree notices when the panel has gone.
    auto* tree = dynamic_cast<CPresetTreeView*> (getOwnerView());
    auto* list = tree != nullptr ? tree->getPresetList() : nullptr;

    // The item's extended flag is handed on, so a component built anew for the same item comes
    // back in the state the old one had.
    auto component = std::make_unique<PresetComponent> (record, list, content, tree, extended, this);
    // The tree owns the component and may delete it while the item lives on, for instance once the
    // row is scrolled out of view. The safe pointer then reads null until the next one is built.
    row = component.get();
    return component;
}

void CPresetTreeView::CPresetTreeViewItem::SetExtendedMode (bool shouldBeExtended)
{
    if (extended == shouldBeExtended)
        return;

    extended = shouldBeExtended;
    // getItemHeight() depends on the flag just set, so the tree has to measure its items again;
    // the panel is laid out after that.
    treeHasChanged();

    if (auto* tree = dynamic_cast<CPresetTreeView*> (getOwnerView()))
        if (auto* list = tree->getPresetList())
            list->resized();
}

PresetComponent* CPresetTreeView::CPresetTreeViewItem::getRow() const noexcept
{
    return row.getComponent();
}

//==============================================================================
CPresetTreeView::CPresetTreeView()
{
    setRootItemVisible (false);
    setOpenCloseButtonsVisible (false);
    setDefaultOpenness (true);
    rootItem();
}

CPresetTreeView::~CPresetTreeView()
{
    // The rows go with the viewport's components, the items with the root.
    deleteRootItem();
}

juce::TreeViewItem& CPresetTreeView::rootItem()
{
    // The root is the tree's own (the framework's deleteRootItem may delete it).
    if (getRootItem() == nullptr)
    {
        // JUCE's setRootItem() takes no ownership, which is why the destructor has to delete the
        // root.
        setRootItem (new CPresetTreeViewItemRoot());
        // The rows hang below this hidden item and show only while it is open.
        getRootItem()->setOpen (true);
    }
    return *getRootItem();
}

PresetList* CPresetTreeView::getPresetList() const noexcept
{
    return panel.getComponent();
}

void CPresetTreeView::SetDataAndReload (PresetList* list, PresetsTracker::PresetOwnership newMode,
                                        PresetsTracker::TypeOfContent newContent,
                                        const juce::PluginDescription* newDescription, SearchModel::Ptr newModel)
{
    panel = list;
    mode = newMode;
    content = newContent;
    // Only the pointer is kept, and each later reload() reads it again, so the description must
    // stay alive until another one is set here.
    description = newDescription;
    model = std::move (newModel);
    reload();
}

void CPresetTreeView::reload()
{
    PresetsTracker::Records candidates;
    auto* tracker = PresetsTracker::getInstance();

    // Without a tracker the candidates stay empty, and the steps below still run and clear the old
    // rows.
    if (tracker != nullptr)
    {
        // Plug-in and channel presets are asked for with a yes or no for the own mode, so the
        // other modes make the same request; kits and instruments pass the mode itself.
        switch (content)
        {
            case PresetsTracker::pluginPresets:
                if (description != nullptr)
                    candidates = tracker->accessPresets (mode == PresetsTracker::own, description->name);
                break;
            case PresetsTracker::kits:           candidates = tracker->accessKitsPresets (mode); break;
            case PresetsTracker::instruments:    candidates = tracker->accessInstruments (mode); break;
            case PresetsTracker::channelPresets: candidates = tracker->accessChannelPresets (mode == PresetsTracker::own); break;
            default: break;
        }
    }

    // The panel gets the candidates before the filter, so its used sub-banks do not shrink with
    // the current search or tag choice.
    if (auto* list = getPresetList())
        list->updateUsedSubBank (candidates);

    filesToShow = SearchModel::filter (candidates, model.get());

    auto& root = rootItem();
    // This deletes the old items, so pointers from getRowItem() must not be kept across a reload.
    root.clearSubItems();
    for (const auto& record : filesToShow)
        root.addSubItem (new CPresetTreeViewItem (record, getPresetList(), content));

    // Unlike the sub-banks, the used tags are taken from the records that passed the filter.
    if (auto* list = getPresetList())
        list->updateUsedTag (filesToShow);
}

int CPresetTreeView::getNumRows() const
{
    auto* root = getRootItem();
    return root != nullptr ? root->getNumSubItems() : 0;
}

CPresetTreeView::CPresetTreeViewItem* CPresetTreeView::getRowItem (int index) const
{
    // An index out of range gives null, as JUCE's getSubItem() does.
    auto* root = getRootItem();
    return root != nullptr ? dynamic_cast<CPresetTreeViewItem*> (root->getSubItem (index)) : nullptr;
}

void CPresetTreeView::sortByName()      { sortWith (SearchModel::byName); }
void CPresetTreeView::sortByRating()    { sortWith (SearchModel::byRating); }
void CPresetTreeView::sortBySize()      { sortWith (SearchModel::bySize); }
void CPresetTreeView::sortByDate()      { sortWith (SearchModel::byDate); }

void CPresetTreeView::sortWith (int order)
{
    // The records are sorted with the model's comparators; the items (and the rows they show)
    // then take the records' new order, so no row is rebuilt by a sort.
    auto& root = rootItem();
    PresetsTracker::Records shown;
    for (int i = 0; i < root.getNumSubItems(); ++i)
        if (auto* item = getRowItem (i))
            shown.push_back (item->getRecord());

    SearchModel::sort (shown, order);

    struct ByPosition
    {
        // Maps each record to its place after the sort: if B, A becomes A, B, then A has 0 and B
        // has 1. The items are compared by these numbers alone.
        std::map<const PresetFile*, int> position;

        int at (juce::TreeViewItem* item) const
        {
            auto* row = dynamic_cast<CPresetTreeViewItem*> (item);
            const auto found = row != nullptr ? position.find (row->getRecord().get()) : position.end();
            // An item without a known record gets the largest int and so goes to the end.
            return found != position.end() ? found->second : std::numeric_limits<int>::max();
        }

        int compareElements (juce::TreeViewItem* a, juce::TreeViewItem* b) const
        {
            const auto pa = at (a), pb = at (b);
            return pa < pb ? -1 : (pa > pb ? 1 : 0);
        }
    } comparator;

    // A record that occurs twice keeps its first position, so its items compare as equal.
    for (size_t i = 0; i < shown.size(); ++i)
        comparator.position.emplace (shown[i].get(), (int) i);

    root.sortSubItems (comparator);
    // getFilesToShow() promises row order, so the stored records must follow the items.
    filesToShow = shown;
    root.treeHasChanged();
}

// Finds the item by the identity of its row component and copies the row's state into it. Rows of
// another tree are ignored, and items without a component cannot match.
void CPresetTreeView::PresetComponentExtendedModeChanged (PresetComponent& row)
{
    if (row.getOwnerTreeView() != this)
        return;

    for (int i = 0; i < getNumRows(); ++i)
        if (auto* item = getRowItem (i); item != nullptr && item->getRow() == &row)
            return item->SetExtendedMode (row.isExtended());
}

void CPresetTreeView::setLastLoadThread (juce::ReferenceCountedObjectPtr<DoubleClickTimeouterThread> thread)
{
    lastLoadThread = std::move (thread);
}

bool CPresetTreeView::keyPressed (const juce::KeyPress& key)
{
    // The cursor keys belong to the panel (it steps through the modes and rows).
    for (const int code : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::leftKey, juce::KeyPress::rightKey })
        if (key.getKeyCode() == code)
            return false;

    // Other keys keep the tree's standard handling; for the four above, returning false lets JUCE
    // offer the key to the parent components.
    return juce::TreeView::keyPressed (key);
}
