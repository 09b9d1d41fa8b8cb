// One paint of each control face at the sizes the windows use: the main
// window's panel, a captioned button and the viewer's tone slider.
#include "controls/FlatButton.h"
#include "controls/FlatSlider.h"
#include "controls/RingPanel.h"

#include <benchmark/benchmark.h>

using namespace controls;

static void PanelPaint(benchmark::State& state) {
    RingPanel panel;
    panel.resize(329, 126);
    for (auto _ : state)
        benchmark::DoNotOptimize(panel.render());
}
BENCHMARK(PanelPaint)->Unit(benchmark::kMicrosecond);

static void ButtonPaint(benchmark::State& state) {
    FlatButton button;
    gfx::Font font = button.captionFont();
    font.height = 13;
    button.setCaptionFont(font);
    button.setCaption(QStringLiteral("Abbrechen"));
    for (auto _ : state)
        benchmark::DoNotOptimize(button.render());
}
BENCHMARK(ButtonPaint)->Unit(benchmark::kMicrosecond);

static void SliderPaint(benchmark::State& state) {
    FlatSlider slider;
    slider.resize(249, 21);
    slider.setLow(-255);
    slider.setHigh(255);
    slider.setPosition(100);
    slider.setSliderWidth(20);
    slider.setIndicators(2);
    slider.setTracked(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(slider.render());
}
BENCHMARK(SliderPaint)->Unit(benchmark::kMicrosecond);
