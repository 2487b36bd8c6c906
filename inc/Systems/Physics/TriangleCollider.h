// TriangleCollider: one triangle of a static mesh as a convex piece for the narrow phase. Its
// corners point into the mesh's vertex array; its box, normal, edge directions and edge normals
// are computed once when the mesh is baked into world space, since level geometry never moves.
#pragma once

#include "Systems/Physics/Collider.h"
#include "Utilities/AABB.h"

#include <cstdint>

// What a triangle's ray test reads: its corners and unit normal. The static mesh copies these
// out of its triangles in its ray tree's leaf order, so a ray's leaf tests read one array.
struct TriangleRay
{
	// Where the ray meets the triangle's plane, as TriangleCollider::RayCast.
	float Cast(const Tuple3f& origin, const Tuple3f& direction) const;

	Tuple3f corners[3];
	Tuple3f normal;
};

class TriangleCollider : public ConvexGeometry
{
public:
	// The corners must outlive the triangle.
	TriangleCollider(const Tuple3f* corner0, const Tuple3f* corner1, const Tuple3f* corner2);

	// The corner farthest along the direction; of equal ones the later corner.
	Tuple3f Support(const Tuple3f& direction) const override;
	// Where the ray meets the triangle's plane, when it passes inside the three edges (behind the
	// origin gives a negative parameter); kRayMiss otherwise, and for a ray along the plane.
	float RayCast(const Tuple3f& origin, const Tuple3f& direction) const override;
	Tuple3f GetNormal(const Tuple3f& point) const override;
	Tuple3f GetCentre() const override { return centre; }
	// A contact whose normal lies in the triangle's plane gets depth -1.
	void FilterContact(ContactPoint& contact) const override;
	// The face within the EPA tolerance of the direction, else an edge nearly across it, else the
	// corner farthest along it.
	int GetFeature(const Tuple3f& direction, Tuple3f* points) const override;
	// The face's normal, on the side the direction comes from (the other centre's side for a
	// direction along the face), when the direction would enter through an edge or a corner that
	// does not bend as seen from that side; the face's across an edge that bends one way when the
	// other centre lies over that face.
	Tuple3f SurfaceDirection(const Tuple3f& intoThis, const Tuple3f& otherCentre) const override;
	// Edge i or corner i of the face, where the mesh goes on in the face's plane all round it.
	bool IsFlatSeam(int featureCount, int edge) const override { return featureCount == 3 && seamEdges[edge]; }
	bool IsFlatCorner(int featureCount, int point) const override { return featureCount == 3 && seamCorners[point]; }

	// Which sides see an edge bend convexly: from the front (the normal's side) the mesh falls
	// away behind the edge, from the back it rises. A flat or a concave edge is one face with the
	// triangle beside it, and a contact there pushes along the face's normal.
	enum EdgeBend : std::uint8_t
	{
		kBendsFromNeither = 0,
		kBendsFromFront = 1,
		kBendsFromBack = 2,
		kBendsFromBoth = kBendsFromFront | kBendsFromBack
	};
	// A direction at least this far out of the face's plane (45 degrees) passes through the face
	// from one side.
	static constexpr float kOutOfFaceSine = 0.7071f;
	// Below this angle between two faces an edge does not bend.
	static constexpr float kFlatBendDegrees = 5.0f;
	// Below this sine of the angle between two faces they lie in one plane, as a level maker's
	// floor of many triangles does: a body on it meets one face, whatever seams run beneath it.
	static constexpr float kSamePlaneSine = 0.005f;
	// Unit directions at least this near one another are one direction, as of edges along one line.
	static constexpr float kParallelCosine = 0.9999f;
	// From the corner of the triangle across edge i that is not on the edge. An edge without one
	// (the mesh's border, or an edge that more than two triangles share) bends from both sides.
	// Returns the unit direction from the edge into that triangle, square to the edge; zero when
	// there is none.
	Tuple3f SetNeighbour(int edge, const Tuple3f& farCorner);
	// An edge of the face's flat surface, of this or another triangle, on the one straight line
	// along which the surface bends one way at a corner.
	struct BendLine
	{
		const TriangleCollider* owner = nullptr;
		int edge = 0;
	};
	// What a triangle knows of the faces across its edges that bend one way alone, and of the lines
	// its surface bends along so at its corners. Few triangles of a level have any: the mesh keeps
	// these for those alone.
	struct OneWayBends
	{
		// The direction into the face across edge i, as SetNeighbour returned it.
		Tuple3f neighbourDirections[3];
		BendLine cornerLines[3];
	};
	// How the mesh bends at corner i, over all the edges that meet there, and whether they all lie
	// in the face's plane.
	void SetCorner(int corner, EdgeBend bends, bool flat);
	// Must outlive the triangle, as must the triangles its lines name.
	void SetOneWayBends(const OneWayBends* bends) { oneWay = bends; }
	// The box of the part of the mesh that goes on flat from this face across its edges; it must
	// outlive the triangle.
	void SetFlatSurface(const AABB* box) { flatSurface = box; }
	const AABB* GetFlatSurface() const { return flatSurface; }
	EdgeBend GetEdgeBend(int edge) const { return edgeBends[edge]; }
	// Whether edge i and the other's edge are parallel and bend alike.
	bool BendsAlike(int edge, const TriangleCollider& other, int otherEdge) const;

	// Box, enclosing sphere, normal and edges from the corners as they are now.
	void Bake();
	const Tuple3f& Corner(int index) const { return *corners[index]; }
	const AABB& GetBox() const { return box; }
	const Tuple3f& GetFaceNormal() const { return normal; }
	TriangleRay GetRay() const { return {{*corners[0], *corners[1], *corners[2]}, normal}; }

private:
	void ComputeEnclosingSphere();
	// The feature a direction in the face's plane leaves through: edge i (0 to 2) nearly square
	// to it, else corner i (3 + i) farthest along it.
	int FeatureAcross(const Tuple3f& across) const;
	// OverTheNeighbour for an edge (0 to 2) or, for a corner (3 + i), its bend line's edge.
	bool OverANeighbour(int feature, const Tuple3f& otherCentre, Tuple3f& neighbourNormal) const;
	// Whether a centre lies beyond edge i, which bends one way, over the face across it on the side
	// from which it bends, where that face alone is the surface; that face's normal on that side.
	bool OverTheNeighbour(int edge, const Tuple3f& otherCentre, Tuple3f& neighbourNormal) const;
	// Whether the point, laid into the face's plane, lies within the box of its flat surface.
	bool LiesOverTheFlatSurface(const Tuple3f& point) const;

	const Tuple3f* corners[3];
	AABB box;
	// Centre of the smallest enclosing sphere; its radius is the piece's radius.
	Tuple3f centre;
	// Unit (P1 − P0) × (P0 − P2); zero, like the edge normals, for a triangle without area.
	Tuple3f normal;
	// normal × edgeDirections[i]: in the plane, out of the triangle across edge i.
	Tuple3f edgeNormals[3];
	// Unit P1 − P0, P2 − P1, P0 − P2.
	Tuple3f edgeDirections[3];
	// Set when the mesh is baked; a lone triangle bends everywhere.
	EdgeBend edgeBends[3] = {kBendsFromBoth, kBendsFromBoth, kBendsFromBoth};
	EdgeBend cornerBends[3] = {kBendsFromBoth, kBendsFromBoth, kBendsFromBoth};
	const OneWayBends* oneWay = nullptr;
	bool seamEdges[3] = {};
	bool seamCorners[3] = {};
	const AABB* flatSurface = nullptr;
};
