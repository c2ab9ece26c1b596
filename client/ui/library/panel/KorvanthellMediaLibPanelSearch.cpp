// The library panel's search: the search field, the tags panel and the header's filters
// start a pass on "SearchThread", which waits 300 ms after typing, works out the rows'
// verdicts from the library's nodes and applies them to the tree on the message thread, where
// it reads the views too (waiting for each step, and giving it up when it is told to stop);
// the sort order changes without a pass.

#include "client/ui/library/panel/KorvanthellMediaLibPanel.h"

#include "client/net/MessageThreadCall.h"
#include "client/net/ThreadPassingAnyFunction.h"
#include "client/ui/library/search/MediaLibSearch.h"
#include "client/ui/library/tags/KVIntervalPanel.h"

namespace
{
    // A change confined to these bits re-sorts the rows in place; comboBoxChanged() starts no pass
    // for it.
    constexpr juce::int64 sortFlags = KVSoundLibraryHeaderBar::sortByName | KVSoundLibraryHeaderBar::sortByLastUpdated
                                    | KVSoundLibraryHeaderBar::sortBySize;
    constexpr juce::int64 locationFlags = MediaLibFilterModel::localOnly | MediaLibFilterModel::cloudOnly;
    constexpr juce::int64 rootFlags = MediaLibFilterModel::factory | MediaLibFilterModel::personal
                                    | MediaLibFilterModel::shared | MediaLibFilterModel::favorites;

    /** What a pass reads of the views, gathered on the message thread. */
    struct SearchInputs
    {
        bool tempoActive = false;
        juce::Array<KVMediaLibTag*> tags;
        juce::String text;
        int rating = 0;
        bool showOnly = false;
        juce::int64 low = 0, high = 0;
        int mainType = 0;
    };
}

// The latest caller decides about the delay: a tag change right after typing clears a delay that
// has not begun. One thread serves the requests, so a call during a pass only leaves flags behind.
void KorvanthellMediaLibPanel::requestSearch (bool delayed)
{
    // Stored before searchAgain is raised, so a pass that picks up the request finds its delay as
    // well.
    searchDelayPending = delayed;

    std::unique_lock<std::mutex> guard (searchStateLock);
    if (searchScheduled)
    {
        // The running pass looks at this flag after its wait and at its end: nothing is lost.
        searchAgain = true;
        return;
    }

    searchScheduled = true;
    guard.unlock();

    // A pass that has just given up its schedule may still be leaving run().
    searchThread->waitForThreadToExit (-1);
    // startThread() does nothing while the old thread is alive; without the wait the request could
    // be dropped with searchScheduled stuck at true, and later ones would only raise searchAgain.
    searchThread->startThread();
}

bool KorvanthellMediaLibPanel::isSearchRunning() const
{
    std::lock_guard<std::mutex> guard (const_cast<std::mutex&> (searchStateLock));
    return searchScheduled;
}

void KorvanthellMediaLibPanel::textEditorTextChanged (juce::TextEditor& editor)
{
    // In tag mode the text narrows the tags in the panel and not the rows, so no pass starts.
    if (headerBar != nullptr && headerBar->isSearchTagMode())
    {
        if (tagsPanel != nullptr)
            tagsPanel->filterTags (editor.getText(), headerBar->getSelectedListItem());
        return;
    }

    requestSearch (true);
}

void KorvanthellMediaLibPanel::tagsAndOptionsChanged()
{
    if (tagsPanel != nullptr && tagsPanel->editMode)
        return;

    requestSearch (false);
}

void KorvanthellMediaLibPanel::comboBoxChanged (KVMulticheckedComboBox*)
{
    if (headerBar == nullptr)
        return;

    if (! reducedVersion && headerBar->isSearchTagMode())
    {
        if (tagsPanel != nullptr && searchEditor != nullptr)
            tagsPanel->filterTags (searchEditor->getText(), headerBar->getSelectedListItem());
        return;
    }

    const auto flags = (juce::int64) headerBar->getSelectedListItem();
    // Stores the new flags and keeps the bits that differ: old 0101 and new 0110 leave 0011.
    const auto changed = flags ^ listFlags.exchange (flags);

    if ((changed & locationFlags) != 0 || (reducedVersion && (changed & rootFlags) != 0))
    {
        requestSearch (false);
        return;
    }

    if ((changed & sortFlags) != 0)
        applySortOrder();
}

void KorvanthellMediaLibPanel::applySortOrder()
{
    const auto flags = listFlags.load();
    auto& sorter = (flags & KVSoundLibraryHeaderBar::sortByLastUpdated) != 0
                       ? static_cast<SoundsTreeViewItemSorter&> (SoundsTreeViewItemSorterByLastUpdated::sorterByLastUpdated)
                   : (flags & KVSoundLibraryHeaderBar::sortBySize) != 0
                       ? static_cast<SoundsTreeViewItemSorter&> (SoundsTreeViewItemSorterBySize::sorterBySize)
                       : static_cast<SoundsTreeViewItemSorter&> (SoundsTreeViewItemSorterByName::sorterByName);

    // SoundsLibraryTrees asks for the current sorter of a layout when it inserts rows, so the
    // choice is registered as well as applied.
    SoundsTreeViewItemSorter::setSorter (sorter, reducedVersion);

    if (auto* root = libraryTree->getRootItem())
    {
        root->sortSubItemsRecursively (sorter, root);
        root->treeHasChanged();
    }
}

// For the exits where a pass gives up. A searchAgain left raised only sends the next pass round
// its wait loop once more.
void KorvanthellMediaLibPanel::searchEnded()
{
    std::lock_guard<std::mutex> guard (searchStateLock);
    searchScheduled = false;
}

// Each round of the outer loop takes a snapshot of the views, computes and applies. It repeats if
// a request came in meanwhile, and every exit clears searchScheduled so that the next request can
// start a thread.
void KorvanthellMediaLibPanel::search()
{
    for (;;)
    {
        // Typing keeps the pass waiting until 300 ms have gone by without a key.
        for (;;)
        {
            // A key does not cut a running wait short but earns another: with keys at 0, 100 and
            // 250 ms the first wait ends at 300, finds both flags raised, and the views are read
            // at about 600 ms.
            if (searchDelayPending.exchange (false))
                searchThread->wait (300);
            if (juce::Thread::currentThreadShouldExit())
            {
                searchEnded();
                return;
            }
            if (! searchAgain.exchange (false))
                break;
        }

        SearchInputs in;
        std::unique_ptr<MediaLibFilterPass> pass;
        bool filtering = false, due = false;
        const bool read = MessageThreadCall::runAndWait ([&]
        {
            if (tagsPanel != nullptr)
            {
                auto& bar = tagsPanel->intervalPanel.getBar();
                in.low = bar.getLeftValue();
                in.high = bar.getRightValue();
                // Only a range narrower than the full scale counts as a tempo filter.
                in.tempoActive = in.low > KVIntervalPanel::lowestTempo || in.high < KVIntervalPanel::highestTempo;
                in.tags = tagsPanel->getSelectedTags();
                in.rating = tagsPanel->ratingComponent.getRating();
                in.showOnly = tagsPanel->getShowOnly();
            }
            if (headerBar != nullptr)
            {
                if (reducedVersion)
                    in.tags.addArray (headerBar->getSelectedSubTags());
                in.mainType = headerBar->getMainType();
                if (! headerBar->isSearchTagMode() && searchEditor != nullptr)
                    in.text = searchEditor->getText();
            }
            else if (searchEditor != nullptr)
            {
                in.text = searchEditor->getText();
            }

            filtering = in.tempoActive || ! in.tags.isEmpty() || in.rating != 0 || in.text.isNotEmpty();
            // Flags up to 3 ask for nothing by themselves: 3 with no other criterion skips the
            // pass, 4 makes it due.
            due = listFlags.load() > 3 || filtering || in.mainType != 0;

            // Built here because it takes the root row, which belongs to the message thread.
            // Without a root it stays null and the later steps do without it.
            if (due && libraryTree->getRootItem() != nullptr)
                pass = std::make_unique<MediaLibFilterPass> (libraryTree->getRootItem());
        });
        if (! read)
        {
            searchEnded();
            return;
        }

        if (due)
        {
            if (pass != nullptr)
            {
                // The verdicts come from the nodes, away from the message thread.
                MediaLibFilterModel model;
                model.favouritesOnly = favouritesMode;
                if (filtering)
                {
                    model.text = in.text;
                    model.rating = in.rating;
                    model.exactRating = in.showOnly && in.rating != 0;
                    if (in.tempoActive)
                    {
                        model.tempoLow = in.low;
                        model.tempoHigh = in.high;
                    }
                }
                model.tags = in.tags;
                // Loaded afresh, so it may be newer than the value tested above; a location change
                // in between makes its own request and gets another round.
                model.listFlags = listFlags.load();
                model.mainType = in.mainType;
                pass->run (model, reducedVersion);
            }

            const bool applied = MessageThreadCall::runAndWait ([&]
            {
                if (pass != nullptr)
                    pass->apply();
                libraryTree->setIgnoreFilter (false);
                // Remembered so that a later round with no criteria knows there is a filter to
                // take off.
                filterApplied = true;
                if (auto* root = libraryTree->getRootItem())
                {
                    // Only real filtering opens the branches by default; a pass that is due to
                    // flags or main type alone leaves them closed.
                    libraryTree->setDefaultOpenness (filtering);
                    root->treeHasChanged();
                }
                updateUsedTags();
            });
            if (! applied)
            {
                searchEnded();
                return;
            }
        }
        else if (filterApplied)
        {
            const bool cleared = MessageThreadCall::runAndWait ([&]
            {
                filterApplied = false;
                // In favourites mode the tree is not told to ignore its filter; showFavedLocked()
                // takes over.
                if (favouritesMode)
                {
                    showFavedLocked();
                }
                else
                {
                    libraryTree->setIgnoreFilter (true);
                    libraryTree->setDefaultOpenness (false);
                    if (auto* root = libraryTree->getRootItem())
                        root->treeHasChanged();
                }
                updateUsedTags();
            });
            if (! cleared)
            {
                searchEnded();
                return;
            }
        }

        // Checking and clearing happen under one lock: a request has either raised searchAgain
        // before this and gets another round, or it finds searchScheduled false and starts a
        // thread. Without the lock, one arriving in between would be lost.
        std::lock_guard<std::mutex> guard (searchStateLock);
        if (! searchAgain.exchange (false))
        {
            searchScheduled = false;
            return;
        }
    }
}

void KorvanthellMediaLibPanel::updateUsedTags()
{
    const juce::ScopedLock lock (usedTagsLock);

    std::set<int> ids;
    collectUsedTags (libraryTree != nullptr ? libraryTree->getRootItem() : nullptr, ids);

    if (tagsPanel == nullptr)
        return;

    tagsPanel->setUsedTags (ids);
    // The new set needs the tag filter run again: with the typed text in tag mode, otherwise with
    // no text and the group tags.
    if (headerBar != nullptr && headerBar->isSearchTagMode() && searchEditor != nullptr)
        tagsPanel->filterTags (searchEditor->getText(), headerBar->getSelectedListItem());
    else
        tagsPanel->filterTags ({}, KVSoundLibraryHeaderBar::listGroupTags);
}
