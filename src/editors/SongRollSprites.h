#pragma once

#include <cstdint>

#include "ui/ToolbarIcons.h"

// The song roll's images in the colour atlas (tools/resgen draws them).
enum eSongRollSprite : int32_t
{
    kSongRollToolbarBackground = 152,
    kSongRollRuler = 153,
    kSongRollMuteIcon = 154,
    kSongRollSoloIcon = 155,
    kSongRollInputIcon = 156,
    kSongRollGroupMarker = 157,
    kSongRollLoopRegion = 158,
    kSongRollMoveHandle = 159,
    kSongRollResizeHandle = 160,
    kSongRollTrackMoveHandle = 161,
    kSongRollFollowIcon = 162,
    kSongRollScrollModeIcon = 163,
    kSongRollPanelIcon = 164,
};
