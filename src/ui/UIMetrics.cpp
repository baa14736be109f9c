#include "ui/UIMetrics.h"

#include "base/GenString.h"
#include "base/RootPaths.h"
#include "platform/DisplayMetrics.h"
#include "render/Font.h"

namespace
{
struct cUIMetrics
{
    float textSizes[kTextSizeCount];
    float rowHeight;
};

constexpr cUIMetrics kPhoneMetrics = {{10, 11, 9, 12, 6, 7, 8}, 53};
constexpr cUIMetrics kTabletMetrics = {{12, 13, 11, 15, 7, 8, 9}, 63};

// No text on any layout is drawn below a 9 px line, whose capital is 6 px
// in the font: with fewer rows a capital's bars run together ("4." reads
// "J."). A phone held close shows fewer pixels, not sharper ones, so the
// sizes asked for smaller are raised to it there too.
constexpr float kSmallestLegibleText = 9.0f;

cUIMetrics gUIMetrics = kPhoneMetrics;

constexpr const char* kManualPage = "/Manual/QuilWeb00-Home.html";

// The unreserved characters and the path separator stand as they are.
bool StandsInPath(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

void AppendPercentEncoded(cGenString& out, const char* text)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
    {
        if (StandsInPath(*c))
        {
            out.AppendChar(char(*c));
            continue;
        }
        out.AppendChar('%');
        out.AppendChar(kHex[*c >> 4]);
        out.AppendChar(kHex[*c & 15]);
    }
}
} // namespace

void SetupUIMetrics()
{
    // The desktop class keeps the phone's sizes.
    gUIMetrics = gDisplayMetrics.deviceClass == kDeviceClassTablet ? kTabletMetrics : kPhoneMetrics;
    SetSmallestTextSize(kSmallestLegibleText);
}

float GetTextSize(int32_t index)
{
    return index >= 0 && index < kTextSizeCount ? gUIMetrics.textSizes[index] : GetStandardTextSize();
}

float GetStandardTextSize() { return gUIMetrics.textSizes[kTextSizeStandard]; }

float GetRowHeight() { return gUIMetrics.rowHeight; }

void GetManualPageURL(cGenString& out) { BuildManualPageURL(GetResourceFolderPath(), out); }

void BuildManualPageURL(const char* resourceFolder, cGenString& out)
{
    out.AssignCStr("file://");
    AppendPercentEncoded(out, resourceFolder);
    AppendPercentEncoded(out, kManualPage);
}
