// How a collision mesh rates its edges, corners and flat surfaces, seen in what bodies do at them:
// the free edge of a sign of two faces back to back, the open border of a platform, an edge that a
// wall and two floor triangles share, a gentle ridge, the outer corner of a pillar's cap, a corner
// where many triangles of one face meet, and two pieces of one plane that do not touch. Each is set
// against the same shape built of static boxes, or against what one flat face would give.
#include "Systems/Physics/NarrowPhaseContext.h"
#include "Systems/Physics/NarrowPhaseTestSupport.h"
#include "Systems/Physics/ThrownShapes.h"
#include "Utilities/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
	using test::PhysicsScene;
	using RatedMesh = CollisionMeshFile::Mesh;
	using RatedSurface = std::function<void(PhysicsScene&)>;

	constexpr float kRatingHalfTurn = 3.14159265f;
	const test::Thrown kBlock{"block", "cube", {1, 1, 1}, 100, 0.4f};

	// A triangle wound so that its normal points along facing; its first corner stays first.
	void AddFacing(RatedMesh& mesh, const Tuple3f& facing, const Tuple3f& a, Tuple3f b, Tuple3f c)
	{
		if (Cross(b - a, a - c).DotProduct(facing) < 0.0f)
			std::swap(b, c);
		const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
		mesh.vertices.insert(mesh.vertices.end(), {a, b, c});
		mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2});
	}

	// The quad a b c d, cut along a-c.
	void AddQuad(RatedMesh& mesh, const Tuple3f& facing, const Tuple3f& a, const Tuple3f& b, const Tuple3f& c, const Tuple3f& d)
	{
		AddFacing(mesh, facing, a, b, c);
		AddFacing(mesh, facing, a, c, d);
	}

	void AddSlab(PhysicsScene& scene, const Tuple3f& centre, const Tuple3f& size, const Tuple3f& degrees = Tuple3f())
	{
		test::BodyShape shape;
		shape.isStatic = true;
		shape.scale = size;
		shape.rotation = degrees;
		scene.Add(shape, centre);
	}

	RatedSurface MeshOf(const RatedMesh& mesh)
	{
		return [mesh](PhysicsScene& scene) { scene.AddMesh(mesh); };
	}

	// How a block starts: where, turned by a rotation vector, how fast, and for how many steps.
	struct EdgeShot
	{
		const char* name;
		Tuple3f at;
		Tuple3f turn;
		Tuple3f velocity;
		int steps;
	};

	// Where the block ended, and over the shot the extremes of its centre and of its points, and how
	// deep a watched point went into it from the nearest of its faces.
	struct Track
	{
		Tuple3f last;
		Tuple3f lowestCentre{kUnboundedDistance, kUnboundedDistance, kUnboundedDistance};
		float topmost = -kUnboundedDistance;
		float bottommost = kUnboundedDistance;
		float deepestWatched = -kUnboundedDistance;
	};

	// How deep the point lies inside the block, from the nearest of its faces; negative outside.
	float DepthInBlock(const RigidBody& block, const Tuple3f& point)
	{
		const Tuple3f local = Quaternion::InverseRotate(block.orientation, point - block.GetPosition());
		float depth = kUnboundedDistance;
		for (int axis = 0; axis < 3; ++axis)
			depth = std::min(depth, 0.5f * kBlock.size[axis] - std::fabs(local[axis]));
		return depth;
	}

	Track FollowBlock(const RatedSurface& surface, const EdgeShot& shot, const Tuple3f& watched = Tuple3f())
	{
		PhysicsScene scene;
		surface(scene);
		scene.LoadLevel();
		scene.Step(static_cast<int>(Physics::kWarmUpSteps));
		RigidBody& body = test::AddThrown(scene, kBlock, shot.at, QuaternionFromRotationVector(shot.turn));
		body.Wake();
		body.velocity = shot.velocity;
		const ConvexGeometry& piece = *body.collider->GetGeometry(0);
		Track track;
		for (int step = 0; step < shot.steps; ++step)
		{
			scene.Step();
			for (int axis = 0; axis < 3; ++axis)
				track.lowestCentre[axis] = std::min(track.lowestCentre[axis], body.GetPosition()[axis]);
			track.topmost = std::max(track.topmost, piece.Support(Tuple3f(0, 1, 0)).y);
			track.bottommost = std::min(track.bottommost, piece.Support(Tuple3f(0, -1, 0)).y);
			track.deepestWatched = std::max(track.deepestWatched, DepthInBlock(body, watched));
		}
		track.last = body.GetPosition();
		return track;
	}

	// A sign of two faces back to back standing on a floor slab, its front edge leaning forward by
	// as much as it rises: as a mesh, or as a thin box whose front face lies along that edge.
	RatedSurface LeaningFin(bool ofBox)
	{
		return [ofBox](PhysicsScene& scene) {
			AddSlab(scene, Tuple3f(0, -0.5f, 0), Tuple3f(20, 1, 20));
			if (ofBox)
			{
				const Tuple3f back = Tuple3f(0, -1, 1).Normalize() * 3.0f;
				AddSlab(scene, Tuple3f(0, 1, 1) - back, Tuple3f(0.02f, 6, 6), Tuple3f(45, 0, 0));
				return;
			}
			RatedMesh fin;
			for (const float side : {1.0f, -1.0f})
				AddFacing(fin, Tuple3f(side, 0, 0), Tuple3f(0, 0, -4), Tuple3f(0, 0, 0), Tuple3f(0, 2, 2));
			scene.AddMesh(std::move(fin));
		};
	}

	// Slid along the floor into the leaning edge, square to the sign or beside its plane, turned
	// or not: the edge stops the block as the thin box does, never letting it through.
	TEST(MeshEdgeRating, ABlockSlidIntoTheFreeEdgeOfASignOfTwoFacesStopsAsAtAThinBox)
	{
		for (const float x : {0.0f, 0.2f, -0.25f})
			for (const float yaw : {0.0f, 0.4f})
				for (const float speed : {3.0f, 8.0f})
				{
					const EdgeShot shot{"", Tuple3f(x, 0.5f, 2.5f), Tuple3f(0, yaw, 0), Tuple3f(0, 0, -speed), 60};
					const Track onBox = FollowBlock(LeaningFin(true), shot), onMesh = FollowBlock(LeaningFin(false), shot);
					const std::string row =
						"x " + std::to_string(x) + ", yaw " + std::to_string(yaw) + ", " + std::to_string(speed) + " m/s";
					EXPECT_GE(onMesh.lowestCentre.z, onBox.lowestCentre.z - 0.1f) << row << ": past the edge";
				}
	}

	// What a body at the free edge of a platform is measured by: how deep its lowest point went,
	// how high its highest point came, or how far its centre came in across the edge.
	enum class EdgeMeasure
	{
		kSinks,
		kRises,
		kReaches
	};

	float Measured(const Track& track, EdgeMeasure measure)
	{
		switch (measure)
		{
		case EdgeMeasure::kSinks:
			return track.bottommost;
		case EdgeMeasure::kRises:
			return track.topmost;
		default:
			return track.lowestCentre.x;
		}
	}

	struct PlatformShot
	{
		EdgeShot shot;
		EdgeMeasure measure;
	};

	// A platform of one quad at y = 0 reaching from x = -4 to its free edge at x = 0, open all round;
	// or a slab 5 cm thick, its face on the side the body comes from where the quad is.
	RatedSurface Platform(bool ofSlab, bool fromBelow)
	{
		return [ofSlab, fromBelow](PhysicsScene& scene) {
			if (ofSlab)
			{
				AddSlab(scene, Tuple3f(-2, fromBelow ? 0.025f : -0.025f, 0), Tuple3f(4, 0.05f, 4));
				return;
			}
			RatedMesh quad;
			AddQuad(quad, Tuple3f(0, 1, 0), Tuple3f(-4, 0, -2), Tuple3f(0, 0, -2), Tuple3f(0, 0, 2), Tuple3f(-4, 0, 2));
			scene.AddMesh(std::move(quad));
		};
	}

	// Resting half over the edge, slid off it, pushed into its side and coming up under it, square or
	// turned: an open border is an edge the mesh ends at, met as the slab's edge is.
	TEST(MeshEdgeRating, BodiesAtTheFreeEdgeOfAMeshPlatformMoveAsAtAThinSlab)
	{
		const PlatformShot shots[] = {
			{{"resting over the edge", {-0.3f, 0.5f, 0}, {}, {}, 100}, EdgeMeasure::kSinks},
			{{"resting turned over the edge", {-0.2f, 0.5f, 0.5f}, {0, 0.5f, 0}, {}, 100}, EdgeMeasure::kSinks},
			{{"slid off", {-0.6f, 0.5f, 0}, {}, {6, 0, 0}, 12}, EdgeMeasure::kSinks},
			{{"pushed into its side", {0.7f, 0.2f, 0}, {}, {-5, 0, 0}, 20}, EdgeMeasure::kReaches},
			{{"pushed turned into its side", {0.8f, 0.1f, 0}, {0, 0.6f, 0.2f}, {-5, 0, 0}, 20}, EdgeMeasure::kReaches},
			{{"coming up under it", {-0.3f, -1, 0}, {}, {0, 8, 0}, 40}, EdgeMeasure::kRises},
			{{"coming up across the edge", {0.2f, -1, 0}, {}, {0, 8, 0}, 40}, EdgeMeasure::kRises},
			{{"coming up turned at the edge", {0, -1, 0.3f}, {0.3f, 0.5f, 0}, {0, 8, 0}, 40}, EdgeMeasure::kRises},
			{{"coming up slantwise", {0.8f, -1, 0}, {}, {-4, 6, 0}, 40}, EdgeMeasure::kRises},
		};
		for (const auto& [shot, measure] : shots)
		{
			const bool fromBelow = measure == EdgeMeasure::kRises;
			const Track onSlab = FollowBlock(Platform(true, fromBelow), shot), onMesh = FollowBlock(Platform(false, fromBelow), shot);
			EXPECT_NEAR(Measured(onMesh, measure), Measured(onSlab, measure), 0.01f) << shot.name;
		}
	}

	// A floor of two quads meeting at x = 0 and a wall standing on their seam, facing -x; each
	// quad's triangle on the seam has it as an edge, so three triangles share it. The quads are
	// written in the given order.
	RatedMesh WallOnAFloorSeam(const std::vector<int>& order)
	{
		RatedMesh mesh;
		for (const int piece : order)
			if (piece == 0)
				AddQuad(mesh, Tuple3f(0, 1, 0), Tuple3f(0, 0, -2), Tuple3f(-4, 0, -2), Tuple3f(-4, 0, 2), Tuple3f(0, 0, 2));
			else if (piece == 1)
				AddQuad(mesh, Tuple3f(0, 1, 0), Tuple3f(0, 0, -2), Tuple3f(4, 0, -2), Tuple3f(4, 0, 2), Tuple3f(0, 0, 2));
			else
				AddQuad(mesh, Tuple3f(-1, 0, 0), Tuple3f(0, 0, -2), Tuple3f(0, 0, 2), Tuple3f(0, 2, 2), Tuple3f(0, 2, -2));
		return mesh;
	}

	// Slid into the wall's foot from either side, and along it: no two of the three triangles are
	// taken for the only neighbours across the seam, whichever comes first in the file.
	TEST(MeshEdgeRating, BodiesAtTheFootOfAWallOnAFloorSeamMoveAlikeWhateverTheFileOrder)
	{
		const EdgeShot shots[] = {
			{"slid into the foot", {-2, 0.5f, 0}, {}, {5, 0, 0}, 50},
			{"slid turned into the foot", {-2, 0.6f, 0}, {0, 0.5f, 0}, {5, 0, 0.5f}, 50},
			{"slid into the foot from behind", {2, 0.5f, 0}, {}, {-5, 0, 0}, 50},
			{"slid along the foot", {-0.5f, 0.5f, -1.2f}, {}, {1, 0, 5}, 50},
		};
		std::vector<int> order{0, 1, 2};
		for (const EdgeShot& shot : shots)
		{
			const Track first = FollowBlock(MeshOf(WallOnAFloorSeam(order)), shot);
			while (std::next_permutation(order.begin(), order.end()))
			{
				const Track other = FollowBlock(MeshOf(WallOnAFloorSeam(order)), shot);
				EXPECT_LT(other.last.Distance(first.last), 0.02) << shot.name << ", quads written " << order[0] << order[1] << order[2];
			}
		}
	}

	// A floor of two quads meeting at x = 0 in a ridge of 3 degrees, the far one going down; or two
	// slabs so.
	RatedSurface GentleRidge(bool ofSlabs)
	{
		return [ofSlabs](PhysicsScene& scene) {
			constexpr float kDegrees = 3.0f;
			const float angle = kDegrees * kRatingHalfTurn / 180.0f;
			const Tuple3f down(4 * std::cos(angle), -4 * std::sin(angle), 0);
			if (ofSlabs)
			{
				AddSlab(scene, Tuple3f(-2, -0.5f, 0), Tuple3f(4, 1, 4));
				AddSlab(scene, down * 0.5f + Tuple3f(0.5f * std::sin(angle), -0.5f * std::cos(angle), 0), Tuple3f(4, 1, 4),
					Tuple3f(0, 0, -kDegrees));
				return;
			}
			RatedMesh floor;
			const Tuple3f up(0, 1, 0), side(0, 0, 2);
			AddQuad(floor, up, Tuple3f(-4, 0, -2), Tuple3f(0, 0, -2), Tuple3f(0, 0, 2), Tuple3f(-4, 0, 2));
			AddQuad(floor, up, -side, down - side, down + side, side);
			scene.AddMesh(std::move(floor));
		};
	}

	// Set down still across the ridge, or beside it: the block tips onto one face and rests, its
	// contacts along the ridge bearing it as the slabs' edge does.
	TEST(MeshEdgeRating, ABlockRestingAcrossAGentleRidgeSinksNoDeeperThanAcrossTwoSlabs)
	{
		for (const float x : {0.0f, 0.15f, -0.15f, 0.3f})
		{
			const EdgeShot shot{"", Tuple3f(x, 0.5f, 0.1f), Tuple3f(0, 0.2f, 0), Tuple3f(), 120};
			const Track onSlabs = FollowBlock(GentleRidge(true), shot), onMesh = FollowBlock(GentleRidge(false), shot);
			EXPECT_GE(onMesh.lowestCentre.y, onSlabs.lowestCentre.y - 0.007f) << "x " << x;
		}
	}

	// The cap of a pillar two metres square at y = 0, cut in four squares along diagonals through its
	// middle, as one shared vertex list: the outer corner (1, 0, 1) first, the middle last.
	RatedMesh PillarCap()
	{
		RatedMesh cap;
		cap.vertices = {{1, 0, 1}, {1, 0, 0}, {0, 0, 1}, {1, 0, -1}, {-1, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {-1, 0, -1}, {0, 0, 0}};
		cap.indices = {7, 5, 8, 7, 8, 6, 6, 8, 2, 6, 2, 4, 5, 3, 1, 5, 1, 8, 8, 1, 0, 8, 0, 2};
		return cap;
	}

	// Set down on the cap's outer corner, its centre well inside the corner's square, turned and
	// tilted a little: the corner bears the block as a box pillar's corner does, an edge of the
	// cap's outline meeting there however flat the diagonal beside it lies.
	TEST(MeshEdgeRating, ABlockSetOntoTheOuterCornerOfAPillarsCapSinksNoDeeperThanOntoABoxPillar)
	{
		const Tuple3f corner(1, 0, 1);
		const RatedSurface boxPillar = [](PhysicsScene& scene) { AddSlab(scene, Tuple3f(0, -1, 0), Tuple3f(2, 2, 2)); };
		for (const float yaw : {0.0f, 0.4f, 0.785f})
			for (const float inside : {0.1f, 0.3f})
				for (const float tilt : {0.0f, 0.03f})
				{
					const EdgeShot shot{"", Tuple3f(1 - inside, 0.51f + tilt, 1 - inside), Tuple3f(tilt, yaw, -tilt), Tuple3f(), 90};
					const float onMesh = FollowBlock(MeshOf(PillarCap()), shot, corner).deepestWatched;
					EXPECT_LE(onMesh, FollowBlock(boxPillar, shot, corner).deepestWatched + 0.01f)
						<< "yaw " << yaw << ", " << inside << " inside, tilted " << tilt;
				}
	}

	// Eight triangles about the origin, each listing that corner first.
	RatedMesh FanOfEight()
	{
		RatedMesh fan;
		const Tuple3f ring[8] = {{-2, 0, -2}, {0, 0, -2}, {2, 0, -2}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}, {-2, 0, 2}, {-2, 0, 0}};
		for (int i = 0; i < 8; ++i)
			AddFacing(fan, Tuple3f(0, 1, 0), Tuple3f(), ring[i], ring[(i + 1) % 8]);
		return fan;
	}

	// A block sunk 2 cm into the fan's face over its middle corner, turned and moved about it: the
	// contacts of all the triangles under it are its own four bottom corners, as on one face.
	TEST(MeshEdgeRating, ABlockOverACornerWhereEightTrianglesMeetTouchesAtItsOwnCornersOnly)
	{
		StaticTriangleMesh floor;
		floor.SetMesh(FanOfEight());
		floor.Initialize();
		NarrowPhaseContext context;
		const struct
		{
			Tuple3f at;
			float yaw;
		} poses[] = {{{0, 0.48f, 0}, 0}, {{0.2f, 0.48f, -0.1f}, 0.3f}, {{-0.1f, 0.48f, 0.25f}, 0.785f}};
		for (const auto& [at, yaw] : poses)
		{
			const PrimitiveCollider block = test::Primitive("cube", Tuple3f(1, 1, 1), at, QuaternionFromRotationVector(Tuple3f(0, yaw, 0)));
			const float box[6] = {at.x - 1, at.y - 1, at.z - 1, at.x + 1, at.y + 1, at.z + 1};
			std::vector<ConvexGeometry*> triangles;
			floor.GetGeometries(box, triangles);
			test::ContactCollector contacts;
			for (ConvexGeometry* triangle : triangles)
				if (context.TestPair(block, *triangle))
					context.GenerateContactManifold(*triangle, block, contacts);
			EXPECT_EQ(contacts.GetContactCount(), 4u) << "yaw " << yaw;
			const test::BoxShape corners(block);
			for (const ContactPoint& contact : contacts.contacts)
			{
				double nearest = kUnboundedDistance;
				for (const test::Vector& corner : corners.corners)
					nearest = std::min(nearest, (corner - test::Vector(contact.point)).Length());
				EXPECT_LT(nearest, 0.03) << "yaw " << yaw << ": a contact at " << contact.point;
			}
		}
	}

	// The same triangles over one shared vertex list, its points ordered by their distance from a
	// point, as a tool that sorts them so writes them.
	RatedMesh SharedNearestFirst(const RatedMesh& soup, const Tuple3f& from)
	{
		RatedMesh shared;
		for (const Tuple3f& vertex : soup.vertices)
			if (std::find(shared.vertices.begin(), shared.vertices.end(), vertex) == shared.vertices.end())
				shared.vertices.push_back(vertex);
		std::stable_sort(shared.vertices.begin(), shared.vertices.end(),
			[&from](const Tuple3f& a, const Tuple3f& b) { return a.DistanceSquared(from) < b.DistanceSquared(from); });
		for (const std::uint32_t index : soup.indices)
		{
			const auto at = std::find(shared.vertices.begin(), shared.vertices.end(), soup.vertices[index]);
			shared.indices.push_back(static_cast<std::uint32_t>(at - shared.vertices.begin()));
		}
		return shared;
	}

	// A cliff face at x = 0, facing +x: a wall from y = 2 to 4 and, below a ledge jutting out a metre
	// between y = 1 and 2, the ledge's face from y = 0 to 1, in the wall's plane. Wall and face are
	// cut in squares 1 m tall and 2 m wide, so that corners inside them join flat edges only, each
	// cut from its corner nearest the middle of the gap between them, where the listing starts.
	RatedMesh LedgeUnderAWall()
	{
		const Tuple3f gap(0, 1.5f, 0), out(1, 0, 0);
		RatedMesh cliff;
		for (const float bottom : {0.0f, 2.0f, 3.0f})
			for (const float z : {-2.0f, 0.0f})
			{
				Tuple3f square[4] = {{0, bottom, z}, {0, bottom + 1, z}, {0, bottom + 1, z + 2}, {0, bottom, z + 2}};
				std::rotate(square, std::min_element(square, square + 4,
					[&gap](const Tuple3f& a, const Tuple3f& b) { return a.DistanceSquared(gap) < b.DistanceSquared(gap); }), square + 4);
				AddQuad(cliff, out, square[0], square[1], square[2], square[3]);
			}
		AddQuad(cliff, Tuple3f(0, 1, 0), Tuple3f(0, 2, -2), Tuple3f(1, 2, -2), Tuple3f(1, 2, 2), Tuple3f(0, 2, 2));
		AddQuad(cliff, out, Tuple3f(1, 1, -2), Tuple3f(1, 2, -2), Tuple3f(1, 2, 2), Tuple3f(1, 1, 2));
		AddQuad(cliff, Tuple3f(0, -1, 0), Tuple3f(0, 1, -2), Tuple3f(1, 1, -2), Tuple3f(1, 1, 2), Tuple3f(0, 1, 2));
		return SharedNearestFirst(cliff, gap);
	}

	// A piece pushed into a wall triangle along its face, out through a corner inside the wall where
	// the face goes on flat, is taken out along the wall's normal only when its centre lies in front
	// of the wall: in front of the ledge's face below, which does not touch the wall, it keeps its way.
	TEST(MeshEdgeRating, OnlyAPieceInFrontOfAFlatSurfaceIsTurnedOntoItsNormalThroughACornerInsideIt)
	{
		StaticTriangleMesh mesh;
		mesh.SetMesh(LedgeUnderAWall());
		mesh.Initialize();
		// The wall's triangle whose lowest corner is (0, 3, 0), inside the wall.
		const Tuple3f inner(0, 3, 0);
		const TriangleCollider* wall = nullptr;
		for (unsigned i = 0; i < mesh.GetGeometryCount(); ++i)
		{
			const auto& triangle = static_cast<const TriangleCollider&>(*mesh.GetGeometry(i));
			const Tuple3f low = triangle.GetBox().min;
			if (triangle.GetFaceNormal().x > 0.5f && low.y == inner.y && low.z == inner.z && triangle.GetBox().max.z > inner.z)
				wall = &triangle;
		}
		ASSERT_NE(wall, nullptr);
		// Into the wall up along it and a little in: out of it down past that corner.
		const Tuple3f along = Tuple3f(-0.1f, 1, 0.3f).Normalize();
		const struct
		{
			const char* where;
			Tuple3f centre;
			bool turned;
		} cases[] = {
			{"in front of the wall", {0.5f, 2.5f, 0.5f}, true},
			{"in front of the ledge's face", {0.5f, 0.5f, 0.5f}, false},
			{"in front of the ledge", {1.5f, 1.5f, 0.5f}, false},
		};
		for (const auto& c : cases)
		{
			const Tuple3f expected = c.turned ? Tuple3f(-1, 0, 0) : along;
			EXPECT_LT(wall->SurfaceDirection(along, c.centre).Distance(expected), 1e-5) << c.where;
		}
	}
}
