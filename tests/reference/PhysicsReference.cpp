/*
 * Computes on the CPU the flow and body-motion passes of the physics grid, texel by texel. Data
 * runs from FlowGrid through FlowDownsample's smaller levels; at each level FlowTerms and then
 * FlowSolve refine the flow, the coarser result serving as the next level's prior. PhysicsPass
 * turns the final flow into velocity, acceleration and a spring displacement. Nothing is kept
 * between calls, so a caller stepping through frames passes the spring and physics outputs back in
 * as the next frame's inputs.
 */
#include "tests/reference/PhysicsReference.h"

#include <algorithm>
#include <cmath>

namespace vyx::ref {
namespace {

// Needs e0 != e1, since the range is a divisor; outside the two edges the result stays at 0 or 1.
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

float Centre(int index, int size)
{
    return (static_cast<float>(index) + 0.5f) / static_cast<float>(size);
}

// Builds a picture of width x height from a function of the texel centre.
template <typename Texel>
Picture Each(int width, int height, Texel texel)
{
    Picture out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.At(x, y) = texel(Centre(x, width), Centre(y, height), x, y);
    return out;
}

} // namespace

Rgba SampleLinear(const Picture& picture, float u, float v)
{
    // GL's linear filter: the four texels around (u W - 1/2, v H - 1/2),
    // indices clamped into the picture.
    const float x = u * static_cast<float>(picture.width) - 0.5f;
    const float y = v * static_cast<float>(picture.height) - 0.5f;
    // Floor, not truncation, matters below zero: u = 0 gives x = -0.5, so x0 = -1 and a = 0.5, and
    // both columns clamp to texel 0. At a texel's own centre the fraction is 0 and that texel
    // comes back up to rounding.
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

namespace {

// The mean of the picture over the 8 x 8 texels around (u, v) with tent
// weights 1 3 5 7 7 5 3 1, as 16 linear reads of texel pairs.
Rgba TentOfEight(const Picture& picture, float u, float v)
{
    const float tx = 1.0f / static_cast<float>(picture.width);
    const float ty = 1.0f / static_cast<float>(picture.height);
    // Each read merges two texels by landing between them at their weight ratio. Weights 1 and 3
    // at -3.5 and -2.5 merge at -3.5 + 3/4 = -2.75 with share 4/32 = 0.125; 5 and 7 merge at -1.5
    // + 7/12 = -11/12 with 12/32 = 0.375. This holds only if (u, v) lies on a corner between
    // texels, as it does when the size shrinks by an even factor.
    const float at[4] = {-2.75f, -11.0f / 12.0f, 11.0f / 12.0f, 2.75f};
    const float weight[4] = {0.125f, 0.375f, 0.375f, 0.125f};
    Rgba sum;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const Rgba f = SampleLinear(picture, u + at[i] * tx, v + at[j] * ty);
            const float w = weight[i] * weight[j];
            sum = {sum.r + w * f.r, sum.g + w * f.g, sum.b + w * f.b, sum.a + w * f.a};
        }
    return sum;
}

} // namespace

Picture FlowGrid(const Picture& field, int width, int height)
{
    const Picture reduced = Each(width, height, [&](float u, float v, int, int) {
        const Rgba f = TentOfEight(field, u, v);
        // Where the mask is flat, the quarter of luma is what still gives the signal a gradient.
        return Rgba{0.75f * f.g + 0.25f * f.a, f.g, 0.0f, 0.0f};
    });
    // Half a texel off centre, each read averages two texels per axis, so the centre is counted
    // twice and its neighbours once: 1 2 1.
    const float hx = 0.5f / static_cast<float>(width);
    const float hy = 0.5f / static_cast<float>(height);
    return Each(width, height, [&](float u, float v, int, int) {
        Rgba sum;
        for (const Rgba& s : {SampleLinear(reduced, u - hx, v - hy), SampleLinear(reduced, u + hx, v - hy),
                              SampleLinear(reduced, u - hx, v + hy), SampleLinear(reduced, u + hx, v + hy)})
            sum = {sum.r + s.r, sum.g + s.g, sum.b + s.b, sum.a + s.a};
        return Rgba{0.25f * sum.r, 0.25f * sum.g, 0.25f * sum.b, 0.25f * sum.a};
    });
}

Picture FlowDownsample(const Picture& level, int width, int height)
{
    return Each(width, height, [&](float u, float v, int, int) { return TentOfEight(level, u, v); });
}

Picture FlowTerms(const Picture& signal, const Picture& previous, const Picture* prior, float dt)
{
    const float ex = 1.0f / static_cast<float>(signal.width);
    const float ey = 1.0f / static_cast<float>(signal.height);
    return Each(signal.width, signal.height, [&](float u, float v, int, int) {
        const float gx = 0.5f * (SampleLinear(signal, u + ex, v).r - SampleLinear(signal, u - ex, v).r);
        const float gy = 0.5f * (SampleLinear(signal, u, v + ey).r - SampleLinear(signal, u, v - ey).r);
        Vec2 moved;
        // The prior is in uv per second, so times dt it is this frame's shift, whatever the
        // prior's size. Without one the previous frame is read in place.
        if (prior) {
            const Rgba p = SampleLinear(*prior, u, v);
            moved = {p.r * dt, p.g * dt};
        }
        auto change = [&](float pu, float pv) {
            return SampleLinear(signal, pu, pv).r - SampleLinear(previous, pu - moved.x, pv - moved.y).r;
        };
        const float here = change(u, v);
        const float alongX = 0.25f * (change(u - ex, v) + 2.0f * here + change(u + ex, v));
        const float alongY = 0.25f * (change(u, v - ey) + 2.0f * here + change(u, v + ey));
        return Rgba{gx, gy, alongX, alongY};
    });
}

// Weighted least squares over 5 x 5 texels for the move that explains the remaining change. It
// must get the same prior and dt as FlowTerms, because the move is added to the flow that change
// was measured after; dt must not be zero.
FlowTexel FlowSolveAt(const Picture& terms, const Picture* prior, float dt, int x, int y)
{
    const float ex = 1.0f / static_cast<float>(terms.width);
    const float ey = 1.0f / static_cast<float>(terms.height);
    const float u = Centre(x, terms.width);
    const float v = Centre(y, terms.height);
    float sxx = 0.0f, sxy = 0.0f, syy = 0.0f, sxt = 0.0f, syt = 0.0f;
    for (int j = -2; j <= 2; ++j)
        for (int i = -2; i <= 2; ++i) {
            const Rgba t = SampleLinear(terms, u + static_cast<float>(i) * ex, v + static_cast<float>(j) * ey);
            const float w = std::exp(-static_cast<float>(i * i + j * j) * 0.25f);
            sxx += t.r * t.r * w;
            sxy += t.r * t.g * w;
            syy += t.g * t.g * w;
            sxt += t.r * t.b * w;
            syt += t.g * t.a * w;
        }
    FlowTexel out;
    out.structure = sxx + syy;
    // Lambda keeps the system solvable where gradients point one way only. With sxx = 1, sxt =
    // -0.5 and the rest 0, lambda is 0.021 and the move is 0.5 / 1.021 = 0.49 texels along x and 0
    // along y.
    const float lambda = 0.02f * out.structure + 1e-3f;
    const float det = std::max((sxx + lambda) * (syy + lambda) - sxy * sxy, 1e-12f);
    out.move = {-((syy + lambda) * sxt - sxy * syt) / det, -((sxx + lambda) * syt - sxy * sxt) / det};
    const float trust = Smoothstep(1e-3f, 1e-2f, out.structure);
    const Rgba p = prior ? SampleLinear(*prior, u, v) : Rgba{};
    // Times ex / dt turns texels per frame into uv per second: one texel of 64 in 1/60 s is 0.94.
    // Without structure trust is 0 and the prior passes through, clamped.
    out.flow = {std::clamp(p.r + out.move.x * trust * ex / dt, -4.0f, 4.0f),
                std::clamp(p.g + out.move.y * trust * ey / dt, -4.0f, 4.0f)};
    // Confidence won at a coarser level survives a finer level that has no structure.
    out.confidence = std::max(p.b, trust);
    return out;
}

Picture FlowSolve(const Picture& terms, const Picture* prior, float dt)
{
    return Each(terms.width, terms.height, [&](float, float, int x, int y) {
        const FlowTexel t = FlowSolveAt(terms, prior, dt, x, y);
        return Rgba{t.flow.x, t.flow.y, t.confidence, t.structure};
    });
}

// All four pictures must be set and dt must be above zero, as it is a divisor.
PhysicsTexel PhysicsAt(const PhysicsFrame& frame, int x, int y)
{
    const int width = frame.signal->width;
    const int height = frame.signal->height;
    const float u = Centre(x, width);
    const float v = Centre(y, height);
    const float ex = 1.0f / static_cast<float>(width);
    const float ey = 1.0f / static_cast<float>(height);
    const Rgba S = SampleLinear(*frame.signal, u, v);
    const Rgba F = SampleLinear(*frame.flow, u, v);
    const Rgba P = SampleLinear(*frame.physics, u, v);
    const Rgba V = SampleLinear(*frame.spring, u, v);

    PhysicsTexel out;
    // Speeds up to 0.03 become zero and from 0.09 pass unchanged; 0.06 is halved to 0.03.
    out.flow = Scaled({F.r, F.g}, Smoothstep(0.03f, 0.09f, std::hypot(F.r, F.g)));
    out.confidence = F.b * frame.warm;

    Vec2 sum;
    float weights = 0.0f;
    for (int k = 0; k < 8; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / 8.0f;
        const float qu = u + std::cos(a) * ex * 2.5f;
        const float qv = v + std::sin(a) * ey * 2.5f;
        // The 0.3 keeps the weight sum above zero where the mask is empty, while neighbours on the
        // body count for more.
        const float m = 0.3f + SampleLinear(*frame.signal, qu, qv).g;
        const Rgba previous = SampleLinear(*frame.physics, qu, qv);
        sum.x += previous.r * m;
        sum.y += previous.g * m;
        weights += m;
    }
    out.neighbour = {sum.x / weights, sum.y / weights};

    const float inside = Smoothstep(0.3f, 0.7f, S.g);
    // Velocity fades at 4 per second off the body and 1.5 on it: over 1/60 s it keeps about 0.936
    // or 0.975.
    out.keep = std::exp(-frame.dt * Mix(4.0f, 1.5f, inside));
    // Per 1/60 s a texel keeps 0.35 of its own velocity against its
    // neighbours' and goes 0.6 of the way to a trusted flow.
    const float sixtieths = 60.0f * frame.dt;
    // Powers of the elapsed sixtieths make two short frames blend like one long one: over 1/30 s
    // own is 0.35 squared, 0.1225, and a fully trusted flow gets 1 - 0.4 squared = 0.84.
    const float own = std::pow(0.35f, sixtieths);
    const float towardFlow = 1.0f - std::pow(std::max(1.0f - out.confidence * 0.6f, 0.0f), sixtieths);
    const Vec2 carried = Scaled(Mix(out.neighbour, Vec2{P.r, P.g}, own), out.keep);
    out.velocity = Scaled(Mix(carried, out.flow, towardFlow), frame.warm);
    // The change a 60th may bring, for frames shorter than a 60th.
    const float accLimit = 6.0f / std::min(sixtieths, 1.0f);
    out.acceleration = {std::clamp((out.velocity.x - P.r) / frame.dt, -accLimit, accLimit),
                        std::clamp((out.velocity.y - P.g) / frame.dt, -accLimit, accLimit)};

    // The spring, explicit Euler: stiffness 101, damping ratio 0.35.
    const float k = 101.0f;
    const float c = 2.0f * 0.35f * std::sqrt(k);
    const float drive = 3.0f * frame.inertia;
    // Acceleration enters negated, so the displacement lags behind the motion. From rest, an
    // acceleration of 6 with inertia 1 over 1/60 s gives a spring velocity of -0.3.
    const Vec2 sv = {V.r + (-k * P.b - c * V.r - out.acceleration.x * drive) * frame.dt,
                     V.g + (-k * P.a - c * V.g - out.acceleration.y * drive) * frame.dt};
    // Steps with the spring velocity just computed, not the stored one, so sv must come first:
    // -0.3 / 60 moves it by -0.005. The clamp bounds the displacement only, not sv.
    const Vec2 d = {std::clamp(P.b + sv.x * frame.dt, -0.08f, 0.08f) * frame.warm,
                    std::clamp(P.a + sv.y * frame.dt, -0.08f, 0.08f) * frame.warm};

    // Warm 0 clears velocity, displacement and spring velocity, while signal and mask are still
    // written.
    out.springOut = {sv.x * frame.warm, sv.y * frame.warm, S.r, S.g};
    out.fieldOut = {out.velocity.x, out.velocity.y, d.x, d.y};
    // Added up over the grid, the first two divided by the third give the mask-weighted mean
    // displacement.
    out.sumsOut = {S.g * d.x, S.g * d.y, S.g, 0.0f};
    return out;
}

// Reads only the frame's pictures and writes new ones, so the order of texels does not affect the
// result.
PhysicsOutputs PhysicsPass(const PhysicsFrame& frame)
{
    const int width = frame.signal->width;
    const int height = frame.signal->height;
    PhysicsOutputs outputs{Picture(width, height), Picture(width, height), Picture(width, height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const PhysicsTexel texel = PhysicsAt(frame, x, y);
            outputs.spring.At(x, y) = texel.springOut;
            outputs.physics.At(x, y) = texel.fieldOut;
            outputs.sums.At(x, y) = texel.sumsOut;
        }
    return outputs;
}

} // namespace vyx::ref
