/*
 * Works out one pixel's shading arithmetic on the CPU, in layers that each use the ones before:
 * vector operators, GLSL built-ins, guarded math, hashes and noise, colour and mask-field helpers,
 * and finally a whole look. OrvanePixel sits at the top: it un-premultiplies the input, mixes in
 * chrome, adds arcs and a glow placed by the field's z channel, and hands colour and coverage to
 * OrvaneFinish, which shades, blends with the input and premultiplies again. No function keeps
 * state between calls, so equal arguments give equal results in whatever order they are called.
 * The hashes take the fraction of scaled products, so even a small change in constants or in the
 * order of float operations can give a different value.
 */
#include "tests/reference/ShaderReference.h"

#include <algorithm>
#include <cmath>

namespace vyx::ref {

// ---- vectors

Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 operator*(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
Vec3 operator+(Vec3 a, float s) { return {a.x + s, a.y + s, a.z + s}; }
Vec4 operator+(Vec4 a, Vec4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
Vec4 operator*(Vec4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }

namespace {

Vec4 Add(Vec4 a, float s) { return {a.x + s, a.y + s, a.z + s, a.w + s}; }
Vec4 Mul(Vec4 a, Vec4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
Vec4 Sub(Vec4 a, Vec4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
Vec4 Floor(Vec4 a) { return {std::floor(a.x), std::floor(a.y), std::floor(a.z), std::floor(a.w)}; }
Vec4 Abs(Vec4 a) { return {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(a.w)}; }
float Dot(Vec4 a, Vec4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// An index outside 0..2 falls through to w, so FieldGrad clamps its channel before calling this.
float Channel(Vec4 v, int ch)
{
    switch (ch) {
    case 0: return v.x;
    case 1: return v.y;
    case 2: return v.z;
    default: return v.w;
    }
}

}  // namespace

// ---- GLSL built-ins

float fract(float x) { return x - std::floor(x); }
// The floor makes the result follow the sign of y, unlike std::fmod: mod(-1, 3) is 2, not -1.
float mod(float x, float y) { return x - y * std::floor(x / y); }
// A value equal to the edge counts as past it and gives 1; the corner ordering in snoise relies on
// this for ties.
float step(float edge, float x) { return x < edge ? 0.0f : 1.0f; }
float clamp(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }
// t is not limited, so values outside 0..1 extrapolate; callers that need a bounded blend clamp t
// first.
float mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }
// The edges must differ, because the division has no guard; fxSmoothstep takes equal edges.
float smoothstep(float e0, float e1, float x)
{
    const float t = clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
Vec3 mix(Vec3 a, Vec3 b, float t) { return {mix(a.x, b.x, t), mix(a.y, b.y, t), mix(a.z, b.z, t)}; }
Vec3 clamp(Vec3 v, float lo, float hi) { return {clamp(v.x, lo, hi), clamp(v.y, lo, hi), clamp(v.z, lo, hi)}; }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(Vec2 v) { return std::sqrt(dot(v, v)); }
float length(Vec3 v) { return std::sqrt(dot(v, v)); }
// n must have unit length, or the result is not a mirror image; the callers here pass normals from
// fxNormalize.
Vec3 reflect(Vec3 i, Vec3 n) { return i - n * (2.0f * dot(n, i)); }

// ---- safe math

float fxPow(float x, float y) { return std::pow(std::max(x, 1e-30f), y); }
float fxSqrt(float x) { return std::sqrt(std::max(x, 0.0f)); }
float fxLog(float x) { return std::log(std::max(x, 1e-30f)); }
float fxLog2(float x) { return std::log2(std::max(x, 1e-30f)); }
// GLSL leaves atan undefined when both arguments are zero, so that case is fixed at 0.
float fxAtan(float y, float x)
{
    return (std::fabs(x) < 1e-20f && std::fabs(y) < 1e-20f) ? 0.0f : std::atan2(y, x);
}
float fxAtan(float yx) { return std::atan(yx); }
Vec2 fxNormalize(Vec2 v)
{
    const float l = length(v);
    return l > 1e-20f ? v / l : Vec2{0.0f, 0.0f};
}
// A vector without direction becomes +z, the normal of a flat surface, where the Vec2 and Vec4
// versions return zero.
Vec3 fxNormalize(Vec3 v)
{
    const float l = length(v);
    return l > 1e-20f ? v / l : Vec3{0.0f, 0.0f, 1.0f};
}
Vec4 fxNormalize(Vec4 v)
{
    const float l = std::sqrt(Dot(v, v));
    return l > 1e-20f ? Vec4{v.x / l, v.y / l, v.z / l, v.w / l} : Vec4{};
}
// Equal edges turn into a hard step at a instead of a division by zero. Reversed edges give a
// falling ramp: with a = 1, b = 0 and x = 0.25, t is 0.75 and the result about 0.84.
float fxSmoothstep(float a, float b, float x)
{
    const float d = b - a;
    const float t = std::fabs(d) < 1e-20f ? step(a, x) : clamp((x - a) / d, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// ---- coordinates

float Aspect(Vec2 resolution) { return resolution.x / std::max(resolution.y, 1.0f); }
float Px(Vec2 resolution) { return 1.0f / std::max(resolution.y, 1.0f); }
// Scales x so that one unit has the same length on both axes: at 1920 x 1080, uv (1, 1) becomes
// about (1.78, 1). ToUV undoes it.
Vec2 ToP(Vec2 uv, Vec2 resolution) { return {uv.x * Aspect(resolution), uv.y}; }
Vec2 ToUV(Vec2 P, Vec2 resolution) { return {P.x / Aspect(resolution), P.y}; }
Vec2 Rot2(float a, Vec2 v)
{
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// ---- hashes and noise

float hash11(float p)
{
    p = fract(p * 0.1031f);
    p *= p + 33.33f;
    p *= p + p;
    return fract(p);
}

float hash21(Vec2 p)
{
    Vec3 q{fract(p.x * 0.1031f), fract(p.y * 0.1031f), fract(p.x * 0.1031f)};
    // The dot product feeds every component into d, which is then added to each, so the output
    // depends on both coordinates.
    const float d = dot(q, Vec3{q.y, q.z, q.x} + 33.33f);
    q = q + d;
    return fract((q.x + q.y) * q.z);
}

Vec2 hash22(Vec2 p)
{
    Vec3 q{fract(p.x * 0.1031f), fract(p.y * 0.1030f), fract(p.x * 0.0973f)};
    const float d = dot(q, Vec3{q.y, q.z, q.x} + 33.33f);
    q = q + d;
    return {fract((q.x + q.y) * q.z), fract((q.x + q.z) * q.y)};
}

Vec3 hash32(Vec2 p)
{
    Vec3 q{fract(p.x * 0.1031f), fract(p.y * 0.1030f), fract(p.x * 0.0973f)};
    // The order here is y, x, z, while hash21 and hash22 use y, z, x; making them alike would
    // change the values.
    const float d = dot(q, Vec3{q.y, q.x, q.z} + 33.33f);
    q = q + d;
    return {fract((q.x + q.y) * q.z), fract((q.x + q.z) * q.y), fract((q.y + q.z) * q.x)};
}

// Blends the hashes of the four surrounding lattice points. At a lattice point the fractions are 0
// and the result is that point's own hash21.
float vnoise(Vec2 p)
{
    const Vec2 i{std::floor(p.x), std::floor(p.y)};
    const Vec2 f{fract(p.x), fract(p.y)};
    // These weights have zero slope at both ends of a cell, so neighbouring cells join without a
    // crease.
    const Vec2 u{f.x * f.x * (3.0f - 2.0f * f.x), f.y * f.y * (3.0f - 2.0f * f.y)};
    const float a = hash21(i);
    const float b = hash21(i + Vec2{1.0f, 0.0f});
    const float c = hash21(i + Vec2{0.0f, 1.0f});
    const float d = hash21(i + Vec2{1.0f, 1.0f});
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

// Wraps into 0..289 by floor, so negative cells wrap upwards too: -1 becomes 288.
Vec3 _m289(Vec3 x)
{
    return {x.x - std::floor(x.x / 289.0f) * 289.0f, x.y - std::floor(x.y / 289.0f) * 289.0f,
            x.z - std::floor(x.z / 289.0f) * 289.0f};
}

Vec4 _m289(Vec4 x)
{
    return {x.x - std::floor(x.x / 289.0f) * 289.0f, x.y - std::floor(x.y / 289.0f) * 289.0f,
            x.z - std::floor(x.z / 289.0f) * 289.0f, x.w - std::floor(x.w / 289.0f) * 289.0f};
}

// Inputs must stay small for exact integers in float. In snoise they reach at most 288 + 288 + 1 =
// 577, and (34 * 577 + 1) * 577 is about 11.3 million, below the 2^24 limit.
Vec4 _perm(Vec4 x) { return _m289(Mul(Add(x * 34.0f, 1.0f), x)); }

// A straight-line approximation of 1 / sqrt(r) that touches the curve at r = 0.7. It is not exact
// elsewhere: r = 1 gives about 0.939, so a true square root would change snoise.
Vec4 _tis(Vec4 r) { return Add(r * -0.85373472095314f, 1.79284291400159f); }

// 3D simplex noise: finds the four corners of the simplex around v, hashes each to a gradient, and
// sums the gradients' dot products with the offsets under a radial falloff. The result is signed,
// roughly -1..1.
float snoise(Vec3 v)
{
    const Vec2 C{1.0f / 6.0f, 1.0f / 3.0f};
    const Vec4 D{0.0f, 0.5f, 1.0f, 2.0f};

    // Skewed cell and the first corner.
    const float skew = dot(v, Vec3{C.y, C.y, C.y});
    // Adding a third of the coordinate sum skews space so that simplex cells line up with unit
    // cubes; subtracting a sixth of the cell's sum, as unskew does, leads back.
    Vec3 i{std::floor(v.x + skew), std::floor(v.y + skew), std::floor(v.z + skew)};
    const float unskew = dot(i, Vec3{C.x, C.x, C.x});
    const Vec3 x0 = (v - i) + unskew;

    // Order of the other corners.
    const Vec3 g{step(x0.y, x0.x), step(x0.z, x0.y), step(x0.x, x0.z)};
    const Vec3 l{1.0f - g.x, 1.0f - g.y, 1.0f - g.z};
    // i1 steps along the largest component of x0, and i2 along the two largest. For x0 = (0.5,
    // 0.3, 0.1), g is (1, 1, 0) and l is (0, 0, 1), which gives i1 = (1, 0, 0) and i2 = (1, 1, 0).
    const Vec3 i1{std::min(g.x, l.z), std::min(g.y, l.x), std::min(g.z, l.y)};
    const Vec3 i2{std::max(g.x, l.z), std::max(g.y, l.x), std::max(g.z, l.y)};
    const Vec3 x1 = (x0 - i1) + C.x;
    const Vec3 x2 = (x0 - i2) + C.y;
    // The last corner is (1, 1, 1): minus 1 for the step plus 3/6 for the unskew leaves -0.5.
    const Vec3 x3 = x0 + -D.y;

    // Permutations.
    i = _m289(i);
    // Each lane of p is one corner. Chaining z, then y, then x through _perm makes the hash depend
    // on the whole cell, and the order is part of the result.
    Vec4 p = _perm(Add(Vec4{0.0f, i1.z, i2.z, 1.0f}, i.z));
    p = _perm(Add(p, i.y) + Vec4{0.0f, i1.y, i2.y, 1.0f});
    p = _perm(Add(p, i.x) + Vec4{0.0f, i1.x, i2.x, 1.0f});

    // Gradients on a 7x7 grid folded onto an octahedron.
    const float n_ = 0.142857142857f;
    const Vec3 ns{n_ * D.w - D.x, n_ * D.y - D.z, n_ * D.z - D.x};
    // ns.z is 1/7, so this is p modulo 49, an index into the 7 x 7 grid; the next two lines split
    // it into column and row.
    const Vec4 j = Sub(p, Floor(p * (ns.z * ns.z)) * 49.0f);
    const Vec4 x_ = Floor(j * ns.z);
    const Vec4 y_ = Floor(Sub(j, x_ * 7.0f));
    // Maps 0..6 to -13/14..11/14. For j = 30, x_ is 4 and y_ is 2, giving x = 3/14, y = -5/14 and
    // h = 6/14.
    const Vec4 x = Add(x_ * ns.x, ns.y);
    const Vec4 y = Add(y_ * ns.x, ns.y);
    const Vec4 h = Sub(Sub(Vec4{1.0f, 1.0f, 1.0f, 1.0f}, Abs(x)), Abs(y));
    const Vec4 b0{x.x, x.y, y.x, y.y};
    const Vec4 b1{x.z, x.w, y.z, y.w};
    const Vec4 s0 = Add(Floor(b0) * 2.0f, 1.0f);
    const Vec4 s1 = Add(Floor(b1) * 2.0f, 1.0f);
    // -1 where h is not positive, otherwise 0. Those points lie outside the diamond |x| + |y| < 1,
    // and adding the sign times -1 folds them to the lower half: (11/14, 7/14) with h = -4/14
    // becomes (-3/14, -7/14).
    const Vec4 sh{-step(h.x, 0.0f), -step(h.y, 0.0f), -step(h.z, 0.0f), -step(h.w, 0.0f)};
    const Vec4 a0 = Vec4{b0.x, b0.z, b0.y, b0.w} + Mul(Vec4{s0.x, s0.z, s0.y, s0.w}, Vec4{sh.x, sh.x, sh.y, sh.y});
    const Vec4 a1 = Vec4{b1.x, b1.z, b1.y, b1.w} + Mul(Vec4{s1.x, s1.z, s1.y, s1.w}, Vec4{sh.z, sh.z, sh.w, sh.w});
    Vec3 p0{a0.x, a0.y, h.x};
    Vec3 p1{a0.z, a0.w, h.y};
    Vec3 p2{a1.x, a1.y, h.z};
    Vec3 p3{a1.z, a1.w, h.w};

    // Normalise.
    const Vec4 norm = _tis(Vec4{dot(p0, p0), dot(p1, p1), dot(p2, p2), dot(p3, p3)});
    p0 = p0 * norm.x;
    p1 = p1 * norm.y;
    p2 = p2 * norm.z;
    p3 = p3 * norm.w;

    // Each corner weighs (0.6 - r^2)^4.
    Vec4 m{std::max(0.6f - dot(x0, x0), 0.0f), std::max(0.6f - dot(x1, x1), 0.0f),
           std::max(0.6f - dot(x2, x2), 0.0f), std::max(0.6f - dot(x3, x3), 0.0f)};
    // Squared here and again in the sum, which makes the fourth power. A corner further away than
    // sqrt(0.6), about 0.775, has weight 0.
    m = Mul(m, m);
    return 42.0f * Dot(Mul(m, m), Vec4{dot(p0, x0), dot(p1, x1), dot(p2, x2), dot(p3, x3)});
}

float fbm2(Vec2 p)
{
    float s = 0.0f;
    float a = 0.5f;
    for (int o = 0; o < 5; ++o) {
        s += a * vnoise(p);
        // Turning, scaling and shifting the point keeps the lattices of successive octaves from
        // lining up.
        const Vec2 r = Rot2(0.5f, p) * 2.03f;
        p = Vec2{r.x + 11.7f, r.y + 11.7f};
        a *= 0.5f;
    }
    // 0.96875 is the sum of the five weights 0.5 to 0.03125, so the result stays in vnoise's range
    // of 0..1.
    return s / 0.96875f;
}

float fbm3(Vec3 p)
{
    float s = 0.0f;
    float a = 0.5f;
    for (int o = 0; o < 4; ++o) {
        s += a * snoise(p);
        p = p * 2.02f + Vec3{5.1f, 1.7f, 9.3f};
        a *= 0.5f;
    }
    // snoise is signed, so the sum is divided by its total weight 0.9375 and then centred on 0.5.
    return 0.5f + 0.5f * s / 0.9375f;
}

// ---- colour, input and output

float luma(Vec3 c) { return dot(c, Vec3{0.299f, 0.587f, 0.114f}); }

Vec3 Straight(Vec4 pm) { return pm.w > 1e-4f ? Vec3{pm.x, pm.y, pm.z} / pm.w : Vec3{}; }

float MaskOf(Vec4 sample, float scope, float maskSource, float lumaKey)
{
    // With the scope off the whole frame counts as masked, whatever the source says.
    if (scope < 0.5f) {
        return 1.0f;
    }
    const int m = static_cast<int>(maskSource + 0.5f);
    if (m == 1) {
        // The step on alpha is needed because Straight returns black for a nearly transparent
        // sample, and with lumaKey = 0 black alone would still score 0.5.
        return fxSmoothstep(lumaKey - 0.04f, lumaKey + 0.04f, luma(Straight(sample))) * step(1e-4f, sample.w);
    }
    if (m == 2) {
        return 1.0f;
    }
    return sample.w;
}

// Three equal segments between four colours: t = 0.5 gives u = 1.5, halfway from b to c.
Vec3 grad4(float t, Vec3 a, Vec3 b, Vec3 c, Vec3 d)
{
    const float u = clamp(t, 0.0f, 1.0f) * 3.0f;
    if (u < 1.0f) {
        return mix(a, b, u);
    }
    if (u < 2.0f) {
        return mix(b, c, u - 1.0f);
    }
    return mix(c, d, u - 2.0f);
}

Vec3 hex(int h)
{
    return Vec3{static_cast<float>((h >> 16) & 255), static_cast<float>((h >> 8) & 255),
                static_cast<float>(h & 255)}
        / 255.0f;
}

// Takes straight colour. Clamping before the multiplication keeps each channel no larger than
// alpha.
Vec4 outPM(Vec3 c, float a)
{
    const float aa = clamp(a, 0.0f, 1.0f);
    const Vec3 rgb = clamp(c, 0.0f, 1.0f) * aa;
    return {rgb.x, rgb.y, rgb.z, aa};
}

Vec4 safePM(Vec4 c)
{
    // This test must come before the clamps, since clamp lets NaN through. One bad channel clears
    // the whole pixel.
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) || !std::isfinite(c.w)) {
        return {};
    }
    const float a = clamp(c.w, 0.0f, 1.0f);
    // The input is already premultiplied, so colour is capped at alpha and not multiplied by it:
    // (0.8, 0.2, 0, 0.5) becomes (0.5, 0.2, 0, 0.5).
    return {std::min(clamp(c.x, 0.0f, 1.0f), a), std::min(clamp(c.y, 0.0f, 1.0f), a),
            std::min(clamp(c.z, 0.0f, 1.0f), a), a};
}

// Both layers must be premultiplied.
Vec4 over(Vec4 top, Vec4 under) { return top + under * (1.0f - top.w); }

// hud is premultiplied while col is straight on entry and on return, hence the division by the new
// alpha. A hud of (0.5, 0, 0, 0.5) over opaque blue gives (0.5, 0, 0.5) with alpha 1. When almost
// nothing is covered, col is left as it was.
void hudOver(Vec3& col, float& alpha, Vec4 hud)
{
    const float na = hud.w + alpha * (1.0f - hud.w);
    if (na > 1e-4f) {
        col = (Vec3{hud.x, hud.y, hud.z} + col * (alpha * (1.0f - hud.w))) / na;
    }
    alpha = na;
}

// ---- field helpers

Vec2 FieldGrad(const FieldCross& f, int ch, Vec2 fieldTexel)
{
    const int k = std::min(std::max(ch, 0), 3);
    const Vec2 e = fieldTexel * 1.5f;
    // The two reads lie 3 texels apart, so dividing by 2 * e gives the slope per unit of uv.
    return {(Channel(f.xPlus, k) - Channel(f.xMinus, k)) / (2.0f * e.x),
            (Channel(f.yPlus, k) - Channel(f.yMinus, k)) / (2.0f * e.y)};
}

Vec3 vol3D(Vec3 col, const FieldCross& f, float amt)
{
    if (amt <= 0.001f) {
        return col;
    }
    const Vec4& F = f.centre;
    // Raw differences, not divided by the distance between the reads, so the slope factors below
    // hold only for the spacing at which the cross was read.
    const Vec2 gB{(0.65f * f.xPlus.z + 0.35f * f.xPlus.y) - (0.65f * f.xMinus.z + 0.35f * f.xMinus.y),
                  (0.65f * f.yPlus.z + 0.35f * f.yPlus.y) - (0.65f * f.yMinus.z + 0.35f * f.yMinus.y)};
    // The w channel shapes the surface only where the centre's x reaches 0.2.
    const Vec2 gL = Vec2{f.xPlus.w - f.xMinus.w, f.yPlus.w - f.yMinus.w} * step(0.2f, F.x);
    const Vec2 gM{f.xPlus.x - f.xMinus.x, f.yPlus.x - f.yMinus.x};
    const Vec2 slope = gB * 7.0f + gM * 1.2f + gL * 1.8f;
    const Vec3 N = fxNormalize(Vec3{-slope.x, -slope.y, 1.0f});
    const Vec3 Ld = fxNormalize(Vec3{-0.45f, 0.55f, 0.7f});
    const Vec3 H = fxNormalize(Ld + Vec3{0.0f, 0.0f, 1.0f});
    // The diffuse and specular values of a normal facing the viewer. Dividing by one and
    // subtracting the other leaves flat areas at their own brightness, so only relief changes the
    // colour.
    const float flatD = 0.3f + Ld.z;
    const float flatS = fxPow(H.z, 40.0f);
    const float dif = (0.3f + clamp(dot(N, Ld), 0.0f, 1.0f)) / flatD;
    const float rim = fxPow(1.0f - clamp(N.z, 0.0f, 1.0f), 1.6f);
    const float spc = std::max(fxPow(clamp(dot(N, H), 0.0f, 1.0f), 40.0f) - flatS, 0.0f);
    // Darkens from 1 at F.z of 0.6 and above down to 0.55 at 0; F.z = 0.3 gives 0.775.
    const float ao = mix(1.0f, fxSmoothstep(0.0f, 0.6f, F.z) * 0.45f + 0.55f, step(0.02f, 1.0f - F.z));
    const Vec3 lit = col * (dif * ao) + (col * 0.6f + 0.4f) * (rim * 0.7f) + Vec3{1.0f, 1.0f, 1.0f} * (spc * 0.55f);
    // The effect fades out where x and y of the field are low. lit may exceed 1 here; OrvaneFinish
    // clamps the result.
    return mix(col, lit, amt * fxSmoothstep(0.02f, 0.25f, F.x + 0.5f * F.y));
}

Vec4 rimTube3(Vec2 uv, float width, Vec3 c0, Vec3 c1, Vec3 hi, float gloss, float inset, float lumpy,
              const FieldCross& f, Vec2 resolution, float time)
{
    if (width <= 0.001f) {
        return {};
    }
    // The tube follows the contour where the field's z equals cb, and hw is its half-width in
    // field units. With width 1, inset 0 and no lumps it covers z from 0.31 to 0.69.
    const float hw = 0.05f + 0.14f * width;
    const float cb = 0.5f + 0.2f * inset;
    const Vec2 pp = uv * Vec2{resolution.x / resolution.y, 1.0f};
    const float nz = (fbm2(pp * 7.0f + Vec2{0.0f, 0.1f * time}) - 0.5f) * lumpy * 1.2f;
    const float w = 1.0f - std::fabs(f.centre.z - cb) / hw + nz;
    if (w <= 0.0f) {
        return {};
    }
    // The change of the distance from the tube's centre line across the cross, so the normal leans
    // away from the ridge on both sides.
    const float wx = std::fabs(f.xPlus.z - cb) - std::fabs(f.xMinus.z - cb);
    const float wy = std::fabs(f.yPlus.z - cb) - std::fabs(f.yMinus.z - cb);
    const float prof = fxSqrt(clamp(w, 0.0f, 1.0f));
    // prof goes to 0 at the tube's edge; the floor of 0.2 bounds the tilt there.
    const Vec2 tilt = Vec2{wx, wy} / hw * 5.0f / std::max(prof, 0.2f) + Vec2{nz, nz} * 0.6f;
    const Vec3 N = fxNormalize(Vec3{tilt.x, tilt.y, 1.0f});
    const Vec3 Ld = fxNormalize(Vec3{-0.4f, 0.6f, 0.7f});
    const float df = std::max(dot(N, Ld), 0.0f);
    const Vec3 negLd{-Ld.x, -Ld.y, -Ld.z};
    // The z component of the reflected light is its cosine with the view direction (0, 0, 1);
    // gloss narrows the highlight.
    const float sp = fxPow(std::max(dot(reflect(negLd, N), Vec3{0.0f, 0.0f, 1.0f}), 0.0f), 20.0f + 60.0f * gloss);
    const float fr = (1.0f - N.z) * (1.0f - N.z);
    const Vec3 col = mix(c0, c1, df) * (0.45f + 0.7f * df) + hi * (sp * (0.4f + gloss)) + c1 * (fr * 0.35f);
    const float al = fxSmoothstep(0.0f, 0.15f, w);
    const Vec3 rgb = col * al;
    return {rgb.x, rgb.y, rgb.z, al};
}

// ---- generic main wrapper

Vec2 InertiaShift(Vec2 displacement)
{
    Vec2 Dm = displacement;
    const float dl = length(Dm);
    if (dl > 0.02f) {
        Dm = Dm * (0.02f / dl);
    }
    // The fade uses the length before the limit: below 0.0015 nothing moves, from 0.005 the shift
    // is complete. A displacement of (0.04, 0) ends as (0.02, 0).
    return Dm * fxSmoothstep(0.0015f, 0.005f, dl);
}

Vec4 MotionReveal(Vec4 input, Vec4 effect, float revealRed, float motionMode, float motion)
{
    // Written as a negation so that NaN in either setting also returns the effect unchanged.
    if (!(motionMode > 0.5f && motion > 0.001f)) {
        return effect;
    }
    const float mv = fxSmoothstep(0.02f, 0.5f, revealRed);
    // motion sets how far the mask decides: with mv = 0, motion 1 shows the input alone and motion
    // 0.5 an even blend.
    const float t = mix(1.0f, mv, motion);
    return {mix(input.x, effect.x, t), mix(input.y, effect.y, t), mix(input.z, effect.z, t),
            mix(input.w, effect.w, t)};
}

// ---- brand kit

LogoBox BrandScreenBox(float placement, float logoAspect, Vec4 logoPos, float aspect)
{
    const int pl = static_cast<int>(placement + 0.5f);
    const float A = aspect;
    float h = 0.16f * logoPos.z;
    float w = h * std::max(logoAspect, 0.05f);
    // Limits the logo to 92% of the frame's width and shrinks the height by the same factor; h
    // must be scaled before w is overwritten. With aspect 1, logoAspect 10 and scale 1, w = 1.6
    // becomes 0.92 and h = 0.16 becomes 0.092.
    if (w > 0.92f * A) {
        h *= 0.92f * A / w;
        w = 0.92f * A;
    }
    const float m = 0.045f;
    Vec2 org;
    // y points up, so 2 and 3 are the top left and right corners, 4 and 5 the bottom ones; other
    // values centre the box.
    if (pl == 2) {
        org = {m, 1.0f - m - h};
    } else if (pl == 3) {
        org = {A - m - w, 1.0f - m - h};
    } else if (pl == 4) {
        org = {m, m};
    } else if (pl == 5) {
        org = {A - m - w, m};
    } else {
        org = {(A - w) / 2.0f, (1.0f - h) / 2.0f};
    }
    // The offset is a fraction of the frame, so x is multiplied by the aspect to reach the box's
    // units.
    org = org + Vec2{logoPos.x, logoPos.y} * Vec2{A, 1.0f};
    return {org, h};
}

// ---- Orvane

Vec3 rgb2hsv(Vec3 c)
{
    const Vec4 K{0.0f, -1.0f / 3.0f, 2.0f / 3.0f, -1.0f};
    const float sp = step(c.z, c.y);
    // Sorts the channels without branches: p orders green and blue, q then brings in red, leaving
    // the maximum in q.x. K carries the matching hue offset along.
    const Vec4 p{mix(c.z, c.y, sp), mix(c.y, c.z, sp), mix(K.w, K.x, sp), mix(K.z, K.y, sp)};
    const float sq = step(p.x, c.x);
    const Vec4 q{mix(p.x, c.x, sq), mix(p.y, p.y, sq), mix(p.w, p.z, sq), mix(c.x, p.x, sq)};
    const float d = q.x - std::min(q.w, q.y);
    // The tiny terms keep greys and black from dividing by zero. Pure blue gives q = (1, 0, 2/3,
    // 0) and so hue 2/3.
    return {std::fabs(q.z + (q.w - q.y) / (6.0f * d + 1e-10f)), d / (q.x + 1e-10f), q.x};
}

Vec3 hsv2rgb(Vec3 c)
{
    const Vec3 k{0.0f, 2.0f / 3.0f, 1.0f / 3.0f};
    // Three triangle waves a third of a turn apart; subtracting 1 and clamping makes the plateaus
    // and ramps of the hue circle. Hue 0 gives (1, 0, 0).
    const Vec3 p{std::fabs(fract(c.x + k.x) * 6.0f - 3.0f), std::fabs(fract(c.x + k.y) * 6.0f - 3.0f),
                 std::fabs(fract(c.x + k.z) * 6.0f - 3.0f)};
    const Vec3 ramp = clamp(p + -1.0f, 0.0f, 1.0f);
    return mix(Vec3{1.0f, 1.0f, 1.0f}, ramp, c.y) * c.z;
}

Vec3 hueRGB(float h, float sat) { return hsv2rgb(Vec3{fract(h), sat, 1.0f}); }

// Pivots around 0.5: with c = 1, 0.6 becomes 0.8; with c = 0 the value is only clamped.
float contrastF(float v, float c) { return clamp((v - 0.5f) * (1.0f + 2.0f * c) + 0.5f, 0.0f, 1.0f); }

// Returns the distances from q to the nearest and second nearest of the jittered points in the 3 x
// 3 cells around it. The starting value 9 exceeds every distance possible there.
Vec2 vor(Vec2 q)
{
    const Vec2 n{std::floor(q.x), std::floor(q.y)};
    float d1 = 9.0f;
    float d2 = 9.0f;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            const Vec2 cell = n + Vec2{static_cast<float>(x), static_cast<float>(y)};
            const float d = length(cell + hash22(cell) - q);
            if (d < d1) {
                // The old nearest must move to second place before it is replaced.
                d2 = d1;
                d1 = d;
            } else if (d < d2) {
                d2 = d;
            }
        }
    }
    return {d1, d2};
}

float arcLine(Vec2 P, float seed, float t)
{
    float y = 0.0f;
    float amp = 0.5f;
    for (int o = 0; o < 4; ++o) {
        // The floor holds the shape still and jumps to a new one 12 times per unit of t, instead
        // of sliding. Only P.x enters.
        const Vec2 at{P.x * 8.0f * static_cast<float>(o + 1), seed + std::floor(12.0f * t) * 0.37f};
        y += (vnoise(at) - 0.5f) * amp;
        amp *= 0.5f;
    }
    return y;
}

Vec4 OrvaneFinish(Vec3 col, float alpha, Vec4 input, const FieldCross& volume, const OrvaneParams& params)
{
    const Vec3 orig = Straight(input);
    // Clamped on both sides of vol3D, as its highlights can push the colour past 1.
    const Vec3 lit = clamp(vol3D(clamp(col, 0.0f, 1.0f), volume, params.volume3D), 0.0f, 1.0f);
    // Colour is blended in straight form and alpha separately, then both are multiplied; at mix =
    // 0 this gives back the input's own colour and alpha.
    const Vec3 c = mix(orig, lit, params.mix);
    const float aa = mix(input.w, clamp(alpha, 0.0f, 1.0f), params.mix);
    const Vec3 rgb = c * aa;
    return safePM(Vec4{rgb.x, rgb.y, rgb.z, aa});
}

Vec4 OrvanePixel(const OrvaneSample& s, float time, const OrvaneParams& params)
{
    const float a = s.input.w;
    const Vec3 straight = Straight(s.input);
    const float L = luma(straight);

    // Chrome.
    const Vec3 N = fxNormalize(Vec3{-3.0f * s.grad.x, -3.0f * s.grad.y, 1.0f});
    // The view ray points into the screen. Where the field is flat it comes straight back as (0,
    // 0, 1), so env is 0.5.
    const Vec3 R3 = reflect(Vec3{0.0f, 0.0f, -1.0f}, N);
    const float env = 0.5f + 0.5f * std::sin(9.0f * R3.y + 4.0f * R3.x);
    const Vec3 chrome = mix(Vec3{0.12f, 0.14f, 0.2f}, Vec3{0.95f, 0.97f, 1.0f}, fxSmoothstep(0.2f, 0.9f, env))
        * (0.6f + 0.6f * L);
    Vec3 col = mix(straight, chrome, params.chrome);

    // Arcs.
    const Vec4& F = s.field;
    // 1 on the contour F.z = 0.5, falling to 0 at F.z = 0 and 1.
    const float band = 1.0f - std::fabs(F.z - 0.5f) * 2.0f;
    float arcs = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float sd = 13.7f * static_cast<float>(k);
        const float y = arcLine(s.P * Vec2{1.0f, 3.0f}, sd, time * params.arcSpeed);
        // Distance in field units from a contour that y makes wander; the line fades out by d =
        // 0.1.
        const float d = std::fabs((F.z - 0.5f) * 6.0f - 0.8f * y);
        // Redraws a hash for each arc at every step of the scaled time and hides the arc when it
        // falls below 0.3, so arcs flicker independently.
        const float gate = step(0.3f, hash21(Vec2{sd, std::floor(time * params.arcSpeed * 6.0f)}));
        arcs += (1.0f - fxSmoothstep(0.0f, 0.1f, d)) * gate;
    }
    arcs *= fxSmoothstep(0.1f, 0.6f, band) * params.arcs;

    // Glow.
    const Vec3 ec = hueRGB(params.hue, 0.7f);
    // band is still slightly positive just above F.z = 0, so the glow is cut off explicitly below
    // 1/128.
    const float gl = fxSmoothstep(0.0f, 1.0f, band) * params.glow * 0.6f * (0.7f + 0.3f * std::sin(23.0f * time)) *
                     (F.z >= 1.0f / 128.0f ? 1.0f : 0.0f);

    // Composition.
    col = col + ec * gl + mix(ec, Vec3{1.0f, 1.0f, 1.0f}, 0.6f) * (arcs * 1.6f);
    // Light outside the input's shape needs coverage of its own, or the premultiplication would
    // erase it: a = 0 with gl = 0.5 and no arcs gives 0.4.
    const float coverage = clamp(std::max(a, 0.8f * gl + arcs), 0.0f, 1.0f);
    return OrvaneFinish(col, coverage, s.input, s.volume, params);
}

}  // namespace vyx::ref
