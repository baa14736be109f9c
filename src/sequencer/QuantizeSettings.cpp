/*
 * Turns quantize settings into grids in ticks, rounds times to grid lines and bars, and formats
 * both for display. Storing settings derives the matching grid and then raises a signal. Grid
 * rounding works on the even lines first and adds the swing last. Bar lengths are read from the
 * transport at each call, so results follow its current value.
 */
#include "sequencer/QuantizeSettings.h"

#include <cmath>

#include "audio/Transport.h"
#include "base/GenString.h"

cQuantizeSettings gRecordQuantizeSettings;
cQuantizeGrid gRecordQuantizeGrid;
cQuantizeSettings gGridQuantizeSettings;
cQuantizeGrid gGridQuantizeGrid;
cChangeSignal gRecordQuantizeChanged;
cChangeSignal gGridQuantizeChanged;

namespace
{
struct cInterval
{
    const char* text;
    float ticks;
};

// The order must match the interval index in the settings: index 5 is "1/16", 64 ticks.
constexpr cInterval kIntervals[cQuantizeSettings::kIntervalCount] = {
    {"OFF", 0.0f},   {"1/1", 1024.0f}, {"1/2", 512.0f}, {"1/4", 256.0f},
    {"1/8", 128.0f}, {"1/16", 64.0f},  {"1/32", 32.0f}, {"1/64", 16.0f},
};

// Indexed by type. For "1/16" the spacing is 64 ticks straight, 96 dotted and about 42.67 triplet.
constexpr float kTypeFactors[cQuantizeSettings::kTypeCount] = {1.0f, 1.5f, 0.6666667f};
constexpr const char* kTypeSuffixes[cQuantizeSettings::kTypeCount] = {"", "D", "T"};
constexpr float kFullSwing = 0.33333334f; // of the interval, at swing 1
constexpr float kExact = 0.000001f;

// Indexes from a file are not trusted: an unknown interval is "OFF", an
// unknown type straight.
int32_t IntervalIndex(const cQuantizeSettings& settings)
{
    const int32_t i = settings.interval;
    return i >= 0 && i < cQuantizeSettings::kIntervalCount ? i : cQuantizeSettings::kIntervalOff;
}

int32_t TypeIndex(const cQuantizeSettings& settings)
{
    const int32_t t = settings.type;
    return t >= 0 && t < cQuantizeSettings::kTypeCount ? t : cQuantizeSettings::kStraight;
}

// Ticks in n bars, 0 when there is no such span.
float SpanOfBars(int32_t bars)
{
    return bars < 1 ? 0.0f : static_cast<float>(bars) * gTransport.ticksPerBarFloat.load();
}
} // namespace

// "OFF" has 0 ticks, so its interval is 0 and the grid stays inactive even when on is set. A
// straight "1/16" at swing 0.5 gets an offset of 64 / 3 * 0.5, about 10.67 ticks.
void cQuantizeGrid::Apply(const cQuantizeSettings& settings)
{
    const float ticks = kIntervals[IntervalIndex(settings)].ticks;
    const int32_t type = TypeIndex(settings);
    on = settings.on;
    interval = kTypeFactors[type] * ticks;
    swingOffset = type == cQuantizeSettings::kStraight && settings.swing > 0.0f ? ticks * kFullSwing * settings.swing
                                                                                : 0.0f;
}

// Divides by the interval, so callers check IsActive first. On a 64-tick grid the line at 64 has
// index 1 and gets the offset, while 128 has index 2 and does not.
float cQuantizeGrid::WithSwing(float line) const
{
    const int64_t index = static_cast<int64_t>(line / interval);
    return (index & 1) ? line + swingOffset : line;
}

float cQuantizeGrid::Snap(float time) const
{
    if (!IsActive())
        return time;
    const float r = std::fmod(time, interval);
    // The half-way test uses the lines without swing. On a 64-tick grid, 90 goes to 64 and 96 goes
    // to 128; 64 is then moved by the swing offset.
    return WithSwing(r < interval * 0.5f ? time - r : time + interval - r);
}

float cQuantizeGrid::Floor(float time) const
{
    if (!IsActive())
        return time;
    return WithSwing(time - std::fmod(time, interval));
}

float cQuantizeGrid::Ceil(float time, bool includeExact) const
{
    if (!IsActive())
        return time;
    const float r = std::fmod(time, interval);
    // With includeExact false, a time already on an unswung line is returned as it is. With it
    // true, that time goes a whole interval further, from 64 to 128 before swing.
    if (!includeExact && std::fabs(r) < kExact)
        return time;
    return WithSwing(interval + time - r);
}

void ApplyRecordQuantize(const cQuantizeSettings& settings)
{
    gRecordQuantizeSettings = settings;
    gRecordQuantizeGrid.Apply(settings);
    // Raised last, so that listeners find the new settings and grid in place.
    gRecordQuantizeChanged.Raise();
}

void SetGridQuantizeSettings(const cQuantizeSettings& settings)
{
    gGridQuantizeSettings = settings;
    gGridQuantizeGrid.Apply(settings);
    gGridQuantizeChanged.Raise();
}

void QuantizeSettingsToText(cGenString& text, const cQuantizeSettings& settings, bool withSwing)
{
    const int32_t interval = IntervalIndex(settings);
    text.AssignCStr(kIntervals[interval].text);
    if (interval == cQuantizeSettings::kIntervalOff)
        return;
    const int32_t type = TypeIndex(settings);
    text.AppendCString(kTypeSuffixes[type]);
    // Written as a negated comparison so that a swing that is not a number also counts as none.
    if (type != cQuantizeSettings::kStraight || !(settings.swing > kExact))
        return;
    text.AppendCString("S");
    if (!withSwing)
        return;
    cGenStringFixed<32> swing;
    swing.Printf(", %.0f%% swing", double(settings.swing * 100.0f));
    text.Append(swing);
}

void FormatSongPosition(cGenString& text, int32_t ticks, float tempo)
{
    const int32_t beatsPerBar = gTransport.beatsPerBar.load();
    const int32_t beat = cTransport::kTicksPerBeat;
    if (ticks < 0)
    {
        // Counts whole beats back from the last one before the start. With 4 beats per bar, -1
        // tick gives 0 and shows "-01:04", and one tick more than a beat before the start shows
        // "-01:03".
        const int32_t before = -((ticks + 1) / beat);
        const int32_t bar = before / beatsPerBar + 1;
        text.Printf("-%02d:%02d", int(bar), int(bar * beatsPerBar - before));
    }
    else if (tempo > 0.0f)
    {
        // Rounds to the nearest second: 1024 ticks at tempo 120 give 240 / 120 = 2, shown as
        // "00:02s".
        const int32_t seconds = static_cast<int32_t>(static_cast<float>(ticks) * 0.234375f / tempo + 0.5f);
        text.Printf("%02d:%02ds", int(seconds / 60), int(seconds % 60));
    }
    else
        text.Printf("%03d:%02d", int(ticks / beat / beatsPerBar + 1), int(ticks / beat % beatsPerBar + 1));
}

int32_t RoundToBarLine(int32_t ticks)
{
    const int32_t bar = gTransport.ticksPerBar.load();
    // Moves up only from the last quarter of a bar. With 1024 ticks per bar, 767 goes to 0 and 768
    // goes to 1024.
    return (ticks + bar / 4) / bar * bar;
}

float RoundToBars(float ticks, int32_t bars)
{
    const float span = SpanOfBars(bars);
    // A span of 0 must leave here, because fmod by zero is not a number.
    if (span == 0.0f)
        return ticks;
    const float r = std::fmod(ticks, span);
    // Half-way goes up: with a span of 1024, 511 goes to 0 and 512 to 1024.
    return r < span * 0.5f ? ticks - r : ticks + span - r;
}

float FloorToBars(float ticks, int32_t bars)
{
    const float span = SpanOfBars(bars);
    return span == 0.0f ? ticks : ticks - std::fmod(ticks, span);
}

float CeilToBars(float ticks, int32_t bars, bool includeExact)
{
    const float span = SpanOfBars(bars);
    if (span == 0.0f)
        return ticks;
    const float r = std::fmod(ticks, span);
    // With a span of 1024, the time 1024 stays when includeExact is false and becomes 2048 when it
    // is true.
    if (!includeExact && std::fabs(r) < kExact)
        return ticks;
    return ticks + span - r;
}
