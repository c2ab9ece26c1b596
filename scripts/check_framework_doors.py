#!/usr/bin/env python3
"""Fails when the product makes one of the framework's choosers or temporary files outside its door.

- juce::FileChooser and juce::FilenameComponent: the framework's native chooser forks `which
  zenity` and `which kdialog` and waits for each on the message thread, then forks the chooser
  itself. Both programs ask through platform/KVFileChooser (a file-name field through
  platform/KVFilenameField), which finds the chooser without a fork and starts it through the
  child reaper.
- juce::TemporaryFile: it writes a visible "<name>_temp<hex><ext>" beside its target, which a
  walk of a person's or the library's folders takes as their file. A save there goes through
  platform/KVWorkFile, whose hidden name every walk passes over. The framework's hidden form
  (TemporaryFile::useHiddenFile on the same line) makes that same name and is let be.
The framework's classes that walk inside (a contents list, the plug-in formats' searches) are
refused by check_folder_walks.py. A use that has its reason (a temporary file in the system's
own temporary folder) carries a comment that starts with "framework-door:" and gives the
reason, on its line or on the line just above it. Comments and string literals are not read.
Every use found is printed with its place, and the program exits 1.

  check_framework_doors.py <repository root>
  check_framework_doors.py --self-test
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_outside_input_doors import cases_hold, check_tree, main, strip_comments_and_strings  # noqa: E402

ROOTS = ("client", "common", "plugin", "platform", "render", "tools")

DOORS = {
    "FileChooser": ("platform/KVFileChooser.",),
    "FilenameComponent": ("platform/KVFilenameField.",),
    "TemporaryFile": ("platform/KVWorkFile.",),
}

CLASS = r"(?:juce::)?\b(FileChooser|FilenameComponent|TemporaryFile)"
# A construction: made by make_unique or new, declared with its arguments or as a default,
# or a temporary object; names of the type alone (a pointer, a reference) are no use of it.
MADE = re.compile(r"(?:make_(?:unique|shared)\s*<\s*" + CLASS + r"\s*>"
                  r"|\bnew\s+" + CLASS + r"\b"
                  r"|" + CLASS + r"\s+\w+\s*[({;]"
                  r"|" + CLASS + r"\s*[({])")
REASON = re.compile(r"//\s*framework-door:\s*\S")


def has_reason(lines, line):
    return any(REASON.search(lines[i]) for i in (line - 1, line - 2) if 0 <= i < len(lines))


def violations_in(relative_path, text):
    code = strip_comments_and_strings(text)
    lines = text.split("\n")
    found = []
    for m in MADE.finditer(code):
        kind = next(g for g in m.groups() if g)
        if relative_path.startswith(DOORS[kind]):
            continue
        line = code.count("\n", 0, m.start()) + 1
        if kind == "TemporaryFile" and "useHiddenFile" in code.split("\n")[line - 1]:
            continue
        if not has_reason(lines, line):
            found.append((line, "juce::%s made outside its door %s" % (kind, DOORS[kind][0] + "*")))
    return found


def check(root):
    return check_tree(root, ROOTS, violations_in, "%d chooser(s) or temporary file(s) bypass their door without a reason",
                      "every chooser and temporary file goes through its door or gives its reason")


def self_test():
    refused = [
        "chooser = std::make_unique<juce::FileChooser> (\"Import\", juce::File(), \"*.wav\");",
        "juce::FileChooser chooser (\"Pick\", start, \"*.mid\", true);",
        "if (juce::FileChooser (\"Pick\").browseForFileToOpen()) {}",
        "auto* c = new FileChooser (\"Pick\");",
        "field = std::make_unique<juce::FilenameComponent> (\"where\", file, true, true, false, {}, {}, \"none\");",
        "juce::FilenameComponent field { \"where\", file, true, true, false, {}, {}, {} };",
        "juce::TemporaryFile temporary (file);",
        "juce::TemporaryFile scratch;",
        "auto t = std::make_shared<TemporaryFile> (target);",
        "// framework-door: a reason far above does not count\n\njuce::TemporaryFile temporary (file);",
        "// framework-door:\njuce::TemporaryFile temporary (file);",
    ]
    accepted = [
        "KVWorkFile temporary (file);",
        "juce::TemporaryFile partial (target, juce::TemporaryFile::useHiddenFile);",
        "importChooser = KVFileChooser::launch (request, done);",
        "std::unique_ptr<KVFileChooser::Choice> chooser;",
        "void filenameComponentChanged (juce::FilenameComponent* chooser) override;",
        "[] (const juce::FileChooser& chooser) {}",
        "class PullDialog : public juce::FilenameComponentListener {};",
        "folderChooser = std::make_unique<KVFilenameField> (\"where\", file, true, true, {}, \"none\");",
        "void launchFileChooser (const juce::String& title);",
        "// juce::TemporaryFile temporary (file) would leave a visible name",
        "const char* s = \"juce::FileChooser chooser (x);\";",
        "// framework-door: in the system's temporary folder, no person's folder\n"
        "const juce::TemporaryFile temporary (\".wav\");",
        "const juce::TemporaryFile temporary (\".wav\");   // framework-door: the system's temporary folder",
    ]
    ok = cases_hold(violations_in, "plugin/x/Y.cpp", refused, accepted)
    for door, snippet in (("platform/KVFileChooser.cpp", "window = std::make_unique<juce::FileChooser> (t, s, w, false);"),
                          ("platform/KVFilenameField.cpp", ": juce::FilenameComponent (name, file, true, true, false, w, {}, t)"),
                          ("platform/KVWorkFile.cpp", "juce::TemporaryFile temporary (target);")):
        if violations_in(door, snippet):
            print("the door's own use wrongly caught: " + door)
            ok = False
    if not violations_in("platform/KVFileChooser.cpp", "juce::TemporaryFile temporary (target);"):
        print("a temporary file in the chooser's door not caught")
        ok = False
    print("self-test " + ("passed" if ok else "failed"))
    return 0 if ok else 1


if __name__ == "__main__":
    main(__doc__, check, self_test)
