#pragma once

// A library on the fake desktop end of the link for the preset browser's tests: user 7 logged
// in, tags of every kind, plug-in presets of the plug-in "Qwxzk" (own and others'), channel
// presets and sampler instruments (factory, own, others', a favourite), some with their file on
// disk. Also the helpers that read what a panel shows.

#include "plugin/presets/browser/PresetList.h"
#include "plugin/presets/browser/PresetComponent.h"
#include "plugin/presets/ui/widgets/KVViewForEmptyScreenComponent.h"
#include "support/Screenshots.h"
#include "support/plugin/LinkSession.h"

#include <gtest/gtest.h>

namespace kvtest
{
    struct PresetEntry
    {
        int id;
        juce::String file;      // relative to the library folder
        int owner, rating, size;
        juce::String modified;
        std::vector<int> tags;
        juce::String plugin;    // required plug-in, or none
        bool onDisk, favourite;
    };

    struct PanelLibrary : public ::testing::Test
    {
        static constexpr int user = 7;

        // Tag ids.
        enum { house = 3, dark = 4, bankA = 5, bankB = 6, untyped = 8 };

        juce::File library() const
        {
            return session.homeFolder.get().getChildFile ("Korvanthell/Sound library/Korvanthell");
        }

        bool goOnline()
        {
            if (! session.connect() || ! session.send (IpcCommon::makeLoginRecord (user, "jdoe", "secret", true)))
                return false;
            if (! session.peer->readFrame().has_value())   // "a4pm"
                return false;
            return pumpUntil ([&] { return session.client().isOnline(); });
        }

        static IpcCommon::TagData tag (int id, const juce::String& type, const juce::String& value)
        {
            IpcCommon::TagData r;
            std::memset (&r, 0, sizeof (r));
            r.id = id;
            IpcCommon::writeText (r.type, type);
            IpcCommon::writeText (r.value, value);
            r.userId = user;
            return r;
        }

        IpcCommon::PresetData preset (const PresetEntry& s) const
        {
            const auto file = library().getChildFile (s.file);
            if (s.onDisk)
            {
                file.getParentDirectory().createDirectory();
                file.replaceWithText ("x");
            }

            IpcCommon::PresetData r;
            std::memset (&r, 0, sizeof (r));
            r.id = s.id;
            IpcCommon::writeText (r.path, file.getFullPathName());
            IpcCommon::writeText (r.name, file.getFileName());
            IpcCommon::writeText (r.modified, s.modified);
            r.ownerId = s.owner;
            r.rating = s.rating;
            r.size = s.size;
            r.favourite = s.favourite ? 1 : 0;
            r.previewId = -1;
            if (s.plugin.isNotEmpty())
                IpcCommon::writeText (r.pluginData, "[{\"plugin_name\":\"" + s.plugin + "\",\"plugin_format\":\"VST3\"}]");
            for (size_t i = 0; i < s.tags.size(); ++i)
                r.tags[i] = s.tags[i];
            return r;
        }

        template <typename Record>
        bool sendBulk (int countMarker, const std::vector<Record>& records)
        {
            Record count;
            std::memset (&count, 0, sizeof (count));
            count.id = countMarker;
            if constexpr (std::is_same_v<Record, IpcCommon::PresetData>)
                count.rating = (int) records.size();
            else
                count.userId = (int) records.size();
            return session.send (count)
                && session.send (juce::MemoryBlock (records.data(), records.size() * sizeof (Record)));
        }

        std::vector<PresetEntry> entries() const
        {
            const juce::String pp = "Plugin Presets/", cp = "Channel Presets/", in = "Instruments/";
            return {
                { 21, pp + "Alpha.preset",   user, 3, 300, "2024-01-05", { house, bankA }, "Qwxzk", true,  false },
                { 22, pp + "beta.preset",    user, 3, 100, "2024-03-01", { dark },         "Qwxzk", false, false },
                { 23, pp + "Gamma.preset",   user, 5, 200, "2023-06-01", { house, bankB }, "Qwxzk", true,  false },
                { 26, pp + "Epsilon.preset", user, 0, 200, "2024-02-01", {},               "Qwxzk", false, false },
                { 24, pp + "Delta.preset",   8,    1, 100, "2024-01-01", { house },        "Qwxzk", true,  false },
                { 25, pp + "Omega.preset",   user, 2, 100, "2024-01-01", {},               "Other", true,  false },
                { 31, cp + "Wide.kgraph",    user, 2, 100, "2024-01-01", {},               "",      true,  false },
                { 32, cp + "Narrow.kgraph",  8,    4, 100, "2024-01-01", { dark },         "",      true,  false },
                { 41, in + "Factory/Grand.sound", 1, 4, 100, "2024-01-01", { house },      "",      true,  false },
                { 42, in + "Mine.sound",     user, 2, 100, "2024-01-01", {},               "",      true,  true  },
                { 43, in + "Theirs.sound",   8,    1, 100, "2024-01-01", {},               "",      false, false },
            };
        }

        /** Sends the tags and the presets; true once the catalogue holds them all. */
        bool sendLibrary()
        {
            const std::vector<IpcCommon::TagData> tags {
                tag (house, "genre", "House"), tag (dark, "mood", "Dark"), tag (bankA, "type2", "Bank A"),
                tag (bankB, "type2", "Bank B"), tag (untyped, "", "Ghost") };
            std::vector<IpcCommon::PresetData> presets;
            for (const auto& s : entries())
                presets.push_back (preset (s));

            if (! sendBulk (IpcCommon::tagCountMarker, tags) || ! sendBulk (IpcCommon::presetCountMarker, presets))
                return false;

            auto* tracker = PresetsTracker::getInstance();
            return pumpUntil ([tracker] { return tracker->isReady() && tracker->accessInstruments (PresetsTracker::all).size() == 3
                                                 && catalogueTag (bankB) != nullptr; });
        }

        static KVMediaLibTag* catalogueTag (int id)
        {
            for (auto* t : PresetsTracker::getInstance()->accessTags())
                if (t->getIdent() == id)
                    return t;
            return nullptr;
        }

        /** The names of the rows, in row order, up to the first ".". */
        static juce::String shown (PresetList& panel)
        {
            juce::StringArray names;
            auto& tree = panel.getTree();
            for (int i = 0; i < tree.getNumRows(); ++i)
                if (auto* item = tree.getRowItem (i))
                    names.add (item->getRecord()->getName (false).upToFirstOccurrenceOf (".", false, false));
            return names.joinIntoString (" ");
        }

        /** The value texts of the tag buttons the tags panel shows. */
        static juce::String shownTags (PresetList& panel)
        {
            juce::StringArray names;
            for (auto* button : panel.getTagsPanel().getShownButtons())
                names.add (button->getButtonText());
            return names.joinIntoString (" ");
        }

        static juce::PluginDescription describe (const juce::String& name)
        {
            juce::PluginDescription d;
            d.name = name;
            d.pluginFormatName = "VST3";
            d.manufacturerName = "Acme";
            d.fileOrIdentifier = "/plugins/" + name + ".vst3";
            return d;
        }

        /** A mouse event on a component, as the framework hands it to a mouse listener. */
        static juce::MouseEvent mouseOn (juce::Component& c, juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                         juce::Point<float> at = { 4.0f, 4.0f })
        {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &c, &c, now, at, now, 1, false);
        }

        /** Clicks the button as the framework does (the click arrives later) and waits for it. */
        static bool click (juce::Button& button)
        {
            struct Once : juce::Button::Listener
            {
                void buttonClicked (juce::Button*) override { clicked = true; }
                bool clicked = false;
            } once;
            button.addListener (&once);
            button.triggerClick();
            const bool arrived = pumpUntil ([&] { return once.clicked; });
            button.removeListener (&once);
            return arrived;
        }

        /** Lets the catalogue's notices posted so far arrive and the panel's refresh run, so
            the rows stay as they are. */
        static bool settled (PresetList& panel)
        {
            auto delivered = std::make_shared<bool> (false);
            juce::MessageManager::callAsync ([delivered] { *delivered = true; });
            return pumpUntil ([&] { return *delivered; }) && pumpUntil ([&] { return ! panel.isTimerRunning(); });
        }

        /** Shows the component in a window of its own on the (virtual) screen. */
        struct OnScreen
        {
            OnScreen (juce::Component& c, int w, int h) : component (c)
            {
                component.setBounds (40, 40, w, h);
                component.addToDesktop (juce::ComponentPeer::windowIsTemporary);
                component.setVisible (true);
                pumpFor (10);
            }
            // The component may have gone first (a test that deletes its panel).
            ~OnScreen()     { if (auto* c = shown.getComponent()) c->removeFromDesktop(); }
            juce::Component& component;
            juce::Component::SafePointer<juce::Component> shown { &component };
        };

        LinkSession session;
    };
}
