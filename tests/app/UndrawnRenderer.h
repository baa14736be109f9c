#pragma once

#include "app/ProgramRenderer.h"
#include "platform/PlatformMain.h"
#include "render/Renderer.h"
#include "render/opengl11/RendererGL11.h"

// The program's renderer for a run whose window no test reads: each frame is
// made as ever, its widgets drawn into the draw list, batched, recorded and
// compared with the last, and its state calls reach OpenGL, but its draws do
// not. On the software renderer the tests run on, rasterizing the frames of
// a start (the cover's fade, an alert's zoom, each a few full-window layers)
// was nine tenths of the start's processor time, for pixels nobody looked at.
class cUndrawnRenderer final : public cRendererGL11
{
public:
    void DrawArrays(ePrimitive, const cVertexFormat&, const void*, uint32_t) override {}
    void DrawIndexed(ePrimitive, const cVertexFormat&, const void*, uint32_t, const uint16_t*, uint32_t) override {}

    // The program's hooks, making this renderer in place of its own.
    static const cRendererHooks& Hooks()
    {
        static const cRendererHooks hooks = {&Create, GetProgramRendererHooks().destroy,
                                             GetProgramRendererHooks().beginFrame, GetProgramRendererHooks().endFrame};
        return hooks;
    }

private:
    static bool Create()
    {
        gRenderer = new cUndrawnRenderer();
        return gRenderer->ready;
    }
};
