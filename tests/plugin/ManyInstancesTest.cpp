// Many instances of the built plugin at once, as a host runs several layers
// of the same effect: interleaved frames in one GL context, and in two
// contexts, each instance with its own parameters. Every instance must
// render exactly what it renders alone; anything an instance shared with
// another (state, GL objects, uniforms left set) shows as a difference.
//
// The look keys its arcs and the glow's pulse to each instance's own wall
// clock, which no two instances share, so every instance here has Arcs and
// Glow at 0; everything else it draws follows the host's time and its own
// history only, and so is exactly repeatable.

#include "host/GL.h"
#include "host/GLContext.h"
#include "host/HostDriver.h"
#include "host/TestSubject.h"
#include "tests/plugin/HostRender.h"
#include "tests/plugin/PluginTestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vyx::host;
using vyx::test::DifferentBytes;

namespace {

constexpr int kFrames = 3; // debris pieces show from the third frame on

using Settings = std::map<std::string, float>;

// One instance and the pictures it gave, stepped a frame at a time.
class Layer {
public:
    void Start(const Settings& settings, int width, int height)
    {
        std::string error;
        ASSERT_TRUE(driver_.Open(VYX_PLUGIN_PATH, error)) << error;
        const CallReport report = driver_.Instantiate(width, height);
        ASSERT_TRUE(report.Ok()) << report.Message();
        for (const auto& [name, value] : settings) {
            const ParameterDescription* p = driver_.FindParameter(name);
            ASSERT_NE(p, nullptr) << name;
            ASSERT_TRUE(driver_.SetParameter(p->index, value)) << name;
        }
    }

    // The walking subject's frame `frame` at the host time of 30 frames a second.
    void Step(const Image& input, int frame)
    {
        FrameRequest request;
        request.input = &input;
        request.time = frame / 30.0;
        Image output;
        const CallReport report = driver_.ProcessFrame(request, &output);
        EXPECT_TRUE(report.Ok()) << "frame " << frame << ": " << report.Message();
        outputs_.push_back(std::move(output));
    }

    void Stop() { driver_.Close(); }
    const std::vector<Image>& Outputs() const { return outputs_; }

private:
    HostDriver driver_;
    std::vector<Image> outputs_;
};

std::vector<Image> Subject(int width, int height)
{
    std::vector<Image> frames;
    for (int frame = 0; frame < kFrames; ++frame)
        frames.push_back(RenderTestSubject(frame, width, height, 30.0));
    return frames;
}

// What an instance with these settings renders with no other instance alive.
std::vector<Image> Alone(const Settings& settings, const std::vector<Image>& input)
{
    Layer layer;
    layer.Start(settings, input[0].width, input[0].height);
    for (int frame = 0; frame < kFrames; ++frame)
        layer.Step(input[static_cast<size_t>(frame)], frame);
    layer.Stop();
    return layer.Outputs();
}

void ExpectSamePictures(const std::vector<Image>& together, const std::vector<Image>& alone, const std::string& who)
{
    ASSERT_EQ(together.size(), alone.size()) << who;
    for (size_t frame = 0; frame < alone.size(); ++frame)
        EXPECT_EQ(DifferentBytes(together[frame], alone[frame]), 0)
            << who << ", frame " << frame << ": bytes that differ from the instance rendered alone";
}

// Sixteen looks that differ from each other: the chrome's strength, the mix
// with the input, the render scale (and so the route), the inertia and, on
// every fourth, debris. Hue only tints glow and arcs, which are off.
Settings LayerSettings(int i)
{
    Settings s{{"Arcs", 0.0f},
               {"Glow", 0.0f},
               {"Chrome", 0.05f + 0.06f * static_cast<float>(i)},
               {"Hue", static_cast<float>(i) / 16.0f},
               {"Mix", 1.0f - 0.1f * static_cast<float>(i % 5)},
               {"Render_Scale", static_cast<float>(i % 4)},
               {"Inertia", 0.25f * static_cast<float>(i % 9)}};
    if (i % 4 == 3) {
        s["Material"] = 1.0f; // "Auto"
        s["Debris"] = 1.0f;
    }
    return s;
}

TEST(ManyInstancesTest, SixteenInstancesInOneContextEachRenderTheirOwnPicture)
{
    constexpr int kLayers = 16;
    ASSERT_TRUE(vyx::test::HostContext().MakeCurrent());
    const std::vector<Image> input = Subject(96, 54);

    std::vector<std::unique_ptr<Layer>> layers;
    for (int i = 0; i < kLayers; ++i) {
        layers.push_back(std::make_unique<Layer>());
        layers.back()->Start(LayerSettings(i), 96, 54);
        ASSERT_FALSE(testing::Test::HasFatalFailure()) << "instance " << i;
    }
    // Interleaved, and in another order every frame, so no instance always
    // follows the same neighbour.
    for (int frame = 0; frame < kFrames; ++frame)
        for (int k = 0; k < kLayers; ++k) {
            const int i = frame % 2 == 0 ? k : (k * 7 + frame) % kLayers;
            layers[static_cast<size_t>(i)]->Step(input[static_cast<size_t>(frame)], frame);
        }
    for (auto& layer : layers)
        layer->Stop();

    // The looks really differ, so a picture handed to the wrong instance shows.
    for (int i = 0; i < kLayers; ++i)
        for (int j = i + 1; j < kLayers; ++j)
            ASSERT_GT(DifferentBytes(layers[static_cast<size_t>(i)]->Outputs().back(),
                                     layers[static_cast<size_t>(j)]->Outputs().back()),
                      0)
                << "instances " << i << " and " << j << " look alike";
    for (int i = 0; i < kLayers; ++i)
        ExpectSamePictures(layers[static_cast<size_t>(i)]->Outputs(), Alone(LayerSettings(i), input),
                           "instance " + std::to_string(i));
}

// A host with two windows has a context for each and renders them in
// turn. Each instance lives in its own context: its frames there must be
// its own and leave no GL error in either context. GL names are per
// context (these two share nothing), so an object kept across instances or
// a name used in the wrong context shows as a GL error or a wrong picture.
TEST(ManyInstancesTest, InstancesInTwoContextsRenderInterleaved)
{
    GLContext& first = vyx::test::HostContext();
    ASSERT_TRUE(first.MakeCurrent());
    const Settings settings[2] = {LayerSettings(3), {{"Arcs", 0.0f}, {"Glow", 0.0f}, {"Chrome", 0.4f},
                                                     {"Render_Scale", 3.0f}, {"Inertia", 2.0f}}};
    const std::vector<Image> input[2] = {Subject(96, 54), Subject(128, 72)};

    GLContext second;
    std::string error;
    ASSERT_TRUE(second.Create(error)) << error; // and current
    GLContext* contexts[2] = {&first, &second};
    Layer layers[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(contexts[i]->MakeCurrent());
        layers[i].Start(settings[i], input[i][0].width, input[i][0].height);
        ASSERT_FALSE(testing::Test::HasFatalFailure()) << "instance " << i;
    }
    for (int frame = 0; frame < kFrames; ++frame)
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(contexts[i]->MakeCurrent());
            layers[i].Step(input[i][static_cast<size_t>(frame)], frame);
        }
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(contexts[i]->MakeCurrent());
        layers[i].Stop();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "context " << i;
    }
    second.Destroy();
    ASSERT_TRUE(first.MakeCurrent());

    for (int i = 0; i < 2; ++i)
        ExpectSamePictures(layers[i].Outputs(), Alone(settings[i], input[i]), "instance in context " + std::to_string(i));
}

} // namespace
