#pragma once

#include <functional>
#include <string>

#include "Screenshot.h"

// A page a trial's next step needs: its name, which the wait for it and the
// trial's log say, and what a screenshot of it shows. A still window shows
// one page or another, never what its next step needs by chance.
struct cTrialPage
{
    std::string name;
    std::function<bool(const cScreenshot&)> shows;
};

// A part of the window where a step shows what it did (a spin button's
// value, the names of the strips a paging button shows): its name, which a
// failure says, and where it lies.
struct cTrialRegion
{
    std::string name;
    int x, y, width, height;

    std::string Of(const cScreenshot& shot) const { return shot.Region(x, y, width, height); }
};
