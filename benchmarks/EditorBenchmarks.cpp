#include "PluginEditor.h"

#include <benchmark/benchmark.h>

namespace
{
// An open editor, painted into an image the way the host's window repaints it:
// the editor is opaque, so the Linux window renders it into an RGB image.
struct OpenEditor
{
    explicit OpenEditor (int scalePercent = 100)
    {
        editor->setWindowScale (scalePercent);
        image = juce::Image (juce::Image::RGB, editor->getWidth(), editor->getHeight(), true);
    }

    ~OpenEditor() { processor.editorBeingDeleted (editor.get()); }

    RumoProcessor processor;
    std::unique_ptr<RumoEditor> editor{ dynamic_cast<RumoEditor*> (processor.createEditor()) };
    juce::Image image;
};

// What the 66 ms timer costs: the whole window, children included, at the
// window's scale in percent.
void BM_EditorPaint (benchmark::State& state)
{
    OpenEditor open (static_cast<int> (state.range (0)));

    for (auto _ : state)
    {
        juce::Graphics g (open.image);
        open.editor->paintEntireComponent (g, true);
    }
}

// The background, header and glow alone, drawn every time instead of cached.
void BM_EditorPaintBackgroundUncached (benchmark::State& state)
{
    OpenEditor open;

    for (auto _ : state)
    {
        juce::Graphics g (open.image);
        open.editor->paintBackground (g);
    }
}
} // namespace

BENCHMARK (BM_EditorPaint)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorPaintBackgroundUncached)->Unit (benchmark::kMillisecond);
