/*
 * Turns the renderer's state changes and draws into OpenGL 1.1 calls, which are either recorded
 * into a frame or made at once, depending on one flag. State calls pass through a common gate,
 * while matrices and draws test the flag themselves. EndFrame compares the recorded frame with the
 * last one shown and plays it when they differ or when showing it is demanded. Playback returns to
 * MakeDraw, which sets the vertex arrays and issues the draw. The cached matrix mode and vertex
 * pointers must mirror OpenGL's state, so changes to either have to go through the methods that
 * keep them.
 */
#include "render/opengl11/RendererGL11.h"

#include "render/Texture.h"
#include "render/opengl11/DeviceTextureGL.h"

#include <GL/gl.h>
#include <cstring>
#include <utility>

namespace
{
// Indexed by ePrimitive, so the order must follow the enum's.
const GLenum kPrimitives[] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP};
// SetDepthFunc reads this table just for values above kDepthOff, so the leading 0 is a
// placeholder.
const GLenum kDepthFuncs[] = {0, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kComponentTypes[] = {GL_UNSIGNED_BYTE, GL_SHORT, GL_FLOAT};

GLenum PrimitiveToGL(ePrimitive primitive)
{
    // A value outside the table draws as triangles rather than reading past its end.
    return primitive >= 0 && primitive <= kPrimitiveTriangleStrip ? kPrimitives[primitive] : GL_TRIANGLES;
}

cMatrix44 Multiply(const cMatrix44& a, const cMatrix44& b)
{
    cMatrix44 out;
    cMatrix44::Multiply(out, a, b);
    return out;
}

bool HasUsage(const cVertexFormat& format, uint32_t usage)
{
    for (uint32_t i = 0; i < format.elementCount; ++i)
        if (format.elements[i].usage == usage)
            return true;
    return false;
}

void EnableClientState(GLenum array, bool enable)
{
    if (enable)
        glEnableClientState(array);
    else
        glDisableClientState(array);
}

uint32_t FloatBits(float value)
{
    // The reverse of AsFloat in the frame's code: floats are recorded as their bits, so playback
    // gets back exactly the same value.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

bool ListContainsWord(const char* list, const char* word)
{
    const size_t length = std::strlen(word);
    // glGetString gives null when it fails, for example without a current context; that counts as
    // an empty list. The word itself must not be null, as its length is taken first.
    if (!list || length == 0)
        return false;
    // A plain substring search would find GL_EXT_texture inside GL_EXT_texture3D. A hit counts
    // just when a space or an end of the list bounds it on both sides; otherwise the search
    // resumes one character later.
    for (const char* at = std::strstr(list, word); at; at = std::strstr(at + 1, word))
    {
        const bool startsWord = at == list || at[-1] == ' ';
        const bool endsWord = at[length] == '\0' || at[length] == ' ';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}
} // namespace

bool DrainGLErrors()
{
    bool pending = false;
    // Bounded: a lost context can report errors forever.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i)
        pending = true;
    return pending;
}

cRenderer* CreateRendererGL11() { return new cRendererGL11(); }

cRendererGL11::cRendererGL11() : mMatrixMode(GL_MODELVIEW)
{
    pixelConvention = 0;
    // Called directly because mMatrixMode already holds this value, and SelectMatrixMode would
    // skip the call.
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    ResetState();
    mModelView = modelStack.Top(); // the identity the reset pushed
    glLineWidth(displayScale);
    ready = true;
}

cRendererGL11::~cRendererGL11() = default;

cDeviceTexture* cRendererGL11::CreateDeviceTexture(const cPVRImage& image)
{
    // The texture is given a reference to this renderer, so the renderer must outlive it.
    return new cDeviceTextureGL(*this, image);
}

void cRendererGL11::Gl(cGLFrame::eCall call, std::initializer_list<uint32_t> words)
{
    // Add copies the words into the frame. Make reads them in place, which works because the
    // braced list lives until the call returns.
    if (mRecording)
        mFrame.Add(call, words);
    else
        cGLFrame::Make(call, words.begin());
}

void cRendererGL11::GlSetEnabled(uint32_t capability, bool enabled)
{
    Gl(enabled ? cGLFrame::kEnable : cGLFrame::kDisable, {capability});
}

void cRendererGL11::BeginFrame()
{
    // The frame on screen is left alone here, as EndFrame needs it for the comparison.
    mFrame.Clear();
    mRecording = true;
}

bool cRendererGL11::EndFrame(bool mustPresent)
{
    if (!mRecording)
    {
        // Stopped on the way (the frame was made as it went): it is shown, and
        // the next frame has nothing to be compared with.
        mShownFrame.Clear();
        return true;
    }
    mRecording = false;
    // A frame the application did not make leaves the one on screen, which
    // is shown again only where the window lost it.
    if (mFrame.IsEmpty())
    {
        // Without a demand to present, or without a kept frame to play, there is nothing to do.
        if (!mustPresent || mShownFrame.IsEmpty())
            return false;
        mShownFrame.Play(*this);
        return true;
    }
    // The comparison covers the copied vertices and indices but sees textures by name alone. A
    // changed image under the same name goes unnoticed unless the recording was stopped, which
    // empties the shown frame and so forces the next one to be made.
    if (!mustPresent && !mShownFrame.IsEmpty() && mFrame == mShownFrame)
        return false;
    mFrame.Play(*this);
    // Swapping moves the buffers without copying, so the vertex pointers OpenGL was last given now
    // lie in the shown frame. The older buffer is left to be cleared and refilled by the next
    // BeginFrame.
    mShownFrame.Swap(mFrame);
    return true;
}

void cRendererGL11::StopRecording()
{
    if (!mRecording)
        return;
    mRecording = false;
    mFrame.Play(*this);
    // Emptied so that these calls are not made a second time; EndFrame then sees that recording is
    // off and reports a frame to present.
    mFrame.Clear();
}

void cRendererGL11::Clear(uint32_t flags)
{
    // The flags tested here are the renderer's own; the frame's call of the same name needs its
    // cGLFrame prefix.
    GLbitfield mask = 0;
    if (flags & kClearColour)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & kClearDepth)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & kClearStencil)
        mask |= GL_STENCIL_BUFFER_BIT;
    Gl(cGLFrame::kClear, {mask});
}

// Nothing happens here: EndFrame's result tells the caller whether there is a frame to present.
void cRendererGL11::Present() {}

void cRendererGL11::SetViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    // The members keep the unscaled size and the call gets the scaled one. The casts cut fractions
    // off: a width of 101 at a scale of 1.5 gives 151, where SetScissor would round to 152.
    viewport[0] = float(x);
    viewport[1] = float(y);
    viewport[2] = float(width);
    viewport[3] = float(height);
    Gl(cGLFrame::kViewport,
       {uint32_t(GLint(viewport[0] * displayScale)), uint32_t(GLint(viewport[1] * displayScale)),
        uint32_t(GLsizei(viewport[2] * displayScale)), uint32_t(GLsizei(viewport[3] * displayScale))});
}

void cRendererGL11::DrawArrays(ePrimitive primitive, const cVertexFormat& format, const void* vertices,
                               uint32_t vertexCount)
{
    // Dropped before recording, so an empty draw does not make an otherwise empty frame count as a
    // new one.
    if (vertexCount == 0)
        return;
    // The colour is stored with the draw because the member may have changed by the time the frame
    // is played.
    if (mRecording)
        mFrame.AddDraw(primitive, format, colour, vertices, vertexCount, nullptr, 0);
    else
        MakeDraw(primitive, format, colour, vertices, vertexCount, nullptr, 0);
}

void cRendererGL11::DrawIndexed(ePrimitive primitive, const cVertexFormat& format, const void* vertices,
                                uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount)
{
    if (indexCount == 0)
        return;
    if (mRecording)
        mFrame.AddDraw(primitive, format, colour, vertices, vertexCount, indices, indexCount);
    else
        MakeDraw(primitive, format, colour, vertices, vertexCount, indices, indexCount);
}

void cRendererGL11::MakeDraw(ePrimitive primitive, const cVertexFormat& format, uint32_t constantColour,
                             const void* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount)
{
    // The arrays must be set before the draw, which reads them from the caller's memory. Vertices
    // and indices therefore have to stay valid until this method returns.
    ApplyVertexFormat(format, vertices, constantColour);
    if (indices)
        glDrawElements(PrimitiveToGL(primitive), GLsizei(indexCount), GL_UNSIGNED_SHORT, indices);
    else
        glDrawArrays(PrimitiveToGL(primitive), 0, GLsizei(vertexCount));
}

void cRendererGL11::SetClearDepth(float depth)
{
    clearDepth = depth;
    Gl(cGLFrame::kClearDepth, {FloatBits(depth)});
}

void cRendererGL11::SetClearColour(uint32_t value)
{
    clearColour = value;
    // Maps a byte to 0..1, red lowest: 0xff becomes 1.0 and 0x80 about 0.502.
    const float k = 1.0f / 255.0f;
    Gl(cGLFrame::kClearColour, {FloatBits(float(value & 0xff) * k), FloatBits(float((value >> 8) & 0xff) * k),
                                FloatBits(float((value >> 16) & 0xff) * k), FloatBits(float(value >> 24) * k)});
}

void cRendererGL11::SetCullMode(eCullMode mode)
{
    cullMode = mode;
    GlSetEnabled(GL_CULL_FACE, mode != kCullNone);
    if (mode != kCullNone)
        Gl(cGLFrame::kCullFace, {uint32_t(mode == kCullFront ? GL_FRONT : GL_BACK)});
}

void cRendererGL11::SetDepthFunc(eDepthFunc func)
{
    depthFunc = func;
    // Off and out-of-range values both disable the test, which also keeps the table index within
    // bounds.
    const bool test = func > kDepthOff && func <= kDepthAlways;
    GlSetEnabled(GL_DEPTH_TEST, test);
    if (test)
        Gl(cGLFrame::kDepthFunc, {kDepthFuncs[func]});
}

void cRendererGL11::SetColour(uint32_t value)
{
    colour = value;
    Gl(cGLFrame::kColour, {value});
}

void cRendererGL11::SetBlendMode(eBlendMode mode)
{
    blendMode = mode;
    GlSetEnabled(GL_BLEND, mode != kBlendOff);
    switch (mode)
    {
    case kBlendAlpha:
        Gl(cGLFrame::kBlendFunc, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
        break;
    case kBlendMultiply:
        // Source times destination: 0.5 over 0.5 gives 0.25.
        Gl(cGLFrame::kBlendFunc, {GL_DST_COLOR, GL_ZERO});
        break;
    case kBlendAdditiveAlpha:
        Gl(cGLFrame::kBlendFunc, {GL_SRC_ALPHA, GL_ONE});
        break;
    case kBlendSquare:
        // Each colour is multiplied by itself and the two are added: 0.5 over 0.5 gives 0.25 +
        // 0.25 = 0.5.
        Gl(cGLFrame::kBlendFunc, {GL_SRC_COLOR, GL_DST_COLOR});
        break;
    case kBlendCrossMultiply:
        // Adds the product of both colours twice: a source of 0.5 leaves the destination as it
        // was, and brighter sources lighten it.
        Gl(cGLFrame::kBlendFunc, {GL_DST_COLOR, GL_SRC_COLOR});
        break;
    // kBlendOff lands here; with blending disabled the function has no effect and needs no call.
    default:
        break;
    }
}

void cRendererGL11::SelectMatrixMode(uint32_t mode)
{
    // Skips a repeated mode. A glMatrixMode call made elsewhere would leave this cache stale and
    // send later matrices to the wrong stack.
    if (mMatrixMode == mode)
        return;
    mMatrixMode = mode;
    Gl(cGLFrame::kMatrixMode, {mode});
}

void cRendererGL11::SetProjectionMatrix(const cMatrix44& matrix)
{
    // The stored projection already includes the screen's rotation; it is not the matrix that was
    // passed in.
    cMatrix44::MultiplyRotation(projection, matrix, screen.rotation);
    SelectMatrixMode(GL_PROJECTION);
    LoadMatrix(projection);
}

void cRendererGL11::SetModelMatrix(const cMatrix44& matrix)
{
    // OpenGL 1.1 has a single matrix for model and view, so a change to either is combined with
    // the top of the other's stack and loaded as a whole. SetViewMatrix does the same from the
    // other side.
    mModelView = Multiply(viewStack.Top(), matrix);
    SelectMatrixMode(GL_MODELVIEW);
    LoadMatrix(mModelView);
}

void cRendererGL11::SetViewMatrix(const cMatrix44& matrix)
{
    mModelView = Multiply(matrix, modelStack.Top());
    SelectMatrixMode(GL_MODELVIEW);
    LoadMatrix(mModelView);
}

void cRendererGL11::LoadMatrix(const cMatrix44& matrix)
{
    // Both paths read 16 floats starting at Row0.X, so the matrix rows must lie in memory without
    // gaps.
    if (mRecording)
        mFrame.AddMatrix(&matrix.Row0.X);
    else
        glLoadMatrixf(&matrix.Row0.X);
}

void cRendererGL11::SetScissor(const cClipRect& rect)
{
    // The rectangle is sent on each call, while the flag below saves just the repeated enable.
    // Adding 0.5 rounds positive values to the nearest pixel.
    Gl(cGLFrame::kScissor,
       {uint32_t(GLint(rect.x * displayScale + 0.5f)), uint32_t(GLint(rect.y * displayScale + 0.5f)),
        uint32_t(GLsizei(rect.width * displayScale + 0.5f)), uint32_t(GLsizei(rect.height * displayScale + 0.5f))});
    if (!scissorEnabled)
    {
        GlSetEnabled(GL_SCISSOR_TEST, true);
        scissorEnabled = true;
    }
}

void cRendererGL11::DisableScissor()
{
    if (!scissorEnabled)
        return;
    GlSetEnabled(GL_SCISSOR_TEST, false);
    scissorEnabled = false;
}

void cRendererGL11::BindTexture(int unit, cTexture* texture, eSampling sampling)
{
    StoreTexture(texture);
    const cDeviceTexture* device = texture ? texture->GetDeviceTexture() : nullptr;
    // A texture that is missing or not uploaded turns texturing off, so the draw uses plain
    // colours instead of the texture bound before.
    const bool bound = device && device->IsUploaded();
    GlSetEnabled(GL_TEXTURE_2D, bound);
    if (bound)
        Gl(cGLFrame::kBindTexture, {static_cast<const cDeviceTextureGL*>(device)->GetName()});
    // Filters and wrapping belong to the bound texture object, so they have to be set after the
    // bind.
    SetTextureSampling(unit, sampling);
}

void cRendererGL11::SetTextureSampling(int, eSampling sampling)
{
    sampling0 = sampling;
    // The lowest four bits choose the filter, the next four the horizontal wrap and the next four
    // the vertical one: 0x112 means mipmapped linear filtering, repeated both ways.
    switch (sampling & 0xf)
    {
    case 0:
        Gl(cGLFrame::kTexParameter, {GL_TEXTURE_MAG_FILTER, GL_NEAREST});
        Gl(cGLFrame::kTexParameter, {GL_TEXTURE_MIN_FILTER, GL_NEAREST});
        break;
    case 1:
        Gl(cGLFrame::kTexParameter, {GL_TEXTURE_MAG_FILTER, GL_LINEAR});
        Gl(cGLFrame::kTexParameter, {GL_TEXTURE_MIN_FILTER, GL_LINEAR});
        break;
    case 2:
        Gl(cGLFrame::kTexParameter, {GL_TEXTURE_MAG_FILTER, GL_LINEAR});
        Gl(cGLFrame::kTexParameter, {GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR});
        break;
    default:
        break;
    }
    // Clamping stops at the edge texels: plain clamping would filter the
    // border colour into every sprite that touches the atlas edge.
    const int32_t wrapS = (sampling >> 4) & 0xf, wrapT = (sampling >> 8) & 0xf;
    // 0 clamps and 1 repeats; a higher value leaves the texture's wrapping as it is.
    if (wrapS <= 1)
        Gl(cGLFrame::kTexParameter, {GL_TEXTURE_WRAP_S, uint32_t(wrapS ? GL_REPEAT : GL_CLAMP_TO_EDGE)});
    if (wrapT <= 1)
        Gl(cGLFrame::kTexParameter, {GL_TEXTURE_WRAP_T, uint32_t(wrapT ? GL_REPEAT : GL_CLAMP_TO_EDGE)});
}

void cRendererGL11::ApplyVertexFormat(const cVertexFormat& format, const void* data, uint32_t constantColour)
{
    // OpenGL keeps the pointers and reads the memory at each draw, so the same address with new
    // contents needs no new call.
    if (&format == mVertexFormat && data == mVertexData)
        return;
    const bool formatChanged = &format != mVertexFormat;
    mVertexFormat = &format;
    mVertexData = data;

    const auto* base = static_cast<const uint8_t*>(data);
    for (uint32_t i = 0; i < format.elementCount; ++i)
    {
        const cVertexElement& element = format.elements[i];
        // The second byte holds the number of components and the lowest their type: 0x0302 is
        // three floats.
        const GLint count = GLint((element.components >> 8) & 0xff);
        const uint32_t typeIndex = element.components & 0xff;
        const GLenum type = typeIndex <= kVertexComponentFloat ? kComponentTypes[typeIndex] : GL_FLOAT;
        const void* pointer = base + element.offset;
        const GLsizei stride = GLsizei(format.stride);
        if (element.usage == kVertexUsagePosition)
            glVertexPointer(count, type, stride, pointer);
        else if (element.usage == kVertexUsageColour)
            glColorPointer(count, type, stride, pointer);
        else if (element.usage == kVertexUsageTexCoord)
            glTexCoordPointer(count, type, stride, pointer);
    }

    // Which arrays are enabled depends on the layout alone, so draws that share a layout just move
    // the pointers.
    if (formatChanged)
    {
        EnableClientState(GL_VERTEX_ARRAY, HasUsage(format, kVertexUsagePosition));
        const bool hasColours = HasUsage(format, kVertexUsageColour);
        EnableClientState(GL_COLOR_ARRAY, hasColours);
        // A colour array leaves the current colour undefined; layouts without
        // colours draw with the cached constant colour again.
        if (!hasColours)
            glColor4ub(GLubyte(constantColour), GLubyte(constantColour >> 8), GLubyte(constantColour >> 16),
                       GLubyte(constantColour >> 24));
        EnableClientState(GL_TEXTURE_COORD_ARRAY, HasUsage(format, kVertexUsageTexCoord));
    }
}

bool cRendererGL11::HasExtension(const char* name) const
{
    return ListContainsWord(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}
