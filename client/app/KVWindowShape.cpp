// Built on its own (no shared header, no batch): it asks the framework's headers for its X11
// window system, which they leave out unless asked.
#include "client/app/KVWindowShape.h"

#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <string>
#include <vector>

namespace
{
    ::Display* frameworkDisplay()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }
}

bool KVWindowShape::screenIsComposited()
{
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return false;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto name = "_NET_WM_CM_S" + std::to_string (DefaultScreen (display));
    const auto selection = XInternAtom (display, name.c_str(), False);
    return selection != None && XGetSelectionOwner (display, selection) != None;
}

void KVWindowShape::cutTo (juce::Component& onDesktop, const juce::Path& shape)
{
    auto* display = frameworkDisplay();
    auto* peer = onDesktop.getPeer();
    if (display == nullptr || peer == nullptr)
        return;

    // The window's pixels, which the framework scales from the component's.
    const auto scale = (float) peer->getPlatformScaleFactor();
    const int width = juce::roundToInt ((float) onDesktop.getWidth() * scale);
    const int height = juce::roundToInt ((float) onDesktop.getHeight() * scale);
    if (width <= 0 || height <= 0)
        return;

    // The path as the window's pixels draw it; a pixel at least half covered belongs to it.
    juce::Image mask (juce::Image::SingleChannel, width, height, true);
    {
        juce::Graphics g (mask);
        g.setColour (juce::Colours::white);
        g.fillPath (shape, juce::AffineTransform::scale (scale));
    }

    // One rectangle for each run of covered pixels in a row.
    std::vector<XRectangle> runs;
    const juce::Image::BitmapData pixels (mask, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width;)
        {
            if (*pixels.getPixelPointer (x, y) < 128)
            {
                ++x;
                continue;
            }
            const int from = x;
            while (x < width && *pixels.getPixelPointer (x, y) >= 128)
                ++x;
            runs.push_back ({ (short) from, (short) y, (unsigned short) (x - from), 1 });
        }
    }

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto window = (::Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    int eventBase = 0, errorBase = 0;
    if (! XShapeQueryExtension (display, &eventBase, &errorBase))
        return;
    XShapeCombineRectangles (display, window, ShapeBounding, 0, 0, runs.data(), (int) runs.size(), ShapeSet, YXBanded);
    XFlush (display);
}
