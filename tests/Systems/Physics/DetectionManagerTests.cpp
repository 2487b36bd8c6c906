#include "Systems/Physics/PhysicsScene.h"
#include "Systems/Physics/ShapeCast.h"

#include <gtest/gtest.h>

namespace
{
	using test::PhysicsScene;

	TEST(DetectionManager, CollidersWaitUntilFiledAndLeaveWhicheverListHoldsThem)
	{
		PhysicsScene scene;
		DetectionManager& detection = scene.physics->GetDetection();
		RigidBody& floor = scene.AddFloor();
		RigidBody& box = scene.AddBox(Tuple3f(0, 3, 0));
		RigidBody& early = scene.AddBox(Tuple3f(5, 3, 0));
		detection.AddCollider(nullptr);
		EXPECT_EQ(detection.GetPendingCount(), 3u);
		detection.RemoveCollider(early.collider);
		detection.RemoveCollider(nullptr);
		EXPECT_EQ(detection.GetPendingCount(), 2u) << "a pending collider leaves the waiting list";
		scene.LoadLevel();
		EXPECT_EQ(detection.GetStaticColliders().count, 1u);
		EXPECT_EQ(detection.GetDynamicColliders().count, 1u);
		EXPECT_TRUE(scene.physics->RayCastStatic(Tuple3f(0, 1, 0), Tuple3f(0, -1, 0)));

		detection.RemoveCollider(floor.collider);
		detection.RemoveCollider(box.collider);
		detection.RemoveCollider(box.collider);
		EXPECT_EQ(detection.GetStaticColliders().count, 0u);
		EXPECT_EQ(detection.GetDynamicColliders().count, 0u);
		EXPECT_EQ(detection.GetSweepPrune().GetObjectCount(), 0u);
		EXPECT_FALSE(scene.physics->RayCastStatic(Tuple3f(0, 1, 0), Tuple3f(0, -1, 0))) << "its leaf left the tree";
	}

	TEST(DetectionManager, PairsOfParentAndChildOrOfTwoSleepersAreNotCollided)
	{
		struct Case
		{
			bool parent;
			bool firstAsleep;
			bool secondAsleep;
			bool collided;
		};
		const Case cases[] = {
			{false, false, false, true},
			{true, false, false, false},
			{false, true, true, false},
			{false, true, false, true},
		};
		for (const Case& c : cases)
		{
			PhysicsScene scene("<Physics><Gravity_Magnitude>0</Gravity_Magnitude></Physics>");
			RigidBody& a = scene.AddBox(Tuple3f(0, 0, 0));
			RigidBody& b = scene.AddBox(Tuple3f(0.9f, 0, 0));
			if (c.parent)
				b.collisionParent = &a;
			if (c.firstAsleep)
				a.sleepCounter = -1;
			if (c.secondAsleep)
				b.sleepCounter = -1;
			scene.LoadLevel();
			scene.physics->GetDetection().Update();
			EXPECT_EQ(scene.physics->GetTransgression().FindManifold(a, b) != nullptr, c.collided)
				<< c.parent << c.firstAsleep << c.secondAsleep;
		}
	}

	TEST(DetectionManager, StaticContactsNormalPointFromTheStaticBodyAndLateCollidersJoinTheSameStep)
	{
		PhysicsScene scene;
		RigidBody& floor = scene.AddFloor();
		scene.LoadLevel();
		scene.Step();
		// Added while the contact stage runs, as a "Collision" handler would.
		RigidBody& box = scene.AddBox(Tuple3f(0.0f, 0.45f, 0.0f));
		scene.physics->GetTransgression().Update();
		const CollisionManifold* manifold = scene.physics->GetTransgression().FindManifold(box, floor);
		ASSERT_NE(manifold, nullptr) << "collided in the same step";
		EXPECT_EQ(manifold->body0, &box);
		EXPECT_EQ(manifold->body1, &floor);
		EXPECT_EQ(manifold->contacts.count, 4u);
		EXPECT_NEAR(manifold->contacts.first->normal.y, 1.0f, 1e-5f);
		EXPECT_NEAR(manifold->contacts.first->depth, 0.05f, 1e-4f);
		EXPECT_EQ(PhysicsScene::Log(box).collisions, 0) << "reported in the next step";
		scene.Step();
		EXPECT_EQ(PhysicsScene::Log(box).collisions, 1);
		EXPECT_EQ(scene.physics->GetDetection().GetDynamicColliders().count, 1u);
	}

	TEST(DetectionManager, AFullManifoldPoolRefusesFurtherPairs)
	{
		PhysicsScene scene("<Physics><Max_Manifolds>2</Max_Manifolds></Physics>");
		scene.AddFloor();
		for (float x : {-3.0f, 0.0f, 3.0f})
			scene.AddBox(Tuple3f(x, 0.45f, 0.0f));
		scene.LoadLevel();
		scene.Step(3);
		EXPECT_EQ(scene.physics->GetTransgression().GetAwakeManifolds().size(), 2u);
	}

	// A floor at y = 0 for x < 0 and, for a drop, a second one that much lower beyond it with the
	// riser between: 1 m quads of a collision mesh, or two static boxes.
	void AddStepDown(PhysicsScene& scene, float drop, bool ofBoxes)
	{
		if (ofBoxes)
		{
			test::BodyShape shape;
			shape.isStatic = true;
			shape.scale = Tuple3f(10, 1, 10);
			scene.Add(shape, Tuple3f(-5, -0.5f, 0));
			scene.Add(shape, Tuple3f(5, -0.5f - drop, 0));
			return;
		}
		CollisionMeshFile::Mesh mesh;
		const auto addQuad = [&mesh](const Tuple3f& a, const Tuple3f& b, const Tuple3f& c, const Tuple3f& d) {
			const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
			mesh.vertices.insert(mesh.vertices.end(), {a, b, c, d});
			for (const std::uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
				mesh.indices.push_back(first + corner);
		};
		for (float x = -10; x < 10; ++x)
			for (float z = -5; z < 5; ++z)
			{
				const float y = x < 0 ? 0.0f : -drop;
				addQuad({x, y, z}, {x + 1, y, z}, {x + 1, y, z + 1}, {x, y, z + 1});
			}
		if (drop > 0.0f)
			for (float z = -5; z < 5; ++z)
				addQuad({0, 0, z}, {0, -drop, z}, {0, -drop, z + 1}, {0, 0, z + 1});
		scene.AddMesh(std::move(mesh));
	}

	// The share of its step a crate sunk into the upper floor may take before the floors stop it.
	float CastCrate(float drop, bool ofBoxes, float sunk, float centreX, const Tuple3f& step)
	{
		PhysicsScene scene;
		AddStepDown(scene, drop, ofBoxes);
		RigidBody& crate = scene.AddBox(Tuple3f(centreX, 0.5f - sunk, 0));
		scene.LoadLevel();
		CastStop stop;
		return scene.physics->GetDetection().CastStatic(*crate.collider, crate.orientation, step, &stop);
	}

	// One floor of many pieces is one surface: a crate in it, as deep as contacts leave one or as a
	// spawn sets one, its sides between seams or on them, slides along it past every seam.
	TEST(DetectionManager, ACastAlongTheFloorItStartsInIsNotStoppedAtItsSeams)
	{
		for (const bool ofBoxes : {false, true})
			for (const float sunk : {0.02f, 0.05f, 0.1f, 0.2f, 0.4f})
				for (const float x : {-5.3f, -5.5f})
					for (const Tuple3f& step : {Tuple3f(3, 0, 0), Tuple3f(0, 0, 3), Tuple3f(2.2f, 0, -1.7f)})
						EXPECT_EQ(CastCrate(0, ofBoxes, sunk, x, step), ShapeCast::kFree)
							<< (ofBoxes ? "boxes" : "mesh") << ", " << sunk << " deep at x " << x << ", along " << step.x << ", " << step.z;
	}

	// A lower floor facing the same way is another surface: a crate in the upper one carried down
	// over the lower one is stopped by it, not let through as if it were more of the first.
	TEST(DetectionManager, ACastFromOneFloorIsStoppedByAParallelFloorBelowIt)
	{
		int passed = 0, casts = 0;
		for (const bool ofBoxes : {false, true})
			for (const float drop : {0.2f, 0.4f})
				for (const float sunk : {0.03f, 0.06f, 0.09f, 0.12f})
					for (const Tuple3f& step : {Tuple3f(1.5f, -0.8f, 0), Tuple3f(2, -1, 0.5f), Tuple3f(2.5f, -1, 0), Tuple3f(3, -1.2f, -0.5f),
							 Tuple3f(2, -1.5f, 0), Tuple3f(3, -1.5f, 0)})
					{
						++casts;
						const float share = CastCrate(drop, ofBoxes, sunk, -0.6f, step);
						// Its lowest point where the cast ends it.
						const float lowest = -sunk + share * step.y;
						if (lowest < -drop - 2 * ShapeCast::kSkin)
						{
							++passed;
							ADD_FAILURE() << (ofBoxes ? "boxes" : "mesh") << ", " << drop << " m lower, " << sunk << " deep, step " << step.x
										  << ", " << step.y << ": ends " << -drop - lowest << " into the lower floor";
						}
					}
		EXPECT_EQ(passed, 0) << "of " << casts << " casts";
	}
}
