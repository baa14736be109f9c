#pragma once

#include <cstdint>

#include "render/Renderer.h"
#include "render/opengl11/RendererGL11.h"

// The program's OpenGL 1.1 renderer with its draws and clears let through
// or left out; every other call (state, matrices, textures) reaches OpenGL
// as ever, and so the frames are made, batched and, in the program's frame
// loop, recorded and compared just the same. A test that reads no pixel
// leaves the draws out: on the software renderer the tests run on,
// rasterizing frames that nobody looked at was most of the processor time
// of the tests that run the program or draw its pages (nine tenths of a
// start), and once the draws were left out, clearing every frame's three
// buffers was a third of an in-process start's under the sanitizers. A
// frame is what the renderer draws from a clear of its colours on: reading
// one of which a draw or the clear was left out fails (ReadFramePixels),
// whether the draws are let through by then or not, so a test that reads
// a frame it did not draw finds out, and one that draws the frame it reads
// may leave the draws out again before it reads.
class cTestRenderer final : public cRendererGL11
{
public:
    explicit cTestRenderer(bool drawing) : mDrawing(drawing) {}

    void Clear(uint32_t flags) override
    {
        if (flags & kClearColour)
            mFrameLacksDraws = false;
        if (LetThrough())
            cRendererGL11::Clear(flags);
    }
    void DrawArrays(ePrimitive primitive, const cVertexFormat& format, const void* vertices,
                    uint32_t vertexCount) override
    {
        if (LetThrough())
            cRendererGL11::DrawArrays(primitive, format, vertices, vertexCount);
    }
    void DrawIndexed(ePrimitive primitive, const cVertexFormat& format, const void* vertices, uint32_t vertexCount,
                     const uint16_t* indices, uint32_t indexCount) override
    {
        if (LetThrough())
            cRendererGL11::DrawIndexed(primitive, format, vertices, vertexCount, indices, indexCount);
    }

    // From the next draw on.
    void SetDrawing(bool drawing) { mDrawing = drawing; }
    // The same for the current renderer, where it is one of these.
    static void SetCurrentDrawing(bool drawing)
    {
        if (auto* renderer = dynamic_cast<cTestRenderer*>(gRenderer))
            renderer->mDrawing = drawing;
    }
    // Whether the current renderer is one of these that left out a draw of
    // the frame it holds.
    static bool FrameLacksDraws()
    {
        const auto* renderer = dynamic_cast<const cTestRenderer*>(gRenderer);
        return renderer && renderer->mFrameLacksDraws;
    }

private:
    bool LetThrough()
    {
        mFrameLacksDraws = mFrameLacksDraws || !mDrawing;
        return mDrawing;
    }

    bool mDrawing;
    bool mFrameLacksDraws = false;
};
