/*
 * Keeps the device-independent half of the renderer: cached state, matrix and clip stacks, and
 * screen orientation, while the virtual operations do the device work. ResetState seeds the stacks
 * and caches, and SetScreenSize and SetOrientation then derive the oriented size and the rotated
 * projection. Clip rectangles pass through that projection and the viewport to become window
 * scissors. The IfDifferent methods compare with the caches first, so they rely on each operation
 * recording what it set.
 */
#include "render/Renderer.h"

#include "base/FastMath.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>

cRenderer* gRenderer = nullptr;

namespace
{
cMatrix44 Identity44()
{
    cMatrix44 m = {};
    m.Row0.X = m.Row1.Y = m.Row2.Z = m.Row3.W = 1.0f;
    return m;
}

// Gives 0 for a zero divisor, as with the aspect ratios while the screen size is still 0 by 0.
float SafeRatio(float a, float b) { return b != 0.0f ? a / b : 0.0f; }
} // namespace

// Touches plain members only: the device operations are pure virtual and cannot be called during
// base construction, so the stacks stay empty until ResetState.
cRenderer::cRenderer()
{
    projection = Identity44();
    screen.rotation.SetIdentity();
}

cRenderer::~cRenderer() { StoreTexture(nullptr); }

void cRenderer::OnScreenSizeChanged(float, float) {}

void cRenderer::StoreTexture(cTexture* texture)
{
    if (texture0 == texture)
        return;
    // The new reference is taken before the old one is dropped, and the member is already updated
    // when the release runs.
    if (texture)
        AddTextureReference(texture);
    cTexture* old = texture0;
    texture0 = texture;
    if (old)
        ReleaseTextureReference(old);
}

// Pushes onto the matrix stacks without emptying them, and calls the setters directly so the
// device is written whatever the caches hold.
void cRenderer::ResetState()
{
    displayScale = 1.0f;

    const cMatrix44 identity = Identity44();
    modelStack.Push(identity);
    viewStack.Push(identity);
    projectionStack.Push(identity);
    projection = identity;
    std::fill(viewport, viewport + 4, 0.0f);

    SetCullMode(kCullNone);
    SetBlendMode(kBlendOff);
    // The cache is first given the opposite value, so a DisableScissor that compares with it still
    // acts. The colour, clear colour and clear depth below are primed with differing values for
    // the same reason.
    scissorEnabled = true;
    DisableScissor();
    SetDepthFunc(kDepthGreaterEqual);
    colour = 0xff000000u;
    SetColour(0xffffffffu);
    clearColour = 0xffffffffu;
    SetClearColour(0xff000000u);
    clearDepth = -1.0f;
    SetClearDepth(0.0f);

    BindTexture(0, nullptr, kSamplingLinear);

    // Orientation starts as kOrientationNone, so the first reset passes through here and fills in
    // the oriented size.
    if (screen.orientation != kOrientationUpright)
    {
        screen.orientation = kOrientationUpright;
        screen.angle = 0.0f;
        screen.orientedWidth = screen.width;
        screen.orientedHeight = screen.height;
        screen.rotation.SetRotationZ(0.0f);
        screen.aspect = SafeRatio(screen.orientedHeight, screen.orientedWidth);
        screen.inverseAspect = SafeRatio(screen.orientedWidth, screen.orientedHeight);
        cMatrix44::MultiplyRotation(projection, projectionStack.Top(), screen.rotation);
    }
}

void cRenderer::SetScreenSize(float width, float height)
{
    if (width == screen.width && height == screen.height)
        return;
    screen.width = width;
    screen.height = height;
    // Forced because the orientation is unchanged while the sizes derived from it are not.
    SetOrientation(screen.angle, screen.orientation, true);
    OnScreenSizeChanged(width, height);
    // Adding 0.5 before truncation rounds to the nearest pixel: 767.6 becomes 768.
    SetViewport(0, 0, uint32_t(width + 0.5f), uint32_t(height + 0.5f));
}

// The angle argument counts only for kOrientationFree; the fixed orientations set their own.
// Without force, a new angle under an unchanged orientation is ignored.
void cRenderer::SetOrientation(float angle, eOrientation orientation, bool force)
{
    if (orientation == screen.orientation && !force)
        return;
    screen.orientation = orientation;
    switch (orientation)
    {
    case kOrientationUpright:
    case kOrientationHalf:
        screen.angle = orientation == kOrientationUpright ? 0.0f : 2.0f * kHalfPi;
        screen.orientedWidth = screen.width;
        screen.orientedHeight = screen.height;
        break;
    // A quarter turn swaps the sides: 1024 by 768 becomes 768 by 1024, with an aspect of about
    // 1.33.
    case kOrientationQuarter:
    case kOrientationMinusQuarter:
        screen.angle = orientation == kOrientationQuarter ? kHalfPi : -kHalfPi;
        screen.orientedWidth = screen.height;
        screen.orientedHeight = screen.width;
        break;
    case kOrientationFree:
    {
        screen.angle = angle;
        // Measures the screen along the two turned axes. At angle 0 this gives about width and
        // height, at a quarter turn about height and width.
        const float w1 = FastCos(angle) * screen.width, h1 = FastSin(angle) * screen.height;
        const float w2 = FastCos(angle + kHalfPi) * screen.width, h2 = FastSin(angle + kHalfPi) * screen.height;
        screen.orientedWidth = std::sqrt(w1 * w1 + h1 * h1);
        screen.orientedHeight = std::sqrt(w2 * w2 + h2 * h2);
        break;
    }
    default:
        break;
    }
    screen.rotation.SetRotationZ(screen.angle);
    screen.aspect = SafeRatio(screen.orientedHeight, screen.orientedWidth);
    screen.inverseAspect = SafeRatio(screen.orientedWidth, screen.orientedHeight);
    // Starts from the unrotated stack top, so successive orientation changes do not accumulate.
    cMatrix44::MultiplyRotation(projection, projectionStack.Top(), screen.rotation);
}

// Pushes onto all three matrix stacks, so the caller has three pops to pair with it. A width or
// height of zero or less selects the oriented screen size.
void cRenderer::Push2DProjection(float width, float height)
{
    if (width <= 0.0f)
        width = screen.orientedWidth;
    if (height <= 0.0f)
        height = screen.orientedHeight;

    // Puts the origin at the top left with y downwards. For 800 by 600, x = 400 maps to 0, y = 0
    // to 1 and y = 600 to -1.
    cMatrix44 ortho = Identity44();
    ortho.Row0.X = 2.0f / width;
    ortho.Row1.Y = -2.0f / height;
    ortho.Row3.X = -1.0f;
    ortho.Row3.Y = 1.0f;
    PushProjectionMatrix(ortho);
    PushModelMatrix(Identity44());
    PushViewMatrix(Identity44());
}

// Applies only the view's translation, then cuts to bounds. With a view offset of 100, x from 10
// to 50 becomes 110 to 150, and bounds ending at 120 leave 110 to 120.
bool cRenderer::PushClipRect(const cRect& rect, const cRect& bounds)
{
    const cMatrix44& view = viewStack.Top();
    float x0 = rect.xMin + view.Row3.X, y0 = rect.yMin + view.Row3.Y;
    float x1 = rect.xMax + view.Row3.X, y1 = rect.yMax + view.Row3.Y;
    x0 = std::max(x0, bounds.xMin);
    x1 = std::min(x1, bounds.xMax);
    y0 = std::max(y0, bounds.yMin);
    y1 = std::min(y1, bounds.yMax);
    // A rectangle wholly outside the bounds collapses to zero size instead of a negative one.
    x1 = std::max(x1, x0);
    y1 = std::max(y1, y0);
    return PushWindowClipRect(x0, y0, x1, y1);
}

bool cRenderer::PushProjectedClipRect(const cRect& rect)
{
    return PushWindowClipRect(rect.xMin, rect.yMin, rect.xMax, rect.yMax);
}

bool cRenderer::PushWindowClipRect(float x0, float y0, float x1, float y1)
{
    const cMatrix44& p = projection;
    const float vx = viewport[0], vy = viewport[1], vw = viewport[2], vh = viewport[3];
    // Projected x and y run from -1 to 1 across the viewport.
    auto toWindowX = [&](float x, float y) {
        return vw * 0.5f * (x * p.Row0.X + y * p.Row1.X + p.Row3.X) + vx + vw * 0.5f;
    };
    auto toWindowY = [&](float x, float y) {
        return vh * 0.5f * (x * p.Row0.Y + y * p.Row1.Y + p.Row3.Y) + vy + vh * 0.5f;
    };

    // The projection can flip an axis, hence the swaps. With a 600-high viewport at 0 and the 2D
    // projection above, y = 0 and y = 150 land at 600 and 450.
    float sx0 = toWindowX(x0, y0), sy0 = toWindowY(x0, y0);
    float sx1 = toWindowX(x1, y1), sy1 = toWindowY(x1, y1);
    if (sx0 > sx1)
        std::swap(sx0, sx1);
    if (sy0 > sy1)
        std::swap(sy0, sy1);

    // Intersects with the enclosing clip, which is already in window pixels; disjoint rectangles
    // give an empty clip.
    if (clipStack.Count() > 0)
    {
        const cClipRect& top = clipStack.Top();
        sx0 = std::max(sx0, top.x);
        sx1 = std::min(sx1, top.x + top.width);
        sy0 = std::max(sy0, top.y);
        sy1 = std::min(sy1, top.y + top.height);
        sx1 = std::max(sx1, sx0);
        sy1 = std::max(sy1, sy0);
    }

    const cClipRect clip = {sx0, sy0, sx1 - sx0, sy1 - sy0};
    // A refused push returns before SetScissor, so the enclosing scissor stays in force.
    if (!clipStack.Push(clip))
        return false;
    SetScissor(clip);
    return true;
}

void cRenderer::PopClipRect()
{
    // False means the pop was absorbed or the stack was empty, so the current scissor is already
    // right.
    if (!clipStack.Pop())
        return;
    if (clipStack.Count() == 0)
        DisableScissor();
    else
        SetScissor(clipStack.Top());
}

void cRenderer::PushModelMatrix(const cMatrix44& matrix)
{
    // The matrix is loaded only if it was stored, keeping the device in step with the stack top.
    // The view and projection pushes do the same.
    if (modelStack.Push(matrix))
        SetModelMatrix(matrix);
}

void cRenderer::PopModelMatrix()
{
    // Popping the last entry loads nothing, since Top() on an empty stack would return the
    // leftover first slot.
    if (modelStack.Pop() && modelStack.Count() > 0)
        SetModelMatrix(modelStack.Top());
}

void cRenderer::PushViewMatrix(const cMatrix44& matrix)
{
    if (viewStack.Push(matrix))
        SetViewMatrix(matrix);
}

void cRenderer::PopViewMatrix()
{
    if (viewStack.Pop() && viewStack.Count() > 0)
        SetViewMatrix(viewStack.Top());
}

void cRenderer::PushProjectionMatrix(const cMatrix44& matrix)
{
    if (projectionStack.Push(matrix))
        SetProjectionMatrix(matrix);
}

void cRenderer::PopProjectionMatrix()
{
    if (projectionStack.Pop() && projectionStack.Count() > 0)
        SetProjectionMatrix(projectionStack.Top());
}

void cRenderer::SetClearDepthIfDifferent(float depth)
{
    if (depth != clearDepth)
        SetClearDepth(depth);
}

void cRenderer::SetClearColourIfDifferent(uint32_t value)
{
    if (value != clearColour)
        SetClearColour(value);
}

// Returns the earlier mode so a caller can restore it by passing it back; the cull mode and colour
// versions work alike.
eBlendMode cRenderer::SetBlendModeIfDifferent(eBlendMode mode)
{
    const eBlendMode previous = blendMode;
    if (mode != previous)
        SetBlendMode(mode);
    return previous;
}

eCullMode cRenderer::SetCullModeIfDifferent(eCullMode mode)
{
    const eCullMode previous = cullMode;
    if (mode != previous)
        SetCullMode(mode);
    return previous;
}

uint32_t cRenderer::SetColourIfDifferent(uint32_t value)
{
    const uint32_t previous = colour;
    if (value != previous)
        SetColour(value);
    return previous;
}

// Compares both texture and sampling, as either one needs a new bind; force binds even when both
// match.
void cRenderer::BindTextureIfDifferent(cTexture* texture, eSampling sampling, bool force)
{
    if (force || texture != texture0 || sampling != sampling0)
        BindTexture(0, texture, sampling);
}

void cRenderer::SetTextureSamplingIfDifferent(eSampling sampling)
{
    if (sampling != sampling0)
        SetTextureSampling(0, sampling);
}
