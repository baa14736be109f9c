/*
 * Draws real frames through OpenGL in a hidden window and checks the pixels read back. Textures
 * are built as PVR files in memory, decoded and uploaded, so the first test covers the path from
 * file bytes to screen colour, with sampling, blending and clipping. The second test covers when a
 * frame may be read at all. Colours are written 0xAABBGGRR, and positions are window pixels with y
 * growing downwards.
 */
#include "support/OffscreenGL.h"

#include "render/DeviceTexture.h"
#include "render/PVRImage.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/VertexLayouts.h"

#include "PvrWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace
{
using cVertex = cVertexXYZColourTex1;

void DrawQuad(cRenderer& renderer, float x0, float y0, float x1, float y1, uint32_t colour)
{
    const cVertex vertices[4] = {
        {x0, y0, 0.05f, colour, 0, 0},
        {x1, y0, 0.05f, colour, 1, 0},
        {x0, y1, 0.05f, colour, 0, 1},
        {x1, y1, 0.05f, colour, 1, 1},
    };
    // Both triangles share the diagonal from the top-right to the bottom-left vertex and together
    // cover the rect once, so a blended quad is not blended twice along it.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    renderer.DrawIndexed(kPrimitiveTriangles, cVertex::kFormat, vertices, 4, indices, 6);
}

// Returns null when the bytes do not decode. Otherwise the caller holds a reference, to be given
// back with ReleaseTextureReference.
cTexture* MakeTexture(cRenderer& renderer, const char* name, ePvrType type, uint32_t width, uint32_t height,
                      const std::vector<uint8_t>& pixels, uint32_t flags)
{
    const std::vector<uint8_t> file = BuildPvrFile(type, width, height, pixels);
    // The decoder takes ownership of its buffer, which a vector cannot hand over, hence the copy.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[file.size()]);
    std::memcpy(bytes.get(), file.data(), file.size());
    const auto image = DecodePVRImage(std::move(bytes), file.size(), flags);
    return image ? new cTexture(name, renderer.CreateDeviceTexture(*image)) : nullptr;
}

// Channels may differ by a step or two after blending and filtering.
void ExpectColour(uint32_t actual, uint32_t expected, const char* where)
{
    // Stops before bit 24: alpha is not compared.
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int a = int((actual >> shift) & 0xff), e = int((expected >> shift) & 0xff);
        EXPECT_NEAR(a, e, 2) << where << std::hex << ": got 0x" << actual << ", expected 0x" << expected;
    }
}
} // namespace

TEST(OffscreenFrame, DrawnThroughOpenGLShowsTheExpectedColours)
{
    cOffscreenGL gl(200, 150);
    ASSERT_TRUE(gl.IsReady()) << gl.Error();
    cRenderer& renderer = gl.Renderer();

    // A 2 x 2 colour texture drawn with nearest sampling, and an alpha texture.
    cTexture* quadrants = MakeTexture(renderer, "Test/Quadrants.pvr", ePvrType::RGBA8888, 2, 2,
                                      {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}, 0);
    // The single texel of 128 becomes alpha, about half, and leaves the colour to the vertices.
    cTexture* mask =
        MakeTexture(renderer, "Test/Mask.pvr", ePvrType::Intensity8, 1, 1, {128}, kTextureIntensityAsAlpha);
    ASSERT_NE(quadrants, nullptr);
    ASSERT_NE(mask, nullptr);
    ASSERT_TRUE(quadrants->GetDeviceTexture()->IsUploaded());

    renderer.SetClearColour(0xff402010);
    renderer.Clear(kClearColour | kClearDepth);
    renderer.Push2DProjection(-1, -1);

    renderer.SetBlendMode(kBlendOff);
    renderer.BindTexture(0, nullptr, kSamplingLinear);
    DrawQuad(renderer, 10, 10, 60, 60, 0xff0000ff); // red, untextured

    // Nearest sampling keeps the four texels as solid 40 x 40 blocks in the 80 x 80 quad, so the
    // samples taken at their centres are exact.
    renderer.BindTexture(0, quadrants, kSamplingNearest);
    DrawQuad(renderer, 100, 10, 180, 90, 0xffffffff);

    renderer.SetBlendMode(kBlendAlpha);
    renderer.BindTexture(0, mask, kSamplingLinear);
    DrawQuad(renderer, 10, 70, 60, 90, 0xff00ffff); // yellow at half alpha over the clear colour

    renderer.BindTexture(0, nullptr, kSamplingLinear);
    ASSERT_TRUE(renderer.PushClipRect({0, 100, 100, 150}, {0, 0, 200, 150}));
    DrawQuad(renderer, 0, 0, 200, 150, 0xff00ff00); // green, clipped to the bottom-left corner
    // The clip has to be undone before anything else is drawn to the whole window.
    renderer.PopClipRect();

    const std::vector<uint8_t> frame = gl.ReadPixels();
    gl.SaveFrame("offscreen-frame");

    ExpectColour(gl.PixelAt(frame, 35, 35), 0xff0000ff, "untextured quad");
    ExpectColour(gl.PixelAt(frame, 120, 30), 0xff0000ff, "texture top-left");
    ExpectColour(gl.PixelAt(frame, 160, 30), 0xff00ff00, "texture top-right");
    ExpectColour(gl.PixelAt(frame, 120, 70), 0xffff0000, "texture bottom-left");
    ExpectColour(gl.PixelAt(frame, 160, 70), 0xffffffff, "texture bottom-right");
    // With alpha 128 / 255 over the clear colour, red is 255 * 0.502 + 16 * 0.498 = 136 (0x88),
    // green 128 + 16 = 144 (0x90), and blue 64 * 0.498 = 32 (0x20).
    ExpectColour(gl.PixelAt(frame, 35, 80), 0xff209088, "alpha-blended quad");
    // Linear filtering near the edge reaches beyond the only texel; the result must still be that
    // texel, with no fading towards the border.
    ExpectColour(gl.PixelAt(frame, 11, 71), 0xff209088, "alpha-blended quad at its edge");
    ExpectColour(gl.PixelAt(frame, 50, 125), 0xff00ff00, "inside the clip");
    ExpectColour(gl.PixelAt(frame, 150, 125), 0xff402010, "outside the clip");
    ExpectColour(gl.PixelAt(frame, 190, 5), 0xff402010, "background");

    // Setting up the 2D projection is balanced by popping all three matrix stacks.
    renderer.PopViewMatrix();
    renderer.PopModelMatrix();
    renderer.PopProjectionMatrix();
    ReleaseTextureReference(quadrants);
    ReleaseTextureReference(mask);
}

// Reading a frame asks whether that frame was drawn, not whether draws are
// let through now: a frame drawn whole reads whatever the draws are set to
// after it; one with a draw left out fails however they are set by the
// read, until a clear begins a frame drawn whole.
TEST(OffscreenFrame, AFrameReadsOnlyWhereItWasDrawnWhole)
{
    struct cCase
    {
        const char* name;
        // Describes the first frame; the last row then draws a second one.
        bool drawnWhole;
        bool drawingAtTheRead;
        bool clearedAndDrawnAgain;
        bool reads;
    };
    const cCase cases[] = {
        {"drawn whole", true, true, false, true},
        {"drawn whole, the draws left out after it", true, false, false, true},
        {"a draw left out", false, false, false, false},
        {"a draw left out, the draws let through after it", false, true, false, false},
        {"a draw left out, then a frame drawn whole", false, true, true, true},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row gets its own window and context, so a frame left incomplete by one row cannot
        // affect the next.
        cOffscreenGL gl(64, 48);
        ASSERT_TRUE(gl.IsReady()) << gl.Error();
        cRenderer& renderer = gl.Renderer();
        renderer.Push2DProjection(-1, -1);
        renderer.BindTexture(0, nullptr, kSamplingLinear);
        // The clear comes first because it is what begins a new frame; the draws after it decide
        // whether that frame is whole.
        const auto frame = [&] {
            renderer.Clear(kClearColour | kClearDepth);
            DrawQuad(renderer, 4, 4, 20, 20, 0xff0000ff);
            DrawQuad(renderer, 30, 4, 50, 20, 0xff00ff00);
        };
        gl.SetDrawing(c.drawnWhole);
        frame();
        // Set before the optional second frame, so in the last row that frame is drawn with the
        // draws let through.
        gl.SetDrawing(c.drawingAtTheRead);
        if (c.clearedAndDrawnAgain)
            frame();
        bool read = true;
        try
        {
            // Throws std::logic_error for a frame with a draw left out. The colour check inside
            // the try makes sure that a successful read also returns the drawn content.
            const std::vector<uint8_t> pixels = gl.ReadPixels();
            ExpectColour(gl.PixelAt(pixels, 10, 10), 0xff0000ff, "the first quad");
        }
        catch (const std::logic_error&)
        {
            read = false;
        }
        EXPECT_EQ(read, c.reads);
        renderer.PopViewMatrix();
        renderer.PopModelMatrix();
        renderer.PopProjectionMatrix();
    }
}
