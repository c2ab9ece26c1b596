#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Small pictures the client draws for itself: the default icon of a task row, the cross of
    the task indicator's cancel button, the thumbs of sliders, ticks, close crosses and the
    dark tab icons. Each is made once per process and shared.
*/
namespace KVBuiltInImages
{
    /** 17 x 17: an archive with a zipper, the icon of a task that brings none of its own. */
    juce::Image taskIcon();

    /** 14 x 14: a dark cross on a light disc. */
    juce::Image cancelCross();

    /** The grip of sliders and range bars (15 x 18), or the thin position mark of the
        player's seek bar (3 x 13). */
    juce::Image sliderThumb (bool playerMark);

    /** 10 x 10: the grey cross of the dialogs' title-bar close button. */
    juce::Image closeButton();

    /** 8 x 8: the grey cross of a token chip's delete button. */
    juce::Image tagDelete();

    /** 15 x 11: the dark tick on a picked contact tile. */
    juce::Image contactTick();

    /** 20 x 16: the tick of the sound-library check box (drawn at 10 x 10). */
    juce::Image checkedTick();

    /** A dark tab's icon: two equally wide pictures side by side, the left one for the front
        tab (white) and the right one for the others (grey). `kind` 0..6 picks home, project
        creation, projects, current project, invitations, chat and media library, each at the
        size the tab bar expects. */
    juce::Image tabIcon (int kind);

    /** The player's pictures. */
    enum class Player { play, pause, forward, rewind, volumeMute, volumeFull };
    /** play 33 x 38, pause 29 x 38, forward and rewind 33 x 22, volumeMute 7 x 9,
        volumeFull 13 x 11; dark grey shapes on transparency. */
    juce::Image player (Player);
}
