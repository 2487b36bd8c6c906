#include "Systems/Physics/ShapeCast.h"

#include "Systems/Physics/NarrowPhaseTestSupport.h"
#include "Systems/Physics/PhysicsSettings.h"
#include "Systems/Physics/TriangleCollider.h"
#include "Utilities/MathCommon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
	// A unit cube cast one unit down or sideways onto a floor whose top is at y = 0: a plane, a
	// 5 cm slab or a 1 m slab. Where the cube starts says which of its parts is still clear of the
	// floor, and so where it stops: a cube clear of the floor a centimetre past its first touch, one
	// grazing it a centimetre past where its core touches, one sunk deeper with its centre just
	// short of the floor, which it must never cross; one moving along the floor, or with its centre
	// inside a solid, is not stopped.
	TEST(ShapeCast, APieceStopsPastWhereItTouchesOrWithItsCentreShortOfTheSurface)
	{
		const Tuple3f down(0, -1, 0), along(1, 0, 0);
		const struct
		{
			const char* what;
			float startHeight;
			Tuple3f step;
			float share;
		} cases[] = {{"clear, falling", 1.0f, down, 0.5f + ShapeCast::kPenetration},
			{"grazing, falling", 0.49f, down, 0.01f + ShapeCast::kPenetration},
			{"sunk past its core, falling", 0.3f, down, 0.3f - ShapeCast::kCentreReach},
			{"sunk past its core, sliding", 0.3f, along, ShapeCast::kFree}};
		const struct
		{
			const char* what;
			PrimitiveCollider floor;
		} floors[] = {
			{"plane", test::Primitive("plane", {40, 40, 1}, {}, QuaternionFromRotationVector(Tuple3f(static_cast<float>(-90 * kDegreesToRadians), 0, 0)))},
			{"5 cm slab", test::Primitive("cube", {40, 0.05f, 40}, {0, -0.025f, 0})},
			{"1 m slab", test::Primitive("cube", {40, 1, 40}, {0, -0.5f, 0})}};
		const int iterations = PhysicsSettings().gjkIterations;
		GjkWorkspace work;
		for (const auto& floor : floors)
			for (const auto& c : cases)
			{
				const PrimitiveCollider cube = test::Primitive("cube", {1, 1, 1}, {0, c.startHeight, 0});
				const float share = ShapeCast::FirstTouch(work, cube, Quaternion(), c.step, floor.floor, iterations);
				EXPECT_NEAR(share, c.share, 1.0f / 1024) << floor.what << ", " << c.what;
			}
		const PrimitiveCollider inside = test::Primitive("cube", {1, 1, 1}, {0, -0.4f, 0});
		EXPECT_EQ(ShapeCast::FirstTouch(work, inside, Quaternion(), down, floors[2].floor, iterations), ShapeCast::kFree)
			<< "a centre inside a solid is the contacts' to push out";
	}

	// The way out of a surface, against a plane and a lone triangle whose faces lie at y = 0 facing
	// up: a cone apex down or one tipped on its base, its centre just above, leaves upwards (the
	// tipped cone's shortest move, down by the height its apex stands, would carry its centre
	// through); a post over a triangle narrower than itself leaves it sideways, the shorter way;
	// a crate tipped against the edge of the triangle, its centre beside it and below its plane,
	// leaves over the edge, which carries its centre across the plane. Each move parts the two,
	// goes no farther than the way out is deep, and leaves a centre that lay over the surface on
	// its side of it.
	TEST(ShapeCast, AWayOutOfASurfaceKeepsACentreOverItOnItsSide)
	{
		constexpr float kPi = 3.14159265f;
		const Tuple3f wide[3] = {{-5, 0, -5}, {10, 0, -5}, {-5, 0, 10}};
		const Tuple3f narrow[3] = {{-0.1f, 0, -0.1f}, {0.2f, 0, -0.1f}, {-0.1f, 0, 0.2f}};
		TriangleCollider wideTriangle(&wide[0], &wide[1], &wide[2]);
		TriangleCollider narrowTriangle(&narrow[0], &narrow[1], &narrow[2]);
		wideTriangle.Bake();
		narrowTriangle.Bake();
		const PrimitiveCollider plane =
			test::Primitive("plane", {40, 40, 1}, {}, QuaternionFromRotationVector(Tuple3f(-0.5f * kPi, 0, 0)));
		const float tip = 0.6f;
		const struct
		{
			const char* what;
			PrimitiveCollider piece;
			const ConvexGeometry* surface;
			float depth;
			bool centreOver;
		} cases[] = {
			{"cone apex down in a plane", test::Primitive("cone", {1, 1, 1}, {0, 0.05f, 0}, QuaternionFromRotationVector(Tuple3f(kPi, 0, 0))), &plane, 0.45f, true},
			{"cone apex down in a triangle", test::Primitive("cone", {1, 1, 1}, {0, 0.05f, 0}, QuaternionFromRotationVector(Tuple3f(kPi, 0, 0))), &wideTriangle, 0.45f, true},
			{"tipped cone in a plane", test::Primitive("cone", {1, 1, 1}, {0, 0.05f, 0}, QuaternionFromRotationVector(Tuple3f(0, 0, tip))), &plane,
				0.5f * (std::cos(tip) + std::sin(tip)) - 0.05f, true},
			{"tipped cone in a triangle", test::Primitive("cone", {1, 1, 1}, {0, 0.05f, 0}, QuaternionFromRotationVector(Tuple3f(0, 0, tip))), &wideTriangle,
				0.5f * (std::cos(tip) + std::sin(tip)) - 0.05f, true},
			{"post over a narrower triangle", test::Primitive("cube", {0.4f, 2, 0.4f}, {0, 0.1f, 0}), &narrowTriangle, 0.3f, true},
			// Along the crate's own up axis (-sin 1, cos 1): from its face at 0.5 below its centre
			// to the triangle's corner at x = -0.1.
			{"crate tipped against the triangle's edge", test::Primitive("cube", {1, 1, 1}, {-0.4f, -0.05f, 0}, QuaternionFromRotationVector(Tuple3f(0, 0, 1))),
				&narrowTriangle, 0.5f - (0.4f * std::sin(1.0f) - 0.05f * std::cos(1.0f)) + 0.1f * std::sin(1.0f), false},
		};
		const int iterations = PhysicsSettings().gjkIterations;
		GjkWorkspace work;
		for (const auto& c : cases)
		{
			const Tuple3f out = ShapeCast::WayOut(work, c.piece, *c.surface, iterations);
			EXPECT_NEAR(out.Length(), c.depth, 0.005f) << c.what << ": moved by " << out;
			// A millimetre past the move, the piece is clear of the surface.
			const Tuple3f centre = c.piece.GetCentre();
			const Tuple3f past = centre + out + out * static_cast<float>(0.001 / out.Length());
			const PrimitiveCollider moved = test::Primitive(c.piece.shapeName, c.piece.scale, past, c.piece.worldOrientation);
			EXPECT_FALSE(GjkIntersect(work, moved, *c.surface, iterations)) << c.what << ": still in after " << out;
			if (c.centreOver)
				EXPECT_GT(past.y * centre.y, 0.0f) << c.what << ": centre from " << centre.y << " to " << past.y;
		}
	}
}
