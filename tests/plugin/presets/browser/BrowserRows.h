#pragma once

// The preset browser's tree and rows on a real catalogue: a fresh plug-in process on the link
// (user 5), records arriving as the desktop sends them, files written to a library folder in the
// test's home, and the tree in a window on the (virtual) screen. A real panel owns the rows; it
// loads into an effect chain or a sampler processor.

#include "plugin/host/FilterGraph.h"
#include "plugin/presets/PresetsTracker.h"
#include "plugin/presets/browser/PresetComponent.h"
#include "plugin/presets/browser/PresetList.h"
#include "support/plugin/LinkSession.h"

#include <gtest/gtest.h>

namespace rows
{
    using kvtest::pumpUntil;

    constexpr int userId = 5;

    /** One catalogue record as the desktop sends it. */
    struct Entry
    {
        juce::String path;                  // below the library folder
        int id = 0;
        int owner = userId;
        int rating = 0;
        int size = 0;
        juce::String modified;
        bool onDisk = false;
        bool faved = false, shared = false;
        juce::String plugin;                // the one required plug-in's name, if any
        std::vector<int> tagIds;
    };

    /** A panel that loads into an effect chain or a sampler processor, as the channel-preset
        and instrument lists do. */
    struct OwnerPanel : public PresetList
    {
        OwnerPanel (PresetsTracker::TypeOfContent kind, const juce::PluginDescription* description = nullptr)
            : PresetList (description, false, kind) {}

        void loadInto (FilterGraph* graph)              { filterGraph = graph; }
        void loadInto (juce::AudioProcessor* sampler)   { audioProcessor = sampler; }
    };

    struct RowsFixture : public ::testing::Test
    {
        RowsFixture()
        {
            UserInfo info;
            info.id = userId;
            info.nick = "demo";
            info.password = "secret";
            info.libraryMediaFolder = library.getFullPathName();
            session.manager->setUserInfo (info);

            window.setBounds (40, 40, 420, 400);
            window.addToDesktop (0);
            window.setVisible (true);
            window.addAndMakeVisible (tree);
            tree.setBounds (0, 0, 420, 400);
        }

        ~RowsFixture() override
        {
            window.removeAllChildren();
            window.removeFromDesktop();
        }

        juce::File fileOf (const Entry& e) const    { return library.getChildFile (e.path); }

        /** Sends the records as one batch, writing the files that are on disk. */
        void add (const std::vector<Entry>& entries)
        {
            std::vector<IpcCommon::PresetData> data (entries.size() + 1);
            for (size_t i = 0; i < entries.size(); ++i)
            {
                const auto& e = entries[i];
                auto& r = data[i];
                std::memset (&r, 0, sizeof (r));
                const auto file = fileOf (e);
                if (e.onDisk)
                {
                    file.getParentDirectory().createDirectory();
                    EXPECT_TRUE (file.replaceWithText ("entry " + e.path));
                }
                r.id = e.id;
                IpcCommon::writeText (r.path, file.getFullPathName());
                IpcCommon::writeText (r.name, file.getFileName());
                r.ownerId = e.owner;
                r.rating = e.rating;
                r.size = e.size;
                r.favourite = e.faved ? 1 : 0;
                r.shared = e.shared ? 1 : 0;
                IpcCommon::writeText (r.modified, e.modified);
                IpcCommon::writeText (r.pluginData, e.plugin.isEmpty() ? juce::String ("null")
                                                        : "[{\"plugin_name\": \"" + e.plugin + "\", \"plugin_format\": \"VST3\"}]");
                for (size_t t = 0; t < e.tagIds.size(); ++t)
                    r.tags[t] = e.tagIds[t];
                r.previewId = -1;
            }
            std::memset (&data.back(), 0, sizeof (data.back()));
            PresetsTracker::getInstance()->setMultPresets (data.data(), data.size());
        }

        std::shared_ptr<PresetFile> recordWithId (int id) const
        {
            return PresetsTracker::getInstance()->getRecordWithId (id);
        }

        /** The names of the shown records, in row order, checked against the items. */
        juce::StringArray shownNames() const
        {
            juce::StringArray names;
            for (const auto& r : tree.getFilesToShow())
                names.add (r->getName (false));

            juce::StringArray itemNames;
            for (int i = 0; i < tree.getNumRows(); ++i)
                itemNames.add (tree.getRowItem (i)->getRecord()->getName (false));
            EXPECT_EQ (names, itemNames) << "the items follow the shown records";
            return names;
        }

        /** The row of item index, once the tree has built it. */
        PresetComponent* row (int index)
        {
            PresetComponent* found = nullptr;
            pumpUntil ([&]
            {
                auto* item = tree.getRowItem (index);
                found = item != nullptr ? item->getRow() : nullptr;
                return found != nullptr && found->getWidth() > 0;
            });
            return found;
        }

        /** Paints the row as the screen would. */
        static void paint (PresetComponent& r)
        {
            juce::Image image (juce::Image::ARGB, juce::jmax (1, r.getWidth()), juce::jmax (1, r.getHeight()), true);
            juce::Graphics g (image);
            r.paintEntireComponent (g, true);
        }

        kvtest::LinkSession session;
        juce::File library = session.homeFolder.get().getChildFile ("Korvanthell/Sound library/Korvanthell");
        juce::Component window;
        CPresetTreeView tree;
    };
}
