/*
 * Turns 2D shapes into vertices and indices in one shared batch and hands text to a second one. A
 * shape passes its state to the batch, reserves room, writes its vertices, then writes indices
 * shifted by the reserved base. Quads, gradients and fills meet in WriteQuad, and the patches in
 * DrawPatch. Calls that change a clip, a matrix or the depth function flush both batches first,
 * because gathered geometry is drawn under whatever state holds at its flush. The scoped helpers
 * at the end put such state back.
 */
#include "render/DrawList.h"

#include "render/AtlasSprite.h"
#include "render/Material.h"
#include "render/Renderer.h"
#include "render/TextBatch.h"
#include "render/Texture.h"
#include "render/VertexLayouts.h"

#include <cstdio>
#include <cstring>

namespace
{
// The constructor calls this once per material, so the registry must be filled before the draw
// list is made; without a registry the materials stay null.
cMaterial* FindMaterial(const char* name) { return gMaterialRegistry ? gMaterialRegistry->Find(name) : nullptr; }

// Margins and texture coordinates of the four edges of a patch along one axis.
struct cPatchAxis
{
    float position[4];
    float texture[4];
};

struct cPatchGrid
{
    cPatchAxis x, y;
};

// Margins come from where the inner sprite lies inside the outer one and keep their pixel size
// while the middle stretches. With s.x0 = 10 and width 30, and inner x0 = 18 and width 10, left is
// 8 and right is 40 - 28 = 12; a rect from 100 to 200 then gets the edges 100, 108, 188 and 200.
cPatchGrid MakePatchGrid(const cRect& rect, const cAtlasSprite& s, const cAtlasSprite* inner)
{
    float left, top, right, bottom, innerU0, innerV0, innerU1, innerV1;
    if (inner)
    {
        left = inner->x0 - s.x0;
        top = inner->y0 - s.y0;
        right = (s.x0 + s.width) - (inner->x0 + inner->width);
        bottom = (s.y0 + s.height) - (inner->y0 + inner->height);
        innerU0 = inner->u0;
        innerV0 = inner->v0;
        innerU1 = inner->u1;
        innerV1 = inner->v1;
    }
    else
    {
        // Only the middle texel row and column stretch.
        left = right = s.width * 0.5f;
        top = bottom = s.height * 0.5f;
        innerU0 = innerU1 = (s.u0 + s.u1) * 0.5f;
        innerV0 = innerV1 = (s.v0 + s.v1) * 0.5f;
    }
    return {{{rect.xMin, rect.xMin + left, rect.xMax - right, rect.xMax}, {s.u0, innerU0, innerU1, s.u1}},
            {{rect.yMin, rect.yMin + top, rect.yMax - bottom, rect.yMax}, {s.v0, innerV0, innerV1, s.v1}}};
}

// Three quads over eight vertices stored as one pair per edge; neighbouring quads share a pair,
// 2-3 and 4-5.
constexpr uint16_t kThreePatchIndices[18] = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7};

enum ePatchKind
{
    kPatchHorizontal,
    kPatchVertical,
    kPatchNine,
};
} // namespace

// Members initialise in declaration order, so the text batch receives this list before mBatch
// exists; its constructor must not draw through the pointer.
cDrawList::cDrawList(cRenderer* renderer)
    : mFill(FindMaterial("Fill"))
    , mUntextured(FindMaterial("Untextured"))
    , mUntexturedAlpha(FindMaterial("UntexturedAlpha"))
    , mTextBuffer(new char[kTextBufferSize])
    , mRenderer(renderer)
    , mTextBatch(new cTextBatch(this))
    , mBatch(renderer)
{
    mTextBuffer[0] = '\0';
    fontHandle.Select(10);
}

// Defined here because the header merely declares cTextBatch, and unique_ptr needs the complete
// type to delete it.
cDrawList::~cDrawList() = default;

// The batch learns of currentMaterial here, so a shape calls this before it reserves room.
// Assigning currentMaterial alone does not touch geometry gathered earlier.
void cDrawList::SetBatchState(ePrimitive primitive, const cVertexFormat& layout)
{
    mBatch.SetState(primitive, &layout, currentMaterial);
}

// The next call overwrites the reserved base and index pointer, so a shape writes its indices
// before anything else reserves.
void* cDrawList::Reserve(uint32_t vertexCount, uint32_t indexCount)
{
    return mBatch.Reserve(vertexCount, indexCount, mReservedBase, mReservedIndices);
}

void* cDrawList::ReserveVertices(uint32_t vertexCount) { return mBatch.ReserveVertices(vertexCount); }

// The vertices bring their own depth; the list's depth is not applied. Indices are shifted by the
// reserved base, so with a base of 40 the caller's index 2 becomes 42.
void cDrawList::AppendVertices(const cVertexXYZColourTex1* vertices, uint32_t vertexCount, const uint16_t* indices,
                               uint32_t indexCount)
{
    SetBatchState(kPrimitiveTriangles, cVertexXYZColourTex1::kFormat);
    void* room = Reserve(vertexCount, indexCount);
    if (!room)
        return;
    std::memcpy(room, vertices, size_t(vertexCount) * sizeof(cVertexXYZColourTex1));
    for (uint32_t i = 0; i < indexCount; ++i)
        mReservedIndices[i] = uint16_t(mReservedBase + indices[i]);
}

void cDrawList::FlushText() { mTextBatch->Flush(); }

void cDrawList::FlushAll()
{
    mBatch.Flush();
    mTextBatch->Flush();
}

cVertexXYZColourTex1* cDrawList::ReserveQuads(uint32_t vertexCount, uint32_t indexCount)
{
    SetBatchState(kPrimitiveTriangles, cVertexXYZColourTex1::kFormat);
    return static_cast<cVertexXYZColourTex1*>(Reserve(vertexCount, indexCount));
}

// Corners in the order top-left, top-right, bottom-left, bottom-right.
void cDrawList::WriteQuad(const float x[4], const float y[4], const cVector2 uv[4], const uint32_t colours[4])
{
    cVertexXYZColourTex1* v = ReserveQuads(4, 6);
    if (!v)
        return;
    for (int i = 0; i < 4; ++i)
        v[i] = {x[i], y[i], depth, colours[i], uv[i].X, uv[i].Y};
    // The triangles share the diagonal from top right to bottom left. They wind in opposite
    // directions, so both show only while faces are not culled.
    static constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 3, 1, 2};
    for (int i = 0; i < 6; ++i)
        mReservedIndices[i] = uint16_t(mReservedBase + kQuadIndices[i]);
}

// Orientation 0 draws the image upright. With -1 it turns a quarter counter-clockwise, its uv0
// corner landing at the rect's bottom left; any other value turns it clockwise, with that corner
// at the top right. The rect itself does not turn, so the caller passes it with the sides already
// exchanged.
void cDrawList::DrawQuad(const cRect& rect, const cVector2& uv0, const cVector2& uv1, uint32_t colour, int orientation)
{
    const float x[4] = {rect.xMin, rect.xMax, rect.xMin, rect.xMax};
    const float y[4] = {rect.yMin, rect.yMin, rect.yMax, rect.yMax};
    const uint32_t colours[4] = {colour, colour, colour, colour};
    if (orientation == 0)
    {
        const cVector2 uv[4] = {{uv0.X, uv0.Y}, {uv1.X, uv0.Y}, {uv0.X, uv1.Y}, {uv1.X, uv1.Y}};
        WriteQuad(x, y, uv, colours);
    }
    else if (orientation == -1)
    {
        const cVector2 uv[4] = {{uv1.X, uv0.Y}, {uv1.X, uv1.Y}, {uv0.X, uv0.Y}, {uv0.X, uv1.Y}};
        WriteQuad(x, y, uv, colours);
    }
    else
    {
        const cVector2 uv[4] = {{uv0.X, uv1.Y}, {uv0.X, uv0.Y}, {uv1.X, uv1.Y}, {uv1.X, uv0.Y}};
        WriteQuad(x, y, uv, colours);
    }
}

// Colours blend within each of WriteQuad's two triangles. The centre lies on their shared
// diagonal, so it is the mean of topRight and bottomLeft, and the other two corners do not affect
// it.
void cDrawList::DrawGradientQuad(const cRect& rect, const cVector2& uv0, const cVector2& uv1, uint32_t topLeft,
                                 uint32_t topRight, uint32_t bottomLeft, uint32_t bottomRight)
{
    const float x[4] = {rect.xMin, rect.xMax, rect.xMin, rect.xMax};
    const float y[4] = {rect.yMin, rect.yMin, rect.yMax, rect.yMax};
    const cVector2 uv[4] = {{uv0.X, uv0.Y}, {uv1.X, uv0.Y}, {uv0.X, uv1.Y}, {uv1.X, uv1.Y}};
    const uint32_t colours[4] = {topLeft, topRight, bottomLeft, bottomRight};
    WriteQuad(x, y, uv, colours);
}

void cDrawList::DrawFreeQuad(const float corners[8], const cVector2& uv0, const cVector2& uv1, uint32_t colour)
{
    const cVector2 uv[4] = {{uv0.X, uv0.Y}, {uv1.X, uv0.Y}, {uv0.X, uv1.Y}, {uv1.X, uv1.Y}};
    const uint32_t colours[4] = {colour, colour, colour, colour};
    WriteQuad(corners, corners + 4, uv, colours);
}

// Stays in the current material when its atlas has a solid sprite, which spares a batch change.
// Otherwise it switches to the fill material, unless that one or the untextured alpha one is
// already current, and takes the fill atlas's coordinates. The caller must assign the returned
// material back after drawing, even when it is null.
cMaterial* cDrawList::BeginSolidFill(cVector2& uv0, cVector2& uv1)
{
    cMaterial* previous = currentMaterial;
    const cTexture* texture = currentMaterial ? currentMaterial->GetTexture() : nullptr;
    const cAtlasSprite* solid = texture ? texture->GetSolidFillSprite() : nullptr;
    if (!solid)
    {
        if (currentMaterial != mFill && currentMaterial != mUntexturedAlpha)
            currentMaterial = mFill;
        const cTexture* fill = mFill ? mFill->GetTexture() : nullptr;
        solid = fill ? fill->GetSolidFillSprite() : nullptr;
    }
    if (solid)
    {
        uv0 = {solid->u0, solid->v0};
        uv1 = {solid->u1, solid->v1};
    }
    else
    {
        uv0 = uv1 = {0.0f, 0.0f};
    }
    return previous;
}

void cDrawList::FillRect(const cRect& rect, uint32_t colour)
{
    cVector2 uv0, uv1;
    cMaterial* previous = BeginSolidFill(uv0, uv1);
    DrawQuad(rect, uv0, uv1, colour, 0);
    currentMaterial = previous;
}

// Shared by the three patch calls. Without a sprite the whole rect is filled flat, whatever the
// kind and even when drawCentre is false.
void cDrawList::DrawPatch(const cRect& rect, const cAtlasSprite* sprite, const cAtlasSprite* inner, uint32_t colour,
                          int kind, bool drawCentre)
{
    if (!sprite)
    {
        FillRect(rect, colour);
        return;
    }
    const cPatchGrid grid = MakePatchGrid(rect, *sprite, inner);
    if (kind == kPatchNine)
    {
        // Four by four vertices make nine cells of six indices, 54 in all, or 48 without the
        // centre cell.
        cVertexXYZColourTex1* v = ReserveQuads(16, drawCentre ? 54 : 48);
        if (!v)
            return;
        // The two left columns row by row, then the two right columns.
        for (int half = 0; half < 2; ++half)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 2; ++c)
                {
                    const int column = half * 2 + c;
                    // Column 2 of row 1, for example, has half 1 and c 0, so it goes to vertex 8 +
                    // 2 + 0 = 10.
                    v[half * 8 + 2 * r + c] = {grid.x.position[column], grid.y.position[r], depth, colour,
                                               grid.x.texture[column],  grid.y.texture[r]};
                }
        uint16_t* out = mReservedIndices;
        const uint16_t base = uint16_t(mReservedBase);
        auto triangle = [&](int a, int b, int c) {
            *out++ = uint16_t(base + a);
            *out++ = uint16_t(base + b);
            *out++ = uint16_t(base + c);
        };
        for (int r = 0; r < 3; ++r)
        {
            triangle(2 * r, 2 * r + 1, 2 * r + 2);
            triangle(2 * r + 2, 2 * r + 1, 2 * r + 3);
        }
        // The middle cells join column 1 at 2r + 1 to column 2 at 8 + 2r, across the two halves.
        // Row 1 is the centre; skipping it must agree with the 48 indices reserved above, or
        // unwritten indices would be drawn.
        for (int r = 0; r < 3; ++r)
        {
            if (r == 1 && !drawCentre)
                continue;
            triangle(2 * r + 1, 8 + 2 * r, 2 * r + 3);
            triangle(2 * r + 3, 8 + 2 * r, 10 + 2 * r);
        }
        for (int r = 0; r < 3; ++r)
        {
            triangle(8 + 2 * r, 9 + 2 * r, 10 + 2 * r);
            triangle(10 + 2 * r, 9 + 2 * r, 11 + 2 * r);
        }
        return;
    }

    cVertexXYZColourTex1* v = ReserveQuads(8, 18);
    if (!v)
        return;
    // Margins apply along the patch's own axis; across it the sprite's full extent stretches over
    // the rect.
    for (int edge = 0; edge < 4; ++edge)
        for (int side = 0; side < 2; ++side)
        {
            if (kind == kPatchHorizontal)
                v[2 * edge + side] = {grid.x.position[edge], side ? rect.yMax : rect.yMin,  depth, colour,
                                      grid.x.texture[edge],  side ? sprite->v1 : sprite->v0};
            else
                v[2 * edge + side] = {side ? rect.xMax : rect.xMin,   grid.y.position[edge], depth, colour,
                                      side ? sprite->u1 : sprite->u0, grid.y.texture[edge]};
        }
    for (int i = 0; i < 18; ++i)
        mReservedIndices[i] = uint16_t(mReservedBase + kThreePatchIndices[i]);
}

void cDrawList::DrawThreePatchH(const cRect& rect, const cAtlasSprite* sprite, const cAtlasSprite* inner,
                                uint32_t colour)
{
    DrawPatch(rect, sprite, inner, colour, kPatchHorizontal, true);
}

void cDrawList::DrawThreePatchV(const cRect& rect, const cAtlasSprite* sprite, const cAtlasSprite* inner,
                                uint32_t colour)
{
    DrawPatch(rect, sprite, inner, colour, kPatchVertical, true);
}

void cDrawList::DrawNinePatch(const cRect& rect, const cAtlasSprite* sprite, const cAtlasSprite* inner, uint32_t colour,
                              bool drawCentre)
{
    DrawPatch(rect, sprite, inner, colour, kPatchNine, drawCentre);
}

// The text goes on as it is, without printf formatting, so a percent sign needs no escape. A size
// of 0 is not negative and is passed to CopyWithSize.
void cDrawList::DrawTextSized(float x, float y, uint32_t colour, uint32_t alignment, const char* text, float size)
{
    const cFontHandle handle = size < 0.0f ? fontHandle : cFontHandle::CopyWithSize(fontHandle, size);
    mTextBatch->DrawTextAligned(x, y, depth, handle, colour, alignment, text);
}

void cDrawList::DrawTextF(float x, float y, float size, uint32_t colour, uint32_t alignment, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    DrawTextV(x, y, size, colour, alignment, format, arguments);
    va_end(arguments);
}

// All formatted texts share one buffer, so the pointer handed to the text batch is good just until
// the next such call. A negative size has no special meaning here, unlike in DrawTextSized.
void cDrawList::DrawTextV(float x, float y, float size, uint32_t colour, uint32_t alignment, const char* format,
                          va_list arguments)
{
    if (!format)
        return;
    // A text longer than the buffer is cut, never written past it.
    std::vsnprintf(mTextBuffer.get(), kTextBufferSize - 1, format, arguments);
    if (mTextBuffer[0] == '\0')
        return;
    const cFontHandle handle = cFontHandle::CopyWithSize(fontHandle, size);
    mTextBatch->DrawTextAligned(x, y, depth, handle, colour, alignment, mTextBuffer.get());
}

// Pairs one to one with End. mInFrame is a flag, not a count, so a nested Begin would leave its
// matrices on the stacks.
void cDrawList::Begin()
{
    mRenderer->Push2DProjection(-1.0f, -1.0f);
    mInFrame = true;
}

void cDrawList::End()
{
    // Flushed before the pops, since the gathered geometry was laid out for the frame's matrices.
    // This also happens outside a frame.
    FlushAll();
    // Only what Begin pushed is popped: the stacks' base entries stay.
    if (!mInFrame)
        return;
    mRenderer->PopViewMatrix();
    mRenderer->PopModelMatrix();
    mRenderer->PopProjectionMatrix();
    mInFrame = false;
}

// The flush keeps shapes gathered so far out of the new clip; PopClipRect flushes so that those
// drawn inside still get it.
bool cDrawList::PushClipRect(const cRect& rect)
{
    FlushAll();
    return mRenderer->PushProjectedClipRect(rect);
}

void cDrawList::PopClipRect()
{
    FlushAll();
    mRenderer->PopClipRect();
}

void cDrawList::PushMatrix(const cMatrix44& matrix)
{
    FlushAll();
    mRenderer->PushViewMatrix(matrix);
}

// PushMatrix passes its matrix on as given; this combines it with the current top first, so nested
// transforms add up. The order of the factors matters.
void cDrawList::PushTransform(const cMatrix44& transform)
{
    cMatrix44 combined;
    cMatrix44::Multiply(combined, transform, mRenderer->viewStack.Top());
    PushMatrix(combined);
}

bool cDrawList::PushMovedClipRect(const cRect& rect, const cRect& bounds)
{
    FlushAll();
    return mRenderer->PushClipRect(rect, bounds);
}

void cDrawList::PopMatrix()
{
    FlushAll();
    mRenderer->PopViewMatrix();
}

// The flush puts earlier shapes and text on screen first and must come before Apply, which changes
// the material state. With a null material the state last applied stays in force; with null
// indices, indexCount is ignored.
void cDrawList::DrawDirect(ePrimitive primitive, const cVertexFormat& layout, const void* vertices,
                           uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount)
{
    FlushAll();
    if (currentMaterial)
        currentMaterial->Apply();
    if (indices)
        mRenderer->DrawIndexed(primitive, layout, vertices, vertexCount, indices, indexCount);
    else
        mRenderer->DrawArrays(primitive, layout, vertices, vertexCount);
}

// mHasSaved is kept apart from mSaved because the material to put back may itself be null.
cScopedMaterial::cScopedMaterial(cDrawList& list, cMaterial* material) : mList(list)
{
    if (!material)
        return;
    mSaved = list.currentMaterial;
    mHasSaved = true;
    list.currentMaterial = material;
}

cScopedMaterial::~cScopedMaterial()
{
    if (mHasSaved)
        mList.currentMaterial = mSaved;
}

cScopedClipRect::cScopedClipRect(cDrawList& list, const cRect& rect) : mList(list), mPushed(true)
{
    // A refused push still needs its pop: the renderer absorbs it.
    list.PushClipRect(rect);
}

// Clearing the flag lets an early Restore and the destructor both run while the clip is popped
// once.
void cScopedClipRect::Restore()
{
    if (!mPushed)
        return;
    mPushed = false;
    mList.PopClipRect();
}

// The function to put back is read here, so several Set calls still end at the one in force before
// the scope.
cScopedDepthFunc::cScopedDepthFunc(cDrawList& list) : mList(list), mSaved(list.GetRenderer()->depthFunc) {}

void cScopedDepthFunc::Set(eDepthFunc func)
{
    cRenderer& renderer = *mList.GetRenderer();
    // Setting the function already in force returns early, so it does not break up the batch.
    if (renderer.depthFunc == func)
        return;
    mList.FlushAll();
    renderer.SetDepthFunc(func);
}

cScopedDepthFunc::~cScopedDepthFunc()
{
    cRenderer& renderer = *mList.GetRenderer();
    if (renderer.depthFunc == mSaved)
        return;
    mList.FlushAll();
    // Checked again because submitting the batches may already have changed the function.
    if (renderer.depthFunc != mSaved)
        renderer.SetDepthFunc(mSaved);
}
