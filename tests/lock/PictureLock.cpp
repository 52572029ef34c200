/*
 * Builds the lists of render cases and renders one case into a single sheet image. LockCases
 * crosses input background, look and render scale, while MaterialCases makes one large scene per
 * debris material. RenderCase takes a case from either list, opens the plugin, applies the
 * settings by name and feeds it consecutive frames from 0, handing the kept ones to PlaceFrame.
 * Both callers create a GL context before they call it.
 */
#include "tests/lock/PictureLock.h"

#include "host/HostDriver.h"
#include "host/TestSubject.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace vyx::lock {
namespace {

using Settings = std::vector<std::pair<std::string, float>>;

struct Look {
    const char* name;
    Settings settings;
};

// Option values are label indices.
const Look kLooks[] = {
    {"default", {}},
    {"motion", {{"Motion_Mode", 1.0f}}},
    {"inertia2", {{"Inertia", 2.0f}}},
    {"debris", {{"Material", 1.0f}, {"Debris", 1.0f}}},
    {"volume", {{"Volume_3D", 1.0f}}},
    {"lumakey", {{"Mask_Source", 1.0f}}},
    {"fullframe", {{"Scope", 0.0f}}},
};

// Name suffix and Render_Scale label index: index 2 gives names ending in "75".
const std::pair<const char*, float> kScales[] = {{"full", 1.0f}, {"75", 2.0f}, {"50", 3.0f}};

// Places a frame at row `row` of the sheet: colour left, alpha right.
void PlaceFrame(const host::Image& frame, int row, host::Image& sheet)
{
    for (int y = 0; y < frame.height; ++y) {
        // Rows are bottom-up; the first kept frame sits at the sheet's top.
        const int sheetY = sheet.height - 1 - (row * frame.height + (frame.height - 1 - y));
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* p = frame.Pixel(x, y);
            std::uint8_t* colour = sheet.Pixel(x, sheetY);
            std::uint8_t* alpha = sheet.Pixel(frame.width + x, sheetY);
            colour[0] = p[0], colour[1] = p[1], colour[2] = p[2], colour[3] = 255;
            alpha[0] = alpha[1] = alpha[2] = p[3], alpha[3] = 255;
        }
    }
}

} // namespace

// Two backgrounds, seven looks and three scales give 42 cases, such as "subject_motion_75". The
// name finds the stored PNG, so renaming a look or scale loses its reference.
std::vector<LockCase> LockCases()
{
    std::vector<LockCase> cases;
    for (const bool opaque : {false, true})
        for (const Look& look : kLooks)
            for (const auto& [scaleName, scale] : kScales) {
                LockCase c;
                c.name = std::string(opaque ? "opaque" : "subject") + "_" + look.name + "_" + scaleName;
                c.opaqueInput = opaque;
                c.settings = look.settings;
                c.settings.emplace_back("Render_Scale", scale);
                cases.push_back(std::move(c));
            }
    return cases;
}

std::vector<LockCase> MaterialCases()
{
    // The Material option's labels after "None" and "Auto", in order: an
    // option's value is its label's index.
    const char* const labels[] = {"Fragment", "Solid", "Leaf Paper", "Water", "Viscous",
                                  "Gas Fire", "Light", "Sparks", "Sand Dust", "Digital"};
    std::vector<LockCase> cases;
    // Fragment gets 2 and each later label one more, up to 11 for Digital, so the order of the
    // labels matters.
    float option = 2.0f;
    for (const char* label : labels) {
        LockCase c;
        std::string slug = label;
        // "Leaf Paper" becomes "leaf-paper". The cast to unsigned char matters because
        // std::tolower is undefined for negative values.
        for (char& ch : slug)
            ch = ch == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        c.name = "material_" + slug;
        c.settings = {{"Material", option++}, {"Debris", 1.0f}};
        c.width = 1920;
        c.height = 1080;
        c.keptFrames = {47, 59};
        cases.push_back(std::move(c));
    }
    return cases;
}

// After a failure the sheet may be untouched or partly filled; use it only when this returns true.
bool RenderCase(const std::string& pluginPath, const LockCase& lockCase, host::Image& sheet, std::string& error)
{
    // The arcs and the glow's pulse follow the effect's own clock; a fixed
    // step per frame makes them the same on every run.
    setenv("VYX_CLOCK_STEP", "0.0333333333", 1);
    host::HostDriver driver;
    if (!driver.Open(pluginPath, error))
        return false;
    const host::CallReport made = driver.Instantiate(lockCase.width, lockCase.height);
    if (!made.Ok()) {
        error = "instantiate: " + made.Message();
        return false;
    }
    // An unknown name fails the case, so a renamed parameter cannot pass unnoticed as a default
    // render.
    for (const auto& [name, value] : lockCase.settings) {
        const host::ParameterDescription* p = driver.FindParameter(name);
        if (p == nullptr || !driver.SetParameter(p->index, value)) {
            error = "cannot set " + name;
            return false;
        }
    }
    const std::vector<int>& kept = lockCase.keptFrames;
    sheet = host::Image(2 * lockCase.width, static_cast<int>(kept.size()) * lockCase.height);
    host::TestSubjectOptions options;
    options.opaqueBackground = lockCase.opaqueInput;
    int row = 0;
    // Kept frames {1, 3, 5} render frames 0 to 5. An empty list must skip max_element, whose end
    // iterator cannot be dereferenced.
    const int frames = kept.empty() ? 0 : *std::max_element(kept.begin(), kept.end()) + 1;
    for (int frame = 0; frame < frames; ++frame) {
        const host::Image input = host::RenderTestSubject(frame, lockCase.width, lockCase.height, 30.0, options);
        host::FrameRequest request;
        request.input = &input;
        request.time = frame / 30.0;
        host::Image output;
        const host::CallReport report = driver.ProcessFrame(request, &output);
        if (!report.Ok()) {
            error = "frame " + std::to_string(frame) + ": " + report.Message();
            return false;
        }
        // The row moves on only at a match, so keptFrames must ascend without duplicates: {3, 1}
        // would store frame 3 and never reach 1.
        if (row < static_cast<int>(kept.size()) && kept[static_cast<size_t>(row)] == frame)
            PlaceFrame(output, row++, sheet);
    }
    driver.Close();
    return true;
}

} // namespace vyx::lock
