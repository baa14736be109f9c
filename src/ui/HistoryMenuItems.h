#pragma once
#include <cstdint>

#include "base/GenString.h"

class cWidgetComboBox;

// The items of an editor's "History" menu, the rolls' and the sample
// editor's alike: the steps newest first, each numbered from the oldest,
// then "..." for what was before every step, with the step in effect lit.
// The menu shows these texts without copying them, so they live here.
class cHistoryMenuItems
{
public:
    // The most steps an editor's history holds.
    static constexpr int32_t kSteps = 4;

    // names[step] for each of count steps, oldest first; current is -1 when
    // every step is undone.
    void Fill(cWidgetComboBox& menu, int32_t count, int32_t current, const char* const* names);
    // The step an item picked goes to: "..." gives -1, every step undone.
    static int32_t StepOf(int32_t item, int32_t count) { return count - 1 - item; }

private:
    cGenStringFixed<48> mTexts[kSteps];
};
