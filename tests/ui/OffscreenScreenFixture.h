#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/Clock.h"
#include "platform/DisplayMetrics.h"
#include "platform/FrameTiming.h"
#include "platform/MouseTouchTranslator.h"
#include "render/AtlasProfiles.h"
#include "render/DrawList.h"
#include "render/Material.h"
#include "render/RenderStartup.h"
#include "render/Renderer.h"
#include "support/ControlOverlaps.h"
#include "support/LegibilityProbe.h"
#include "support/OffscreenGL.h"
#include "support/ResMount.h"
#include "ui/InputManager.h"
#include "ui/UIMetrics.h"
#include "ui/WidgetManager.h"
#include "ui/WidgetModalContainer.h"

// The toolkit as the desktop program starts it, drawing through the real
// OpenGL renderer offscreen with the generated atlases and font, for tests
// that look at a whole screen.
class OffscreenScreenFixture : public ::testing::Test
{
protected:
    // Called from the test's SetUp with the screen's size. Where no window
    // can be had the test fails with the reason, and the screen is built on
    // the stand-in renderer: the rest of the set-up and the tear-down run as
    // ever without OpenGL, and a set-up that failed runs no test body.
    void StartScreen(int width, int height, int32_t deviceClass = kDeviceClassDesktop)
    {
        SetDisplayMetricsForClass(deviceClass);
        SetupUIMetrics();
        SetFrameTiming(60.0f);
        gl = std::make_unique<cOffscreenGL>(width, height);
        // A fatal failure that returns nowhere: the screen is still made.
        if (!gl->IsReady())
            GTEST_FAIL_AT(__FILE__, __LINE__) << gl->Error();
        mount = std::make_unique<cResMount>(GeneratedResourceFolder());
        SelectTextureProfiles(deviceClass);
        ASSERT_TRUE(CreateMaterials(deviceClass)) << "atlases missing in " << mount->Root();
        ASSERT_TRUE(CreateFonts());
        input = std::make_unique<cInputManager>();
        input->Init();
        manager = std::make_unique<cWidgetManager>();
        ASSERT_TRUE(manager->Init(&gl->Renderer()));
        cMaterial* texturedColour = gMaterialRegistry->Find("TexturedColour");
        manager->GetDrawList()->currentMaterial = texturedColour;
        manager->GetRoot()->SetMaterial(texturedColour);
    }
    void TearDown() override
    {
        manager.reset();
        input.reset();
        if (gl && gl->IsReady())
            gl->Renderer().BindTexture(0, nullptr, kSamplingLinear);
        DestroyMaterialsAndFonts();
        SelectTextureProfiles(kDeviceClassPhone);
        mount.reset();
        gl.reset();
        ResetDisplayMetrics();
        SetupUIMetrics();
    }

    void DrawFrame()
    {
        gl->Renderer().Clear(kClearColour | kClearDepth);
        manager->Draw();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            DrawFrame();
    }
    // A left click at the centre: down and up a frame apart, then two
    // frames, so what the click shows is drawn.
    void ClickCentre(const cRect& r)
    {
        const float x = (r.xMin + r.xMax) * 0.5f, y = (r.yMin + r.yMax) * 0.5f;
        cMouseTouchTranslator::OnMove(*input, x, y);
        cMouseTouchTranslator::OnButtonDown(*input, cMouseTouchTranslator::kLeft, false, x, y, GetSeconds());
        Frames(1);
        cMouseTouchTranslator::OnButtonUp(*input, cMouseTouchTranslator::kLeft, x, y);
        Frames(2);
    }

    // What a new user would trip over on the screen as it now draws: texts
    // under 4.5:1 against their ground or whose capitals draw under the
    // smallest legible height (disabled controls' texts are dimmed on
    // purpose), texts written over
    // texts, texts crossed by a line or a frame or cut at their panel's
    // edge, and sibling controls that overlap. Empty when there is none.
    std::string ScreenFaults()
    {
        cLegibilityProbe probe;
        ReadScreen(probe);
        const std::string overlaps = FindOverlappingControls(manager->GetRoot());
        const std::vector<cRect> disabled = FindDisabledControls(manager->GetRoot());
        return probe.Faults(4.5, cLegibilityProbe::kSmallestCapital, disabled) + probe.OverlappingTexts() +
               probe.CrossedTexts() + probe.CutTexts() + overlaps;
    }

    // The screen as it now draws, read as a user reads it, with only the
    // controls it draws marked drawn for the checks of ControlOverlaps.h.
    void ReadScreen(cLegibilityProbe& probe)
    {
        MarkControlsUndrawn(manager->GetRoot());
        DrawFrame();
        probe.Capture(
            gl->Width(), gl->Height(), [this] { DrawFrame(); }, [this] { return gl->ReadPixels(); });
    }

    std::unique_ptr<cOffscreenGL> gl;
    std::unique_ptr<cResMount> mount;
    std::unique_ptr<cInputManager> input;
    std::unique_ptr<cWidgetManager> manager;
};
