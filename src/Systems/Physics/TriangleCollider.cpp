#include "Systems/Physics/TriangleCollider.h"

#include "Systems/Physics/ContactPoint.h"
#include "Systems/Physics/Physics.h"
#include "Utilities/MathCommon.h"

#include <algorithm>
#include <cmath>

namespace
{
	// Below this the circumcentre's solve is taken as degenerate.
	constexpr float kDegenerateDenominator = 1e-4f;
	// A contact normal this close to the triangle's plane is not a push out of the face.
	constexpr float kInPlaneCosine = 1e-4f;
	// How far beyond the box of its flat surface a point still lies over it, for the rounding of a
	// point laid into the plane.
	constexpr float kFlatSurfaceReach = 0.01f;

	// Normalised, or zero for a vector without length (a triangle without area has no normal).
	Tuple3f TriangleUnitOrZero(const Tuple3f& v)
	{
		const double length = v.Length();
		if (!(length > 0.0) || !std::isfinite(length))
			return {};
		return v * static_cast<float>(1.0 / length);
	}
}

TriangleCollider::TriangleCollider(const Tuple3f* corner0, const Tuple3f* corner1, const Tuple3f* corner2)
	: corners{corner0, corner1, corner2}
{
	geometryKind = kGeometryTriangle;
}

Tuple3f TriangleCollider::Support(const Tuple3f& direction) const
{
	int best = 0;
	float bestDot = direction.DotProduct(*corners[0]);
	for (int i = 1; i < 3; ++i)
	{
		const float dot = direction.DotProduct(*corners[i]);
		if (dot >= bestDot)
			best = i, bestDot = dot;
	}
	return *corners[best];
}

float TriangleCollider::RayCast(const Tuple3f& origin, const Tuple3f& direction) const
{
	return GetRay().Cast(origin, direction);
}

float TriangleRay::Cast(const Tuple3f& origin, const Tuple3f& direction) const
{
	const Tuple3f a = corners[0] - origin, b = corners[1] - origin, c = corners[2] - origin;
	const float sides[3] = {direction.DotProduct(Cross(a, b)), direction.DotProduct(Cross(b, c)),
		direction.DotProduct(Cross(c, a))};
	// Inside when no two of the edges see the ray on opposite sides; a zero counts as either side.
	const bool inside = std::ranges::all_of(sides, [](float s) { return s >= 0.0f; }) ||
		std::ranges::all_of(sides, [](float s) { return s <= 0.0f; });
	const float across = direction.DotProduct(normal);
	// A ray along the plane (or a triangle without area) meets it nowhere or everywhere: no hit.
	if (!inside || across == 0.0f)
		return kRayMiss;
	const float t = a.DotProduct(normal) / across;
	return std::isfinite(t) ? t : kRayMiss;
}

Tuple3f TriangleCollider::GetNormal(const Tuple3f&) const
{
	return normal;
}

void TriangleCollider::FilterContact(ContactPoint& contact) const
{
	if (std::fabs(contact.normal.DotProduct(normal)) < kInPlaneCosine)
		contact.depth = -1.0f;
}

int TriangleCollider::GetFeature(const Tuple3f& direction, Tuple3f* points) const
{
	const PhysicsSettings& settings = Physics::Settings();
	const Tuple3f n = TriangleUnitOrZero(direction);
	if (std::fabs(n.DotProduct(normal)) > settings.epaToleranceCos)
	{
		for (int i = 0; i < 3; ++i)
			points[i] = *corners[i];
		return 3;
	}
	// Every edge is tried, as two may face the direction: stopping at the first one that is not
	// across it would leave the second to the corner test below, whose two corners tie along the
	// direction and are picked by rounding, so the contact would jump along the edge each step.
	for (int i = 0; i < 3; ++i)
		if (edgeNormals[i].DotProduct(n) > 0.0f && std::fabs(edgeDirections[i].DotProduct(n)) < settings.epaToleranceSin)
		{
			points[0] = *corners[i];
			points[1] = *corners[(i + 1) % 3];
			return 2;
		}
	points[0] = Support(n);
	return 1;
}

Tuple3f TriangleCollider::SurfaceDirection(const Tuple3f& intoThis, const Tuple3f& otherCentre) const
{
	const double length = intoThis.Length();
	if (!(length > 0.0) || !std::isfinite(length))
		return intoThis;
	const Tuple3f away = intoThis * static_cast<float>(-1.0 / length);
	const float up = away.DotProduct(normal);
	const Tuple3f across = TriangleUnitOrZero(away - normal * up);
	if (across == Tuple3f())
		return intoThis;
	const int feature = FeatureAcross(across);
	const EdgeBend bends = feature >= 3 ? cornerBends[feature - 3] : edgeBends[feature];
	Tuple3f neighbourNormal;
	if (OverANeighbour(feature, otherCentre, neighbourNormal))
		return neighbourNormal * static_cast<float>(-length);
	// Where the mesh goes on flat, the other piece is on the side of the plane its centre is on; a
	// direction nearly along the face, as the way out of a sliver, cannot tell the side by itself.
	// That holds for a piece over the flat surface: one beside it, as a body over a cliff's top
	// touching the face below the edge, keeps the direction it meets it by. Where the mesh bends,
	// only a direction well out of the face tells the side it comes from: one nearly along it
	// leaves beyond the edge, where the neighbouring face is the surface, and is left as it is.
	const float centreSide = (otherCentre - centre).DotProduct(normal);
	float side = 0.0f;
	if (bends == kBendsFromNeither)
	{
		if (!LiesOverTheFlatSurface(otherCentre))
			return intoThis;
		side = centreSide != 0.0f ? centreSide : std::fabs(up) >= kInPlaneCosine ? up : 0.0f;
	}
	else if (std::fabs(up) >= kOutOfFaceSine)
		side = up;
	if (side != 0.0f && (bends & (side > 0.0f ? kBendsFromFront : kBendsFromBack)) == 0)
		return normal * static_cast<float>(side > 0.0f ? -length : length);
	return intoThis;
}

// A piece whose centre lies beyond an edge that bends one way, over the face across it on the side
// from which it bends (as a ball over a stair's tread near its nose, seen from the riser below),
// meets that face: the least move out of this triangle through the edge is the neighbour's to make.
// With the edge's outward direction e and the neighbour going on at (cos b, sin b) in the plane
// (e, normal), the neighbour's normal on the front is (-sin b, cos b).
bool TriangleCollider::OverTheNeighbour(int edge, const Tuple3f& otherCentre, Tuple3f& neighbourNormal) const
{
	const EdgeBend bends = edgeBends[edge];
	if (oneWay == nullptr || (bends != kBendsFromFront && bends != kBendsFromBack))
		return false;
	const Tuple3f& onwards = oneWay->neighbourDirections[edge];
	const Tuple3f front = normal * onwards.DotProduct(edgeNormals[edge]) - edgeNormals[edge] * onwards.DotProduct(normal);
	neighbourNormal = bends == kBendsFromFront ? front : -front;
	const Tuple3f fromEdge = otherCentre - *corners[edge];
	return fromEdge.DotProduct(onwards) > 0.0f && fromEdge.DotProduct(neighbourNormal) > 0.0f;
}

bool TriangleCollider::OverANeighbour(int feature, const Tuple3f& otherCentre, Tuple3f& neighbourNormal) const
{
	if (feature < 3)
		return OverTheNeighbour(feature, otherCentre, neighbourNormal);
	if (oneWay == nullptr)
		return false;
	// Where a border or another bend meets the line, the corner is no point of the line alone.
	const BendLine& line = oneWay->cornerLines[feature - 3];
	return line.owner != nullptr && line.owner->GetEdgeBend(line.edge) == cornerBends[feature - 3] &&
		line.owner->OverTheNeighbour(line.edge, otherCentre, neighbourNormal);
}

bool TriangleCollider::BendsAlike(int edge, const TriangleCollider& other, int otherEdge) const
{
	return edgeBends[edge] == other.edgeBends[otherEdge] &&
		std::fabs(edgeDirections[edge].DotProduct(other.edgeDirections[otherEdge])) >= kParallelCosine;
}

bool TriangleCollider::LiesOverTheFlatSurface(const Tuple3f& point) const
{
	if (flatSurface == nullptr)
		return false;
	const Tuple3f onPlane = point - normal * (point - centre).DotProduct(normal);
	const Tuple3f &low = flatSurface->min, &high = flatSurface->max;
	for (int axis = 0; axis < 3; ++axis)
		if (onPlane[axis] < low[axis] - kFlatSurfaceReach || onPlane[axis] > high[axis] + kFlatSurfaceReach)
			return false;
	return true;
}

int TriangleCollider::FeatureAcross(const Tuple3f& across) const
{
	const float edgeSine = Physics::Settings().epaToleranceSin;
	for (int i = 0; i < 3; ++i)
		if (edgeNormals[i].DotProduct(across) > 0.0f && std::fabs(edgeDirections[i].DotProduct(across)) < edgeSine)
			return i;
	int corner = 0;
	for (int i = 1; i < 3; ++i)
		if (across.DotProduct(*corners[i]) > across.DotProduct(*corners[corner]))
			corner = i;
	return 3 + corner;
}

Tuple3f TriangleCollider::SetNeighbour(int edge, const Tuple3f& farCorner)
{
	const Tuple3f& direction = edgeDirections[edge];
	Tuple3f across = farCorner - *corners[edge];
	across = TriangleUnitOrZero(across - direction * across.DotProduct(direction));
	if (across == Tuple3f() || normal == Tuple3f())
		return across;
	// The sine of the neighbour's turn out of this face's plane, positive when it rises; a
	// neighbour folded back over this face bends however small the sine.
	const float rise = across.DotProduct(normal);
	const bool goesOn = across.DotProduct(edgeNormals[edge]) > 0.0f;
	static const float flatSine = static_cast<float>(std::sin(kFlatBendDegrees * kDegreesToRadians));
	seamEdges[edge] = goesOn && std::fabs(rise) <= kSamePlaneSine;
	if (goesOn && std::fabs(rise) <= flatSine)
		edgeBends[edge] = kBendsFromNeither;
	else if (rise != 0.0f)
		edgeBends[edge] = rise < 0.0f ? kBendsFromFront : kBendsFromBack;
	return across;
}

void TriangleCollider::SetCorner(int corner, EdgeBend bends, bool flat)
{
	cornerBends[corner] = bends;
	seamCorners[corner] = flat;
}

void TriangleCollider::Bake()
{
	std::fill(std::begin(edgeBends), std::end(edgeBends), kBendsFromBoth);
	std::fill(std::begin(cornerBends), std::end(cornerBends), kBendsFromBoth);
	std::fill(std::begin(seamEdges), std::end(seamEdges), false);
	std::fill(std::begin(seamCorners), std::end(seamCorners), false);
	oneWay = nullptr;
	flatSurface = nullptr;
	const Tuple3f& p0 = *corners[0];
	const Tuple3f& p1 = *corners[1];
	const Tuple3f& p2 = *corners[2];
	box.min = Tuple3f(std::min({p0.x, p1.x, p2.x}), std::min({p0.y, p1.y, p2.y}), std::min({p0.z, p1.z, p2.z}));
	box.max = Tuple3f(std::max({p0.x, p1.x, p2.x}), std::max({p0.y, p1.y, p2.y}), std::max({p0.z, p1.z, p2.z}));
	normal = TriangleUnitOrZero(Cross(p1 - p0, p0 - p2));
	const Tuple3f edges[3] = {p1 - p0, p2 - p1, p0 - p2};
	for (int i = 0; i < 3; ++i)
	{
		edgeDirections[i] = TriangleUnitOrZero(edges[i]);
		edgeNormals[i] = Cross(normal, edgeDirections[i]);
	}
	ComputeEnclosingSphere();
}

void TriangleCollider::ComputeEnclosingSphere()
{
	const Tuple3f& a = *corners[0];
	const Tuple3f u = *corners[1] - a, v = *corners[2] - a;
	const float uu = u.DotProduct(u), vv = v.DotProduct(v), uv = u.DotProduct(v);
	// The circumcentre a + s u + t v is as far from b and c as from a.
	const float denominator = 2.0f * (uu * vv - uv * uv);
	const float s = denominator < kDegenerateDenominator ? 0.0f : vv * (uu - uv) / denominator;
	const float t = denominator < kDegenerateDenominator ? 0.0f : uu * (vv - uv) / denominator;
	if (denominator < kDegenerateDenominator || s <= 0.0f || t <= 0.0f || s + t >= 1.0f)
	{
		// Degenerate or obtuse: the longest edge, which lies opposite the obtuse corner, is the diameter.
		int longest = 0;
		float longestSquared = -1.0f;
		for (int i = 0; i < 3; ++i)
		{
			const float lengthSquared = corners[i]->DistanceSquared(*corners[(i + 1) % 3]);
			if (lengthSquared > longestSquared)
				longest = i, longestSquared = lengthSquared;
		}
		centre = (*corners[longest] + *corners[(longest + 1) % 3]) * 0.5f;
	}
	else
		centre = a + u * s + v * t;
	// The farthest corner, not one corner of the chosen edge, sets the radius, so that a small
	// triangle taken as degenerate by the absolute threshold is still enclosed whole.
	radius = 0.0f;
	for (const Tuple3f* corner : corners)
		radius = std::max(radius, static_cast<float>(centre.Distance(*corner)));
}
