/*
 * Draws one pad from two stacked images, a bus-tinted normal one and a glowing lit one, with a
 * mute mark, number and name on top. SetRect works out all positions for a cell and SetName stores
 * the text; both just mark the name dirty, and the next Draw shortens it to fit. The owner writes
 * the bus, glow and number fields directly, so Draw applies the bus afresh each time. The glow
 * fades by one step per Draw call, which ties its speed to the frame rate.
 */
#include "instruments/pads/ui/TriggerPadTile.h"

#include <cmath>

#include "base/FrameRequest.h"
#include "instruments/pads/ui/TriggerPadSprites.h"
#include "platform/DisplayMetrics.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/ControlHelpers.h"
#include "ui/UIMetrics.h"

namespace
{
// Colours hold alpha in the top byte and red in the lowest, so 0xffffdcdc is a pale blue. The bus
// tables here are indexed by bus and must be checked with IsBus first.
constexpr uint32_t kBusTints[] = {0xffffdcdc, 0xffc8ffdc, 0xffdcdcff};
constexpr uint32_t kBusTextColours[] = {0xff864f22, 0xff36672f, 0xff2a248d};
// The same hues light enough to read on the editor's dark panels (over 4.5:1).
constexpr uint32_t kBusCaptionColours[] = {0xffffc396, 0xff96dc8c, 0xffaaaaff};
constexpr int32_t kBusLitSprites[] = {TriggerPadSprite::kPadLitBus1, TriggerPadSprite::kPadLitBus2,
                                      TriggerPadSprite::kPadLitBus3};
constexpr int32_t kStretched = 0x33;
// A pad keeps its drawn size unless the cell is a fifth larger or smaller.
constexpr float kSnapFraction = 0.2f;
// Between the name's line and the outline round the pad's image under it.
constexpr float kNameClearance = 3.0f;
// Each frame without a hit keeps three quarters of the glow.
constexpr float kGlowFade = 0.25f;
// Around a hit the two images cross over: at a glow of 0.95 or more the lit one stands alone, at
// 0.05 or less the normal one does, and in between both are drawn.
constexpr float kShowNormalBelow = 0.95f;
constexpr float kShowLitAbove = 0.05f;

bool IsBus(int32_t bus) { return bus >= 0 && bus < 3; }

const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

// Rounds to the nearest whole, halves upward: 2.5 becomes 3 and -2.5 becomes -2.
float RoundEdge(float value) { return std::floor(value + 0.5f); }
} // namespace

uint32_t cTriggerPadTile::BusTint(int32_t bus) { return IsBus(bus) ? kBusTints[bus] : 0xffffffffu; }

uint32_t cTriggerPadTile::BusTextColour(int32_t bus) { return IsBus(bus) ? kBusTextColours[bus] : 0xffdcdcdcu; }

uint32_t cTriggerPadTile::BusCaptionColour(int32_t bus) { return IsBus(bus) ? kBusCaptionColours[bus] : 0xffdcdcdcu; }

cTriggerPadTile::cTriggerPadTile()
{
    mNameFont.Select(GetTextSize(kTextSizeTiny));
    mNumberFont.Select(GetTextSize(kTextSizeStandard));
    mNormal.SetSprites(Sprite(TriggerPadSprite::kPad), nullptr, nullptr);
    mNormal.alignment = kStretched;
    mLit.alignment = kStretched;
    // The lit image has no sprite until this call gives it the one for the default bus 0.
    ApplyBus();
}

void cTriggerPadTile::ApplyBus()
{
    if (!IsBus(bus))
        return;
    mNormal.colour = kBusTints[bus];
    const cAtlasSprite* lit = Sprite(kBusLitSprites[bus]);
    // Draw calls this every frame, so the sprite is swapped and laid out again only when the bus
    // has really changed.
    if (mLit.sprite != lit)
    {
        mLit.SetSprites(lit, nullptr, nullptr);
        mLit.toleranceX = mNormal.toleranceX;
        mLit.toleranceY = mNormal.toleranceY;
        mLit.Layout(mImageRect, {0.0f, 0.0f});
    }
}

float cTriggerPadTile::OutlineReach() { return Sprite(TriggerPadSprite::kPadOutline)->width * 0.5f - 1.0f; }

void cTriggerPadTile::SetRect(float left, float top, float right, float bottom, float outlineReach)
{
    // Rounding the edges themselves, not the size, keeps neighbouring cells flush: a shared edge
    // at 10.4 becomes 10 for both.
    left = RoundEdge(left);
    top = RoundEdge(top);
    right = RoundEdge(right);
    bottom = RoundEdge(bottom);
    const bool phone = GetDisplayMetrics().deviceClass == kDeviceClassPhone;
    // A cell from 0 to 100 across gives an image from 8 to 92 on a phone and from 14 to 86
    // elsewhere.
    const float inset = phone ? 0.0f : 6.0f;
    mImageRect = {left + 8.0f + inset, top + FontSizeOf(mNameFont) + 6.0f + inset, right - 8.0f - inset,
                  bottom - 8.0f - inset};
    const cAtlasSprite* pad = mNormal.sprite;
    mNormal.toleranceX = mLit.toleranceX = kSnapFraction * pad->width;
    mNormal.toleranceY = mLit.toleranceY = kSnapFraction * pad->height;
    mNormal.Layout(mImageRect, {0.0f, 0.0f});
    mLit.Layout(mImageRect, {0.0f, 0.0f});

    mNameWidth = (right - left) - 8.0f;
    // The name keeps clear of the image and of an outline round it; the
    // image keeps its sprite's size when its rectangle is a little smaller,
    // and then stands out above it.
    const float imageTop = mNormal.drawRect.yMin - outlineReach;
    // Takes the higher of two places. With an 8-unit font and the image's top 14 below the cell's,
    // no outline gives min(2, 14 - 3 - 8 = 3), so 2; an outline reaching 7 gives min(2, -4), which
    // lifts the name above the cell's top.
    const float nameTop = std::fmin(top + 2.0f, imageTop - kNameClearance - FontSizeOf(mNameFont));
    mNamePosition = {RectCentre(mImageRect).X, nameTop};
    const cAtlasSprite* mute = Sprite(TriggerPadSprite::kMuteIcon);
    mMuteRect = CentredRect(RectCentre(mImageRect), mute->width, mute->height);
    const float numberInset = phone ? 4.0f : 8.0f;
    mNumberPosition = {mImageRect.xMin + numberInset, mImageRect.yMin + numberInset};
    // The width available to the name may have changed, so it must be measured again.
    mDirty = true;
}

void cTriggerPadTile::SetName(const char* text, bool sampleMissing)
{
    // A null and an empty text are treated alike, and the missing-sample colour is then ignored.
    if (text && *text)
    {
        mName.AssignCStr(text);
        mNameColour = sampleMissing ? kMissingNameColour : kNameColour;
    }
    else
    {
        mName.AssignCStr(kEmptyName);
        mNameColour = kNameColour;
    }
    mDirty = true;
}

void cTriggerPadTile::ShortenName()
{
    // The full name stays in mName, so a wider cell later can show more of it again.
    mDisplayName.Assign(mName);
    mNameFont.TruncateStart(mDisplayName, mNameWidth);
    mDisplayWidth = mNameFont.GetTextWidth(mDisplayName.CStr());
    ++mShortenCount;
    mDirty = false;
}

void cTriggerPadTile::Draw(cDrawList& list, bool lit, int32_t indicatorAlpha)
{
    // Several changes between two draws cost a single measurement.
    if (mDirty)
        ShortenName();
    // After a hit the glow runs 1, 0.75, 0.5625 and so on; the eleventh frame without a hit
    // reaches about 0.042, where the lit image and the frame requests stop.
    glow = lit ? 1.0f : glow - glow * kGlowFade;
    // The lit pad fades a quarter a frame until it no longer shows.
    if (glow > kShowLitAbove)
        RequestFrame();
    ApplyBus();
    // The glow becomes the alpha of a white tint: 0.75 gives 191, so 0xbfffffff. It has to stay
    // within 0..1 to fit the byte.
    mLit.colour = (uint32_t(glow * 255.0f) << 24) | 0x00ffffffu;
    if (glow < kShowNormalBelow)
        mNormal.Draw(mNormal.drawRect, list, false);
    if (glow > kShowLitAbove)
        mLit.Draw(mLit.drawRect, list, false);
    if (indicatorAlpha != 0)
    {
        const cAtlasSprite* mute = Sprite(TriggerPadSprite::kMuteIcon);
        list.DrawQuad(mMuteRect, {mute->u0, mute->v0}, {mute->u1, mute->v1},
                      kMuteColour | (uint32_t(indicatorAlpha & 0xff) << 24), 0);
    }
    cTextBatch& text = list.GetTextBatch();
    if (!numberText.IsEmpty())
        text.DrawText(mNumberPosition.X, mNumberPosition.Y, list.depth, mNumberFont, kNumberColour, numberText.CStr());
    if (!mDisplayName.IsEmpty())
        text.DrawText(mNamePosition.X - mDisplayWidth * 0.5f, mNamePosition.Y, list.depth, mNameFont, mNameColour,
                      mDisplayName.CStr());
}
