/*
 * Arranges the desk's rows and moves them frame by frame, sideways between pages and up or down
 * between views. The first shown channel and the selected one are kept by the instrument, not by
 * the panel: paging writes the former, and StepScroll, run from Draw, brings mScrollPosition to
 * it. SetViewMode starts a slide by setting mPhase, which StepPhase runs back to 0 while PlaceRows
 * turns it into row positions. A layout settles the view mode first, then the columns, then the
 * rows, since each step uses the results of the one before.
 */
#include "mixer/ui/MixingDeskPanelMixer.h"

#include <algorithm>
#include <cmath>

#include "base/FrameRequest.h"
#include "mixer/Mixer.h"
#include "mixer/MixerChannel.h"
#include "mixer/MixingDeskInstrument.h"
#include "mixer/ui/EffectRackUI.h"
#include "mixer/ui/MixingDeskFaders.h"
#include "mixer/ui/MixingDeskSprites.h"
#include "mixer/ui/MixingDeskTitles.h"
#include "mixer/ui/MixingDeskUI.h"
#include "mixer/ui/MixingDeskUIHost.h"
#include "platform/DisplayMetrics.h"
#include "platform/FrameTiming.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"

namespace
{
// Fader, title and least insert-area heights: tablets and desktops, phones.
constexpr float kFaderHeight = 220.0f, kTitleHeight = 76.0f, kMinimumInsertHeight = 120.0f;
constexpr float kPhoneFaderHeight = 350.0f, kPhoneTitleHeight = 136.0f, kPhoneMinimumInsertHeight = 140.0f;
// The glide to a page: a share of the way left plus a constant, per second.
constexpr float kGlideShare = 4.0f, kGlideConstant = 2.0f;
// The view animation's rate, tuned at 30 frames per second.
constexpr float kPhaseRate = 30.0f, kPhaseShare = 0.2f, kPhaseConstant = 0.01f;

bool IsPhone() { return gDisplayMetrics.deviceClass == kDeviceClassPhone; }

// Sizes below zero become 0. A panel 60 high with a title row of 76 would otherwise give the
// faders a height of -16.
void Place(cWidget* widget, float left, float top, float width, float height)
{
    widget->SetAnchors(kAnchorsAbsoluteRect, left, top, std::max(0.0f, width), std::max(0.0f, height));
    widget->ModifyFlags(kWidgetRectAndLayoutDirty, 0, false);
}
} // namespace

cMixingDeskPanelMixer::cMixingDeskPanelMixer(cMixingDeskUI* root)
    : mRoot(root)
    , mFaderHeight(IsPhone() ? kPhoneFaderHeight : kFaderHeight)
    , mTitleHeight(IsPhone() ? kPhoneTitleHeight : kTitleHeight)
    , mMinimumInsertHeight(IsPhone() ? kPhoneMinimumInsertHeight : kMinimumInsertHeight)
{
    mFaders = new cMixingDeskInputFaders(this);
    mInsertArea = new cMixingDeskInputInsertFX(this);
    mTitles = new cMixingDeskInputTitles(this);
    mOutputFader = new cMixingDeskOutputFader(this);
    mOutputTitle = new cMixingDeskOutputTitle(this);
    for (cWidget* child :
         {static_cast<cWidget*>(mFaders), static_cast<cWidget*>(mInsertArea), static_cast<cWidget*>(mTitles),
          static_cast<cWidget*>(mOutputFader), static_cast<cWidget*>(mOutputTitle)})
        AddChild(child);
}

cMixingDeskPanelMixer::~cMixingDeskPanelMixer()
{
    // Gives up the panel's own hold on each row, taken with new in the constructor. A plain delete
    // of mFaders would not compile, as its destructor is protected.
    mFaders->Release();
    mInsertArea->Release();
    mTitles->Release();
    mOutputFader->Release();
    mOutputTitle->Release();
}

cMixingDeskInstrument* cMixingDeskPanelMixer::GetInstrument() const { return mRoot->GetShownInstrument(); }

// Null when no instrument is shown. GetListSize turns that into 0, which in turn makes 0 the one
// valid page start.
cMixer* cMixingDeskPanelMixer::GetMixer() const
{
    cMixingDeskInstrument* desk = GetInstrument();
    return desk ? desk->GetMixer() : nullptr;
}

cEffectRackUI* cMixingDeskPanelMixer::GetChainEditor() const { return mInsertArea->GetChainEditor(); }

int32_t cMixingDeskPanelMixer::GetListSize() const
{
    cMixer* mixer = GetMixer();
    return mixer ? mixer->GetChannelCount() : 0;
}

// The last page is kept full: 20 channels on 8 strips start it at 12, not 16. With fewer channels
// than strips it starts at 0.
int32_t cMixingDeskPanelMixer::GetLastPageStart() const { return std::max(0, GetListSize() - mStripCount); }

// A stored position out of range reads as 0, not as the nearest page: with 20 channels on 8
// strips, 13 gives 0. SetFirstShown differs, storing 12 for the same 13.
int32_t cMixingDeskPanelMixer::GetFirstShown() const
{
    cMixingDeskInstrument* desk = GetInstrument();
    const int32_t first = desk ? desk->GetFirstShownChannel() : 0;
    return first < 0 || first > GetLastPageStart() ? 0 : first;
}

void cMixingDeskPanelMixer::SetFirstShown(int32_t position)
{
    if (cMixingDeskInstrument* desk = GetInstrument())
        desk->SetFirstShownChannel(std::clamp(position, 0, GetLastPageStart()));
}

int32_t cMixingDeskPanelMixer::GetSelectedChannel() const
{
    cMixingDeskInstrument* desk = GetInstrument();
    return desk ? desk->GetInsertChannel() : -1;
}

// With an empty list both bounds are -1, so the result is the master and the clamp's bounds stay
// in order.
int32_t cMixingDeskPanelMixer::ClampedInsertChannel() const
{
    return std::clamp(GetSelectedChannel(), -1, GetListSize() - 1);
}

// ---------------------------------------------------------------- paging

void cMixingDeskPanelMixer::PageForward()
{
    // While the titles are dragged the drag owns the scroll position, so paging does nothing.
    // Otherwise only the target moves, and StepScroll glides there. With 20 channels on 8 strips
    // the pages start at 0, 8 and 12.
    if (!mTitles->IsDragging())
        SetFirstShown(std::min(GetLastPageStart(), GetFirstShown() + mStripCount));
}

void cMixingDeskPanelMixer::PageBack()
{
    // Going back need not retrace the way forward: from 12 with 8 strips the starts are 4, then 0.
    if (!mTitles->IsDragging())
        SetFirstShown(std::max(0, GetFirstShown() - mStripCount));
}

void cMixingDeskPanelMixer::PageToEnd()
{
    if (!mTitles->IsDragging())
        SetFirstShown(GetLastPageStart());
}

void cMixingDeskPanelMixer::PageToStart()
{
    if (!mTitles->IsDragging())
        SetFirstShown(0);
}

bool cMixingDeskPanelMixer::CanPageForward() const { return GetInstrument() && GetFirstShown() < GetLastPageStart(); }

bool cMixingDeskPanelMixer::CanPageBack() const { return GetInstrument() && GetFirstShown() > 0; }

// Moves both rows at once, with no glide, and leaves the instrument's first channel alone. When
// the drag ends, StepScroll glides to whatever GetFirstShown then returns, so a new resting place
// has to be stored through SetFirstShown.
void cMixingDeskPanelMixer::Scroll(float position)
{
    mScrollPosition = std::clamp(position, 0.0f, float(GetLastPageStart()));
    mTitles->SetPosition(mScrollPosition, false);
    mFaders->SetPosition(mScrollPosition, false);
}

// ---------------------------------------------------------------- views

void cMixingDeskPanelMixer::SetViewMode(int32_t mode)
{
    // OnLayout asks for kModeBoth on each pass while the panel is tall enough, so an unchanged
    // mode returns early.
    if (mode == mViewMode)
        return;
    // mPhase is the signed distance left to the new mode's resting place. Going to the insert view
    // starts at -1, where the rows still stand as in the fader view, and going back starts at 1. A
    // change to or from kModeBoth has no slide.
    if (mViewMode != kModeBoth && mode != kModeBoth)
        mPhase = mode == kModeInsert ? -1.0f : 1.0f;
    else
        mPhase = 0.0f;
    mViewMode = mode;
    PlaceRows();
}

void cMixingDeskPanelMixer::ShowInsertChain()
{
    // From the fader view the first call reveals the chain at the row it was left on; further
    // calls step down a row at a time and stop at the last.
    cEffectRackUI* chain = GetChainEditor();
    if (mViewMode == kModeFaders)
        SetViewMode(kModeInsert);
    else
        chain->SetTargetRow(std::min(chain->GetTargetRow() + 1, chain->GetLastRow()));
}

void cMixingDeskPanelMixer::ShowFaders()
{
    // Mirrors ShowInsertChain: the chain first steps back up to row 0, and only a call made there
    // returns to the faders. In kModeBoth just the row changes.
    cEffectRackUI* chain = GetChainEditor();
    if (mViewMode == kModeInsert && chain->GetTargetRow() == 0)
        SetViewMode(kModeFaders);
    else if (chain->GetTargetRow() > 0)
        chain->SetTargetRow(chain->GetTargetRow() - 1);
}

void cMixingDeskPanelMixer::ShowFadersAtTop()
{
    GetChainEditor()->SetTargetRow(0);
    if (mViewMode == kModeInsert)
        SetViewMode(kModeFaders);
}

void cMixingDeskPanelMixer::ShowInsertChainAtEnd()
{
    cEffectRackUI* chain = GetChainEditor();
    chain->SetTargetRow(chain->GetLastRow());
    if (mViewMode == kModeFaders)
        SetViewMode(kModeInsert);
}

bool cMixingDeskPanelMixer::CanShowInsertChain() const
{
    const cEffectRackUI* chain = GetChainEditor();
    return mViewMode == kModeFaders || chain->GetTargetRow() < chain->GetLastRow();
}

bool cMixingDeskPanelMixer::CanShowFaders() const
{
    // In the insert view this holds even at row 0, since a step up from there leads back to the
    // faders.
    return mViewMode == kModeInsert || (mViewMode == kModeBoth && GetChainEditor()->GetTargetRow() > 0);
}

// ---------------------------------------------------------------- selection

void cMixingDeskPanelMixer::SelectChannel(int32_t position)
{
    cMixingDeskInstrument* desk = GetInstrument();
    if (!desk)
        return;
    // The same clamped position is stored and bound, so the editor and the instrument agree. A
    // position past the end selects the last channel, or the master if the list is empty.
    const int32_t selected = std::clamp(position, -1, GetListSize() - 1);
    desk->SetInsertChannel(selected);
    mInsertArea->Bind(selected);
}

void cMixingDeskPanelMixer::ResetSelection()
{
    // Unlike SelectChannel, this doesn't bind the editor itself. It marks the state dirty and
    // leaves the widgets to OnStateChange, because this method may be called off the main thread.
    if (cMixingDeskInstrument* desk = GetInstrument())
        desk->SetInsertChannel(-1);
    ModifyFlags(kWidgetStateDirty, 0, false);
}

void cMixingDeskPanelMixer::RefreshButtons() { mRoot->RefreshButtons(); }

void cMixingDeskPanelMixer::UpdateTitle()
{
    cMixingDeskInstrument* desk = GetInstrument();
    if (!desk)
        mTitle = "Mixer";
    else
    {
        const bool insertView = mViewMode == kModeInsert;
        const char* prefix = insertView ? "" : "Mixer - ";
        const char* suffix = insertView ? " Insert FX" : "";
        const int32_t selected = ClampedInsertChannel();
        // A selection of 0 or more implies a list that isn't empty, and so a mixer, which is why
        // GetMixer isn't tested for null here.
        const cMixerChannel* channel = selected < 0 ? nullptr : GetMixer()->GetChannel(selected);
        // The second and later outputs of an instrument carry a number counted from 1. A channel
        // named Bass with outputIndex 1 reads "Mixer - Bass(2)", or "Bass(2) Insert FX" in the
        // insert view.
        if (!channel)
            mTitle.Printf("%sOutput%s", prefix, suffix);
        else if (channel->outputIndex == 0)
            mTitle.Printf("%s%s%s", prefix, channel->GetDisplayName(), suffix);
        else
            mTitle.Printf("%s%s(%d)%s", prefix, channel->GetDisplayName(), int(channel->outputIndex + 1), suffix);
    }
    GetMixingDeskUIHost().SetTitle(mTitle.CStr());
}

// ---------------------------------------------------------------- layout

void cMixingDeskPanelMixer::OnLayout()
{
    const cRect& rect = GetRect();
    // The panel must be taller than all three together: above 416 on tablets and desktops, above
    // 626 on phones. A shorter panel leaves kModeBoth for the faders but keeps an insert view
    // already chosen.
    if (rect.yMax - rect.yMin > mFaderHeight + mTitleHeight + mMinimumInsertHeight)
        SetViewMode(kModeBoth);
    else if (mViewMode == kModeBoth)
        SetViewMode(kModeFaders);
    LayoutColumns();
    // SetViewMode may have placed the rows already, but with the old column sizes, so they are
    // placed again.
    PlaceRows();
}

// Below two columns there is no room for an input strip, below one for none.
void cMixingDeskPanelMixer::LayoutColumns()
{
    const cRect& rect = GetRect();
    const float room = rect.xMax - rect.xMin - kEdgeRoom;
    const float stripWidth = gTex8888AtlasTable[MixingDeskSprite::kStrip].width;
    // With a strip 97 wide and its gap of 3, a panel 1000 wide has 992 of room and 9 columns. Each
    // is widened to 110, the 10 left over give a margin of 5, and the output starts 885 from the
    // left edge, after 8 input strips.
    mColumns = room > 0.0f ? int32_t(std::floor(room / (stripWidth + kStripGap))) : 0;
    mColumnWidth = mColumns > 0 ? std::floor(room / float(mColumns)) : 0.0f;
    const float leftOver = rect.xMax - rect.xMin - float(mColumns) * mColumnWidth;
    mLeftMargin = std::floor(leftOver * 0.5f);
    mOutputLeft = rect.xMin + mLeftMargin + float(std::max(0, mColumns - 1)) * mColumnWidth;
    mStripCount = std::max(0, mColumns - 1);
    mTitles->SetStripCount(mStripCount);
    mFaders->SetStripCount(mStripCount);
    // GetLastPageStart depends on mStripCount, so this has to follow its update. More strips mean
    // an earlier last page, and the scroll position is pulled back to it.
    mScrollPosition = std::min(mScrollPosition, float(GetLastPageStart()));
    mTitles->SetPosition(mScrollPosition, true);
    mFaders->SetPosition(mScrollPosition, true);
}

// Modes 0 and 1 slide between each other: at 0 the faders fill the panel
// above the titles, at 1 the titles lead and the chain fills the rest.
void cMixingDeskPanelMixer::PlaceRows()
{
    const cRect& rect = GetRect();
    const float height = rect.yMax - rect.yMin, width = rect.xMax - rect.xMin;
    const float rowLeft = rect.xMin + mLeftMargin, rowWidth = float(mStripCount) * mColumnWidth;
    const float outputWidth = mColumns > 0 ? mColumnWidth : 0.0f;
    float faderTop, faderHeight, titleTop, insertTop, insertHeight;
    if (mViewMode == kModeBoth)
    {
        faderTop = rect.yMin;
        faderHeight = mFaderHeight;
        titleTop = faderTop + faderHeight;
        insertTop = titleTop + mTitleHeight;
        insertHeight = rect.yMax - insertTop;
    }
    else
    {
        // This runs from 0, faders at rest, to 1, chain at rest, whichever way the slide goes. In
        // a panel 376 high with a title row of 76, a value of 0.25 puts the titles at 225, the
        // faders at -75, partly above the panel, and the chain at 301.
        const float shown = mViewMode == kModeInsert ? 1.0f + mPhase : mPhase;
        faderHeight = height - mTitleHeight;
        titleTop = rect.yMin + (1.0f - shown) * faderHeight;
        faderTop = titleTop - faderHeight;
        insertTop = titleTop + mTitleHeight;
        insertHeight = faderHeight;
    }
    Place(mFaders, rowLeft, faderTop, rowWidth, faderHeight);
    Place(mOutputFader, mOutputLeft, faderTop, outputWidth, faderHeight);
    Place(mTitles, rowLeft, titleTop, rowWidth, mTitleHeight);
    Place(mOutputTitle, mOutputLeft, titleTop, outputWidth, mTitleHeight);
    Place(mInsertArea, rect.xMin, insertTop, width, insertHeight);
    // The master's fader takes the same rectangle as the strip around it. That strip has no
    // OnLayout of its own, so the fader is placed from here.
    mOutputFader->GetFader()->SetAnchors(kAnchorsAbsoluteRect, mOutputLeft, faderTop, outputWidth, faderHeight);
    mOutputFader->GetFader()->ModifyFlags(kWidgetRectAndLayoutDirty, 0, false);
    ShowRows();
}

void cMixingDeskPanelMixer::ShowRows()
{
    // During a slide both the faders and the chain are partly in view, so both stay visible until
    // mPhase is exactly 0. The title rows belong to every mode and are never hidden here.
    const bool animating = mPhase != 0.0f;
    const bool faders = mViewMode != kModeInsert || animating;
    const bool insert = mViewMode != kModeFaders || animating;
    mFaders->SetVisible(faders);
    mOutputFader->SetVisible(faders);
    mInsertArea->SetVisible(insert);
}

// "InChan" past the last page reads as the first page.
void cMixingDeskPanelMixer::OnStateChange()
{
    const int32_t first = GetFirstShown();
    // Stores the corrected start, so an out-of-range value doesn't remain in the instrument. The
    // scroll position then jumps to it, which leaves StepScroll nothing to glide. The selection,
    // by contrast, is clamped only for binding and not written back.
    if (cMixingDeskInstrument* desk = GetInstrument())
        desk->SetFirstShownChannel(first);
    mScrollPosition = float(first);
    mInsertArea->Bind(ClampedInsertChannel());
    mTitles->SetPosition(mScrollPosition, true);
    mFaders->SetPosition(mScrollPosition, true);
    mOutputFader->ModifyFlags(kWidgetStateDirty, 0, false);
    mTitles->ModifyFlags(kWidgetStateDirty, 0, false);
    RefreshButtons();
}

void cMixingDeskPanelMixer::StepScroll()
{
    if (mTitles->IsDragging())
        return;
    const float target = float(GetFirstShown());
    if (mScrollPosition == target)
        return;
    // At 30 frames per second a glide from 0 to 8 begins with a step of about 1.13. The constant
    // part lets it arrive instead of closing in ever more slowly, and min and max make it land
    // exactly on the target, which the equality test above relies on to stop.
    const float step = std::fabs(target - mScrollPosition) * kGlideShare * gFramePeriod + kGlideConstant * gFramePeriod;
    mScrollPosition = mScrollPosition < target ? std::min(target, mScrollPosition + step)
                                               : std::max(target, mScrollPosition - step);
    mTitles->SetPosition(mScrollPosition, false);
    mFaders->SetPosition(mScrollPosition, false);
    RequestFrame();
}

void cMixingDeskPanelMixer::StepPhase()
{
    if (mPhase == 0.0f)
        return;
    // Both branches move towards 0, quickly at first: at 30 frames per second -1 goes to -0.79,
    // then to about -0.62.
    const float step = mPhase < 0.0f ? (kPhaseConstant - kPhaseShare * mPhase) * kPhaseRate * gFramePeriod
                                     : (-kPhaseShare * mPhase - kPhaseConstant) * kPhaseRate * gFramePeriod;
    const float next = mPhase + step;
    // A step that reaches or crosses 0 ends the slide at exactly 0. PlaceRows still has to run
    // after that, as it is what hides the row that has left the view.
    mPhase = (mPhase < 0.0f) != (next < 0.0f) || next == 0.0f ? 0.0f : next;
    PlaceRows();
    RequestFrame();
}

// The panel paints nothing itself and uses the draw to advance its motion. Each step method asks
// for another frame only while it is moving, so the requests stop once both are at rest.
bool cMixingDeskPanelMixer::Draw(cDrawList&)
{
    StepScroll();
    StepPhase();
    UpdateTitle();
    return false;
}
