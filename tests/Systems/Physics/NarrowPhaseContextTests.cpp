/*
 * Tests the narrow phase: which pair test the context's table picks for each pair of geometry
 * kinds, the contact manifolds it builds, its clipping helpers, and how closely its depths match
 * analytic answers. Most tests call TestPair, which leaves a direction in context.normal, and then
 * GenerateContactManifold with the two geometries swapped, as Collide does. Some tests write
 * context.normal directly to hand the manifold a chosen direction without TestPair. A manifold's
 * normals point from its second geometry towards its first. Random poses are seeded, so each run
 * sees the same trials.
 */
#include "Systems/Physics/NarrowPhaseContext.h"

#include "Systems/Physics/NarrowPhaseTestSupport.h"
#include "Systems/Physics/Physics.h"
#include "Systems/Physics/StaticTriangleMesh.h"
#include "Systems/Physics/TriangleCollider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace
{
	// Indexed by geometry kind; the shape-pair test asserts that kind order for every primitive it
	// builds.
	constexpr const char* kKindShapes[] = {"cube", "cone", "cylinder", "sphere", "plane"};

	// A quarter turn about x, which carries local +z onto world +y; the corner-standing case turns
	// its plane with it and expects the normal (0, 1, 0).
	const Quaternion kFloorTurn = QuaternionFromRotationVector({-std::numbers::pi_v<float> / 2, 0, 0});

	// Tests the pair and, when it overlaps, collects its contacts.
	test::ContactCollector Collide(NarrowPhaseContext& context, const ConvexGeometry& first, const ConvexGeometry& second)
	{
		// Stays empty when TestPair finds no overlap, so callers read an empty collector as a
		// separated pair.
		test::ContactCollector contacts;
		// The manifold takes the pair swapped, so its normals lead away from first towards second.
		if (context.TestPair(first, second))
			context.GenerateContactManifold(second, first, contacts);
		return contacts;
	}

	// Passes trivially on an empty collector; each normal must have length 1 within 1e-5.
	void ExpectUnitNormals(const test::ContactCollector& contacts, const std::string& what)
	{
		for (const ContactPoint& contact : contacts.contacts)
			EXPECT_NEAR(contact.normal.Length(), 1.0, 1e-5) << what;
	}
}

TEST(ShapePair, TableHoldsTheSpecialTestsAboveTheDiagonal)
{
	// Only the cells at or above the diagonal hold a test; callers are expected to order the kinds
	// so that row <= column.
	const NarrowPhaseContext context;
	for (int row = 0; row < NarrowPhaseContext::kKindCount; ++row)
		for (int column = 0; column < NarrowPhaseContext::kKindCount; ++column)
		{
			// The default for a cell: GJK/EPA above or on the diagonal, nothing below it, before
			// the special pairs override it.
			PairTest expected = row <= column ? GjkEpaCollide : nullptr;
			if (row == kGeometryCube && column == kGeometryCube)
				expected = BoxBoxCollide;
			else if (row == kGeometryCube && column == kGeometrySphere)
				expected = BoxSphereCollide;
			else if (row == kGeometryCube && column == kGeometryPlane)
				expected = BoxPlaneCollide;
			else if (row == kGeometryCylinder && column == kGeometryPlane)
				expected = CylinderPlaneCollide;
			else if (row == kGeometrySphere && column == kGeometryPlane)
				expected = SpherePlaneCollide;
			else if (row == kGeometrySphere && column == kGeometrySphere)
				expected = SphereSphereCollide;
			else if (row == kGeometrySphere && column == kGeometryTriangle)
				expected = SphereTriangleCollide;
			EXPECT_EQ(context.GetPairTest(row, column), expected) << row << ", " << column;
		}
	// The particle kind has no special test; its one cell checked here falls back to GJK/EPA.
	EXPECT_EQ(context.GetPairTest(kGeometrySphere, kGeometryParticle), GjkEpaCollide) << "the particle reaches only GJK";
	// Out-of-range kinds on either side give no test rather than an index past the table.
	EXPECT_EQ(context.GetPairTest(-1, 2), nullptr);
	EXPECT_EQ(context.GetPairTest(2, NarrowPhaseContext::kKindCount), nullptr);
}

TEST(ShapePair, EveryCellOfThePrimitiveShapesIsReached)
{
	NarrowPhaseContext context;
	// Counts the cells visited, so a kind that falls outside cube..plane shows up as a wrong
	// total.
	int cells = 0;
	// Five primitive kinds with row <= column give 5 + 4 + 3 + 2 + 1 = 15 cells.
	for (int row = kGeometryCube; row <= kGeometryPlane; ++row)
		for (int column = row; column <= kGeometryPlane; ++column)
		{
			// Overlapping at different centres, each turned a little, either collider first.
			const PrimitiveCollider a = test::Primitive(kKindShapes[row], {1, 1, 1}, {0, 0, 0}, QuaternionFromRotationVector({0.1f, 0.2f, 0}));
			const PrimitiveCollider b = test::Primitive(kKindShapes[column], {1.2f, 1.2f, 1.2f}, {0.2f, 0.25f, 0.15f},
				QuaternionFromRotationVector({0.3f, 0, 0.1f}));
			ASSERT_EQ(a.geometryKind, row);
			ASSERT_EQ(b.geometryKind, column);
			const std::string cell = std::string(kKindShapes[row]) + "/" + kKindShapes[column];
			// Each pair is collided in both orders, so the swapped dispatch must also yield
			// contacts.
			for (const auto& [first, second] : {std::pair(&a, &b), std::pair(&b, &a)})
			{
				const test::ContactCollector contacts = Collide(context, *first, *second);
				EXPECT_GE(contacts.GetContactCount(), 1u) << cell;
				ExpectUnitNormals(contacts, cell);
			}
			++cells;
		}
	EXPECT_EQ(cells, 15);
}

TEST(ShapePair, EqualKindsPassTheSecondCollidersGeometryFirst)
{
	NarrowPhaseContext context;
	const PrimitiveCollider first = test::Primitive("sphere", {1, 1, 1}, {0, 0, 0});
	// Diameter 1, so radius 0.5; centres 0.8 apart give depth 0.5 + 0.5 - 0.8 = 0.2.
	const PrimitiveCollider second = test::Primitive("sphere", {1, 1, 1}, {0.8f, 0, 0});
	ASSERT_TRUE(context.TestPair(first, second));
	EXPECT_LT(context.normal.x, 0.0f) << "EPA's direction runs from its first geometry, the second collider's sphere";
	test::ContactCollector contacts;
	// Swapped as in Collide: the second collider's sphere goes first.
	context.GenerateContactManifold(second, first, contacts);
	ASSERT_EQ(contacts.GetContactCount(), 1u);
	// Twenty EPA rounds leave a sphere's normal within some twelve degrees.
	EXPECT_GT(contacts.contacts[0].normal.x, 0.97f) << "from the first collider's sphere towards the second's";
	EXPECT_NEAR(contacts.contacts[0].depth, 0.2f, 5e-2);
}

TEST(ShapePair, NormalsPointFromTheSecondBodyTowardsTheFirstAtRandomPoses)
{
	tw::SeedRand(50);
	NarrowPhaseContext context;
	int overlaps = 0;
	for (int trial = 0; trial < 1500; ++trial)
	{
		// Each of the 25 ordered kind pairs recurs every 25 trials, so 1500 trials give 60 of
		// each.
		const int kindA = trial % 5, kindB = (trial / 5) % 5;
		const PrimitiveCollider a = test::Primitive(kKindShapes[kindA], {RandomIn(0.4f, 2), RandomIn(0.4f, 2), RandomIn(0.4f, 2)},
			{0, 0, 0}, test::RandomOrientation());
		// b's centre lies within 1 of a's, and every half-size is at least 0.2, so most poses
		// overlap.
		const PrimitiveCollider b = test::Primitive(kKindShapes[kindB], {RandomIn(0.4f, 2), RandomIn(0.4f, 2), RandomIn(0.4f, 2)},
			test::RandomUnitVector() * RandomIn(0, 1.0f), test::RandomOrientation());
		const test::ContactCollector contacts = Collide(context, a, b);
		if (contacts.contacts.empty())
			continue;
		++overlaps;
		ExpectUnitNormals(contacts, "trial " + std::to_string(trial));
		// The manifold's first body holds b: its normals lead away from a towards b.
		for (const ContactPoint& contact : contacts.contacts)
		{
			// The small negative allowances absorb rounding for normals nearly at right angles to
			// the centre line and for contacts just touching.
			EXPECT_GE(contact.normal.DotProduct(b.GetCentre() - a.GetCentre()), -1e-4f) << "trial " << trial;
			EXPECT_GE(contact.depth, -1e-3f) << "trial " << trial;
		}
	}
	// Makes sure the direction checks ran on enough overlapping trials to mean something.
	EXPECT_GT(overlaps, 800);
}

TEST(Manifold, CubeOnCubeFaceToFaceGivesTheFourCornersOfTheSmallerFace)
{
	NarrowPhaseContext context;
	const PrimitiveCollider large = test::Primitive("cube", {4, 1, 4}, {0, 0, 0});
	// The large cube's top is at y 0.5 and the small one's bottom at 0.95 - 0.5 = 0.45, so depth
	// is 0.05; its corners lie at x 0.3 +- 0.5 and z -0.2 +- 0.5.
	const PrimitiveCollider small = test::Primitive("cube", {1, 1, 1}, {0.3f, 0.95f, -0.2f});
	test::ContactCollector contacts = Collide(context, large, small);
	ASSERT_EQ(contacts.GetContactCount(), 4u);
	for (const ContactPoint& contact : contacts.contacts)
	{
		EXPECT_NEAR(contact.depth, 0.05f, 1e-5);
		ExpectNear(contact.normal, {0, 1, 0}, 1e-5);
		EXPECT_NEAR(contact.point.y, 0.45f, 1e-5) << "on the small cube's bottom face";
		EXPECT_NEAR(std::fabs(contact.point.x - 0.3f), 0.5f, 1e-5);
		EXPECT_NEAR(std::fabs(contact.point.z + 0.2f), 0.5f, 1e-5);
	}
	ASSERT_TRUE(context.TestPair(large, small));
	// Runs the manifold again into the same collector; the count staying at 4 shows the collector
	// merges points equal to stored ones.
	context.GenerateContactManifold(small, large, contacts);
	EXPECT_EQ(contacts.GetContactCount(), 4u) << "the same points again merge with the stored ones";
}

TEST(Manifold, CornerCrossedEdgesAndSphereOnAFaceGiveOneContact)
{
	NarrowPhaseContext context;
	// Turns the cube's (-1, -1, -1) diagonal straight down, so one corner points at the floor.
	const Quaternion cornerDown = QuaternionFromTo(Tuple3f(-1, -1, -1).Normalize(), Tuple3f(0, -1, 0));
	// Two cubes turned edge-on to each other: the lower one's top edge runs along x, the upper
	// one's bottom edge along z, 0.02 into each other.
	const float halfDiagonal = 0.70710678f;
	// Turned about y only, so its local up stays world (0, 1, 0) and its top face sits at y 1.
	const PrimitiveCollider box = test::Primitive("cube", {2, 2, 2}, {0, 0, 0}, QuaternionFromRotationVector({0, 0.4f, 0}));
	const Tuple3f up = Quaternion::Rotate(box.worldOrientation, {0, 1, 0});
	const struct
	{
		const char* what;
		PrimitiveCollider first, second;
		Tuple3f normal;
		float depth;
		Tuple3f point; // NaN x: not checked
	} cases[] = {
		{"cube standing on a corner", test::Primitive("plane", {10, 10, 1}, {0, 0, 0}, kFloorTurn),
			test::Primitive("cube", {1, 1, 1}, {0.5f, 0.8560254f, 0.5f}, cornerDown), {0, 1, 0}, 0.01f, {0.5f, -0.01f, 0.5f}},
		{"crossed edges", test::Primitive("cube", {1, 1, 1}, {0, 0, 0}, QuaternionFromRotationVector({0.78539816f, 0, 0})),
			test::Primitive("cube", {1, 1, 1}, {0.1f, 2 * halfDiagonal - 0.02f, 0.05f}, QuaternionFromRotationVector({0, 0, 0.78539816f})),
			{0, 1, 0}, 0.02f, {0.1f, halfDiagonal - 0.02f, 0}},
		// The sphere's centre just off a box face takes the face normal.
		{"sphere on a face", box, test::Primitive("sphere", {0.5f, 0.5f, 0.5f}, Tuple3f(0.6f, 0, 0.3f) + up * 1.005f), up,
			0.245f, {std::numeric_limits<float>::quiet_NaN(), 0, 0}},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		const test::ContactCollector contacts = Collide(context, c.first, c.second);
		ASSERT_EQ(contacts.GetContactCount(), 1u);
		ExpectNear(contacts.contacts[0].normal, c.normal, 1e-4);
		EXPECT_NEAR(contacts.contacts[0].depth, c.depth, 1e-4);
		if (!std::isnan(c.point.x))
			ExpectNear(contacts.contacts[0].point, c.point, 1e-4);
	}
}

// A cone's apex or a cube's corner 1 cm into a floor, with the direction a few degrees off the
// floor's normal as EPA leaves it: the single contact lies where they touch, on whichever geometry
// the manifold takes first, not at some corner of the floor metres away.
TEST(Manifold, VertexOnAFloorFaceTouchesWhereItRestsWithEitherGeometryFirst)
{
	NarrowPhaseContext context;
	const Tuple3f floorCorners[3] = {{-10, 0, -10}, {10, 0, -10}, {0, 0, 10}};
	// A triangle large enough to lie under every body here at y 0; Bake runs before it is used.
	TriangleCollider triangle(&floorCorners[0], &floorCorners[1], &floorCorners[2]);
	triangle.Bake();
	const PrimitiveCollider slab = test::Primitive("cube", {20, 1, 20}, {0, -0.5f, 0});
	const Quaternion apexDown = QuaternionFromRotationVector({std::numbers::pi_v<float>, 0, 0});
	const Quaternion cornerDown = QuaternionFromTo(Tuple3f(-1, -1, -1).Normalize(), Tuple3f(0, -1, 0));
	const PrimitiveCollider cone = test::Primitive("cone", {0.4f, 0.6f, 0.4f}, {0.3f, 0.29f, 0.2f}, apexDown);
	// A 0.3 cube's half-diagonal is 0.15 * sqrt(3); subtracting 0.01 leaves the down-pointing
	// corner 1 cm below y 0.
	const PrimitiveCollider cube = test::Primitive("cube", {0.3f, 0.3f, 0.3f}, {0.3f, 0.15f * std::sqrt(3.0f) - 0.01f, 0.2f}, cornerDown);
	const Tuple3f resting(0.3f, -0.01f, 0.2f);
	// Two degrees off the vertical, inside the three degrees within which a face still faces it.
	const Tuple3f tiltedUp(std::sin(0.035f), std::cos(0.035f), 0);
	const struct
	{
		const char* what;
		const ConvexGeometry& body;
		const ConvexGeometry& floor;
	} cases[] = {
		{"cone apex on a triangle", cone, triangle},
		{"cube corner on a triangle", cube, triangle},
		{"cone apex on a box face", cone, slab},
		{"cube corner on a box face", cube, slab},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		test::ContactCollector bodyFirst, floorFirst;
		// The direction runs from the manifold's first geometry towards its second, so with the
		// body first it leans down into the floor.
		context.normal = -tiltedUp;
		context.GenerateContactManifold(c.body, c.floor, bodyFirst);
		context.normal = tiltedUp;
		context.GenerateContactManifold(c.floor, c.body, floorFirst);
		ASSERT_EQ(bodyFirst.GetContactCount(), 1u);
		ASSERT_EQ(floorFirst.GetContactCount(), 1u);
		// With the body first the point lies at the tip, 1 cm down; with the floor first it lies
		// on the floor's surface at y 0, both within 2 cm.
		ExpectNear(bodyFirst.contacts[0].point, resting, 0.02);
		ExpectNear(floorFirst.contacts[0].point, Tuple3f(resting.x, 0, resting.z), 0.02);
	}
}

// A keg standing 5 mm deep in a floor of 2 m quads, over the corner where four of them meet: its
// rim, but none of the six points of its face, reaches over the two triangles behind it. The
// triangles give it the points a box floor gives, and none where only its rim reaches.
TEST(Manifold, ARimReachingOverAFlatCornerOfAMeshGivesNoContactThere)
{
	CollisionMeshFile::Mesh quads;
	for (const float x : {-2.0f, 0.0f})
		for (const float z : {-2.0f, 0.0f})
		{
			const auto first = static_cast<std::uint32_t>(quads.vertices.size());
			// Each 2 m quad spans [x, x + 2] by [z, z + 2]; the four together cover -2..2 in x and
			// z and meet at the origin.
			quads.vertices.insert(quads.vertices.end(), {{x, 0, z}, {x, 0, z + 2}, {x + 2, 0, z + 2}, {x + 2, 0, z}});
			// Every quad is split along its first-to-third diagonal into two triangles.
			quads.indices.insert(quads.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
		}
	StaticTriangleMesh floor;
	floor.SetMesh(std::move(quads));
	floor.Initialize();
	// Query bounds wide enough to take in the whole mesh, so every triangle is fetched.
	const float everywhere[6] = {-3, -1, -3, 3, 1, 3};
	std::vector<ConvexGeometry*> triangles;
	floor.GetGeometries(everywhere, triangles);
	// Height 0.8 centred at 0.395 puts its bottom face at -0.005, 5 mm below the floor, with the
	// axis near the corner at the origin.
	const PrimitiveCollider keg = test::Primitive("cylinder", {0.8f, 0.8f, 0.8f}, {0.295f, 0.395f, 0.21f});
	const PrimitiveCollider slab = test::Primitive("cube", {20, 1, 20}, {0, -0.5f, 0});
	NarrowPhaseContext context;
	test::ContactCollector onMesh, onBox;
	// Every triangle that overlaps adds to one collector, so points repeated by neighbouring
	// triangles merge.
	for (const ConvexGeometry* triangle : triangles)
		if (context.TestPair(keg, *triangle))
			context.GenerateContactManifold(keg, *triangle, onMesh);
	ASSERT_TRUE(context.TestPair(keg, slab));
	context.GenerateContactManifold(keg, slab, onBox);
	// The mesh must give as many points as the box, each within 1e-3 (squared 1e-6) of a box
	// point.
	ASSERT_EQ(onMesh.GetContactCount(), onBox.GetContactCount());
	for (const ContactPoint& contact : onMesh.contacts)
		EXPECT_TRUE(std::ranges::any_of(onBox.contacts, [&contact](const ContactPoint& boxContact) {
			return contact.point.DistanceSquared(boxContact.point) < 1e-6f;
		})) << contact.point.x << ", " << contact.point.z;
}

// Two segments one unit apart along x share the stretch from x 1 to x 2, whichever way round they
// are listed and tilted a few degrees out of the contact plane (two cones lying side by side); an
// edge tilted farther touches at one point only, which the fallback places.
TEST(Manifold, ParallelEdgesGiveTheEndsOfTheirOverlapListedEitherWayAndTiltedAFewDegrees)
{
	const struct
	{
		const char* what;
		Tuple3f a0, a1, b0, b1;
		std::vector<ClipPoint> expected;
	} cases[] = {
		{"listed alike", {0, 0, 0}, {2, 0, 0}, {1, -0.1f, 0}, {3, -0.1f, 0},
			{{ClipPoint::kFirst, {2, 0, 0}}, {ClipPoint::kSecond, {1, -0.1f, 0}}}},
		{"second listed the other way", {0, 0, 0}, {2, 0, 0}, {3, -0.1f, 0}, {1, -0.1f, 0},
			{{ClipPoint::kFirst, {2, 0, 0}}, {ClipPoint::kSecond, {1, -0.1f, 0}}}},
		{"both tilted 5 degrees", {0, 0, 0}, {2, 0.175f, 0}, {1, -0.1f, 0}, {3, 0.075f, 0},
			{{ClipPoint::kFirst, {2, 0.175f, 0}}, {ClipPoint::kSecond, {1, -0.1f, 0}}}},
		{"both tilted about 30 degrees", {0, 0, 0}, {2, 1.2f, 0}, {1, -0.1f, 0}, {3, 0.9f, 0}, {}},
	};
	for (const auto& c : cases)
	{
		// Two points each make the features segments; side marks which feature a clipped point
		// came from.
		SupportFeature a, b;
		a.count = b.count = 2;
		a.points[0] = c.a0;
		a.points[1] = c.a1;
		b.points[0] = c.b0;
		b.points[1] = c.b1;
		std::vector<ClipPoint> clipped;
		// The overlap runs from x 1 to x 2: a's end at x 2 is kept as kFirst and b's end at x 1 as
		// kSecond.
		FeatureClipping::ClipEdges(a, b, {0, 1, 0}, clipped);
		ASSERT_EQ(clipped.size(), c.expected.size()) << c.what;
		for (std::size_t i = 0; i < clipped.size(); ++i)
		{
			EXPECT_EQ(clipped[i].side, c.expected[i].side) << c.what << ", point " << i;
			ExpectNear(clipped[i].point, c.expected[i].point, 1e-6);
		}
	}
}

TEST(Manifold, SegmentCrossingAndPolygonContainmentAreStrictAndBanded)
{
	float s = 0;
	// s is the fraction along the first segment; crossing at x 1 of 0..2 gives 0.5.
	EXPECT_TRUE(FeatureClipping::SegmentsCross({0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 0}, s));
	EXPECT_FLOAT_EQ(s, 0.5f);
	// Touching at an end, parallel lines and zero length are all refused, so crossing is strict.
	EXPECT_FALSE(FeatureClipping::SegmentsCross({0, 0, 0}, {2, 0, 0}, {2, -1, 0}, {2, 1, 0}, s)) << "at an end: s = 1";
	EXPECT_FALSE(FeatureClipping::SegmentsCross({0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, s)) << "parallel";
	EXPECT_FALSE(FeatureClipping::SegmentsCross({0, 0, 0}, {0, 0, 0}, {1, -1, 0}, {1, 1, 0}, s)) << "no length";
	const Tuple3f square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
	EXPECT_TRUE(FeatureClipping::PolygonContains(square, 4, {0.5f, 0.5f, 0}));
	EXPECT_TRUE(FeatureClipping::PolygonContains(square, 4, {1.0f, 0.5f, 0})) << "on an edge";
	// A point 5e-5 past an edge is still inside the band; one 1e-3 past is outside.
	EXPECT_TRUE(FeatureClipping::PolygonContains(square, 4, {1.00005f, 0.5f, 0})) << "within the band";
	EXPECT_FALSE(FeatureClipping::PolygonContains(square, 4, {1.001f, 0.5f, 0}));
	EXPECT_FALSE(FeatureClipping::PolygonContains(square, 2, {0.5f, 0, 0})) << "a segment contains nothing";
}

TEST(Manifold, DirectionIsTurnedFromTheFirstGeometryTowardsTheSecond)
{
	NarrowPhaseContext context;
	const PrimitiveCollider lower = test::Primitive("cube", {1, 1, 1}, {0, 0, 0});
	const PrimitiveCollider upper = test::Primitive("cube", {1, 1, 1}, {0, 0.9f, 0});
	const float nan = std::numeric_limits<float>::quiet_NaN();
	// A unit direction, one of length 5, zero, NaN and infinity; each must be replaced or turned
	// to the same answer.
	const Tuple3f directions[] = {{0, 1, 0}, {0, -5, 0}, {0, 0, 0}, {nan, 0, 0}, {std::numeric_limits<float>::infinity(), 0, 0}};
	for (const Tuple3f& direction : directions)
	{
		context.normal = direction;
		test::ContactCollector contacts;
		context.GenerateContactManifold(upper, lower, contacts);
		// Whatever comes in, the direction left behind runs from upper to lower; the contact
		// normals point the other way, up.
		ExpectNear(context.normal.Normalize(), {0, -1, 0}, 1e-6);
		ASSERT_EQ(contacts.GetContactCount(), 4u) << direction;
		ExpectNear(contacts.contacts[0].normal, {0, 1, 0}, 1e-6);
		// The lower top face is at 0.5 and the upper bottom face at 0.4, so depth is 0.1.
		EXPECT_NEAR(contacts.contacts[0].depth, 0.1f, 1e-5);
	}
}

TEST(Manifold, DepthMatchesAnalyticAnswersAtRandomPoses)
{
	tw::SeedRand(51);
	Physics physics;
	// Curved shapes need more EPA rounds than the default for this accuracy.
	physics.GetSettings().epaIterations = 200;
	NarrowPhaseContext context;
	int checked = 0;
	for (int trial = 0; trial < 1500; ++trial)
	{
		const float radius = RandomIn(0.2f, 1.0f);
		const Tuple3f sizeB(RandomIn(0.3f, 2), RandomIn(0.3f, 2), RandomIn(0.3f, 2));
		const Tuple3f centreB = test::RandomUnitVector() * RandomIn(0.1f, 1.5f);
		PrimitiveCollider a = test::Primitive("sphere", {2 * radius, 2 * radius, 2 * radius}, {0, 0, 0});
		// A placeholder; each case below replaces b, and the last replaces a too.
		PrimitiveCollider b = a;
		double depth = 0.0;
		switch (trial % 3)
		{
		case 0:
		{
			const float other = RandomIn(0.2f, 1.0f);
			b = test::Primitive("sphere", {2 * other, 2 * other, 2 * other}, centreB);
			depth = radius + other - test::Vector(centreB).Length();
			break;
		}
		case 1:
		{
			b = test::Primitive("cube", sizeB, centreB, test::RandomOrientation());
			// Distance from the box's closest point to the sphere centre at the origin; under 1e-3
			// the centre is inside or on the box and radius - outside is not the depth.
			const double outside = (test::ClosestPointOfBox(b, sizeB, {0, 0, 0})).Length();
			if (outside < 1e-3)
				continue;
			depth = radius - outside;
			break;
		}
		default:
			a = test::Primitive("cube", {RandomIn(0.3f, 2), RandomIn(0.3f, 2), RandomIn(0.3f, 2)}, {0, 0, 0}, test::RandomOrientation());
			b = test::Primitive("cube", sizeB, centreB, test::RandomOrientation());
			depth = test::BoxPenetration(a, b);
		}
		// Near-touching pairs are skipped because either answer is within rounding, and deep ones
		// are left out of these checks.
		if (std::fabs(depth) < 1e-3 || depth > 0.3)
			continue;
		const test::ContactCollector contacts = Collide(context, a, b);
		// A negative analytic depth means the pair is apart, so the collector must then be empty,
		// and otherwise hold contacts.
		ASSERT_EQ(contacts.contacts.empty(), depth < 0) << "trial " << trial;
		if (depth < 0)
			continue;
		++checked;
		// Boxes choose their axis with an allowance on the edge axes: a little deeper is possible.
		// A sphere centre within a hair of the box turns the normal by float rounding, which moves
		// the box's support point along a face.
		EXPECT_NEAR(contacts.DeepestDepth(), depth, trial % 3 == 2 ? 5e-3 : 5e-4) << "trial " << trial;
	}
	// Enough trials must survive the skips for the depth checks to count.
	EXPECT_GT(checked, 200);
}
