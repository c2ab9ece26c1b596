#!/usr/bin/env python3
"""Fails when the product lists a folder outside its folder walker.

Every walk over a person's folders goes through platform/KVFolderWalk, which never follows a
link, passes over what the programs make while they work there (a pull's staging folder, a
download's hidden file) and bounds its depth. Anywhere else these listings are refused:
- the framework's: File::findChildFiles, getNumberOfChildFiles, containsSubDirectories,
  RangedDirectoryIterator, DirectoryIterator;
- the framework's classes that walk inside: DirectoryContentsList, the plug-in formats'
  searches (a call of searchPathsForPlugins, a call of findAllTypesForFile that names a file
  or folder: the built-in formats are asked with an empty one) and PluginDirectoryScanner;
- the system's: opendir, fdopendir, scandir, scandirat, nftw, ftw, fts_open, glob;
- the standard library's: std::filesystem::directory_iterator and recursive_directory_iterator.
A listing that has its reason to walk on its own (a walk of the program's own folders, or one
that must see what the walker passes over) carries a comment that starts with "folder-walk:"
and gives the reason, on its line or on the line just above it.
Comments and string literals are not read for the listings. Every listing found is printed with
its place, and the program exits 1.

  check_folder_walks.py <repository root>
  check_folder_walks.py --self-test
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_outside_input_doors import cases_hold, check_tree, main, strip_comments_and_strings  # noqa: E402

ROOTS = ("client", "common", "plugin", "platform", "render", "tools")

DOOR = ("platform/KVFolderWalk.",)

LISTING = re.compile(r"(?<![\w])(?:\b(?:findChildFiles|getNumberOfChildFiles|containsSubDirectories)\s*\(|(?:juce::)?(?:Ranged)?DirectoryIterator\b"
                     r"|(?:::)?(?:fd)?opendir\s*\(|(?:::)?scandir(?:at)?\s*\(|(?:::)?n?ftw\s*\(|(?:::)?fts_open\s*\(|(?:::)?glob\s*\("
                     r"|(?:juce::)?DirectoryContentsList\b|(?:juce::)?PluginDirectoryScanner\b"
                     r"|(?<=\.)\s*searchPathsForPlugins\s*\(|(?<=->)\s*searchPathsForPlugins\s*\("
                     r"|(?<=\.)\s*findAllTypesForFile\s*\((?![^,;()]*,\s*\{\s*\}\s*\))"
                     r"|(?<=->)\s*findAllTypesForFile\s*\((?![^,;()]*,\s*\{\s*\}\s*\))"
                     r"|(?:std::)?(?:filesystem::)?(?:recursive_)?directory_iterator\b)")
REASON = re.compile(r"//\s*folder-walk:\s*\S")


def has_reason(lines, line):
    """Whether the listing on the line (1-based) carries its reason there or just above."""
    return any(REASON.search(lines[i]) for i in (line - 1, line - 2) if 0 <= i < len(lines))


def violations_in(relative_path, text):
    if relative_path.startswith(DOOR):
        return []
    code = strip_comments_and_strings(text)
    lines = text.split("\n")
    found = []
    for m in LISTING.finditer(code):
        line = code.count("\n", 0, m.start()) + 1
        if not has_reason(lines, line):
            found.append((line, "folder listed outside platform/KVFolderWalk: " + m.group(0).rstrip("( ")))
    return found


def check(root):
    return check_tree(root, ROOTS, violations_in, "%d folder listing(s) bypass the folder walker without a reason",
                      "every folder walk goes through the folder walker or gives its reason")


def self_test():
    refused = [
        "auto found = folder.findChildFiles (juce::File::findFiles, true);",
        "auto found = folder.findChildFiles (juce::File::findFiles, false, \"*.wav\", juce::File::FollowSymlinks::no);",
        "for (const auto& e : juce::RangedDirectoryIterator (folder, true)) {}",
        "for (const auto& e : RangedDirectoryIterator (folder, false, \"*\")) {}",
        "juce::DirectoryIterator it (folder, true);",
        "if (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0) {}",
        "if (folder.containsSubDirectories()) {}",
        "DIR* d = opendir (path);",
        "DIR* d = ::fdopendir (fd);",
        "int n = scandir (path, &names, nullptr, alphasort);",
        "nftw (path, visit, 16, FTW_PHYS);",
        "for (auto& e : std::filesystem::recursive_directory_iterator (path)) {}",
        "for (auto& e : fs::directory_iterator (path)) {}",
        "int n = ::scandirat (fd, \".\", &names, nullptr, alphasort);",
        "glob (pattern, 0, nullptr, &found);",
        "if (::glob (pattern, GLOB_NOSORT, nullptr, &found) == 0) {}",
        "juce::DirectoryContentsList list (nullptr, thread);",
        "auto list = std::make_unique<DirectoryContentsList> (&filter, thread);",
        "auto found = format.searchPathsForPlugins (folders, true, false);",
        "auto found = format->searchPathsForPlugins (folders, true);",
        "format.findAllTypesForFile (found, bundle.getFullPathName());",
        "format->findAllTypesForFile (found, path);",
        "juce::PluginDirectoryScanner scanner (list, format, folders, true, pedal);",
        "// a reason far above does not count\n\nauto found = folder.findChildFiles (2, false);",
        "// folder-walk:\nauto found = folder.findChildFiles (2, false);",
    ]
    accepted = [
        "auto found = KVFolderWalk::allBelow (folder, juce::File::findFiles, \"*.wav\");",
        "auto found = KVFolderWalk::childrenOf (folder);",
        "KVFolderWalk::walk (root, options, visit);",
        "// folder.findChildFiles (juce::File::findFiles, true) would follow links",
        "const char* s = \"RangedDirectoryIterator\";",
        "// folder-walk: the preview cache, the program's own folder\n"
        "for (const auto& e : juce::RangedDirectoryIterator (folder, false)) {}",
        "DIR* d = ::fdopendir (fd);   // folder-walk: removal by descriptors, links never entered",
        "int fd = ::openat (at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);",
        "bool holdsDirectoryIterators = true;",
        "format.findAllTypesForFile (builtIns, {});",
        "NewPluginDirectoryScanner scanner (list, format, folders, true, pedal);",
        "juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return {}; }",
        "void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results, const juce::String& id) override;",
        "bool globalOption = true; int scandirate = 0;",
        "// folder-walk: LV2's library reads only the bundles a folder holds itself\n"
        "auto found = format.searchPathsForPlugins (folders, true, false);",
    ]
    ok = cases_hold(violations_in, "client/x/Y.cpp", refused, accepted)
    if violations_in("platform/KVFolderWalk.cpp", "DIR* folder = ::fdopendir (listing);"):
        print("the walker's own listing wrongly caught")
        ok = False
    if not violations_in("platform/KVFolderWalker.cpp", "DIR* folder = ::fdopendir (listing);"):
        print("a listing beside the walker not caught")
        ok = False
    print("self-test " + ("passed" if ok else "failed"))
    return 0 if ok else 1


if __name__ == "__main__":
    main(__doc__, check, self_test)
