#pragma once

// Library rows over real library nodes of a logged-in session: a small tree built from the
// server's item objects, shown in a library tree view.

#include "client/library/MediaLibManager.h"
#include "client/ui/library/rows/SoundsTreeViewItem.h"
#include "client/ui/library/rows/SoundsTreeViewItemComponent.h"
#include "support/KVTestUtils.h"
#include "support/client/LibraryFixture.h"

#include <gtest/gtest.h>

namespace kvtest
{
    struct LibraryRowsFixture : public LibraryFixture
    {
        void SetUp() override
        {
            LibraryFixture::SetUp();
            serveLibrary();
            service()->syncMediaLibWithServer();
        }

        void TearDown() override
        {
            view.setRootItem (nullptr);
            root.reset();
            LibraryFixture::TearDown();
        }

        /** A node of the synced library by its path of names from the roots. */
        static KVMediaLibFile* node (const juce::StringArray& path)
        {
            auto level = service()->getMediaLib (true, true);
            KVMediaLibFile* found = nullptr;
            for (auto& name : path)
            {
                found = nullptr;
                for (auto* item : level)
                    if (item->getName (false) == name)
                        found = item;
                if (found == nullptr)
                    return nullptr;
                level = found->getItemContent();
            }
            return found;
        }

        /** Shows the row under a hidden title-only root. */
        void show (SoundsTreeViewItem* row)
        {
            root = std::make_unique<SoundsTreeViewItem> (true, "rootItem", false, false);
            root->addSubItem (row);
            view.setBounds (0, 0, 600, 400);
            view.setRootItemVisible (false);
            view.setIndentSize (0);
            view.setOpenCloseButtonsVisible (false);
            view.setDefaultOpenness (true);
            view.setRootItem (root.get());
            view.updateNow();
        }

        std::unique_ptr<SoundsTreeViewItem> root;
        KVTreeView view;
    };
}
