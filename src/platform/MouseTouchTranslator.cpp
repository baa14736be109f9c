/*
 * Runs a small state machine over the state kept by the input target: no gesture, one finger or
 * two. A button press starts a gesture only when none is running, moves are passed on only while
 * the gesture's own button is held, and a release ends it. Every handler records the pointer
 * position first, because EndGesture lifts the fingers there.
 */
#include "platform/MouseTouchTranslator.h"

#include "platform/InputTarget.h"

namespace
{
constexpr int kFirstFinger = 1;
constexpr int kMirroredFinger = 2;
constexpr int kNoGesture = 0;
constexpr int kOneFinger = 1;
constexpr int kTwoFingers = 2;

uint32_t ButtonBit(cMouseTouchTranslator::eButton button) { return 1u << button; }
} // namespace

void cMouseTouchTranslator::EndGesture(cInputTarget& target)
{
    cMouseEmulationState& state = target.GetMouseState();
    target.TouchEnded(kFirstFinger, state.lastX, state.lastY);
    // The anchor is the midpoint of the fingers: anchor x 100 and pointer x 130 put the mirrored
    // finger at 70.
    target.TouchEnded(kMirroredFinger, 2.0f * state.anchorX - state.lastX, 2.0f * state.anchorY - state.lastY);
    state.gesture = kNoGesture;
}

void cMouseTouchTranslator::OnMove(cInputTarget& target, float x, float y)
{
    cMouseEmulationState& state = target.GetMouseState();
    state.lastX = x;
    state.lastY = y;
    if (state.gesture == kOneFinger && (state.buttons & ButtonBit(kLeft)))
    {
        target.TouchMoved(kFirstFinger, x, y, true);
    }
    else if (state.gesture == kTwoFingers && (state.buttons & ButtonBit(kRight)))
    {
        target.TouchMoved(kFirstFinger, x, y, false);
        target.TouchMoved(kMirroredFinger, 2.0f * state.anchorX - x, 2.0f * state.anchorY - y, false);
    }
}

void cMouseTouchTranslator::OnButtonDown(cInputTarget& target, eButton button, bool doubleClick, float x, float y,
                                         double seconds)
{
    cMouseEmulationState& state = target.GetMouseState();
    state.lastX = x;
    state.lastY = y;
    state.buttons |= ButtonBit(button);
    if (button == kLeft)
    {
        if (state.gesture == kNoGesture)
        {
            target.TouchBegan(kFirstFinger, x, y, seconds);
            state.gesture = kOneFinger;
        }
        else if (state.gesture == kTwoFingers && !doubleClick)
        {
            // A left press breaks off the two-finger gesture without starting a touch. The right
            // button may still be down, but its moves and release then find no gesture and send
            // nothing.
            EndGesture(target);
        }
        return;
    }
    // The second click of a right double-click starts no gesture.
    if (state.gesture == kNoGesture && !doubleClick)
    {
        state.anchorX = x;
        state.anchorY = y;
        // Both fingers begin on the anchor and part only as the pointer moves.
        target.TouchBegan(kFirstFinger, x, y, seconds);
        target.TouchBegan(kMirroredFinger, x, y, seconds);
        state.gesture = kTwoFingers;
    }
}

void cMouseTouchTranslator::OnButtonUp(cInputTarget& target, eButton button, float x, float y)
{
    cMouseEmulationState& state = target.GetMouseState();
    state.lastX = x;
    state.lastY = y;
    state.buttons &= ~ButtonBit(button);
    if (button == kLeft && state.gesture == kOneFinger)
    {
        target.TouchEnded(kFirstFinger, x, y);
        state.gesture = kNoGesture;
    }
    else if (state.gesture == kTwoFingers)
    {
        // Either button's release ends the two-finger gesture, not just the right one's.
        EndGesture(target);
    }
}
