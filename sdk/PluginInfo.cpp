/*
 * Fills the plugin's information record on construction and publishes its address, through which
 * the dispatch later finds the identity and the factory. The record must outlive every call to
 * Registered, because only a pointer to it is kept.
 */
#include "sdk/PluginInfo.h"

#include <algorithm>
#include <cstring>

namespace {
// Constant-initialised, so it is already null before any static object's constructor runs and
// cannot overwrite a registration later.
const CFFGLPluginInfo* registered = nullptr;

// Copies up to `size` characters, zero-padding the rest: the record's
// identifier and name are fixed-width fields without a terminator.
void CopyFixed(char* field, size_t size, const char* text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text, std::min(size, std::strlen(text)));
}
} // namespace

CFFGLPluginInfo::CFFGLPluginInfo(PluginFactory newFactory, const char* uniqueId, const char* name,
                                 FFUInt32 apiMajor, FFUInt32 apiMinor, FFUInt32 versionMajor,
                                 FFUInt32 versionMinor, FFUInt32 pluginType,
                                 const char* description, const char* about, int newMinInputs,
                                 int newMaxInputs)
    : factory(newFactory), minInputs(newMinInputs), maxInputs(newMaxInputs)
{
    info.APIMajorVersion = apiMajor;
    info.APIMinorVersion = apiMinor;
    CopyFixed(info.PluginUniqueID, sizeof info.PluginUniqueID, uniqueId);
    CopyFixed(info.PluginName, sizeof info.PluginName, name);
    info.PluginType = pluginType;
    extendedInfo.PluginMajorVersion = versionMajor;
    extendedInfo.PluginMinorVersion = versionMinor;
    // Only the pointers are stored, so both texts must live as long as the record.
    extendedInfo.Description = description;
    extendedInfo.About = about;
    extendedInfo.FreeFrameExtendedDataSize = 0;
    extendedInfo.FreeFrameExtendedDataBlock = nullptr;
    // A second record would replace the first here.
    registered = this;
}

const CFFGLPluginInfo* CFFGLPluginInfo::Registered()
{
    return registered;
}
