// The one check every settings record makes of what is set or loaded, seen
// through the records that carry it: a value that is not finite, or an
// enumeration number no entry has, takes the field's default; any other
// value is clamped into the field's range, and a value inside it keeps its
// bits.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "audio/ChorusDelay.h"
#include "audio/LFO.h"
#include "audio/RecordForms.h"
#include "audio/WaveShaper.h"

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A record's float field as set and as it then reads, stored value.
struct cFloatCase
{
    const char* what;
    float set;
    float stored;
};

template <class T>
void ExpectSetFloats(int32_t field, float T::*member, const std::vector<cFloatCase>& cases)
{
    for (const cFloatCase& c : cases)
    {
        T record;
        record.SetParamFloat(field, c.set);
        EXPECT_EQ(std::bit_cast<uint32_t>(record.*member), std::bit_cast<uint32_t>(c.stored))
            << c.what << ": " << record.*member << " instead of " << c.stored;
    }
}
} // namespace

TEST(ParamTableTest, SetFloatsAreCheckedAfterTheirKnob)
{
    // LFO Rate: 20 v^3 Hz from a position in 0..1; the default is 0.
    ExpectSetFloats(cLFOParams::kFieldRate, &cLFOParams::Rate,
                    {{"full knob", 1.0f, 20.0f},
                     {"past the knob's end", 2.0f, 20.0f},
                     {"below its start", -1.0f, 0.0f},
                     {"not a number", kNaN, 0.0f},
                     {"infinite", kInf, 0.0f}});
    // Drive: stored as set within 0..1; the default is 0.33.
    ExpectSetFloats(cWaveShapeParams::kFieldDrive, &cWaveShapeParams::Drive,
                    {{"inside", 0.25f, 0.25f},
                     {"negative zero keeps its sign", -0.0f, -0.0f},
                     {"a denormal keeps its bits", 1e-40f, 1e-40f},
                     {"above", 7.0f, 1.0f},
                     {"below", -FLT_MAX, 0.0f},
                     {"not a number", kNaN, 0.33f},
                     {"minus infinity", -kInf, 0.33f}});
    // Echo time: v^2 of the line; a negative position would square to a
    // long echo.
    ExpectSetFloats(cChorusDelayParams::kFieldDTime, &cChorusDelayParams::DTime,
                    {{"half", 0.5f, 0.25f}, {"negative", -1.0f, 0.0f}});
    // Echo feedback: 0.9 v, never more than 0.9 however it is set.
    ExpectSetFloats(cChorusDelayParams::kFieldDFeedback, &cChorusDelayParams::DFeedback,
                    {{"full", 1.0f, 0.9f}, {"beyond", 4.0f, 0.9f}});
}

TEST(ParamTableTest, SetIntsStayInTheirRangesOrLists)
{
    struct cCase
    {
        int32_t field, set, stored;
    };
    const cCase cases[] = {
        {cWaveShapeParams::kFieldEnable, 1, 1},  {cWaveShapeParams::kFieldEnable, 5, 1},
        {cWaveShapeParams::kFieldEnable, -5, 0}, {cWaveShapeParams::kFieldShape, 7, 7},
        {cWaveShapeParams::kFieldShape, 0, 1},   {cWaveShapeParams::kFieldShape, 99, 1},
    };
    for (const cCase& c : cases)
    {
        cWaveShapeParams record;
        record.Shape = cWaveShapeParams::kShapeHollow;
        record.SetParamInt(c.field, c.set);
        EXPECT_EQ(record.GetParamInt(c.field), c.stored) << c.field << " set " << c.set;
    }
}

TEST(ParamTableTest, LoadedValuesAreCheckedInBothForms)
{
    cWaveShapeParams damaged{3, 42, kNaN, 1e30f, -0.5f};
    cWaveShapeParams fromBinary{1, 4, 0.5f, 0.5f, 0.5f};
    ASSERT_TRUE(LoadRecordBinary(SaveRecordBinary(damaged), fromBinary));
    const cWaveShapeParams expected{1, cWaveShapeParams::kShapeSoft, 0.33f, 1.0f, 0.0f};
    EXPECT_EQ(std::memcmp(&fromBinary, &expected, sizeof expected), 0);

    // The XML reader clamps a text out of range itself, and reads one that
    // is no number as the range's bottom.
    const std::string text = "<Root FileVersion=\"1.0\"><Record Version=\"1\" Enable=\"9\" Shape=\"12\" "
                             "Drive=\"nan\" Bright=\"3\" Out=\"-1\"/></Root>";
    cWaveShapeParams fromXml{1, 4, 0.5f, 0.5f, 0.5f};
    ASSERT_TRUE(LoadRecordXml(text, fromXml));
    const cWaveShapeParams expectedXml{1, cWaveShapeParams::kShapeSoft, 0.0f, 1.0f, 0.0f};
    EXPECT_EQ(std::memcmp(&fromXml, &expectedXml, sizeof expectedXml), 0);
}

TEST(ParamTableTest, AFieldOfAnotherTypeOrNoneReadsZeroAndTakesNothing)
{
    cChorusDelayParams record;
    const cChorusDelayParams before = record;
    record.SetParamFloat(cChorusDelayParams::kFieldType, 0.5f);
    record.SetParamInt(cChorusDelayParams::kFieldCRate, 1);
    record.SetParamFloat(-1, 1.0f);
    record.SetParamInt(11, 1);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof before), 0);
    EXPECT_EQ(record.GetParamFloat(cChorusDelayParams::kFieldType), 0.0f);
    EXPECT_EQ(record.GetParamInt(cChorusDelayParams::kFieldCRate), 0);
    EXPECT_EQ(record.GetParamInt(200), 0);
}
