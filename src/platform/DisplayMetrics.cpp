/*
 * Derives every measure in the shared record from one nominal dpi per device class, so each ratio
 * and its inverse agree.
 */
#include "platform/DisplayMetrics.h"

namespace
{
float NominalDpi(int32_t deviceClass)
{
    switch (deviceClass)
    {
    case kDeviceClassTablet:
        return 132.0f;
    case kDeviceClassDesktop:
        return 96.0f;
    // The phone, and also any value outside the enum.
    default:
        return 163.0f;
    }
}
} // namespace

cDisplayMetrics gDisplayMetrics = {kDeviceClassPhone, 163.0f, 1.0f / 163.0f, 163.0f / 25.4f, 25.4f / 163.0f};

cDisplayMetrics& GetDisplayMetrics() { return gDisplayMetrics; }

void ResetDisplayMetrics() { SetDisplayMetricsForClass(kDeviceClassPhone); }

void SetDisplayMetricsForClass(int32_t deviceClass)
{
    const float dpi = NominalDpi(deviceClass);
    gDisplayMetrics.deviceClass = deviceClass;
    gDisplayMetrics.dpi = dpi;
    gDisplayMetrics.inverseDpi = 1.0f / dpi;
    // 25.4 mm make an inch: 96 dpi gives about 3.78 pixels per millimetre.
    gDisplayMetrics.pixelsPerMillimetre = dpi / 25.4f;
    gDisplayMetrics.millimetresPerPixel = 25.4f / dpi;
}
