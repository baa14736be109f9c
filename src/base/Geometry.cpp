/*
 * Builds planes and six-plane volumes from corners or a quad, tests points and spheres against
 * them, and solves closest-point and crossing queries on lines and segments. The volume builders
 * fill Planes and zero Distances; the tests then overwrite Distances, so a volume must be built
 * before it is tested and one object carries state between calls. The 2D functions keep no state
 * and work from the signs and ratios of cross products.
 */
#include "base/Geometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
// Compared with the raw cross product, so both lengths count: perpendicular directions 0.003 long
// give 0.000009 and pass for parallel.
constexpr float kParallelLimit = 1e-5f;

cVector3 Centroid(const cVector3* points, int count)
{
    cVector3 sum = {0.0f, 0.0f, 0.0f};
    for (int i = 0; i < count; ++i)
        sum += points[i];
    return sum / float(count);
}

// A point inside the volume that the eye sees through the quad.
cVector3 PointBeyondQuad(const cVector3 quad[4], const cVector3& eye)
{
    // Mirrors the eye through the quad's centre: eye at z 0 and quad at z 1 give a point at z 2.
    const cVector3 centre = Centroid(quad, 4);
    return centre + (centre - eye);
}
} // namespace

cPlane cPlane::FromPoints(const cVector3& a, const cVector3& b, const cVector3& c)
{
    cVector3 normal = Cross(a - b, a - c);
    // A zero normal has no direction to normalise. The zero plane returned gives distance 0 for
    // every point, which TestPoint counts as inside.
    if (normal.LengthSquared() == 0.0f)
        return {{0.0f, 0.0f, 0.0f}, 0.0f};
    normal.NormaliseUnchecked();
    return {normal, -Dot(normal, a)};
}

void cFrustum::SetPlane(int index, const cVector3& normal, const cVector3& point)
{
    Planes[index] = {normal.X, normal.Y, normal.Z, -Dot(normal, point)};
}

void cFrustum::SetPlaneOutwards(int index, const cVector3& a, const cVector3& b, const cVector3& c,
                                const cVector3& inside)
{
    cPlane plane = cPlane::FromPoints(a, b, c);
    // The order of a, b and c decides which way the normal points, so a positive distance for the
    // inside point flips the plane. Callers may thus list the points in either order.
    if (plane.SignedDistance(inside) > 0.0f)
        plane = {-plane.Norm, -plane.Dist};
    Planes[index] = {plane.Norm.X, plane.Norm.Y, plane.Norm.Z, plane.Dist};
}

float cFrustum::Distance(int index, const cVector3& p) const
{
    const cVector4& plane = Planes[index];
    return plane.X * p.X + plane.Y * p.Y + plane.Z * p.Z + plane.W;
}

void cFrustum::BuildFromCorners(const cVector3 corners[8])
{
    const cVector3 inside = Centroid(corners, 8);
    // The corners of each plane share one index bit: 0, 1 and 2 have bit 2 clear (near), 4, 5 and
    // 6 have it set (far). Planes 2 to 5 are left, right, bottom and top.
    SetPlaneOutwards(0, corners[0], corners[1], corners[2], inside);
    SetPlaneOutwards(1, corners[4], corners[5], corners[6], inside);
    SetPlaneOutwards(2, corners[0], corners[2], corners[4], inside);
    SetPlaneOutwards(3, corners[1], corners[3], corners[5], inside);
    SetPlaneOutwards(4, corners[0], corners[1], corners[4], inside);
    SetPlaneOutwards(5, corners[2], corners[3], corners[6], inside);
    std::fill(Distances, Distances + 6, 0.0f);
}

void cFrustum::BuildFromQuad(const cVector3 quad[4], const cVector3& eye)
{
    const cVector3 inside = PointBeyondQuad(quad, eye);
    SetPlaneOutwards(0, quad[0], quad[1], quad[2], inside);
    // No far end: a plane every point lies far behind.
    Planes[1] = {0.0f, 0.0f, 0.0f, -FLT_MAX};
    // Each side plane holds the eye and one edge of the quad; the modulo closes the loop from
    // corner 3 to corner 0.
    for (int i = 0; i < 4; ++i)
        SetPlaneOutwards(2 + i, eye, quad[i], quad[(i + 1) % 4], inside);
    std::fill(Distances, Distances + 6, 0.0f);
}

void cFrustum::BuildFromQuad(const cVector3 quad[4], const cVector3& eye, const cVector3& direction, float nearDistance,
                             float farDistance)
{
    // Runs first for the side planes; its planes 0 and 1 are replaced below.
    BuildFromQuad(quad, eye);
    cVector3 forward = direction;
    forward.Normalise();
    SetPlane(0, -forward, eye + forward * nearDistance);
    SetPlane(1, forward, eye + forward * farDistance);
}

bool cFrustum::TestPoint(const cVector3& p)
{
    bool inside = true;
    for (int i = 0; i < 6; ++i)
    {
        // No early exit, so all six distances are fresh even for a point outside.
        Distances[i] = Distance(i, p);
        inside = inside && Distances[i] <= 0.0f;
    }
    return inside;
}

bool cFrustum::TestSphere(const cSphere& sphere)
{
    for (int i = 0; i < 6; ++i)
    {
        Distances[i] = Distance(i, sphere.Pos);
        // A sphere that only touches a plane from outside is rejected. The early return leaves the
        // later distances as they were.
        if (Distances[i] >= sphere.Rad)
            return false;
    }
    return true;
}

cFrustum::eSphereClass cFrustum::ClassifySphere(const cSphere& sphere)
{
    if (!TestSphere(sphere))
        return kOutside;
    // TestSphere returned true, so all six distances are current. With radius 2, a centre at -1
    // crosses the plane and one at -3 does not. A sphere crossing both ends reports far, as that
    // is checked first.
    const float reach = -sphere.Rad;
    if (Distances[1] > reach)
        return kCrossingFar;
    if (Distances[0] > reach)
        return kCrossingNear;
    for (int i = 2; i < 6; ++i)
    {
        if (Distances[i] > reach)
            return kCrossingSide;
    }
    return kInside;
}

float ClosestPointOnLine(const cVector3& a, const cVector3& b, const cVector3& p, cVector3& closest)
{
    const cVector3 along = a - b;
    const float lengthSquared = along.LengthSquared();
    // When a equals b, t is 0 and the closest point is b.
    const float t = lengthSquared > 0.0f ? Dot(p - b, along) / lengthSquared : 0.0f;
    closest = b + along * t;
    return t;
}

float ClosestPointOnSegment(const cVector3& a, const cVector3& b, const cVector3& p, cVector3& closest)
{
    const float t = std::clamp(ClosestPointOnLine(a, b, p, closest), 0.0f, 1.0f);
    closest = b + (a - b) * t;
    return t;
}

bool SegmentsIntersect2D(const cVector2& a0, const cVector2& a1, const cVector2& b0, const cVector2& b1)
{
    // Needed for collinear segments: (0,0)-(1,0) and (2,0)-(3,0) give four zero cross products and
    // would pass the last test.
    if (std::max(a0.X, a1.X) < std::min(b0.X, b1.X) || std::max(b0.X, b1.X) < std::min(a0.X, a1.X) ||
        std::max(a0.Y, a1.Y) < std::min(b0.Y, b1.Y) || std::max(b0.Y, b1.Y) < std::min(a0.Y, a1.Y))
        return false;
    const cVector2 da = a1 - a0;
    const cVector2 db = b1 - b0;
    const float side0 = Cross(da, b0 - a0);
    const float side1 = Cross(da, b1 - a0);
    const float side2 = Cross(db, a0 - b0);
    const float side3 = Cross(db, a1 - b0);
    return side0 * side1 <= 0.0f && side2 * side3 <= 0.0f;
}

// Only the edges are tested, so a segment wholly inside the rectangle gives false.
bool SegmentCrossesRect2D(const cVector2& a, const cVector2& b, const cRect& rect)
{
    const cVector2 corners[4] = {
        {rect.xMin, rect.yMin}, {rect.xMax, rect.yMin}, {rect.xMax, rect.yMax}, {rect.xMin, rect.yMax}};
    for (int i = 0; i < 4; ++i)
    {
        if (SegmentsIntersect2D(a, b, corners[i], corners[(i + 1) % 4]))
            return true;
    }
    return false;
}

bool IntersectLines2D(const cVector2& p0, const cVector2& d0, const cVector2& p1, const cVector2& d1, cVector2& hit)
{
    const float cross = Cross(d0, d1);
    if (std::fabs(cross) < kParallelLimit)
        return false;
    // Crossing with d1 cancels the second line's parameter: (0,0) along (2,0) and (1,-1) along
    // (0,1) give 1 / 2, a hit at (1,0).
    const float t = Cross(p1 - p0, d1) / cross;
    hit = {p0.X + d0.X * t, p0.Y + d0.Y * t};
    return true;
}

bool IntersectSegments2D(const cVector2& a0, const cVector2& a1, const cVector2& b0, const cVector2& b1, cVector2& hit)
{
    const cVector2 da = a1 - a0;
    const cVector2 db = b1 - b0;
    const float cross = Cross(da, db);
    if (std::fabs(cross) < kParallelLimit)
        return false;
    const cVector2 offset = b0 - a0;
    const float t = Cross(offset, db) / cross;
    const float u = Cross(offset, da) / cross;
    // Touching end points count as hits. Overlapping collinear segments were already refused as
    // parallel, though SegmentsIntersect2D accepts them.
    if (t < 0.0f || t > 1.0f || u < 0.0f || u > 1.0f)
        return false;
    hit = {a0.X + da.X * t, a0.Y + da.Y * t};
    return true;
}

bool IsLeftOfLine2D(const cVector2& a, const cVector2& b, const cVector2& p) { return Cross(b - a, p - a) > 0.0f; }
