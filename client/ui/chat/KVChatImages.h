#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The small pictures of the chat views (buttons of the bars, rows and lists, placeholders),
    drawn once per process at their natural size and kept in the framework's image cache.
*/
namespace KVChatImages
{
    enum class Kind
    {
        play, file, tarvo, send, smile, clip, closeAttachment, plus, closeButton, download,
        playWhite, playBlack, option, compose, accept, decline, hide, emptyInvites
    };

    juce::Image get (Kind kind);
}
