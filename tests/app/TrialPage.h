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
