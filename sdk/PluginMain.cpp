/*
 * Turns the host's numbered calls into work on plugin objects and packs each answer into an
 * FFMixed. PlugMain sorts a call by its code: instance codes need an id found in the list of live
 * instances, and the others go to GlobalCall, which answers from the registered record, from a
 * prototype object or, for some queries, from the instance named. Instantiation builds an object,
 * runs SetUpInstance on it and only then lists it; deinstantiation takes it off the list and
 * deletes it. The prototype, the list and the outcome of loading GL are shared by the whole
 * process.
 */
#include "sdk/PluginMain.h"

#include "sdk/CFFGLPlugin.h"
#include "sdk/GLFunctions.h"
#include "sdk/PluginInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vyx {
namespace {

// Process-wide state of the dispatch. The host calls from one thread at a
// time, so nothing here is locked.
std::unique_ptr<CFFGLPlugin> prototype;
// Owning raw pointers, since the host holds the same pointer as its id. An object is in here from
// a successful Instantiate until Deinstantiate deletes it, and membership is the test of whether
// an id may be used.
std::vector<CFFGLPlugin*> instances;
FFGLLogFunc hostLog = nullptr;
// Three states rather than a flag, so that a failed load is remembered and not tried again for the
// next instance.
enum class GLLoad { NotTried, Loaded, Failed } glLoad = GLLoad::NotTried;

// Clearing the pointer member first matters where a pointer is wider than 32 bits: a host that
// reads the whole union finds no stray bits above the number.
FFMixed Result(FFUInt32 value)
{
    FFMixed mixed;
    mixed.PointerValue = nullptr; // zero the whole union before the low half
    mixed.UIntValue = value;
    return mixed;
}

// The const is cast away only because the union's member is a plain void pointer; what is passed
// here still belongs to the plugin.
FFMixed Pointer(const void* pointer)
{
    FFMixed mixed;
    mixed.PointerValue = const_cast<void*>(pointer);
    return mixed;
}

// Floats travel as their bit pattern in the integer member, not as a converted number: 1.0f goes
// out as 0x3F800000, while a cast would turn 0.5f into 0. The copy through memcpy avoids reading a
// float through an integer pointer.
FFMixed FloatBits(float value)
{
    FFUInt32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Result(bits);
}

// The inverse of FloatBits: 0x3F800000 comes back as 1.0f.
float ToFloat(FFUInt32 bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The instance behind an id, or null for a null or unknown id: an id is
// only ever compared, never dereferenced, until it is known to be ours.
CFFGLPlugin* Known(FFInstanceID id)
{
    // A null id finds nothing, because Instantiate refuses a null object before it can reach the
    // list.
    auto found = std::find(instances.begin(), instances.end(), static_cast<CFFGLPlugin*>(id));
    return found == instances.end() ? nullptr : *found;
}

// Built on first need, so a query that comes before FF_INITIALISE_V2 is answered too.
// SetUpInstance is not run on it, so these queries load no GL functions and never call InitGL.
// After a failure the pointer stays null and the next query tries again.
CFFGLPlugin* Prototype()
{
    if (!prototype) {
        const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
        CFFGLPlugin* created = nullptr;
        if (!info || !info->Factory() || info->Factory()(&created) != FF_SUCCESS)
            return nullptr;
        prototype.reset(created);
        // The prototype keeps its defaults, so its visibility is the one a
        // host asks for without an instance.
        prototype->UpdateVisibility(false);
    }
    return prototype.get();
}

// Instance-or-prototype for the queries a newer host may address to an
// instance while older ones ask globally.
const CFFGLPlugin* Answering(FFInstanceID id)
{
    // A live instance answers for itself, as its visibility may have moved away from the defaults;
    // a null or unknown id falls back to the prototype and is not an error.
    if (CFFGLPlugin* instance = Known(id))
        return instance;
    return Prototype();
}

// Passes a null plugin on as a null parameter, so callers can chain it onto Prototype() or
// Answering() and make one check.
const ffglqs::Parameter* ParamOf(const CFFGLPlugin* plugin, FFUInt32 index)
{
    return plugin ? plugin->Parameters().At(static_cast<int>(index)) : nullptr;
}

// Writes at most maxToWrite characters and no terminator: the host zero-fills
// its buffer and passes its size minus one.
FFMixed WriteString(const GetStringStruct* request, const std::string& text)
{
    if (!request || !request->stringBuffer.address || request->stringBuffer.maxToWrite == 0)
        return Result(FF_FAIL);
    // Longer text is cut without an error: with room for 5 characters, "Colour" arrives as
    // "Colou". An empty text copies nothing and still succeeds, which is how an ungrouped
    // parameter is reported.
    const size_t count = std::min<size_t>(text.size(), request->stringBuffer.maxToWrite);
    std::memcpy(request->stringBuffer.address, text.data(), count);
    return Result(FF_SUCCESS);
}

FFMixed GetCapability(FFUInt32 capability)
{
    // May be null when nothing is registered; the input counts are then given as 0.
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
    switch (capability) {
    case FF_CAP_SET_TIME:
        return Result(FF_TRUE);
    case FF_CAP_MINIMUM_INPUT_FRAMES:
        return Result(info ? static_cast<FFUInt32>(info->MinInputs()) : 0);
    case FF_CAP_MAXIMUM_INPUT_FRAMES:
        return Result(info ? static_cast<FFUInt32>(info->MaxInputs()) : 0);
    default:
        return Result(FF_FALSE);
    }
}

FFMixed Instantiate(const FFGLViewportStruct* viewport)
{
    const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
    CFFGLPlugin* created = nullptr;
    // The order of the tests counts: the factory runs only once the viewport and the record are
    // known to be there, and the object it fills in is looked at last.
    if (!viewport || !info || !info->Factory() || info->Factory()(&created) != FF_SUCCESS || !created)
        return Result(FF_FAIL);
    // The object is not listed yet, so a failed set-up needs only the delete: no id for it has
    // reached the host.
    if (SetUpInstance(*created, *viewport) != FF_SUCCESS) {
        delete created;
        return Result(FF_FAIL);
    }
    instances.push_back(created);
    return Pointer(created);
}

// The instance must be in the list, since erasing a failed search would be undefined; PlugMain
// ensures this by taking the pointer from Known. GL resources are released before the object goes,
// and afterwards its id is unknown, so a later call with it fails. The caller must not touch the
// instance again.
FFMixed Deinstantiate(CFFGLPlugin* instance)
{
    if (instance->IsConnected())
        instance->Disconnect();
    instance->DeInitGL();
    instances.erase(std::find(instances.begin(), instances.end(), instance));
    delete instance;
    return Result(FF_SUCCESS);
}

FFMixed GlobalCall(FFUInt32 code, FFMixed input, FFInstanceID id)
{
    // Meaningful only for codes whose argument is a number. Where the argument is a pointer to a
    // request, the index is taken from that request instead.
    const FFUInt32 index = input.UIntValue;
    switch (code) {
    case FF_GET_INFO: {
        const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
        return info ? Pointer(&info->Info()) : Result(FF_FAIL);
    }
    case FF_GET_EXTENDED_INFO: {
        const CFFGLPluginInfo* info = CFFGLPluginInfo::Registered();
        return info ? Pointer(&info->ExtendedInfo()) : Result(FF_FAIL);
    }
    case FF_INITIALISE_V2:
        return Result(Prototype() ? FF_SUCCESS : FF_FAIL);
    case FF_DEINITIALISE:
        // Ends the life of the name strings handed out from the prototype. Live instances and the
        // loaded GL functions are left alone, and a later query builds a new prototype.
        prototype.reset();
        return Result(FF_SUCCESS);
    case FF_GET_PLUGIN_CAPS:
        return GetCapability(index);
    case FF_GET_NUM_PARAMETERS: {
        const CFFGLPlugin* plugin = Prototype();
        return plugin ? Result(static_cast<FFUInt32>(plugin->Parameters().Count())) : Result(FF_FAIL);
    }
    case FF_GET_PARAMETER_NAME: {
        const ffglqs::Parameter* p = ParamOf(Prototype(), index);
        // Points into the prototype's own string, so it stays valid only while the prototype does.
        return Pointer(p ? p->name.c_str() : nullptr);
    }
    case FF_GET_PARAMETER_DEFAULT: {
        const ffglqs::Parameter* p = ParamOf(Prototype(), index);
        return p ? FloatBits(p->defaultValue) : Result(FF_FAIL);
    }
    case FF_GET_PARAMETER_TYPE: {
        const ffglqs::Parameter* p = ParamOf(Prototype(), index);
        if (!p)
            return Result(FF_FAIL);
        return Result(p->kind == ffglqs::ParamKind::Option ? FF_TYPE_OPTION : FF_TYPE_STANDARD);
    }
    case FF_GET_PARAMETER_USAGE:
        return Result(ParamOf(Prototype(), index) ? FF_USAGE_STANDARD : FF_FAIL);
    case FF_GET_PRAMETER_VISIBILITY: {
        const ffglqs::Parameter* p = ParamOf(Answering(id), index);
        if (!p)
            return Result(FF_FAIL);
        return Result(p->visible ? FF_TRUE : FF_FALSE);
    }
    case FF_GET_RANGE: {
        // The request carries the index in and the limits out; its range is written only when the
        // parameter exists.
        auto* request = static_cast<GetRangeStruct*>(input.PointerValue);
        const ffglqs::Parameter* p = request ? ParamOf(Prototype(), request->parameterNumber) : nullptr;
        if (!p)
            return Result(FF_FAIL);
        request->range.min = p->minimum;
        request->range.max = p->maximum;
        return Result(FF_SUCCESS);
    }
    case FF_GET_NUM_PARAMETER_ELEMENTS: {
        const ffglqs::Parameter* p = ParamOf(Answering(id), index);
        // A parameter without labels gives a count of 0, which is distinct from FF_FAIL for an
        // index that does not exist.
        return p ? Result(static_cast<FFUInt32>(p->labels.size())) : Result(FF_FAIL);
    }
    case FF_GET_PARAMETER_ELEMENT_NAME: {
        auto* request = static_cast<const GetParameterElementNameStruct*>(input.PointerValue);
        const ffglqs::Parameter* p = request ? ParamOf(Answering(id), request->ParameterNumber) : nullptr;
        // With three labels, elements 0 to 2 pass and 3 gives null. A range parameter has no
        // labels, so every element of it ends here.
        if (!p || request->ElementNumber >= p->labels.size())
            return Pointer(nullptr);
        return Pointer(p->labels[request->ElementNumber].c_str());
    }
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
        auto* request = static_cast<const GetParameterElementValueStruct*>(input.PointerValue);
        const ffglqs::Parameter* p = request ? ParamOf(Answering(id), request->ParameterNumber) : nullptr;
        if (!p || request->ElementNumber >= p->labels.size())
            return Result(FF_FAIL);
        // The value of an option's element is its own index as a float, the same form in which the
        // option's value is stored: element 2 answers with the bits of 2.0f.
        return FloatBits(static_cast<float>(request->ElementNumber));
    }
    case FF_GET_NUM_ELEMENT_SEPARATORS: {
        const ffglqs::Parameter* p = ParamOf(Prototype(), index);
        return p ? Result(static_cast<FFUInt32>(p->separatorsBefore.size())) : Result(FF_FAIL);
    }
    case FF_GET_SEPARATOR_ELEMENT_INDEX: {
        auto* request = static_cast<const GetSeparatorElementIndexStruct*>(input.PointerValue);
        const ffglqs::Parameter* p = request ? ParamOf(Prototype(), request->ParameterNumber) : nullptr;
        if (!p || request->SeparatorIndex >= p->separatorsBefore.size())
            return Result(FF_FAIL);
        return Result(static_cast<FFUInt32>(p->separatorsBefore[request->SeparatorIndex]));
    }
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
        return Result(ParamOf(Prototype(), index) ? 0 : FF_FAIL);
    case FF_GET_PLUGIN_SHORT_NAME:
    case FF_GET_FILE_PARAMETER_EXTENSION:
        return Pointer(nullptr); // none: a null string, never the failure bit pattern
    case FF_GET_PARAM_GROUP: {
        auto* request = static_cast<const GetStringStruct*>(input.PointerValue);
        const ffglqs::Parameter* p = request ? ParamOf(Answering(id), request->parameterNumber) : nullptr;
        return p ? WriteString(request, p->group) : Result(FF_FAIL);
    }
    case FF_GET_THUMBNAIL: {
        // The size is cleared although the call fails, so a host that reads it anyway finds an
        // empty picture.
        if (auto* request = static_cast<GetThumbnailStruct*>(input.PointerValue)) {
            request->width = 0;
            request->height = 0;
        }
        return Result(FF_FAIL); // no thumbnail
    }
    case FF_INSTANTIATE_GL:
        return Instantiate(static_cast<const FFGLViewportStruct*>(input.PointerValue));
    default:
        return Result(FF_FAIL);
    }
}

// The count phase (no buffer) reports how many parameters have events;
// the fetch phase hands out as many as the buffer holds and clears them.
// Display names are set once and never announced: only visibility raises
// events.
FFMixed TakeEvents(CFFGLPlugin& instance, GetParamEventsStruct* request)
{
    if (!request)
        return Result(FF_FAIL);
    ffglqs::ParameterRegistry& params = instance.Parameters();
    if (!request->events) {
        request->numEvents = static_cast<FFUInt32>(params.PendingEventCount());
        return Result(FF_SUCCESS);
    }
    // The minimum is taken while both numbers are unsigned, so the cast to int cannot turn a huge
    // count negative: with 12 parameters, a buffer size of 0xFFFFFFFF gives 12 and a size of 5
    // gives 5.
    const int capacity = static_cast<int>(std::min<FFUInt32>(request->numEvents, static_cast<FFUInt32>(params.Count())));
    // Events beyond the capacity stay pending and are handed out by a later fetch.
    const std::vector<ffglqs::ParameterEvent> events = params.TakeEvents(capacity);
    for (size_t i = 0; i < events.size(); ++i) {
        request->events[i].ParameterNumber = static_cast<FFUInt32>(events[i].index);
        request->events[i].eventFlags = events[i].flags;
    }
    // The field held the buffer's size on the way in; it now tells the host how many entries were
    // filled.
    request->numEvents = static_cast<FFUInt32>(events.size());
    return Result(FF_SUCCESS);
}

// Reached only with an instance that Known has confirmed. Pointer arguments are tested for null
// before use, and a missing one fails the call without changing the instance.
FFMixed InstanceCall(CFFGLPlugin& instance, FFUInt32 code, FFMixed input)
{
    const FFUInt32 index = input.UIntValue;
    switch (code) {
    case FF_DEINSTANTIATE_GL:
        return Deinstantiate(&instance);
    case FF_PROCESS_OPENGL: {
        auto* frame = static_cast<const ProcessOpenGLStruct*>(input.PointerValue);
        return Result(frame ? instance.ProcessOpenGL(*frame) : FF_FAIL);
    }
    case FF_SET_PARAMETER: {
        auto* request = static_cast<const SetParameterStruct*>(input.PointerValue);
        if (!request)
            return Result(FF_FAIL);
        const float value = ToFloat(request->NewParameterValue.UIntValue);
        const int changed = static_cast<int>(request->ParameterNumber);
        const bool ok = instance.Parameters().SetValue(changed, value);
        // Visibility follows the option parameters alone, so a range value
        // (most of the host's calls, many per frame) costs no update.
        const ffglqs::Parameter* p = instance.Parameters().At(changed);
        // The test of ok comes first, so the parameter is read only after a successful store.
        // Passing true lets a resulting change of visibility raise an event, which the host
        // collects through FF_GET_PARAMETER_EVENTS.
        if (ok && p->kind == ffglqs::ParamKind::Option)
            instance.UpdateVisibility(true);
        return Result(ok ? FF_SUCCESS : FF_FAIL);
    }
    case FF_GET_PARAMETER: {
        const ffglqs::Parameter* p = instance.Parameters().At(static_cast<int>(index));
        // Gives back the stored value, which for a range parameter may lie outside its limits; the
        // clamped one is for the effect's own use.
        return p ? FloatBits(p->value) : Result(FF_FAIL);
    }
    case FF_GET_PARAMETER_DISPLAY: {
        const char* text = instance.ParameterDisplayText(static_cast<int>(index));
        return text ? Pointer(text) : Result(FF_FAIL);
    }
    case FF_GET_PARAM_DISPLAY_NAME: {
        auto* request = static_cast<const GetStringStruct*>(input.PointerValue);
        const ffglqs::Parameter* p =
            request ? instance.Parameters().At(static_cast<int>(request->parameterNumber)) : nullptr;
        return p ? WriteString(request, p->displayName) : Result(FF_FAIL);
    }
    // Answers from the input count alone, not from whether a texture has arrived: with one input,
    // index 0 is in use and 1 fails. The floor of 0 keeps a negative count from becoming a huge
    // unsigned one.
    case FF_GET_INPUT_STATUS:
        // Compared unsigned: an index of 2^31 or more is no input either.
        return Result(index < static_cast<FFUInt32>(std::max(0, instance.MaxInputs())) ? FF_INPUT_INUSE : FF_FAIL);
    case FF_SET_TIME: {
        auto* seconds = static_cast<const double*>(input.PointerValue);
        if (!seconds)
            return Result(FF_FAIL);
        instance.SetTime(*seconds);
        return Result(FF_SUCCESS);
    }
    case FF_SET_BEATINFO: {
        auto* beat = static_cast<const SetBeatinfoStruct*>(input.PointerValue);
        if (!beat)
            return Result(FF_FAIL);
        instance.SetBeatInfo(beat->bpm, beat->barPhase);
        return Result(FF_SUCCESS);
    }
    case FF_RESIZE: {
        auto* viewport = static_cast<const FFGLViewportStruct*>(input.PointerValue);
        return Result(viewport ? instance.Resize(*viewport) : FF_FAIL);
    }
    case FF_CONNECT:
        return Result(instance.Connect());
    case FF_DISCONNECT:
        return Result(instance.Disconnect());
    case FF_SET_HOSTINFO:
    case FF_SET_SAMPLERATE:
        return Result(FF_SUCCESS); // nothing in the effect depends on either
    case FF_GET_PARAMETER_EVENTS:
        return TakeEvents(instance, static_cast<GetParamEventsStruct*>(input.PointerValue));
    default:
        return Result(FF_FAIL); // includes enabling top-left orientation, which we do not support
    }
}

// Decides which codes need a live instance. Each case of InstanceCall must be listed here too, or
// its code would go to GlobalCall and fail there. FF_INSTANTIATE_GL is absent because no id exists
// yet at that point.
bool IsInstanceCode(FFUInt32 code)
{
    switch (code) {
    case FF_DEINSTANTIATE_GL:
    case FF_PROCESS_OPENGL:
    case FF_SET_PARAMETER:
    case FF_GET_PARAMETER:
    case FF_GET_PARAMETER_DISPLAY:
    case FF_GET_PARAM_DISPLAY_NAME:
    case FF_GET_INPUT_STATUS:
    case FF_SET_TIME:
    case FF_SET_BEATINFO:
    case FF_RESIZE:
    case FF_CONNECT:
    case FF_DISCONNECT:
    case FF_SET_HOSTINFO:
    case FF_SET_SAMPLERATE:
    case FF_GET_PARAMETER_EVENTS:
    case FF_ENABLE_PLUGIN_CAP:
    case FF_SET_PARAMETER_ELEMENT_VALUE:
        return true;
    default:
        return false;
    }
}

} // namespace

FFResult SetUpInstance(CFFGLPlugin& instance, const FFGLViewportStruct& viewport)
{
    // Defaults come before the visibility update, because visibility follows the values of the
    // option parameters.
    instance.Parameters().ResetToDefaults();
    instance.UpdateVisibility(false); // the defaults' state, which a host reads with code 45
    // Runs for the first instance only. If loading fails, the message is printed once and every
    // later instance is refused below without another attempt.
    if (glLoad == GLLoad::NotTried) {
        std::string missing;
        glLoad = vyxgl::LoadGLFunctions(missing) ? GLLoad::Loaded : GLLoad::Failed;
        if (glLoad == GLLoad::Failed)
            std::fprintf(stderr, "Vyx Orvane: OpenGL entry point %s not found\n", missing.c_str());
    }
    // Returns without DeInitGL: InitGL has not run, and the GL functions are not there to be
    // called.
    if (glLoad != GLLoad::Loaded)
        return FF_FAIL;
    if (instance.InitGL(viewport) == FF_SUCCESS)
        return FF_SUCCESS;
    // Releases what InitGL may have made before it failed, since the caller only deletes the
    // object. DeInitGL must therefore cope with an instance that is only partly set up.
    instance.DeInitGL();
    return FF_FAIL;
}

FFMixed PlugMain(FFUInt32 functionCode, FFMixed inputValue, FFInstanceID instanceID)
{
    if (!IsInstanceCode(functionCode))
        return GlobalCall(functionCode, inputValue, instanceID);
    // An id that is null, unknown or already deinstantiated ends in FF_FAIL here, before anything
    // is read through it.
    CFFGLPlugin* instance = Known(instanceID);
    return instance ? InstanceCall(*instance, functionCode, inputValue) : Result(FF_FAIL);
}

void StoreLogCallback(FFGLLogFunc logFunction)
{
    hostLog = logFunction;
}

FFGLLogFunc StoredLogCallback()
{
    return hostLog;
}

} // namespace vyx
