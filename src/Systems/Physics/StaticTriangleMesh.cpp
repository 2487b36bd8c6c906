#include "Systems/Physics/StaticTriangleMesh.h"

#include "Serializer.h"
#include "Systems/Physics/RigidBody.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>

namespace
{
	// Corners nearer than this are one corner of the surface: a mesh exported with a vertex per
	// triangle corner has its copies of a corner a rounding apart.
	constexpr double kWeldSpacing = 1e-4;
	// Far from the origin a rounding is a float step, which outgrows kWeldSpacing from about 1 km:
	// there copies of a corner are welded as far apart as this many steps of the largest coordinate.
	constexpr double kWeldFloatSteps = 4.0;

	// Triangles in an order of where they lie: by the centres of their enclosing spheres, then, for
	// the two halves of a square, which share one, by the sums of their corners, then by their
	// normals, which tell apart the two faces of a sheet.
	bool LiesBefore(const TriangleCollider& a, const TriangleCollider& b)
	{
		const Tuple3f ca = a.GetCentre(), cb = b.GetCentre();
		if (ca != cb)
			return std::tie(ca.x, ca.y, ca.z) < std::tie(cb.x, cb.y, cb.z);
		const Tuple3f sa = a.Corner(0) + a.Corner(1) + a.Corner(2), sb = b.Corner(0) + b.Corner(1) + b.Corner(2);
		const Tuple3f& na = a.GetFaceNormal();
		const Tuple3f& nb = b.GetFaceNormal();
		return std::tie(sa.x, sa.y, sa.z, na.x, na.y, na.z) < std::tie(sb.x, sb.y, sb.z, nb.x, nb.y, nb.z);
	}

	bool HasFiniteCoordinates(const Tuple3f& v)
	{
		return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
	}

	double WeldSpacingFor(const std::vector<Tuple3f>& vertices)
	{
		float largest = 0.0f;
		for (const Tuple3f& v : vertices)
			if (HasFiniteCoordinates(v))
				largest = std::max({largest, std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
		const double floatStep = std::nextafter(largest, std::numeric_limits<float>::infinity()) - largest;
		return std::max(kWeldSpacing, kWeldFloatSteps * floatStep);
	}

	// For each vertex, the lowest-numbered vertex of its weld: corners whose coordinates each differ
	// by less than the spacing are welded, and so on along chains of such corners. Vertices are
	// filed into cubic cells as wide as the spacing, so a corner's partners lie in its own cell or
	// the 26 around it; each pair of neighbouring cells is looked at once. A vertex that is not
	// finite stays apart.
	class CornerWeld
	{
	public:
		explicit CornerWeld(const std::vector<Tuple3f>& vertices) : vertices(vertices), spacing(WeldSpacingFor(vertices))
		{
			welded.resize(vertices.size());
			for (std::uint32_t i = 0; i < vertices.size(); ++i)
				welded[i] = i;
		}

		std::vector<std::uint32_t> Weld()
		{
			FileIntoCells();
			for (std::size_t cell = 0; cell + 1 < cellStarts.size(); ++cell)
			{
				for (std::size_t i = cellStarts[cell] + 1; i < cellStarts[cell + 1]; ++i)
					Join(filed[cellStarts[cell]].vertex, filed[i].vertex);
				WeldWithNeighbours(cell);
			}
			for (std::uint32_t i = 0; i < welded.size(); ++i)
				welded[i] = Root(i);
			return std::move(welded);
		}

	private:
		using Cell = std::array<std::int32_t, 3>;
		struct Filed
		{
			Cell cell;
			std::uint32_t vertex;
		};
		// The neighbouring cells after a cell in sorted order lie in five columns along z: the next
		// cell up its own column, and z - 1 to z + 1 in the columns one y or one x on.
		struct Column
		{
			std::int32_t dx, dy, lowDz;
		};
		static constexpr Column kLaterColumns[] = {{0, 0, 1}, {0, 1, -1}, {1, -1, -1}, {1, 0, -1}, {1, 1, -1}};
		static constexpr std::int32_t kCellBias = 1 << 24;
		static constexpr int kCellBits = 26;
		static constexpr int kDigitBits = 13;
		static constexpr std::uint32_t kDigitValues = 1u << kDigitBits;

		void FileIntoCells()
		{
			filed.reserve(vertices.size());
			for (std::uint32_t i = 0; i < vertices.size(); ++i)
			{
				const Tuple3f& v = vertices[i];
				if (HasFiniteCoordinates(v))
					filed.push_back({{CellOf(v.x), CellOf(v.y), CellOf(v.z)}, i});
			}
			SortByCell();
			for (std::size_t i = 0; i < filed.size(); ++i)
				if (i == 0 || filed[i].cell != filed[i - 1].cell)
					cellStarts.push_back(i);
			cellStarts.push_back(filed.size());
			std::fill(std::begin(columnCursors), std::end(columnCursors), 0);
		}

		// x first, z last: a counting pass for each digit of each coordinate, the least significant
		// first, takes linear time where a comparison sort would take most of the weld.
		void SortByCell()
		{
			std::vector<Filed> sorted(filed.size());
			std::vector<std::uint32_t> starts(kDigitValues);
			for (int axis = 2; axis >= 0; --axis)
				for (int shift = 0; shift < kCellBits; shift += kDigitBits)
				{
					const auto digitOf = [axis, shift](const Filed& f) {
						return (static_cast<std::uint32_t>(f.cell[axis] + kCellBias) >> shift) & (kDigitValues - 1);
					};
					std::fill(starts.begin(), starts.end(), 0);
					for (const Filed& f : filed)
						++starts[digitOf(f)];
					std::uint32_t start = 0;
					for (std::uint32_t& digitStart : starts)
						start += std::exchange(digitStart, start);
					for (const Filed& f : filed)
						sorted[starts[digitOf(f)]++] = f;
					filed.swap(sorted);
				}
		}

		// The spacing is at least a few float steps of the largest coordinate, so a cell lies
		// within 2^22 of 0: kCellBias and kCellBits hold it with room to spare.
		std::int32_t CellOf(float coordinate) const { return static_cast<std::int32_t>(std::floor(coordinate / spacing)); }

		// The cursors only move on: the cells sought rise with the cell whose neighbours are sought.
		void WeldWithNeighbours(std::size_t cell)
		{
			const Cell& own = filed[cellStarts[cell]].cell;
			for (std::size_t c = 0; c < std::size(kLaterColumns); ++c)
			{
				const Column& column = kLaterColumns[c];
				const Cell low{own[0] + column.dx, own[1] + column.dy, own[2] + column.lowDz};
				const Cell high{low[0], low[1], own[2] + 1};
				std::size_t& cursor = columnCursors[c];
				while (cursor + 1 < cellStarts.size() && filed[cellStarts[cursor]].cell < low)
					++cursor;
				for (std::size_t other = cursor; other + 1 < cellStarts.size() && filed[cellStarts[other]].cell <= high; ++other)
					WeldIfAnyNear(cell, other);
			}
		}

		// Every vertex of a cell is already welded to the others, so one near pair welds both cells.
		void WeldIfAnyNear(std::size_t cell, std::size_t other)
		{
			for (std::size_t i = cellStarts[cell]; i < cellStarts[cell + 1]; ++i)
				for (std::size_t j = cellStarts[other]; j < cellStarts[other + 1]; ++j)
					if (AreNear(vertices[filed[i].vertex], vertices[filed[j].vertex]))
					{
						Join(filed[i].vertex, filed[j].vertex);
						return;
					}
		}

		bool AreNear(const Tuple3f& a, const Tuple3f& b) const
		{
			return std::fabs(static_cast<double>(a.x) - b.x) < spacing && std::fabs(static_cast<double>(a.y) - b.y) < spacing &&
				std::fabs(static_cast<double>(a.z) - b.z) < spacing;
		}

		std::uint32_t Root(std::uint32_t v)
		{
			while (welded[v] != v)
				v = welded[v] = welded[welded[v]];
			return v;
		}

		// The lower-numbered root stays, so each weld ends at its lowest-numbered vertex.
		void Join(std::uint32_t a, std::uint32_t b)
		{
			const std::uint32_t rootA = Root(a), rootB = Root(b);
			welded[std::max(rootA, rootB)] = std::min(rootA, rootB);
		}

		const std::vector<Tuple3f>& vertices;
		const double spacing;
		std::vector<std::uint32_t> welded;
		std::vector<Filed> filed;
		// Where each cell's vertices start in filed, and where the last one ends.
		std::vector<std::size_t> cellStarts;
		std::size_t columnCursors[std::size(kLaterColumns)];
	};
}

// Tells each triangle how the mesh goes on across each of its edges and around each of its
// corners: an edge shared by exactly two triangles gets the other's far corner; a border edge, or
// one that more triangles share, keeps bending both ways, as a lone triangle's edges do. A corner
// bends where any edge that meets there does.
void StaticTriangleMesh::LinkNeighbours()
{
	const std::vector<std::uint32_t> welded = CornerWeld(vertices).Weld();
	const std::vector<MeshEdge> edges = EdgesByCorners(welded);
	oneWayBends.clear();
	oneWayIndices.assign(triangles.size(), kNoOneWayBends);
	const auto link = [this](const MeshEdge& edge, const MeshEdge& across) {
		TriangleCollider& triangle = triangles[edge.triangle];
		const int i = static_cast<int>(edge.edge);
		const Tuple3f onwards = triangle.SetNeighbour(i, vertices[indices[3 * across.triangle + (across.edge + 2) % 3]]);
		if (triangle.GetEdgeBend(i) == TriangleCollider::kBendsFromFront || triangle.GetEdgeBend(i) == TriangleCollider::kBendsFromBack)
			OneWayOf(edge.triangle).neighbourDirections[i] = onwards;
	};
	for (std::size_t first = 0; first < edges.size();)
	{
		std::size_t end = first + 1;
		while (end < edges.size() && edges[end].Key() == edges[first].Key())
			++end;
		if (end - first == 2 && edges[first].triangle != edges[first + 1].triangle)
		{
			link(edges[first], edges[first + 1]);
			link(edges[first + 1], edges[first]);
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
	for (std::uint32_t t = 0; t < triangles.size(); ++t)
		for (int i = 0; i < 3; ++i)
		{
			const Corner& corner = cornerOf[welded[indices[3 * t + i]]];
			triangles[t].SetCorner(i, static_cast<TriangleCollider::EdgeBend>(corner.bends), corner.flat && corner.onAnEdge);
		}
	LinkBendLines(welded);
	for (std::uint32_t t = 0; t < triangles.size(); ++t)
		if (oneWayIndices[t] != kNoOneWayBends)
			triangles[t].SetOneWayBends(&oneWayBends[oneWayIndices[t]]);
	oneWayIndices = {};
}

TriangleCollider::OneWayBends& StaticTriangleMesh::OneWayOf(std::uint32_t triangle)
{
	if (oneWayIndices[triangle] == kNoOneWayBends)
	{
		oneWayIndices[triangle] = static_cast<std::uint32_t>(oneWayBends.size());
		oneWayBends.emplace_back();
	}
	return oneWayBends[oneWayIndices[triangle]];
}

void StaticTriangleMesh::LinkBendLines(const std::vector<std::uint32_t>& welded)
{
	struct BendAtCorner
	{
		std::uint32_t vertex;
		const AABB* surface;
		std::uint32_t triangle;
		int edge;
		auto Key() const { return std::tie(vertex, surface); }
	};
	// Only the triangles that bend one way have a record so far: the rest need not be read.
	std::vector<BendAtCorner> bends;
	for (std::uint32_t t = 0; t < triangles.size(); ++t)
		if (oneWayIndices[t] != kNoOneWayBends)
			for (int i = 0; i < 3; ++i)
			{
				const TriangleCollider::EdgeBend bend = triangles[t].GetEdgeBend(i);
				if (bend == TriangleCollider::kBendsFromFront || bend == TriangleCollider::kBendsFromBack)
					for (const std::uint32_t end : {welded[indices[3 * t + i]], welded[indices[3 * t + (i + 1) % 3]]})
						bends.push_back({end, triangles[t].GetFlatSurface(), t, i});
			}
	if (bends.empty())
		return;
	const auto byKey = [](const BendAtCorner& x, const BendAtCorner& y) { return x.Key() < y.Key(); };
	std::sort(bends.begin(), bends.end(), byKey);
	const auto alike = [this](const BendAtCorner& one, const BendAtCorner& other) {
		return triangles[one.triangle].BendsAlike(one.edge, triangles[other.triangle], other.edge) &&
			oneWayBends[oneWayIndices[one.triangle]].neighbourDirections[one.edge].DotProduct(
				oneWayBends[oneWayIndices[other.triangle]].neighbourDirections[other.edge]) >= TriangleCollider::kParallelCosine;
	};
	for (std::uint32_t t = 0; t < triangles.size(); ++t)
		for (int i = 0; i < 3; ++i)
		{
			const BendAtCorner key{welded[indices[3 * t + i]], triangles[t].GetFlatSurface(), 0, 0};
			const auto range = std::equal_range(bends.begin(), bends.end(), key, byKey);
			if (range.first == range.second)
				continue;
			const BendAtCorner& first = *range.first;
			if (std::all_of(range.first, range.second, [&](const BendAtCorner& other) { return alike(first, other); }))
				OneWayOf(t).cornerLines[i] = {&triangles[first.triangle], first.edge};
		}
}

// A pass that counts the edges of each lower corner gives each corner its place, a second files
// the edges there; each corner's few edges are then sorted by their higher corner. Linear in the
// edges, where one sort of them all would take most of the bake.
std::vector<StaticTriangleMesh::MeshEdge> StaticTriangleMesh::EdgesByCorners(const std::vector<std::uint32_t>& welded) const
{
	const auto forEachEdge = [&](auto&& visit) {
		for (std::uint32_t t = 0; t < triangles.size(); ++t)
			for (std::uint32_t i = 0; i < 3; ++i)
			{
				const std::uint32_t a = welded[indices[3 * t + i]], b = welded[indices[3 * t + (i + 1) % 3]];
				if (a != b)
					visit(MeshEdge{std::min(a, b), std::max(a, b), t, i});
			}
	};
	std::vector<std::uint32_t> starts(vertices.size() + 1, 0);
	forEachEdge([&starts](const MeshEdge& edge) { ++starts[edge.low + 1]; });
	for (std::size_t corner = 0; corner < vertices.size(); ++corner)
		starts[corner + 1] += starts[corner];
	std::vector<MeshEdge> edges(starts.back());
	std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
	forEachEdge([&edges, &next](const MeshEdge& edge) { edges[next[edge.low]++] = edge; });
	for (std::size_t corner = 0; corner < vertices.size(); ++corner)
		std::sort(edges.begin() + starts[corner], edges.begin() + starts[corner + 1],
			[](const MeshEdge& x, const MeshEdge& y) { return x.high < y.high; });
	return edges;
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
		// The edges' own keys first: the triangles are read only for shared edges.
		if (one.Key() == other.Key() && triangles[one.triangle].GetEdgeBend(static_cast<int>(one.edge)) == TriangleCollider::kBendsFromNeither &&
			triangles[other.triangle].GetEdgeBend(static_cast<int>(other.edge)) == TriangleCollider::kBendsFromNeither)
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
	// Made in the triangles' order, then laid out in the leaves': reading each triangle's corners
	// in the leaves' order would jump about the vertices.
	std::vector<TriangleRay> inMeshOrder;
	inMeshOrder.reserve(triangles.size());
	for (const TriangleCollider& triangle : triangles)
		inMeshOrder.push_back(triangle.GetRay());
	rayTriangles.clear();
	rayTriangles.reserve(triangles.size());
	for (const AABBTree::LeafNode* leaf : rayTree.Pack(tree.Root()))
		rayTriangles.push_back(inMeshOrder[static_cast<const TriangleCollider*>(leaf->data) - triangles.data()]);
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
	// In an order of their places, not of the tree's leaves: the contacts of several triangles are
	// solved in the order the triangles come, and a level must play the same whichever order its
	// file lists them in.
	std::sort(overlapping.begin(), overlapping.end(), [](const AABBTree::LeafNode* x, const AABBTree::LeafNode* y) {
		return LiesBefore(*static_cast<const TriangleCollider*>(x->data), *static_cast<const TriangleCollider*>(y->data));
	});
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
