// The debris simulation drawn on crafted pieces over crafted input fields,
// all four state textures read back: how often and where pieces are born
// and what a new piece holds, flight against a CPU reference of the drag,
// the floor, the frame sides and the moving body, and the switches that
// turn those contacts off.

#include "fx/physics/DebrisMaterials.h"
#include "fx/physics/DebrisSimPass.h"
#include "tests/gpu/GLTestContext.h"
#include "tests/gpu/PassTestGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace vyxgl;
using namespace vyx::test;

namespace {

constexpr int kPieces = vyx::kDebrisPieces;
constexpr float kAspect = 16.0f / 9.0f;
constexpr float kDt = 1.0f / 60.0f;

// One piece as its four state texels hold it.
struct Piece {
    float x = 0.0f, y = 0.0f, vx = 0.0f, vy = 0.0f;            // S0
    float life = 0.0f, grav = 0.0f, angle = 0.0f, spin = 0.0f;  // S1
    float size = 0.0f, sd = 0.0f, spawned = 0.0f, lifeS = 0.0f; // S2
    float z = 0.0f, vz = 0.0f, tilt = 0.0f, tiltSpeed = 0.0f;   // S3
};

using Pieces = std::vector<Piece>;

constexpr int kValues = 16;
const char* const kValueNames[kValues] = {"x",    "y",  "vx",      "vy",    "life", "grav", "angle", "spin",
                                          "size", "sd", "spawned", "lifeS", "z",    "vz",   "tilt",  "tiltSpeed"};

std::array<float, kValues> Values(const Piece& p)
{
    return {p.x,    p.y,  p.vx,      p.vy,    p.life, p.grav, p.angle, p.spin,
            p.size, p.sd, p.spawned, p.lifeS, p.z,    p.vz,   p.tilt,  p.tiltSpeed};
}

Rgba Texel(const Piece& p, int s)
{
    const std::array<float, kValues> v = Values(p);
    return {v[4 * s], v[4 * s + 1], v[4 * s + 2], v[4 * s + 3]};
}

Piece FromTexels(const Rgba& s0, const Rgba& s1, const Rgba& s2, const Rgba& s3)
{
    return {s0.r, s0.g, s0.b, s0.a, s1.r, s1.g, s1.b, s1.a, s2.r, s2.g, s2.b, s2.a, s3.r, s3.g, s3.b, s3.a};
}

Pieces AllDead()
{
    return Pieces(kPieces);
}

// A piece in mid-flight: past its first moments, at the body's depth.
Piece Flying(float x, float y, float vx, float vy, float grav, float size)
{
    Piece p;
    p.x = x;
    p.y = y;
    p.vx = vx;
    p.vy = vy;
    p.life = 0.5f;
    p.grav = grav;
    p.size = size;
    p.lifeS = 1.0f;
    return p;
}

int Born(const Pieces& pieces)
{
    auto born = [](const Piece& p) { return p.spawned == 1.0f; };
    return static_cast<int>(std::count_if(pieces.begin(), pieces.end(), born));
}

const vyx::DebrisMaterial& Material(const std::string& name)
{
    for (int row = 0; row < vyx::kDebrisMaterialCount; ++row)
        if (name == vyx::kDebrisMaterialNames[static_cast<size_t>(row)])
            return vyx::kDebrisMaterials[static_cast<size_t>(row)];
    ADD_FAILURE() << "no material " << name;
    return vyx::kDebrisMaterials[0];
}

// Turbulence is a hash of the seed; the reference cases leave it out.
vyx::DebrisMaterial Calm(const std::string& name)
{
    vyx::DebrisMaterial m = Material(name);
    m.mTurb = 0.0f;
    return m;
}

// What the simulation reads besides the pieces.
struct Scene {
    Picture effect;
    Picture physics; // red, green: body velocity in uv/s as stored
    Picture field;   // red mask, green small blur, blue large blur
    std::optional<Picture> motion;
};

// Every candidate place passes: the large blur at 0.5 everywhere (the
// outline), an opaque effect, the body moving at 0.8 uv/s (stored 0.5,
// times 1.6) and no motion history. Red is 0 so a motion test that read
// the mask field in place of a missing history would reject everything.
Scene OutlineEverywhere()
{
    return {Picture(4, 4, {1.0f, 1.0f, 1.0f, 1.0f}), Picture(4, 4, {0.0f, 0.5f, 0.0f, 0.0f}),
            Picture(4, 4, {0.0f, 0.0f, 0.5f, 0.0f}), std::nullopt};
}

// No subject at all: nothing to collide with, nothing to be born from.
Scene EmptyStage()
{
    return {Picture(4, 4, {}), Picture(4, 4, {}), Picture(4, 4, {}), std::nullopt};
}

// A body in the band 0.25 < x < 0.75, full height. The large blur is a tent
// peaking in the middle, so at x = 0.4 its gradient points along +x, the
// outward normal is exactly (-1, 0) and the small blur is 1.
constexpr int kArenaWidth = 64;

Scene Arena(float bodyVx)
{
    Scene scene = EmptyStage();
    scene.field = Picture(kArenaWidth, 4);
    for (int x = 0; x < kArenaWidth; ++x) {
        const float u = (static_cast<float>(x) + 0.5f) / kArenaWidth;
        const float mask = u > 0.25f && u < 0.75f ? 1.0f : 0.0f;
        const float tent = std::clamp(1.0f - std::fabs(u - 0.5f) * 4.0f, 0.0f, 1.0f);
        for (int y = 0; y < 4; ++y)
            scene.field.At(x, y) = {mask, mask, tent, 0.0f};
    }
    scene.physics = Picture(4, 4, {bodyVx, 0.0f, 0.0f, 0.0f});
    return scene;
}

vyx::DebrisSimInputs Sim(const vyx::DebrisMaterial& material)
{
    vyx::DebrisSimInputs sim;
    sim.material = material;
    sim.amount = 0.0f; // no births unless a test asks for them
    sim.aspect = kAspect;
    sim.dt = kDt;
    return sim;
}

class DebrisSimGLTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vyx::CompileDebrisSimProgram(program));
        ASSERT_TRUE(quad.Initialise());
        for (int k = 0; k < 2; ++k) {
            for (int s = 0; s < 4; ++s)
                ASSERT_TRUE(state[s][k].Create(kPieces, 1, GL_RGBA32F));
            ASSERT_TRUE(written[k].Create({&state[0][k], &state[1][k], &state[2][k], &state[3][k]}));
        }
        SetScene(OutlineEverywhere());
    }

    void TearDown() override
    {
        caller.Release();
        for (int k = 0; k < 2; ++k) {
            written[k].Release();
            for (int s = 0; s < 4; ++s)
                state[s][k].Release();
        }
        for (ffglqs::RenderTarget* input : {&effect, &physics, &field, &motion})
            input->Release();
        quad.Release();
        program.Release();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    void SetScene(const Scene& scene)
    {
        Fill(effect, scene.effect);
        Fill(physics, scene.physics);
        Fill(field, scene.field);
        motion.Release();
        if (scene.motion)
            Fill(motion, *scene.motion);
    }

    void Load(const Pieces& pieces)
    {
        ASSERT_EQ(static_cast<int>(pieces.size()), kPieces);
        for (int s = 0; s < 4; ++s) {
            Picture row(kPieces, 1);
            for (int i = 0; i < kPieces; ++i)
                row.At(i, 0) = Texel(pieces[static_cast<size_t>(i)], s);
            glBindTexture(GL_TEXTURE_2D, state[s][current].Texture());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPieces, 1, GL_RGBA, GL_FLOAT, row.texels.data());
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    }

    // One frame from the current state into the other, which becomes
    // current.
    void Draw(vyx::DebrisSimInputs sim)
    {
        sim.effect = effect.Texture();
        for (int s = 0; s < 4; ++s)
            sim.state[s] = state[s][current].Texture();
        sim.physicsField = physics.Texture();
        sim.maskField = field.Texture();
        sim.motionField = motion.Exists() ? motion.Texture() : 0;
        vyx::DrawDebrisSim(program, quad, written[current ^ 1], sim);
        current ^= 1;
    }

    Pieces Step(const vyx::DebrisSimInputs& sim)
    {
        Draw(sim);
        return Current();
    }

    Pieces Current() const
    {
        Picture s[4];
        for (int k = 0; k < 4; ++k)
            s[k] = ReadBack(state[k][current]);
        Pieces pieces(kPieces);
        for (int i = 0; i < kPieces; ++i)
            pieces[static_cast<size_t>(i)] = FromTexels(s[0].At(i, 0), s[1].At(i, 0), s[2].At(i, 0), s[3].At(i, 0));
        return pieces;
    }

    ffglqs::ShaderProgram program;
    ffglqs::FullScreenQuad quad;
    ffglqs::RenderTarget state[4][2];
    ffglqs::MultiTargetFramebuffer written[2];
    ffglqs::RenderTarget effect, physics, field, motion;
    int current = 0;
    CallerState caller;
};

// The seeds of a run's frames, one after another, as the frame driver
// derives them.
class Seeds {
public:
    Seeds() = default;
    // As after `frames` debris frames.
    explicit Seeds(std::uint32_t frames) : frame(frames) {}
    float Next() { return vyx::AdvanceDebrisClock(clock, frame, kDt); }

private:
    float clock = 0.0f;
    std::uint32_t frame = 0;
};

// --- Births ---

// Every dead piece draws once per frame against min(Debris x 0.6 x mSpawn,
// 0.95); with every place acceptable its first candidate is taken, so the
// births are exactly the draws that pass. Over 300 frames' seeds and 96
// pieces (28800 draws) the binomial spread is at most 85 births, 0.3 % of
// the draws; the hash is not a perfect uniform draw either, and over these
// seeds its share below a threshold strays from the threshold by up to
// about 1 %. Four spreads plus that 1 % still tell 21 % from the 17.5 % or
// 25 % of a wrong factor, and 95 % from the 100 % of a missing cap.
struct RateCase {
    const char* name;
    const char* material;
    float amount;
    double probability;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class DebrisSpawnRateTest : public DebrisSimGLTest, public testing::WithParamInterface<RateCase> {};

TEST_P(DebrisSpawnRateTest, DeadPiecesAreBornAtTheDrawnRate)
{
    const RateCase& c = GetParam();
    vyx::DebrisSimInputs sim = Sim(Material(c.material));
    sim.amount = c.amount;
    Seeds seeds;
    constexpr int kFrames = 300;
    int births = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        sim.seed = seeds.Next();
        Load(AllDead());
        births += Born(Step(sim));
    }
    const double draws = kFrames * kPieces;
    const double spread = std::sqrt(draws * c.probability * (1.0 - c.probability));
    EXPECT_NEAR(births / draws, c.probability, (4.0 * spread) / draws + 0.01);
}

const RateCase kRateCases[] = {
    {"debris_035_spawn_1", "Fragment", 0.35f, 0.21},
    {"debris_05_spawn_22", "Water", 0.5f, 0.66},
    {"capped_at_095", "Sand Dust", 1.0f, 0.95},
};

INSTANTIATE_TEST_SUITE_P(Rates, DebrisSpawnRateTest, testing::ValuesIn(kRateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The randomness stays full however long the show: every piece slot keeps
// being born at new places. Over windows of 1000 frames, at the start, after
// 15 000 frames (four minutes at 60 frames a second) and just before the
// frame counter wraps, each slot's birth places are at least 90 % distinct.
// The seed used to grow with the frame count until the hash could give a
// piece at most 16, then 8, then 4 values, and 35 slots were never born.
TEST_F(DebrisSimGLTest, BirthPlacesStayRandomForHours)
{
    vyx::DebrisSimInputs sim = Sim(Material("Sand Dust"));
    sim.amount = 1.0f; // 95 % of the dead pieces try every frame
    for (const std::uint32_t start : {0u, 15000u, 4294966000u}) {
        Seeds seeds(start);
        std::vector<std::vector<std::pair<float, float>>> places(kPieces);
        for (int frame = 0; frame < 1000; ++frame) {
            sim.seed = seeds.Next();
            Load(AllDead());
            const Pieces pieces = Step(sim);
            for (int i = 0; i < kPieces; ++i)
                if (pieces[static_cast<size_t>(i)].spawned == 1.0f)
                    places[static_cast<size_t>(i)].emplace_back(pieces[static_cast<size_t>(i)].x,
                                                                pieces[static_cast<size_t>(i)].y);
        }
        for (int i = 0; i < kPieces; ++i) {
            std::vector<std::pair<float, float>>& born = places[static_cast<size_t>(i)];
            ASSERT_GT(born.size(), 900u) << "slot " << i << " after " << start << " frames";
            const size_t all = born.size();
            std::sort(born.begin(), born.end());
            const size_t distinct = static_cast<size_t>(std::unique(born.begin(), born.end()) - born.begin());
            EXPECT_GE(distinct * 10, all * 9) << "slot " << i << " after " << start << " frames";
        }
    }
}

// Births do not depend on the frame rate: the chance to try is stated per
// 1/60 s and converted to the frame's step, so a dead piece waits as long
// in seconds at 30, 60 or 120 frames a second. Over two seconds of frames
// the chance per frame f gives the births per second of a dead piece,
// -ln(1 - f) x frame rate, which is -60 ln(1 - 0.21) at every rate (within
// 10 %; the count's own spread is about 3 %).
TEST_F(DebrisSimGLTest, ADeadPieceIsBornAsOftenPerSecondAtAnyFrameRate)
{
    vyx::DebrisSimInputs sim = Sim(Material("Fragment"));
    sim.amount = 0.35f; // 21 % per 1/60 s
    const double wanted = -60.0 * std::log(1.0 - 0.21);
    for (const double fps : {30.0, 60.0, 120.0}) {
        sim.dt = static_cast<float>(1.0 / fps);
        Seeds seeds;
        const int frames = static_cast<int>(2.0 * fps);
        int births = 0;
        for (int frame = 0; frame < frames; ++frame) {
            sim.seed = seeds.Next();
            Load(AllDead());
            births += Born(Step(sim));
        }
        const double perFrame = static_cast<double>(births) / (frames * kPieces);
        const double perSecond = -std::log(1.0 - perFrame) * fps;
        EXPECT_NEAR(perSecond / wanted, 1.0, 0.1) << fps << " frames a second: " << perSecond << " births per second";
    }
}

// A place is taken only where the large blur is near 0.5 (the outline),
// the motion history (when there is one) reaches 0.3, the effect covers at
// least 0.6 and the body moves at 0.15 or faster (its horizontal speed
// measured in picture heights). Each case moves one of these to just below
// or just above its threshold on a stage that otherwise accepts every
// place, with 95 % of the dead pieces trying.
struct PlaceCase {
    const char* name;
    float largeBlur;
    float bodyVx, bodyVy; // as stored; the simulation multiplies by 1.6
    float coverage;
    std::optional<float> history;
    bool births;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class DebrisPlaceTest : public DebrisSimGLTest, public testing::WithParamInterface<PlaceCase> {};

TEST_P(DebrisPlaceTest, PiecesAreBornOnlyOnTheMovingOutline)
{
    const PlaceCase& c = GetParam();
    Scene scene = OutlineEverywhere();
    scene.field = Picture(4, 4, {0.0f, 0.0f, c.largeBlur, 0.0f});
    scene.physics = Picture(4, 4, {c.bodyVx, c.bodyVy, 0.0f, 0.0f});
    scene.effect = Picture(4, 4, {c.coverage, c.coverage, c.coverage, c.coverage});
    if (c.history)
        scene.motion = Picture(4, 4, {*c.history, 0.0f, 0.0f, 0.0f});
    SetScene(scene);
    vyx::DebrisSimInputs sim = Sim(Material("Sand Dust"));
    sim.amount = 1.0f;
    Seeds seeds;
    constexpr int kFrames = 5;
    int births = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        sim.seed = seeds.Next();
        Load(AllDead());
        births += Born(Step(sim));
    }
    if (c.births)
        EXPECT_GT(births, kFrames * kPieces * 9 / 10);
    else
        EXPECT_EQ(births, 0);
}

// Body speeds across 0.15: 0.052 and 0.054 sideways are 0.148 and 0.154
// once times 1.6 and the aspect; 0.093 upwards is 0.149.
const PlaceCase kPlaceCases[] = {
    {"history_still", 0.5f, 0.0f, 0.5f, 1.0f, 0.0f, false},
    {"history_just_below", 0.5f, 0.0f, 0.5f, 1.0f, 0.29f, false},
    {"history_just_above", 0.5f, 0.0f, 0.5f, 1.0f, 0.31f, true},
    {"outside_the_outline", 0.17f, 0.0f, 0.5f, 1.0f, std::nullopt, false},
    {"on_the_outline_outer_side", 0.18f, 0.0f, 0.5f, 1.0f, std::nullopt, true},
    {"on_the_outline_inner_side", 0.82f, 0.0f, 0.5f, 1.0f, std::nullopt, true},
    {"inside_the_outline", 0.83f, 0.0f, 0.5f, 1.0f, std::nullopt, false},
    {"coverage_just_below", 0.5f, 0.0f, 0.5f, 0.59f, std::nullopt, false},
    {"coverage_just_above", 0.5f, 0.0f, 0.5f, 0.61f, std::nullopt, true},
    {"slower_sideways", 0.5f, 0.052f, 0.0f, 1.0f, std::nullopt, false},
    {"faster_sideways", 0.5f, 0.054f, 0.0f, 1.0f, std::nullopt, true},
    {"slower_upwards", 0.5f, 0.0f, 0.093f, 1.0f, std::nullopt, false},
};

INSTANTIATE_TEST_SUITE_P(Places, DebrisPlaceTest, testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Opaque only in the top row's right half of 4 x 4 texels: under linear
// filtering the coverage is a(x) b(y) with a(t) = clamp(4t - 1.5, 0, 1)
// and b(t) = clamp(4t - 2.5, 0, 1), at least 0.6 only near the top right
// corner (not symmetric, so swapped coordinates do not pass either).
Scene OpaqueTopRightCorner()
{
    Scene scene = OutlineEverywhere();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            scene.effect.At(x, y) = x >= 2 && y == 3 ? Rgba{1.0f, 1.0f, 1.0f, 1.0f} : Rgba{};
    return scene;
}

float CornerCoverage(float x, float y)
{
    return std::clamp(4.0f * x - 1.5f, 0.0f, 1.0f) * std::clamp(4.0f * y - 2.5f, 0.0f, 1.0f);
}

// What a new piece holds, for every material: it sits on a place that
// passed, starts its life with the flag set for this frame only, carries
// the body's velocity (0.8 uv/s up, scaled by mInherit and by 0.7..1.3,
// plus a scatter of at most 0.13 uv/s) and draws its gravity, size and
// life-span from the ranges its material allows.
class DebrisBirthTest : public DebrisSimGLTest, public testing::WithParamInterface<int> {};

void ExpectNewPiece(const Piece& p, const vyx::DebrisMaterial& m, int i)
{
    SCOPED_TRACE("piece " + std::to_string(i));
    EXPECT_GE(CornerCoverage(p.x, p.y), 0.59f) << "born at (" << p.x << ", " << p.y << ")";
    EXPECT_EQ(p.life, 1.0f);
    EXPECT_GE(p.lifeS, 0.6f);
    EXPECT_LE(p.lifeS, 1.4f);
    EXPECT_GE(p.size, 0.4f * m.mSizeMin * 0.9999f);
    EXPECT_LE(p.size, 2.0f * m.mSizeMax * 1.0001f);
    const float gravLow = m.mG >= 0.0f && m.mG < 0.5f ? 0.02f : std::min(0.8f * m.mG, 1.2f * m.mG);
    const float gravHigh = m.mG >= 0.0f && m.mG < 0.5f ? 0.14f : std::max(0.8f * m.mG, 1.2f * m.mG);
    EXPECT_GE(p.grav, gravLow - 1e-5f);
    EXPECT_LE(p.grav, gravHigh + 1e-5f);
    const float inherited = 0.8f * m.mInherit;
    EXPECT_GE(p.vy, 0.7f * inherited - 0.13f);
    EXPECT_LE(p.vy, 1.3f * inherited + 0.13f);
    EXPECT_LE(std::fabs(p.vx), 0.13f / kAspect);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_EQ(p.angle, 0.0f);
    EXPECT_EQ(p.tilt, 0.0f);
    EXPECT_GE(p.sd, 0.0f);
    EXPECT_LT(p.sd, 97.0f);
}

TEST_P(DebrisBirthTest, ANewPieceHoldsWhatItsMaterialAllows)
{
    const vyx::DebrisMaterial& m = vyx::kDebrisMaterials[static_cast<size_t>(GetParam())];
    SetScene(OpaqueTopRightCorner());
    vyx::DebrisSimInputs sim = Sim(m);
    sim.amount = 1.0f;
    Seeds seeds;
    int births = 0;
    for (int run = 0; run < 3; ++run) {
        sim.seed = seeds.Next();
        Load(AllDead());
        const Pieces born = Step(sim);
        sim.seed = seeds.Next();
        const Pieces next = Step(sim);
        for (int i = 0; i < kPieces; ++i) {
            const Piece& p = born[static_cast<size_t>(i)];
            const Piece& q = next[static_cast<size_t>(i)];
            if (p.spawned == 0.0f)
                continue;
            ++births;
            ExpectNewPiece(p, m, i);
            EXPECT_EQ(q.spawned, 0.0f) << "piece " << i << " still flagged a frame later";
            EXPECT_GT(q.life, 0.0f) << "piece " << i;
            EXPECT_LT(q.life, 1.0f) << "piece " << i;
        }
    }
    EXPECT_GT(births, kPieces / 2);
}

INSTANTIATE_TEST_SUITE_P(Materials, DebrisBirthTest, testing::Range(0, vyx::kDebrisMaterialCount),
                         [](const auto& info) {
                             std::string name = vyx::kDebrisMaterialNames[static_cast<size_t>(info.param)];
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// A dead piece that is not born keeps whatever it held but its spawned
// flag, while others are born around it. The stored pieces carry a stale
// flag and a life-span factor below its floor of 0.1, which stay as they
// are (the flag cleared).
TEST_F(DebrisSimGLTest, ADeadPieceThatIsNotBornKeepsItsValues)
{
    Pieces before(kPieces);
    for (int i = 0; i < kPieces; ++i) {
        const float f = static_cast<float>(i);
        before[static_cast<size_t>(i)] = {0.01f * f, 0.5f - 0.003f * f, 0.2f, -0.7f, 0.0f, 2.5f, 0.3f * f, -1.5f,
                                          0.02f, 0.5f * f, 1.0f, 0.05f, -0.4f, 0.6f, 0.25f, -2.0f};
    }
    Load(before);
    vyx::DebrisSimInputs sim = Sim(Material("Fragment"));
    sim.amount = 0.35f;
    sim.seed = 5.0f;
    const Pieces after = Step(sim);
    int kept = 0;
    for (int i = 0; i < kPieces; ++i) {
        if (after[static_cast<size_t>(i)].spawned != 0.0f)
            continue;
        ++kept;
        Piece want = before[static_cast<size_t>(i)];
        want.spawned = 0.0f;
        const std::array<float, kValues> got = Values(after[static_cast<size_t>(i)]);
        const std::array<float, kValues> expected = Values(want);
        for (int v = 0; v < kValues; ++v)
            EXPECT_EQ(got[v], expected[v]) << "piece " << i << " " << kValueNames[v];
    }
    EXPECT_GT(kept, kPieces / 2);
    EXPECT_GT(Born(after), 0);
}

TEST_F(DebrisSimGLTest, LeavesTheCallersStateAsFound)
{
    caller.SetUp(program.Handle());
    vyx::DebrisSimInputs sim = Sim(Material("Fragment"));
    sim.amount = 0.35f;
    Draw(sim);
    caller.ExpectRestored(state[0][current]);
}

// --- Flight ---

// The body where a piece is after this frame's move, as the test built it.
struct Contact {
    float green;          // small blur of the mask
    float nx, ny;         // outward normal, aspect space
    float bodyVx, bodyVy; // as the physics field stores it
};

// A living piece through one frame, without turbulence: exact drag, the
// body (when `contact` says the piece is inside it), the floor, the frame
// sides, depth and rotation, ageing and leaving.
Piece FlyReference(Piece q, const vyx::DebrisSimInputs& sim, const std::optional<Contact>& contact)
{
    const vyx::DebrisMaterial& m = sim.material;
    const float collide = sim.collide * m.mCollide;
    const float dt = sim.dt;
    const float a = sim.aspect;
    const float lifeS = q.lifeS > 0.1f ? q.lifeS : 1.0f;
    q.lifeS = lifeS;

    const float sizeMid = 0.5f * (m.mSizeMin + m.mSizeMax);
    const float tau = m.mTau * std::clamp(q.size / std::max(sizeMid, 1e-4f), 0.35f, 2.8f);
    const float k = std::exp(-dt / tau);
    const float gvy = -q.grav * tau;
    const float v0x = q.vx;
    const float v0y = q.vy;
    q.vx = v0x * k;
    q.vy = gvy + (v0y - gvy) * k;
    q.x += v0x * tau * (1.0f - k);
    q.y += gvy * dt + (v0y - gvy) * tau * (1.0f - k);
    const float age = (1.0f - q.life) * m.mLife;

    if (contact && collide > 0.0f && age > 0.08f && std::fabs(q.z) < 0.28f) {
        const float nx = contact->nx, ny = contact->ny;
        const float bx = contact->bodyVx * 1.6f * a, by = contact->bodyVy * 1.6f;
        float rx = q.vx * a - bx, ry = q.vy - by;
        const float vn = rx * nx + ry * ny;
        if (vn < 0.0f) {
            const float tx = rx - vn * nx, ty = ry - vn * ny;
            const float r = m.mRest * collide;
            const float fr = m.mFric * collide;
            // Resting against the body, friction and tumbling go per 60th.
            const float times = -vn * r < 0.06f * 60.0f * dt ? 60.0f * dt : 1.0f;
            const float slide = std::pow(std::max(1.0f - fr, 0.0f), times);
            rx = -r * vn * nx + tx * slide;
            ry = -r * vn * ny + ty * slide;
            q.spin += (tx * ny - ty * nx) * 40.0f * fr * times;
            q.tiltSpeed += std::fabs(vn) * 6.0f * fr;
            q.vx = (bx + rx) / a;
            q.vy = by + ry;
        }
        const float pen = (std::max((contact->green - 0.5f) * 0.03f, 0.0f) + 0.004f) * 60.0f * dt;
        q.x += nx / a * pen * collide;
        q.y += ny * pen * collide;
    }

    if (sim.ground > 0.5f && collide > 0.0f && q.grav > 0.05f) {
        const float fy = 0.03f + 0.5f * q.size;
        if (q.y < fy) {
            q.y = fy;
            if (q.vy < 0.0f) {
                q.vy = -q.vy * m.mRest;
                // A bounce loses its share once; settling, per 60th.
                const bool settles = q.vy < 0.06f * 60.0f * dt;
                const float times = settles ? 60.0f * dt : 1.0f;
                if (settles)
                    q.vy = 0.0f;
                q.vx *= std::pow(std::max(1.0f - 0.7f * m.mFric, 0.0f), times);
                q.spin *= std::pow(0.4f, times);
                q.tiltSpeed *= std::pow(0.3f, times);
            }
            q.vx *= std::exp(-dt * 6.0f * m.mFric);
            const float pi = 3.14159f;
            q.tilt += (pi * std::floor(q.tilt / pi + 0.5f) - q.tilt) * (1.0f - std::pow(0.75f, 60.0f * dt));
        }
    }

    if (collide > 0.0f) {
        if (q.x < 0.0f && q.vx < 0.0f) {
            q.x = 0.0f;
            q.vx = -q.vx * m.mRest;
        }
        if (q.x > 1.0f && q.vx > 0.0f) {
            q.x = 1.0f;
            q.vx = -q.vx * m.mRest;
        }
    }

    q.vz *= k;
    q.z = std::clamp(q.z + q.vz * dt, -1.1f, 3.0f);
    q.angle += q.spin * dt;
    q.spin *= std::exp(-dt / 1.5f);
    q.tilt += q.tiltSpeed * dt;
    q.tiltSpeed *= std::exp(-dt / 2.0f);
    q.life = std::max(q.life - dt / (m.mLife * lifeS), 0.0f);
    if (q.x < -0.2f || q.x > 1.2f || q.y < -0.2f || q.y > 1.35f)
        q.life = 0.0f;
    q.spawned = 0.0f;
    return q;
}

// Float rounding: the drag's velocity is the difference of terms near
// grav x tau (about 12 uv/s for a heavy piece), which leaves about 1e-6
// uv/s, and a contact multiplies velocity by 40 x friction into the spin.
// A wrong term or constant moves a value by far more than 2e-5.
void ExpectPieceNear(const Piece& got, const Piece& want, const char* what)
{
    const std::array<float, kValues> g = Values(got);
    const std::array<float, kValues> w = Values(want);
    for (int v = 0; v < kValues; ++v)
        EXPECT_NEAR(g[v], w[v], 2e-5f + 2e-6f * std::fabs(w[v])) << what << " " << kValueNames[v];
}

// Contacts in the arena: pieces inside the body moving into it (one in
// flight, one just born, one off the body's depth: only the first is
// touched), one falling onto the floor, one lying on it, one beyond each
// frame side moving out, and two at the depth limits moving past them.
// Every case is compared with the reference, and the property each switch
// stands for is asserted on its own.
enum ArenaPiece {
    kInBody,
    kYoungInBody,
    kDeepInBody,
    kFalling,
    kLying,
    kBeyondRight,
    kBeyondLeft,
    kFarAway,
    kNearTheCamera,
    kArenaPieces
};

Pieces ArenaPieces()
{
    Pieces pieces = AllDead();
    constexpr float g = 4.9f;
    constexpr float size = 0.02f; // on the floor at y = 0.04
    pieces[kInBody] = Flying(0.4f, 0.5f, 0.5f, 0.0f, g, size);
    pieces[kInBody].life = 0.95f; // 0.11 s old
    pieces[kYoungInBody] = Flying(0.42f, 0.3f, 0.5f, 0.0f, g, size);
    pieces[kYoungInBody].life = 0.99f; // about 0.02 s old
    pieces[kDeepInBody] = Flying(0.42f, 0.7f, 0.5f, 0.0f, g, size);
    pieces[kFalling] = Flying(0.1f, 0.045f, 0.0f, -1.0f, g, size);
    pieces[kLying] = Flying(0.15f, 0.04f, 0.2f, 0.0f, g, size);
    pieces[kBeyondRight] = Flying(1.02f, 0.6f, 0.5f, 0.0f, g, size);
    pieces[kBeyondLeft] = Flying(-0.02f, 0.6f, -0.5f, 0.0f, g, size);
    pieces[kFarAway] = Flying(0.9f, 0.8f, 0.0f, 0.0f, g, size);
    pieces[kNearTheCamera] = Flying(0.9f, 0.6f, 0.0f, 0.0f, g, size);
    // Life-span factors of their own; the falling one's is stored below the
    // floor of 0.1 and counts as 1.
    const float lifeS[kArenaPieces] = {0.8f, 1.2f, 0.7f, 0.05f, 1.3f, 1.3f, 0.8f, 1.0f, 1.0f};
    for (int i = 0; i < kArenaPieces; ++i) {
        Piece& p = pieces[static_cast<size_t>(i)];
        p.lifeS = lifeS[i];
        p.spin = 2.0f;
        p.tilt = 0.5f;
        p.tiltSpeed = 1.0f;
        p.vz = 0.1f;
    }
    pieces[kDeepInBody].z = 0.29f;
    pieces[kFarAway].z = 2.99f;
    pieces[kFarAway].vz = 5.0f;
    pieces[kNearTheCamera].z = -1.09f;
    pieces[kNearTheCamera].vz = -5.0f;
    return pieces;
}

struct ContactCase {
    const char* name;
    const char* material;
    float collide;
    float ground;
    float bodyVx; // stored body velocity, uv/s
    bool body, floor, walls;
};

void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class DebrisContactTest : public DebrisSimGLTest, public testing::WithParamInterface<ContactCase> {};

TEST_P(DebrisContactTest, BodyFloorAndWallsActAsSwitched)
{
    const ContactCase& c = GetParam();
    SetScene(Arena(c.bodyVx));
    const Pieces before = ArenaPieces();
    vyx::DebrisSimInputs sim = Sim(Calm(c.material));
    sim.collide = c.collide;
    sim.ground = c.ground;
    // The reference at 30 and 240 frames a second too, where what a
    // contact takes each 60th is taken by the frame's share.
    for (const float dt : {1.0f / 30.0f, 1.0f / 240.0f, kDt}) {
        SCOPED_TRACE(testing::Message() << "a frame of " << dt << " s");
        Load(before);
        sim.dt = dt;
        const Pieces after = Step(sim);
        for (int i = 0; i < kArenaPieces; ++i) {
            const bool inside = i == kInBody || i == kYoungInBody || i == kDeepInBody;
            const std::optional<Contact> contact =
                inside ? std::optional<Contact>(Contact{1.0f, -1.0f, 0.0f, c.bodyVx, 0.0f}) : std::nullopt;
            ExpectPieceNear(after[static_cast<size_t>(i)],
                            FlyReference(before[static_cast<size_t>(i)], sim, contact),
                            ("piece " + std::to_string(i)).c_str());
        }
    }
    Load(before);
    const Pieces after = Step(sim);

    vyx::DebrisSimInputs free = sim;
    free.collide = 0.0f;

    const Piece& inBody = after[kInBody];
    const Piece freeInBody = FlyReference(before[kInBody], free, std::nullopt);
    if (c.body) {
        EXPECT_LT(inBody.vx, 0.0f) << "reflected outward";
        EXPECT_LT(inBody.x, freeInBody.x - 0.001f) << "pushed out";
    } else {
        EXPECT_GT(inBody.vx, 0.0f) << "passes through";
        EXPECT_FLOAT_EQ(inBody.x, freeInBody.x);
    }
    EXPECT_GT(after[kYoungInBody].vx, 0.0f) << "a piece just born is not thrown back";
    EXPECT_GT(after[kDeepInBody].vx, 0.0f) << "a piece off the body's depth is not touched";
    EXPECT_EQ(after[kFarAway].z, 3.0f);
    EXPECT_EQ(after[kNearTheCamera].z, -1.1f);

    const float floorY = 0.04f;
    const Piece& falling = after[kFalling];
    const Piece& lying = after[kLying];
    if (c.floor) {
        EXPECT_FLOAT_EQ(falling.y, floorY);
        EXPECT_GT(falling.vy, 0.06f) << "bounces";
        EXPECT_FLOAT_EQ(lying.y, floorY);
        EXPECT_EQ(lying.vy, 0.0f) << "settles";
    } else {
        EXPECT_LT(falling.y, floorY);
        EXPECT_LT(falling.vy, 0.0f);
        EXPECT_LT(lying.y, floorY);
        EXPECT_LT(lying.vy, 0.0f);
    }

    const Piece& right = after[kBeyondRight];
    const Piece& left = after[kBeyondLeft];
    if (c.walls) {
        EXPECT_EQ(right.x, 1.0f);
        EXPECT_LT(right.vx, 0.0f) << "comes back";
        EXPECT_EQ(left.x, 0.0f);
        EXPECT_GT(left.vx, 0.0f) << "comes back";
    } else {
        EXPECT_GT(right.x, 1.02f);
        EXPECT_GT(right.vx, 0.0f);
        EXPECT_LT(left.x, -0.02f);
        EXPECT_LT(left.vx, 0.0f);
    }
}

const ContactCase kContactCases[] = {
    {"all_on", "Solid", 1.0f, 1.0f, 0.0f, true, true, true},
    {"ground_just_above_half", "Solid", 1.0f, 0.51f, 0.0f, true, true, true},
    {"ground_below_half", "Solid", 1.0f, 0.49f, 0.0f, true, false, true},
    {"collide_off", "Solid", 0.0f, 1.0f, 0.0f, false, false, false},
    {"collide_half", "Solid", 0.5f, 1.0f, 0.0f, true, true, true},
    {"body_moving_towards_the_piece", "Solid", 1.0f, 1.0f, -0.25f, true, true, true},
    {"light_whatever_collide_says", "Light", 1.0f, 1.0f, 0.0f, false, false, false},
};

INSTANTIATE_TEST_SUITE_P(Switches, DebrisContactTest, testing::ValuesIn(kContactCases),
                         [](const auto& info) { return std::string(info.param.name); });

// "Gas Fire" rises: near the floor it is not held there, and high up it
// leaves the scene (dies) in the frame it passes y = 1.35.
TEST_F(DebrisSimGLTest, GasFireRisesAndDiesAboveTheFrame)
{
    SetScene(EmptyStage());
    Pieces pieces = AllDead();
    pieces[0] = Flying(0.5f, 1.2f, 0.0f, 0.4f, -0.9f, 0.03f);
    pieces[0].life = 1.0f;
    pieces[0].lifeS = 1.4f; // 2.8 s to live, far longer than the climb
    pieces[1] = Flying(0.3f, 0.02f, 0.0f, 0.0f, -0.9f, 0.03f); // the floor would be at 0.045
    Load(pieces);
    vyx::DebrisSimInputs sim = Sim(Material("Gas Fire")); // turbulence and all
    Seeds seeds;

    sim.seed = seeds.Next();
    Pieces out = Step(sim);
    EXPECT_GT(out[1].y, 0.02f) << "rises";
    EXPECT_LT(out[1].y, 0.03f) << "lifted onto the floor";

    float lastY = pieces[0].y;
    for (int frame = 1; frame < 60 && out[0].life > 0.0f; ++frame) {
        ASSERT_LE(out[0].y, 1.35f) << "alive above the frame, frame " << frame;
        EXPECT_GT(out[0].y, lastY) << "frame " << frame;
        lastY = out[0].y;
        sim.seed = seeds.Next();
        out = Step(sim);
    }
    EXPECT_EQ(out[0].life, 0.0f) << "still alive";
    EXPECT_GT(out[0].y, 1.35f);
    EXPECT_LT(out[0].y, 1.36f) << "died in the frame it crossed";

    sim.seed = seeds.Next();
    const Pieces later = Step(sim);
    EXPECT_EQ(later[0].life, 0.0f);
    EXPECT_EQ(later[0].y, out[0].y) << "a dead piece stays where it left";
}

// The drag is integrated exactly: one piece flown for half a second at 30
// and at 60 frames per second ends in the same place, and where the closed
// form puts it. A step-by-step integration would differ between the two by
// about g t dt / 2, near 0.02 uv here. No floor and no body in the way.
TEST_F(DebrisSimGLTest, FlightDoesNotDependOnTheFrameRate)
{
    SetScene(EmptyStage());
    const vyx::DebrisMaterial& solid = Material("Solid"); // no turbulence
    const float sizeMid = 0.5f * (solid.mSizeMin + solid.mSizeMax); // so tau = mTau
    const Piece start = Flying(0.3f, 0.9f, 0.4f, 0.3f, 4.9f, sizeMid);

    const double t = 0.5, tau = solid.mTau, decay = std::exp(-t / tau), gv = -4.9 * tau;
    const double wantX = 0.3 + 0.4 * tau * (1.0 - decay);
    const double wantY = 0.9 + gv * t + (0.3 - gv) * tau * (1.0 - decay);
    const double wantVx = 0.4 * decay;
    const double wantVy = gv + (0.3 - gv) * decay;

    Piece ends[2];
    const int rates[2] = {30, 60};
    for (int r = 0; r < 2; ++r) {
        Pieces pieces = AllDead();
        pieces[0] = start;
        Load(pieces);
        vyx::DebrisSimInputs sim = Sim(solid);
        sim.ground = 0.0f;
        sim.dt = 1.0f / static_cast<float>(rates[r]);
        Pieces out;
        for (int frame = 0; frame < rates[r] / 2; ++frame)
            out = Step(sim);
        ends[r] = out[0];
        SCOPED_TRACE(std::to_string(rates[r]) + " fps");
        EXPECT_NEAR(ends[r].x, wantX, 1e-4);
        EXPECT_NEAR(ends[r].y, wantY, 1e-4);
        EXPECT_NEAR(ends[r].vx, wantVx, 1e-4);
        EXPECT_NEAR(ends[r].vy, wantVy, 1e-4);
        EXPECT_NEAR(ends[r].life, 0.5 - t / solid.mLife, 1e-5);
    }
    EXPECT_NEAR(ends[0].x, ends[1].x, 1e-4f);
    EXPECT_NEAR(ends[0].y, ends[1].y, 1e-4f);
}

// What the floor and the body take from a piece in contact each second does
// not depend on the frame rate: a piece lying on the floor slides, spins and
// tilts down as far in a 15th of a second at 30, 60, 120 and 240 frames a
// second, and a piece inside the body is pushed out as far. A frame's share
// of each 60th's loss or push; per frame, 240 frames a second stopped a
// sliding piece four times as fast and pushed four times as far.
TEST_F(DebrisSimGLTest, ContactsTakeAsMuchEachSecondAtAnyFrameRate)
{
    SetScene(Arena(0.0f));
    const vyx::DebrisMaterial solid = Calm("Solid");
    Piece lying = Flying(0.15f, 0.04f, 0.2f, 0.0f, solid.mG, 0.02f); // on the floor at y = 0.04
    lying.spin = 3.0f;
    lying.tilt = 0.5f;
    // Inside the body, still: it is pushed out along (-1, 0).
    Piece inside = Flying(0.4f, 0.5f, 0.0f, 0.0f, 0.0f, 0.02f);
    struct Figures {
        float vx, spin, tilt, pushed;
    };
    const auto run = [&](int fps) {
        Pieces pieces = AllDead();
        pieces[0] = lying;
        pieces[1] = inside;
        Load(pieces);
        vyx::DebrisSimInputs sim = Sim(solid);
        sim.dt = 1.0f / static_cast<float>(fps);
        Pieces out;
        for (int frame = 0; frame < fps / 15; ++frame)
            out = Step(sim);
        return Figures{out[0].vx, out[0].spin, out[0].tilt, inside.x - out[1].x};
    };
    const Figures sixty = run(60);
    ASSERT_GT(sixty.vx, 0.01f);
    ASSERT_GT(sixty.spin, 0.01f);
    ASSERT_GT(sixty.tilt, 0.05f);
    ASSERT_GT(sixty.pushed, 0.01f);
    for (const int fps : {30, 120, 240}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        const Figures f = run(fps);
        EXPECT_NEAR(f.vx, sixty.vx, 0.1f * sixty.vx);
        EXPECT_NEAR(f.spin, sixty.spin, 0.1f * sixty.spin);
        EXPECT_NEAR(f.tilt, sixty.tilt, 0.1f * sixty.tilt);
        EXPECT_NEAR(f.pushed, sixty.pushed, 0.1f * sixty.pushed);
    }
}

// Turbulence kicks the velocity by at most mTurb x 2 sqrt(dt) a frame (in
// picture heights, so less across a wide picture), so the random walk it
// drives keeps its pace at any frame rate; the frame's move uses the
// velocity from before the kick. Pieces at rest without gravity hold the
// kick alone afterwards, and with the same seed a step four times longer
// kicks exactly twice as hard.
TEST_F(DebrisSimGLTest, TurbulenceScalesWithTheRootOfTheStep)
{
    SetScene(EmptyStage());
    const vyx::DebrisMaterial& gas = Material("Gas Fire");
    const Pieces still(kPieces, Flying(0.5f, 0.5f, 0.0f, 0.0f, 0.0f, gas.mSizeMin));
    const float steps[2] = {1.0f / 60.0f, 1.0f / 15.0f};
    Pieces kicked[2];
    for (int r = 0; r < 2; ++r) {
        Load(still);
        vyx::DebrisSimInputs sim = Sim(gas);
        sim.dt = steps[r];
        sim.seed = 7.0f;
        kicked[r] = Step(sim);
        const float bound = 0.5f * gas.mTurb * std::sqrt(steps[r]) * 4.0f;
        float largestX = 0.0f, largestY = 0.0f;
        for (int i = 0; i < kPieces; ++i) {
            const Piece& p = kicked[r][static_cast<size_t>(i)];
            EXPECT_EQ(p.x, 0.5f) << "piece " << i;
            EXPECT_EQ(p.y, 0.5f) << "piece " << i;
            largestX = std::max(largestX, std::fabs(p.vx) * kAspect);
            largestY = std::max(largestY, std::fabs(p.vy));
        }
        // 96 draws of a hash spread over 0..1 reach beyond 0.1 of either end.
        EXPECT_LE(largestX, bound * 1.0001f);
        EXPECT_GT(largestX, 0.8f * bound);
        EXPECT_LE(largestY, bound * 1.0001f);
        EXPECT_GT(largestY, 0.8f * bound);
    }
    for (int i = 0; i < kPieces; ++i) {
        EXPECT_NEAR(kicked[1][static_cast<size_t>(i)].vx, 2.0f * kicked[0][static_cast<size_t>(i)].vx, 1e-6f);
        EXPECT_NEAR(kicked[1][static_cast<size_t>(i)].vy, 2.0f * kicked[0][static_cast<size_t>(i)].vy, 1e-6f);
    }
}

// Everything at once over many frames at the longest step: births with no
// outward normal to push along (a flat body, the large blur level), pieces
// inside the mask where the gradient vanishes, degenerate stored pieces
// (size 0, life-span factor 0, no gravity), floor and walls. Nothing may
// turn into NaN or infinity, and the stored ranges hold.
class DebrisFiniteTest : public DebrisSimGLTest, public testing::WithParamInterface<int> {};

TEST_P(DebrisFiniteTest, EveryOutputStaysFiniteAndInRange)
{
    const vyx::DebrisMaterial& m = vyx::kDebrisMaterials[static_cast<size_t>(GetParam())];
    Scene scene = OutlineEverywhere();
    scene.field = Picture(4, 4, {1.0f, 1.0f, 0.5f, 0.5f});
    scene.physics = Picture(4, 4, {0.6f, 0.5f, 0.0f, 0.0f});
    SetScene(scene);
    Pieces pieces = AllDead();
    for (int i = 0; i < kPieces; i += 2) {
        Piece& p = pieces[static_cast<size_t>(i)];
        p.x = 0.5f;
        p.y = 0.5f;
        p.life = 0.5f;
    }
    Load(pieces);
    vyx::DebrisSimInputs sim = Sim(m);
    sim.amount = 1.0f;
    sim.dt = 1.0f / 15.0f;
    Seeds seeds;
    for (int frame = 0; frame < 20; ++frame) {
        sim.seed = seeds.Next();
        const Pieces out = Step(sim);
        for (int i = 0; i < kPieces; ++i) {
            const Piece& p = out[static_cast<size_t>(i)];
            const std::array<float, kValues> values = Values(p);
            for (int v = 0; v < kValues; ++v)
                ASSERT_TRUE(std::isfinite(values[v])) << "frame " << frame << " piece " << i << " " << kValueNames[v];
            ASSERT_GE(p.life, 0.0f);
            ASSERT_LE(p.life, 1.0f);
            ASSERT_TRUE(p.spawned == 0.0f || p.spawned == 1.0f);
            ASSERT_GE(p.z, -1.1f);
            ASSERT_LE(p.z, 3.0f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Materials, DebrisFiniteTest, testing::Range(0, vyx::kDebrisMaterialCount),
                         [](const auto& info) {
                             std::string name = vyx::kDebrisMaterialNames[static_cast<size_t>(info.param)];
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

} // namespace
