// Every temporal feature at the frame rates VJ machines run at: the same
// scene drawn at 30, 60, 120 and 240 frames a second must show the same
// thing at the same moments. Each row measures one feature's visible result
// in the pipeline's own targets, and every rate must come within the row's
// share of what 60 frames a second shows.

#include "effects/orvane/Qiro_Orvane.h"
#include "fx/FXBase.h"
#include "sdk/PluginMain.h"
#include "tests/gpu/EffectHarness.h"
#include "tests/gpu/GLTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using vyx::test::EffectHarness;

namespace {

// Wide and short, so the field stays small (480 x 120) at any rate.
constexpr int kWidth = 160;
constexpr int kHeight = 40;

// The input as it is, so only the framework's temporal passes are at work,
// or the effect's own look, for what a host sees of them.
class PlainEffect : public FXBase {
public:
    PlainEffect() { SetupEffect("void main() { fragColor = texture( inputTexture, i_uv ); }\n", false, 0, 0); }
};

void Set(FXBase& fx, const std::string& name, float value)
{
    fx.Parameters().SetValue(fx.Parameters().IndexOf(name), value);
}

// A soft disc of light grey, premultiplied, `alpha` at its heart, centred
// at x (uv of the width) in the middle of the picture's height.
std::vector<std::uint8_t> Disc(double x, double alpha)
{
    std::vector<std::uint8_t> rgba(static_cast<size_t>(kWidth * kHeight * 4), 0);
    const double radius = 0.3 * kHeight;
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kWidth; ++px) {
            const double d = std::hypot(px + 0.5 - x * kWidth, py + 0.5 - kHeight / 2.0) - radius;
            const double a = alpha * std::clamp(0.5 - d / 2.0, 0.0, 1.0);
            std::uint8_t* p = &rgba[static_cast<size_t>((py * kWidth + px) * 4)];
            p[3] = static_cast<std::uint8_t>(std::lround(255.0 * a));
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::lround(0.8 * 255.0 * a));
        }
    return rgba;
}

// The moving disc's scene: still at x 0.2 for a fifth of a second, while
// the pipeline's pairs fill (two frames, however long they are), then at
// 0.6 uv a second for half a second, then still at 0.5.
constexpr double kMoveStart = 0.2;
constexpr double kMoveEnd = 0.7;
double DiscX(double t)
{
    return 0.2 + 0.6 * std::clamp(t - kMoveStart, 0.0, kMoveEnd - kMoveStart);
}

// A longer show for what is counted over many pieces: after the same fifth
// of a second at rest, the disc swings between x 0.2 and 0.8 at 0.6 uv a
// second for three seconds.
double SwingingX(double t)
{
    const double travelled = 0.6 * std::max(t - kMoveStart, 0.0);
    const double phase = std::fmod(travelled, 1.2);
    return 0.2 + (phase < 0.6 ? phase : 1.2 - phase);
}

// Read-outs of the pipeline's targets.
struct Probe {
    const FXBase& fx;
    const EffectHarness& harness;
    const std::vector<std::uint8_t>& input; // this frame's

    // Output pixels where the effect shows: more than `levels` from the
    // input in any channel.
    double Shown(int levels) const
    {
        const std::vector<std::uint8_t> out = harness.ReadOutput();
        double n = 0.0;
        for (size_t i = 0; i < out.size(); i += 4) {
            int d = 0;
            for (size_t c = 0; c < 4; ++c)
                d = std::max(d, std::abs(int(out[i + c]) - int(input[i + c])));
            n += d > levels ? 1.0 : 0.0;
        }
        return n;
    }

    vyx::test::FXBaseInspectorView View() const { return FXBaseInspector::View(fx); }
    std::vector<float> Field(GLuint framebuffer) const
    {
        return EffectHarness::ReadTexture(framebuffer, View().fieldWidth, View().fieldHeight);
    }
    // Texels of a single-channel result above `floor`.
    static double Count(const std::vector<float>& texels, float floor)
    {
        double n = 0.0;
        for (size_t i = 0; i < texels.size(); i += 4)
            n += texels[i] > floor ? 1.0 : 0.0;
        return n;
    }
    static double Sum(const std::vector<float>& texels, int channel)
    {
        double sum = 0.0;
        for (size_t i = static_cast<size_t>(channel); i < texels.size(); i += 4)
            sum += texels[i];
        return sum;
    }
    // The mean horizontal displacement the look rides on.
    double InertiaX() const
    {
        const ffglqs::RenderTarget& inertia = FXBaseInspector::InertiaField(fx);
        const std::vector<float> texels =
            EffectHarness::ReadTexture(inertia.Framebuffer(), inertia.Width(), inertia.Height());
        return Sum(texels, 0) / static_cast<double>(texels.size() / 4);
    }
    // One channel of a full-picture target at the picture's centre.
    static float AtCentre(GLuint framebuffer, int width, int height, int channel)
    {
        const std::vector<float> texels = EffectHarness::ReadTexture(framebuffer, width, height);
        const size_t centre = static_cast<size_t>((height / 2) * width + width / 2);
        return texels[centre * 4 + static_cast<size_t>(channel)];
    }
    // One of the pieces' four state textures (0 to 3).
    std::vector<float> DebrisState(int texture) const
    {
        const std::vector<const ffglqs::RenderTarget*> targets = FXBaseInspector::DebrisTargets(fx);
        const size_t at = static_cast<size_t>(1 + View().debrisIndex * 5 + texture);
        return EffectHarness::ReadTexture(targets[at]->Framebuffer(), 96, 1);
    }
    // Pieces born this frame.
    double Births() const { return Sum(DebrisState(2), 2); }
};

// What one row measures: it sets the effect up, then is called after every
// frame with the frame's time, and tells its figure at the end.
struct Measure {
    bool look; // the effect's own look rather than the input as it is
    std::map<std::string, float> settings;
    double duration;
    std::function<std::vector<std::uint8_t>(double t)> input;
    std::function<void(double t, double fps, const Probe& probe, std::vector<double>& figures)> observe;
};

struct RateRow {
    const char* name;
    double share; // how far from the 60 fps figure each rate may come
    Measure measure;
};

void PrintTo(const RateRow& row, std::ostream* os) { *os << row.name; }

// A moment of the scene, in seconds, reached within half a frame.
bool At(double t, double moment, double fps)
{
    return std::fabs(t - moment) < 0.5 / fps;
}

std::vector<double> RunScene(const Measure& measure, double fps)
{
    EffectHarness harness;
    // The effect's own clock (the arcs, the glow's pulse) steps with the
    // host's, so every rate draws the same look at the same moment.
    setenv("VYX_CLOCK_STEP", std::to_string(1.0 / fps).c_str(), 1);
    std::unique_ptr<FXBase> effect;
    if (measure.look)
        effect = std::make_unique<Qiro_Orvane>();
    else
        effect = std::make_unique<PlainEffect>();
    EXPECT_TRUE(harness.Create(kWidth, kHeight));
    EXPECT_EQ(vyx::SetUpInstance(*effect, {0, 0, kWidth, kHeight}), FF_SUCCESS);
    for (const auto& [name, value] : measure.settings)
        Set(*effect, name, value);
    std::vector<double> figures;
    std::vector<std::uint8_t> input;
    const Probe probe{*effect, harness, input};
    const int frames = static_cast<int>(std::lround(measure.duration * fps));
    for (int k = 0; k <= frames; ++k) {
        const double t = k / fps;
        input = measure.input(t);
        harness.SetInput(input, kWidth, kHeight);
        EXPECT_EQ(harness.Process(*effect, 10.0 + t), FF_SUCCESS);
        measure.observe(t, fps, probe, figures);
    }
    effect->DeInitGL();
    harness.Release();
    unsetenv("VYX_CLOCK_STEP");
    return figures;
}

const std::vector<std::uint8_t> MovingDisc(double t)
{
    return Disc(DiscX(t), 1.0);
}

// The rows. A row keeps its figures in the order it first pushes them.
std::vector<RateRow> Rows()
{
    // Values observed at fixed moments: a figure per moment.
    const auto moments = [](std::vector<double> at, std::function<double(double t, const Probe&)> figure) {
        return [at, figure](double t, double fps, const Probe& probe, std::vector<double>& figures) {
            if (figures.empty())
                figures.assign(at.size(), 0.0);
            for (size_t k = 0; k < at.size(); ++k)
                if (At(t, at[k], fps))
                    figures[k] = figure(t, probe);
        };
    };
    std::vector<RateRow> rows;

    // The body's swing: how far the look lags behind the move at most, and
    // how far it swings past once the disc stops.
    rows.push_back({"physics_lag_and_overshoot",
                    0.10,
                    {false,
                     {{"Inertia", 2.0f}, {"Edge_Smooth", 0.0f}},
                     kMoveEnd + 0.7,
                     MovingDisc,
                     [](double t, double, const Probe& probe, std::vector<double>& figures) {
                         if (figures.empty())
                             figures.assign(2, 0.0);
                         const double d = probe.InertiaX();
                         if (t <= kMoveEnd)
                             figures[0] = std::max(figures[0], -d); // behind a move to the right
                         else
                             figures[1] = std::max(figures[1], d);
                     }}});

    // The motion reveal: the area it shows while the disc moves and 0.3 s
    // after it stops.
    rows.push_back({"reveal_area_and_trail",
                    0.15,
                    {false,
                     {{"Motion_Mode", 1.0f}, {"Motion", 1.0f}},
                     kMoveEnd + 0.3,
                     MovingDisc,
                     moments({kMoveStart + 0.25, kMoveEnd, kMoveEnd + 0.3}, [](double, const Probe& probe) {
                         const vyx::test::FXBaseInspectorView view = probe.View();
                         return Probe::Count(EffectHarness::ReadTexture(FXBaseInspector::RevealFramebuffer(probe.fx),
                                                                        view.inputStableWidth, view.inputStableHeight),
                                             0.02f);
                     })}});

    // What a host sees of it: the pixels where the effect shows in Motion
    // mode, two thirds into the move and as it stops, and on average over
    // the 0.3 s after it stops (each 30th of a second, which every rate
    // draws).
    rows.push_back({"motion_mode_shown_area",
                    0.15,
                    {true,
                     {{"Motion_Mode", 1.0f}, {"Motion", 1.0f}},
                     kMoveEnd + 0.3,
                     MovingDisc,
                     [](double t, double fps, const Probe& probe, std::vector<double>& figures) {
                         if (figures.empty())
                             figures.assign(4, 0.0);
                         if (At(t, kMoveStart + 0.25, fps))
                             figures[0] = probe.Shown(8);
                         if (At(t, kMoveEnd, fps))
                             figures[1] = probe.Shown(8);
                         const double thirtieths = t * 30.0;
                         if (t > kMoveEnd + 0.01 && std::fabs(thirtieths - std::round(thirtieths)) < 15.0 / fps) {
                             figures[3] += 1.0;
                             figures[2] += (probe.Shown(8) - figures[2]) / figures[3];
                         }
                     }}});

    // The motion history: all of it while the disc moves and 0.3 s after.
    rows.push_back({"motion_history",
                    0.10,
                    {false,
                     {{"Edge_Smooth", 0.0f}},
                     kMoveEnd + 0.3,
                     MovingDisc,
                     moments({kMoveStart + 0.25, kMoveEnd, kMoveEnd + 0.3}, [](double, const Probe& probe) {
                         return Probe::Sum(probe.Field(FXBaseInspector::MotionFramebuffer(probe.fx)), 0);
                     })}});

    // The stabilisers over a fast fade of alpha (0.35 to 0.65 in a tenth of
    // a second, fast enough for the catch-up to work all along): how far
    // they stay behind the input two thirds into the fade, at its end and a
    // 15th of a second after it. A smoothing that keeps r of a gap each 60th
    // keeps r^n over a frame of n 60ths, so a step settles on one curve at
    // any rate; but a fade the host samples n 60ths apart arrives in steps n
    // times as large, and such a smoothing trails a steady fade by
    // r^n n / (1 - r^n) of the fade's change per 60th: 2.15 at 30 fps, 2.57
    // at 60 and 2.92 at 240 for Edge_Smooth 0.8 (r 0.72). That is the
    // sampling, not a rule: a smoothing that trailed every fade alike would
    // settle a step on a different curve at each rate. Hence the wider share.
    const auto fadeAlpha = [](double t) { return 0.35 + 0.3 * std::clamp((t - 0.2) / 0.1, 0.0, 1.0); };
    const auto fade = [fadeAlpha](double t) { return Disc(0.5, fadeAlpha(t)); };
    const std::vector<double> settle = {0.2 + 2.0 / 30.0, 0.3, 0.3 + 2.0 / 30.0};
    // The gap behind the fade at the disc's centre: the stabilised input's
    // alpha, or the stabilised field's mask.
    const auto behind = [fadeAlpha](bool field) {
        return [fadeAlpha, field](double t, const Probe& probe) {
            const vyx::test::FXBaseInspectorView view = probe.View();
            const float held = field ? Probe::AtCentre(FXBaseInspector::StableFieldFramebuffer(probe.fx),
                                                       view.fieldWidth, view.fieldHeight, 0)
                                     : Probe::AtCentre(FXBaseInspector::StableInputAlphaFramebuffer(probe.fx),
                                                       view.inputStableWidth, view.inputStableHeight, 0);
            return fadeAlpha(t) - held;
        };
    };
    rows.push_back({"stabilised_input_settling", 0.30, {false, {}, 0.4, fade, moments(settle, behind(false))}});
    rows.push_back({"stabilised_field_settling", 0.30, {false, {}, 0.4, fade, moments(settle, behind(true))}});

    // Debris thrown off the swinging disc: the pieces born. (Each piece's
    // flight, exact at any rate, is the simulation's own test.)
    rows.push_back({"debris_births_per_second",
                    0.10,
                    {false,
                     {{"Material", 9.0f}, {"Debris", 0.03f}},
                     3.2,
                     [](double t) { return Disc(SwingingX(t), 1.0); },
                     [](double t, double, const Probe& probe, std::vector<double>& figures) {
                         if (figures.empty())
                             figures.assign(1, 0.0);
                         if (t > kMoveStart)
                             figures[0] += probe.Births();
                     }}});
    return rows;
}

class FrameRateTest : public testing::TestWithParam<RateRow> {};

TEST_P(FrameRateTest, EveryRateShowsWhatSixtyFramesASecondShow)
{
    const RateRow& row = GetParam();
    const std::vector<double> sixty = RunScene(row.measure, 60.0);
    ASSERT_FALSE(sixty.empty());
    for (double figure : sixty)
        ASSERT_GT(std::fabs(figure), 1e-6) << "the scene shows nothing to compare";
    for (double fps : {30.0, 120.0, 240.0}) {
        const std::vector<double> figures = RunScene(row.measure, fps);
        ASSERT_EQ(figures.size(), sixty.size());
        // The table, for the log: each figure against 60 fps.
        std::string line = std::string(row.name) + " at " + std::to_string(static_cast<int>(fps)) + " fps:";
        for (size_t k = 0; k < figures.size(); ++k)
            line += " " + std::to_string(100.0 * (figures[k] / sixty[k] - 1.0)) + "%";
        std::printf("%s\n", line.c_str());
        for (size_t k = 0; k < figures.size(); ++k)
            EXPECT_NEAR(figures[k], sixty[k], row.share * std::fabs(sixty[k]))
                << fps << " fps, figure " << k << ": " << figures[k] << " (60 fps: " << sixty[k] << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Features, FrameRateTest, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<RateRow>& info) { return std::string(info.param.name); });

} // namespace
