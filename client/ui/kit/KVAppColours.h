/*
 * Gives drawing code its colours by name, as constants built when the program loads. Constants at
 * namespace scope have internal linkage, so each source file that includes this header holds its
 * own copies: compare them by value, not by address. The uint8 casts choose the constructor; four
 * plain ints would be ambiguous between JUCE's integer and float versions. KVAppLookAndFeel.cpp
 * reads many of these values, and some of its results rest on one colour being exactly equal to
 * another or clearly different from it.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// The client's fixed palette. Drawing code names the constant it wants; the values never
// change at run time. Alpha 254 is part of the palette's values, not a rounding: only
// TabContentBackground is fully opaque, PopupMenuBackgroundColour lets what lies under a
// popup menu show through, and TagsPanelEditBackgroundColour is fully transparent.
// Colours with equal values are separate constants on purpose, so each can change alone.
namespace KVAppColours
{
    // A colour with alpha 254 still blends with what is below, and juce::Colour::isOpaque()
    // returns false for it: white at 254 over black gives 254, not 255. A component that declares
    // itself opaque therefore needs a fully opaque fill underneath.
    const juce::Colour HeaderBarBackgroundColour                ((juce::uint8) 204, (juce::uint8) 204, (juce::uint8) 204, (juce::uint8) 254);
    // Fills the whole rectangle behind text editors and combo boxes in KVAppLookAndFeel, so it
    // shows in the four corners outside their rounded outline. An editor placed on another
    // background will show small grey corners.
    const juce::Colour TabContentBackground                     ((juce::uint8) 229, (juce::uint8) 229, (juce::uint8) 229, (juce::uint8) 255);
    const juce::Colour LoadProjectTabContentBackground          ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254);
    const juce::Colour BrowseTabContentBackground               ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254);
    const juce::Colour NotificationsTabContentBackground        ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254);
    const juce::Colour InvitesTabContentBackground              ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254);
    const juce::Colour ViewForEmptyScreenContentBackground      ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254);
    // Used for the heading above the licence in the share dialog. Other text constants below
    // repeat its value, so changing this one does not darken or lighten them.
    const juce::Colour StdTextColour                            ((juce::uint8) 51, (juce::uint8) 51, (juce::uint8) 51, (juce::uint8) 254);
    const juce::Colour LocalFileTextColour                      ((juce::uint8) 59, (juce::uint8) 155, (juce::uint8) 200, (juce::uint8) 254);
    const juce::Colour TabBarBackground                         ((juce::uint8) 77, (juce::uint8) 77, (juce::uint8) 77, (juce::uint8) 254);
    // Equal to TabBarBackground, so a button filled with it does not stand out from a bar filled
    // with that colour. The selected value below is 18 steps lighter in each channel.
    const juce::Colour TabBarButtonBackground                   ((juce::uint8) 77, (juce::uint8) 77, (juce::uint8) 77, (juce::uint8) 254);
    const juce::Colour TabBarButtonSelectedBackground           ((juce::uint8) 95, (juce::uint8) 95, (juce::uint8) 95, (juce::uint8) 254);
    const juce::Colour TabBarButtonTextColour                   ((juce::uint8) 162, (juce::uint8) 162, (juce::uint8) 162, (juce::uint8) 254);
    const juce::Colour TabBarButtonSelectedTextColour           ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254);
    const juce::Colour TabBarBackButtonTextColour               ((juce::uint8) 68, (juce::uint8) 180, (juce::uint8) 227, (juce::uint8) 254);
    const juce::Colour HeaderBarUserInfoUserLabelTextColour     ((juce::uint8) 51, (juce::uint8) 51, (juce::uint8) 51, (juce::uint8) 254);
    const juce::Colour HeaderBarUserInfoProjectsLabelTextColour ((juce::uint8) 102, (juce::uint8) 102, (juce::uint8) 102, (juce::uint8) 254);
    // The plain disc that paintAvatarOnOff() draws when there is no valid picture.
    const juce::Colour HeaderBarUserAvaBackground               ((juce::uint8) 51, (juce::uint8) 51, (juce::uint8) 51, (juce::uint8) 254);
    const juce::Colour LoginWindowTitleLaberTextColour          ((juce::uint8) 51, (juce::uint8) 51, (juce::uint8) 51, (juce::uint8) 254);
    const juce::Colour LoginWindowVersionLaberTextColour        ((juce::uint8) 161, (juce::uint8) 161, (juce::uint8) 161, (juce::uint8) 254);
    const juce::Colour LoginWindowTextEditorTextColour          ((juce::uint8) 185, (juce::uint8) 185, (juce::uint8) 185, (juce::uint8) 254);
    const juce::Colour LoginWindowTextEditorPlaceholderColour   ((juce::uint8) 185, (juce::uint8) 185, (juce::uint8) 185, (juce::uint8) 254);
    const juce::Colour LoginWindowTextEditorBackgroundColour    ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254);
    const juce::Colour LoginWindowTextButtonTextColour          ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254);
    const juce::Colour LoginWindowTextButtonBackgroundColour    ((juce::uint8) 68, (juce::uint8) 180, (juce::uint8) 227, (juce::uint8) 254);
    const juce::Colour LoginWindowTextEditorOutlineLight        ((juce::uint8) 227, (juce::uint8) 227, (juce::uint8) 227, (juce::uint8) 254);
    const juce::Colour LoginWindowTextEditorOutline             ((juce::uint8) 201, (juce::uint8) 201, (juce::uint8) 201, (juce::uint8) 254);
    // Differs from TextEditorHighlightColour only in blue, 254 against 234. The two are easy to
    // mistake for one value, but an equality test between them fails.
    const juce::Colour LoginWindowTextEditorHighlight           ((juce::uint8) 208, (juce::uint8) 229, (juce::uint8) 254, (juce::uint8) 254);
    const juce::Colour ChatButtonBorderColour                   ((juce::uint8) 216, (juce::uint8) 216, (juce::uint8) 216, (juce::uint8) 254);
    // One step darker than ChatTabContentColour in each channel, 254 against 255; the last 254 is
    // the alpha.
    const juce::Colour ChatButtonBackgroundColour               ((juce::uint8) 254, (juce::uint8) 254, (juce::uint8) 254, (juce::uint8) 254);
    const juce::Colour ChatButtonSelectedBackgroundColour       ((juce::uint8) 229, (juce::uint8) 229, (juce::uint8) 229, (juce::uint8) 254);
    const juce::Colour ChatButtonTextColour                     ((juce::uint8) 172, (juce::uint8) 172, (juce::uint8) 172, (juce::uint8) 254);
    const juce::Colour ChatButtonSelectedTextColour             ((juce::uint8) 51, (juce::uint8) 51, (juce::uint8) 51, (juce::uint8) 254);
    const juce::Colour ChatHeaderCaptionColour                  ((juce::uint8) 31, (juce::uint8) 31, (juce::uint8) 31, (juce::uint8) 254);
    // Also the rim around the status dot in paintAvatarOnOff(). The rim looks like a gap between
    // dot and avatar as long as the avatar stands on this same colour, so change the two
    // backgrounds together.
    const juce::Colour ChatTabContentColour                     ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254);
    const juce::Colour ChatTabRowSeparatorColour                ((juce::uint8) 195, (juce::uint8) 195, (juce::uint8) 195, (juce::uint8) 254);
    const juce::Colour TabHeaderBackgroundColour                ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254);
    // The status dot of a user who is online; NotOnlineColour takes its place otherwise. The dot
    // has no other sign of the state, so the two must stay easy to tell apart.
    const juce::Colour OnlineColour                             ((juce::uint8) 59, (juce::uint8) 209, (juce::uint8) 84, (juce::uint8) 254);
    const juce::Colour NotOnlineColour                          ((juce::uint8) 242, (juce::uint8) 82, (juce::uint8) 39, (juce::uint8) 254);
    const juce::Colour ReadMessageInRoomTextColour              ((juce::uint8) 164, (juce::uint8) 164, (juce::uint8) 164, (juce::uint8) 254);
    // Alpha 232 of 255 is about 91 percent, so some 9 percent of what lies below comes through.
    const juce::Colour PopupMenuBackgroundColour                ((juce::uint8) 77, (juce::uint8) 77, (juce::uint8) 77, (juce::uint8) 232);
    const juce::Colour PopupMenuSeparatorColour                 ((juce::uint8) 102, (juce::uint8) 102, (juce::uint8) 102, (juce::uint8) 254);
    // The same red, green and blue as PopupMenuBackgroundColour, with alpha 254 in place of 232.
    // The highlight is therefore just the loss of the see-through effect: over a dark background
    // it is faint, over a light one the row turns visibly darker.
    const juce::Colour PopupMenuHighlightedColour               ((juce::uint8) 77, (juce::uint8) 77, (juce::uint8) 77, (juce::uint8) 254);
    const juce::Colour PopupMenuTextColour                      ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254);
    // Replaces PopupMenuTextColour for inactive items. The tick is filled with whichever of the
    // two the item's text uses.
    const juce::Colour PopupMenuDisabledTextColour              ((juce::uint8) 170, (juce::uint8) 170, (juce::uint8) 170, (juce::uint8) 254);
    // Also the background of table headers, through drawTableHeaderBackground(), so a change here
    // reaches tables too.
    const juce::Colour NewProjectTabContentColour               ((juce::uint8) 229, (juce::uint8) 229, (juce::uint8) 229, (juce::uint8) 254);
    const juce::Colour TableCellBorderColour                    ((juce::uint8) 229, (juce::uint8) 229, (juce::uint8) 229, (juce::uint8) 254);
    const juce::Colour TableListBoxBorderColour                 ((juce::uint8) 193, (juce::uint8) 193, (juce::uint8) 193, (juce::uint8) 254);
    const juce::Colour TableCellProjectStatusEnabledTextColour  ((juce::uint8) 67, (juce::uint8) 178, (juce::uint8) 224, (juce::uint8) 254);
    const juce::Colour TableCellTextColour                      ((juce::uint8) 146, (juce::uint8) 146, (juce::uint8) 146, (juce::uint8) 254);
    const juce::Colour TableListBoxRowSelectedColour            ((juce::uint8) 208, (juce::uint8) 229, (juce::uint8) 234, (juce::uint8) 254);
    const juce::Colour TextIconButtonTextColour                 ((juce::uint8) 153, (juce::uint8) 153, (juce::uint8) 153, (juce::uint8) 254);
    const juce::Colour FramesDescriptionLabelsTextColour        ((juce::uint8) 86, (juce::uint8) 86, (juce::uint8) 86, (juce::uint8) 254);
    const juce::Colour FramesCommentLabelTextColour             ((juce::uint8) 164, (juce::uint8) 164, (juce::uint8) 164, (juce::uint8) 254);
    const juce::Colour FramesTextEditorPlaceholderColour        ((juce::uint8) 185, (juce::uint8) 185, (juce::uint8) 185, (juce::uint8) 254);
    // The base for each button whose requested colour is not exactly ButtonMainBackgroundColour.
    // Hover and press are derived from it: hover gives a grey of about 205, press about 154.
    const juce::Colour ButtonStdBackgroundColour                ((juce::uint8) 185, (juce::uint8) 185, (juce::uint8) 185, (juce::uint8) 254);
    // Works as a marker as well as a colour: drawButtonBackground() compares the requested colour
    // with it for equality. The similar blue (68, 180, 227) used elsewhere in this palette is one
    // step off in green and blue, so a button that asks for that one is drawn grey.
    const juce::Colour ButtonMainBackgroundColour               ((juce::uint8) 68, (juce::uint8) 179, (juce::uint8) 226, (juce::uint8) 254);
    // Drawn on both the main and the grey buttons, in each of their states, so it has to be
    // readable on both bases and on their lighter hover versions.
    const juce::Colour ButtonTextColour                         ((juce::uint8) 245, (juce::uint8) 245, (juce::uint8) 245, (juce::uint8) 254);
    // The normal outline, from which the other two are computed: about 227 for a disabled box and
    // about 154 for a focused one. A much lighter value here would make the disabled outline
    // vanish against the white fill.
    const juce::Colour TextEditorOutlineColour                  ((juce::uint8) 216, (juce::uint8) 216, (juce::uint8) 216, (juce::uint8) 254);
    const juce::Colour TextEditorBackgroundColour               ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254);
    const juce::Colour TextEditorHighlightColour                ((juce::uint8) 208, (juce::uint8) 229, (juce::uint8) 234, (juce::uint8) 254);
    // Drawn one pixel below the radio mark and then mostly covered by it, so what remains is a
    // thin lower edge that looks like a shadow.
    const juce::Colour RadioTickBoxBorderDropColour             ((juce::uint8) 211, (juce::uint8) 211, (juce::uint8) 211, (juce::uint8) 254);
    const juce::Colour RadioTickBoxBorderColour                 ((juce::uint8) 196, (juce::uint8) 196, (juce::uint8) 196, (juce::uint8) 254);
    const juce::Colour RadioTickBoxBackgroundColour             ((juce::uint8) 250, (juce::uint8) 250, (juce::uint8) 250, (juce::uint8) 254);
    // The inner dot that drawTickBox() passes on for toggle buttons. drawRadioMark() takes the
    // dot's colour as an argument, so another caller can pass a different one, such as the blue
    // below.
    const juce::Colour RadioTickBoxTickedBackgroundColour       ((juce::uint8) 117, (juce::uint8) 117, (juce::uint8) 117, (juce::uint8) 254);
    const juce::Colour RadioTickBoxTickedBackgroundBlueColour   ((juce::uint8) 68, (juce::uint8) 180, (juce::uint8) 227, (juce::uint8) 254);
    const juce::Colour ContentSeparatorColour                   ((juce::uint8) 195, (juce::uint8) 195, (juce::uint8) 195, (juce::uint8) 254);
    const juce::Colour ComboBoxTriangleColour                   ((juce::uint8) 136, (juce::uint8) 136, (juce::uint8) 136, (juce::uint8) 254);
    const juce::Colour ComboBoxItemTextColour                   ((juce::uint8) 106, (juce::uint8) 106, (juce::uint8) 106, (juce::uint8) 254);
    const juce::Colour ComboBoxPopupMenuItemHighlightedColour   ((juce::uint8) 230, (juce::uint8) 230, (juce::uint8) 230, (juce::uint8) 254);
    const juce::Colour CheckedListBoxTextColour                 ((juce::uint8) 146, (juce::uint8) 146, (juce::uint8) 146, (juce::uint8) 254);
    const juce::Colour FilesBrowserLineColour                   ((juce::uint8) 163, (juce::uint8) 163, (juce::uint8) 163, (juce::uint8) 254);
    const juce::Colour FilesBrowserSelectedItemBackgroundColour ((juce::uint8) 217, (juce::uint8) 217, (juce::uint8) 217, (juce::uint8) 254);
    const juce::Colour FilesBrowserTextColour                   ((juce::uint8) 102, (juce::uint8) 102, (juce::uint8) 102, (juce::uint8) 254);
    const juce::Colour PushPullButtonBackgroundColour           ((juce::uint8) 217, (juce::uint8) 60, (juce::uint8) 85, (juce::uint8) 254);
    const juce::Colour TagsTextEditorTextColour                 ((juce::uint8) 51, (juce::uint8) 51, (juce::uint8) 51, (juce::uint8) 254);
    const juce::Colour TagsTextEditorObjectBackgroundColour     ((juce::uint8) 229, (juce::uint8) 229, (juce::uint8) 229, (juce::uint8) 254);
    const juce::Colour ProgressBarTrackColour                   ((juce::uint8) 209, (juce::uint8) 209, (juce::uint8) 209, (juce::uint8) 254);
    // The filled part of the progress bars and the chosen range of the interval bar. The secondary
    // progress uses it too, with its alpha replaced by 50, so one change recolours them together.
    const juce::Colour ProgressBarTrackProgressedColour         ((juce::uint8) 255, (juce::uint8) 144, (juce::uint8) 66, (juce::uint8) 254);
    const juce::Colour TagsPanelBackgroundColour                ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254);
    // White with alpha 0: filling with it changes no pixel, so whatever was painted before stays
    // visible. Code that needs a real background has to draw its own.
    const juce::Colour TagsPanelEditBackgroundColour            (juce::Colours::transparentWhite);
    const juce::Colour TagsPanelButtonBackgroundColour          ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254);
    // The On colours belong together: white text needs this blue behind it, since
    // TagsPanelButtonTextOnColour on the plain button background would be white on white.
    const juce::Colour TagsPanelButtonBackgroundOnColour        ((juce::uint8) 68, (juce::uint8) 180, (juce::uint8) 227, (juce::uint8) 254);
    const juce::Colour TagsPanelButtonTextColour                ((juce::uint8) 136, (juce::uint8) 136, (juce::uint8) 136, (juce::uint8) 254);
    const juce::Colour TagsPanelButtonTextOnColour              ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254);
    const juce::Colour TagsPanelButtonBorderColour              ((juce::uint8) 136, (juce::uint8) 136, (juce::uint8) 136, (juce::uint8) 254);
    const juce::Colour TagsPanelSeparatiorLineColour            ((juce::uint8) 221, (juce::uint8) 221, (juce::uint8) 221, (juce::uint8) 254);
    const juce::Colour SoundLibItemBackgroundColour             ((juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 254);
    const juce::Colour SoundLibSeparatorLine                    ((juce::uint8) 206, (juce::uint8) 206, (juce::uint8) 206, (juce::uint8) 254);
    // A pale orange, unlike the pale blue of the other selected rows in
    // TableListBoxRowSelectedColour and LoadProjectSelectedItemBackgroundColour.
    const juce::Colour SoundLibSelectedItemBackgroundColour     ((juce::uint8) 255, (juce::uint8) 243, (juce::uint8) 236, (juce::uint8) 254);
    const juce::Colour SoundLibLinesColour                      ((juce::uint8) 163, (juce::uint8) 163, (juce::uint8) 163, (juce::uint8) 254);
    const juce::Colour LoadProjectSelectedItemBackgroundColour  ((juce::uint8) 208, (juce::uint8) 229, (juce::uint8) 234, (juce::uint8) 254);
    // Despite its name it does not make a button blue under KVAppLookAndFeel: it is not equal to
    // ButtonMainBackgroundColour, so drawButtonBackground() falls back to the grey.
    const juce::Colour blueButtonBackgroundColour               ((juce::uint8) 68, (juce::uint8) 180, (juce::uint8) 227, (juce::uint8) 254);
}
