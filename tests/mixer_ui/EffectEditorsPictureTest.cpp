/*
 * Lays eight effect editors in a column on an offscreen screen, binds each to a fresh effect of
 * its own package, runs a synthetic block through the analyser and saves the drawn frame as a
 * picture. The test passes when the fixture reports no screen faults. The packages are registered
 * and the editor factory installed before an editor is made, and teardown takes the editors down
 * first and the packages after them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "audio/AudioBuffer.h"
#include "audio/WaveShaper.h"
#include "mixer/Effect.h"
#include "mixer/EffectRegistry.h"
#include "mixer/EffectUnits.h"
#include "mixer/ui/EffectEditors.h"
#include "mixer/ui/EffectUI.h"
#include "ui/OffscreenScreenFixture.h"

namespace
{
// Every editor, one under another (the analyser on a test signal), through the real renderer
// with the generated content.
class EffectEditorPictures : public OffscreenScreenFixture
{
protected:
    // The editors go before the effects because they are bound to them by plain pointer. The base
    // teardown comes last, since the loop still needs its manager.
    void TearDown() override
    {
        for (cEffectUI* editor : editors)
        {
            manager->GetRoot()->RemoveChild(editor);
            editor->Release();
        }
        editors.clear();
        effects.clear();
        SetEffectEditorFactory(nullptr);
        DeleteEffectPackages();
        FreeShapeTables();
        OffscreenScreenFixture::TearDown();
    }

    std::vector<cEffectUI*> editors;
    std::vector<std::unique_ptr<cEffect>> effects;
};
} // namespace

TEST_F(EffectEditorPictures, Gallery)
{
    BuildShapeTables();
    RegisterEffectPackages();
    RegisterHiddenEffectPackages();
    InstallEffectEditorFactory();
    const char* const units[] = {"QDL-5",   "EQ-3B",     "VELTRIX",        "9TH HARBOR",
                                 "Q-HALLS", "FILTER-1B", "TEST-RESAMPLER", "ANALYSER"};
    // Eight rows of 88 px give 704; the last editor starts at 2 + 7 x 88 = 618 and ends at 701.
    StartScreen(480, 8 * 88, kDeviceClassDesktop);
    float top = 2.0f;
    for (const char* unit : units)
    {
        cEffectPackage* package = gEffectRegistry->FindPackage(unit);
        cEffectUI* editor = package->CreateEditor();
        ASSERT_NE(editor, nullptr) << unit;
        effects.emplace_back(package->CreateEffect());
        effects.back()->SetEnabled(true);
        editor->SetAnchors(kAnchorsAbsoluteRect, 0.0f, top, 480.0f, 83.0f);
        manager->GetRoot()->AddChild(editor);
        editor->SetEffect(effects.back().get(), 0);
        editors.push_back(editor);
        top += 88.0f;
    }
    // The analyser hears two tones and a little noise.
    std::vector<float> block(2 * 4096);
    uint32_t seed = 1;
    for (size_t f = 0; f < 4096; ++f)
    {
        // Unsigned overflow wraps by definition, and the fixed seed repeats the same noise on
        // every run.
        seed = seed * 1664525u + 1013904223u;
        const float noise = float(int32_t(seed)) * (0.01f / 2147483648.0f);
        // At 44100 Hz these steps are tones of about 441 Hz and 3.5 kHz; the peak stays near 0.71,
        // below full scale.
        const float x = 0.5f * std::sin(0.0628f * float(f)) + 0.2f * std::sin(0.5f * float(f)) + noise;
        block[2 * f] = block[2 * f + 1] = x;
    }
    cAudioBuffer buffer;
    buffer.Describe(kAudioFormatFloat, 4096, 2, block.data());
    cAudioProcessInfo info;
    info.sampleRate = 44100.0f;
    info.secondsPerSample = 1.0f / 44100.0f;
    // The analyser must stay last in the unit list, because back() picks the effect that hears the
    // block.
    effects.back()->Process(info, buffer);
    for (int i = 0; i < 8; ++i)
        DrawFrame();
    std::printf("saved as %s\n", gl->SaveFrame("effect-editors").c_str());
    // Every switch, spinner and knob stands apart and every caption reads.
    EXPECT_EQ(ScreenFaults(), "");
}
