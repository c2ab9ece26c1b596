#pragma once

// A logged-in session for the project views: the fake service with the project and member
// paths, the user's real database, three music programs (two of them in use), and the
// desktop's menus, opener, drags and transfers answered by the test.

#include "client/model/UserInfoManager.h"
#include "client/model/records/KVUser.h"
#include "client/projects/ProjectSession.h"
#include "client/ui/projects/KVProjectViewHooks.h"
#include "client/ui/projects/tree/ProjectTreeViewItem.h"
#include "support/Screenshots.h"
#include "support/client/FakeMembers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kvtest
{
    /** Night Drive (own, collaboration, two branches), Remix Final (open source of user 5),
        M-ix (collaboration of user 5) and a project without branches. */
    inline const char* projectListJson()
    {
        return R"([
 {"id": 7, "title": "Night Drive", "user_id": 1, "type": 2, "date_mod": 100, "branches": [
   {"id": 70, "project_id": 7, "version_name": "master", "user_id": 1, "revisions": [
     {"id": 701, "software_id": 2, "version_id": 70, "commit_date": "1000", "title": "r701", "comment": "c"},
     {"id": 702, "software_id": 2, "version_id": 70, "commit_date": "2000", "title": "r702", "comment": "c"},
     {"id": 703, "software_id": 2, "version_id": 70, "commit_date": "3000", "title": "r703", "comment": "c"},
     {"id": 704, "software_id": 3, "version_id": 70, "commit_date": "1500", "title": "r704", "comment": "c"},
     {"id": 705, "software_id": 9, "version_id": 70, "commit_date": "1600", "title": "r705", "comment": "c"}]},
   {"id": 71, "project_id": 7, "version_name": "empty", "user_id": 5, "revisions": []}]},
 {"id": 8, "title": "Remix Final", "user_id": 5, "type": 3, "date_mod": 300, "branches": [
   {"id": 80, "project_id": 8, "version_name": "master", "user_id": 5, "revisions": [
     {"id": 801, "software_id": 3, "version_id": 80, "commit_date": "10", "title": "r801"}]}]},
 {"id": 9, "title": "M-ix", "user_id": 5, "type": 2, "date_mod": 200, "branches": [
   {"id": 90, "project_id": 9, "version_name": "master", "user_id": 5, "revisions": [
     {"id": 901, "software_id": 2, "version_id": 90, "commit_date": "10", "title": "r901"}]}]},
 {"id": 10, "title": "No branches", "user_id": 1, "type": 2, "date_mod": 50, "branches": []},
 {"id": 11, "title": "Bad/Name", "user_id": 1, "type": 2, "date_mod": 40, "branches": [
   {"id": 110, "project_id": 11, "version_name": "master", "user_id": 1, "revisions": [
     {"id": 1101, "software_id": 2, "version_id": 110, "commit_date": "10", "title": "r1101"}]}]}
])";
    }

    struct ProjectViews : public ::testing::Test
    {
        /** How long a wait for the views' news (a rebuilt list, a row laid out) may last: the
            news comes unless something is wrong, so this only ends a test whose news never
            comes, well inside the test's own time limit, and is no measure of how fast a
            loaded machine is. A wait that runs out fails its test before anything it waited
            for is used. */
        static constexpr int newsWaitMs = 60000;

        ProjectViews()
        {
            global_softwares.set (2, KVSoftware (2, "Live", "*.als;*.alc", "", {}, {}));
            global_softwares.set (3, KVSoftware (3, "FL", "*.flp", "", {}, {}));
            global_softwares.set (9, KVSoftware (9, "Audio", "*.wav", "", {}, {}));
            softwares_loaded = true;
            exec ("INSERT INTO SOFTWARES VALUES (2, 1, 0);");
            exec ("INSERT INTO SOFTWARES VALUES (3, 1, 0);");
            // The other users, known to the user cache before any view asks for them.
            for (long long id : { 5, 6, 7 })
            {
                s.client.users.addUser (id, FakeUsers::userJson (id, "user" + std::to_string (id)));
                UserInfoManager::getInstance()->AccessUserById (id);
            }
            EXPECT_TRUE (pumpUntil ([]
            {
                for (long long id : { 5, 6, 7 })
                    if (UserInfoManager::getInstance()->AccessUserById (id)->GetId() != id)
                        return false;
                return true;
            }));

            KVProjectViewHooks::setMenuRunner ([this] (const juce::PopupMenu& menu)
            {
                menus.push_back (itemsOf (menu));
                return menuAnswer;
            });
            KVProjectViewHooks::setPullStarter ([this] (GenericProject& revision, const juce::String& folder, bool tracked, bool stems)
            {
                pulls.add (juce::String (revision.getID()) + "|" + folder + "|" + (tracked ? "tracked" : "-") + "|" + (stems ? "stems" : "files"));
            });
            KVProjectViewHooks::setDragStarter ([this] (const juce::StringArray& files, bool canMove)
            {
                drags.add (files.joinIntoString (";") + (canMove ? "|move" : "|copy"));
                return true;
            });
            KVProjectViewHooks::setDialogRunner ([this] (GenericProject& revision, bool push)
            {
                dialogs.add (juce::String (revision.getID()) + (push ? "|push" : "|pull"));
            });
        }

        ~ProjectViews() override
        {
            pumpFor (30);
            KVProjectViewHooks::reset();
            softwares_loaded = false;
        }

        static void exec (const std::string& sql)
        {
            ASSERT_EQ (RawDb (ClientSession::userDatabase()).exec (sql), 0) << sql;
        }

        static RawDb::Rows rows (const std::string& sql)
        {
            return RawDb (ClientSession::userDatabase()).rows (sql);
        }

        /** A menu as "id:text" lines, "-" for a separator. */
        static std::vector<std::string> itemsOf (const juce::PopupMenu& menu)
        {
            std::vector<std::string> items;
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            {
                const auto& item = it.getItem();
                items.push_back (item.isSeparator ? std::string ("-")
                                                  : std::to_string (item.itemID) + ":" + item.text.toStdString()
                                                        + (item.isTicked ? "*" : ""));
            }
            return items;
        }

        /** The names of a tree row's sub-rows, and one of them by name. */
        static juce::StringArray names (juce::TreeViewItem& item)
        {
            juce::StringArray found;
            for (int i = 0; i < item.getNumSubItems(); ++i)
                found.add (static_cast<ProjectTreeViewItem*> (item.getSubItem (i))->name);
            return found;
        }

        static ProjectTreeViewItem* child (juce::TreeViewItem& item, const juce::String& name)
        {
            for (int i = 0; i < item.getNumSubItems(); ++i)
                if (auto* row = static_cast<ProjectTreeViewItem*> (item.getSubItem (i)); row->name == name)
                    return row;
            return nullptr;
        }

        /** Loads the service's list from the fake service. */
        void loadProjects (const char* json = projectListJson())
        {
            s.projects.setProjectList (json);
            s.broadcasts.heard.clear();
            ProjectSession::service()->updateProjectsInfo();
            ASSERT_TRUE (s.waitFor ("ProjectUpdateFinished"));
        }

        /** A mouse event of the main mouse source on the component. */
        static juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<int> position, int clicks, bool dragged,
                                            juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
        {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), mods,
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY, &component, &component, now,
                                     position.toFloat(), now, clicks, dragged);
        }

        /** A mouse event of the main mouse source on the component whose press was at pressedAt
            and which is now at position (both in the component's coordinates): a drag once the
            two lie more than the framework's click wobble apart. */
        static juce::MouseEvent movedEvent (juce::Component& component, juce::Point<int> pressedAt, juce::Point<int> position)
        {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(),
                                     juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY, &component, &component, now,
                                     pressedAt.toFloat(), now, 1, pressedAt.getDistanceFrom (position) > 4);
        }

        ProjectSession s;
        FakeMembers members { s.client.service };
        std::vector<std::vector<std::string>> menus;
        int menuAnswer = 0;
        juce::StringArray pulls, drags, dialogs;
    };
}
