#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BuildPaths.h"
#include "PadEditorFixture.h"
#include "base/Zip.h"
#include "instruments/pads/ui/TriggerPadEditPopup.h"
#include "instruments/pads/ui/TriggerPadPages.h"
#include "instruments/pads/ui/TriggerPadPanelEdit.h"
#include "support/ControlOverlaps.h"
#include "support/LegibilityProbe.h"
#include "support/PixelColour.h"
#include "ui/OffscreenScreenFixture.h"

namespace
{
// The pad editor through the real renderer with the generated content and
// the "Default" kit from the installer's archive, as a user meets it.
class PadPictures : public OffscreenScreenFixture
{
protected:
    void Open(int32_t deviceClass, int width, int height)
    {
        folder = std::make_unique<cSampleFolder>();
        ASSERT_EQ(Zip::cZipExtractor().ExtractArchive(BuildFile("bin/Resource/Install.zip").c_str(),
                                                      folder->Documents().c_str(), false),
                  Zip::kResultOk);
        StartScreen(width, height, deviceClass);
        SetupUIMetrics();
        host.alert = new cWidgetAlert();
        host.progress = new cWidgetProgress();
        SetTriggerPadUIHost(&host);
        instrument = std::make_unique<cTriggerPadInstrument>(nullptr, true);
        instrument->SetName("VRX");
        editor = new cTriggerPadUI();
        editor->SetAnchors(kAnchorsAbsoluteRect, 0.0f, 30.0f, float(width), float(height) - 30.0f);
        manager->GetRoot()->AddChild(editor);
        editor->SetInstrument(instrument.get());
        Settle();
    }
    void TearDown() override
    {
        if (editor)
        {
            editor->SetInstrument(nullptr);
            manager->GetRoot()->RemoveChild(editor);
            editor->Release();
        }
        for (cWidget* widget : {static_cast<cWidget*>(host.alert), static_cast<cWidget*>(host.progress)})
            if (widget)
                widget->Release();
        SetTriggerPadUIHost(nullptr);
        instrument.reset();
        OffscreenScreenFixture::TearDown();
        folder.reset();
        SetDisplayMetricsForClass(kDeviceClassDesktop);
        SetupUIMetrics();
    }

    void Settle()
    {
        for (int i = 0; i < 4; ++i)
        {
            // What the audio thread would do: take the events, start the voices.
            for (int32_t bus = 0; bus < 3; ++bus)
            {
                PadTest::cStereoBlock block;
                instrument->GetPads()->Process(PadTest::MakeInfo(bus), block.buffer);
            }
            DrawFrame();
        }
    }
    void Show(int32_t page)
    {
        instrument->SetMainPage(page);
        editor->GetControlPanel()->ModifyFlags(kWidgetStateDirty, 0, false);
        Settle();
    }
    // Pads sounding, so their glow shows.
    void Hit(std::initializer_list<int32_t> scanCodes)
    {
        for (int32_t scanCode : scanCodes)
            input->OnKey(1, scanCode, 'A' + scanCode % 26);
        Settle();
    }
    std::string Save(const char* name) const
    {
        const std::string path = gl->SaveFrame(name);
        std::printf("saved as %s\n", path.c_str());
        return path;
    }

    // The pixel at a point of a rectangle given as fractions of its size.
    uint32_t PixelIn(const std::vector<uint8_t>& pixels, const cRect& r, float fx, float fy) const
    {
        return gl->PixelAt(pixels, int(r.xMin + fx * (r.xMax - r.xMin)), int(r.yMin + fy * (r.yMax - r.yMin)));
    }
    // The page's tab is lit blue, the others not.
    void ExpectTabLit(const std::vector<uint8_t>& pixels, int32_t page) const
    {
        cTriggerPadControlPanel* panel = editor->GetControlPanel();
        for (int32_t tab = 0; tab < cTriggerPadControlPanel::kPageCount; ++tab)
        {
            cWidgetButton* button = panel->GetTabButton(tab);
            if (!button->IsVisible())
                continue;
            const uint32_t face = PixelIn(pixels, button->GetRect(), 0.15f, 0.5f);
            EXPECT_EQ(Blueness(face) > 60, tab == page)
                << "tab " << tab << " on page " << page << ": " << std::hex << face;
        }
    }

    std::unique_ptr<cSampleFolder> folder;
    std::unique_ptr<cTriggerPadInstrument> instrument;
    cTestPadHost host;
    cTriggerPadUI* editor = nullptr;
};

// Captions of one row stand level on each page of each device class: the
// buttons' faces stand in bodies of different heights (a three-way
// selector's lamps stand taller than a plain button), and the captions hang
// from the faces.
struct cPadScreen
{
    const char* name;
    int32_t deviceClass;
    int width, height;
};

class PadCaptionRows : public PadPictures, public ::testing::WithParamInterface<cPadScreen>
{
};
} // namespace

TEST_P(PadCaptionRows, StandLevel)
{
    Open(GetParam().deviceClass, GetParam().width, GetParam().height);
    auto expectLevel = [this](const std::string& view) {
        cLegibilityProbe probe;
        ReadScreen(probe);
        EXPECT_EQ(FindCaptionsOutOfLine(manager->GetRoot(), probe.Texts()), "") << view;
    };
    for (int32_t page = 0; page < cTriggerPadControlPanel::kPageCount; ++page)
    {
        Show(page);
        expectLevel("page " + std::to_string(page));
    }
    // The phone edits a pad in a pop-up; the others have none and show the
    // last page again.
    editor->OpenEditPopup(4);
    Settle();
    expectLevel("the edit pop-up");
}

INSTANTIATE_TEST_SUITE_P(EachDevice, PadCaptionRows,
                         ::testing::Values(cPadScreen{"Phone", kDeviceClassPhone, 480, 320},
                                           cPadScreen{"Tablet", kDeviceClassTablet, 1024, 768},
                                           cPadScreen{"Desktop", kDeviceClassDesktop, 1024, 768}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PadPictures, DesktopPages)
{
    Open(kDeviceClassDesktop, 1024, 768);
    Hit({44, 31});
    EXPECT_EQ(host.title, "VRX - Home");
    Save("pad-editor-home");
    Show(cTriggerPadControlPanel::kPageEdit);
    EXPECT_EQ(host.title, "VRX - Edit pad 01");
    Save("pad-editor-edit");
    Show(cTriggerPadControlPanel::kPageOutput);
    EXPECT_EQ(host.title, "VRX - Output Bus");
    Save("pad-editor-outputs");
}

// On a phone each page lights its tab; the edit pop-up covers the grid and
// shows the pad it edits as the grid showed it.
TEST_F(PadPictures, PhonePagesAndPopUp)
{
    Open(kDeviceClassPhone, 480, 320);
    const struct
    {
        int32_t page;
        const char* picture;
    } pages[] = {{cTriggerPadControlPanel::kPageHome, "pad-editor-phone-home"},
                 {cTriggerPadControlPanel::kPageAutoBeat, "pad-editor-phone-autobeat"},
                 {cTriggerPadControlPanel::kPageOutput, "pad-editor-phone-outputs"}};
    for (const auto& page : pages)
    {
        Show(page.page);
        Save(page.picture);
        ExpectTabLit(gl->ReadPixels(), page.page);
        EXPECT_EQ(ScreenFaults(), "") << page.picture;
    }
    Show(cTriggerPadControlPanel::kPageEdit);
    const std::vector<uint8_t> grid = gl->ReadPixels();
    const uint32_t clap = PixelIn(grid, editor->GetPadGrid()->GetRect(), 0.125f, 0.625f);
    editor->OpenEditPopup(4);
    Settle();
    Save("pad-editor-phone-popup");
    const std::vector<uint8_t> popUp = gl->ReadPixels();
    const cTriggerPadEditPopup* editPopUp = editor->GetEditPopup();
    const uint32_t tile = PixelIn(popUp, editPopUp->GetTile().GetImageRect(), 0.5f, 0.6f);
    for (const int shift : {0, 8, 16})
        EXPECT_NEAR(Channel(tile, shift), Channel(clap, shift), 24) << std::hex << tile << " for " << clap;
    int covered = 0;
    for (float fy : {0.125f, 0.375f, 0.625f, 0.875f})
        for (float fx : {0.125f, 0.375f, 0.625f, 0.875f})
            covered += PixelIn(popUp, editor->GetPadGrid()->GetRect(), fx, fy) !=
                       PixelIn(grid, editor->GetPadGrid()->GetRect(), fx, fy);
    EXPECT_EQ(covered, 16) << "pads whose centres the pop-up hides";
}
