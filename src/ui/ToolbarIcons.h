#pragma once
#include <cstdint>

// The editors' toolbar icons in the colour atlas (tools/resgen draws them):
// the piano roll, the song roll and the sample editor show the same icon for
// the same command, above the command's label.
enum eToolbarIcon : int32_t
{
    kToolbarDoneIcon = 43,
    kRollToolsIcon = 165,
    kRollHistoryIcon = 166,
    kRollZoomIcon = 167,
    kRollSelectIcon = 168,
    kRollDrawIcon = 169,
    kRollDeleteIcon = 170,
    kRollCopyIcon = 171,
    kRollMoreIcon = 172,
    kRollEditIcon = 173,
    kToolbarTrimIcon = 175,
    kToolbarVolumeIcon = 176,
};
