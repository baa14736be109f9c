/*
 * Builds the pad editor's buttons on the cycle button, adding lamps, captions and a direction
 * panel. Constructors choose the sprites, label place and value range; the size preferences then
 * reserve width beside the button for captions or panel. Layout runs the base class first and
 * places the extra parts from the rects it leaves, so it must come before drawing. Drawing reads
 * the current value each time, so a changed value moves or lights a lamp or arrow without a new
 * layout.
 */
#include "instruments/pads/ui/TriggerPadButtons.h"

#include <cmath>

#include "instruments/pads/ui/TriggerPadSprites.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/DrawList.h"
#include "render/TextBatch.h"
#include "ui/ControlHelpers.h"

namespace
{
// Centred across, below the button.
constexpr int32_t kLabelBelowCentred = 49;
constexpr float kLabelDrop = 0.7f;
// A held button's face is a little darker.
constexpr uint32_t kPressedTint = 0xffc0c0c0;
constexpr float kSideLabelShift = 18.0f;
constexpr float kDirectionLabelShift = 35.0f;
constexpr float kCaptionSize = 6.0f;
constexpr float kCaptionTop = 15.0f;
constexpr float kCaptionGap = 2.0f;
constexpr float kCaptionIndent = 12.0f;
constexpr float kPanelGap = 2.0f;
constexpr uint32_t kGrooveColour = 0xff202020;

// The result points into the global atlas table, so nobody owns or frees it.
const cAtlasSprite* Sprite(int index) { return &gTex8888AtlasTable[index]; }

void SetBoth(cImage& image, const cAtlasSprite* sprite) { image.SetSprites(sprite, sprite, nullptr); }

void DrawSpriteIn(cDrawList& list, const cRect& rect, const cAtlasSprite* sprite, uint32_t colour)
{
    list.DrawQuad(rect, {sprite->u0, sprite->v0}, {sprite->u1, sprite->v1}, colour, 0);
}

// How far the pad button drawn in a three-way selector's body stands in from
// the body's top and bottom: a square beside the lamp column, centred, where
// the column of three lamps may stand taller.
float FaceInset(const cAtlasSprite& body)
{
    // A body 40 wide and 36 high with a lamp column of 14, for example, leaves a square of 26 and
    // an inset of 5. If the width left over exceeds the height, the inset is 0.
    const float side = std::fmin(body.width - TriggerPadSprite::kLampColumnWidth, body.height);
    return 0.5f * (body.height - side);
}
} // namespace

cTriggerPadButton::cTriggerPadButton(const char* label, const cAtlasSprite* image, const cAtlasSprite* litImage)
    : cWidgetButton(kButtonCyclePressedLook, image ? image : Sprite(TriggerPadSprite::kPadButton), nullptr)
{
    SetName(label);
    // The fallback reads the sprite the base constructor has just set. With no lit image the same
    // sprite serves for both looks, and the tint takes each colour channel to about three
    // quarters.
    SetBoth(litBackground, litImage ? litImage : background.sprite);
    if (!litImage)
        litBackground.colour = kPressedTint;
    // A plain button has the single value 0; the selectors below widen the range after this
    // constructor.
    minimum = maximum = 0;
    labelStyle.colour = kLabelColour;
    labelStyle.alignment = kLabelBelowCentred;
    labelStyle.font.Select(kLabelSize);
    labelStyle.offsetX = 0.0f;
    // The drop is a share of the font size, so the font must be selected first.
    labelStyle.offsetY = kLabelDrop * FontSizeOf(labelStyle.font);
    for (float& margin : touchMargins)
        margin = 5.0f;
}

cTriggerPadButton::~cTriggerPadButton() = default;

void cTriggerPadButton::SetIcon(const cAtlasSprite* image)
{
    // Both looks get the same image, so the mark stays while the button is held.
    SetBoth(icon, image);
    SetBoth(litIcon, image);
    // The new image may differ in size from the old one, so a layout is asked for.
    ModifyFlags(kWidgetLayoutDirty, 0, false);
}

void cTriggerPadButton::OnLayout()
{
    cWidgetButton::OnLayout();
    // The decoration fills the button's whole rect, not just its face.
    decoration.Layout(GetRect(), {0.0f, 0.0f});
}

bool cTriggerPadButton::Draw(cDrawList& list)
{
    decoration.Draw(decoration.drawRect, list, false);
    return cWidgetButton::Draw(list);
}

// ------------------------------------------------------------------ one lamp

cTriggerPadButton1LED::cTriggerPadButton1LED(const char* label) : cTriggerPadButton(label)
{
    // OnLayout reads this sprite's size, so it must be set before the first layout.
    SetBoth(mLamp, Sprite(TriggerPadSprite::kLamp));
    // The label stays centred under the face, level with its row's: moved
    // right it stood under the gap beside the button.
}

cTriggerPadButton1LED::~cTriggerPadButton1LED() = default;

// The lamp sits on the left of the face, clear of the label beside it.
void cTriggerPadButton1LED::OnLayout()
{
    cTriggerPadButton::OnLayout();
    const cRect& face = background.layoutRect;
    const cAtlasSprite* lamp = mLamp.sprite;
    // The lamp's centre lies half a lamp column plus 2 units in from the face's left edge, at mid
    // height.
    const cVector2 centre = {face.xMin + TriggerPadSprite::kLampColumnWidth * 0.5f + 2.0f, RectCentre(face).Y};
    mLampRect = CentredRect(centre, lamp->width, lamp->height);
}

bool cTriggerPadButton1LED::Draw(cDrawList& list)
{
    // The line is 1 unit high and starts 1 unit below the lamp: a lamp ending at y 20 gets it from
    // 21 to 22. It does not depend on the value.
    list.FillRect({mLampRect.xMin, mLampRect.yMax + 1.0f, mLampRect.xMax, mLampRect.yMax + 2.0f}, kGrooveColour);
    cTriggerPadButton::Draw(list);
    if (value != 0)
        DrawSpriteIn(list, mLampRect, mLamp.sprite, 0xffffffffu);
    return false;
}

// ---------------------------------------------------------------- three lamps

cTriggerPadButton3LED::cTriggerPadButton3LED(const char* label, bool lampsOnLeft)
    : cTriggerPadButton(label, Sprite(lampsOnLeft ? TriggerPadSprite::kLampBackLeft : TriggerPadSprite::kLampBackRight))
    , mLampsOnLeft(lampsOnLeft)
{
    SetBoth(mLamp, Sprite(TriggerPadSprite::kLamp));
    labelStyle.offsetX = lampsOnLeft ? -kSideLabelShift : kSideLabelShift;
    // The label hangs below the pad button, as under the plain buttons of its
    // row, not below the lamps.
    labelStyle.offsetY -= FaceInset(*background.sprite);
    mCaptionFont.Select(kCaptionSize);
    // The base constructor left the minimum at 0, so the positions are 0 to 2. Whoever moves the
    // minimum must move the maximum with it, as there are three lamps.
    maximum = minimum + 2;
    // The captions take the room on the lamps' side of the rect.
    SetContentAlignment(lampsOnLeft ? kAlignEnd : kAlignStart);
}

cTriggerPadButton3LED::~cTriggerPadButton3LED() = default;

void cTriggerPadButton3LED::SetCaption(int32_t position, const char* text)
{
    // Other positions are ignored. Captions decide how wide the button asks to be, so they belong
    // before the sizes are queried.
    if (position >= 0 && position < 3)
        mCaptions[position].AssignCStr(text);
}

// The centre line of the lamps, half a column in from the body's edge. The lamp and the captions
// are both placed from it and so stay together.
float cTriggerPadButton3LED::LampColumnX() const
{
    const cRect& body = background.layoutRect;
    const float half = TriggerPadSprite::kLampColumnWidth * 0.5f;
    return mLampsOnLeft ? body.xMin + half : body.xMax - half;
}

float cTriggerPadButton3LED::CaptionRoom() const
{
    float widest = 0.0f;
    for (const auto& caption : mCaptions)
        widest = std::fmax(widest, mCaptionFont.GetTextWidth(caption.CStr()));
    // A widest caption of 20 asks for 22 on the left and 32 on the right, where the text starts 12
    // from the lamps' centre line. With no captions no room is taken.
    return widest > 0.0f ? widest + (mLampsOnLeft ? kCaptionGap : kCaptionIndent) : 0.0f;
}

void cTriggerPadButton3LED::GetSizePreferences(cVector2* minimumSize, cVector2* preferredSize)
{
    cTriggerPadButton::GetSizePreferences(minimumSize, preferredSize);
    const float room = CaptionRoom();
    // Captions add to the width alone; the height stays that of the button.
    minimumSize->X += room;
    preferredSize->X += room;
}

cRect cTriggerPadButton3LED::GetLampRect() const
{
    // Values outside the three positions show the nearest end lamp. Row 1 sits at the body's
    // centre, rows 0 and 2 lie 12 above and below it.
    const int32_t row = ClampTo(value - minimum, 0, 2);
    const float y = RectCentre(background.layoutRect).Y + (float(row) - 1.0f) * kLampPitch;
    return CentredRect({LampColumnX(), y}, mLamp.sprite->width, mLamp.sprite->height);
}

bool cTriggerPadButton3LED::Draw(cDrawList& list)
{
    cTriggerPadButton::Draw(list);
    DrawSpriteIn(list, GetLampRect(), mLamp.sprite, 0xffffffffu);
    const float half = TriggerPadSprite::kLampColumnWidth * 0.5f;
    // The captions start at 15 and 4 above the centre and 7 below it, a slightly tighter pitch
    // than the lamps'.
    const float top = RectCentre(background.layoutRect).Y - kCaptionTop;
    cTextBatch& text = list.GetTextBatch();
    for (int32_t row = 0; row < 3; ++row)
    {
        const char* caption = mCaptions[row].CStr();
        const float y = top + float(row) * kCaptionPitch;
        float x = LampColumnX() + kCaptionIndent;
        // Taking off each caption's own width makes them all end at the same x, 2 units before the
        // lamp column.
        if (mLampsOnLeft)
            x = LampColumnX() - half - kCaptionGap - mCaptionFont.GetTextWidth(caption);
        text.DrawText(x, y, list.depth, mCaptionFont, labelStyle.colour, caption);
    }
    return false;
}

// ------------------------------------------------------------------ direction

cTriggerPadButtonDirection::cTriggerPadButtonDirection(const char* label) : cTriggerPadButton(label)
{
    labelStyle.offsetX = kDirectionLabelShift;
    // With the minimum of 0 from the base constructor this gives four values, one per arrow
    // sprite.
    maximum = 3;
    // The button keeps to the left of its rect, the panel follows it.
    SetContentAlignment(kAlignStart);
}

cTriggerPadButtonDirection::~cTriggerPadButtonDirection() = default;

void cTriggerPadButtonDirection::GetSizePreferences(cVector2* minimumSize, cVector2* preferredSize)
{
    cTriggerPadButton::GetSizePreferences(minimumSize, preferredSize);
    const cAtlasSprite* panel = Sprite(TriggerPadSprite::kDirectionPanel);
    for (cVector2* size : {minimumSize, preferredSize})
    {
        // The panel stands beside the button, so its width is added, while the height grows only
        // if the panel is the taller.
        size->X += kPanelGap + panel->width;
        size->Y = std::fmax(size->Y, panel->height);
    }
}

void cTriggerPadButtonDirection::OnLayout()
{
    cTriggerPadButton::OnLayout();
    const cRect& face = litBackground.layoutRect;
    const cAtlasSprite* panel = Sprite(TriggerPadSprite::kDirectionPanel);
    // The panel follows the laid-out face rather than the widget's rect, so it keeps its gap of 2
    // when the rect is wider than needed.
    const float left = face.xMax + kPanelGap;
    mPanelRect = CentredRect({left + panel->width * 0.5f, RectCentre(face).Y}, panel->width, panel->height);
}

cRect cTriggerPadButtonDirection::GetArrowRect() const
{
    const int32_t direction = ClampTo(value, 0, 3);
    // The four arrow sprites must follow one another in the atlas in the order of the values,
    // since the value is added to the first one's index.
    const cAtlasSprite* arrow = Sprite(TriggerPadSprite::kArrowForward + direction);
    // Reverse arrows sit below forward ones.
    const bool reverse = direction == 1 || direction == 3;
    // Y grows downward, so the positive offset of values 1 and 3 puts their arrows in the panel's
    // lower half.
    const float offset = reverse ? TriggerPadSprite::kArrowOffset : -TriggerPadSprite::kArrowOffset;
    const cVector2 centre = RectCentre(mPanelRect);
    return CentredRect({centre.X, centre.Y + offset}, arrow->width, arrow->height);
}

bool cTriggerPadButtonDirection::Draw(cDrawList& list)
{
    DrawSpriteIn(list, mPanelRect, Sprite(TriggerPadSprite::kDirectionPanel), 0xffffffffu);
    cTriggerPadButton::Draw(list);
    // The arrow comes after the panel so that it lies on top. The clamp matches the one in
    // GetArrowRect, which keeps the sprite and its rect those of the same arrow.
    DrawSpriteIn(list, GetArrowRect(), Sprite(TriggerPadSprite::kArrowForward + ClampTo(value, 0, 3)), 0xffffffffu);
    return false;
}
