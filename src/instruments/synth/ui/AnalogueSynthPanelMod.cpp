/*
 * Holds the performance controls (pitch bend, tilt selector, knob and two XY pads) and keeps them
 * in step with the synthesizer module. Knob and pad moves go out as live values and touches.
 * Values come back in two ways: OnStateChange reads the parameters afresh, and FollowModule, run
 * by each Draw, picks up changes for controls that are not held. OnStateChange also turns the
 * modulation matrix into captions and fits the knob's column to its text. Drawing reads the
 * children's rectangles, so a layout must have come first.
 */
#include "instruments/synth/ui/AnalogueSynthPanelMod.h"

#include <algorithm>
#include <cmath>

#include "base/Serialise.h"
#include "instruments/synth/AnalogueSynth.h"
#include "instruments/synth/AnalogueSynthInstrument.h"
#include "instruments/synth/ModMatrix.h"
#include "instruments/synth/SynthParamId.h"
#include "instruments/synth/ui/AnalogueSynthFactories.h"
#include "instruments/synth/ui/AnalogueSynthSprites.h"
#include "instruments/synth/ui/AnalogueSynthUI.h"
#include "instruments/synth/ui/LiveControlEvents.h"
#include "instruments/synth/ui/PitchBendPanel.h"
#include "instruments/synth/ui/WidgetXYPad.h"
#include "mixer/MixerChannel.h"
#include "render/AtlasProfiles.h"
#include "render/DrawList.h"
#include "render/Font.h"
#include "render/TextBatch.h"
#include "ui/DrawHelpers.h"
#include "ui/LayoutBuilders.h"
#include "ui/LayoutLinear.h"
#include "ui/WidgetKnob.h"
#include "ui/WidgetLEDCycleButton.h"

namespace
{
constexpr int32_t kLogoSprite = 1; // of the mono atlas
constexpr int32_t kMarkerSprite = 87;
constexpr float kLabelSize = 8.0f;
constexpr uint32_t kTitleColour = SynthColour::kDarkRed;
// The teal of the axis captions, deepened: they stand on the light face
// plate, where the full teal (0, 127, 142) reads at under 3:1 (on no ground
// but white does it reach 4.5:1); this shade reads at over 5:1.
constexpr uint32_t kAxisColour = 0xff5f5500;
// The widest the controls' column may get, both as the layout's maximum and as the cap on the
// minimum that FitColumnToKnobCaption sets.
constexpr float kColumnWidth = 160.0f;
constexpr float kColumnTop = 28.0f;
// Room beside the knob's caption, so it does not touch what stands beside it.
constexpr float kCaptionMargin = 4.0f;
constexpr float kTitleGap = 5.0f;
// The axis captions stand outside the pad, where its frame cannot cover
// them, and clear of the corner marker's arms: the X caption along the
// bottom edge right of the marker, the Y caption up the left edge above it.
constexpr float kCaptionGap = 2.0f;
constexpr float kLogoBelowAccel = 10.0f;
constexpr float kLogoAboveKnob = 20.0f;
// The routing rows of the performance controllers.
constexpr int32_t kPadRows[2][2] = {{cModMatrix::kSourcePad1X, cModMatrix::kSourcePad1Y},
                                    {cModMatrix::kSourcePad2X, cModMatrix::kSourcePad2Y}};
constexpr const char* kPadNames[2] = {"XY PAD 1", "XY PAD 2"};
constexpr const char* kPadTiltTitles[2] = {"XY PAD 1 - ACCEL", "XY PAD 2 - ACCEL"};
// Indexed by pad, then by axis, in the same order as kPadRows; but these are parameter indices,
// while those are matrix rows. One index serves as the pad's xIndex or yIndex, as the sub-index of
// kSynthParamCtrl and as the bit number in FollowModule.
constexpr int32_t kPadAxes[2][2] = {{cAnalogueSynthPanelMod::kParamPad1X, cAnalogueSynthPanelMod::kParamPad1Y},
                                    {cAnalogueSynthPanelMod::kParamPad2X, cAnalogueSynthPanelMod::kParamPad2Y}};

// The index must lie within 0 to 31, or the shift is undefined.
uint32_t Bit(int32_t index) { return 1u << index; }

// Searches by the entry's value, so the table may have gaps or stand in any order; an unknown
// value gives an empty string, not null, which keeps the result fit for "%s".
const char* EnumName(const Base::cEnumTable& table, int32_t value)
{
    for (int32_t index = 0; index < table.count; ++index)
        if (table.entries[index].value == value)
            return table.entries[index].name;
    return "";
}

// Here the number is the position in the table, not an entry's value, and it is checked at both
// ends.
const char* IndexName(const Base::cEnumTable& table, int32_t index)
{
    return index >= 0 && index < table.count ? table.entries[index].name : "";
}

// Rounds to the nearest whole pixel with halves going up, so 10.5 becomes 11. Every edge gets the
// same rounding, so a rectangle a whole number of pixels wide keeps its width.
cRect Snapped(const cRect& rect)
{
    return {std::floor(rect.xMin + 0.5f), std::floor(rect.yMin + 0.5f), std::floor(rect.xMax + 0.5f),
            std::floor(rect.yMax + 0.5f)};
}
} // namespace

// Dest is looked up by value and Par by its position among that destination's own parameters, so
// Par means nothing without Dest. A Par out of range leaves the destination's name with nothing
// after it.
void FormatModRouting(cGenString& text, const cModMatrixRow& row)
{
    if (row.Dest == cModMatrix::kDestOff)
    {
        text.AssignCStr("UNUSED");
        return;
    }
    text.Printf("%s %s", EnumName(cModMatrix::GetDestNames(), row.Dest),
                IndexName(cModMatrix::GetParNames(row.Dest), row.Par));
}

cAnalogueSynthPanelMod::cAnalogueSynthPanelMod(cAnalogueSynthUI* owner) : cAnalogueSynthPanel(owner, 0)
{
    mPitchBend = new cPitchBendPanel(owner);
    AddChild(mPitchBend);

    // Unnamed: the panel writes "ACCEL" over its column with the pads'
    // titles; the button's own label would say it again across its LEDs' line.
    mAccel = CreateSynthLEDButton(2, kAccelFlags);
    mAccel->SetTag(int32_t(MakeSynthParamId(kSynthParamAccel)));
    mAccel->SetLEDCount(2);
    mAccel->SetLED(0, 1, "XY1");
    mAccel->SetLED(1, 2, "XY2");
    mAccel->clickDelegate.Bind(this, &cAnalogueSynthPanelMod::OnAccelChanged);
    AddChild(mAccel);

    mKnob = CreateSynthKnob();
    // A placeholder name: OnStateChange replaces it with the knob's routing when there is a matrix
    // to read.
    mKnob->SetParameter({"KNOB", kKnobContinuous, 0, 0, nullptr, 0, 0});
    mKnob->SetTag(kParamKnob);
    mKnob->captionStyle.alignment |= kTextShortenStart;
    mKnob->valueDelegate.Bind(this, &cAnalogueSynthPanelMod::OnKnobChanged);
    mKnob->touchDelegate.Bind(this, &cAnalogueSynthPanelMod::OnKnobTouched);
    AddChild(mKnob);

    for (int32_t index = 0; index < 2; ++index)
    {
        cWidgetXYPad* pad = new cWidgetXYPad(owner);
        pad->SetName(kPadNames[index]);
        // These indices tie a pad to its two parameters; both pads share the same handlers and are
        // told apart by index.
        pad->xIndex = kPadAxes[index][0];
        pad->yIndex = kPadAxes[index][1];
        pad->valueDelegate.Bind(this, &cAnalogueSynthPanelMod::OnPadMoved);
        pad->touchDelegate.Bind(this, &cAnalogueSynthPanelMod::OnPadTouched);
        AddChild(pad);
        mPads[index] = pad;
    }

    mLogo = &gTex8AtlasTable[kLogoSprite];
    mMarker = SynthSprite(kMarkerSprite);
    mLabelFont = owner ? cFontHandle::CopyWithSize(owner->GetLabelFont(), kLabelSize) : cFontHandle();
    // Without an owner there is no font to copy, so the default handle is set to the label size.
    if (!owner)
        mLabelFont.Select(kLabelSize);
    // Comes last because the layout takes the widgets made above and measures its gaps from the
    // label font.
    BuildLayout();
}

// The constructor creates all five widgets unconditionally, so none needs a null check.
cAnalogueSynthPanelMod::~cAnalogueSynthPanelMod()
{
    mPitchBend->Release();
    mAccel->Release();
    mKnob->Release();
    mPads[0]->Release();
    mPads[1]->Release();
}

void cAnalogueSynthPanelMod::BuildLayout()
{
    auto* column = new cLayoutLinear(kAxisY, 3);
    // The pad titles stand above the pads; at low densities 2.5 mm would
    // not hold them.
    const float lineHeight = mLabelFont.sizeEntry ? mLabelFont.sizeEntry->size : kLabelSize;
    // With a line of 8 px the least height is 8 + 5 + 2 = 15 px. DrawCaptions places the titles 13
    // px above the pads in that case, so a change to either sum must be matched in the other.
    AddGapItem(column, 0.1f, std::max(MillimetresToPixels(2.5f), lineHeight + kTitleGap + 2.0f));
    auto* row = AddLayoutItem(column, new cLayoutLinear(kAxisX, 8), kPolicyExpand, kPolicyExpand);
    // The same room below, for the X captions under the pads' edges.
    AddGapItem(column, 0.1f, std::max(MillimetresToPixels(2.5f), lineHeight + kCaptionGap + 1.0f));

    // A hidden wheel (the Perform page shows its own) takes no room.
    AddWidgetItem(row, mPitchBend, kPolicyFixed, kPolicyPref)->itemFlags = cLayoutItem::kItemVisibleOnly;
    AddGapItem(row, 0.2f, MillimetresToPixels(1.0f));
    auto* controls = AddLayoutItem(row, new cLayoutLinear(kAxisY, 3), kPolicyExpand, kPolicyExpand);
    controls->maximum[kAxisX] = {kColumnWidth, kUnitPixels};
    controls->stretch.X = 0.3f;
    controls->margins[1] = {kColumnTop, kUnitPixels};
    // Kept for FitColumnToKnobCaption, which changes the column's minimum later. The pointer is
    // good only as long as this layout exists.
    mControls = controls;
    AddGapItem(row, 0.2f, MillimetresToPixels(2.5f));
    AddWidgetItem(row, mPads[0], kPolicyExpand, kPolicyPref);
    // Between the pads, room for the second pad's Y caption.
    AddGapItem(row, 0.08f, lineHeight + 3.0f * kCaptionGap + 1.0f);
    AddWidgetItem(row, mPads[1], kPolicyExpand, kPolicyPref);
    AddGapItem(row, 0.08f, MillimetresToPixels(2.0f));

    AddWidgetItem(controls, mAccel, kPolicyFixed, kPolicyFixed);
    // Separates the selector from the knob; DrawLogo puts the logo into the space between them.
    AddGapItem(controls, 1.0f);
    AddWidgetItem(controls, mKnob, kPolicyExpand, kPolicyFixed);
    SetLayout(column);
}

// The selector's value is 0 for no pad, 1 for the first and 2 for the second, one more than the
// pad's index. With a value of 2, index 1 gives "XY PAD 2 - ACCEL" and index 0 plain "XY PAD 1".
// The mask keeps any index within the two tables.
const char* cAnalogueSynthPanelMod::GetPadTitle(int32_t index) const
{
    const int32_t pad = index & 1;
    return mAccel->value == pad + 1 ? kPadTiltTitles[pad] : kPadNames[pad];
}

void cAnalogueSynthPanelMod::OnPadMoved(int32_t index, float value) { PostLiveValue(GetInstrument(), index, value); }

void cAnalogueSynthPanelMod::OnPadTouched(int32_t index, int32_t held)
{
    PostLiveTouch(GetInstrument(), index, held != 0);
}

void cAnalogueSynthPanelMod::OnKnobChanged(float value, cWidget* sender)
{
    // The tag is kParamKnob, set in the constructor, so the knob is posted by parameter index just
    // as the pads are.
    PostLiveValue(GetInstrument(), sender->GetTag(), value);
}

void cAnalogueSynthPanelMod::OnKnobTouched(int32_t held, cWidget* sender)
{
    PostLiveTouch(GetInstrument(), sender->GetTag(), held != 0);
}

void cAnalogueSynthPanelMod::OnAccelChanged(int32_t value, cWidget*)
{
    // The selector is a setting and not a played control: it goes to the module as an integer
    // parameter, with no touch event.
    PostToModule(kAudioEventSetIntParam, int32_t(MakeSynthParamId(kSynthParamAccel)), value);
}

void cAnalogueSynthPanelMod::OnLayout()
{
    // The marker is centred on the pad's lower left corner: a pad with xMin 100 and yMax 300 and a
    // marker of 20 by 20 give 90 to 110 across and 290 to 310 down. The pads must have their final
    // rectangles by now.
    const cVector2 size = {mMarker->width, mMarker->height};
    for (int32_t index = 0; index < 2; ++index)
    {
        const cRect& pad = mPads[index]->GetRect();
        mMarkerRects[index] = Snapped(
            {pad.xMin - 0.5f * size.X, pad.yMax - 0.5f * size.Y, pad.xMin + 0.5f * size.X, pad.yMax + 0.5f * size.Y});
    }
}

void cAnalogueSynthPanelMod::OnStateChange()
{
    WaitForModule();
    for (int32_t index = 0; index < 2; ++index)
        mPads[index]->ShowXY(ReadParamFloat(MakeSynthParamId(kSynthParamCtrl, kPadAxes[index][0])),
                             ReadParamFloat(MakeSynthParamId(kSynthParamCtrl, kPadAxes[index][1])));
    mKnob->SetValue(ReadParamFloat(MakeSynthParamId(kSynthParamCtrl, kParamKnob)));
    mAccel->value = ReadParamInt(MakeSynthParamId(kSynthParamAccel));
    // Any mode but multi counts as single. It decides whether a matrix is read below and whether
    // Draw shows the axis captions.
    mSingleMode = ReadParamInt(MakeSynthParamId(kSynthParamMode)) != cAnalogueSynth::kModeMulti;
    const cAnalogueSynth* module = GetModule();
    const cModMatrix* matrix = module && mSingleMode ? module->GetCurrentModMatrix() : nullptr;
    if (!matrix)
    {
        // Without a matrix the earlier routings are wiped, or the captions would go on naming
        // destinations that no longer apply.
        mKnob->SetName("KNOB");
        for (cWidgetXYPad* pad : mPads)
        {
            pad->xCaption.AssignCStr("");
            pad->yCaption.AssignCStr("");
        }
    }
    else
    {
        for (int32_t index = 0; index < 2; ++index)
        {
            FormatModRouting(mPads[index]->xCaption, matrix->rows[kPadRows[index][0]]);
            FormatModRouting(mPads[index]->yCaption, matrix->rows[kPadRows[index][1]]);
        }
        cGenStringFixed<64> knob;
        FormatModRouting(knob, matrix->rows[cModMatrix::kSourceKnob]);
        mKnob->SetName(knob.CStr());
    }
    // Must follow both branches, since it measures the name they have just set.
    FitColumnToKnobCaption();
}

// The knob's caption is as wide as its column: where the pads leave the room,
// the column takes the caption's width, up to its own widest, so the routing
// reads whole on a narrow screen too.
void cAnalogueSynthPanelMod::FitColumnToKnobCaption()
{
    const float caption = mKnob->captionStyle.font.GetTextWidth(mKnob->GetName()) + kCaptionMargin;
    // Rounded up and capped: a caption of 92.3 px plus the margin of 4 makes 97, while one of 170
    // px stops at 160.
    const float width = std::min(std::ceil(caption), kColumnWidth);
    // Both the rounded width and the cap are whole numbers, so the exact comparison is reliable;
    // it spares a new layout on refreshes that leave the width alone.
    if (mControls->minimum[kAxisX].value == width)
        return;
    mControls->minimum[kAxisX] = {width, kUnitPixels};
    // The refresh follows this frame's layout: the panel is laid out again now.
    SetLayoutRect(GetRect());
    // The pads may have moved with the column, so the marker rectangles are worked out again from
    // their new edges.
    OnLayout();
}

void cAnalogueSynthPanelMod::FollowModule()
{
    cAnalogueSynth* module = GetModule();
    if (!module)
        return;
    // Collects the bits of the controls that nobody is holding. Changes to a held control are not
    // asked for, so an incoming value does not pull it away from the finger.
    uint32_t wanted = 0;
    // A hidden wheel leaves the bend to the page that shows its own.
    if (mPitchBend->IsVisible() && !mPitchBend->IsDragging())
        wanted |= Bit(kParamBend);
    if (!mPads[0]->IsTouching())
        wanted |= Bit(kParamPad1X) | Bit(kParamPad1Y);
    if (!mPads[1]->IsTouching())
        wanted |= Bit(kParamPad2X) | Bit(kParamPad2Y);
    if (!mKnob->IsTouching())
        wanted |= Bit(kParamKnob);
    const uint32_t taken = module->TakeChangedBits(wanted);
    if (!taken)
        return;
    const int32_t count = module->GetParamCount();
    // An index beyond the module's parameters reads as 0 instead of running past the end.
    const auto value = [&](int32_t index) { return index < count ? module->GetParamValue(index) : 0.0f; };
    if (taken & Bit(kParamBend))
        mPitchBend->SetValue(value(kParamBend));
    for (int32_t index = 0; index < 2; ++index)
    {
        const uint32_t bits = Bit(kPadAxes[index][0]) | Bit(kPadAxes[index][1]);
        if (!(taken & bits))
            continue;
        cWidgetXYPad* pad = mPads[index];
        // ShowXY takes both axes at once, so an axis without a change is given the value it
        // already shows. If just X changed, the call is the new X with the present GetY().
        pad->ShowXY(taken & Bit(kPadAxes[index][0]) ? value(kPadAxes[index][0]) : pad->GetX(),
                    taken & Bit(kPadAxes[index][1]) ? value(kPadAxes[index][1]) : pad->GetY());
    }
    if (taken & Bit(kParamKnob))
        mKnob->SetValue(value(kParamKnob));
}

void cAnalogueSynthPanelMod::FeedMeters()
{
    cAnalogueSynthInstrument* instrument = GetInstrument();
    const bool hasChannel = instrument && instrument->GetChannelCount() > 0;
    // The cast gives null when the first channel is not a mixer channel, and the pads then get a
    // level of 0, as they do without an instrument.
    const auto* channel = hasChannel ? dynamic_cast<cMixerChannel*>(instrument->GetChannel(0)) : nullptr;
    // The louder side counts: 0.3 left and 0.5 right give both pads 0.5.
    const float level = channel ? std::max(channel->meterLeft, channel->meterRight) : 0.0f;
    for (cWidgetXYPad* pad : mPads)
        pad->level = level;
}

void cAnalogueSynthPanelMod::DrawCaptions(cDrawList& list)
{
    const float lineHeight = mLabelFont.sizeEntry ? mLabelFont.sizeEntry->size : kLabelSize;
    // All three titles share one line, measured from the second pad: with its top at 40 and a line
    // of 8 px, the text starts at 27.
    const float top = mPads[1]->GetRect().yMin - kTitleGap - lineHeight;
    cTextBatch& text = list.GetTextBatch();
    const cRect& accel = mAccel->GetRect();
    text.DrawTextAligned(0.5f * (accel.xMin + accel.xMax), top, list.depth, mLabelFont, kTitleColour,
                         kTextAlignCentreX | kTextAlignTop, "ACCEL");
    for (int32_t index = 0; index < 2; ++index)
        text.DrawText(mPads[index]->GetRect().xMin, top, list.depth, mLabelFont, kTitleColour, GetPadTitle(index));
}

void cAnalogueSynthPanelMod::DrawAxisCaptions(cDrawList& list, int32_t index)
{
    const cRect& marker = mMarkerRects[index];
    const cWidgetXYPad* pad = mPads[index];
    // The marker is drawn even when both captions are empty.
    DrawSprite(list, mMarker, marker, SynthColour::kWhite);
    cTextBatch& text = list.GetTextBatch();
    const cRect& edges = mPads[index]->GetRect();
    const float lineHeight = mLabelFont.sizeEntry ? mLabelFont.sizeEntry->size : kLabelSize;
    if (!pad->xCaption.IsEmpty())
        text.DrawText(marker.xMax + kCaptionGap, edges.yMax + 1.0f, list.depth, mLabelFont, kAxisColour,
                      pad->xCaption.CStr());
    if (pad->yCaption.IsEmpty())
        return;
    // A quarter turn counter-clockwise about the caption's start: it reads
    // upward along the pad's left edge, its top edge toward the left.
    const float x = edges.xMin - 1.0f - lineHeight;
    // The text grows upward from here, so starting above the marker keeps it clear of the marker's
    // upper arm.
    const float y = marker.yMin - kCaptionGap;
    // A point (a, b) of the text lands at (x + b, y - a), so 30 px along the line is 30 px up the
    // screen. With the pad's edge at 100 and a line of 8 px, x is 91 and the caption fills 91 to
    // 99, one pixel short of the edge.
    list.PushTransform({{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {x, y, 0, 1}});
    text.DrawText(0.0f, 0.0f, list.depth, mLabelFont, kAxisColour, pad->yCaption.CStr());
    // Puts the earlier transform back, or whatever is drawn next would be turned as well.
    list.PopMatrix();
}

void cAnalogueSynthPanelMod::DrawLogo(cDrawList& list)
{
    const cRect& rect = GetRect();
    const float roomLeft = rect.xMin;
    const float roomRight = mPads[0]->GetRect().xMin;
    const float roomTop = mAccel->GetRect().yMax + kLogoBelowAccel;
    const float roomBottom = mKnob->GetRect().yMin - kLogoAboveKnob;
    // The logo is left out, not scaled, when it does not fit with room to spare. With the selector
    // ending at 60 and the knob starting at 200, the room runs from 70 to 180, and a logo 110 px
    // high is already too large.
    if (mLogo->width >= roomRight - roomLeft || mLogo->height >= roomBottom - roomTop)
        return;
    const cRect logo = SpriteRectAt(mLogo, 0.5f * (roomLeft + roomRight), 0.5f * (roomTop + roomBottom));
    // What is batched so far belongs to the previous material and has to go out before the
    // material changes.
    list.FlushVertexBatch();
    cScopedMaterial mono(list, mOwner ? mOwner->GetTextMaterial() : nullptr);
    DrawSprite(list, mLogo, logo, kTitleColour);
    // The logo must be sent while its own material is still in force, before the scope ends.
    list.FlushVertexBatch();
}

bool cAnalogueSynthPanelMod::Draw(cDrawList& list)
{
    cAnalogueSynthPanel::Draw(list);
    // Runs ahead of all drawing so that this frame already shows the values just taken.
    FollowModule();
    FeedMeters();
    // At most one pad is in tilt mode, as the selector holds a single value; at 0 both are off.
    mPads[0]->SetTiltMode(mAccel->value == 1);
    mPads[1]->SetTiltMode(mAccel->value == 2);
    DrawCaptions(list);
    if (mSingleMode)
        for (int32_t index = 0; index < 2; ++index)
            DrawAxisCaptions(list, index);
    DrawLogo(list);
    // Drawn at this point so that the titles and logo lie beneath the children and the record
    // marker, which comes next, lands on top of the knob.
    DrawChildren(list);
    const cRect& knob = mKnob->GetRect();
    DrawRecordBlinkMarker(list, 0.5f * (knob.xMin + knob.xMax) + 1.0f, 0.5f * (knob.yMin + knob.yMax) + 1.0f);
    return true;
}
