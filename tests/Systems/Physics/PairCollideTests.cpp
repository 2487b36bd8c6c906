/*
 * Tests the pairwise narrow-phase routines (box–box, box–plane, sphere–plane, box–sphere, the
 * GJK/EPA path and NarrowPhaseContext::TestPair) on small posed primitives. Each routine takes a
 * scratch, two colliders and an output direction, and returns whether the pair overlaps.
 * Hand-traced poses check ties, margins, strict touching and the direction chosen. Seeded random
 * poses compare the results with test-support references and with ClosestPointOfRound below. One
 * test changes the Physics settings and expects the GJK and EPA iteration limits to decide the
 * outcome.
 */
#include "Systems/Physics/ContactPoint.h"
#include "Systems/Physics/PairCollide.h"
#include "Systems/Physics/NarrowPhaseContext.h"
#include "Systems/Physics/TriangleCollider.h"

#include "Systems/Physics/NarrowPhaseTestSupport.h"
#include "Systems/Physics/Physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
	// A 45 degree turn about y; it moves a unit cube's vertical edges out to 0.7071 from its
	// centre.
	const Quaternion kEighthTurnY = QuaternionFromRotationVector({0, std::numbers::pi_v<float> / 4, 0});
	// A plane lies in its local x-y square; this turns its normal up.
	const Quaternion kPairFloorTurn = QuaternionFromRotationVector({-std::numbers::pi_v<float> / 2, 0, 0});

	// Side 1, so each face lies 0.5 from the centre.
	PrimitiveCollider UnitCube(const Tuple3f& position, const Quaternion& orientation = Quaternion())
	{
		return test::Primitive("cube", {1, 1, 1}, position, orientation);
	}

	PrimitiveCollider FloorPrimitive(float size = 10.0f)
	{
		// The plane spans size by size, so the default floor covers x and z from -5 to 5 and the
		// 4-unit one from -2 to 2.
		return test::Primitive("plane", {size, size, 1}, {0, 0, 0}, kPairFloorTurn);
	}

	PrimitiveCollider Ball(const Tuple3f& centre, float radius = 0.5f)
	{
		// Primitive scales are full extents, so a sphere's scale is its diameter.
		return test::Primitive("sphere", {2 * radius, 2 * radius, 2 * radius}, centre);
	}

	// The direction as a unit vector, its sign made positive along the reference.
	Tuple3f Along(const Tuple3f& direction, const Tuple3f& reference)
	{
		const Tuple3f unit = direction.Normalize();
		// Flips the sign so that directions can be compared when either sign of the axis would be
		// correct.
		return unit.DotProduct(reference) < 0 ? -unit : unit;
	}
}

TEST(PairTest, BoxesOverlappingAlongXKeepTheFirstTiedAxisAndATurnedEdgeTakesTheFaceAxis)
{
	PairTestScratch scratch;
	Tuple3f direction;
	const PrimitiveCollider a = UnitCube({0, 0, 0});
	// The cubes overlap 0.1 along x and fully along y and z, so both cubes' x axes tie at the
	// least depth.
	ASSERT_TRUE(BoxBoxCollide(scratch, a, UnitCube({0.9f, 0, 0}), direction));
	EXPECT_EQ(direction, Tuple3f(1, 0, 0)) << "the first cube's x axis, tried before the second's";
	// Turned 45 degrees about y, its edge reaches 0.7071 along x: 0.05 into the other cube's face.
	ASSERT_TRUE(BoxBoxCollide(scratch, a, UnitCube({1.157f, 0.2f, 0}, kEighthTurnY), direction));
	// The second cube's edge sits 1.157 - 0.7071 = 0.4499 from the origin, 0.05 inside the first
	// cube's face, so the face axis x wins over the edge axes.
	ExpectNear(Along(direction, {1, 0, 0}), {1, 0, 0}, 1e-5);
	// A sentinel showing that a miss leaves the output direction untouched.
	Tuple3f unchanged(7, 7, 7);
	// At x = 1.0 the faces meet with zero depth, which does not count as an overlap.
	EXPECT_FALSE(BoxBoxCollide(scratch, a, UnitCube({1.0f, 0, 0}), unchanged)) << "faces that only touch";
	EXPECT_EQ(unchanged, Tuple3f(7, 7, 7));
}

TEST(PairTest, WithAContactMarginBoxesTouchAcrossAGapOnlyAlongTheGravity)
{
	PairTestScratch scratch;
	scratch.contactMargin = kContactMargin;
	const PrimitiveCollider a = UnitCube({0, 0, 0});
	// Two margin-wide cases along y count as touching: the exact touch and the gap of half a
	// margin. A gap of two margins does not. A plain touch along x and a half-margin gap along z
	// are also rejected.
	const struct
	{
		Tuple3f centre;
		bool touches;
	} cases[] = {
		{{0.0f, 1.0f, 0.0f}, true},
		{{0.3f, 1.0f + 0.5f * kContactMargin, 0.0f}, true},
		{{0.0f, 1.0f + 2.0f * kContactMargin, 0.0f}, false},
		{{1.0f, 0.0f, 0.0f}, false},
		{{0.0f, 0.0f, 1.0f + 0.5f * kContactMargin}, false},
	};
	for (const auto& c : cases)
	{
		Tuple3f direction;
		EXPECT_EQ(BoxBoxCollide(scratch, a, UnitCube(c.centre), direction), c.touches) << c.centre;
		if (c.touches)
			EXPECT_EQ(Along(direction, {0, 1, 0}), Tuple3f(0, 1, 0)) << c.centre;
	}
}

TEST(PairTest, BoxBoxAgreesWithBruteForceAtRandomPoses)
{
	// A fixed seed keeps the 2000 random poses the same on every run.
	tw::SeedRand(48);
	PairTestScratch scratch;
	int overlaps = 0;
	for (int trial = 0; trial < 2000; ++trial)
	{
		const Tuple3f sizeA(RandomIn(0.3f, 2), RandomIn(0.3f, 2), RandomIn(0.3f, 2));
		const Tuple3f sizeB(RandomIn(0.3f, 2), RandomIn(0.3f, 2), RandomIn(0.3f, 2));
		const PrimitiveCollider a = test::Primitive("cube", sizeA, {0, 0, 0}, test::RandomOrientation());
		const PrimitiveCollider b = test::Primitive("cube", sizeB, test::RandomUnitVector() * RandomIn(0, 2.5f), test::RandomOrientation());
		// Positive when the boxes overlap, as the comparison in the assertion below relies on.
		const double penetration = test::BoxPenetration(a, b);
		// Near-touching poses are skipped because rounding could tip the answer either way.
		if (std::fabs(penetration) < 1e-3)
			continue;
		Tuple3f direction;
		ASSERT_EQ(BoxBoxCollide(scratch, a, b, direction), penetration > 0) << "trial " << trial;
		if (penetration <= 0)
			continue;
		++overlaps;
		// The chosen axis separates the boxes by the least distance.
		const Tuple3f unit = direction.Normalize();
		// For each ordering this is the overlap of the two boxes' support extents along the axis.
		// The smaller of the two is the depth along that axis.
		const double along = std::min(test::Vector(a.Support(unit) - b.Support(-unit)).Dot(unit),
			test::Vector(b.Support(unit) - a.Support(-unit)).Dot(unit));
		// Edge axes carry the small addition divided by their length, which may pick an axis
		// that separates a little less readily.
		EXPECT_GE(along, penetration - 1e-4) << "trial " << trial;
		EXPECT_LE(along, penetration + 5e-3) << "trial " << trial;
	}
	// Requires enough overlapping trials that the depth checks are not vacuous.
	EXPECT_GT(overlaps, 500);
}

TEST(PairTest, BoxAgainstPlaneRectangle)
{
	PairTestScratch scratch;
	const PrimitiveCollider floor = FloorPrimitive(4.0f);
	Tuple3f direction;
	// The centre (0.5, -0.3) lies well inside the 4-unit rectangle, so only the 0.05 sink matters.
	ASSERT_TRUE(BoxPlaneCollide(scratch, UnitCube({0.5f, 0.45f, -0.3f}), floor, direction)) << "sunk 0.05 deep";
	ExpectNear(Along(direction, {0, 1, 0}), {0, 1, 0}, 1e-5);
	EXPECT_FALSE(BoxPlaneCollide(scratch, UnitCube({2.6f, 0.2f, 0}), floor, direction)) << "beside the rectangle's edge";
	// A corner pointing at the rectangle's edge, 0.05 beyond it, and 0.05 over it.
	const Quaternion cornerFirst = QuaternionFromTo(Tuple3f(-1, -1, -1).Normalize(), Tuple3f(-1, 0, 0));
	// 0.8660254 is half the unit cube's diagonal. The corner turned towards -x therefore sits 0.05
	// past the rectangle's edge at x = 2 here, and 0.05 inside it on the next line.
	EXPECT_FALSE(BoxPlaneCollide(scratch, UnitCube({2.05f + 0.8660254f, 0, 0}, cornerFirst), floor, direction));
	EXPECT_TRUE(BoxPlaneCollide(scratch, UnitCube({1.95f + 0.8660254f, 0, 0}, cornerFirst), floor, direction));
	// The bottom face is 0.01 above the plane.
	EXPECT_FALSE(BoxPlaneCollide(scratch, UnitCube({0, 0.51f, 0}), floor, direction)) << "above it";
	// The cube spans x from 1.9 to 2.9, so it still reaches over the edge at x = 2.
	EXPECT_TRUE(BoxPlaneCollide(scratch, UnitCube({2.4f, 0.2f, 0}), floor, direction)) << "over the edge";
}

TEST(PairTest, SphereAgainstPlaneIsStrict)
{
	PairTestScratch scratch;
	Tuple3f direction;
	// The radius-0.5 ball sinks 0.01; at a height of exactly 0.5 it only touches, which is
	// rejected.
	EXPECT_TRUE(SpherePlaneCollide(scratch, Ball({1, 0.49f, 2}), FloorPrimitive(), direction));
	ExpectNear(direction, {0, 1, 0}, 1e-5);
	EXPECT_FALSE(SpherePlaneCollide(scratch, Ball({1, 0.5f, 2}), FloorPrimitive(), direction));
	// The nearest rectangle point is (5, 0), about 0.316 from the centre, within the radius of
	// 0.5. At x = 5.6 the distance is 0.6.
	EXPECT_TRUE(SpherePlaneCollide(scratch, Ball({5.3f, 0.1f, 0}), FloorPrimitive(), direction)) << "over the rectangle's edge";
	EXPECT_FALSE(SpherePlaneCollide(scratch, Ball({5.6f, 0.0f, 0}), FloorPrimitive(), direction)) << "beside it";
}

TEST(PairTest, SphereCentreInsideBoxOrOnPlaneAlwaysOverlaps)
{
	PairTestScratch scratch;
	Tuple3f direction;
	// Faces at plus and minus 2.
	const PrimitiveCollider box = test::Primitive("cube", {4, 4, 4}, {0, 0, 0});
	// The centre is 0.8 from the +y face, against 1.7 and 1.8 from the nearest x and z faces.
	ASSERT_TRUE(BoxSphereCollide(scratch, box, Ball({0.3f, 1.2f, -0.2f}, 0.1f), direction)) << "deep inside, small";
	ExpectNear(direction, {0, 1, 0}, 1e-5); // towards the nearest face
	ASSERT_TRUE(BoxSphereCollide(scratch, box, Ball({0.3f, -2.0f, 0.5f}, 0.1f), direction)) << "centre on a face";
	ExpectNear(direction, {0, -1, 0}, 1e-5); // that face's normal
	// On the 10-unit floor the nearest edge to (1, 2) is z = 5, 3 away, against 4 to x = 5.
	ASSERT_TRUE(SpherePlaneCollide(scratch, Ball({1, 0, 2}, 0.1f), FloorPrimitive(), direction)) << "centre on the rectangle";
	ExpectNear(direction, {0, 0, 1}, 1e-5); // along the in-plane axis of the nearest edge
}

TEST(PairTest, SphereNearBoxCornerPointsFromTheCorner)
{
	PairTestScratch scratch;
	Tuple3f direction;
	const PrimitiveCollider box = UnitCube({0, 0, 0}, kEighthTurnY);
	// The world position of the turned cube's (+,+,+) corner.
	const Tuple3f corner = box.worldMatrix * Tuple3f(0.5f, 0.5f, 0.5f);
	const Tuple3f outward = Tuple3f(0.3f, 0.4f, 0.2f);
	ASSERT_TRUE(BoxSphereCollide(scratch, box, Ball(corner + outward * 0.05f, 0.1f), direction));
	ExpectNear(direction.Normalize(), outward.Normalize(), 1e-3);
	// At 0.11 out along the unit direction, the ball of radius 0.1 misses the corner.
	EXPECT_FALSE(BoxSphereCollide(scratch, box, Ball(corner + outward.Normalize() * 0.11f, 0.1f), direction));
}

TEST(PairTest, BoxSphereAgreesWithTheClosestPointAtRandomPoses)
{
	tw::SeedRand(49);
	PairTestScratch scratch;
	for (int trial = 0; trial < 2000; ++trial)
	{
		const Tuple3f size(RandomIn(0.3f, 2), RandomIn(0.3f, 2), RandomIn(0.3f, 2));
		const PrimitiveCollider box = test::Primitive("cube", size, {0, 0, 0}, test::RandomOrientation());
		const float radius = RandomIn(0.1f, 1.0f);
		const Tuple3f centre = test::RandomUnitVector() * RandomIn(0, 2.5f);
		// From the box's closest point to the ball's centre; margin is how far the ball reaches
		// past it.
		const test::Vector offset = test::Vector(centre) - test::ClosestPointOfBox(box, size, centre);
		const double margin = radius - offset.Length();
		// Skips near-touching poses and centres on or inside the box, where this offset gives no
		// direction.
		if (std::fabs(margin) < 1e-3 || offset.Length() < 1e-3)
			continue;
		Tuple3f direction;
		ASSERT_EQ(BoxSphereCollide(scratch, box, Ball(centre, radius), direction), margin > 0) << "trial " << trial;
		if (margin > 0)
		{
			EXPECT_NEAR(test::Vector(direction.Normalize()).Dot(offset * (1.0 / offset.Length())), 1.0, 1e-4) << trial;
		}
	}
}

TEST(PairTest, EllipsoidsGoToGjkAndEpa)
{
	PairTestScratch scratch;
	Tuple3f direction;
	// Scaled (1, 1, 2) and lying 0.9 above the floor: its long axis reaches down to -0.1.
	const PrimitiveCollider egg = test::Primitive("sphere", {1, 1, 2}, {0, 0.9f, 0}, QuaternionFromRotationVector({1.5707964f, 0, 0}));
	// An ellipsoid has no closed-form test here, so the pair must go through GJK and EPA.
	ASSERT_TRUE(SpherePlaneCollide(scratch, egg, FloorPrimitive(), direction));
	EXPECT_EQ(scratch.gjk.simplex.size() > 4, true) << "EPA grew the GJK tetrahedron";
	ExpectNear(Along(direction, {0, 1, 0}), {0, 1, 0}, 1e-3);
	// The cube's top at -0.05 lies above the egg's lowest point at -0.1.
	EXPECT_TRUE(BoxSphereCollide(scratch, UnitCube({0, -0.55f, 0}), egg, direction));
	EXPECT_GT(scratch.gjk.simplex.size(), 4u);
}

TEST(PairTest, IterationSettingsGateTheGjkTests)
{
	// Its settings are the ones these tests set and expect the collide routines to read.
	Physics physics;
	PairTestScratch scratch;
	Tuple3f direction;
	// The cylinder and cone share a centre and overlap deeply; both sink 0.05 below the floor.
	const PrimitiveCollider cylinder = test::Primitive("cylinder", {1, 1, 1}, {0, 0.45f, 0});
	const PrimitiveCollider cone = test::Primitive("cone", {1, 1, 1}, {0, 0.45f, 0});
	physics.GetSettings().gjkIterations = 2;
	// Two GJK rounds are expected to be too few to confirm the overlap.
	EXPECT_FALSE(GjkEpaCollide(scratch, cylinder, cone, direction));
	physics.GetSettings().gjkIterations = 20;
	EXPECT_TRUE(GjkEpaCollide(scratch, cylinder, cone, direction));
	physics.GetSettings().epaIterations = 1;
	// One EPA round is expected to stop the cylinder–plane query, which goes through EPA.
	EXPECT_FALSE(CylinderPlaneCollide(scratch, cylinder, FloorPrimitive(), direction));
	physics.GetSettings().gjkIterations = 3;
	physics.GetSettings().epaIterations = 2;
	EXPECT_FALSE(GjkEpaCollide(scratch, cylinder, cone, direction)) << "three rounds never build a tetrahedron";
	physics.GetSettings().gjkIterations = 20;
	EXPECT_TRUE(CylinderPlaneCollide(scratch, cylinder, FloorPrimitive(), direction));
}

namespace
{
	// The point of a solid sphere, cylinder or cone (unit shapes scaled to the size, posed as given)
	// nearest to p, worked out in the shape's frame; false when p lies inside. A cone's section
	// through its axis is the right triangle apex (0, h/2), rim (r, -h/2), base centre (0, -h/2).
	bool ClosestPointOfRound(const std::string& shape, const Tuple3f& size, const Tuple3f& position,
		const Quaternion& orientation, const Tuple3f& p, test::Vector& closest)
	{
		// Rotation keeps lengths, so local.Length() also equals |p - position|.
		const test::Vector local(Quaternion::InverseRotate(orientation, p - position));
		// r is the radius, h the half height and rho the distance from the shape's y axis.
		const double r = size.x / 2, h = size.y / 2, rho = std::hypot(local.x, local.z);
		double cr = 0, cy = 0;
		if (shape == "sphere")
		{
			// Uses size.x alone, so it is exact only for uniformly scaled spheres, as the test
			// makes them.
			if (local.Length() < r)
				return false;
			closest = test::Vector(position) + (test::Vector(p) - test::Vector(position)) * (r / local.Length());
			return true;
		}
		if (shape == "cylinder")
		{
			// Inside means within both the radius and the height. Otherwise the point is clamped
			// onto the cylinder's section rectangle.
			if (rho < r && std::fabs(local.y) < h)
				return false;
			cr = std::min(rho, r);
			cy = std::clamp(local.y, -h, h);
		}
		else
		{
			// The cone's radius at height y falls linearly from r at the base (y = -h) to 0 at the
			// apex. For example, at y = 0 it is r / 2.
			if (local.y > -h && rho < r * (h - local.y) / (2 * h))
				return false;
			// Projects (rho, y) onto the slant, the base and the axis segment of the section,
			// keeping the nearest point.
			const double corners[3][2] = {{0, h}, {r, -h}, {0, -h}};
			double best = 1e30;
			for (int edge = 0; edge < 3; ++edge)
			{
				const double *a = corners[edge], *b = corners[(edge + 1) % 3];
				const double dr = b[0] - a[0], dy = b[1] - a[1];
				// The projection parameter clamped to the segment, so endpoints cover the rim and
				// the apex.
				const double t = std::clamp(((rho - a[0]) * dr + (local.y - a[1]) * dy) / (dr * dr + dy * dy), 0.0, 1.0);
				const double qr = a[0] + t * dr, qy = a[1] + t * dy;
				const double distance = std::hypot(rho - qr, local.y - qy);
				if (distance < best)
				{
					best = distance;
					cr = qr;
					cy = qy;
				}
			}
		}
		// Maps the section's radial coordinate back to the point's own direction around the axis.
		// On the axis, x and z become 0.
		const double scale = rho > 0 ? cr / rho : 0;
		closest = test::Vector(position) + test::Vector(Quaternion::Rotate(orientation,
			Tuple3f(static_cast<float>(local.x * scale), static_cast<float>(cy), static_cast<float>(local.z * scale))));
		return true;
	}

	TEST(PairCollide, CurvedPairsGiveTheExactNormalWithinTwoDegreesAtTheShippedSettings)
	{
		const double kCosTwoDegrees = std::cos(2.0 * std::numbers::pi / 180.0);
		tw::SeedRand(26);
		NarrowPhaseContext context;
		for (const char* shape : {"sphere", "cylinder", "cone"})
		{
			int checked = 0;
			for (int trial = 0; trial < 300; ++trial)
			{
				const float radius = RandomIn(0.2f, 0.8f), width = RandomIn(0.4f, 2.0f);
				// Only spheres get equal height and width; cylinders and cones are stretched
				// independently.
				const Tuple3f size(width, shape == std::string("sphere") ? width : RandomIn(0.4f, 2.0f), width);
				const Quaternion orientation = test::RandomOrientation();
				const PrimitiveCollider round = test::Primitive(shape, size, {0, 0, 0}, orientation);
				const Tuple3f centre = test::RandomUnitVector() * RandomIn(0.1f, 1.5f);
				test::Vector closest;
				if (!ClosestPointOfRound(shape, size, {0, 0, 0}, orientation, centre, closest))
					continue;
				const test::Vector gap = test::Vector(centre) - closest;
				// Keeps balls that surely overlap while their centre stays clearly outside the
				// shape; skipped trials are not counted.
				if (gap.Length() < 0.02 || gap.Length() > radius - 0.02)
					continue;
				++checked;
				ASSERT_TRUE(context.TestPair(round, Ball(centre, radius))) << shape << " trial " << trial;
				// The absolute value ignores the normal's sign and checks only its line.
				const double cosine = std::fabs(test::Vector(context.normal.Normalize()).Dot(gap * (1.0 / gap.Length())));
				EXPECT_GT(cosine, kCosTwoDegrees) << shape << " trial " << trial;
			}
			// Each shape needs over 40 usable trials for the angle check to mean something.
			EXPECT_GT(checked, 40) << shape;
		}
	}

	TEST(PairCollide, SphereAgainstATriangleTakesTheClosestPointOfFaceEdgeOrCorner)
	{
		// A right triangle in the plane y = 0 with legs of 2 along x and z.
		const Tuple3f corners[3] = {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}};
		TriangleCollider triangle(&corners[0], &corners[1], &corners[2]);
		triangle.Bake();
		// The cases are over the face, beyond the edge z = 0 (closest point (1, 0, 0)), beyond the
		// corner at the origin, and centred on the face, which still gives +y.
		const struct
		{
			Tuple3f centre;
			Tuple3f normal;
		} cases[] = {{{0.5f, 0.3f, 0.5f}, {0, 1, 0}}, {{1.0f, 0.3f, -0.3f}, Tuple3f(0, 1, -1).Normalize()},
			{{-0.3f, -0.3f, -0.3f}, Tuple3f(-1, -1, -1).Normalize()}, {{0.5f, 0.0f, 0.5f}, {0, 1, 0}}};
		NarrowPhaseContext context;
		for (const auto& c : cases)
		{
			ASSERT_TRUE(context.TestPair(Ball(c.centre, 0.6f), triangle)) << c.centre.x;
			// TestPair reports the normal from the sphere towards the triangle, hence the
			// negation.
			ExpectNear(context.normal, -c.normal, 1e-5); // from the sphere towards the triangle
		}
		// The centre is 0.7 above the face, beyond the radius of 0.6.
		EXPECT_FALSE(context.TestPair(Ball({0.5f, 0.7f, 0.5f}, 0.6f), triangle));
	}
}
