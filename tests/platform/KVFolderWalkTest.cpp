#include "platform/KVFolderWalk.h"
#include "platform/KVWorkFileNames.h"
#include "support/KVTestUtils.h"
#include "support/RawNames.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVFolderWalkTestFile
{

namespace
{
    void write (const juce::File& file, const juce::String& text = "x")
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    void link (const juce::String& target, const juce::File& at)
    {
        ASSERT_TRUE (at.getParentDirectory().createDirectory().wasOk());
        ASSERT_EQ (::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
    }

    /** The paths a walk gives, relative to its start, one a line. */
    juce::String walked (const juce::File& root, KVFolderWalk::Options options)
    {
        juce::StringArray paths;
        KVFolderWalk::walk (root, options, [&] (const KVFolderWalk::Entry& entry)
        {
            paths.add (entry.file.getRelativePathFrom (root) + (entry.isLink ? " (link)" : ""));
            return true;
        });
        return paths.joinIntoString ("\n");
    }

    juce::String lines (const juce::StringArray& paths)
    {
        return paths.joinIntoString ("\n");
    }

    KVFolderWalk::Options everything()
    {
        KVFolderWalk::Options options;
        options.recursive = true;
        return options;
    }
}

// Each case is a folder tree that a walk over a person's folders meets; the walk gives the real
// files and folders once each, never what lies behind a link, never the programs' work in
// progress.
TEST (KVFolderWalk, AWalkTakesOnlyThePersonsOwnFilesAndFolders)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
        juce::StringArray expected;
    };

    const Case cases[] = {
        { "a link to a folder above", [] (const juce::File& root)
          {
              write (root.getChildFile ("Kits/kick.wav"));
              link ("..", root.getChildFile ("Kits/Loop"));
              link (root.getFullPathName(), root.getChildFile ("Kits/Deep/Again"));
          },
          { "Kits", "Kits/Deep", "Kits/kick.wav" } },
        { "a link to a file", [] (const juce::File& root)
          {
              write (root.getChildFile ("take.wav"));
              link ("take.wav", root.getChildFile ("copy.wav"));
              link ("/etc/passwd", root.getChildFile ("Sub/secret.wav"));
          },
          { "Sub", "take.wav" } },
        { "a link that leads nowhere", [] (const juce::File& root)
          {
              write (root.getChildFile ("take.wav"));
              link ("gone.wav", root.getChildFile ("dangling.wav"));
          },
          { "take.wav" } },
        { "the programs' work at depth", [] (const juce::File& root)
          {
              write (root.getChildFile ("Song/a.wav"));
              write (root.getChildFile ("Song/Audio/.Song.pulling-0123456789ab/b.wav"));
              write (root.getChildFile ("Song/Audio/Takes/.korvanthell-pulling-abcdef012345/c.wav"));
              write (root.getChildFile ("Song/Audio/Takes/.Kick Hard_temp1f2e3d.wav"));
              write (root.getChildFile ("Song/Audio/Takes/.Pad_temp00ff"));
              // The person's own names that only look alike stay.
              write (root.getChildFile ("Song/.Song.pulling-XYZ/d.wav"));
              write (root.getChildFile ("Song/Kick_temp1f.wav"));
              write (root.getChildFile ("Song/.Kick_tempXY.wav"));
          },
          { "Song", "Song/.Kick_tempXY.wav", "Song/.Song.pulling-XYZ", "Song/.Song.pulling-XYZ/d.wav", "Song/Audio",
            "Song/Audio/Takes", "Song/Kick_temp1f.wav", "Song/a.wav" } },
        { "a pipe among the files", [] (const juce::File& root)
          {
              write (root.getChildFile ("take.wav"));
              ASSERT_EQ (::mkfifo (root.getChildFile ("pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
          },
          { "take.wav" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        kvtest::TempFolder temp;
        c.make (temp.get());
        EXPECT_EQ (walked (temp.get(), everything()), lines (c.expected));
    }
}

// Where the caller wants to know of links (a revision describes a link to a file by the file), it
// is told of each as a link and none is entered.
TEST (KVFolderWalk, LinksAskedForAreToldAndNeverEntered)
{
    kvtest::TempFolder temp;
    const auto root = temp.get();
    write (root.getChildFile ("Song/take.wav"));
    link ("..", root.getChildFile ("Song/Up"));
    link ("take.wav", root.getChildFile ("Song/copy.wav"));
    link ("nowhere", root.getChildFile ("Song/gone.wav"));

    auto options = everything();
    options.whatToLookFor = juce::File::findFiles;
    options.listLinks = true;
    EXPECT_EQ (walked (root, options), lines ({ "Song/Up (link)", "Song/copy.wav (link)", "Song/gone.wav (link)", "Song/take.wav" }));
}

// A tree deeper than the bound ends at the bound: the levels below it are not entered.
TEST (KVFolderWalk, TheDepthIsBounded)
{
    kvtest::TempFolder temp;
    auto folder = temp.get();
    for (int level = 1; level <= KVFolderWalk::defaultDepth + 8; ++level)
    {
        folder = folder.getChildFile ("d");
        write (folder.getChildFile ("f" + juce::String (level) + ".wav"));
    }

    // The file of level n lies n + 1 levels below the start.
    juce::StringArray names;
    for (const auto& file : KVFolderWalk::allBelow (temp.get()))
        names.add (file.getFileName());
    EXPECT_EQ (names.size(), KVFolderWalk::defaultDepth - 1);
    EXPECT_TRUE (names.contains ("f" + juce::String (KVFolderWalk::defaultDepth - 1) + ".wav"));
    EXPECT_FALSE (names.contains ("f" + juce::String (KVFolderWalk::defaultDepth) + ".wav"));

    auto options = everything();
    options.maxDepth = 3;
    EXPECT_EQ (walked (temp.get(), options), lines ({ "d", "d/d", "d/d/d", "d/d/f2.wav", "d/f1.wav" }));
}

// The kinds, hidden files, patterns and the visitor's stop are those of the listing a walk
// replaces; the order is the names' own.
TEST (KVFolderWalk, KindsPatternsHiddenFilesAndStop)
{
    kvtest::TempFolder temp;
    const auto root = temp.get();
    write (root.getChildFile ("b.wav"));
    write (root.getChildFile ("a.WAV"));
    write (root.getChildFile (".hidden.wav"));
    write (juce::File (root.getFullPathName() + "/~home.wav"));
    write (root.getChildFile ("Kits/k.aif"));
    write (root.getChildFile (".Hidden/h.wav"));

    EXPECT_EQ (KVFolderWalk::childrenOf (root, juce::File::findDirectories), juce::Array<juce::File> (root.getChildFile (".Hidden"), root.getChildFile ("Kits")));
    EXPECT_EQ (walked (root, [] { auto o = everything(); o.wildcard = "*.wav;*.aif"; o.whatToLookFor = juce::File::findFiles; return o; }()),
               lines ({ ".Hidden/h.wav", ".hidden.wav", "Kits/k.aif", "b.wav", "~home.wav" }));
    EXPECT_EQ (walked (root, [] { auto o = everything(); o.whatToLookFor = juce::File::findFiles | juce::File::ignoreHiddenFiles; return o; }()),
               lines ({ "Kits/k.aif", "a.WAV", "b.wav", "~home.wav" }));
    // A name that starts with "~" is a name here, never a home folder.
    EXPECT_TRUE (KVFolderWalk::childrenOf (root, juce::File::findFiles).contains (juce::File (root.getFullPathName() + "/~home.wav")));

    int seen = 0;
    EXPECT_FALSE (KVFolderWalk::walk (root, everything(), [&seen] (const KVFolderWalk::Entry&) { return ++seen < 2; }));
    EXPECT_EQ (seen, 2);

    EXPECT_TRUE (KVFolderWalk::holdsAnything (root));
    EXPECT_FALSE (KVFolderWalk::holdsAnything (root.getChildFile ("missing")));
    const auto linkOnly = root.getChildFile ("LinkOnly");
    link ("nowhere", linkOnly.getChildFile ("gone"));
    EXPECT_TRUE (KVFolderWalk::holdsAnything (linkOnly));
    EXPECT_TRUE (KVFolderWalk::childrenOf (linkOnly).isEmpty());
}

// A name that is not UTF-8 (a Latin-1 disk) is passed over, never made into a path that names
// another file, and the caller hears of it with its folder and its very bytes; a folder of such
// a name is not entered. Its readable neighbours are walked as ever.
TEST (KVFolderWalk, NamesThatAreNotUtf8ArePassedOverAndTold)
{
    kvtest::TempFolder temp;
    const auto root = temp.get();
    write (root.getChildFile ("Takes/kick.wav"));
    ASSERT_TRUE (kvtest::writeRawNamed (root.getChildFile ("Takes"), kvtest::latin1TakeName()));
    ASSERT_TRUE (kvtest::makeRawNamedFolder (root, "Caf\xe9"));
    ASSERT_TRUE (kvtest::writeRawNamed (root, "Caf\xe9/inside.wav"));
    ASSERT_TRUE (kvtest::writeRawNamed (root, "notes \xe9.txt"));

    struct Told { juce::String folder; std::string raw; bool isFolder; };
    std::vector<Told> told;
    auto options = everything();
    options.wildcard = "*.wav";
    options.onUnreadableName = [&told] (const juce::String& folder, const std::string& raw, bool isFolder)
    {
        told.push_back ({ folder, raw, isFolder });
    };

    EXPECT_EQ (walked (root, options), "Takes/kick.wav");

    // The folder that is not entered, and the take; not the text file no walk of takes wants.
    ASSERT_EQ (told.size(), 2u);
    EXPECT_EQ (told[0].folder, root.getFullPathName());
    EXPECT_EQ (told[0].raw, "Caf\xe9");
    EXPECT_TRUE (told[0].isFolder);
    EXPECT_EQ (told[1].folder, root.getChildFile ("Takes").getFullPathName());
    EXPECT_EQ (told[1].raw, kvtest::latin1TakeName());
    EXPECT_FALSE (told[1].isFolder);

    // Nothing of the person's is touched.
    EXPECT_TRUE (kvtest::rawNamedExists (root.getChildFile ("Takes"), kvtest::latin1TakeName()));
}

// The staging names a pull makes are the ones the walks pass over.
TEST (KVFolderWalk, TheNamesPassedOverAreThoseThePullsAndDownloadsMake)
{
    for (const juce::String name : { ".Song.pulling-0123456789ab", ".korvanthell-pulling-0123456789ab", ".Kick_temp1f.wav",
                                     ".Pad_temp00ff" })
        EXPECT_TRUE (KVWorkFileNames::isPassedOver (name)) << name;

    for (const juce::String name : { "Song.pulling-0123456789ab", ".Song.pulling-0123456789AB", ".korvanthell-pulling-0123",
                                     "Kick_temp1f.wav", ".Kick_temp.wav", "._temp1f.wav", ".Kick_tempXY.wav", "take.wav" })
        EXPECT_FALSE (KVWorkFileNames::isPassedOver (name)) << name;

    EXPECT_EQ (KVWorkFileNames::downloadTargetName (".Pad_temp00ff12.aif"), "Pad.aif");
    EXPECT_EQ (KVWorkFileNames::downloadTargetName (".Pad_temp00ff"), "Pad");
}

} // namespace KVFolderWalkTestFile
