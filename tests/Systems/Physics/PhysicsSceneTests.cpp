#include "Systems/Physics/PhysicsScene.h"

#include <gmock/gmock.h>

namespace
{
	// A test that adds more bodies than the pool holds fails naming the limit, and does not crash.
	TEST(PhysicsScene, ABodyPastThePoolsLimitFailsNamingTheLimit)
	{
		test::PhysicsScene scene;
		const int limit = scene.physics->GetSettings().maxBodies;
		for (int added = 0; added < limit; ++added)
			ASSERT_NO_THROW(scene.AddBox(Tuple3f(0.0f, static_cast<float>(2 * added), 0.0f))) << "body " << added;
		EXPECT_THAT([&] { scene.AddBox(Tuple3f(5.0f, 0.0f, 0.0f)); },
			::testing::ThrowsMessage<std::length_error>("body pool full: " + std::to_string(limit) + " bodies"));
	}
}
