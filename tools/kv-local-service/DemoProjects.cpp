/*
 * Writes two projects of the demo user, with members, branches and revisions, and then five public
 * ones from a table. A project is first put together as a plain value by the own lambda, then
 * given its picture and mix-down by dress, and only then stored by addOwn, so changes have to be
 * made before that last call. The ids are fixed numbers because the other demo parts refer to
 * them.
 */
#include "DemoProjects.h"

#include "DemoAssets.h"
#include "StoredMembers.h"
#include "StoredProjects.h"
#include "StoredRevisions.h"

namespace
{
    using File = StoredRevisions::File;

    // A minimal project file with kind as its root element, such as <Session name="Night Drive"
    // revision="first mix">. The revision name makes the bytes differ between revisions even when
    // nothing else does. The texts go in unescaped, so they must hold no quotes, ampersands or
    // angle brackets.
    std::string projectFile (const std::string& kind, const std::string& title, const std::string& revision)
    {
        return "<" + kind + " name=\"" + title + "\" revision=\"" + revision + "\">\n  <tracks/>\n</" + kind + ">\n";
    }

    /** A cover picture and a mix-down in the storage for a project. */
    void dress (StoredFiles& files, StoredProjects::NewProject& project, juce::Colour from, juce::Colour to, double tone)
    {
        // Id and title must be set by now, as the names are built from them: project 3 gets
        // demo/pictures/project-3.png and demo/mixdowns/3.wav.
        project.thumbnail = demo::storePicture (files, "project-" + std::to_string (project.id), from, to, (int) project.id);
        project.mixdownName = project.title.toStdString() + " mix.wav";
        project.mixdown = demo::store (files, "mixdowns/" + std::to_string (project.id) + ".wav", demo::toneWav (tone, 2.0));
    }
}

void DemoProjects::seed (LocalStore& store, StoredFiles& files)
{
    const juce::int64 demoUser = LocalStore::personId, mira = 2, tobias = 3, lena = 4;
    // The ids under which KVLocalService adds the two music programs.
    const juce::int64 ardour = 2, reaper = 3;

    // Takes the project by value, so what is changed in the caller's copy afterwards does not
    // reach the store.
    const auto addOwn = [&] (StoredProjects::NewProject project, int createdDaysAgo, int changedDaysAgo)
    {
        return StoredProjects::addProject (store, project, store.daysAgo (createdDaysAgo), store.daysAgo (changedDaysAgo));
    };
    // Only fills in a value and stores nothing. The owner is the demo user until the caller sets
    // another.
    const auto own = [&] (juce::int64 id, juce::int64 software, const char* title, const char* description, const char* key,
                          int tempo, int rating)
    {
        StoredProjects::NewProject project;
        project.id = id;
        project.owner = demoUser;
        project.software = software;
        project.title = title;
        project.description = description;
        project.key = key;
        project.tempo = tempo;
        project.rating = rating;
        return project;
    };
    const auto revision = [&] (juce::int64 id, juce::int64 project, juce::int64 branch, juce::int64 software, juce::int64 user,
                               const char* title, const char* comment, int days, const std::vector<File>& content)
    {
        StoredRevisions::addRevision (store, files, id, project, branch, software, user, title, comment, store.daysAgo (days), content);
    };

    // Own projects: files of each revision, later ones building on earlier ones.
    const auto drums = demo::drumWav (false, 0.8), bass = demo::toneWav (55.0, 2.0), vocals = demo::toneWav (220.0, 1.5);
    const std::string audio = "interchange/Night Drive/audiofiles/";
    auto nightDrive = own (3, ardour, "Night Drive", "A slow synth track for late drives.", "A minor", 92, 4);
    dress (files, nightDrive, juce::Colour (0xff1d2b64), juce::Colour (0xfff8cdda), 110.0);
    addOwn (nightDrive, 40, 3);
    StoredMembers::addMember (store, 3, mira, "editor");
    StoredRevisions::addBranch (store, 7, 3, demoUser, "master");
    revision (11, 3, 7, ardour, demoUser, "first mix", "Drums and bass", 20,
              { { "Night Drive.ardour", projectFile ("Session", "Night Drive", "first mix") },
                { audio + "drums.wav", drums }, { audio + "bass.wav", bass } });
    // A revision lists all of its files, not just the new ones. Drums and bass are the very same
    // bytes as in revision 11, so their hashes stay equal; the session file and the vocals are
    // what differs.
    revision (12, 3, 7, ardour, mira, "vocals in", "Mira's vocal take", 12,
              { { "Night Drive.ardour", projectFile ("Session", "Night Drive", "vocals in") },
                { audio + "drums.wav", drums }, { audio + "bass.wav", bass }, { audio + "vocals.wav", vocals } });
    StoredRevisions::addBranch (store, 9, 3, mira, "strings");
    // Has strings but no vocals: its files build on those of "first mix", not on "vocals in" from
    // the master branch.
    revision (14, 3, 9, ardour, mira, "string parts", "Pull request: strings for the bridge", 4,
              { { "Night Drive.ardour", projectFile ("Session", "Night Drive", "string parts") },
                { audio + "drums.wav", drums }, { audio + "bass.wav", bass }, { audio + "strings.wav", demo::toneWav (392.0, 1.5) } });

    const auto guitar = demo::toneWav (196.0, 1.5);
    auto harbour = own (4, reaper, "Harbour Lights", "Acoustic sketch with a tape feel.", "D major", 76, 3);
    dress (files, harbour, juce::Colour (0xff0f2027), juce::Colour (0xff2c5364), 146.83);
    addOwn (harbour, 25, 2);
    StoredMembers::addMember (store, 4, tobias, "collaborator");
    StoredRevisions::addBranch (store, 8, 4, demoUser, "master");
    revision (21, 4, 8, reaper, demoUser, "sketch", "Guitar idea", 9,
              { { "Harbour Lights.rpp", projectFile ("REAPER_PROJECT", "Harbour Lights", "sketch") }, { "Media/guitar.wav", guitar } });
    revision (22, 4, 8, reaper, tobias, "arrangement", "Pad and guitar", 2,
              { { "Harbour Lights.rpp", projectFile ("REAPER_PROJECT", "Harbour Lights", "arrangement") },
                { "Media/guitar.wav", guitar }, { "Media/pad.wav", demo::toneWav (293.66, 2.0) } });

    // Public projects of other users, for Browse.
    struct Public { juce::int64 id, owner; const char* title; const char* description; bool openSounds; juce::uint32 from, to; double tone; };
    // The colours and the tone go to dress; the values the table lacks are worked out from the id
    // below.
    for (const auto& p : { Public { 40, mira, "Aurora Sketches", "Ambient pads recorded in the north.", true, 0xff2193b0, 0xff6dd5ed, 174.61 },
                           Public { 41, tobias, "Dub Station", "Echoes, tape and a lot of low end.", false, 0xff134e5e, 0xff71b280, 98.0 },
                           Public { 42, lena, "Open Strings", "Stems of a string quartet, free to remix.", true, 0xff614385, 0xff516395, 293.66 },
                           Public { 43, mira, "Night Market Beats", "Lo-fi beats from street recordings.", false, 0xffee9ca7, 0xffffdde1, 130.81 },
                           Public { 44, lena, "Glass Garden", "Bells and glass, slowed down.", true, 0xff355c7d, 0xffc06c84, 523.25 } })
    {
        // Varies the projects by id, the same on every run. Id 41 is odd, so it gets Reaper, tempo
        // 84 + 1 * 6 = 90 and rating 3 + 2 = 5; id 42 gets Ardour, 84 + 2 * 6 = 96 and 3 + 0 = 3.
        auto project = own (p.id, p.id % 2 == 0 ? ardour : reaper, p.title, p.description, "C major", 84 + (int) p.id % 5 * 6,
                            3 + (int) p.id % 3);
        // Replaces the demo user that own has put in, and has to come before addOwn.
        project.owner = p.owner;
        project.openSounds = p.openSounds;
        project.isPublic = true;
        dress (files, project, juce::Colour (p.from), juce::Colour (p.to), p.tone);
        // The demo user helps with one of them and talks about it in its conversation.
        if (p.id == sharedPublicProject)
            project.roomId = sharedPublicRoom;
        // The remainder is 0 to 6, so a project is 54 to 60 days old and was changed 4 to 10 days
        // ago: id 40 gives 55 and 5, id 42 gives 60 and 10.
        addOwn (project, 60 - (int) p.id % 7, 10 - (int) p.id % 7);
        // Branch ids 140 to 144, clear of 7, 8 and 9 above.
        StoredRevisions::addBranch (store, 100 + p.id, p.id, p.owner, "master");
        if (p.id == sharedPublicProject)
            StoredMembers::addMember (store, p.id, demoUser, "editor");
    }
}
