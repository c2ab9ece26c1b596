#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

/**
    The one way both programs ask the person for files or a folder: the desktop's chooser
    program (zenity, or kdialog in a KDE session or where zenity is missing) when one is
    installed, else the framework's own chooser window (never its native one).

    The chooser program is looked for in the folders of $PATH by reading them, and started
    through the child reaper with an argument list, no shell: the framework's native chooser
    forks `which` to find the program, and waits for it on the message thread; it forks the
    program itself and runs code that allocates in the forked copy of a program with threads
    (a host's), which can hang there; it also moves the whole program's working folder to the
    start folder.

    A choice is asynchronous: the message thread never waits for the chooser. Its answer comes
    on the message thread, once, to the callback given; a callback that reaches into a window
    holds a SafePointer to it. The caller keeps the Choice while it waits: letting it go ends
    the chooser program (or closes the framework's window) and the callback is never called.
*/
namespace KVFileChooser
{
    struct Request
    {
        juce::String title;
        /** Where the chooser starts; the home folder when this is no folder. */
        juce::File startFolder;
        /** Patterns such as "*.wav;*.aiff" (empty: any file). */
        juce::String wildcards;
        bool folder = false;
        bool multiple = false;
    };

    /** The files (or folders) chosen, each existing and of the kind asked for; empty when
        the person cancelled or the chooser could not be shown. */
    using Done = std::function<void (const juce::Array<juce::File>&)>;

    class Choice : private juce::Timer
    {
    public:
        Choice (const Request& request, Done done);
        ~Choice() override;

    private:
        void timerCallback() override;
        void finish (const juce::Array<juce::File>& chosen);

        Request request;
        Done done;
        int pid = -1;
        int output = -1;
        std::string answer;
        std::unique_ptr<juce::FileChooser> window;

        JUCE_DECLARE_NON_COPYABLE (Choice)
    };

    /** Shows the chooser; call on the message thread. */
    std::unique_ptr<Choice> launch (const Request& request, Done done);

    /** The desktop's chooser program found in $PATH, or an invalid file when there is none;
        nothing is started to find it. */
    juce::File desktopChooserProgram();

    /** The arguments the desktop chooser program is started with (the program first). */
    juce::StringArray argumentsFor (const juce::File& program, const juce::String& title, const juce::File& startFolder,
                                    const juce::String& wildcards, bool folder, bool multiple = false);
}
