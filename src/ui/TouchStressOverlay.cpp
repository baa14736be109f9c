/*
 * Plays simulated fingers into the widget manager's touch queue and draws their tracks as lines.
 * Each Draw first steps the running fingers, posting their moves and ups, then starts at most one
 * idle finger, posting its down, and asks for another frame while any finger runs or is wanted. A
 * finger's progress alone tells running from idle, and one id counter serves all fingers. The
 * switching tap changes only the wanted number, so fingers already down still finish with an up.
 */
#include "ui/TouchStressOverlay.h"

#include <climits>

#include "base/FrameRequest.h"
#include "base/Random.h"
#include "render/DrawList.h"
#include "render/Material.h"
#include "render/TextBatch.h"
#include "ui/WidgetManager.h"

namespace
{
constexpr float kMarginX = 40.0f;
constexpr float kMarginY = 80.0f;
// Half of all fingers drag, in 2 to 20 frames; taps take ten frames.
constexpr int32_t kDragChoices = 10;
constexpr int32_t kFirstDragChoice = 5;
constexpr float kSlowestDrag = 0.05f;
constexpr float kDragSpeedRange = 0.5f;
constexpr float kTapSpeed = 0.1f;
// One in ten taps is a double tap, then one in ten of the rest a triple.
constexpr int32_t kTapCountChoices = 20;
constexpr int32_t kMultiTapChoices = 2;
constexpr float kCrossArm = 10.0f;
constexpr float kLineDepth = 1.0f;
constexpr uint32_t kPathColour = 0xffc8c8c8;
constexpr uint32_t kCrossColour = 0xff0000ff;
constexpr uint32_t kCaptionColour = 0xff2020ff;
constexpr float kCaptionSize = 12.0f;
constexpr float kCaptionX = 10.0f;
constexpr float kCaptionY = 35.0f;
constexpr const char* kCaption = "TOUCH STRESS";

int32_t gLastTouchId = 0;

int32_t NextTouchId()
{
    // Tested before adding, because signed overflow is undefined; the counter begins at 0, so the
    // first id is 1.
    gLastTouchId = gLastTouchId == INT32_MAX ? 1 : gLastTouchId + 1;
    return gLastTouchId;
}

void Post(int32_t type, const cTouch& touch)
{
    // Without a manager the event is dropped, yet the finger still runs its course.
    if (cWidgetManager* manager = cWidgetManager::GetInstance())
        manager->PostTouchEvent(type, touch);
}

cVertexXYZColour Vertex(float x, float y, uint32_t colour) { return {x, y, kLineDepth, colour}; }
} // namespace

void cTouchStressOverlay::SetLastTouchId(int32_t id) { gLastTouchId = id; }

int32_t cTouchStressOverlay::GetLastTouchId() { return gLastTouchId; }

// The random numbers are drawn in a fixed order, so a run can be repeated.
void cTouchStressOverlay::cFinger::Start()
{
    const cWidgetManager* manager = cWidgetManager::GetInstance();
    const float width = manager ? manager->GetScreenRect().xMax : 0.0f;
    const float height = manager ? manager->GetScreenRect().yMax : 0.0f;
    // Choices 5 to 9 drag and lower ones tap. A drag draws three more numbers than a tap, so this
    // choice shifts every later draw.
    const int32_t choice = RandomInt(kDragChoices);
    const float x = kMarginX + RandomFloat(width - kMarginX);
    const float y = kMarginY + RandomFloat(height - kMarginY);
    if (choice >= kFirstDragChoice)
    {
        const float targetX = kMarginX + RandomFloat(width - kMarginX);
        const float targetY = kMarginY + RandomFloat(height - kMarginY);
        target = {targetX, targetY};
        speed = kSlowestDrag + RandomFloat(kDragSpeedRange);
    }
    else
    {
        // One pixel away on each axis, so a tap hardly moves: at 0.1 a frame it posts nine moves,
        // then the up on the tenth step.
        target = {x + 1.0f, y + 1.0f};
        speed = kTapSpeed;
    }
    start = position = {x, y};
    progress = 0.0f;
    touch.id = NextTouchId();
    touch.SetPosition(x, y, true);
    // Drags get a tap count too. The second draw happens only when the first misses, so with even
    // draws a triple comes up in 0.9 x 0.1, or 9%, of starts.
    if (RandomInt(kTapCountChoices) < kMultiTapChoices)
        touch.tapCount = 2;
    else
        touch.tapCount = RandomInt(kTapCountChoices) < kMultiTapChoices ? 3 : 1;
    Post(kTouchDown, touch);
}

bool cTouchStressOverlay::cFinger::Step()
{
    if (!IsRunning())
        return false;
    progress += speed;
    // The last step usually overshoots: at speed 0.3 progress goes 0.9, then 1.2. Position and
    // progress are therefore set to their exact ends, and the up takes the place of a move.
    if (progress >= 1.0f)
    {
        position = target;
        progress = 1.0f;
        touch.SetPosition(target.X, target.Y, false);
        Post(kTouchUp, touch);
        return false;
    }
    // Worked out from the start each time, so rounding does not build up in the position: from 100
    // to 300 at progress 0.25 gives 150.
    position = {start.X + (target.X - start.X) * progress, start.Y + (target.Y - start.Y) * progress};
    touch.SetPosition(position.X, position.Y, false);
    Post(kTouchMove, touch);
    return true;
}

int32_t cTouchStressOverlay::RunningFingers() const
{
    int32_t running = 0;
    for (const cFinger& finger : fingers)
        running += finger.IsRunning() ? 1 : 0;
    return running;
}

bool cTouchStressOverlay::HandleTouch(int32_t type, cTouch* touch, cWidget*)
{
    // Simulated fingers carry at most three taps, one short of the switch, so their own counts
    // cannot turn the test off.
    if (type != kTouchDown || touch->position.Y <= kSwitchLine || touch->tapCount < kSwitchTaps)
        return false;
    desiredFingers = desiredFingers == 0 ? kOn : 0;
    return true;
}

// The fingers' events reach the widget manager's queue, which hands them on
// after the frame's draw: handling them here would change the tree being
// walked.
bool cTouchStressOverlay::Draw(cDrawList& list)
{
    DrawFingers(list);
    StartIdleFinger();
    // After switching off, running fingers still need frames to reach their up.
    if (desiredFingers > 0 || RunningFingers() > 0)
        RequestFrame();
    cFontHandle font;
    font.Select(kCaptionSize);
    list.GetTextBatch().DrawText(kCaptionX, kCaptionY, list.depth, font, kCaptionColour, kCaption);
    return false;
}

void cTouchStressOverlay::DrawFingers(cDrawList& list)
{
    uint32_t count = 0;
    for (cFinger& finger : fingers)
    {
        if (!finger.Step())
            continue;
        const cVector2 p = finger.position;
        // Six vertices for each running finger, one path line and two diagonals, which is what
        // mLines has room for.
        mLines[count++] = Vertex(finger.start.X, finger.start.Y, kPathColour);
        mLines[count++] = Vertex(finger.target.X, finger.target.Y, kPathColour);
        mLines[count++] = Vertex(p.X - kCrossArm, p.Y - kCrossArm, kCrossColour);
        mLines[count++] = Vertex(p.X + kCrossArm, p.Y + kCrossArm, kCrossColour);
        mLines[count++] = Vertex(p.X - kCrossArm, p.Y + kCrossArm, kCrossColour);
        mLines[count++] = Vertex(p.X + kCrossArm, p.Y - kCrossArm, kCrossColour);
    }
    if (count == 0)
        return;
    // Must stay in scope until the lines are drawn.
    cScopedMaterial untextured(list, list.GetUntexturedMaterial());
    list.DrawDirect(kPrimitiveLines, cVertexXYZColour::kFormat, mLines, count);
}

// At most one finger starts per frame; once switched off, none does.
void cTouchStressOverlay::StartIdleFinger()
{
    const int32_t running = RunningFingers();
    // The wanted number, 6, exceeds the five fingers, so the second test ends the search when all
    // are busy.
    if (running >= desiredFingers || running >= kFingerCount)
        return;
    for (cFinger& finger : fingers)
        if (!finger.IsRunning())
        {
            finger.Start();
            return;
        }
}
