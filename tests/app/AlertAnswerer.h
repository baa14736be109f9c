#pragma once

#include <cstdint>
#include <functional>

#include "AppTestSupport.h"
#include "app/MainUI.h"
#include "ui/WidgetAlert.h"
#include "ui/WidgetButton.h"

// The user's answers to the alerts of a run in this process, given a frame
// at a time: an alert is answered once it has shown for kFrames frames, as it
// zooms in before it takes taps, with the button the answer names. An
// answer may show the next alert at once, whose frames count anew.
class cAlertAnswerer
{
public:
    static constexpr int kFrames = 20;

    // Called each frame of the run: whether an alert shows, the frame then
    // being the alert's. The answer is asked for once the alert has shown
    // long enough, and may note what the alert says.
    bool Answer(const std::function<int32_t(cWidgetAlert& alert)>& answer)
    {
        cWidgetAlert* alert = cMainUI::GetInstance()->GetAlert();
        if (!alert->IsShown())
        {
            mFrames = 0;
            return false;
        }
        if (++mFrames == kFrames)
        {
            mFrames = 0;
            ClickWidget(alert->GetButton(answer(*alert)));
        }
        return true;
    }

private:
    int mFrames = 0;
};
