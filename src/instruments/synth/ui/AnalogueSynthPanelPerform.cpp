/*
 * Places a pitch-bend wheel beside a scroller that holds the Mod and Keys panels, and passes the
 * page's navigation calls on to that scroller. Each draw first brings the wheel up to date with
 * the module, then draws the children and puts a caption over the wheel. The caption takes its
 * height from a pad of the Mod panel, so OnLayout keeps that panel laid out even while it is off
 * screen.
 */
#include "instruments/synth/ui/AnalogueSynthPanelPerform.h"

#include <strings.h>

#include "instruments/synth/AnalogueSynth.h"
#include "instruments/synth/AnalogueSynthInstrument.h"
#include "instruments/synth/ui/AnalogueSynthPanelKeyboard.h"
#include "instruments/synth/ui/AnalogueSynthPanelMod.h"
#include "instruments/synth/ui/AnalogueSynthSprites.h"
#include "instruments/synth/ui/AnalogueSynthUI.h"
#include "instruments/synth/ui/PitchBendPanel.h"
#include "instruments/synth/ui/WidgetXYPad.h"
#include "render/DrawList.h"
#include "render/Font.h"
#include "render/TextBatch.h"
#include "ui/LayoutBuilders.h"
#include "ui/LayoutLinear.h"
#include "ui/WidgetPanelScroller.h"

namespace
{
constexpr float kCaptionSize = 8.0f;
constexpr float kCaptionGap = 5.0f;
// Serves both as the parameter's index and as its bit number among the changed bits, so index 0
// gives the mask 1.
constexpr int32_t kBendIndex = 0;
} // namespace

cAnalogueSynthPanelPerform::cAnalogueSynthPanelPerform(cAnalogueSynthUI* owner) : cAnalogueSynthPage(owner)
{
    mPitchBend = new cPitchBendPanel(owner);
    AddChild(mPitchBend);
    mScroller = new cWidgetPanelScroller();
    mScroller->SetName("KeyboardPanelCtr");
    AddChild(mScroller);
    mMod = new cAnalogueSynthPanelMod(owner);
    mMod->SetName("Mod");
    // The page has its own wheel, which stays in view beside either panel, so the Mod panel's one
    // is hidden.
    mMod->GetPitchBend()->SetVisible(false);
    mScroller->AddChild(mMod);
    mKeyboard = new cAnalogueSynthPanelKeyboard(owner, cAnalogueSynthPanelKeyboard::kClipToPages);
    mKeyboard->SetName("Keys");
    mScroller->AddChild(mKeyboard);
    // Comes after both panels are added, so the page opens on Mod.
    mScroller->JumpToPanel(mMod);

    auto* row = new cLayoutLinear(kAxisX, 2);
    AddWidgetItem(row, mPitchBend, kPolicyFixed, kPolicyFixed);
    AddWidgetItem(row, mScroller, kPolicyPref, kPolicyPref);
    SetLayout(row);
}

cAnalogueSynthPanelPerform::~cAnalogueSynthPanelPerform()
{
    mMod->Release();
    mKeyboard->Release();
    mScroller->Release();
    mPitchBend->Release();
}

void cAnalogueSynthPanelPerform::ShowFirstPanel(bool animate) { mScroller->GoToFirst(animate); }

void cAnalogueSynthPanelPerform::ShowLastPanel(bool animate) { mScroller->GoToLast(animate); }

void cAnalogueSynthPanelPerform::StepBack() { mScroller->ScrollToPrevious(); }

void cAnalogueSynthPanelPerform::StepForward() { mScroller->ScrollToNext(); }

bool cAnalogueSynthPanelPerform::IsAtFirstPanel() const { return mScroller->IsAtFirst(); }

bool cAnalogueSynthPanelPerform::IsAtLastPanel() const { return mScroller->IsAtLast(); }

bool cAnalogueSynthPanelPerform::ShowPanel(const char* name)
{
    // The first panel whose name matches wins. A null name is compared as an empty one, and
    // without a match the scroller stays where it is.
    for (cWidget* panel = mScroller->GetFirstChild(); panel; panel = panel->GetNext())
        if (strcasecmp(panel->GetName(), name ? name : "") == 0)
        {
            mScroller->JumpToPanel(panel);
            return true;
        }
    return false;
}

const char* cAnalogueSynthPanelPerform::GetCurrentPanelName() const
{
    const cWidget* target = mScroller->GetTargetPanel();
    return target ? target->GetName() : "";
}

void cAnalogueSynthPanelPerform::OnLayout()
{
    // The caption below reads the Mod panel's pads even while the keyboard
    // is on show, when the scroller does not lay the Mod panel out.
    if (mScroller->GetCurrentPanel() == mMod)
        return;
    // The rectangle is brought up to date first, because the layout call below takes it as its
    // input.
    mMod->UpdateRect();
    mMod->SetLayoutRect(mMod->GetRect());
}

void cAnalogueSynthPanelPerform::FollowModuleBend()
{
    cAnalogueSynth* module = mOwner && mOwner->GetInstrument() ? mOwner->GetInstrument()->GetSynth() : nullptr;
    // Leaving before the changed bit is taken keeps it pending, so a bend that arrives during a
    // drag is still followed once the wheel is let go.
    if (!module || mPitchBend->IsDragging())
        return;
    // Only the bend's bit: the Mod panel takes the others.
    if (!module->TakeChangedBits(1u << kBendIndex))
        return;
    // A module without parameters puts the wheel at 0.
    mPitchBend->SetValue(module->GetParamCount() > kBendIndex ? module->GetParamValue(kBendIndex) : 0.0f);
}

bool cAnalogueSynthPanelPerform::Draw(cDrawList& list)
{
    // Runs before the children are drawn, so the wheel shows the new bend in this same pass.
    FollowModuleBend();
    // The caption lies on the wheel's panel: drawn after it, not under it.
    DrawChildren(list);
    const cFontHandle font = cFontHandle::CopyWithSize(list.fontHandle, kCaptionSize);
    // Uses the size of the font actually found, or the size asked for when there is no entry.
    const float lineHeight = font.sizeEntry ? font.sizeEntry->size : kCaptionSize;
    const cRect& wheel = mPitchBend->GetRect();
    // The caption's bottom ends a gap above the pad: a pad at 100 with an 8 pixel font gives 100 -
    // 5 - 8 = 87. Only the horizontal centre comes from the wheel.
    const float top = mMod->GetPad(1)->GetRect().yMin - kCaptionGap - lineHeight;
    list.GetTextBatch().DrawTextAligned(0.5f * (wheel.xMin + wheel.xMax), top, list.depth, font, SynthColour::kDarkRed,
                                        kTextAlignCentreX | kTextAlignTop, "PITCH");
    return true;
}
