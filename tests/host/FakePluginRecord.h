#pragma once
// What the fake effect saw of the host, exported by the fake module so
// tests can check the host's side of every call.

#include "sdk/FFGL.h"

struct FakePluginRecord {
    bool logCallbackSet = false;
    bool connected = false;
    FFGLViewportStruct instantiateViewport{};
    FFGLViewportStruct resizeViewport{};
    int processCalls = 0;
    double time = -1;
    float bpm = -1;
    float barPhase = -1;
    // As found on entry to the last process call.
    FFUInt32 numInputTextures = 0;
    bool inputPointerNull = false;
    FFGLTextureStruct input{};
    FFUInt32 hostFbo = 0;
    int boundDrawFramebuffer = -1;
    int viewport[4] = {-1, -1, -1, -1};
};

// The fake's third export: extern "C" const FakePluginRecord* FakePluginLastRecord();
using FakePluginRecordFunc = const FakePluginRecord* (*)();

// Fake parameters, in host order.
enum FakeParameter : FFUInt32 {
    kFillRed, kFillGreen, kFillBlue, kGain, kMode, kLeak, kNote, kVisible, kFakeParameterCount
};

// "Mode" element values are 0, 10, 20 (not the indices) so a host that sends
// an index instead of the element's value is caught.
enum FakeMode { kModeSolid, kModePassThrough, kModeFail };

// "Leak" elements: what the fake forgets to restore after drawing.
enum FakeLeak {
    kLeakNone,
    kLeakTextureUnit5,
    kLeakProgram,
    kLeakFramebuffer0,
    kLeakReadFramebuffer0,
    kLeakViewport,
    kLeakActiveTexture,
    kLeakVertexArray,
    kLeakArrayBuffer,
    kLeakBlend,
    kLeakDepthTest,
    kLeakCullFace,
    kLeakScissor,
    kLeakUnpackBuffer,
    kLeakBlendFunc,
    kLeakGLError,
    kLeakClearColour,
    kLeakColourMask,
    kLeakScissorBox,
    kLeakStencilFunc,
    kLeakPackAlignment,
    kLeakUnpackRowLength,
    kLeakSampler,
    kLeakBlendColour,
    kLeakDither,
    kLeakRunningQuery,
    kLeakCount
};
