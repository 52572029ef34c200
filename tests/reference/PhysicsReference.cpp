#include "tests/reference/PhysicsReference.h"

#include <algorithm>
#include <cmath>

namespace vyx::ref {
namespace {

float Smoothstep(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float Mix(float a, float b, float t)
{
    return a * (1.0f - t) + b * t;
}

Vec2 Mix(Vec2 a, Vec2 b, float t)
{
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t)};
}

Vec2 Scaled(Vec2 a, float s)
{
    return {a.x * s, a.y * s};
}

Rgba Lerp(const Rgba& a, const Rgba& b, float t)
{
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}

// The signal the flow tracks: the soft mask plus a quarter of the luma.
float Signal(const Rgba& texel)
{
    return 0.75f * texel.g + 0.25f * texel.a;
}

float SpringSignal(const Rgba& texel)
{
    return 0.75f * texel.b + 0.25f * texel.a;
}

struct FrameView {
    const PhysicsFrame& frame;
    float u;  // the texel centre, as the vertex stage hands it over
    float v;
    float ex; // one texel of the target
    float ey;

    float SignalAt(float pu, float pv) const { return Signal(SampleLinear(*frame.field, pu, pv)); }
};

Vec2 OpticalFlow(const FrameView& view, PhysicsTexel& out)
{
    float sxx = 0.0f, sxy = 0.0f, syy = 0.0f, sxt = 0.0f, syt = 0.0f;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            const float qu = view.u + static_cast<float>(i) * view.ex * 1.5f;
            const float qv = view.v + static_cast<float>(j) * view.ey * 1.5f;
            const float gx =
                (view.SignalAt(qu + view.ex, qv) - view.SignalAt(qu - view.ex, qv)) / (2.0f * view.ex);
            const float gy =
                (view.SignalAt(qu, qv + view.ey) - view.SignalAt(qu, qv - view.ey)) / (2.0f * view.ey);
            const float previous = SpringSignal(SampleLinear(*view.frame.spring, qu, qv));
            const float t = (view.SignalAt(qu, qv) - previous) / view.frame.dt;
            const float w = std::exp(-static_cast<float>(i * i + j * j) * 0.25f);
            sxx += gx * gx * w;
            sxy += gx * gy * w;
            syy += gy * gy * w;
            sxt += gx * t * w;
            syt += gy * t * w;
        }
    }
    out.structure = sxx + syy;
    const float lambda = 0.02f * out.structure + 0.001f;
    const float det = (sxx + lambda) * (syy + lambda) - sxy * sxy;
    const float denominator = std::max(det, 1e-6f);
    out.unclampedFlow = {-((syy + lambda) * sxt - sxy * syt) / denominator,
                         -((sxx + lambda) * syt - sxy * sxt) / denominator};
    Vec2 flow = {std::clamp(out.unclampedFlow.x, -4.0f, 4.0f), std::clamp(out.unclampedFlow.y, -4.0f, 4.0f)};
    return Scaled(flow, Smoothstep(0.03f, 0.09f, std::hypot(flow.x, flow.y)));
}

Vec2 NeighbourVelocity(const FrameView& view)
{
    Vec2 sum;
    float weights = 0.0f;
    for (int k = 0; k < 8; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / 8.0f;
        const float qu = view.u + std::cos(a) * view.ex * 2.5f;
        const float qv = view.v + std::sin(a) * view.ey * 2.5f;
        const float m = 0.3f + SampleLinear(*view.frame.field, qu, qv).g;
        const Rgba previous = SampleLinear(*view.frame.physics, qu, qv);
        sum.x += previous.r * m;
        sum.y += previous.g * m;
        weights += m;
    }
    return {sum.x / weights, sum.y / weights};
}

} // namespace

Rgba SampleLinear(const Picture& picture, float u, float v)
{
    // GL's linear filter: the four texels around (u W - 1/2, v H - 1/2),
    // indices clamped into the picture.
    const float x = u * static_cast<float>(picture.width) - 0.5f;
    const float y = v * static_cast<float>(picture.height) - 0.5f;
    const float x0 = std::floor(x);
    const float y0 = std::floor(y);
    const float a = x - x0;
    const float b = y - y0;
    const int i = static_cast<int>(x0);
    const int j = static_cast<int>(y0);
    const Rgba bottom = Lerp(picture.Clamped(i, j), picture.Clamped(i + 1, j), a);
    const Rgba top = Lerp(picture.Clamped(i, j + 1), picture.Clamped(i + 1, j + 1), a);
    return Lerp(bottom, top, b);
}

PhysicsTexel PhysicsAt(const PhysicsFrame& frame, int x, int y)
{
    const float width = static_cast<float>(frame.field->width);
    const float height = static_cast<float>(frame.field->height);
    const FrameView view{frame, (static_cast<float>(x) + 0.5f) / width,
                         (static_cast<float>(y) + 0.5f) / height, 1.0f / width, 1.0f / height};
    const Rgba F = SampleLinear(*frame.field, view.u, view.v);
    const Rgba P = SampleLinear(*frame.physics, view.u, view.v);
    const Rgba V = SampleLinear(*frame.spring, view.u, view.v);

    PhysicsTexel out;
    out.flow = OpticalFlow(view, out);
    out.confidence = Smoothstep(20.0f, 200.0f, out.structure) * frame.warm;

    const float inside = Smoothstep(0.3f, 0.7f, F.g);
    out.keep = std::exp(-frame.dt * Mix(4.0f, 1.5f, inside));
    out.neighbour = NeighbourVelocity(view);
    const Vec2 carried = Scaled(Mix(out.neighbour, Vec2{P.r, P.g}, 0.35f), out.keep);
    out.velocity = Scaled(Mix(carried, out.flow, out.confidence * 0.6f), frame.warm);
    out.acceleration = {std::clamp((out.velocity.x - P.r) / frame.dt, -6.0f, 6.0f),
                        std::clamp((out.velocity.y - P.g) / frame.dt, -6.0f, 6.0f)};

    // The spring, explicit Euler: stiffness 101, damping ratio 0.35.
    const float k = 101.0f;
    const float c = 2.0f * 0.35f * std::sqrt(k);
    const float drive = 3.0f * frame.inertia;
    const Vec2 sv = {V.r + (-k * P.b - c * V.r - out.acceleration.x * drive) * frame.dt,
                     V.g + (-k * P.a - c * V.g - out.acceleration.y * drive) * frame.dt};
    const Vec2 d = {std::clamp(P.b + sv.x * frame.dt, -0.08f, 0.08f),
                    std::clamp(P.a + sv.y * frame.dt, -0.08f, 0.08f)};

    out.springOut = {sv.x * frame.warm, sv.y * frame.warm, F.g, F.a};
    out.fieldOut = {out.velocity.x, out.velocity.y, d.x * frame.warm, d.y * frame.warm};
    return out;
}

PhysicsOutputs PhysicsPass(const PhysicsFrame& frame)
{
    const int width = frame.field->width;
    const int height = frame.field->height;
    PhysicsOutputs outputs{Picture(width, height), Picture(width, height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const PhysicsTexel texel = PhysicsAt(frame, x, y);
            outputs.spring.At(x, y) = texel.springOut;
            outputs.physics.At(x, y) = texel.fieldOut;
        }
    }
    return outputs;
}

} // namespace vyx::ref
