/*
 * Sets up the song roll widget and passes the calls of its surroundings on to mModel. The
 * constructor creates the toolbar, the side and scroll controls, the dialogues and then the
 * starting view. Edits run in the model first; where the number of tracks may have changed, the
 * row limits follow, and AfterCommand comes last. A state change or cancelled input puts mGesture
 * back to idle and hides the insert preview.
 */
#include "editors/SongRoll.h"

#include <algorithm>

#include "audio/AudioModule.h"
#include "base/Delegate.h"
#include "editors/PartPropertiesUI.h"
#include "editors/RollButton.h"
#include "editors/SongEditAction.h"
#include "editors/SongRollOwner.h"
#include "editors/SongRollSprites.h"
#include "editors/SongToolsPanelMIDIFile.h"
#include "editors/SongToolsUI.h"
#include "platform/DisplayMetrics.h"
#include "platform/os/KeyTable.h"
#include "render/AtlasProfiles.h"
#include "render/AtlasSprite.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "sequencer/Sequencer.h"
#include "sequencer/TrackList.h"
#include "ui/InputManager.h"
#include "ui/WidgetButton.h"
#include "ui/WidgetComboBox.h"
#include "ui/WidgetFactories.h"
#include "ui/WidgetScrollBar.h"

namespace
{
// These lists have no end marker. Their length, 4 each, is given separately in the constructor's
// cOwnTools, so adding an item means changing both places.
const char* const kZoomItems[] = {"Loop", "Selection", "All", "Min"};
const char* const kMoreItems[] = {"Properties", "Join", "Split", "Loop to Sel"};

const cAtlasSprite* Sprite(int32_t index) { return &gTex8888AtlasTable[index]; }

// Ticks across, track rows down; easing lands within a tick or a tenth of
// a row, else covers 60 % of the way a frame; a fling slows, then moves.
constexpr cTimelineView<float>::cSettings kRowTimeline = {
    .ease = cTimelineView<float>::cSettings::kSnapOrEase,
    .fling = cTimelineView<float>::cSettings::kDecayThenStep,
    .pinch = cTimelineView<float>::cSettings::kEngagedPoint,
};
} // namespace

cSongRoll::cSongRoll(cSongRollOwner* owner)
    : cRollWidget(kRowTimeline)
    , mOwner(owner)
    , mModel(owner ? owner->GetEditGeometryBatch() : nullptr)
    , mBackground(new cMaterial(kBlendOff))
{
    SetName("SongRoll");
    // Repeat sampling lets the background texture tile over an area larger than itself.
    mBackground->sampling = kSamplingLinearRepeat;
    // The reference from Load is given back once the material has the texture. If loading fails,
    // the material simply stays without one.
    if (cTexture* texture = cTexture::Load("Textures/SongRollBG.pvr", 0))
    {
        mBackground->SetTexture(texture);
        ReleaseTextureReference(texture);
    }
    // The order here decides which slot of mHandles gets which sprite, so it has to match the
    // handle indices.
    const cAtlasSprite* handles[kHandleCount] = {Sprite(kSongRollMoveHandle), Sprite(kSongRollResizeHandle),
                                                 Sprite(kSongRollTrackMoveHandle)};
    for (int32_t i = 0; i < kHandleCount; ++i)
        mHandles[i].sprite = handles[i];
    const cOwnTools tools = {kButtonCycle,
                             kZoomItems,
                             4,
                             "Track",
                             {{"More", 0, 'M', true, kRollMoreIcon, true, kMoreItems, 4},
                              {"Edit", kButtonPush, kKeyEnter, false, kRollEditIcon}}};
    const cControls controls = {kSongRollScrollModeIcon, 0, false, true, "part", "parts", "Add to selection = ON",
                                "Add to selection = OFF"};
    // The toolbar has to exist before BuildDialogues, which anchors the dialogues to buttons in
    // mTools.
    BuildToolbar(tools, cDelegate(this, &cSongRoll::OnTool));
    BuildSideControls();
    BuildScrollControls(controls, cDelegate(this, &cSongRoll::OnSideButton), cDelegate(this, &cSongRoll::OnScrollBar));
    BuildDialogues();
    const cView view;
    StartView(view.width, view.rows, kMinimumWidth);
    // The same value for both span limits fixes the number of rows in view, so the roll does not
    // zoom vertically.
    mTimeline.SetSpanLimits(kDown, kMinimumRows, kMinimumRows);
    // There is no track list yet, hence no range to scroll; SetTrackList and Refresh set the real
    // limits through UpdateLimits.
    mTimeline.SetLimits(kDown, 0.0f, 0.0f);
    RefreshToolbar();
}

cSongRoll::~cSongRoll()
{
    for (cWidgetTabbedProperties* dialogue :
         {static_cast<cWidgetTabbedProperties*>(mSongTools), static_cast<cWidgetTabbedProperties*>(mPartProperties)})
    {
        // Cleared before Close, so that closing an open dialogue cannot call back into a roll that
        // is being destroyed. This body runs before mModel is destroyed, so the properties
        // dialogue's pointer to it still holds here.
        dialogue->resultDelegate.Clear();
        if (dialogue->IsShown())
            dialogue->Close();
        dialogue->Release();
    }
    delete mBackground;
}

// Made once and shown again and again; their results come back here.
void cSongRoll::BuildDialogues()
{
    mSongTools = new cSongToolsUI(this);
    mSongTools->resultDelegate.Bind(this, &cSongRoll::OnSongToolsClosed);
    mSongTools->GetClearPanel()->requestDelegate.Bind(this, &cSongRoll::OnClearRequest);
    mSongTools->GetMIDIFilePanel()->importedDelegate.Bind(this, &cSongRoll::OnSongToolsZoom);
    // The dialogue works on the model directly, so the roll learns of its edits through the result
    // delegate and refreshes in AfterCommand.
    mPartProperties = new cPartPropertiesUI(&mModel);
    mPartProperties->resultDelegate.Bind(this, &cSongRoll::AfterCommand);
    // Above the toolbar buttons that open them.
    mSongTools->SetAnchor(mTools[kToolTools], kAttachAbove);
    mPartProperties->SetAnchor(mTools[kToolMore], kAttachAbove);
}

// The header panel's and follow-playback toggles, known by their icons.
void cSongRoll::BuildSideControls()
{
    const cDelegate click(this, &cSongRoll::OnSideButton);
    struct
    {
        // The address of the member pointer, so that the loop can store each new button in its own
        // field.
        cWidgetButton** field;
        int32_t icon;
    } toggles[] = {
        {&mPanelToggle, kSongRollPanelIcon},
        {&mFollowToggle, kSongRollFollowIcon},
    };
    for (const auto& toggle : toggles)
    {
        cWidgetButton* button = CreateRollButton("", kButtonCycle, 0, click, kRollButtonSkin, kRollButtonSkinLit);
        // Both states show the same sprite; the lit skin is what sets an active toggle apart.
        button->icon.SetSprites(Sprite(toggle.icon), Sprite(toggle.icon), nullptr);
        button->litIcon.SetSprites(Sprite(toggle.icon), Sprite(toggle.icon), nullptr);
        AddChild(button);
        // The roll's child list keeps the button alive after this, so mPanelToggle and
        // mFollowToggle do not own what they point to.
        button->Release();
        *toggle.field = button;
    }
}

// --- The page's and the main UI's calls ---

void cSongRoll::SetTrackList(cTrackList* tracks, bool resetView)
{
    // Pending sequencer events have to be done before the track list they may refer to is
    // exchanged.
    WaitForSequencerEvents();
    mTracks = tracks;
    mModel.BindTracks(tracks);
    if (resetView)
    {
        mLowestRow = 0.0f;
        cTimeline::cAxis& rows = mTimeline.Axis(kDown);
        // Target and current values are set together, so the view jumps to the top at once instead
        // of easing there from the old place.
        rows.targetSpan = rows.span = kMinimumRows;
        rows.targetStart = rows.start = 0.0f;
        UpdateLimits(kDown);
        UpdateScrollRanges();
        mModel.UpdateSelectionBounds(0.0f, 0.0f, 0.0f);
    }
    else
        RefreshToolbar();
    GetMenu(kToolHistory)->CancelInput();
}

void cSongRoll::Refresh()
{
    // The views come first, since the limits and the toolbar should reflect the refreshed parts.
    mModel.RefreshAllViews();
    UpdateLimits(kDown);
    RefreshToolbar();
    GetMenu(kToolHistory)->CancelInput();
}

void cSongRoll::CommitPatternEdit(cPattern* edited, const cPattern* backup)
{
    mModel.CommitPatternEdit(edited, backup);
}

bool cSongRoll::AddInstrumentTrack(cInstrumentPackage* package, const char* name, int32_t slot)
{
    // A full song is turned down before anything changes, and the caller gets false.
    if (mModel.GetTrackCount() >= kMaxTracks)
        return false;
    mModel.AddInstrument(package, name, slot);
    UpdateLimits(kDown);
    AfterCommand();
    return true;
}

void cSongRoll::ReplaceTrackInstrument(cInstrumentPackage* package, const char* name, int32_t slot)
{
    // A swap keeps the number of tracks, so the row limits need no update, unlike after adding or
    // removing one.
    mModel.SwapInstrument(package, name, slot);
    AfterCommand();
}

bool cSongRoll::RemoveInstrumentTrack(int32_t slot)
{
    mModel.DeleteInstrument(slot);
    UpdateLimits(kDown);
    AfterCommand();
    return true;
}

void cSongRoll::OnSongToolsClosed() { AfterCommand(); }

// --- Widget ---

void cSongRoll::OnStateChange()
{
    WaitForSequencerEvents();
    CloseMenus(nullptr);
    // Switches the draw tool off, so drawing does not carry over into the new state.
    mTools[kToolDraw]->value = 0;
    mModel.HideInsertPreview();
    mModel.MarkPartsDirty();
    mGesture = kIdle;
    RefreshToolbar();
}

void cSongRoll::CancelInput()
{
    // Unlike OnStateChange, this leaves the draw tool and open menus as they are and drops just
    // the preview and the gesture in progress.
    mModel.HideInsertPreview();
    mGesture = kIdle;
    // The gesture restarts at the point it already has and is then ended, so the order of these
    // two calls matters.
    mTimeline.RestartAt(mTimeline.Point());
    mTimeline.EndGesture();
}
