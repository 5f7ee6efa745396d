#include "PluginEditor.h"
#include "support/EditorInspector.h"

#include <benchmark/benchmark.h>

#include <cmath>

// What the editor costs on the message thread: a full repaint (opening, uncovering), the
// refresh that runs 30 times a second while the window is open, and opening the window.
// Times are per paint, per tick or per editor.
namespace
{
using Editor = std::unique_ptr<juce::AudioProcessorEditor>;

// An open editor whose display has a full history of moving traces and lit meters, as while
// the player plays.
struct PlayingEditor
{
    KestrandProcessor processor;
    Editor window { processor.createEditorIfNeeded() };
    KestrandEditor& editor = dynamic_cast<KestrandEditor&> (*window);
    juce::Image image { juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true };

    PlayingEditor()
    {
        EditorInspector inspect { editor };
        for (int tick = 0; tick < 100; ++tick)
        {
            const auto phase = static_cast<float> (tick) * 0.2f;
            processor.inputLevel = 0.05f + 0.04f * std::sin (phase);
            processor.breathingGain = 0.6f + 0.3f * std::cos (phase * 0.5f);
            processor.wetLevel = 0.1f;
            inspect.refresh();
        }
    }
};

// The editor's own paint(): background, texts, panel, meters and traces.
void editorPaintOwn (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PlayingEditor playing;

    for (auto _ : state)
    {
        juce::Graphics g (playing.image);
        playing.editor.paint (g);
    }
}

// What one 30 Hz repaint draws: the editor and every control over it.
void editorPaintFull (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PlayingEditor playing;

    for (auto _ : state)
    {
        juce::Graphics g (playing.image);
        playing.editor.paintEntireComponent (g, true);
    }
}

// What each 30 Hz tick costs: one refresh and the repaint of the areas it marks, the display
// panel and the footer, with whatever controls overlap them.
void editorRefresh (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PlayingEditor playing;
    EditorInspector inspect { playing.editor };

    juce::RectangleList<int> refreshed;
    for (const auto& area : kestrand::layout::painted::refreshedAreas)
        refreshed.add ({ area.x, area.y, area.width, area.height });

    for (auto _ : state)
    {
        inspect.refresh();
        juce::Graphics g (playing.image);
        g.reduceClipRegion (refreshed);
        playing.editor.paintEntireComponent (g, true);
    }
}

// Opening the window: the look with its knob face, the controls and their bindings, and the
// background picture, decoded afresh (cold: the image cache emptied between editors) or taken
// from the image cache (warm).
void editorConstruction (benchmark::State& state)
{
    const bool cold = state.range (0) != 0;
    const juce::ScopedJuceInitialiser_GUI juce;
    KestrandProcessor processor;

    for (auto _ : state)
    {
        Editor window (processor.createEditorIfNeeded());
        benchmark::DoNotOptimize (window.get());

        state.PauseTiming();
        window.reset();
        if (cold)
            juce::ImageCache::releaseUnusedImages();
        state.ResumeTiming();
    }
    state.SetLabel (cold ? "cold: picture decoded" : "warm: picture cached");
}

// The first paint of a new editor, which also scales the background to the window's pixels.
void editorFirstPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    KestrandProcessor processor;
    juce::Image image (juce::Image::ARGB, 1080, 720, true);

    for (auto _ : state)
    {
        state.PauseTiming();
        Editor window (processor.createEditorIfNeeded());
        state.ResumeTiming();

        juce::Graphics g (image);
        window->paintEntireComponent (g, true);

        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK (editorPaintOwn)->Unit (benchmark::kMillisecond);
BENCHMARK (editorPaintFull)->Unit (benchmark::kMillisecond);
BENCHMARK (editorRefresh)->Unit (benchmark::kMillisecond);
BENCHMARK (editorConstruction)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);
BENCHMARK (editorFirstPaint)->Unit (benchmark::kMillisecond);
