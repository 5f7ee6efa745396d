// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PluginEditor.h"
#include "testsupport/EditorInspector.h"
#include "testsupport/RepaintRecorder.h"

#include <benchmark/benchmark.h>

#include <cmath>

// What the editor costs on the message thread: a full repaint (opening, uncovering), the
// refresh that runs 30 times a second while the window is open, and opening the window.
// Times are per paint, per tick or per editor; the benchmark program also reads each as a
// ratio to editorFill, the floor of touching every pixel of the window once.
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
        editor.setVisible (true);
        EditorInspector inspect { editor };
        for (int tick = 0; tick < 100; ++tick)
        {
            play (tick);
            inspect.editor.refresh();
        }
    }

    // What the audio thread publishes at a tick while the player plays.
    void play (int tick)
    {
        const auto phase = static_cast<float> (tick) * 0.2f;
        processor.inputLevel = 0.05f + 0.04f * std::sin (phase);
        processor.breathingGain = 0.6f + 0.3f * std::cos (phase * 0.5f);
        processor.wetLevel = 0.1f + 0.05f * std::sin (phase * 0.3f);
    }
};

// Paints what the editor asked to repaint since the recorder was last cleared, as the window's
// peer would on its next frame.
void paintRequested (KestrandEditor& editor, RepaintRecorder& recorder, juce::Image& image)
{
    if (! recorder.areas().isEmpty())
    {
        juce::Graphics g (image);
        g.reduceClipRegion (recorder.areas());
        editor.paintEntireComponent (g, true);
    }
    recorder.clear();
}

// The floor: one opaque fill of an image the size of the window, the least any full repaint
// can cost.
void editorFill (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::Image image (juce::Image::ARGB, kestrand::layout::editorWidth, kestrand::layout::editorHeight, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff2a3f4f));
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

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

// What each 30 Hz tick costs while the player plays: one refresh with new published values and
// the repaint of the areas it asks for, with whatever controls overlap them.
void editorRefresh (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PlayingEditor playing;
    EditorInspector inspect { playing.editor };
    auto& recorder = RepaintRecorder::install (playing.editor);

    int tick = 100;
    for (auto _ : state)
    {
        playing.play (tick++);
        inspect.editor.refresh();
        paintRequested (playing.editor, recorder, playing.image);
    }
}

// What each 30 Hz tick costs in an open editor while no audio plays: the display has settled,
// so the refresh asks for no repaint.
void editorIdleRefresh (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PlayingEditor playing;
    EditorInspector inspect { playing.editor };
    playing.processor.inputLevel = 0.0f;
    playing.processor.breathingGain = 1.0f;
    playing.processor.wetLevel = 0.0f;
    for (int tick = 0; tick < 300; ++tick)
        inspect.editor.refresh();
    auto& recorder = RepaintRecorder::install (playing.editor);

    for (auto _ : state)
    {
        inspect.editor.refresh();
        paintRequested (playing.editor, recorder, playing.image);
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

// The first paint of a new editor: its controls and its display area drawn for the first time
// (the pictures shared by every editor were drawn by an earlier one).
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

BENCHMARK (editorFill)->Unit (benchmark::kMillisecond);
BENCHMARK (editorPaintOwn)->Unit (benchmark::kMillisecond);
BENCHMARK (editorPaintFull)->Unit (benchmark::kMillisecond);
BENCHMARK (editorRefresh)->Unit (benchmark::kMillisecond);
BENCHMARK (editorIdleRefresh)->Unit (benchmark::kMillisecond);
BENCHMARK (editorConstruction)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);
BENCHMARK (editorFirstPaint)->Unit (benchmark::kMillisecond);
