/*
 * Finds a desktop folder by taking the text of the settings file, searching it for the kind's
 * entry and falling back to an English name under home. get() drives the steps: settingsFile()
 * picks the path, KVUtf8::fileText() turns a file it cannot load into empty text, and entryIn()
 * works on that text alone. Nothing is cached, so each call reads the file again.
 */
#include "platform/KVUserFolders.h"

#include "platform/KVUtf8.h"

#include <cstdlib>

namespace
{
    juce::File homeFolder()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }

    juce::String usualName (const juce::String& kind)
    {
        // The names a fresh English desktop gives them.
        if (kind == "DOCUMENTS")   return "Documents";
        if (kind == "DESKTOP")     return "Desktop";
        return kind.substring (0, 1) + kind.substring (1).toLowerCase();
    }
}

juce::File KVUserFolders::settingsFile()
{
    // A path that is not UTF-8 would name another folder: the default is taken then.
    const auto configHome = KVUtf8::name (std::getenv ("XDG_CONFIG_HOME"));
    // A relative or empty variable fails the absolute-path test, so ~/.config is taken.
    const auto config = (configHome.has_value() && juce::File::isAbsolutePath (*configHome))
                            ? juce::File (*configHome)
                            : homeFolder().getChildFile (".config");
    return config.getChildFile ("user-dirs.dirs");
}

juce::File KVUserFolders::entryIn (const juce::String& text, const juce::String& kind, const juce::File& home)
{
    const auto key = "XDG_" + kind + "_DIR";
    juce::File found;

    juce::StringArray lines;
    lines.addLines (text);
    for (const auto& raw : lines)
    {
        const auto line = raw.trim();
        if (line.startsWithChar ('#') || line.upToFirstOccurrenceOf ("=", false, false).trim() != key)
            continue;

        const auto value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
        if (value.startsWith ("$HOME"))
        {
            // "$HOME/Music" leaves "/Music"; "$HOMEX/a" leaves "X/a", which is skipped and keeps
            // any earlier match.
            const auto rest = value.substring (5);
            // The leading slash must go: getChildFile() takes a path starting with one as absolute
            // and would drop home.
            if (rest.isEmpty() || rest.startsWithChar ('/'))
                found = rest.trimCharactersAtStart ("/").isEmpty() ? home : home.getChildFile (rest.trimCharactersAtStart ("/"));
        }
        else if (value.startsWithChar ('/'))
        {
            found = juce::File (value);
        }
        // The last entry of a kind counts, as for xdg-user-dir.
    }

    return found;
}

juce::File KVUserFolders::get (const juce::String& kind)
{
    const auto home = homeFolder();
    const auto entry = entryIn (KVUtf8::fileText (settingsFile()), kind, home);
    if (entry != juce::File() && entry != home)
        return entry;
    return home.getChildFile (usualName (kind));
}
