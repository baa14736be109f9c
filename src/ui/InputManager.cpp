/*
 * Turns window input into touch, key and character events and offers each to the registered
 * handlers until one takes it. Touches pass through the tracker, which holds a record per finger,
 * maps its position to the logical orientation and counts taps. Keys and characters pass filters
 * that drop auto-repeats first. Handlers join the manager's list in their constructor, so the
 * manager has to exist before them.
 */
#include "ui/InputManager.h"

#include "base/FrameRequest.h"
#include "platform/DisplayMetrics.h"
#include "render/Renderer.h"

cInputManager* gInputManager = nullptr;

namespace
{
constexpr double kMultiTapSeconds = 0.3;
constexpr float kMultiTapMillimetresSquared = 12.0f * 12.0f;

// The upper limit is applied first, so a display size of 0 still ends at 0 and not at -1.
float ClampToDisplay(float value, float size)
{
    if (value > size - 1.0f)
        value = size - 1.0f;
    return value < 0.0f ? 0.0f : value;
}

// Window point to the screen's logical orientation.
cVector2 MapToOrientation(const cScreen& screen, float x, float y)
{
    // These are the sizes after turning. With a logical width of 480, the window point (10, 20) in
    // a quarter turn becomes (459, 10).
    const float logicalWidth = screen.orientedWidth;
    const float logicalHeight = screen.orientedHeight;
    switch (screen.orientation)
    {
    case kOrientationUpright:
        return {x, y};
    case kOrientationQuarter:
        return {logicalWidth - 1.0f - y, x};
    case kOrientationHalf:
        return {logicalWidth - 1.0f - x, logicalHeight - 1.0f - y};
    case kOrientationMinusQuarter:
        return {y, logicalHeight - 1.0f - x};
    default:
        return {0.0f, 0.0f};
    }
}

// Leaves out the control characters, 0 to 31 and 127 to 159.
bool IsPassedCharacter(int32_t character) { return (character >= 32 && character <= 126) || character >= 160; }
} // namespace

void cTouch::SetPosition(float x, float y, bool begin)
{
    cVector2 mapped = {x, y};
    if (gRenderer)
    {
        const cScreen& screen = gRenderer->screen;
        x = ClampToDisplay(x, screen.width);
        y = ClampToDisplay(y, screen.height);
        mapped = MapToOrientation(screen, x, y);
    }
    rawPosition = {x, y};
    if (begin)
    {
        position = mapped;
        startPosition = mapped;
        delta = {0.0f, 0.0f};
        return;
    }
    // The delta runs from the last reported position, so it must be taken before position is
    // overwritten.
    delta = {mapped.X - position.X, mapped.Y - position.Y};
    position = mapped;
}

cTouchTracker::cTouchTracker() { Reset(); }

cTouch* cTouchTracker::BeginTouchAt(int32_t id, float x, float y, double seconds)
{
    // A free record carries id -1, so searching for -1 finds the first one; a finger's own id must
    // therefore never be -1.
    cTouch* touch = FindTouch(-1);
    if (!touch)
        return nullptr;
    touch->id = id;
    touch->SetPosition(x, y, true);
    // Taps are compared in logical coordinates, so SetPosition has to run first.
    touch->tapCount = CountTap(touch->position, seconds);
    return touch;
}

// A tap near a recent tap of the same spot continues its series; anything
// else starts a new series. The 0.3 s run from the series' latest tap, by
// when the taps began, not when they were read.
int32_t cTouchTracker::CountTap(const cVector2& position, double seconds)
{
    const float mm = gDisplayMetrics.millimetresPerPixel;
    for (int i = 0; i < mTapEntryCount; ++i)
    {
        // Goes from the newest slot backwards; the mask wraps a negative index, so -1 becomes 7.
        cTapRecord& tap = mTaps[(mTapWriteIndex - 1 - i) & kTapRingMask];
        // Skips instead of stopping, because continuing a series renews the time of an older slot
        // and the ring is not sorted by time.
        if (seconds - tap.time >= kMultiTapSeconds)
            continue;
        const float dx = (position.X - tap.position.X) * mm;
        const float dy = (position.Y - tap.position.Y) * mm;
        if (dx * dx + dy * dy < kMultiTapMillimetresSquared)
        {
            // The series keeps its first tap's position, so later taps are measured from there.
            // Taps on one spot at 0.0, 0.2 and 0.4 s count 1, 2 and 3, although the third is 0.4 s
            // after the first.
            ++tap.tapCount;
            tap.time = seconds;
            return tap.tapCount;
        }
    }
    mTaps[mTapWriteIndex] = {position, 1, seconds};
    if (mTapEntryCount < kMaxTapEntries)
        ++mTapEntryCount;
    mTapWriteIndex = (mTapWriteIndex + 1) & kTapRingMask;
    return 1;
}

cTouch* cTouchTracker::FindTouch(int32_t id)
{
    for (cTouch& touch : touches)
        if (touch.id == id)
            return &touch;
    return nullptr;
}

// Frees the finger records only; recent taps stay in the ring.
void cTouchTracker::Reset()
{
    for (cTouch& touch : touches)
    {
        touch.id = -1;
        touch.tapCount = 0;
        touch.position = {0.0f, 0.0f};
    }
}

// A handler made without an input manager simply receives nothing.
cInputEventHandler::cInputEventHandler()
{
    if (gInputManager)
        gInputManager->GetHandlers().PushBack(this);
}

cInputEventHandler::~cInputEventHandler()
{
    // A handler that outlives the manager finds the pointer null and leaves the list, which is
    // gone by then, alone.
    if (gInputManager)
        gInputManager->GetHandlers().Remove(this);
}

bool cInputEventHandler::HandleTouchEvent(int32_t, cTouch*) { return false; }

bool cInputEventHandler::HandleKeyEvent(const cKeyEvent*) { return false; }

cInputManager::cInputManager()
{
    gInputManager = this;
    SetInputTarget(this);
}

cInputManager::~cInputManager()
{
    mInitialised = false;
    SetInputTarget(nullptr);
    gInputManager = nullptr;
}

bool cInputManager::Init()
{
    if (mInitialised)
        return false;
    mMouse.gesture = 0;
    mMouse.anchorX = 0.0f;
    mMouse.anchorY = 0.0f;
    for (int i = 0; i < kKeyCodeCount; ++i)
    {
        keyState[i] = 0;
        keyScanCode[i] = 0;
    }
    mLastCharacter = 0;
    mInitialised = true;
    return true;
}

// Every input asks for the frame that shows what it did.
bool cInputManager::DispatchTouch(int32_t type, cTouch* touch)
{
    RequestFrame();
    // The next link is read after the call, so a handler that returns false must still be in the
    // list.
    for (cInputEventHandler* handler = mHandlers.GetFirst(); handler; handler = handler->GetNext())
        if (handler->HandleTouchEvent(type, touch))
            return true;
    return false;
}

void cInputManager::EndTouch(cTouch* touch)
{
    // The id is cleared only after the handlers have run, so they can still match the touch to the
    // press they saw.
    DispatchTouch(kTouchUp, touch);
    touch->id = -1;
}

void cInputManager::DispatchKey(const cKeyEvent* event)
{
    RequestFrame();
    for (cInputEventHandler* handler = mHandlers.GetFirst(); handler; handler = handler->GetNext())
        if (handler->HandleKeyEvent(event))
            return;
}

void cInputManager::OnKey(int32_t action, int32_t scanCode, int32_t keyCode)
{
    if (keyCode < 0 || keyCode >= kKeyCodeCount)
        return;
    const bool wasDown = keyState[keyCode] != 0;
    // Drops a release with no press before it. Together with the repeat test below, actions 1, 1,
    // 0 for one key reach the handlers as 1, 0.
    if (action == 0 && !wasDown)
        return;
    keyState[keyCode] = action;
    // Kept so that ReleaseAllKeys can send the scan code with a release it makes up itself.
    keyScanCode[keyCode] = scanCode;
    if (action != 0 && wasDown)
        return;
    if (action != 0)
        ++mPressCount;
    const cKeyEvent event = {action, keyCode, -1, scanCode};
    DispatchKey(&event);
}

void cInputManager::OnChar(int32_t action, int32_t scanCode, int32_t character)
{
    if (!IsPassedCharacter(character))
        return;
    if (action != 0)
    {
        // Only a repeat of the latest character is dropped: a, a, b, a passes on a, b, a. Zero can
        // stand for none because IsPassedCharacter rejects it.
        if (character == mLastCharacter)
            return;
        mLastCharacter = character;
    }
    else
    {
        mLastCharacter = 0;
    }
    const cKeyEvent event = {action, -1, character, scanCode};
    DispatchKey(&event);
}

void cInputManager::ReleaseAllKeys()
{
    for (int32_t keyCode = 0; keyCode < kKeyCodeCount; ++keyCode)
    {
        if (keyState[keyCode] == 0)
            continue;
        // Cleared before the event goes out, so a handler that reads keyState already sees this
        // key up.
        keyState[keyCode] = 0;
        const cKeyEvent event = {0, keyCode, -1, keyScanCode[keyCode]};
        DispatchKey(&event);
    }
}

bool cInputManager::IsTouchHeld() const
{
    for (const cTouch& touch : mTracker.touches)
        if (touch.id != -1)
            return true;
    return false;
}

bool cInputManager::TouchBegan(int32_t id, float x, float y, double seconds)
{
    cTouch* touch = mTracker.BeginTouchAt(id, x, y, seconds);
    // With all records in use the finger is neither counted nor reported, and its later moves and
    // end find no record and are ignored.
    if (!touch)
        return false;
    ++mPressCount;
    DispatchTouch(kTouchDown, touch);
    return true;
}

void cInputManager::TouchMoved(int32_t id, float x, float y, bool cancelMultiTap)
{
    cTouch* touch = mTracker.FindTouch(id);
    if (!touch)
        return;
    touch->SetPosition(x, y, false);
    // Changes only this touch's count; the series in the tap ring goes on.
    if (cancelMultiTap)
        touch->tapCount = 1;
    DispatchTouch(kTouchMove, touch);
}

void cInputManager::TouchEnded(int32_t id, float x, float y)
{
    cTouch* touch = mTracker.FindTouch(id);
    if (!touch)
        return;
    // The release point is stored first, so the up event carries it.
    touch->SetPosition(x, y, false);
    EndTouch(touch);
}
