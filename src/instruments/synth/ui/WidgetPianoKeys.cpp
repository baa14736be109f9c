/*
 * Turns touches and computer keys into note events for the synth, and draws the scrolling keyboard
 * they play. Positions are in octaves: UpdateRange limits mPosition plus the drag offset to give
 * mDisplay, from which hit testing, quads and labels are worked out. A sounding touch or key has a
 * record with its voice id, so its note-off ends the voice its note-on began. Draw rebuilds stale
 * labels before the quads, because that also refreshes the transpose the quads use.
 */
#include "instruments/synth/ui/WidgetPianoKeys.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioEvent.h"
#include "audio/MIDINoteName.h"
#include "audio/ScaleTable.h"
#include "audio/Transport.h"
#include "base/FrameRequest.h"
#include "instruments/synth/AnalogueSynth.h"
#include "instruments/synth/AnalogueSynthInstrument.h"
#include "instruments/synth/SynthParamId.h"
#include "instruments/synth/ui/AnalogueSynthUI.h"
#include "platform/DisplayMetrics.h"
#include "platform/FrameTiming.h"
#include "project/Project.h"
#include "project/ProjectList.h"
#include "render/DrawList.h"
#include "render/Font.h"
#include "render/Material.h"
#include "render/TextBatch.h"
#include "render/Texture.h"
#include "ui/DrawHelpers.h"
#include "ui/InputManager.h"
#include "ui/WidgetPanelScroller.h"

namespace
{
constexpr int32_t kVelocity = 100;
constexpr int32_t kLowestScaleVelocity = 40;
constexpr float kScaleVelocityRange = 110.0f;
// Black keys are drawn over 0.7 of the height but take touches in the upper 0.55 only, so the
// lower end of one plays a white key.
constexpr float kBlackKeyHeight = 0.7f;
constexpr float kBlackKeyArea = 0.55f;
constexpr float kKeyDepth = 0.05f;
constexpr float kDragMillimetres = 2.0f;
constexpr float kGlideSpeed = 2.0f;
constexpr float kLabelRaise = 0.08f;
constexpr float kTransposedLabelLines = 1.3f;
constexpr float kBlackKeyRowHeight = 0.32421875f;
constexpr float kBlackKeyRowInset = 1.0f / 512.0f;
constexpr float kPressedOverlayTop = 1.0f / 256.0f;
constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kLabelColour = 0xff505050u;
constexpr uint32_t kTransposedColour = 0xff4040c8u;
constexpr float kMarkerX = 16.0f;
constexpr float kMarkerY = 18.0f;
// Semitones of the black keys after each white key of an octave; -1 where
// the piano has none (after E and B).
constexpr int32_t kBlackSemitones[7] = {1, 3, -1, 6, 8, 10, -1};

// What the set-1 scan codes 0..53 play: rows of in-scale keys (Q and Z),
// rows of out-of-scale keys (the digits from 2 and A from S); -1 none.
enum eKeyRow : int32_t
{
    kRowNone = 0,
    kRowInScaleUpper,
    kRowInScaleLower,
    kRowOutOfScaleUpper,
    kRowOutOfScaleLower,
};
struct cKeyMapping
{
    // The index counts from the row's first key. In an out-of-scale row, index i is the gap after
    // in-scale key i, matching kBlackSemitones.
    int32_t row;
    int32_t index;
};
// Codes between the rows, such as 14 or 30, give kRowNone. Code 18 gives the upper in-scale row,
// index 2.
constexpr cKeyMapping MapScanCode(int32_t code)
{
    if (code >= 16 && code <= 27)
        return {kRowInScaleUpper, code - 16};
    if (code >= 44 && code <= 53)
        return {kRowInScaleLower, code - 44};
    if (code >= 3 && code <= 13)
        return {kRowOutOfScaleUpper, code - 3};
    if (code >= 31 && code <= 40)
        return {kRowOutOfScaleLower, code - 31};
    return {kRowNone, -1};
}

std::unique_ptr<cMaterial> KeyMaterial(const char* name, eSampling sampling)
{
    auto material = std::make_unique<cMaterial>(kBlendAlpha);
    material->sampling = sampling;
    if (cTexture* texture = cTexture::Load(name, 0))
    {
        material->SetTexture(texture);
        // The reference from Load is given back once the material has the texture. If loading
        // fails, the caller still gets a material, without a texture.
        ReleaseTextureReference(texture);
    }
    return material;
}

// Rounding down rather than towards zero keeps the result from 0 up to 1 for negative input too:
// -0.25 gives 0.75.
float Fraction(float x) { return x - std::floor(x); }

float LineHeight(const cFontHandle& font, float size) { return font.sizeEntry ? font.sizeEntry->size : size; }
} // namespace

cWidgetPianoKeys::cWidgetPianoKeys(cAnalogueSynthUI* owner, bool clip) : cAnalogueSynthPanel(owner, 0), mClip(clip)
{
    SetName("PianoKeys");
    const bool tablet = GetDisplayMetrics().deviceClass == kDeviceClassTablet;
    // The white keys need repeating sampling because one background quad runs its u over many
    // keys.
    mWhiteKeys = KeyMaterial(tablet ? "Textures/KeysWhite_x2.pvr" : "Textures/KeysWhite.pvr", kSamplingLinearRepeat);
    mBlackKeys = KeyMaterial(tablet ? "Textures/KeysBlack_x2.pvr" : "Textures/KeysBlack.pvr", kSamplingLinear);
    if (cScaleTable* table = cScaleTable::GetInstance())
        mScale = table->GetScale(0);
    // The count is inclusive: one quad for the background besides the pressed overlays. Quad 1
    // gets indices 4, 5, 6 and 7, 5, 6. The black keys share this table.
    for (int32_t quad = 0; quad <= kMaxInScaleQuads; ++quad)
    {
        const uint16_t base = uint16_t(4 * quad);
        const uint16_t order[6] = {
            base, uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 3), uint16_t(base + 1), uint16_t(base + 2)};
        std::copy(order, order + 6, mIndices + 6 * quad);
    }
    UpdateRange();
}

// Without a scale the counts are those of a piano, 7 and 12. At least 1 is returned, because
// callers divide by both.
int32_t cWidgetPianoKeys::InScaleCount() const { return mScale ? std::max(1, mScale->GetInScaleCount()) : 7; }

int32_t cWidgetPianoKeys::StepCount() const { return mScale ? std::max(1, mScale->GetStepCount()) : 12; }

// A key number counts the scale's steps from octave 0. With 7 steps, key 16 is step 2 of octave 2,
// so its note is 24 plus that step's semitone.
int32_t cWidgetPianoKeys::NoteOfKey(int32_t key) const
{
    const int32_t steps = StepCount();
    const int32_t semitone = mScale ? mScale->GetSteps()[key % steps].semitone : key % steps;
    return key / steps * 12 + semitone;
}

float cWidgetPianoKeys::KeyLeft(int32_t key, float display, bool* inScale)
{
    const int32_t steps = StepCount();
    const int32_t n = InScaleCount();
    const int32_t firstOctave = int32_t(float(steps) * display) / steps;
    const cScaleStep* step = mScale ? &mScale->GetSteps()[key % steps] : nullptr;
    *inScale = !step || step->inScale;
    // Places are counted in key widths from the first shown octave. With 7 in-scale keys, 12 steps
    // and a display of 3.5, key 48 at step position 0 has place 7 and lands 7 - 3.5 = 3.5 widths
    // from the left.
    const float place = float(n * (key / steps - firstOctave)) + (step ? step->keyPosition : 0.0f);
    // An out-of-scale key is moved back half a width, so it straddles the line between its
    // neighbours.
    const float left = (*inScale ? place : place - 0.5f) - Fraction(display) * float(n);
    return GetRect().xMin + left * mKeyWidth;
}

int32_t cWidgetPianoKeys::Transpose() const
{
    const cProjectList* projects = cProjectList::GetInstance();
    const cProject* project = projects ? projects->GetCurrentProject() : nullptr;
    return project ? project->GetTranspose() : 0;
}

// Moving by whole octaves keeps a note's letter when transposing takes it out of the playable
// range.
int32_t cWidgetPianoKeys::Fold(int32_t note)
{
    while (note < kLowestNote)
        note += 12;
    while (note > kHighestFoldedNote)
        note -= 12;
    return note;
}

void cWidgetPianoKeys::OnLayout() { UpdateRange(); }

void cWidgetPianoKeys::OnStateChange() { UpdateRange(); }

void cWidgetPianoKeys::SetPosition(float position, float glide)
{
    mPosition = position;
    // The glide must be set before UpdateRange, which drops it if the new position is the one
    // already shown.
    mGlide = glide;
    UpdateRange();
}

void cWidgetPianoKeys::SetKeyWidth(float pixels)
{
    mKeyWidth = pixels;
    UpdateRange();
}

void cWidgetPianoKeys::SetScale(int32_t index)
{
    const cScaleTable* table = cScaleTable::GetInstance();
    const cScale* scale = table ? table->GetScale(index) : nullptr;
    // An unknown index keeps the present scale rather than leaving none.
    if (index == mScaleIndex || !scale)
        return;
    mScaleIndex = index;
    mScale = scale;
    UpdateRange();
}

void cWidgetPianoKeys::CommitDrag()
{
    // The offset becomes part of the position: 3 with a drag of 0.5 is 3.5. UpdateRange limits it
    // before the delegate is told, so listeners get the position really used.
    mPosition += mDragOffset;
    mDragOffset = 0.0f;
    mGlide = 0.0f;
    UpdateRange();
    scrolledDelegate.Invoke(mPosition, static_cast<cWidget*>(this));
}

void cWidgetPianoKeys::SetPlayOnly(bool playOnly)
{
    if (playOnly == mPlayOnly)
        return;
    mPlayOnly = playOnly;
    if (playOnly)
    {
        // A drag under way keeps the place it has reached; a finger that had not yet dragged
        // leaves the position alone.
        if (mScrollTouch >= 0 && mDragStart >= 0.0f)
            CommitDrag();
        mScrollTouch = -1;
    }
    else if (cTouchNote* newest = mTouchNotes.First())
    {
        // A finger already down takes over scrolling. Starting from its last x means that what it
        // slid while playing does not count towards a drag.
        mScrollTouch = newest->touchId;
        mTouchDownX = newest->touchX;
    }
    mDragOffset = 0.0f;
    // A negative start means that no drag has begun.
    mDragStart = -1.0f;
}

void cWidgetPianoKeys::UpdateRange()
{
    const cRect& rect = GetRect();
    const float width = std::max(0.0f, rect.xMax - rect.xMin);
    // A key narrower than a pixel (a squeezed panel) shows no keys at all.
    mVisibleKeys = mKeyWidth >= 1.0f ? width / mKeyWidth : 0.0f;
    const float n = float(InScaleCount());
    const float low = float(kLowestNote) / 12.0f;
    // The visible span is taken off the top, so the last key stops at the right edge: 14 visible
    // keys at 7 per octave take off 2 octaves.
    const float high = float(kHighestNote) / 12.0f - mVisibleKeys / n;
    // The low limit is applied last, so it wins when the view is wider than the whole range and
    // high falls below low.
    if (mPosition > high)
        mPosition = high;
    if (mPosition < low)
        mPosition = low;
    float display = mPosition + mDragOffset;
    // Nothing has moved, so there is nothing to glide over. A layout or state change that leaves
    // the place unchanged ends a running glide in this way too.
    if (display == mDisplay)
        mGlide = 0.0f;
    mClampedLow = mClampedHigh = false;
    // Only the shown position is limited, not the drag offset, so a finger that overshoots an end
    // must come back as far before the keys move again.
    if (display <= low)
    {
        mClampedLow = true;
        display = low;
    }
    else if (display >= high)
    {
        mClampedHigh = true;
        display = high;
    }
    mDisplay = display;
    // These are true within one octave of an end, before the keyboard actually stops there.
    mAtBottom = low > display - 1.0f;
    mAtTop = high < display + 1.0f;
    const float steps = float(StepCount());
    mFirstKey = int32_t(steps * display);
    // The extra key covers the one partly in view at the right. With 14 visible keys, 7 in scale,
    // 12 steps and a display of 3, the keys run from 36 to 61.
    mLastKey = int32_t(mVisibleKeys / n * steps + float(mFirstKey)) + 1;
    mLabelsDirty = true;
}

void cWidgetPianoKeys::PostNote(uint8_t type, int32_t note, int32_t velocity, uint32_t id) const
{
    cAnalogueSynth* module = GetModule();
    if (!module)
        return;
    cAudioEvent event;
    event.type = type;
    event.SetNote(uint8_t(note), uint8_t(velocity));
    // The note-on and note-off of one voice carry the same id, so two fingers on one note can be
    // ended separately.
    event.wordB = id;
    event.slot = uint8_t(GetInstrument()->GetSlot());
    module->PostEvent(event);
}

int32_t cWidgetPianoKeys::NoteAt(float x, float y)
{
    const cRect& rect = GetRect();
    const float width = rect.xMax - rect.xMin;
    // A captured finger may leave the keyboard; holding x one pixel inside makes it play the edge
    // key.
    const float r = (std::clamp(x, rect.xMin + 1.0f, rect.xMax - 1.0f) - rect.xMin) / width;
    const int32_t n = InScaleCount();
    if (mScaleIndex != 0 || y > rect.yMin + kBlackKeyArea * (rect.yMax - rect.yMin))
    {
        // Here keys are counted in scale only. At the left edge with 7 per octave and a display of
        // 3.5, 24.5 gives key 24, the fourth of octave 3; in a major scale that is 36 + 5 = 41.
        const int32_t key = int32_t(r * mVisibleKeys + float(n) * mDisplay);
        const int32_t inOctave = key % n;
        const int32_t semitone = mScale ? mScale->GetInScaleSemitones()[inOctave] : inOctave;
        // What is left after taking off the key within the octave is a multiple of n, so the
        // division loses nothing.
        return (key - inOctave) * 12 / n + semitone;
    }
    // The upper part of a piano: the nearest black key.
    const float c = r * mVisibleKeys + 7.0f * mDisplay - 0.5f;
    // The half key taken off makes slot i span the line between white keys i and i + 1, where a
    // black key sits. For c = 21.2 the slot is 0 in octave 3, so the note is 36 + 1 = 37.
    const int32_t i = int32_t(c);
    const int32_t o = i % 7;
    const int32_t base = (i - o) * 12 / 7;
    if (kBlackSemitones[o] >= 0)
        return base + kBlackSemitones[o];
    // Slots 2 and 6 have no black key. The left half of such a slot goes to the black key before
    // it and the right half to the one after, which for slot 6 lies in the next octave.
    if (Fraction(c) < 0.5f)
        return base + kBlackSemitones[o - 1];
    return o == 6 ? base + 12 + kBlackSemitones[0] : base + kBlackSemitones[o + 1];
}

int32_t cWidgetPianoKeys::Velocity(float y)
{
    if (mScaleIndex == 0)
        return kVelocity;
    const cRect& rect = GetRect();
    // In other scales the height sets the loudness: 40 at the top, 95 halfway, and 127 from about
    // 0.79 down. The clamp serves a captured finger that has left the rect.
    const int32_t velocity =
        int32_t((y - rect.yMin) / (rect.yMax - rect.yMin) * kScaleVelocityRange + float(kLowestScaleVelocity));
    return std::clamp(velocity, kLowestScaleVelocity, 127);
}

cWidgetPianoKeys::cTouchNote* cWidgetPianoKeys::FindTouchNote(int32_t touchId)
{
    for (cTouchNote* record = mTouchNotes.First(); record; record = mTouchNotes.Next(record))
        if (record->touchId == touchId)
            return record;
    return nullptr;
}

bool cWidgetPianoKeys::HandleTouch(int32_t type, cTouch* touch, cWidget* captor)
{
    if (!GetModule())
        return true;
    if (!HasFlags(kWidgetShown))
        return false;
    const cRect& rect = GetRect();
    // Keys of no width show nothing and take nothing.
    if (mVisibleKeys <= 0.0f || rect.xMax - rect.xMin < 2.0f)
        return false;
    // A new touch must start on the keys, but once captured it is followed anywhere.
    if (captor != this && (type != kTouchDown || !rect.Contains(touch->position)))
        return false;
    const float x = touch->position.X;
    const float y = touch->position.Y;
    // The unfolded note tells which key to show pressed; the folded one is what sounds.
    const int32_t unfolded = NoteAt(x, y) + Transpose();
    const int32_t note = Fold(unfolded);
    const int32_t velocity = Velocity(y);
    if (type == kTouchDown)
    {
        CaptureTouch(touch->id);
        mLastTouchedNote = note;
        // The first finger down becomes the one that scrolls, and further fingers just play.
        if (!mPlayOnly && mScrollTouch < 0)
        {
            mScrollTouch = touch->id;
            mTouchDownX = x;
            mDragOffset = 0.0f;
            mDragStart = -1.0f;
        }
        // If no record is free, no note is started, as nothing could end it later.
        if (cTouchNote* record = mTouchNotes.Take())
        {
            *record = {unfolded, note, MakeVoiceId(kVoiceSourceUser), touch->id, x};
            PostNote(kAudioEventNoteOn, note, velocity, record->id);
        }
        return true;
    }
    if (type == kTouchMove)
    {
        if (touch->id == mScrollTouch && !mPlayOnly)
        {
            // A drag starts after more than 2 mm of travel, and from the point reached, so the
            // keys do not jump by that distance.
            if (mDragStart < 0.0f &&
                std::fabs(x - mTouchDownX) > kDragMillimetres * GetDisplayMetrics().pixelsPerMillimetre)
                mDragStart = x;
            if (mDragStart >= 0.0f)
            {
                mGlide = 0.0f;
                // Pixels become octaves, and moving left goes up: on 700 pixels with 14 keys at 7
                // per octave, 175 pixels left adds 0.5.
                mDragOffset = (mDragStart - x) * mVisibleKeys / (float(InScaleCount()) * (rect.xMax - rect.xMin));
                UpdateRange();
            }
            // The scrolling finger keeps its first note, even before the drag starts; other
            // fingers change notes as they slide.
            return true;
        }
        mLastTouchedNote = note;
        if (cTouchNote* record = FindTouchNote(touch->id))
        {
            record->touchX = x;
            if (note != record->note)
            {
                // Sliding across keys: the new note starts before the old one ends.
                const uint32_t id = MakeVoiceId(kVoiceSourceUser);
                PostNote(kAudioEventNoteOn, note, velocity, id);
                // The old voice's note and id are still in the record, so this must be posted
                // before the record is overwritten.
                PostNote(kAudioEventNoteOff, record->note, velocity, record->id);
                record->unfoldedNote = unfolded;
                record->note = note;
                record->id = id;
            }
        }
        return true;
    }
    // Every type other than down and move ends the touch.
    mLastTouchedNote = -1;
    if (touch->id == mScrollTouch)
    {
        mScrollTouch = -1;
        if (mDragStart >= 0.0f)
            CommitDrag();
        mDragStart = -1.0f;
    }
    if (cTouchNote* record = FindTouchNote(touch->id))
    {
        // The recorded note is ended, not the one now under the finger, since a scroll may have
        // moved the keys.
        PostNote(kAudioEventNoteOff, record->note, velocity, record->id);
        mTouchNotes.Release(record);
    }
    return true;
}

bool cWidgetPianoKeys::HandleKey(const cKeyEvent* event)
{
    // An event with a character but no key code is left to others.
    if (!HasFlags(kWidgetTakesKeys) || !GetModule() || (event->keyCode < 0 && event->character >= 0))
        return false;
    // Only codes of the table's rows are looked up: Space, the keypad and
    // extended keys (bit 8) lie beyond it.
    const int32_t code = event->scanCode;
    if (code < 0 || code >= kScanCodeCount || (code & 0x100))
        return false;
    const cKeyMapping mapping = MapScanCode(code);
    if (mapping.row == kRowNone)
        return false;
    if (event->action != 1)
    {
        // The release is matched by scan code, so it ends the right voice even if position, scale
        // or transpose changed while the key was held.
        for (cKeyNote* record = mKeyNotes.First(); record; record = mKeyNotes.Next(record))
            if (record->scanCode == code)
            {
                PostNote(kAudioEventNoteOff, record->note, kVelocity, record->id);
                mKeyNotes.Release(record);
                break;
            }
        return true;
    }
    // A repeated press of a held key is taken but starts no second voice.
    for (cKeyNote* record = mKeyNotes.First(); record; record = mKeyNotes.Next(record))
        if (record->scanCode == code)
            return true;
    // The octave is cut down to a whole number: position 3.5 plays from octave 3. A drag not yet
    // committed does not count.
    const int32_t base = int32_t(mPosition);
    int32_t note = -1;
    if (mapping.row == kRowInScaleUpper || mapping.row == kRowInScaleLower)
    {
        const int32_t n = InScaleCount();
        const int32_t octave = base + (mapping.row == kRowInScaleUpper ? 1 : 0);
        const int32_t semitone = mScale ? mScale->GetInScaleSemitones()[mapping.index % n] : mapping.index % n;
        // The row runs on into further octaves: in a major scale with base 3, index 8 of the upper
        // row is (1 + 4) * 12 + 2 = 62.
        note = (mapping.index / n + octave) * 12 + semitone;
    }
    else if (mScaleIndex == 0 && kBlackSemitones[mapping.index % 7] >= 0)
    {
        const int32_t octave = base + (mapping.row == kRowOutOfScaleUpper ? 1 : 0);
        // Index 0 of the lower row with base 3 gives 36 + 1 = 37. Index 2 has no black key and
        // leaves note at -1.
        note = (mapping.index / 7 + octave) * 12 + kBlackSemitones[mapping.index % 7];
    }
    // A key of the rows that has no note is still taken, so it does not act elsewhere.
    if (note < 0)
        return true;
    const int32_t unfolded = note + Transpose();
    if (cKeyNote* record = mKeyNotes.Take())
    {
        *record = {unfolded, Fold(unfolded), MakeVoiceId(kVoiceSourceUser), code};
        PostNote(kAudioEventNoteOn, record->note, kVelocity, record->id);
    }
    return true;
}

void cWidgetPianoKeys::CancelInput()
{
    // The first record is fetched anew each time, because releasing one removes it from the list.
    while (cTouchNote* record = mTouchNotes.First())
    {
        PostNote(kAudioEventNoteOff, record->note, 0, record->id);
        mTouchNotes.Release(record);
    }
    while (cKeyNote* record = mKeyNotes.First())
    {
        PostNote(kAudioEventNoteOff, record->note, 0, record->id);
        mKeyNotes.Release(record);
    }
    mLastTouchedNote = -1;
    mScrollTouch = -1;
    // An unfinished drag is dropped, not committed, so mPosition stays as it was.
    mDragOffset = 0.0f;
    mDragStart = -1.0f;
}

void cWidgetPianoKeys::AddQuad(cVertexXYZColourTex1* vertices, int32_t quad, const cRect& rect, float u0, float v0,
                               float u1, float v1) const
{
    // The corner order, top pair then bottom pair, is what mIndices expects. There is no bounds
    // check here, so the callers must limit the quad number.
    cVertexXYZColourTex1* v = vertices + 4 * quad;
    v[0] = {rect.xMin, rect.yMin, kKeyDepth, kWhite, u0, v0};
    v[1] = {rect.xMax, rect.yMin, kKeyDepth, kWhite, u1, v0};
    v[2] = {rect.xMin, rect.yMax, kKeyDepth, kWhite, u0, v1};
    v[3] = {rect.xMax, rect.yMax, kKeyDepth, kWhite, u1, v1};
}

// The white keys: one quad whose texture repeats once per key.
void cWidgetPianoKeys::AddBackground(float firstU)
{
    // One unit of u is one key, so firstU is how far the first key is scrolled off. The lower half
    // of the texture is the key at rest; the upper half serves the pressed overlay.
    AddQuad(mInScaleVertices, mInScaleQuads++, GetRect(), firstU, 0.5f, firstU + mVisibleKeys, 1.0f);
}

int32_t cWidgetPianoKeys::BuildKeyQuads(int32_t key)
{
    const cRect& rect = GetRect();
    const int32_t first = NoteOfKey(key);
    const int32_t base = first + mCachedTranspose;
    // A bit mask of 32 notes from base up, bit 0 being base itself, so one request covers many
    // keys.
    uint32_t pressed = 0;
    if (cAnalogueSynth* module = GetModule())
        pressed = uint32_t(module->GetParamInt(MakeSynthParamId(kSynthParamHeldKeys, base)));
    // This keyboard's own touches are added by unfolded note, so the key under the finger shows
    // pressed even if another octave sounds.
    for (cTouchNote* record = mTouchNotes.First(); record; record = mTouchNotes.Next(record))
        if (record->unfoldedNote >= base && record->unfoldedNote < base + 32)
            pressed |= 1u << (record->unfoldedNote - base);
    for (; key <= mLastKey; ++key)
    {
        const int32_t offset = NoteOfKey(key) - first;
        // The mask ends here. The key is returned for the next call to start from, with a new base
        // and mask: from note 36 one call reaches note 67.
        if (offset > 31)
            return key;
        const bool down = (pressed >> offset) & 1u;
        bool inScale = true;
        const float left = KeyLeft(key, mDisplay, &inScale);
        if (!inScale)
        {
            if (mOutOfScaleQuads >= kMaxOutOfScaleQuads)
                continue;
            const float row = mScale ? mScale->GetSteps()[key % StepCount()].textureRow : 0.0f;
            const cRect keyRect = {left, rect.yMin, left + mKeyWidth,
                                   rect.yMin + kBlackKeyHeight * (rect.yMax - rect.yMin)};
            // The texture's left half shows a black key at rest, the right half a pressed one.
            const float u0 = down ? 0.5f : 0.0f;
            AddQuad(mOutOfScaleVertices, mOutOfScaleQuads++, keyRect, u0, row + kBlackKeyRowInset, u0 + 0.5f,
                    row + kBlackKeyRowHeight);
        }
        else if (down && mInScaleQuads <= kMaxInScaleQuads)
            AddQuad(mInScaleVertices, mInScaleQuads++, {left, rect.yMin, left + mKeyWidth, rect.yMax}, 0.0f,
                    kPressedOverlayTop, 1.0f, 0.5f);
    }
    return -1;
}

bool cWidgetPianoKeys::DrawGlide()
{
    if (mGlide == 0.0f)
        return false;
    // The step grows with the distance left: a glide of 1 shrinks by 4 * gFramePeriod in a frame,
    // and near 0 by about half that.
    const float step = kGlideSpeed * gFramePeriod * (1.0f + std::fabs(mGlide));
    const float next = mGlide > 0.0f ? mGlide - step : mGlide + step;
    // A change of sign means the glide passed its end. Returning false makes Draw build the
    // resting keys in the same frame.
    if ((mGlide > 0.0f) != (next > 0.0f) || next == 0.0f)
    {
        mGlide = 0.0f;
        return false;
    }
    mGlide = next;
    // Without asking for another frame the glide could stand still halfway.
    RequestFrame();
    const float n = float(InScaleCount());
    // The remainder takes whole octaves off the shift, which leaves the repeating picture the
    // same.
    AddBackground(Fraction(n * mDisplay) + std::fmod(mGlide * n, n));
    if (mScaleIndex == 0)
    {
        const cRect& rect = GetRect();
        const float display = mDisplay + mGlide;
        const int32_t steps = StepCount();
        const int32_t last = int32_t(mVisibleKeys / n * float(steps) + float(int32_t(float(steps) * display))) + 1;
        // The shifted display can fall below octave 0, and a negative key would index outside the
        // steps.
        for (int32_t key = std::max(0, int32_t(float(steps) * display)); key <= last; ++key)
        {
            bool inScale = true;
            const float left = KeyLeft(key, display, &inScale);
            if (inScale || mOutOfScaleQuads >= kMaxOutOfScaleQuads)
                continue;
            const float row = mScale ? mScale->GetSteps()[key % steps].textureRow : 0.0f;
            // Keys are drawn at rest throughout a glide, using the left half of the texture.
            AddQuad(mOutOfScaleVertices, mOutOfScaleQuads++,
                    {left, rect.yMin, left + mKeyWidth, rect.yMin + kBlackKeyHeight * (rect.yMax - rect.yMin)}, 0.0f,
                    row + kBlackKeyRowInset, 0.5f, row + kBlackKeyRowHeight);
        }
    }
    return true;
}

void cWidgetPianoKeys::FlushQuads(cDrawList& list)
{
    // What others batched goes out in their material, not the keys'.
    list.FlushAll();
    if (mInScaleQuads > 0)
    {
        cScopedMaterial material(list, mWhiteKeys.get());
        list.DrawDirect(kPrimitiveTriangles, cVertexXYZColourTex1::kFormat, mInScaleVertices,
                        uint32_t(4 * mInScaleQuads), mIndices, uint32_t(6 * mInScaleQuads));
    }
    if (mOutOfScaleQuads > 0 && mScaleIndex == 0)
    {
        // The black keys go out after the white ones so that they lie on top, and only for scale
        // 0.
        cScopedMaterial material(list, mBlackKeys.get());
        list.DrawDirect(kPrimitiveTriangles, cVertexXYZColourTex1::kFormat, mOutOfScaleVertices,
                        uint32_t(4 * mOutOfScaleQuads), mIndices, uint32_t(6 * mOutOfScaleQuads));
    }
}

void cWidgetPianoKeys::RebuildLabels()
{
    const cRect& rect = GetRect();
    if (mKeyWidth < 34.0f)
        mLabelSize = 6.0f;
    else if (mKeyWidth < 40.0f)
        mLabelSize = 8.0f;
    else if (mKeyWidth < 50.0f)
        mLabelSize = 10.0f;
    else
        mLabelSize = 11.0f;
    mLabelFont = cFontHandle::CopyWithSize(mOwner->GetLabelFont(), mLabelSize);
    // BuildKeyQuads reads this value too, so labels and pressed keys agree on the transpose.
    mCachedTranspose = Transpose();
    const float lineHeight = LineHeight(mLabelFont, mLabelSize);
    const float baseline = rect.yMax - kLabelRaise * (rect.yMax - rect.yMin);
    mLabelCount = 0;
    for (int32_t key = mFirstKey; key <= mLastKey && mLabelCount < kMaxLabels; ++key)
    {
        bool inScale = true;
        const float left = KeyLeft(key, mDisplay, &inScale);
        const int32_t note = NoteOfKey(key);
        // The piano names just its Cs; other scales name every in-scale key.
        if (!inScale || (mScaleIndex == 0 && note % 12 != 0))
            continue;
        cLabel& label = mLabels[mLabelCount++];
        GetMIDINoteName(label.name, note);
        const float centre = left + 0.5f * mKeyWidth;
        label.x = centre - 0.5f * mLabelFont.GetTextWidth(label.name.CStr());
        label.y = baseline;
        label.transposed.AssignCStr("");
        // With a transpose of 2, key 60 shows its own name and, below it in brackets, that of note
        // 62. The first name is raised by 1.3 lines to make room.
        if (mCachedTranspose != 0)
        {
            cGenStringFixed<8> name;
            GetMIDINoteName(name, note + mCachedTranspose);
            label.transposed.Printf("(%s)", name.CStr());
            label.transposedX = centre - 0.5f * mLabelFont.GetTextWidth(label.transposed.CStr());
            label.transposedY = baseline;
            label.y = baseline - kTransposedLabelLines * lineHeight;
        }
    }
    mLabelsDirty = false;
}

void cWidgetPianoKeys::DrawLabels(cDrawList& list) const
{
    const float lineHeight = LineHeight(mLabelFont, mLabelSize);
    cTextBatch& text = list.GetTextBatch();
    for (int32_t index = 0; index < mLabelCount; ++index)
    {
        const cLabel& label = mLabels[index];
        // The stored y is the bottom of the line, so the line height is taken off to draw from its
        // top.
        text.DrawText(label.x, label.y - lineHeight, list.depth, mLabelFont, kLabelColour, label.name.CStr());
        if (!label.transposed.IsEmpty())
            text.DrawText(label.transposedX, label.transposedY - lineHeight, list.depth, mLabelFont, kTransposedColour,
                          label.transposed.CStr());
    }
}

bool cWidgetPianoKeys::Draw(cDrawList& list)
{
    if (Transpose() != mCachedTranspose || mLabelsDirty)
        RebuildLabels();
    mInScaleQuads = mOutOfScaleQuads = 0;
    // Leaving here, before the clip is pushed, means there is none to pop.
    if (mVisibleKeys <= 0.0f)
        return true;
    const cRect& rect = GetRect();
    bool clipped = false;
    if (mClip)
    {
        cRect area = mOwner->GetScroller()->GetRect();
        // The clip is what the scroller and the keyboard have in common, so keys scrolled out of
        // the panel do not show over its surroundings.
        area = {std::max(area.xMin, rect.xMin), std::max(area.yMin, rect.yMin), std::min(area.xMax, rect.xMax),
                std::min(area.yMax, rect.yMax)};
        clipped = list.PushClipRect(area);
    }
    if (!DrawGlide())
    {
        AddBackground(Fraction(float(InScaleCount()) * mDisplay));
        // Each pass covers the keys one pressed mask can describe, until -1 says the last key is
        // done.
        for (int32_t key = mFirstKey; key >= 0;)
            key = BuildKeyQuads(key);
    }
    FlushQuads(list);
    // Labels are placed for the resting position, so they stay hidden during a glide. DrawGlide
    // may just have cleared mGlide, and then they return in this very frame.
    if (mGlide == 0.0f)
        DrawLabels(list);
    if (clipped)
        list.PopClipRect();
    // The marker is drawn after the clip is popped, so the scroller's edge does not cut it.
    if (gTransport.eraseKeys.load())
        DrawRecordBlinkMarker(list, rect.xMin + kMarkerX, rect.yMin + kMarkerY);
    return true;
}
