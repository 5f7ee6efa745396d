// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The editor's image caches. Images that look the same in every editor (the knob face, the
// static parts of each knob size, the window's unchanging layer) are drawn once and shared by
// all editors of the process instead of being drawn again for every editor and every frame;
// each control keeps an image of itself between its repaints.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrand::imagecache
{

// What a shared image shows; with its size in component pixels and the pixel scale it was
// drawn for, it names one image.
enum class Kind
{
    knobTexture,
    knobBase,
    windowLayer
};

struct Key
{
    Kind kind;
    int width = 0, height = 0;
    float pixelScale = 1.0f;

    bool operator<(const Key& other) const noexcept;
};

// The image under `key`, drawn by `make` the first time it is asked for and kept until the
// framework shuts down, or until images of three other pixel scales have been asked for since.
// Message thread only.
juce::Image shared (const Key& key, const std::function<juce::Image()>& make);

// How many images are held, for the tests.
std::size_t sharedCount();

// The whole physical pixels that an area of the window touches at `pixelScale`, counted from
// the window's top left. At 75, 125 or 150 % an area may start or end between two pixels; its
// image then covers both, so that it is drawn back as a plain copy of pixels.
juce::Rectangle<int> coveredPixels (juce::Rectangle<int> area, float pixelScale);

// An image of `width` x `height` component pixels at `pixelScale`, and a context that draws on
// it in component pixels; the image is later drawn back with drawAt.
juce::Image makeImage (juce::Image::PixelFormat format, int width, int height, float pixelScale);
void scaleForDrawing (juce::Graphics& g, float pixelScale);

// A context on an image of the window's `pixels` (from coveredPixels) that draws in the
// window's component pixels.
void drawInWindowPixels (juce::Graphics& g, juce::Rectangle<int> pixels, float pixelScale);

// Draws an image made at `pixelScale` with its top left at `topLeft` in component pixels, as a
// plain copy of pixels when the context's own scale is that pixel scale: never resampled, so an
// image is only ever shown at the resolution it was drawn at.
void drawAt (juce::Graphics& g, const juce::Image& image, juce::Point<float> topLeft, float pixelScale);

// Draws an image of the window's `pixels` back over them, in a context whose origin lies at
// `origin` of the window.
void drawOverPixels (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> pixels, float pixelScale,
                     juce::Point<int> origin = {});

// The physical pixels per component pixel of the context.
float pixelScaleOf (juce::Graphics& g);

// A control's last image, drawn over the part of its parent's unchanging layer that lies
// beneath it, and drawn again only where the control repainted itself. Over an opaque layer the
// image is opaque too, so repainting the window copies its pixels, and the parent need not
// paint beneath it. Installed with install(); the control owns it. Only for controls whose
// parent draws nothing but that layer beneath them.
class ControlImageCache final : public juce::CachedComponentImage
{
public:
    // The parent's layer at a pixel scale, in the parent's component pixels.
    using Layer = std::function<juce::Image (float pixelScale)>;

    static void install (juce::Component& control, Layer layerBeneath);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    ControlImageCache (juce::Component& control, Layer layerBeneath);

    juce::Component& control;
    Layer layer;
    juce::Image image; // the window's pixels under the control (coveredPixels)
    juce::RectangleList<int> validArea;
    float imageScale = 0.0f;
};

} // namespace kestrand::imagecache
