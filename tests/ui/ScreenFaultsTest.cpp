#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render/DrawList.h"
#include "render/AtlasSprite.h"
#include "render/Font.h"
#include "render/TextBatch.h"
#include "ui/NavButtonSprites.h"
#include "ui/OffscreenScreenFixture.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetFactories.h"

// The screen checks the picture tests rely on, tried on screens made to hold
// the faults they must find: a text that does not read on its ground, one too
// small, texts run into each other, and controls laid over each other.
namespace
{
// Paints grounds and texts, in order, inside the frame's draw pass.
class cPainter : public cWidget
{
public:
    bool Draw(cDrawList& list) override
    {
        for (const auto& step : steps)
            step(list);
        return false;
    }
    std::vector<std::function<void(cDrawList&)>> steps;
};

class ScreenFaultsTest : public OffscreenScreenFixture
{
protected:
    void SetUp() override
    {
        StartScreen(320, 200, kDeviceClassDesktop);
        painter = new cPainter();
        painter->SetAnchors(kAnchorsFillParent, 0, 0, 0, 0);
        manager->GetRoot()->AddChild(painter);
        painter->Release();
    }
    void Ground(const cRect& rect, uint32_t colour)
    {
        painter->steps.push_back([=](cDrawList& list) { list.FillRect(rect, colour); });
    }
    void Text(float x, float y, uint32_t colour, const char* text, float size = 9.0f)
    {
        painter->steps.push_back([=](cDrawList& list) {
            cFontHandle font;
            font.Select(size);
            list.GetTextBatch().DrawText(x, y, list.depth, font, colour, text);
            list.FlushAll();
        });
    }
    void Clip(const cRect& rect)
    {
        painter->steps.push_back([=](cDrawList& list) { list.PushClipRect(rect); });
    }
    void Unclip()
    {
        painter->steps.push_back([](cDrawList& list) { list.PopClipRect(); });
    }
    const cLegibilityProbe::cText* Read(const char* text)
    {
        probe.Capture(
            320, 200, [this] { DrawFrame(); }, [this] { return gl->ReadPixels(); });
        for (const cLegibilityProbe::cText& seen : probe.Texts())
            if (seen.text == text)
                return &seen;
        return nullptr;
    }

    cPainter* painter = nullptr;
    cLegibilityProbe probe;
};

// Colours are written 0xAABBGGRR, as the renderer takes them.
TEST_F(ScreenFaultsTest, ContrastIsMeasuredAgainstTheGroundUnderTheText)
{
    const struct
    {
        uint32_t ground, text;
        double contrast;
        bool fault;
    } cases[] = {
        {0xff2c2c2c, 0xff000073, 1.15, true},  // dark red captions on the dark panel
        {0xffc8c8c8, 0xff000073, 6.6, false},  // on the light face plate
        {0xffcd9800, 0xffdcdcdc, 2.4, true},   // light label on a bright blue
        {0xff202020, 0xffdcdcdc, 12.0, false}, // the same on the dark grey
    };
    for (const auto& c : cases)
    {
        painter->steps.clear();
        Ground({0, 0, 320, 200}, c.ground);
        Text(40, 40, c.text, "CUTOFF");
        const cLegibilityProbe::cText* seen = Read("CUTOFF");
        ASSERT_NE(seen, nullptr);
        EXPECT_NEAR(seen->contrast, c.contrast, c.contrast * 0.1) << std::hex << c.text << " on " << c.ground;
        EXPECT_EQ(probe.Faults(4.5).empty(), !c.fault) << probe.Faults(4.5);
    }
}

TEST_F(ScreenFaultsTest, ATextDrawnOverOrDimmedOnPurposeIsNotHeldToTheContrast)
{
    Ground({0, 0, 320, 200}, 0xff2c2c2c);
    Text(40, 40, 0xff000073, "UNDER");
    Ground({30, 30, 140, 70}, 0xff2c2c2c);
    Text(40, 120, 0x5affff4a, "Soft");
    const cLegibilityProbe::cText* under = Read("UNDER");
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(under->hidden);
    EXPECT_EQ(probe.Faults(4.5), "");
}

// A text's size is its capital as drawn: the font's rows through the view's
// scale. The font's capitals are 4 rows at 6 px lines and 6 at 9 px.
TEST_F(ScreenFaultsTest, ATextWhoseCapitalDrawsBelowTheFloorIsReported)
{
    const struct
    {
        float size, scale, capital;
        bool fault;
    } cases[] = {
        {6.0f, 1.0f, 4.0f, true},
        {9.0f, 1.0f, 6.0f, false},
        {9.0f, 0.5f, 3.0f, true},
        {12.0f, 2.0f, 14.0f, false},
    };
    // No floor, so that the font's own small sizes are chosen.
    SetSmallestTextSize(0.0f);
    for (const auto& c : cases)
    {
        painter->steps.clear();
        Ground({0, 0, 320, 200}, 0xff202020);
        const cMatrix44 scaled = {{c.scale, 0, 0, 0}, {0, c.scale, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        painter->steps.push_back([scaled](cDrawList& list) { list.PushTransform(scaled); });
        Text(40, 40, 0xffdcdcdc, "TINY", c.size);
        painter->steps.push_back([](cDrawList& list) { list.PopMatrix(); });
        const cLegibilityProbe::cText* seen = Read("TINY");
        ASSERT_NE(seen, nullptr) << c.size << " at " << c.scale;
        EXPECT_EQ(seen->capital, c.capital) << c.size << " at " << c.scale;
        const std::string faults = probe.Faults(4.5);
        EXPECT_EQ(faults.find("\"TINY\"") != std::string::npos, c.fault) << faults;
    }
}

TEST_F(ScreenFaultsTest, TextsRunIntoEachOtherAreReportedAndNeighboursAreNot)
{
    Ground({0, 0, 320, 200}, 0xff202020);
    Text(40, 40, 0xffdcdcdc, "XY1");
    Text(52, 40, 0xffdcdcdc, "XY2");
    Text(40, 100, 0xffdcdcdc, "LEFT");
    Text(100, 100, 0xffdcdcdc, "RIGHT");
    ASSERT_NE(Read("XY1"), nullptr);
    const std::string crossed = probe.OverlappingTexts();
    EXPECT_NE(crossed.find("\"XY1\""), std::string::npos) << crossed;
    EXPECT_EQ(crossed.find("LEFT"), std::string::npos) << crossed;
}

TEST_F(ScreenFaultsTest, SiblingControlsLaidOverEachOtherAreReported)
{
    auto place = [](cWidget* parent, const char* name, float x, float y, float w, float h) {
        cWidgetButton* button = CreateButton(name, kButtonPush, 0);
        button->SetAnchors(kAnchorsAbsoluteRect, x, y, w, h);
        parent->AddChild(button);
        button->Release();
        return button;
    };
    place(painter, "POWER", 10, 10, 80, 40);
    place(painter, "SPIN", 80, 12, 100, 36); // over POWER's right end
    place(painter, "NEXT", 180, 12, 60, 36); // shares SPIN's edge
    place(painter, "HIDDEN", 10, 10, 80, 40)->SetVisible(false);
    MarkControlsUndrawn(manager->GetRoot());
    DrawFrame();
    const std::string overlaps = FindOverlappingControls(manager->GetRoot());
    EXPECT_NE(overlaps.find("/POWER ["), std::string::npos) << overlaps;
    EXPECT_NE(overlaps.find("/SPIN ["), std::string::npos) << overlaps;
    EXPECT_EQ(overlaps.find("NEXT"), std::string::npos) << overlaps;
    EXPECT_EQ(overlaps.find("HIDDEN"), std::string::npos) << overlaps;
}
// A control that draws its name as a caption where it is told, as the pad
// editor's switches draw theirs under them.
class cCaptionedControl : public cWidget
{
public:
    cCaptionedControl(const char* name, const cVector2& caption) : mCaption(caption) { SetName(name); }
    bool Draw(cDrawList& list) override
    {
        cFontHandle font;
        font.Select(9.0f);
        list.GetTextBatch().DrawText(mCaption.X, mCaption.Y, list.depth, font, 0xffdcdcdc, GetName());
        return false;
    }

private:
    cVector2 mCaption;
};

// FILTER's caption under the gap beside its switch, TYPE's caption a pixel
// or two over Q's: the first stands off its control, the second pair reads as
// one caption of two lines. Captions under, over or beside their own
// controls, a line apart, are neither.
TEST_F(ScreenFaultsTest, CaptionsOffTheirControlsOrCrowdedTogetherAreReported)
{
    const struct
    {
        const char* what;
        cVector2 filterCaption;
        float qTop;
        bool off, crowded;
    } cases[] = {
        {"under their controls, a line apart", {24, 54}, 90, false, false},
        {"FILTER's beside it", {62, 28}, 90, false, false},
        {"FILTER's under the gap", {64, 54}, 90, true, false},
        {"TYPE's on Q's", {24, 54}, 74, false, true},
    };
    for (const auto& c : cases)
    {
        painter->steps.clear();
        painter->RemoveAllChildren();
        Ground({0, 0, 320, 200}, 0xff202020);
        const auto place = [this](cWidget* control, float x, float y) {
            control->SetAnchors(kAnchorsAbsoluteRect, x, y, 40, 40);
            painter->AddChild(control);
            control->Release();
        };
        place(new cCaptionedControl("FILTER", c.filterCaption), 20, 10);
        place(new cCaptionedControl("TYPE", {134, 54}), 130, 10);
        place(new cCaptionedControl("Q", {145, c.qTop - 12}), 130, c.qTop);
        MarkControlsUndrawn(manager->GetRoot());
        ASSERT_NE(Read("Q"), nullptr) << c.what;
        const std::string off = FindCaptionsOffTheirControls(manager->GetRoot(), probe.Texts());
        const std::string crowded = FindCrowdedCaptions(manager->GetRoot(), probe.Texts());
        EXPECT_EQ(off.find("/FILTER [") != std::string::npos, c.off) << c.what << "\n" << off;
        EXPECT_EQ(crowded.find("\"TYPE\"") != std::string::npos, c.crowded) << c.what << "\n" << crowded;
    }
}

// CUTOFF's caption over its knob and KEYS' over the shorter lamp beside it,
// the lamp's standing lower as when hung from the lamp's top: one row at two
// heights, in one strip or with the knob in a group of its own there (a
// chooser's spin). Level captions pass, however far their letters or signs
// reach above a capital; so do captions a line apart, and those of two
// panels side by side, which keep rows of their own.
TEST_F(ScreenFaultsTest, CaptionsOfOneRowAtTwoHeightsAreReported)
{
    enum ePlace
    {
        kOneStrip,
        kKnobInAGroup,
        kTwoPanels,
    };
    const struct
    {
        const char* what;
        const char* lamp;
        float lower;
        ePlace place;
        bool reported;
    } cases[] = {
        {"level", "KEYS", 0, kOneStrip, false},
        {"the lamp's 6 px lower", "KEYS", 6, kOneStrip, true},
        {"the lamp's a pixel lower", "KEYS", 1, kOneStrip, true},
        {"the lamp's 4 px lower, the knob in a group", "KEYS", 4, kKnobInAGroup, true},
        {"level, the lamp's letters reaching higher", "Tools", 0, kOneStrip, false},
        {"level, a sign mid-line", "-", 0, kOneStrip, false},
        {"a line apart", "KEYS", 12, kOneStrip, false},
        {"a pixel apart in two panels", "KEYS", 1, kTwoPanels, false},
    };
    const auto holder = [](cWidget* parent) {
        auto* widget = new cWidget();
        widget->SetAnchors(kAnchorsFillParent, 0, 0, 0, 0);
        parent->AddChild(widget);
        widget->Release();
        return widget;
    };
    const auto place = [](cWidget* control, cWidget* parent, float x) {
        control->SetAnchors(kAnchorsAbsoluteRect, x, 40, 40, 40);
        parent->AddChild(control);
        control->Release();
    };
    for (const auto& c : cases)
    {
        painter->steps.clear();
        painter->RemoveAllChildren();
        Ground({0, 0, 320, 200}, 0xff202020);
        cWidget* strip = holder(holder(painter));
        cWidget* knobParent = c.place == kKnobInAGroup ? holder(strip) : strip;
        cWidget* lampParent = c.place == kTwoPanels ? holder(holder(painter)) : strip;
        place(new cCaptionedControl("CUTOFF", {22, 28}), knobParent, 20);
        place(new cCaptionedControl(c.lamp, {134, 28 + c.lower}), lampParent, 130);
        MarkControlsUndrawn(manager->GetRoot());
        ASSERT_NE(Read(c.lamp), nullptr) << c.what;
        const std::string report = FindCaptionsOutOfLine(manager->GetRoot(), probe.Texts());
        EXPECT_EQ(report.find("\"CUTOFF\"") != std::string::npos, c.reported) << c.what << "\n" << report;
    }
}

// A line or a dot drawn under a text, a frame drawn over part of it: each
// crosses the text; the same shapes clear of it do not.
TEST_F(ScreenFaultsTest, TextsCrossedByALineOrAFrameAreReported)
{
    const uint32_t panel = 0xffc8c8c8, line = 0xff9a8400, label = 0xff000073;
    const struct
    {
        const char* what;
        std::function<void()> paint;
        bool crossed;
    } cases[] = {
        {"a line under it",
         [&] {
             Ground({60, 20, 62, 80}, line);
             Text(40, 40, label, "RING1");
         },
         true},
        {"a dot under it",
         [&] {
             Ground({55, 42, 61, 48}, line);
             Text(40, 40, label, "RING1");
         },
         true},
        {"a frame over its lower half",
         [&] {
             Text(40, 40, label, "Cutoff");
             Ground({30, 45, 120, 60}, 0xff141414);
         },
         true},
        {"a line beside it",
         [&] {
             Ground({30, 20, 32, 80}, line);
             Text(40, 40, label, "RING1");
         },
         false},
        {"a frame below it",
         [&] {
             Text(40, 40, label, "Cutoff");
             Ground({30, 54, 120, 60}, 0xff141414);
         },
         false},
    };
    for (const auto& c : cases)
    {
        painter->steps.clear();
        Ground({0, 0, 320, 200}, panel);
        c.paint();
        probe.Capture(
            320, 200, [this] { DrawFrame(); }, [this] { return gl->ReadPixels(); });
        ASSERT_FALSE(probe.Texts().empty()) << c.what;
        const std::string crossed = probe.CrossedTexts();
        EXPECT_EQ(!crossed.empty(), c.crossed) << c.what << ": " << crossed;
        EXPECT_EQ(probe.CutTexts(), "") << c.what;
    }
}

// A text whose end runs past its panel onto the next, or is clipped at the
// panel's edge, is cut there; one inside its panel is not.
TEST_F(ScreenFaultsTest, TextsCutAtTheirPanelsEdgeAreReported)
{
    const uint32_t panel = 0xffc8c8c8, label = 0xff000073;
    const struct
    {
        const char* what;
        std::function<void()> paint;
        const char* cut; // the end reported, or none
    } cases[] = {
        {"its end on the next panel",
         [&] {
             Ground({80, 0, 320, 200}, 0xff000000);
             Text(40, 40, label, "TRACK KEYS");
         },
         "end"},
        {"its start on the panel before",
         [&] {
             Ground({0, 0, 45, 200}, 0xff000000);
             Text(40, 40, label, "TRACK KEYS");
         },
         "start"},
        {"its end clipped",
         [&] {
             Clip({0, 0, 80, 200});
             Text(40, 40, label, "TRACK KEYS");
             Unclip();
         },
         "end"},
        {"inside its panel",
         [&] {
             Ground({150, 0, 320, 200}, 0xff000000);
             Text(40, 40, label, "TRACK KEYS");
         },
         nullptr},
    };
    for (const auto& c : cases)
    {
        painter->steps.clear();
        Ground({0, 0, 320, 200}, panel);
        c.paint();
        probe.Capture(
            320, 200, [this] { DrawFrame(); }, [this] { return gl->ReadPixels(); });
        const std::string cut = probe.CutTexts();
        if (c.cut)
            EXPECT_NE(cut.find(std::string("its ") + c.cut + " cut off"), std::string::npos) << c.what << ": " << cut;
        else
            EXPECT_EQ(cut, "") << c.what;
        EXPECT_EQ(probe.CrossedTexts(), "") << c.what;
    }
}

// A caption given less room than it needs is shortened with the fonts' two
// dots; one that fits, and a text that holds an ellipsis of its own, are not.
TEST_F(ScreenFaultsTest, TextsShortenedToFitAreReported)
{
    const struct
    {
        const char* text;
        float width;
        uint32_t shortening;
        bool shortened;
    } cases[] = {
        {"Send FX Send 1", 60.0f, kTextShortenStart, true}, {"Send FX Send 1", 60.0f, kTextShortenMiddle, true},
        {"Send FX Send 1", 60.0f, kTextShortenEnd, true},   {"Send FX Send 1", 200.0f, kTextShortenStart, false},
        {"Loading...", 200.0f, kTextShortenEnd, false},     {"1.5 bars", 200.0f, kTextShortenEnd, false},
    };
    for (const auto& c : cases)
    {
        painter->steps.clear();
        Ground({0, 0, 320, 200}, 0xff202020);
        painter->steps.push_back([=](cDrawList& list) {
            cFontHandle font;
            font.Select(9.0f);
            list.GetTextBatch().DrawTextInRect({40, 40, 40 + c.width, 60}, font, list.depth, 0xffdcdcdc,
                                               c.shortening | kTextAlignCentreY, c.text);
        });
        probe.Capture(
            320, 200, [this] { DrawFrame(); }, [this] { return gl->ReadPixels(); });
        ASSERT_EQ(probe.Texts().size(), 1u) << c.text;
        EXPECT_EQ(probe.ShortenedTexts().empty(), !c.shortened)
            << c.text << " in " << c.width << " px, drawn as " << probe.Texts()[0].text;
    }
}

// A label half under a bar drawn over it, or a row name run on from its
// column in among the notes, lies across the edge of the bar or of the
// notes' area; texts wholly on one side of the edge do not.
TEST_F(ScreenFaultsTest, TextsAcrossTheEdgeOfABarOrOfTheNotesAreReported)
{
    const cRect bar = {0, 0, 320, 40}, notes = {48, 40, 320, 200};
    const uint32_t label = 0xffdcdcdc, row = 0x64ffffff;
    const struct
    {
        const char* what;
        cRect edge;
        const char* text;
        std::function<void()> paint;
        bool across;
    } cases[] = {
        {"a label half under the bar", bar, "Note",
         [&] {
             Text(20, 34, label, "Note");
             Ground(bar, 0xff505050);
         },
         true},
        {"a label on the bar", bar, "LOOP",
         [&] {
             Ground(bar, 0xff505050);
             Text(120, 10, label, "LOOP");
         },
         false},
        {"a text below the bar", bar, "Empty", [&] { Text(220, 60, label, "Empty"); }, false},
        {"a row name run on in among the notes", notes, "3. Closed Hat",
         [&] {
             Text(4, 100, row, "3. Closed Hat");
             Ground({48, 96, 58, 112}, 0xffb4a06e);
         },
         true},
        {"a row name in its column", notes, "1. Kick",
         [&] {
             Text(4, 140, row, "1. Kick");
             Ground({48, 136, 58, 152}, 0xffb4a06e);
         },
         false},
        {"a text among the notes", notes, "1/16", [&] { Text(150, 60, label, "1/16"); }, false},
    };
    for (const auto& c : cases)
    {
        painter->steps.clear();
        Ground({0, 0, 320, 200}, 0xff202020);
        c.paint();
        ASSERT_NE(Read(c.text), nullptr) << c.what;
        const std::string across = probe.TextsAcrossEdgeOf(c.edge);
        EXPECT_EQ(across.find(std::string("\"") + c.text + "\"") != std::string::npos, c.across)
            << c.what << ": " << across;
    }
}

// Side by side on one line, texts closer than a space read as one word.
TEST_F(ScreenFaultsTest, TextsThatTouchOnALineAreReported)
{
    Ground({0, 0, 320, 200}, 0xff202020);
    Text(40, 40, 0xffdcdcdc, "RECORD");
    const float recordWidth = [] {
        cFontHandle font;
        font.Select(9.0f);
        return font.GetTextWidth("RECORD");
    }();
    Text(40 + recordWidth, 40, 0xffdcdcdc, "AUTO");
    Text(40, 100, 0xffdcdcdc, "LOAD");
    Text(100, 100, 0xffdcdcdc, "EDIT");
    Text(40, 160, 0xffdcdcdc, "ABOVE");
    Text(40, 172, 0xffdcdcdc, "BELOW");
    ASSERT_NE(Read("RECORD"), nullptr);
    const std::string touching = probe.OverlappingTexts();
    EXPECT_NE(touching.find("\"RECORD\" at 40,"), std::string::npos) << touching;
    EXPECT_NE(touching.find("runs into \"AUTO\""), std::string::npos) << touching;
    EXPECT_EQ(touching.find("LOAD"), std::string::npos) << touching;
    EXPECT_EQ(touching.find("ABOVE"), std::string::npos) << touching;
}

TEST_F(ScreenFaultsTest, AnIconPastItsButtonsFaceIsReported)
{
    auto place = [this](const char* name, float y, float iconShift) {
        cWidgetButton* button = CreateButton(name, kButtonPush, 0);
        button->SetAnchors(kAnchorsAbsoluteRect, 20, y, 100, 36);
        button->icon.SetSprites(&gTex8888AtlasTable[NavButtonSprite::kUpArrow], nullptr, nullptr);
        button->iconOffset = {0.0f, iconShift};
        painter->AddChild(button);
        button->Release();
    };
    place("OUT", 20, -20.0f);
    place("IN", 100, 0.0f);
    MarkControlsUndrawn(manager->GetRoot());
    DrawFrame();
    const std::string icons = FindIconsOutsideTheirButtons(manager->GetRoot());
    EXPECT_NE(icons.find("/OUT: icon"), std::string::npos) << icons;
    EXPECT_EQ(icons.find("/IN:"), std::string::npos) << icons;
}

// A button's icon that reaches up under the status bar shows cut at the
// bar's edge; icons on the bar itself, wholly below it, or meeting its edge
// by a pixel do not.
TEST_F(ScreenFaultsTest, AnIconAcrossTheStatusBarsEdgeIsReported)
{
    cWidget* bar = new cWidget();
    bar->SetName("Bar");
    bar->SetAnchors(kAnchorsAbsoluteRect, 0, 0, 320, 40);
    painter->AddChild(bar);
    bar->Release();
    const cAtlasSprite& arrow = gTex8888AtlasTable[NavButtonSprite::kUpArrow];
    const struct
    {
        const char* name;
        bool onBar;
        float y, iconShift;
        bool across;
    } cases[] = {
        {"CORNER", false, 40, -20, true},
        {"TOOL", true, 2, 0, false},
        {"BELOW", false, 100, 0, false},
        // Its icon's top lies a pixel over the bar's bottom edge.
        {"TOUCHING", false, 60, 0.5f * arrow.height - 39.0f, false},
    };
    for (const auto& c : cases)
    {
        cWidgetButton* button = CreateButton(c.name, kButtonPush, 0);
        button->SetAnchors(kAnchorsAbsoluteRect, float(40 + 60 * (&c - cases)), c.y, 50, 36);
        button->icon.SetSprites(&arrow, nullptr, nullptr);
        button->iconOffset = {0.0f, c.iconShift};
        (c.onBar ? bar : static_cast<cWidget*>(painter))->AddChild(button);
        button->Release();
    }
    MarkControlsUndrawn(manager->GetRoot());
    DrawFrame();
    const std::string icons = FindIconsAcrossEdgeOf(manager->GetRoot(), *bar);
    for (const auto& c : cases)
        EXPECT_EQ(icons.find(std::string("/") + c.name + ": icon") != std::string::npos, c.across)
            << c.name << ": " << icons;
}
} // namespace
