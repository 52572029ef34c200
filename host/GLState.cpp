/*
 * Reads a long list of OpenGL state into named entries, compares two such lists, and puts the
 * context back to its defaults. Static tables drive the work: Capture walks them to build entries,
 * Differences pairs the entries of two snapshots by position and words the mismatches through
 * FormatValues, and ResetHostGLState walks several of the same tables to undo what was left. All
 * of it talks to the current context. Two snapshots are comparable only when taken from contexts
 * with the same limits and features, since those decide how many entries there are.
 */
#include "host/GLState.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace vyx::host {
namespace {

// Pairs the target that glBindTexture takes with the separate enum that glGetIntegerv needs to
// read the binding back. Capture uses the second, ResetHostGLState the first.
struct TextureTarget {
    GLenum target;
    GLenum binding;
    const char* name;
};

// Each unit holds one binding per target, so these 11 rows plus the sampler give 12 entries per
// unit, or 960 in a context with 80 units. A row added here is both captured and reset.
constexpr TextureTarget kTextureTargets[] = {
    {GL_TEXTURE_1D, GL_TEXTURE_BINDING_1D, "GL_TEXTURE_1D"},
    {GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, "GL_TEXTURE_2D"},
    {GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D, "GL_TEXTURE_3D"},
    {GL_TEXTURE_1D_ARRAY, GL_TEXTURE_BINDING_1D_ARRAY, "GL_TEXTURE_1D_ARRAY"},
    {GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BINDING_2D_ARRAY, "GL_TEXTURE_2D_ARRAY"},
    {GL_TEXTURE_RECTANGLE, GL_TEXTURE_BINDING_RECTANGLE, "GL_TEXTURE_RECTANGLE"},
    {GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP, "GL_TEXTURE_CUBE_MAP"},
    {GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_BINDING_CUBE_MAP_ARRAY, "GL_TEXTURE_CUBE_MAP_ARRAY"},
    {GL_TEXTURE_BUFFER, GL_TEXTURE_BINDING_BUFFER, "GL_TEXTURE_BUFFER"},
    {GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE_BINDING_2D_MULTISAMPLE, "GL_TEXTURE_2D_MULTISAMPLE"},
    {GL_TEXTURE_2D_MULTISAMPLE_ARRAY, GL_TEXTURE_BINDING_2D_MULTISAMPLE_ARRAY, "GL_TEXTURE_2D_MULTISAMPLE_ARRAY"},
};

struct BufferTarget {
    GLenum target;
    GLenum binding;
    const char* name;
};

// GL_ELEMENT_ARRAY_BUFFER has no row because its binding belongs to the bound vertex array;
// Capture reads it through kIntegerStates. GL_TEXTURE_BUFFER here is the buffer bound to the
// generic target, not the texture a unit holds, which kTextureTargets covers.
constexpr BufferTarget kBufferTargets[] = {
    {GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING, "GL_ARRAY_BUFFER binding"},
    {GL_COPY_READ_BUFFER, GL_COPY_READ_BUFFER_BINDING, "GL_COPY_READ_BUFFER binding"},
    {GL_COPY_WRITE_BUFFER, GL_COPY_WRITE_BUFFER_BINDING, "GL_COPY_WRITE_BUFFER binding"},
    {GL_TEXTURE_BUFFER, GL_TEXTURE_BUFFER_BINDING, "GL_TEXTURE_BUFFER buffer binding"},
    {GL_UNIFORM_BUFFER, GL_UNIFORM_BUFFER_BINDING, "GL_UNIFORM_BUFFER binding"},
    {GL_PIXEL_PACK_BUFFER, GL_PIXEL_PACK_BUFFER_BINDING, "GL_PIXEL_PACK_BUFFER binding"},
    {GL_PIXEL_UNPACK_BUFFER, GL_PIXEL_UNPACK_BUFFER_BINDING, "GL_PIXEL_UNPACK_BUFFER binding"},
    {GL_DRAW_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER_BINDING, "GL_DRAW_INDIRECT_BUFFER binding"},
    {GL_TRANSFORM_FEEDBACK_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, "GL_TRANSFORM_FEEDBACK_BUFFER binding"},
};

struct Capability {
    GLenum cap;
    const char* name;
    bool byDefault; // GL's initial state, which a host hands over
};

// GL_BLEND and GL_SCISSOR_TEST are left out since GL keeps them per draw buffer and per viewport:
// Capture reads them by index and ResetHostGLState clears them separately. GL_DITHER and
// GL_MULTISAMPLE start enabled in GL, so a reset that turned everything off would not restore the
// defaults.
constexpr Capability kCapabilities[] = {
    {GL_DEPTH_TEST, "GL_DEPTH_TEST", false},
    {GL_CULL_FACE, "GL_CULL_FACE", false},
    {GL_STENCIL_TEST, "GL_STENCIL_TEST", false},
    {GL_DITHER, "GL_DITHER", true},
    {GL_MULTISAMPLE, "GL_MULTISAMPLE", true},
    {GL_POLYGON_OFFSET_FILL, "GL_POLYGON_OFFSET_FILL", false},
    {GL_SAMPLE_ALPHA_TO_COVERAGE, "GL_SAMPLE_ALPHA_TO_COVERAGE", false},
    {GL_SAMPLE_COVERAGE, "GL_SAMPLE_COVERAGE", false},
    {GL_SAMPLE_MASK, "GL_SAMPLE_MASK", false},
    {GL_FRAMEBUFFER_SRGB, "GL_FRAMEBUFFER_SRGB", false},
    {GL_RASTERIZER_DISCARD, "GL_RASTERIZER_DISCARD", false},
    {GL_PRIMITIVE_RESTART, "GL_PRIMITIVE_RESTART", false},
    {GL_PROGRAM_POINT_SIZE, "GL_PROGRAM_POINT_SIZE", false},
    {GL_COLOR_LOGIC_OP, "GL_COLOR_LOGIC_OP", false},
    {GL_DEPTH_CLAMP, "GL_DEPTH_CLAMP", false},
    {GL_TEXTURE_CUBE_MAP_SEAMLESS, "GL_TEXTURE_CUBE_MAP_SEAMLESS", false},
    {GL_SAMPLE_SHADING, "GL_SAMPLE_SHADING", false},
    {GL_CLIP_DISTANCE0, "GL_CLIP_DISTANCE0", false},
    {GL_CLIP_DISTANCE1, "GL_CLIP_DISTANCE1", false},
    {GL_CLIP_DISTANCE2, "GL_CLIP_DISTANCE2", false},
    {GL_CLIP_DISTANCE3, "GL_CLIP_DISTANCE3", false},
    {GL_CLIP_DISTANCE4, "GL_CLIP_DISTANCE4", false},
    {GL_CLIP_DISTANCE5, "GL_CLIP_DISTANCE5", false},
    {GL_CLIP_DISTANCE6, "GL_CLIP_DISTANCE6", false},
    {GL_CLIP_DISTANCE7, "GL_CLIP_DISTANCE7", false},
    {GL_LINE_SMOOTH, "GL_LINE_SMOOTH", false},
    {GL_POLYGON_SMOOTH, "GL_POLYGON_SMOOTH", false},
    {GL_POLYGON_OFFSET_LINE, "GL_POLYGON_OFFSET_LINE", false},
    {GL_POLYGON_OFFSET_POINT, "GL_POLYGON_OFFSET_POINT", false},
};

// A piece of state read by one glGetIntegerv (or query) and its name.
struct NamedState {
    // Depending on the table, this goes to glGetIntegerv, to glGetIntegeri_v with a draw buffer
    // index, or, in kQueryTargets, to glGetQueryiv and glEndQuery as a target.
    GLenum query;
    const char* name;
};

// Integer state a pass could change and a host would not expect changed:
// pixel store, stencil, the bound framebuffer's buffers.
constexpr NamedState kIntegerStates[] = {
    {GL_PACK_ALIGNMENT, "pack alignment"},
    {GL_PACK_ROW_LENGTH, "pack row length"},
    {GL_PACK_SKIP_ROWS, "pack skip rows"},
    {GL_PACK_SKIP_PIXELS, "pack skip pixels"},
    {GL_PACK_IMAGE_HEIGHT, "pack image height"},
    {GL_PACK_SKIP_IMAGES, "pack skip images"},
    {GL_PACK_SWAP_BYTES, "pack swap bytes"},
    {GL_PACK_LSB_FIRST, "pack LSB first"},
    {GL_UNPACK_ALIGNMENT, "unpack alignment"},
    {GL_UNPACK_ROW_LENGTH, "unpack row length"},
    {GL_UNPACK_SKIP_ROWS, "unpack skip rows"},
    {GL_UNPACK_SKIP_PIXELS, "unpack skip pixels"},
    {GL_UNPACK_IMAGE_HEIGHT, "unpack image height"},
    {GL_UNPACK_SKIP_IMAGES, "unpack skip images"},
    {GL_UNPACK_SWAP_BYTES, "unpack swap bytes"},
    {GL_UNPACK_LSB_FIRST, "unpack LSB first"},
    {GL_STENCIL_REF, "stencil reference"},
    {GL_STENCIL_VALUE_MASK, "stencil value mask"},
    {GL_STENCIL_WRITEMASK, "stencil write mask"},
    {GL_STENCIL_BACK_REF, "back stencil reference"},
    {GL_STENCIL_BACK_VALUE_MASK, "back stencil value mask"},
    {GL_STENCIL_BACK_WRITEMASK, "back stencil write mask"},
    {GL_STENCIL_CLEAR_VALUE, "stencil clear value"},
    {GL_SAMPLE_COVERAGE_INVERT, "sample coverage invert"},
    {GL_ELEMENT_ARRAY_BUFFER_BINDING, "GL_ELEMENT_ARRAY_BUFFER binding"},
    {GL_RENDERBUFFER_BINDING, "renderbuffer binding"},
    {GL_TRANSFORM_FEEDBACK_BINDING, "transform feedback binding"},
    {GL_PRIMITIVE_RESTART_INDEX, "primitive restart index"},
    {GL_PATCH_VERTICES, "patch vertices"},
    {GL_PROGRAM_PIPELINE_BINDING, "program pipeline binding"},
};

// Kept apart from kIntegerStates for the wording: these values print as GL names. Both tables
// serve Capture alone, so a row added to either is reset only if ResetHostGLState gets a matching
// call.
constexpr NamedState kEnumStates[] = {
    {GL_DEPTH_FUNC, "depth function"},
    {GL_FRONT_FACE, "front face"},
    {GL_CULL_FACE_MODE, "cull face mode"},
    {GL_LOGIC_OP_MODE, "logic op"},
    {GL_STENCIL_FUNC, "stencil function"},
    {GL_STENCIL_FAIL, "stencil fail op"},
    {GL_STENCIL_PASS_DEPTH_FAIL, "stencil depth-fail op"},
    {GL_STENCIL_PASS_DEPTH_PASS, "stencil pass op"},
    {GL_STENCIL_BACK_FUNC, "back stencil function"},
    {GL_STENCIL_BACK_FAIL, "back stencil fail op"},
    {GL_STENCIL_BACK_PASS_DEPTH_FAIL, "back stencil depth-fail op"},
    {GL_STENCIL_BACK_PASS_DEPTH_PASS, "back stencil pass op"},
    {GL_PROVOKING_VERTEX, "provoking vertex"},
    {GL_READ_BUFFER, "the bound framebuffer's read buffer"},
    {GL_POINT_SPRITE_COORD_ORIGIN, "point sprite origin"},
    {GL_LINE_SMOOTH_HINT, "line smooth hint"},
    {GL_POLYGON_SMOOTH_HINT, "polygon smooth hint"},
    {GL_TEXTURE_COMPRESSION_HINT, "texture compression hint"},
    {GL_FRAGMENT_SHADER_DERIVATIVE_HINT, "fragment derivative hint"},
};

// Float state, compared exactly.
struct FloatState {
    GLenum query;
    // At most 4, the size of the array Capture reads into; it also sets how many of those floats
    // are stored and compared.
    int count;
    const char* name;
};

constexpr FloatState kFloatStates[] = {
    {GL_COLOR_CLEAR_VALUE, 4, "clear colour"},
    {GL_DEPTH_CLEAR_VALUE, 1, "depth clear value"},
    {GL_BLEND_COLOR, 4, "blend colour"},
    {GL_POLYGON_OFFSET_FACTOR, 1, "polygon offset factor"},
    {GL_POLYGON_OFFSET_UNITS, 1, "polygon offset units"},
    {GL_LINE_WIDTH, 1, "line width"},
    {GL_POINT_SIZE, 1, "point size"},
    {GL_SAMPLE_COVERAGE_VALUE, 1, "sample coverage value"},
    {GL_MIN_SAMPLE_SHADING_VALUE, 1, "minimum sample shading"},
    {GL_POINT_FADE_THRESHOLD_SIZE, 1, "point fade threshold"},
};

// Buffer binding points GL keeps per index.
constexpr BufferTarget kIndexedBufferTargets[] = {
    {GL_UNIFORM_BUFFER, GL_UNIFORM_BUFFER_BINDING, "GL_UNIFORM_BUFFER"},
    {GL_TRANSFORM_FEEDBACK_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, "GL_TRANSFORM_FEEDBACK_BUFFER"},
};

// Reads an implementation limit or a count. Because value starts at 0, a query that writes nothing
// yields 0 and a loop bounded by it does not run.
GLint Limit(GLenum query)
{
    GLint value = 0;
    glGetIntegerv(query, &value);
    return value;
}

// Per-draw-buffer blending: equations, then factors.
constexpr NamedState kBlendStates[] = {
    {GL_BLEND_EQUATION_RGB, "blend equation RGB"},   {GL_BLEND_EQUATION_ALPHA, "blend equation alpha"},
    {GL_BLEND_SRC_RGB, "blend source RGB factor"},   {GL_BLEND_DST_RGB, "blend destination RGB factor"},
    {GL_BLEND_SRC_ALPHA, "blend source alpha factor"}, {GL_BLEND_DST_ALPHA, "blend destination alpha factor"},
};

// Queries the plugin's timers could leave running.
constexpr NamedState kQueryTargets[] = {
    {GL_TIME_ELAPSED, "GL_TIME_ELAPSED"},
    {GL_SAMPLES_PASSED, "GL_SAMPLES_PASSED"},
    {GL_ANY_SAMPLES_PASSED, "GL_ANY_SAMPLES_PASSED"},
    {GL_PRIMITIVES_GENERATED, "GL_PRIMITIVES_GENERATED"},
};

// Turns an enum value into its GL name for the difference lines. GL reuses numbers, so one name
// stands for all meanings of a value: a draw buffer of GL_NONE is 0 and prints as GL_ZERO. Adding
// a case for a token whose number is already listed will not compile.
std::string EnumName(GLint value)
{
    switch (value) {
    case GL_ZERO: return "GL_ZERO";
    case GL_ONE: return "GL_ONE";
    case GL_SRC_ALPHA: return "GL_SRC_ALPHA";
    case GL_ONE_MINUS_SRC_ALPHA: return "GL_ONE_MINUS_SRC_ALPHA";
    case GL_DST_ALPHA: return "GL_DST_ALPHA";
    case GL_ONE_MINUS_DST_ALPHA: return "GL_ONE_MINUS_DST_ALPHA";
    case GL_SRC_COLOR: return "GL_SRC_COLOR";
    case GL_ONE_MINUS_SRC_COLOR: return "GL_ONE_MINUS_SRC_COLOR";
    case GL_FUNC_ADD: return "GL_FUNC_ADD";
    case GL_FUNC_SUBTRACT: return "GL_FUNC_SUBTRACT";
    case GL_FUNC_REVERSE_SUBTRACT: return "GL_FUNC_REVERSE_SUBTRACT";
    case GL_MIN: return "GL_MIN";
    case GL_MAX: return "GL_MAX";
    case GL_LESS: return "GL_LESS";
    case GL_LEQUAL: return "GL_LEQUAL";
    case GL_GREATER: return "GL_GREATER";
    case GL_GEQUAL: return "GL_GEQUAL";
    case GL_EQUAL: return "GL_EQUAL";
    case GL_NOTEQUAL: return "GL_NOTEQUAL";
    case GL_ALWAYS: return "GL_ALWAYS";
    case GL_NEVER: return "GL_NEVER";
    case GL_FILL: return "GL_FILL";
    case GL_LINE: return "GL_LINE";
    case GL_POINT: return "GL_POINT";
    case GL_CCW: return "GL_CCW";
    case GL_CW: return "GL_CW";
    case GL_BACK: return "GL_BACK";
    case GL_FRONT: return "GL_FRONT";
    case GL_FRONT_AND_BACK: return "GL_FRONT_AND_BACK";
    case GL_KEEP: return "GL_KEEP";
    case GL_REPLACE: return "GL_REPLACE";
    case GL_INCR: return "GL_INCR";
    case GL_DECR: return "GL_DECR";
    case GL_INVERT: return "GL_INVERT";
    case GL_COPY: return "GL_COPY";
    case GL_COLOR_ATTACHMENT0: return "GL_COLOR_ATTACHMENT0";
    case GL_FIRST_VERTEX_CONVENTION: return "GL_FIRST_VERTEX_CONVENTION";
    case GL_LAST_VERTEX_CONVENTION: return "GL_LAST_VERTEX_CONVENTION";
    case GL_LOWER_LEFT: return "GL_LOWER_LEFT";
    case GL_UPPER_LEFT: return "GL_UPPER_LEFT";
    case GL_NEGATIVE_ONE_TO_ONE: return "GL_NEGATIVE_ONE_TO_ONE";
    case GL_ZERO_TO_ONE: return "GL_ZERO_TO_ONE";
    default: break;
    }
    // Unlisted values print in hex: the stencil op GL_INCR_WRAP comes out as 0x8507. The longest
    // result is 0x, 8 digits and the terminator, 11 characters, so 16 are enough.
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

// Writes an entry's values in order, joined by a slash for flags and a space otherwise. The stored
// GLints carry no type of their own, so format alone decides how they are read.
std::string FormatValues(const GLStateSnapshot::Entry& entry)
{
    using Format = GLStateSnapshot::Format;
    std::string text;
    for (std::size_t i = 0; i < entry.values.size(); ++i) {
        const GLint v = entry.values[i];
        if (i > 0)
            text += entry.format == Format::Flag ? "/" : " ";
        switch (entry.format) {
        case Format::Integer: text += std::to_string(v); break;
        // GL numbers the units upward from GL_TEXTURE0, so subtracting it gives the index:
        // GL_TEXTURE0 + 5 prints as GL_TEXTURE5.
        case Format::TextureUnit: text += "GL_TEXTURE" + std::to_string(v - GL_TEXTURE0); break;
        case Format::Flag: text += v != 0 ? "enabled" : "disabled"; break;
        case Format::Enum: text += EnumName(v); break;
        case Format::Float: {
            // The GLint holds a float's bit pattern, so the bits are copied back: 0x3F800000
            // prints as 1, where a plain conversion would give 1065353216.
            float f = 0.0f;
            std::memcpy(&f, &v, sizeof f);
            char number[32];
            std::snprintf(number, sizeof number, "%g", static_cast<double>(f));
            text += number;
            break;
        }
        }
    }
    return text;
}

// Stores floats as GLints of the same bits so that all entries share one value type and compare
// exactly. Under this comparison 0.0 and -0.0 differ although they are equal as floats. values
// must hold at least count elements, and the copy relies on GLfloat and GLint having the same
// size.
std::vector<GLint> FloatBits(const GLfloat* values, int count)
{
    std::vector<GLint> bits(static_cast<std::size_t>(count));
    std::memcpy(bits.data(), values, bits.size() * sizeof(GLint));
    return bits;
}

GLint GetInteger(GLenum query)
{
    // Stays 0 when no context is current and the call does nothing.
    GLint value = 0;
    glGetIntegerv(query, &value);
    return value;
}

} // namespace

int TextureUnitCount()
{
    return Limit(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
}

namespace {

// Walks the indexed extension list, as a core profile has no single GL_EXTENSIONS string to
// search. The whole name must match, so a longer extension name that begins with wanted does not
// count.
bool ExtensionOffered(const char* wanted)
{
    for (GLint i = 0; i < Limit(GL_NUM_EXTENSIONS); ++i) {
        const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        if (name != nullptr && std::strcmp(reinterpret_cast<const char*>(name), wanted) == 0)
            return true;
    }
    return false;
}

} // namespace

bool ClipControlOffered()
{
#if defined(_WIN32)
    // On Windows the entry point is a function pointer that may be null, so it is tested first: a
    // sufficient version alone would not make the call possible.
    if (glClipControl == nullptr) // loaded where the driver has it
        return false;
#endif
    // Major and minor fold into one number: 4.1 gives 41 and falls through to the extension
    // search, while 4.5 gives 45 and skips it.
    return Limit(GL_MAJOR_VERSION) * 10 + Limit(GL_MINOR_VERSION) >= 45 || ExtensionOffered("GL_ARB_clip_control");
}

bool SrgbDecodeSkipOffered()
{
    return ExtensionOffered("GL_EXT_texture_sRGB_decode");
}

// Appends one entry per item, group by group. Differences matches entries by position, so the
// order matters: whether an entry exists may depend on the context's limits or features, but must
// not depend on the state being read. Apart from the active texture unit, which is moved and put
// back, nothing in the context is set here.
GLStateSnapshot GLStateSnapshot::Capture()
{
    GLStateSnapshot s;
    auto add = [&s](std::string name, Format format, std::vector<GLint> values) {
        s.entries_.push_back({std::move(name), format, std::move(values)});
    };
    add("draw framebuffer binding", Format::Integer, {GetInteger(GL_DRAW_FRAMEBUFFER_BINDING)});
    add("read framebuffer binding", Format::Integer, {GetInteger(GL_READ_FRAMEBUFFER_BINDING)});
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    add("viewport", Format::Integer, {viewport[0], viewport[1], viewport[2], viewport[3]});
    // Has to be read before the loop below moves the active unit.
    const GLint activeUnit = GetInteger(GL_ACTIVE_TEXTURE);
    add("active texture unit", Format::TextureUnit, {activeUnit});
    add("current program", Format::Integer, {GetInteger(GL_CURRENT_PROGRAM)});

    const int units = TextureUnitCount();
    for (int unit = 0; unit < units; ++unit) {
        // Texture and sampler binding queries answer for the active unit, so each unit has to be
        // selected before its bindings are read.
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        for (const TextureTarget& t : kTextureTargets)
            add("texture unit " + std::to_string(unit) + ": " + t.name + " binding", Format::Integer, {GetInteger(t.binding)});
        add("texture unit " + std::to_string(unit) + ": sampler binding", Format::Integer,
            {GetInteger(GL_SAMPLER_BINDING)});
    }
    // GL_TEXTURE0 is nonzero, so 0 here means the query wrote nothing and there is no unit to go
    // back to. Without the restore, taking a snapshot would itself leave the last unit active.
    if (activeUnit != 0)
        glActiveTexture(static_cast<GLenum>(activeUnit));

    add("vertex array binding", Format::Integer, {GetInteger(GL_VERTEX_ARRAY_BINDING)});
    for (const BufferTarget& b : kBufferTargets)
        add(b.name, Format::Integer, {GetInteger(b.binding)});
    for (const Capability& c : kCapabilities)
        add(c.name, Format::Flag, {glIsEnabled(c.cap) == GL_TRUE ? 1 : 0});
    for (const NamedState& e : kEnumStates)
        add(e.name, Format::Enum, {GetInteger(e.query)});
    for (const NamedState& i : kIntegerStates)
        add(i.name, Format::Integer, {GetInteger(i.query)});
    for (const FloatState& f : kFloatStates) {
        // Four floats fit the largest row; only the first count of them are kept, so a single
        // value such as line width is not padded with zeros in the report.
        GLfloat values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glGetFloatv(f.query, values);
        std::vector<GLint> bits(static_cast<std::size_t>(f.count));
        std::memcpy(bits.data(), values, bits.size() * sizeof(GLint));
        add(f.name, Format::Float, bits);
    }
    for (GLint word = 0; word < Limit(GL_MAX_SAMPLE_MASK_WORDS); ++word) {
        GLint sampleMask = 0;
        // A mask word covers 32 samples and prints as a signed integer, so a word with all bits
        // set reads -1.
        glGetIntegeri_v(GL_SAMPLE_MASK_VALUE, static_cast<GLuint>(word), &sampleMask);
        add("sample mask word " + std::to_string(word), Format::Integer, {sampleMask});
    }
    // Viewport 0's bounds and scissor box are the plain "viewport" and
    // "scissor box".
    for (GLint i = 0; i < Limit(GL_MAX_VIEWPORTS); ++i) {
        const GLuint index = static_cast<GLuint>(i);
        const std::string name = "viewport " + std::to_string(i) + ": ";
        add(name + "GL_SCISSOR_TEST", Format::Flag, {glIsEnabledi(GL_SCISSOR_TEST, index) == GL_TRUE ? 1 : 0});
        GLfloat range[2] = {0, 0};
        glGetFloati_v(GL_DEPTH_RANGE, index, range);
        add(name + "depth range", Format::Float, FloatBits(range, 2));
        if (i == 0)
            continue;
        GLfloat box[4] = {0, 0, 0, 0};
        // Viewport bounds can be fractional when set by index, so they are read as floats, while
        // scissor boxes are whole pixels.
        glGetFloati_v(GL_VIEWPORT, index, box);
        add(name + "bounds", Format::Float, FloatBits(box, 4));
        GLint scissor[4] = {0, 0, 0, 0};
        glGetIntegeri_v(GL_SCISSOR_BOX, index, scissor);
        add(name + "scissor box", Format::Integer, {scissor[0], scissor[1], scissor[2], scissor[3]});
    }
    for (GLint i = 0; i < Limit(GL_MAX_DRAW_BUFFERS); ++i) {
        const GLuint index = static_cast<GLuint>(i);
        const std::string name = "draw buffer " + std::to_string(i) + ": ";
        add(name + "GL_BLEND", Format::Flag, {glIsEnabledi(GL_BLEND, index) == GL_TRUE ? 1 : 0});
        for (const NamedState& b : kBlendStates) {
            GLint value = 0;
            // A plain glGetIntegerv would answer for draw buffer 0; the indexed form also catches
            // a change made to a later one with glBlendFunci or glBlendEquationi.
            glGetIntegeri_v(b.query, index, &value);
            add(name + b.name, Format::Enum, {value});
        }
        GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        glGetBooleani_v(GL_COLOR_WRITEMASK, index, mask);
        add(name + "colour write mask", Format::Integer, {mask[0], mask[1], mask[2], mask[3]});
        // GL_DRAW_BUFFER0 and its successors are consecutive enums, so adding the index selects
        // the right one. The value belongs to the framebuffer bound at capture, so a changed
        // binding can make these entries differ as well.
        add(name + "the bound framebuffer's draw buffer", Format::Enum,
            {GetInteger(GL_DRAW_BUFFER0 + static_cast<GLenum>(i))});
    }
    for (const BufferTarget& b : kIndexedBufferTargets) {
        // The table's two rows have different limits, so the target picks the limit. A third row
        // would need its own choice here and in ResetHostGLState, or it would be walked with the
        // transform feedback limit.
        const GLint points = Limit(b.target == GL_UNIFORM_BUFFER ? GL_MAX_UNIFORM_BUFFER_BINDINGS
                                                                 : GL_MAX_TRANSFORM_FEEDBACK_BUFFERS);
        for (GLint i = 0; i < points; ++i) {
            GLint buffer = 0;
            // With an index, the query returns the buffer at that binding point; the same enum
            // through glGetIntegerv, as used for kBufferTargets, returns the generic binding.
            glGetIntegeri_v(b.binding, static_cast<GLuint>(i), &buffer);
            add(std::string(b.name) + " binding point " + std::to_string(i), Format::Integer, {buffer});
        }
    }
    // These enums are unknown to a context without clip control and querying them would raise a GL
    // error, so the entries exist only where it is offered.
    if (ClipControlOffered()) {
        add("clip origin", Format::Enum, {GetInteger(GL_CLIP_ORIGIN)});
        add("clip depth mode", Format::Enum, {GetInteger(GL_CLIP_DEPTH_MODE)});
    }
    GLint scissor[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    add("scissor box", Format::Integer, {scissor[0], scissor[1], scissor[2], scissor[3]});
    for (const NamedState& q : kQueryTargets) {
        GLint active = 0;
        glGetQueryiv(q.query, GL_CURRENT_QUERY, &active);
        add(std::string("active ") + q.name + " query", Format::Integer, {active});
    }

    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    add("depth write mask", Format::Integer, {depthMask});
    // A context may write one mode or two, front and back, so there is room for both; just the
    // first is stored.
    GLint polygonMode[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    add("polygon mode", Format::Enum, {polygonMode[0]});
    return s;
}

// Compares entry i with entry i and reports in capture order. If one snapshot is shorter, the
// surplus entries of the other are ignored. The name comes from this snapshot, and the values in
// before are printed as the expected ones.
std::vector<std::string> GLStateSnapshot::Differences(const GLStateSnapshot& before) const
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < entries_.size() && i < before.entries_.size(); ++i) {
        const Entry& now = entries_[i];
        const Entry& then = before.entries_[i];
        // Floats are compared here as stored bits, so there is no tolerance.
        if (now.values != then.values)
            lines.push_back(now.name + " " + FormatValues(now) + ", expected " + FormatValues(then));
    }
    return lines;
}

// Uses unindexed calls where GL applies them to all indices at once, and loops where it does not.
// Objects are unbound, not deleted, so names created by the plugin stay allocated.
void ResetHostGLState(GLuint framebuffer, GLint width, GLint height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glUseProgram(0);
    // Counting down leaves unit 0 active at the end, which is GL's initial active unit; counting
    // up would need another glActiveTexture after the loop.
    for (int unit = TextureUnitCount() - 1; unit >= 0; --unit) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        for (const TextureTarget& t : kTextureTargets)
            glBindTexture(t.target, 0);
        // Samplers are bound by plain unit index, not by the GL_TEXTURE0 enum or through the
        // active unit.
        glBindSampler(static_cast<GLuint>(unit), 0);
    }
    glBindVertexArray(0);
    for (const BufferTarget& b : kBufferTargets)
        glBindBuffer(b.target, 0);
    for (const Capability& c : kCapabilities)
        c.byDefault ? glEnable(c.cap) : glDisable(c.cap);
    // The unindexed blend calls set all draw buffers, so they also overwrite factors set for one
    // buffer by index. These factors make the source replace the destination.
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glDepthFunc(GL_LESS);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    glLogicOp(GL_COPY);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClearStencil(0);
    glBlendColor(0.0f, 0.0f, 0.0f, 0.0f);
    glDepthRange(0.0, 1.0);
    glPolygonOffset(0.0f, 0.0f);
    glLineWidth(1.0f);
    glPointSize(1.0f);
    glSampleCoverage(1.0f, GL_FALSE);
    glSampleMaski(0, ~0u);
    glMinSampleShading(0.0f);
    glProvokingVertex(GL_LAST_VERTEX_CONVENTION);
    // Without an index this sets the scissor box of all viewports, as glViewport and glDepthRange
    // do for theirs.
    glScissor(0, 0, width, height);
    glDepthRange(0.0, 1.0);
    glEnable(GL_BLEND); // set through every index, then off
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    for (GLenum hint : {GL_LINE_SMOOTH_HINT, GL_POLYGON_SMOOTH_HINT, GL_TEXTURE_COMPRESSION_HINT,
                        GL_FRAGMENT_SHADER_DERIVATIVE_HINT})
        glHint(hint, GL_DONT_CARE);
    glPrimitiveRestartIndex(0);
    glPatchParameteri(GL_PATCH_VERTICES, 3);
    glPointParameterf(GL_POINT_FADE_THRESHOLD_SIZE, 1.0f);
    // Upper left is GL's default for point sprites, unlike the lower left clip origin set further
    // down.
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_UPPER_LEFT);
    glBindProgramPipeline(0);
    for (GLint word = 0; word < Limit(GL_MAX_SAMPLE_MASK_WORDS); ++word)
        glSampleMaski(static_cast<GLuint>(word), ~0u);
    for (const BufferTarget& b : kIndexedBufferTargets) {
        const GLint points = Limit(b.target == GL_UNIFORM_BUFFER ? GL_MAX_UNIFORM_BUFFER_BINDINGS
                                                                 : GL_MAX_TRANSFORM_FEEDBACK_BUFFERS);
        for (GLint i = 0; i < points; ++i)
            glBindBufferBase(b.target, static_cast<GLuint>(i), 0);
    }
    // On Windows the function pointer may be null where clip control is not offered, so the call
    // has to be skipped there.
    if (ClipControlOffered())
        glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    // The stencil calls without a face argument set front and back together, which covers the
    // separate back entries in the tables.
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(~0u);
    // These default to 0 or false. The two alignments are set apart because GL accepts only 1, 2,
    // 4 or 8 for them.
    for (GLenum store : {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS, GL_PACK_IMAGE_HEIGHT,
                         GL_PACK_SKIP_IMAGES, GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST, GL_UNPACK_ROW_LENGTH,
                         GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS, GL_UNPACK_IMAGE_HEIGHT, GL_UNPACK_SKIP_IMAGES,
                         GL_UNPACK_SWAP_BYTES, GL_UNPACK_LSB_FIRST})
        glPixelStorei(store, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    // A query someone left running would make the next one begun fail.
    for (const NamedState& q : kQueryTargets) {
        GLint active = 0;
        // GL_CURRENT_QUERY gives the name of the query running on that target, or 0 when there is
        // none to end.
        glGetQueryiv(q.query, GL_CURRENT_QUERY, &active);
        if (active != 0)
            glEndQuery(q.query);
    }
}

// A code without a case keeps its number in decimal: 0x0507 gives "GL error 1287".
std::string GLErrorName(GLenum code)
{
    switch (code) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "GL error " + std::to_string(code);
    }
}

} // namespace vyx::host
