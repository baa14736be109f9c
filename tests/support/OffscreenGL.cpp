#include "support/OffscreenGL.h"

#include "render/Renderer.h"
#include "render/opengl11/RendererGL11.h"

#include "BuildPaths.h"
#include "PngWriter.h"
#include "PvrWriter.h"
#include "support/RecordingRenderer.h"
#include "support/TestRenderer.h"

#include <SDL.h>
#include <GL/gl.h>
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <sys/stat.h>

std::string TestOutputFolder()
{
    const std::string folder = BuildFile("test-output");
    // Makes the last level only, so the build folder must exist. Once the folder is there, the
    // call fails without effect.
    mkdir(folder.c_str(), 0755);
    return folder;
}

namespace
{
constexpr int kSurfaceSize = 1024;

// One window and context for the whole test program: graphics drivers keep
// allocations per context that they never give back, so contexts are not made
// and destroyed test by test. Each test draws into the bottom-left corner.
struct cSharedContext
{
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string error;

    cSharedContext()
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            error = SDL_GetError();
            return;
        }
        // SDL uses these attributes when it creates the window and context, so they must be set
        // before both. The compatibility profile keeps the fixed-function calls of OpenGL 1.1.
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        window = SDL_CreateWindow("test", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kSurfaceSize, kSurfaceSize,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window)
            context = SDL_GL_CreateContext(window);
        // Covers a failed window as well as a failed context, as context is null in both cases.
        if (!context)
            error = SDL_GetError();
    }
};

cSharedContext& SharedContext()
{
    // Built on first use and never deleted. A failure is kept too: later tests get the same error
    // without another try.
    static cSharedContext* shared = new cSharedContext();
    return *shared;
}
} // namespace

cOffscreenGL::cOffscreenGL(int width, int height) : mWidth(width), mHeight(height)
{
    // Must come first: IsReady looks at mError, and the real renderer needs a current context.
    mError = MakeContextCurrent();
    mRenderer = IsReady() ? static_cast<cRenderer*>(new cTestRenderer(true)) : new cRecordingRenderer();
    gRenderer = mRenderer;
    mRenderer->SetScreenSize(float(width), float(height));
    if (!IsReady())
        return;
    // The surface outlives the test before: start on a cleared one (in the
    // clear values the new renderer set), so no depth left there hides
    // what this test draws.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Empty, or why the shared context cannot draw this frame.
std::string cOffscreenGL::MakeContextCurrent() const
{
    const cSharedContext& shared = SharedContext();
    if (!shared.context)
        return "no offscreen window: " + shared.error;
    if (mWidth > kSurfaceSize || mHeight > kSurfaceSize)
        return "frame larger than the test surface";
    if (SDL_GL_MakeCurrent(shared.window, shared.context) != 0)
        return std::string("the offscreen window cannot be drawn in: ") + SDL_GetError();
    return {};
}

cOffscreenGL::~cOffscreenGL()
{
    // Another renderer may have been installed since; that one is left in place.
    if (gRenderer == mRenderer)
        gRenderer = nullptr;
    delete mRenderer;
}

void cOffscreenGL::SetDrawing(bool drawing)
{
    if (auto* renderer = dynamic_cast<cTestRenderer*>(mRenderer))
        renderer->SetDrawing(drawing);
}

std::vector<uint8_t> cOffscreenGL::ReadPixels() const
{
    // The blank frame has the full size, so PixelAt can index it like a real one.
    return IsReady() ? ReadFramePixels(mWidth, mHeight) : std::vector<uint8_t>(size_t(mWidth) * mHeight * 4);
}

uint32_t cOffscreenGL::PixelAt(const std::vector<uint8_t>& frame, int x, int y) const
{
    // Rows follow each other without gaps: at width 100, pixel (3, 2) starts at byte (2 * 100 + 3)
    // * 4 = 812. The position is not checked and must lie inside the frame.
    const uint8_t* p = frame.data() + (size_t(y) * mWidth + x) * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string cOffscreenGL::SaveFrame(const std::string& name) const { return SavePixels(name, ReadPixels()); }

std::string cOffscreenGL::SavePixels(const std::string& name, const std::vector<uint8_t>& frame) const
{
    return SaveFramePixels(name, mWidth, mHeight, frame);
}

std::vector<uint8_t> ReadFramePixels(int width, int height)
{
    if (cTestRenderer::FrameLacksDraws())
        throw std::logic_error("a frame with draws left out was read: the test must draw the frames it reads");
    std::vector<uint8_t> bottomUp(size_t(width) * height * 4);
    // Rows without padding, as the buffer's size and rowBytes assume.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t rowBytes = size_t(width) * 4;
    // OpenGL returns the bottom row first. With height 3, row 0 of the result is row 2 of what was
    // read.
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.data() + size_t(height - 1 - y) * rowBytes, rowBytes, topDown.data() + y * rowBytes);
    return topDown;
}

std::string SaveFramePixels(const std::string& name, int width, int height, const std::vector<uint8_t>& frame)
{
    // TestOutputFolder creates the folder before the file is written into it.
    const std::string path = TestOutputFolder() + "/" + name + ".png";
    WriteBinaryFile(path, EncodePng(uint32_t(width), uint32_t(height), frame));
    return path;
}

void cOffscreenGL::Finish() const
{
    if (IsReady())
        glFinish();
}
