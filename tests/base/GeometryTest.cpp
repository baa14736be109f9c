/*
 * Checks plane, frustum, closest-point and 2D intersection routines on small coordinates whose
 * answers can be worked out by hand. Frustums are built from eight corners or from a quad and an
 * eye point, then queried with points and spheres. Much of the weight lies on borderline input,
 * such as collinear points, parallel lines and positions beyond a segment's end.
 */
#include "base/Geometry.h"

#include <gtest/gtest.h>

namespace
{
// The unit cube around the origin, bit 0 right, bit 1 top, bit 2 far.
void UnitCube(cVector3 corners[8])
{
    // Corner 5 has bits 0 and 2 set and becomes (1, -1, 1). The near and far results in the
    // frustum test depend on this order.
    for (int i = 0; i < 8; ++i)
        corners[i] = {(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f};
}
} // namespace

TEST(Geometry, PlaneFromPoints)
{
    const cPlane plane = cPlane::FromPoints({0, 0, 2}, {1, 0, 2}, {0, 1, 2});
    EXPECT_NEAR(plane.SignedDistance({5, 5, 2}), 0.0f, 1e-6f);
    // The sign depends on which way the normal points, so only the distance 5 - 2 = 3 is checked.
    EXPECT_NEAR(std::abs(plane.SignedDistance({0, 0, 5})), 3.0f, 1e-6f);

    // Points on one line define no normal; the result is an all-zero plane, not NaN values.
    const cPlane collinear = cPlane::FromPoints({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(collinear.Norm.X, 0.0f);
    EXPECT_EQ(collinear.Norm.Y, 0.0f);
    EXPECT_EQ(collinear.Norm.Z, 0.0f);
    EXPECT_EQ(collinear.Dist, 0.0f);
}

TEST(Geometry, FrustumTestsPointsAndSpheres)
{
    cVector3 corners[8];
    UnitCube(corners);
    cFrustum box;
    box.BuildFromCorners(corners);

    EXPECT_TRUE(box.TestPoint({0, 0, 0}));
    // A corner lies on three faces at once and still counts as inside.
    EXPECT_TRUE(box.TestPoint({1, 1, 1}));
    EXPECT_FALSE(box.TestPoint({0, 1.5f, 0}));

    // A sphere at z = 1 with radius 0.5 spans 0.5 to 1.5 and so crosses the far face at 1. The one
    // at z = 3 with radius 1 reaches only down to 2 and stays outside.
    const struct
    {
        cSphere sphere;
        cFrustum::eSphereClass expected;
    } cases[] = {
        {{{0, 0, 0}, 0.5f}, cFrustum::kInside},       {{{0, 0, 3}, 1.0f}, cFrustum::kOutside},
        {{{0, 0, 1}, 0.5f}, cFrustum::kCrossingFar},  {{{0, 0, -1}, 0.5f}, cFrustum::kCrossingNear},
        {{{1, 0, 0}, 0.5f}, cFrustum::kCrossingSide},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(box.ClassifySphere(c.sphere), c.expected) << c.sphere.Pos.X << "," << c.sphere.Pos.Z;
        // A sphere that merely crosses a face passes the test too.
        EXPECT_EQ(box.TestSphere(c.sphere), c.expected != cFrustum::kOutside);
    }
}

TEST(Geometry, FrustumThroughAQuad)
{
    const cVector3 quad[4] = {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    cFrustum view;
    // From the eye at the origin, the quad at depth 1 reaches 1 to each side, so at depth 5 the
    // view reaches 5: x = 4 is inside and x = 6 is not.
    view.BuildFromQuad(quad, {0, 0, 0});
    EXPECT_TRUE(view.TestPoint({0, 0, 100}));
    EXPECT_TRUE(view.TestPoint({4, 0, 5}));
    EXPECT_FALSE(view.TestPoint({6, 0, 5}));
    EXPECT_FALSE(view.TestPoint({0, 0, 0.5f})); // between eye and quad

    // The limits 2 and 10 replace the quad as the near end and add a far end.
    view.BuildFromQuad(quad, {0, 0, 0}, {0, 0, 2}, 2.0f, 10.0f);
    EXPECT_FALSE(view.TestPoint({0, 0, 1.5f}));
    EXPECT_TRUE(view.TestPoint({0, 0, 5}));
    EXPECT_FALSE(view.TestPoint({0, 0, 11}));
}

TEST(Geometry, ClosestPoints)
{
    cVector3 closest;
    // The result is the position along the line, 0 at the second point and 1 at the first. Here x
    // = 1 of 2 gives 0.5.
    EXPECT_NEAR(ClosestPointOnLine({2, 0, 0}, {0, 0, 0}, {1, 5, 0}, closest), 0.5f, 1e-6f);
    EXPECT_EQ(closest.X, 1.0f);
    // On the line, 6 / 2 = 3 is not clamped; the segment version limits it to the range 0 to 1.
    EXPECT_NEAR(ClosestPointOnLine({2, 0, 0}, {0, 0, 0}, {6, 1, 0}, closest), 3.0f, 1e-6f);
    EXPECT_EQ(ClosestPointOnSegment({2, 0, 0}, {0, 0, 0}, {6, 1, 0}, closest), 1.0f);
    EXPECT_EQ(closest.X, 2.0f); // beyond the far end: a
    EXPECT_EQ(ClosestPointOnSegment({2, 0, 0}, {0, 0, 0}, {-6, 1, 0}, closest), 0.0f);
    EXPECT_EQ(closest.X, 0.0f); // before the start: b
}

TEST(Geometry, TwoDimensionalIntersections)
{
    EXPECT_TRUE(SegmentsIntersect2D({0, 0}, {2, 2}, {0, 2}, {2, 0}));
    // The extended lines meet at (1, 1), but the second segment starts only at x = 2.
    EXPECT_FALSE(SegmentsIntersect2D({0, 0}, {1, 1}, {2, 0}, {3, -1}));
    EXPECT_FALSE(SegmentsIntersect2D({0, 0}, {2, 2}, {1, 0}, {3, 2})); // parallel
    EXPECT_TRUE(SegmentsIntersect2D({0, 0}, {2, 0}, {1, 0}, {3, 0}));  // overlapping on a line

    const cRect rect = {0, 0, 10, 10};
    EXPECT_TRUE(SegmentCrossesRect2D({-5, 5}, {5, 5}, rect));
    EXPECT_FALSE(SegmentCrossesRect2D({2, 2}, {8, 8}, rect)); // wholly inside: no edge crossed
    EXPECT_FALSE(SegmentCrossesRect2D({-5, -5}, {-1, 20}, rect));

    cVector2 hit;
    // Lines are given as a point and a direction: the second is the vertical through x = 5. The
    // segment version below takes two end points.
    ASSERT_TRUE(IntersectLines2D({0, 0}, {1, 0}, {5, -5}, {0, 1}, hit));
    EXPECT_EQ(hit.X, 5.0f);
    EXPECT_EQ(hit.Y, 0.0f);
    EXPECT_FALSE(IntersectLines2D({0, 0}, {1, 1}, {0, 1}, {2, 2}, hit));

    ASSERT_TRUE(IntersectSegments2D({0, 0}, {4, 4}, {0, 4}, {4, 0}, hit));
    EXPECT_EQ(hit.X, 2.0f);
    EXPECT_FALSE(IntersectSegments2D({0, 0}, {1, 1}, {0, 4}, {4, 0}, hit));

    EXPECT_TRUE(IsLeftOfLine2D({0, 0}, {1, 0}, {0, 1}));
    EXPECT_FALSE(IsLeftOfLine2D({0, 0}, {1, 0}, {0, -1}));
    // A point on the line itself is not left of it.
    EXPECT_FALSE(IsLeftOfLine2D({0, 0}, {1, 0}, {5, 0}));
}
