#include "host/TestSubject.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vyx::host {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kEdgeRamp = 1.75f;       // pixels over which alpha falls from 1 to 0
constexpr float kWalkPeriod = 1.2f;      // seconds per stride cycle
constexpr float kWavePeriod = 5.0f;      // seconds between two waves of the right arm
constexpr float kDriftPeriod = 7.0f;     // seconds for the figure to sway across and back

struct Vec2 {
    float x, y;
};

Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
// A limb of `length` hanging from `from` at `angle` radians from straight down.
Vec2 Limb(Vec2 from, float length, float angle) { return from + Vec2{std::sin(angle), -std::cos(angle)} * length; }

enum Part { kHead, kTorso, kArm, kLeg, kFoot, kPartCount };

struct Capsule {
    Vec2 a, b;
    float radius;
    Part part;
};

struct Figure {
    std::array<Capsule, 13> capsules; // head, torso, neck and five per side
    float smoothing;  // blend width of the smooth union, pixels
    float unit;       // figure height, pixels
    float hipY, neckY;
    Vec2 boxMin, boxMax;
};

float SegmentDistance(Vec2 p, const Capsule& c)
{
    const Vec2 pa = p - c.a;
    const Vec2 ba = c.b - c.a;
    const float lengthSquared = Dot(ba, ba);
    const float h = lengthSquared > 0 ? std::clamp(Dot(pa, ba) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    const Vec2 d = pa - ba * h;
    return std::sqrt(Dot(d, d)) - c.radius;
}

float SmoothMin(float a, float b, float k)
{
    const float h = std::max(k - std::fabs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}

float SmoothStep(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Joint positions at time t; all lengths are fractions of the figure height.
Figure Pose(float t, int width, int height)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // The figure spans about 0.75 u across (arms out) and 1.13 u from the
    // lowest foot to the raised hand; a few pixels stay clear for the edge.
    const float u = std::max(1.0f, std::min(0.68f * h, 0.95f * (w - 4)));
    const float stride = 2 * kPi * t / kWalkPeriod;
    const float drift = std::max(0.0f, 0.5f * w - 0.40f * u - 3) * 0.6f * std::sin(2 * kPi * t / kDriftPeriod);
    const float bob = 0.015f * u * std::fabs(std::sin(stride));
    const float feetY = 0.5f * (h - 1.05f * u);
    const float cx = 0.5f * w + drift;

    Figure f{};
    f.unit = u;
    f.smoothing = 0.035f * u;
    f.hipY = feetY + 0.47f * u + bob;
    f.neckY = feetY + 0.81f * u + bob;
    const Vec2 headCentre{cx, feetY + 0.90f * u + bob};
    const float shoulderY = feetY + 0.77f * u + bob;

    std::size_t n = 0;
    f.capsules[n++] = {headCentre, headCentre, 0.09f * u, kHead};
    f.capsules[n++] = {{cx, f.hipY}, {cx, f.neckY - 0.03f * u}, 0.085f * u, kTorso};

    for (int side = 0; side < 2; ++side) {
        const float phase = stride + (side == 0 ? 0.0f : kPi);
        const float sign = side == 0 ? -1.0f : 1.0f;
        // Legs: the thigh swings, the knee bends on the back swing.
        const Vec2 hip{cx + sign * 0.055f * u, f.hipY};
        const float thigh = 0.42f * std::sin(phase);
        const float knee = 0.6f * std::max(0.0f, -std::cos(phase));
        const Vec2 kneeAt = Limb(hip, 0.24f * u, thigh);
        const Vec2 ankle = Limb(kneeAt, 0.23f * u, thigh - knee);
        f.capsules[n++] = {hip, kneeAt, 0.052f * u, kLeg};
        f.capsules[n++] = {kneeAt, ankle, 0.042f * u, kLeg};
        f.capsules[n++] = {ankle, ankle + Vec2{0.07f * u, 0.0f}, 0.026f * u, kFoot};
        // Arms swing against the legs; the right one rises now and then to wave.
        const Vec2 shoulder{cx + sign * 0.10f * u, shoulderY};
        float upper = -0.35f * std::sin(phase) + sign * 0.12f;
        float fore = upper - 0.3f;
        if (side == 1) {
            const float raise = SmoothStep(0.2f, 0.8f, std::sin(2 * kPi * t / kWavePeriod));
            const float waveAngle = 0.5f * std::sin(2 * kPi * t * 2.0f);
            upper = upper + raise * (2.4f - upper);
            fore = fore + raise * (2.9f + waveAngle - fore);
        }
        const Vec2 elbow = Limb(shoulder, 0.17f * u, upper);
        const Vec2 hand = Limb(elbow, 0.16f * u, fore);
        f.capsules[n++] = {shoulder, elbow, 0.036f * u, kArm};
        f.capsules[n++] = {elbow, hand, 0.031f * u, kArm};
    }
    f.capsules[n++] = {{cx, f.neckY - 0.03f * u}, {cx, f.neckY + 0.02f * u}, 0.03f * u, kTorso};

    // Pixels outside this box are certainly transparent.
    const float margin = 0.095f * u + f.smoothing + kEdgeRamp + 2;
    f.boxMin = {w, h};
    f.boxMax = {0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        for (const Vec2& p : {f.capsules[i].a, f.capsules[i].b}) {
            f.boxMin = {std::min(f.boxMin.x, p.x - margin), std::min(f.boxMin.y, p.y - margin)};
            f.boxMax = {std::max(f.boxMax.x, p.x + margin), std::max(f.boxMax.y, p.y + margin)};
        }
    }
    return f;
}

// Straight colour of the part nearest to the pixel, varied along the body so
// luma and reflections have structure to show.
std::array<float, 3> PartColour(Part part, Vec2 p, const Figure& f)
{
    switch (part) {
    case kHead: return {0.93f, 0.76f, 0.62f};
    case kTorso: {
        const float along = std::clamp((p.y - f.hipY) / (f.neckY - f.hipY), 0.0f, 1.0f);
        const float stripe = 0.85f + 0.15f * std::sin(p.y / f.unit * 90.0f);
        return {(0.10f + 0.85f * along) * stripe, (0.65f - 0.10f * along) * stripe, (0.70f - 0.50f * along) * stripe};
    }
    case kArm: return {0.88f, 0.32f, 0.38f};
    case kLeg: return {0.30f, 0.40f, 0.80f};
    default: return {0.55f, 0.50f, 0.45f};
    }
}

void ShadePixel(const Figure& f, Vec2 p, std::uint8_t* out)
{
    float distance = 1e9f;
    float nearest = 1e9f;
    Part part = kTorso;
    for (const Capsule& c : f.capsules) {
        const float d = SegmentDistance(p, c);
        if (d < nearest) {
            nearest = d;
            part = c.part;
        }
        distance = SmoothMin(distance, d, f.smoothing);
    }
    const float alpha = std::clamp(0.5f - distance / kEdgeRamp, 0.0f, 1.0f);
    if (alpha <= 0)
        return;
    const std::array<float, 3> colour = PartColour(part, p, f);
    // Brighter towards the middle of each limb: a hint of volume.
    const float shade = 0.75f + 0.25f * std::clamp(-distance / (0.04f * f.unit), 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c)
        out[c] = static_cast<std::uint8_t>(std::lround(std::clamp(colour[static_cast<std::size_t>(c)] * shade, 0.0f, 1.0f) * alpha * 255));
    out[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
}

void CompositeOverBackground(Image& image)
{
    for (int y = 0; y < image.height; ++y) {
        const float v = static_cast<float>(y) / static_cast<float>(std::max(1, image.height - 1));
        const float background[3] = {0.05f + 0.04f * v, 0.06f + 0.03f * v, 0.09f + 0.03f * v};
        for (int x = 0; x < image.width; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            const float uncovered = 1.0f - p[3] / 255.0f;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(std::lround(std::min(255.0f, p[c] + background[c] * uncovered * 255)));
            p[3] = 255;
        }
    }
}

} // namespace

Image RenderTestSubject(int frame, int width, int height, double fps, const TestSubjectOptions& options)
{
    Image image(std::max(width, 0), std::max(height, 0));
    if (image.Empty())
        return image;
    const float t = fps > 0 ? static_cast<float>(frame / fps) : 0.0f;
    const Figure f = Pose(t, width, height);
    const int x0 = std::max(0, static_cast<int>(f.boxMin.x));
    const int y0 = std::max(0, static_cast<int>(f.boxMin.y));
    const int x1 = std::min(width, static_cast<int>(f.boxMax.x) + 1);
    const int y1 = std::min(height, static_cast<int>(f.boxMax.y) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            ShadePixel(f, {x + 0.5f, y + 0.5f}, image.Pixel(x, y));
    if (options.opaqueBackground)
        CompositeOverBackground(image);
    return image;
}

} // namespace vyx::host
