/*
 * Keeps the host-given state on the instance and turns parameter values into display text and
 * visibility flags; it makes no GL calls.
 */
#include "sdk/CFFGLPlugin.h"

#include <cstdio>

FFResult CFFGLPlugin::Resize(const FFGLViewportStruct& newViewport)
{
    viewport = newViewport;
    return FF_SUCCESS;
}

void CFFGLPlugin::SetBeatInfo(float newBpm, float newBarPhase)
{
    bpm = newBpm;
    barPhase = newBarPhase;
}

FFResult CFFGLPlugin::Connect()
{
    connected = true;
    return FF_SUCCESS;
}

FFResult CFFGLPlugin::Disconnect()
{
    connected = false;
    return FF_SUCCESS;
}

const char* CFFGLPlugin::ParameterDisplayText(int index)
{
    const ffglqs::Parameter* p = parameters.At(index);
    if (!p)
        return nullptr;
    if (p->kind == ffglqs::ParamKind::Option) {
        // Adding 0.5 before the truncating cast rounds to the nearest label: 1.6 becomes 2.1 and
        // picks label 2. An index past the last label shows an empty text.
        const size_t label = static_cast<size_t>(p->value + 0.5f);
        displayText = label < p->labels.size() ? p->labels[label] : std::string();
    } else {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(p->value));
        displayText = buffer;
    }
    return displayText.c_str();
}

void CFFGLPlugin::UpdateVisibility(bool announce)
{
    for (int i = 0; i < parameters.Count(); ++i)
        parameters.SetVisible(i, ParameterShown(i), announce);
}
