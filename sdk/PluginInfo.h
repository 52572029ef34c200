#pragma once
// The plugin information record: identity, versions, the instance factory
// and the input counts the host is told. A library registers exactly one,
// from a static object, before the host can call plugMain.

#include "sdk/FFGL.h"

class CFFGLPlugin;

using PluginFactory = FFResult (*)(CFFGLPlugin** instance);

class CFFGLPluginInfo {
public:
    CFFGLPluginInfo(PluginFactory factory, const char* uniqueId, const char* name,
                    FFUInt32 apiMajor, FFUInt32 apiMinor, FFUInt32 versionMajor,
                    FFUInt32 versionMinor, FFUInt32 pluginType, const char* description,
                    const char* about, int minInputs, int maxInputs);

    const PluginInfoStruct& Info() const { return info; }
    const PluginExtendedInfoStruct& ExtendedInfo() const { return extendedInfo; }
    PluginFactory Factory() const { return factory; }
    int MinInputs() const { return minInputs; }
    int MaxInputs() const { return maxInputs; }

    // The registered record, or null when the library registered none.
    static const CFFGLPluginInfo* Registered();

private:
    PluginInfoStruct info{};
    PluginExtendedInfoStruct extendedInfo{};
    PluginFactory factory = nullptr;
    int minInputs = 0;
    int maxInputs = 0;
};
