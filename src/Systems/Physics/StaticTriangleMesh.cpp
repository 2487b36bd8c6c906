#include "Systems/Physics/StaticTriangleMesh.h"

#include "Serializer.h"
#include "Systems/Physics/RigidBody.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

namespace
{
	// Corners nearer than this are one corner of the surface: a mesh exported with a vertex per
	// triangle corner has its copies of a corner a rounding apart.
	constexpr double kWeldSpacing = 1e-4;

	// For each vertex, the lowest-numbered vertex at its place.
	std::vector<std::uint32_t> WeldedVertices(const std::vector<Tuple3f>& vertices)
	{
		using Cell = std::array<long long, 3>;
		std::vector<std::pair<Cell, std::uint32_t>> cells;
		cells.reserve(vertices.size());
		for (std::uint32_t i = 0; i < vertices.size(); ++i)
		{
			const Tuple3f& v = vertices[i];
			cells.push_back({{std::llround(v.x / kWeldSpacing), std::llround(v.y / kWeldSpacing), std::llround(v.z / kWeldSpacing)}, i});
		}
		std::sort(cells.begin(), cells.end());
		std::vector<std::uint32_t> welded(vertices.size());
		for (std::size_t i = 0; i < cells.size(); ++i)
			welded[cells[i].second] = i > 0 && cells[i].first == cells[i - 1].first ? welded[cells[i - 1].second] : cells[i].second;
		return welded;
	}
}

// Tells each triangle how the mesh goes on across each of its edges and around each of its
// corners: an edge shared by exactly two triangles gets the other's far corner; a border edge, or
// one that more triangles share, keeps bending both ways, as a lone triangle's edges do. A corner
// bends where any edge that meets there does.
void StaticTriangleMesh::LinkNeighbours()
{
	const std::vector<std::uint32_t> welded = WeldedVertices(vertices);
	std::vector<MeshEdge> edges;
	edges.reserve(indices.size());
	for (std::uint32_t t = 0; t < triangles.size(); ++t)
		for (std::uint32_t i = 0; i < 3; ++i)
		{
			const std::uint32_t a = welded[indices[3 * t + i]], b = welded[indices[3 * t + (i + 1) % 3]];
			if (a != b)
				edges.push_back({std::min(a, b), std::max(a, b), t, i});
		}
	std::sort(edges.begin(), edges.end(), [](const MeshEdge& x, const MeshEdge& y) { return x.Key() < y.Key(); });
	for (std::size_t first = 0; first < edges.size();)
	{
		std::size_t end = first + 1;
		while (end < edges.size() && edges[end].Key() == edges[first].Key())
			++end;
		if (end - first == 2 && edges[first].triangle != edges[first + 1].triangle)
		{
			const MeshEdge& one = edges[first];
			const MeshEdge& other = edges[first + 1];
			triangles[one.triangle].SetNeighbour(static_cast<int>(one.edge), vertices[indices[3 * other.triangle + (other.edge + 2) % 3]]);
			triangles[other.triangle].SetNeighbour(static_cast<int>(other.edge), vertices[indices[3 * one.triangle + (one.edge + 2) % 3]]);
		}
		first = end;
	}
	struct Corner
	{
		std::uint8_t bends = TriangleCollider::kBendsFromNeither;
		bool flat = true;
		bool onAnEdge = false;
	};
	std::vector<Corner> cornerOf(vertices.size());
	for (const MeshEdge& edge : edges)
	{
		const TriangleCollider& triangle = triangles[edge.triangle];
		const int i = static_cast<int>(edge.edge);
		for (const std::uint32_t end : {edge.low, edge.high})
		{
			Corner& corner = cornerOf[end];
			corner.bends |= triangle.GetEdgeBend(i);
			corner.flat = corner.flat && triangle.IsFlatSeam(3, i);
			corner.onAnEdge = true;
		}
	}
	GatherFlatSurfaces(edges);
	const std::vector<TriangleCollider::BendLine> lines = FindBendLines(edges, welded);
	for (std::uint32_t t = 0; t < triangles.size(); ++t)
		for (int i = 0; i < 3; ++i)
		{
			const Corner& corner = cornerOf[welded[indices[3 * t + i]]];
			triangles[t].SetCorner(i, static_cast<TriangleCollider::EdgeBend>(corner.bends), corner.flat && corner.onAnEdge, lines[3 * t + i]);
		}
}

std::vector<TriangleCollider::BendLine> StaticTriangleMesh::FindBendLines(const std::vector<MeshEdge>& edges,
	const std::vector<std::uint32_t>& welded) const
{
	struct BendAtCorner
	{
		std::uint32_t vertex;
		const AABB* surface;
		TriangleCollider::BendLine line;
		auto Key() const { return std::tie(vertex, surface); }
	};
	std::vector<BendAtCorner> bends;
	for (const MeshEdge& edge : edges)
	{
		const TriangleCollider& triangle = triangles[edge.triangle];
		const TriangleCollider::EdgeBend bend = triangle.GetEdgeBend(static_cast<int>(edge.edge));
		if (bend == TriangleCollider::kBendsFromFront || bend == TriangleCollider::kBendsFromBack)
			for (const std::uint32_t end : {edge.low, edge.high})
				bends.push_back({end, triangle.GetFlatSurface(), {&triangle, static_cast<int>(edge.edge)}});
	}
	const auto byKey = [](const BendAtCorner& x, const BendAtCorner& y) { return x.Key() < y.Key(); };
	std::sort(bends.begin(), bends.end(), byKey);
	std::vector<TriangleCollider::BendLine> lines(3 * triangles.size());
	for (std::uint32_t t = 0; t < triangles.size(); ++t)
		for (std::uint32_t i = 0; i < 3; ++i)
		{
			const BendAtCorner key{welded[indices[3 * t + i]], triangles[t].GetFlatSurface(), {}};
			const auto [from, to] = std::equal_range(bends.begin(), bends.end(), key, byKey);
			const bool alike = from != to && std::all_of(from, to, [&first = from->line](const BendAtCorner& other) {
				return first.owner->GoesOnAlike(first.edge, *other.line.owner, other.line.edge);
			});
			if (alike)
				lines[3 * t + i] = from->line;
		}
	return lines;
}

// Triangles joined across edges that do not bend, on both sides, make one flat surface: each
// triangle is given the box of its own.
void StaticTriangleMesh::GatherFlatSurfaces(const std::vector<MeshEdge>& edges)
{
	std::vector<std::uint32_t> surfaceOf(triangles.size());
	for (std::uint32_t t = 0; t < triangles.size(); ++t)
		surfaceOf[t] = t;
	const auto root = [&surfaceOf](std::uint32_t t) {
		while (surfaceOf[t] != t)
			t = surfaceOf[t] = surfaceOf[surfaceOf[t]];
		return t;
	};
	for (std::size_t i = 0; i + 1 < edges.size(); ++i)
	{
		const MeshEdge &one = edges[i], &other = edges[i + 1];
		const bool flat = triangles[one.triangle].GetEdgeBend(static_cast<int>(one.edge)) == TriangleCollider::kBendsFromNeither &&
			triangles[other.triangle].GetEdgeBend(static_cast<int>(other.edge)) == TriangleCollider::kBendsFromNeither;
		if (one.Key() == other.Key() && flat)
			surfaceOf[root(one.triangle)] = root(other.triangle);
	}
	flatSurfaces.assign(triangles.size(), AABB{Tuple3f(kUnboundedDistance, kUnboundedDistance, kUnboundedDistance),
		Tuple3f(-kUnboundedDistance, -kUnboundedDistance, -kUnboundedDistance)});
	for (std::uint32_t t = 0; t < triangles.size(); ++t)
	{
		AABB& box = flatSurfaces[root(t)];
		const AABB& own = triangles[t].GetBox();
		for (int axis = 0; axis < 3; ++axis)
		{
			box.min[axis] = std::min(box.min[axis], own.min[axis]);
			box.max[axis] = std::max(box.max[axis], own.max[axis]);
		}
	}
	for (std::uint32_t t = 0; t < triangles.size(); ++t)
		triangles[t].SetFlatSurface(&flatSurfaces[root(t)]);
}

void StaticTriangleMesh::SetMesh(CollisionMeshFile::Mesh mesh)
{
	tree.Clear();
	rayTree.Pack(nullptr);
	rayTriangles.clear();
	triangles.clear();
	vertices = std::move(mesh.vertices);
	indices = std::move(mesh.indices);
	triangles.reserve(indices.size() / 3);
	for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
		triangles.emplace_back(&vertices[indices[i]], &vertices[indices[i + 1]], &vertices[indices[i + 2]]);
}

void StaticTriangleMesh::Initialize()
{
	if (body != nullptr)
		for (Tuple3f& vertex : vertices)
			vertex = body->transforms.world * vertex;
	UpdateBounds();
	tree.Clear();
	tree.SetCollectFlag(true);
	for (TriangleCollider& triangle : triangles)
		triangle.Bake();
	LinkNeighbours();
	for (TriangleCollider& triangle : triangles)
	{
		triangle.owner = this;
		tree.Insert(&triangle.GetBox(), &triangle, nullptr);
	}
	tree.Build();
	rayTriangles.clear();
	for (const AABBTree::LeafNode* leaf : rayTree.Pack(tree.Root()))
		rayTriangles.push_back(static_cast<const TriangleCollider*>(leaf->data)->GetRay());
	radius = kMeshRadius;
}

bool StaticTriangleMesh::Load(Serializer& serializer)
{
	serializer.Read(fileName);
	CollisionMeshFile::Mesh mesh;
	const bool read = CollisionMeshFile::Load(fileName, mesh);
	SetMesh(std::move(mesh));
	return read;
}

bool StaticTriangleMesh::Save(Serializer& serializer)
{
	serializer.Write("File Name", fileName);
	return true;
}

void StaticTriangleMesh::UpdateBounds()
{
	if (vertices.empty())
	{
		std::fill(std::begin(bounds), std::end(bounds), 0.0f);
		return;
	}
	for (int axis = 0; axis < 3; ++axis)
	{
		const auto [low, high] = std::ranges::minmax(vertices, {}, [axis](const Tuple3f& v) { return v[axis]; });
		bounds[axis] = low[axis];
		bounds[axis + 3] = high[axis];
	}
}

void StaticTriangleMesh::ComputeMass(Matrix4& inverseInertia, float& mass, Tuple3f& centreOfMass)
{
	inverseInertia = Matrix4();
	mass = 0.0f;
	centreOfMass = Tuple3f();
	isStatic = true;
}

void StaticTriangleMesh::GetGeometries(const float* box, std::vector<ConvexGeometry*>& out)
{
	overlapping.clear();
	tree.QueryBox(AABB{{box[0], box[1], box[2]}, {box[3], box[4], box[5]}}, overlapping);
	for (const AABBTree::LeafNode* leaf : overlapping)
		out.push_back(static_cast<TriangleCollider*>(leaf->data));
}

float StaticTriangleMesh::RayCast(const Tuple3f& origin, const Tuple3f& direction) const
{
	return RayCastWithin(origin, direction, AABBTree::kNoHitYet);
}

float StaticTriangleMesh::RayCastWithin(const Tuple3f& origin, const Tuple3f& direction, float farthest) const
{
	std::uint32_t hitTriangle = 0;
	// Only hits strictly ahead of the origin count, as in every collider's ray test, so a ray
	// starting on the mesh does not stop at its own surface.
	return rayTree.RayCast(origin, direction, farthest, rayTriangles.data(),
		[&](const TriangleRay& triangle, float) {
			const float t = triangle.Cast(origin, direction);
			return t > 0.0f ? t : kRayMiss;
		},
		hitTriangle);
}

std::vector<IndexTriple> StaticTriangleMesh::GetIndices() const
{
	std::vector<IndexTriple> triples;
	triples.reserve(indices.size() / 3);
	for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
		triples.push_back({indices[i], indices[i + 1], indices[i + 2]});
	return triples;
}
