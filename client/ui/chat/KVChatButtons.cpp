/*
 * Gives an image button one image for its normal, hover and pressed states, told apart only by
 * opacity; the button keeps its size and the image is scaled into it with its proportions kept.
 */
#include "client/ui/chat/KVChatButtons.h"

namespace KVChatButtons
{
    void setUp (juce::ImageButton& button, const juce::Image& image, juce::Button::Listener* listener,
                float normal, float over, float down)
    {
        button.setImages (false, true, true,
                          image, normal, juce::Colours::transparentBlack,
                          image, over, juce::Colours::transparentBlack,
                          image, down, juce::Colours::transparentBlack);
        button.setConnectedEdges (juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
        if (listener != nullptr)
            button.addListener (listener);
    }
}
