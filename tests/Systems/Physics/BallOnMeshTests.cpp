// Balls (the bomb, the shells, the golem's head) at the edges of a collision mesh built as level
// makers export one, a quad of 1 m at most per face with a copy of each corner per quad: a ledge, a
// staircase, a step. Each is built once more of static boxes; the ball must do on the mesh what it
// does on the boxes.
#include "Systems/Physics/ThrownShapes.h"
#include "Utilities/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
	using test::PhysicsScene;

	// The faces of a level, as rectangles: a corner, its two sides, and the side the face looks to.
	struct SceneryFace
	{
		Tuple3f corner;
		Tuple3f side;
		Tuple3f otherSide;
		Tuple3f outwards;
	};
	// The same level as boxes: centre and size.
	struct SceneryBlock
	{
		Tuple3f centre;
		Tuple3f size;
	};
	struct Scenery
	{
		std::vector<SceneryFace> faces;
		std::vector<SceneryBlock> blocks;
	};

	// Each face cut into quads of 1 m at most, each quad two triangles over corners of its own.
	CollisionMeshFile::Mesh MeshOfFaces(const std::vector<SceneryFace>& faces)
	{
		CollisionMeshFile::Mesh mesh;
		for (const SceneryFace& face : faces)
		{
			const int across = std::max(1, static_cast<int>(std::ceil(face.side.Length() - 1e-3))),
					  along = std::max(1, static_cast<int>(std::ceil(face.otherSide.Length() - 1e-3)));
			const auto at = [&](int i, int j) {
				return face.corner + face.side * (static_cast<float>(i) / static_cast<float>(across)) +
					face.otherSide * (static_cast<float>(j) / static_cast<float>(along));
			};
			static constexpr std::uint32_t kWound[2][6] = {{0, 1, 2, 0, 2, 3}, {0, 2, 1, 0, 3, 2}};
			const bool turned = Cross(face.side, face.otherSide).DotProduct(face.outwards) > 0.0f;
			for (int i = 0; i < across; ++i)
				for (int j = 0; j < along; ++j)
				{
					const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
					mesh.vertices.insert(mesh.vertices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
					for (const std::uint32_t corner : kWound[turned ? 1 : 0])
						mesh.indices.push_back(first + corner);
				}
		}
		return mesh;
	}

	void BuildScenery(PhysicsScene& scene, const Scenery& level, bool ofBoxes)
	{
		if (ofBoxes)
			for (const SceneryBlock& block : level.blocks)
			{
				test::BodyShape shape;
				shape.isStatic = true;
				shape.scale = block.size;
				scene.Add(shape, block.centre);
			}
		else
			scene.AddMesh(MeshOfFaces(level.faces));
		scene.LoadLevel();
		scene.Step(static_cast<int>(Physics::kWarmUpSteps));
	}

	const Tuple3f kUp(0, 1, 0), kAlongX(1, 0, 0), kAlongZ(0, 0, 1);
	constexpr float kLevelWidth = 4.0f;

	// A floor at y = 0 for x < 0, then a wall down to a ground 3 m below.
	Scenery Ledge()
	{
		const float w = kLevelWidth, drop = 3.0f, length = 6.0f;
		return {{{{-length, 0, -w}, kAlongX * length, kAlongZ * (2 * w), kUp}, {{0, -drop, -w}, kUp * drop, kAlongZ * (2 * w), kAlongX},
					{{0, -drop, -w}, kAlongX * length, kAlongZ * (2 * w), kUp}},
			{{{-0.5f * length, -0.5f * drop, 0}, {length, drop, 2 * w}}, {{0.5f * length, -drop - 0.5f, 0}, {length, 1, 2 * w}}}};
	}

	// Treads going down along x from a landing at y = 0 that ends at x = 0.
	constexpr float kTread = 0.3f, kRiser = 0.2f;
	constexpr int kTreads = 40;
	Scenery Staircase()
	{
		const float w = kLevelWidth;
		Scenery stairs{{{{-2, 0, -w}, kAlongX * 2, kAlongZ * (2 * w), kUp}}, {{{-1, -0.5f * kRiser, 0}, {2, kRiser, 2 * w}}}};
		for (int i = 0; i < kTreads; ++i)
		{
			const float x = kTread * static_cast<float>(i), top = -kRiser * static_cast<float>(i + 1);
			stairs.faces.push_back({{x, top, -w}, kUp * kRiser, kAlongZ * (2 * w), kAlongX});
			stairs.faces.push_back({{x, top, -w}, kAlongX * kTread, kAlongZ * (2 * w), kUp});
			stairs.blocks.push_back({{x + 0.5f * kTread, top - 0.5f * kRiser, 0}, {kTread, kRiser, 2 * w}});
		}
		return stairs;
	}

	// A floor at y = 0 for x < 0 and one the given height up beyond it.
	Scenery Step(float height)
	{
		const float w = kLevelWidth, length = 6.0f;
		return {{{{-length, 0, -w}, kAlongX * length, kAlongZ * (2 * w), kUp}, {{0, 0, -w}, kUp * height, kAlongZ * (2 * w), -kAlongX},
					{{0, height, -w}, kAlongX * length, kAlongZ * (2 * w), kUp}},
			{{{-0.5f * length, -0.5f, 0}, {length, 1, 2 * w}}, {{0.5f * length, height - 0.5f, 0}, {length, 1, 2 * w}}}};
	}

	// A ball of the bomb's make, rolling along x at the speed.
	RigidBody& AddBall(PhysicsScene& scene, float diameter, const Tuple3f& at, float speed = 0.0f)
	{
		test::Thrown ball = test::kBomb;
		ball.size = Tuple3f(diameter, diameter, diameter);
		RigidBody& body = test::AddThrown(scene, ball, at, Quaternion());
		body.Wake();
		body.velocity = kAlongX * speed;
		body.angularVelocity = Tuple3f(0, 0, -2 * speed / diameter);
		return body;
	}

	struct BallRow
	{
		float diameter;
		float pastTheEdge;
	};

	// Set still with its centre past the ledge's edge by a share of its radius, resting on the edge.
	bool FallsOffTheLedge(const BallRow& row, bool ofBoxes)
	{
		PhysicsScene scene;
		BuildScenery(scene, Ledge(), ofBoxes);
		const float radius = 0.5f * row.diameter, x = row.pastTheEdge * radius;
		RigidBody& ball = AddBall(scene, row.diameter, {x, std::sqrt(radius * radius - x * x) - 0.002f, 0});
		for (int step = 0; step < 300 && ball.GetPosition().y > -radius; ++step)
			scene.Step();
		return ball.GetPosition().y <= -radius;
	}

	TEST(BallOnMesh, FallsOffAMeshLedgeWhereverItFallsOffABoxLedge)
	{
		for (const float diameter : {0.2f, 0.4f, 1.0f})
			for (const float past : {0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f})
			{
				const BallRow row{diameter, past};
				if (FallsOffTheLedge(row, true))
				{
					EXPECT_TRUE(FallsOffTheLedge(row, false)) << diameter << " m ball, " << past << " of its radius past the edge";
				}
			}
	}

	// Nudged off the landing; how many treads it goes down before it stops or reaches the last.
	float TreadsRolled(float diameter, float speed, bool ofBoxes)
	{
		PhysicsScene scene;
		BuildScenery(scene, Staircase(), ofBoxes);
		const float radius = 0.5f * diameter;
		RigidBody& ball = AddBall(scene, diameter, {-radius, radius, 0}, speed);
		for (int step = 0; step < 900 && !ball.IsAsleep(); ++step)
			scene.Step();
		return std::min(ball.GetPosition().x / kTread, static_cast<float>(kTreads));
	}

	TEST(BallOnMesh, RollsDownAMeshStaircaseAsFarAsDownOneOfBoxes)
	{
		for (const float diameter : {0.2f, 0.4f})
			for (const float speed : {0.2f, 1.0f})
			{
				const float onBoxes = TreadsRolled(diameter, speed, true);
				EXPECT_GE(TreadsRolled(diameter, speed, false), 0.75f * onBoxes)
					<< diameter << " m ball at " << speed << " m/s; boxes: " << onBoxes << " treads";
			}
	}

	// Rolled at the step from 2 m short of it.
	bool ClimbsTheStep(float height, float speed, bool ofBoxes)
	{
		PhysicsScene scene;
		BuildScenery(scene, Step(height), ofBoxes);
		const float radius = 0.2f;
		RigidBody& ball = AddBall(scene, 2 * radius, {-2, radius, 0}, speed);
		for (int step = 0; step < 240 && ball.GetPosition().x < 1.0f; ++step)
			scene.Step();
		return ball.GetPosition().x >= 1.0f;
	}

	TEST(BallOnMesh, ClimbsAMeshStepWhereverItClimbsOneOfBoxes)
	{
		for (const float height : {0.05f, 0.1f, 0.15f})
			for (const float speed : {2.0f, 4.0f, 8.0f})
				if (ClimbsTheStep(height, speed, true))
				{
					EXPECT_TRUE(ClimbsTheStep(height, speed, false)) << "a " << height << " m step at " << speed << " m/s";
				}
	}
}
