#pragma once

// CPU versions of the shader library's pure formulas, computed in float with GLSL's semantics, so
// GPU tests can check what a driver computes against an independent calculation. Functions that
// read textures in the shader take the texel values here instead (see FieldCross).

namespace vyx::ref {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

Vec2 operator+(Vec2 a, Vec2 b);
Vec2 operator-(Vec2 a, Vec2 b);
Vec2 operator*(Vec2 a, Vec2 b);
Vec2 operator*(Vec2 a, float s);
Vec2 operator/(Vec2 a, float s);
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float s);
Vec3 operator/(Vec3 a, float s);
Vec3 operator+(Vec3 a, float s);
Vec4 operator+(Vec4 a, Vec4 b);
Vec4 operator*(Vec4 a, float s);

// GLSL built-ins as the language defines them.
float fract(float x);                       // x - floor(x)
float mod(float x, float y);                // x - y * floor(x / y)
float step(float edge, float x);            // x < edge ? 0 : 1
float clamp(float x, float lo, float hi);   // min(max(x, lo), hi)
float mix(float a, float b, float t);       // a * (1 - t) + b * t
float smoothstep(float e0, float e1, float x);
Vec3 mix(Vec3 a, Vec3 b, float t);
Vec3 clamp(Vec3 v, float lo, float hi);
float dot(Vec2 a, Vec2 b);
float dot(Vec3 a, Vec3 b);
float length(Vec2 v);
float length(Vec3 v);
Vec3 reflect(Vec3 i, Vec3 n);               // i - 2 dot(n, i) n

// Guarded replacements of the safe-math library.
float fxPow(float x, float y);
float fxSqrt(float x);
float fxLog(float x);
float fxLog2(float x);
float fxAtan(float y, float x);
float fxAtan(float yx);
Vec2 fxNormalize(Vec2 v);
Vec3 fxNormalize(Vec3 v);
Vec4 fxNormalize(Vec4 v);
float fxSmoothstep(float a, float b, float x);

// Coordinates. `resolution` is the render size in pixels.
float Aspect(Vec2 resolution);
float Px(Vec2 resolution);
Vec2 ToP(Vec2 uv, Vec2 resolution);
Vec2 ToUV(Vec2 P, Vec2 resolution);
Vec2 Rot2(float a, Vec2 v);  // rot2(a) * v: v turned counter-clockwise by a

// Hashes and noise.
float hash11(float p);
float hash21(Vec2 p);
Vec2 hash22(Vec2 p);
Vec3 hash32(Vec2 p);
float vnoise(Vec2 p);
Vec3 _m289(Vec3 x);
Vec4 _m289(Vec4 x);
Vec4 _perm(Vec4 x);
Vec4 _tis(Vec4 r);
float snoise(Vec3 v);
float fbm2(Vec2 p);
float fbm3(Vec3 p);

// Colour, input and output.
float luma(Vec3 c);
Vec3 Straight(Vec4 pm);  // rgb / a when a > 1e-4, else black (srcRGB of a sample)
// maskAt of one input sample under the Scope, Mask_Source and Luma_Key values.
float MaskOf(Vec4 sample, float scope, float maskSource, float lumaKey);
Vec3 grad4(float t, Vec3 a, Vec3 b, Vec3 c, Vec3 d);
Vec3 hex(int h);
Vec4 outPM(Vec3 c, float a);
Vec4 safePM(Vec4 c);
Vec4 over(Vec4 top, Vec4 under);
void hudOver(Vec3& col, float& alpha, Vec4 hud);

// Mask-field texels around a point: the centre and its neighbours at +-offset along x and y
// (fieldGrad reads them 1.5 texels away, vol3D 2 texels away).
struct FieldCross {
    Vec4 centre;
    Vec4 xPlus;
    Vec4 xMinus;
    Vec4 yPlus;
    Vec4 yMinus;
};

// fieldGrad of channel ch (0..3) from texels read 1.5 * fieldTexel away.
Vec2 FieldGrad(const FieldCross& f, int ch, Vec2 fieldTexel);
// vol3D from texels read 2 * fieldTexel away.
Vec3 vol3D(Vec3 col, const FieldCross& f, float amt);
// rimTube3 from texels read 1.5 * fieldTexel away (only their b is used).
Vec4 rimTube3(Vec2 uv, float width, Vec3 c0, Vec3 c1, Vec3 hi, float gloss, float inset, float lumpy,
              const FieldCross& f, Vec2 resolution, float time);

// Generic main wrapper.
// The displacement Dm the body rides with, from the inertia field's value at the pixel: limited
// to 0.02 and faded out below the dead zone (before it is scaled by Inertia and maxUV).
Vec2 InertiaShift(Vec2 displacement);
// Motion reveal of the effect over the input, for the reveal mask's red value.
Vec4 MotionReveal(Vec4 input, Vec4 effect, float revealRed, float motionMode, float motion);

// Brand kit: where brandScreen puts the logo box (bottom-left corner and height in aspect space).
struct LogoBox {
    Vec2 org;
    float h = 0.0f;
};
LogoBox BrandScreenBox(float placement, float logoAspect, Vec4 logoPos, float aspect);

// Orvane helpers.
Vec3 rgb2hsv(Vec3 c);
Vec3 hsv2rgb(Vec3 c);
Vec3 hueRGB(float h, float sat);
float contrastF(float v, float c);
Vec2 vor(Vec2 q);
float arcLine(Vec2 P, float seed, float t);

struct OrvaneParams {
    float chrome = 0.9f;
    float arcs = 1.0f;
    float arcSpeed = 1.5f;
    float glow = 0.7f;
    float hue = 0.6f;
    float volume3D = 0.0f;
    float mix = 1.0f;
};

// What one pixel of the look needs from its textures.
struct OrvaneSample {
    Vec4 input;        // srcPM at the pixel's uv
    Vec4 field;        // field at uv
    Vec2 grad;         // fieldGrad(uv, 2)
    Vec2 P;            // toP(uv)
    FieldCross volume; // texels 2 fieldTexel away, used only when volume3D > 0.001
};

// finish() of the look: `input` is srcPM at the pixel's uv.
Vec4 OrvaneFinish(Vec3 col, float alpha, Vec4 input, const FieldCross& volume, const OrvaneParams& params);
// The look's fragColor for one pixel at the given time.
Vec4 OrvanePixel(const OrvaneSample& s, float time, const OrvaneParams& params);

}  // namespace vyx::ref
