// Bodies on floors of many triangles, as level makers build them (quads of 1 m and 2 m, diagonals
// alternating, fans, long slivers): a floor that does not bend is one face, whatever seams run
// beneath a body. Each floor is judged against the same shots on one static box.
#include "Systems/Physics/ThrownShapes.h"
#include "Utilities/Random.h"
#include "Utilities/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace
{
	using test::PhysicsScene;
	using test::Thrown;

	constexpr float kSeamHalfTurn = 3.14159265f;
	// The floor's extent at y = 0; a shot ends before it reaches the floor's border.
	constexpr float kFloorBack = -10.0f, kFloorFront = 90.0f, kFloorSide = 10.0f;
	constexpr float kShotEndsShortOfBorder = 2.0f;
	constexpr int kShotMostFrames = 90;
	constexpr int kDropsASpeed = 25;

	using MeshFloor = std::function<CollisionMeshFile::Mesh()>;

	// A triangle wound so that its normal faces up.
	void AddFacingUp(CollisionMeshFile::Mesh& mesh, const Tuple3f& a, Tuple3f b, Tuple3f c)
	{
		if (Cross(b - a, a - c).y < 0.0f)
			std::swap(b, c);
		const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
		mesh.vertices.insert(mesh.vertices.end(), {a, b, c});
		mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2});
	}

	// Squares of the given side, each cut along one diagonal or, every other one, the other.
	CollisionMeshFile::Mesh Quads(float side, bool alternating)
	{
		CollisionMeshFile::Mesh mesh;
		int square = 0;
		for (float x = kFloorBack; x < kFloorFront - 1e-3f; x += side)
		{
			for (float z = -kFloorSide; z < kFloorSide - 1e-3f; z += side, ++square)
			{
				const Tuple3f a(x, 0, z), b(x + side, 0, z), c(x + side, 0, z + side), d(x, 0, z + side);
				const bool otherDiagonal = alternating && square % 2 == 1;
				AddFacingUp(mesh, a, b, otherDiagonal ? d : c);
				AddFacingUp(mesh, otherDiagonal ? b : a, c, d);
			}
			square += alternating ? 1 : 0;
		}
		return mesh;
	}

	// Squares of 4 m, each a fan of eight triangles about its middle.
	CollisionMeshFile::Mesh Fans()
	{
		CollisionMeshFile::Mesh mesh;
		for (float x = kFloorBack; x < kFloorFront - 1e-3f; x += 4)
			for (float z = -kFloorSide; z < kFloorSide - 1e-3f; z += 4)
			{
				const Tuple3f ring[8] = {{x, 0, z}, {x + 2, 0, z}, {x + 4, 0, z}, {x + 4, 0, z + 2}, {x + 4, 0, z + 4},
					{x + 2, 0, z + 4}, {x, 0, z + 4}, {x, 0, z + 2}};
				for (int i = 0; i < 8; ++i)
					AddFacingUp(mesh, {x + 2, 0, z + 2}, ring[i], ring[(i + 1) % 8]);
			}
		return mesh;
	}

	// Strips a quarter of a metre wide running the floor's whole length, each cut in two.
	CollisionMeshFile::Mesh Slivers()
	{
		CollisionMeshFile::Mesh mesh;
		for (float z = -kFloorSide; z < kFloorSide - 1e-3f; z += 0.25f)
		{
			const Tuple3f a(kFloorBack, 0, z), b(kFloorFront, 0, z), c(kFloorFront, 0, z + 0.25f), d(kFloorBack, 0, z + 0.25f);
			AddFacingUp(mesh, a, b, c);
			AddFacingUp(mesh, a, c, d);
		}
		return mesh;
	}

	struct SeamFloor
	{
		const char* name;
		MeshFloor mesh;
		friend void PrintTo(const SeamFloor& floor, std::ostream* out) { *out << floor.name; }
	};
	const SeamFloor kSeamFloors[] = {{"QuadsOf1m", [] { return Quads(1, false); }}, {"QuadsOf2m", [] { return Quads(2, false); }},
		{"DiagonalsAlternating", [] { return Quads(1, true); }}, {"Fans", Fans}, {"Slivers", Slivers}};

	// A floor's place: where its point at the world's origin is moved to.
	RigidBody& BuildBoxFloor(PhysicsScene& scene, const Tuple3f& origin)
	{
		test::BodyShape shape;
		shape.isStatic = true;
		shape.scale = Tuple3f(kFloorFront - kFloorBack, 1, 2 * kFloorSide);
		return scene.Add(shape, origin + Tuple3f(0.5f * (kFloorBack + kFloorFront), -0.5f, 0));
	}

	// A scene with the floor, loaded and settled; the floor.
	RigidBody& Prepare(PhysicsScene& scene, const MeshFloor& mesh, const Tuple3f& origin = Tuple3f())
	{
		RigidBody& floor = mesh ? scene.AddMesh(mesh()) : BuildBoxFloor(scene, origin);
		scene.LoadLevel();
		scene.Step(static_cast<int>(Physics::kWarmUpSteps));
		return floor;
	}

	// What is thrown, lying as it rests on a floor.
	const test::Lying kThrownLying[] = {{test::kCrate, false}, {test::kHeldCrate, false}, {test::kKeg, false}, {test::kKeg, true},
		{test::kScrap, false}, {test::kHutPiece, false}, {test::kHousePiece, false}, {test::kBomb, false}};

	float LowestPoint(const RigidBody& body)
	{
		float lowest = kUnboundedDistance;
		for (unsigned i = 0; i < body.collider->GetGeometryCount(); ++i)
			lowest = std::min(lowest, body.collider->GetGeometry(i)->Support(Tuple3f(0, -1, 0)).y);
		return lowest;
	}

	// The worst of a shot: how high its lowest point rose above the floor and how fast it moved up
	// once it had come onto the floor, how deep its lowest point went into the floor, the most
	// steps in a row it was held, and whether its centre went below the floor.
	struct ShotOutcome
	{
		float rise = 0.0f;
		float up = 0.0f;
		float depth = 0.0f;
		int longestHold = 0;
		bool through = false;

		void Take(const ShotOutcome& other)
		{
			rise = std::max(rise, other.rise);
			depth = std::max(depth, other.depth);
			up = std::max(up, other.up);
			longestHold = std::max(longestHold, other.longestHold);
			through = through || other.through;
		}
	};

	// How a shot starts: its speed, how steeply it comes down onto the floor (0: set on it,
	// sliding), and how far into the floor it is set, as a share of its height.
	struct SeamShot
	{
		float speed;
		float degreesDown;
		float sunk = 0.0f;
	};

	// Where a shot starts: over which point of the floor, turned how far about the vertical, aimed
	// how far off the floor's length, tilted how far and spinning how fast. Neither aimed off, tilted
	// nor spinning, the body is set down straight: its lowest face meets the floor level.
	struct ShotStart
	{
		Tuple3f over;
		float yaw = 0.0f;
		float heading = 0.0f;
		float tilt = 0.0f;
		Tuple3f spin;
	};

	// The body thrown from the start, a metre above the floor when it comes down onto it.
	ShotOutcome ThrowFrom(PhysicsScene& scene, const test::Lying& slider, const SeamShot& shot, const ShotStart& start,
		const Tuple3f& origin = Tuple3f())
	{
		const bool landing = shot.degreesDown > 0.0f;
		const Tuple3f at = start.over + Tuple3f(0, 0.5f * slider.Height() * (1 - 2 * shot.sunk) + (landing ? 1.0f : 0.0f), 0);
		const Quaternion turn = QuaternionFromRotationVector(Tuple3f(0, start.yaw, 0)) *
			QuaternionFromRotationVector(Tuple3f(start.tilt, 0, start.tilt)) * slider.TurnedBy(0.0f);
		RigidBody& body = test::AddThrown(scene, slider.thrown, origin + at, turn);
		body.Wake();
		const float down = shot.degreesDown * kSeamHalfTurn / 180.0f;
		const Tuple3f along(std::cos(start.heading) * std::cos(down), -std::sin(down), std::sin(start.heading) * std::cos(down));
		body.velocity = along * shot.speed;
		body.angularVelocity = start.spin;
		const float dt = scene.physics->GetSettings().timeStep;
		ShotOutcome outcome;
		bool onTheFloor = !landing;
		int hold = 0;
		for (int frame = 0; frame < kShotMostFrames; ++frame)
		{
			const Tuple3f from = body.GetPosition() - origin;
			if (from.x > kFloorFront - kShotEndsShortOfBorder || std::fabs(from.z) > kFloorSide - kShotEndsShortOfBorder)
				break;
			const float stepSpeed = static_cast<float>(body.velocity.Length());
			scene.Step();
			const float lowest = LowestPoint(body);
			onTheFloor = onTheFloor || lowest < 0.02f;
			if (onTheFloor)
			{
				outcome.rise = std::max(outcome.rise, lowest);
				outcome.up = std::max(outcome.up, body.velocity.y);
			}
			outcome.through = outcome.through || body.GetPosition().y < 0.0f;
			outcome.depth = std::max(outcome.depth, -lowest);
			hold = test::HeldInStep(stepSpeed, body.GetPosition() - origin - from, dt) ? hold + 1 : 0;
			outcome.longestHold = std::max(outcome.longestHold, hold);
		}
		body.GetOwner().object->Destroy();
		ProcessObjectChanges();
		return outcome;
	}

	// The body turned about the vertical, tilted when it comes down, set anywhere near the floor's
	// back, aimed up to 30 degrees off the floor's length and spinning.
	ShotOutcome ThrowOntoFloor(PhysicsScene& scene, const test::Lying& slider, const SeamShot& shot, tw::RandomSequence& draws,
		const Tuple3f& origin = Tuple3f())
	{
		const bool landing = shot.degreesDown > 0.0f;
		ShotStart start;
		start.yaw = RandomIn(draws, -kSeamHalfTurn, kSeamHalfTurn);
		start.heading = RandomIn(draws, -kSeamHalfTurn / 6, kSeamHalfTurn / 6);
		start.tilt = landing ? RandomIn(draws, -0.5f, 0.5f) : 0.0f;
		start.over = Tuple3f(RandomIn(draws, 0, 2), 0, RandomIn(draws, -2, 2));
		start.spin =
			Tuple3f(landing ? RandomIn(draws, -3, 3) : 0.0f, RandomIn(draws, -3, 3), landing ? RandomIn(draws, -3, 3) : 0.0f);
		return ThrowFrom(scene, slider, shot, start, origin);
	}

	// Each game shape at 2-45 m/s, sliding and coming down at 5-30 degrees, three shots a row.
	constexpr float kSpeeds[] = {2, 5, 8, 12, 20, 30, 45};
	constexpr float kDegreesDown[] = {0, 5, 15, 30};
	constexpr int kShotsARow = 3;

	// Kegs upright and on their side set down straight at 20-45 m/s, coming down at 5-30 degrees,
	// and the scrap at its fastest, on a floor as grippy as a keg (friction 0.6). Each row starts
	// from four points near the floor's back, at the last turned: the point, speed and angle decide
	// where on the seams its face comes down and slides.
	constexpr float kGrippyFriction = 0.6f;
	constexpr int kKegUpright = 2, kKegOnItsSide = 3, kScrapLying = 4;
	constexpr float kStraightSpeeds[] = {20, 30, 45};
	constexpr float kStraightDegreesDown[] = {5, 15, 30};
	const ShotStart kStraightStarts[] = {{.over = {0.3f, 0, 0.21f}, .spin = {}}, {.over = {0.6f, 0, 0.21f}, .spin = {}},
		{.over = {0.2f, 0, 0.77f}, .spin = {}}, {.over = {0.6f, 0, 0.5f}, .yaw = 0.8f, .spin = {}}};

	// Whether set down straight, what is thrown, its speed and how steeply it comes down.
	using TableRow = std::tuple<bool, int, float, float>;

	std::vector<TableRow> StraightRows()
	{
		std::vector<TableRow> rows{{true, kScrapLying, 45.0f, 15.0f}};
		for (const int slider : {kKegUpright, kKegOnItsSide})
			for (const float speed : kStraightSpeeds)
				for (const float degrees : kStraightDegreesDown)
					rows.emplace_back(true, slider, speed, degrees);
		return rows;
	}

	std::map<TableRow, ShotOutcome> ThrowTable(const MeshFloor& mesh)
	{
		PhysicsScene scene;
		RigidBody& floor = Prepare(scene, mesh);
		std::map<TableRow, ShotOutcome> table;
		for (int slider = 0; slider < static_cast<int>(std::size(kThrownLying)); ++slider)
			for (const float speed : kSpeeds)
				for (const float degrees : kDegreesDown)
				{
					tw::RandomSequence draws(static_cast<unsigned>(1000 * slider + 10 * speed + degrees));
					ShotOutcome& worst = table[{false, slider, speed, degrees}];
					for (int shot = 0; shot < kShotsARow; ++shot)
						worst.Take(ThrowOntoFloor(scene, kThrownLying[slider], {speed, degrees}, draws));
				}
		floor.GetOwner().object->GetComponent<PhysicsMaterial>()->friction = kGrippyFriction;
		for (const TableRow& row : StraightRows())
		{
			const auto& [straight, slider, speed, degrees] = row;
			for (const ShotStart& start : kStraightStarts)
				table[row].Take(ThrowFrom(scene, kThrownLying[slider], {speed, degrees}, start));
		}
		return table;
	}

	// The box floor's rows, thrown once, hold every floor.
	TEST(MeshSeams, EveryGameShapeSlidesAndLandsOnEachFloorAsOnOneBox)
	{
		const std::map<TableRow, ShotOutcome> box = ThrowTable(MeshFloor());
		for (const SeamFloor& floor : kSeamFloors)
			for (const auto& [row, mesh] : ThrowTable(floor.mesh))
			{
				const auto& [straight, slider, speed, degrees] = row;
				const ShotOutcome& onBox = box.at(row);
				const std::string name = std::string(floor.name) + ", " + kThrownLying[slider].Name() +
					(straight ? " set down straight" : "") + " at " + std::to_string(static_cast<int>(speed)) + " m/s, " +
					std::to_string(static_cast<int>(degrees)) + " degrees down";
				EXPECT_LE(mesh.rise, onBox.rise + 0.05f) << name << ": thrown into the air";
				EXPECT_LE(mesh.up, onBox.up + 0.5f) << name << ": thrown upwards";
				EXPECT_LE(mesh.longestHold, onBox.longestHold) << name << ": steps held";
				EXPECT_FALSE(mesh.through) << name << ": through the floor";
			}
	}

	// A floor of 1 m quads with a copy of each corner per triangle, one copy in two moved apart:
	// one float step down, which far from the origin is wider than 1e-4 m, or 2e-6 m up across a
	// multiple of 1e-4 m or of 1e-4 m and a half.
	struct SplitCorners
	{
		const char* name;
		double origin;
		double (*moved)(float);
	};
	double OneFloatStep(float coordinate)
	{
		return std::nextafter(coordinate, -kUnboundedDistance);
	}
	double TwoMicronsOn(float coordinate)
	{
		return coordinate + 2e-6;
	}
	const SplitCorners kSplitCorners[] = {{"a float step at 0 m", 0, OneFloatStep}, {"a float step at 600 m", 600, OneFloatStep},
		{"a float step at 1,100 m", 1100, OneFloatStep}, {"a float step at 2,000 m", 2000, OneFloatStep},
		{"a float step at 5,000 m", 5000, OneFloatStep}, {"2e-6 m across a whole 1e-4 m", -1e-6, TwoMicronsOn},
		{"2e-6 m across a half 1e-4 m", 0.5e-4 - 1e-6, TwoMicronsOn}};

	CollisionMeshFile::Mesh SplitCornerQuads(const SplitCorners& split)
	{
		CollisionMeshFile::Mesh mesh = Quads(1, false);
		for (std::size_t i = 0; i < mesh.vertices.size(); ++i)
		{
			Tuple3f& v = mesh.vertices[i];
			v.x = static_cast<float>(v.x + split.origin);
			v.z = static_cast<float>(v.z + split.origin);
			if (i % 2 == 1)
				v = Tuple3f(static_cast<float>(split.moved(v.x)), v.y, static_cast<float>(split.moved(v.z)));
		}
		return mesh;
	}

	// Edges along the floor's border have no triangle beyond them.
	int InteriorEdgesNotFlat(const StaticTriangleMesh& floor, float origin)
	{
		const auto onBorder = [origin](const Tuple3f& corner) {
			const float x = corner.x - origin, z = corner.z - origin;
			return std::array{std::fabs(x - kFloorBack) < 0.01f, std::fabs(x - kFloorFront) < 0.01f,
				std::fabs(z + kFloorSide) < 0.01f, std::fabs(z - kFloorSide) < 0.01f};
		};
		int notFlat = 0;
		for (unsigned t = 0; t < floor.GetGeometryCount(); ++t)
		{
			const auto& triangle = static_cast<const TriangleCollider&>(*floor.GetGeometry(t));
			for (int edge = 0; edge < 3; ++edge)
			{
				const auto from = onBorder(triangle.Corner(edge)), to = onBorder(triangle.Corner((edge + 1) % 3));
				bool alongBorder = false;
				for (std::size_t side = 0; side < from.size(); ++side)
					alongBorder = alongBorder || (from[side] && to[side]);
				notFlat += !alongBorder && !triangle.IsFlatSeam(3, edge) ? 1 : 0;
			}
		}
		return notFlat;
	}

	// Each game shape, a plank and a pole, thrown a few times sliding or coming down.
	const std::vector<test::Lying> kSplitCornerThrown = [] {
		std::vector<test::Lying> thrown(std::begin(kThrownLying), std::end(kThrownLying));
		thrown.push_back({{"plank", "cube", {2, 0.05f, 0.3f}, 10, 0.6f}, false});
		thrown.push_back({{"pole", "cylinder", {0.1f, 2, 0.1f}, 20, 0.6f}, true});
		return thrown;
	}();
	constexpr int kSplitCornerShots = 3;

	std::vector<ShotOutcome> ThrowSplitCornerShapes(const MeshFloor& mesh, const Tuple3f& origin)
	{
		PhysicsScene scene;
		Prepare(scene, mesh, origin);
		std::vector<ShotOutcome> worst(kSplitCornerThrown.size());
		for (std::size_t shape = 0; shape < worst.size(); ++shape)
		{
			tw::RandomSequence draws(static_cast<unsigned>(shape + 1));
			for (int shot = 0; shot < kSplitCornerShots; ++shot)
			{
				const SeamShot thrown{RandomIn(draws, 2, 20), shot == 0 ? 0.0f : RandomIn(draws, 5, 30)};
				worst[shape].Take(ThrowOntoFloor(scene, kSplitCornerThrown[shape], thrown, draws, origin));
			}
		}
		return worst;
	}

	TEST(MeshSeams, CopiesOfACornerARoundingApartAreOneCornerAnywhere)
	{
		for (const SplitCorners& split : kSplitCorners)
		{
			const MeshFloor mesh = [&split] { return SplitCornerQuads(split); };
			StaticTriangleMesh floor;
			floor.SetMesh(mesh());
			floor.Initialize();
			const auto origin = static_cast<float>(split.origin);
			EXPECT_EQ(InteriorEdgesNotFlat(floor, origin), 0) << split.name;
			const Tuple3f place(origin, 0, origin);
			const std::vector<ShotOutcome> onBox = ThrowSplitCornerShapes(MeshFloor(), place);
			const std::vector<ShotOutcome> onMesh = ThrowSplitCornerShapes(mesh, place);
			for (std::size_t shape = 0; shape < onBox.size(); ++shape)
			{
				const std::string name = std::string(split.name) + ", " + kSplitCornerThrown[shape].Name();
				EXPECT_LE(onMesh[shape].depth, onBox[shape].depth + 0.02f) << name << ": into the floor";
				EXPECT_LE(onMesh[shape].up, onBox[shape].up + 0.3f) << name << ": thrown upwards";
			}
		}
	}

	class MeshSeams : public testing::TestWithParam<SeamFloor>
	{
	};

	// Set 0.3 of its height into the floor, as a teleport or an overlapping spawn leaves a body, and
	// thrown along it at 2-20 m/s.
	TEST_P(MeshSeams, ABodySetDeepInTheFloorLeavesItGently)
	{
		PhysicsScene scene;
		Prepare(scene, GetParam().mesh);
		for (const test::Lying& slider : kThrownLying)
		{
			tw::RandomSequence draws(7);
			ShotOutcome worst;
			for (int shot = 0; shot < 10; ++shot)
				worst.Take(ThrowOntoFloor(scene, slider, {RandomIn(draws, 2, 20), 0, 0.3f}, draws));
			EXPECT_LE(worst.up, 1.0f) << slider.Name() << ": leaves the floor upwards";
			EXPECT_LE(worst.rise, 0.15f) << slider.Name() << ": thrown into the air";
		}
	}

	// Turned off the seams' lines, so that its sides cross them.
	constexpr float kRestingYaw = 0.3f;

	// Set down still across a seam or onto a corner where many triangles meet; on the
	// box floor, the same body at the same place.
	int StepsToSleep(const MeshFloor& mesh, const test::Lying& slider, const Tuple3f& where, float yaw)
	{
		PhysicsScene scene;
		Prepare(scene, mesh);
		RigidBody& body = test::AddThrown(scene, slider.thrown, where + Tuple3f(0, 0.5f * slider.Height(), 0), slider.TurnedBy(yaw));
		body.Wake();
		int steps = 0;
		for (; steps < 600 && !body.IsAsleep(); ++steps)
			scene.Step();
		return steps;
	}

	TEST_P(MeshSeams, BodiesRestingAcrossSeamsAndCornersFallAsleepAsOnABox)
	{
		// A seam of the quads' and the fans' squares, and a corner where four squares meet.
		const Tuple3f places[] = {{2.0f, 0, 0.5f}, {2.0f, 0, 2.0f}};
		for (const test::Lying& slider : kThrownLying)
			for (const Tuple3f& place : places)
			{
				const int onBox = StepsToSleep(MeshFloor(), slider, place, kRestingYaw);
				const int onMesh = StepsToSleep(GetParam().mesh, slider, place, kRestingYaw);
				EXPECT_LE(onMesh, onBox + 30) << slider.Name() << " at x " << place.x << ", z " << place.z;
			}
	}

	INSTANTIATE_TEST_SUITE_P(Floors, MeshSeams, testing::ValuesIn(kSeamFloors),
		[](const testing::TestParamInfo<SeamFloor>& info) { return std::string(info.param.name); });

	// A crate dropped at 2-12 m/s, turned and spinning, onto a plate that lies tilted across the
	// diagonal seam of a floor of one quad, its lowest edge on the floor: the plate, crushed between
	// them, goes into the mesh no deeper than a box floor lets such drops push it (0.13 at most) and
	// its centre stays above it.
	TEST(MeshSeams, APlateCrushedAcrossASeamStaysOnTheFloor)
	{
		const Thrown plate{"plate", "cube", {2, 0.1f, 2}, 10, 0.6f};
		PhysicsScene scene;
		CollisionMeshFile::Mesh quad;
		const Tuple3f a(-20, 0, -20), b(20, 0, -20), c(20, 0, 20), d(-20, 0, 20);
		AddFacingUp(quad, a, b, c);
		AddFacingUp(quad, a, c, d);
		Prepare(scene, [&quad] { return quad; });
		for (const float speed : {2.0f, 5.0f, 8.0f, 12.0f})
		{
			tw::RandomSequence draws(static_cast<unsigned>(100 * speed));
			for (int drop = 0; drop < kDropsASpeed; ++drop)
			{
				const Quaternion tilt = QuaternionFromRotationVector(
					Tuple3f(RandomIn(draws, -0.4f, 0.4f), RandomIn(draws, -3, 3), RandomIn(draws, -0.4f, 0.4f)));
				RigidBody& lying = test::AddThrown(scene, plate, Tuple3f(), tilt);
				lying.transform->SetWorldPosition(Tuple3f(0, 0.001f - LowestPoint(lying), 0));
				lying.UpdateDerived();
				const Tuple3f over(RandomIn(draws, -0.8f, 0.8f), 1.6f, RandomIn(draws, -0.8f, 0.8f));
				const Tuple3f turn(RandomIn(draws, -3, 3), RandomIn(draws, -3, 3), RandomIn(draws, -3, 3));
				RigidBody& crate = test::AddThrown(scene, test::kCrate, over, QuaternionFromRotationVector(turn));
				crate.velocity = Tuple3f(0, -speed, 0);
				crate.angularVelocity = Tuple3f(RandomIn(draws, -3, 3), RandomIn(draws, -3, 3), RandomIn(draws, -3, 3));
				lying.Wake();
				crate.Wake();
				float deepest = 0.0f, lowestCentre = kUnboundedDistance;
				for (int frame = 0; frame < kShotMostFrames; ++frame)
				{
					scene.Step();
					deepest = std::min(deepest, LowestPoint(lying));
					lowestCentre = std::min(lowestCentre, lying.GetPosition().y);
				}
				const std::string name = "drop " + std::to_string(drop) + " at " + std::to_string(static_cast<int>(speed)) + " m/s";
				EXPECT_GT(deepest, -0.15f) << name << ": into the floor";
				EXPECT_GT(lowestCentre, 0.0f) << name << ": through the floor";
				for (RigidBody* body : {&lying, &crate})
					body->GetOwner().object->Destroy();
				ProcessObjectChanges();
			}
		}
	}

	// A valley or a hill across the slide: a circle of 20 m radius about the z axis, drawn as strips
	// of 10 degrees each, 60 degrees either side of its middle, as a mesh or as a slab under each.
	struct Curve
	{
		static constexpr float kRadius = 20.0f;
		static constexpr float kStrip = 10.0f * kSeamHalfTurn / 180.0f;
		bool hill;

		Tuple3f Centre() const { return Tuple3f(0, hill ? -kRadius : kRadius, 0); }
		// Out of the surface at the angle, radians from its middle.
		Tuple3f Out(float angle) const { return Tuple3f(hill ? std::sin(angle) : -std::sin(angle), std::cos(angle), 0); }
		Tuple3f At(float angle, float above, float z = 0.0f) const
		{
			return Centre() + Out(angle) * (hill ? kRadius + above : above - kRadius) + Tuple3f(0, 0, z);
		}
		void Build(PhysicsScene& scene, bool ofSlabs) const
		{
			CollisionMeshFile::Mesh mesh;
			for (int i = -6; i < 6; ++i)
			{
				const float from = kStrip * static_cast<float>(i), to = from + kStrip;
				if (!ofSlabs)
				{
					AddFacingUp(mesh, At(from, 0, -kFloorSide), At(to, 0, -kFloorSide), At(to, 0, kFloorSide));
					AddFacingUp(mesh, At(from, 0, -kFloorSide), At(to, 0, kFloorSide), At(from, 0, kFloorSide));
					continue;
				}
				test::BodyShape slab;
				slab.isStatic = true;
				slab.scale = Tuple3f(static_cast<float>((At(to, 0) - At(from, 0)).Length()), 1, 2 * kFloorSide);
				const float middle = from + 0.5f * kStrip;
				slab.rotation = Tuple3f(0, 0, (hill ? -middle : middle) * 180.0f / kSeamHalfTurn);
				scene.Add(slab, (At(from, 0) + At(to, 0)) * 0.5f - Out(middle) * 0.5f);
			}
			if (!ofSlabs)
				scene.AddMesh(std::move(mesh));
			scene.LoadLevel();
			scene.Step(static_cast<int>(Physics::kWarmUpSteps));
		}
		// How far the body's nearest point stands off the circle, and its speed away from it.
		std::pair<float, float> Off(const RigidBody& body) const
		{
			const Tuple3f radial = (body.GetPosition() - Centre()).Normalize();
			const Tuple3f out = hill ? radial : -radial;
			float nearest = kUnboundedDistance;
			for (unsigned i = 0; i < body.collider->GetGeometryCount(); ++i)
				nearest = std::min(nearest, (body.collider->GetGeometry(i)->Support(-out) - Centre()).DotProduct(radial));
			return {hill ? nearest - kRadius : kRadius - nearest, body.velocity.DotProduct(out)};
		}
	};

	// Each game shape slid from 20 degrees up one side across the middle: on a hill from near its
	// top, slowly enough to stay on it. The most each stood off the circle and moved away from it.
	std::map<std::pair<int, float>, std::pair<float, float>> SlideAcross(const Curve& curve, bool ofSlabs)
	{
		PhysicsScene scene;
		curve.Build(scene, ofSlabs);
		const float start = curve.hill ? -0.1f : -0.35f;
		std::map<std::pair<int, float>, std::pair<float, float>> worst;
		for (int slider = 0; slider < static_cast<int>(std::size(kThrownLying)); ++slider)
			for (const float speed : {3.0f, 6.0f, 9.0f})
			{
				const test::Lying& thrown = kThrownLying[slider];
				const Quaternion turn = QuaternionFromRotationVector(Tuple3f(0, 0, curve.hill ? -start : start)) * thrown.TurnedBy(0.0f);
				RigidBody& body = test::AddThrown(scene, thrown.thrown, curve.At(start, 0.5f * thrown.Height()), turn);
				body.Wake();
				const Tuple3f out = curve.Out(start);
				body.velocity = Tuple3f(out.y, -out.x, 0) * speed;
				auto& [mostOff, mostAway] = worst[{slider, speed}];
				for (int frame = 0; frame < 120 && std::fabs(body.GetPosition().x) < 12.0f; ++frame)
				{
					scene.Step();
					const auto [off, away] = curve.Off(body);
					mostOff = std::max(mostOff, off);
					mostAway = std::max(mostAway, away);
				}
				body.GetOwner().object->Destroy();
				ProcessObjectChanges();
			}
		return worst;
	}

	// Neighbouring strips 10 degrees apart: the mesh is followed as the slabs are.
	TEST(MeshSeams, ASlideOverAGentlyCurvedFloorFollowsItWithoutAKick)
	{
		for (const Curve curve : {Curve{false}, Curve{true}})
		{
			const auto onSlabs = SlideAcross(curve, true);
			for (const auto& [row, onMesh] : SlideAcross(curve, false))
			{
				const std::string name = std::string(curve.hill ? "hill, " : "valley, ") + kThrownLying[row.first].Name() + " at " +
					std::to_string(static_cast<int>(row.second)) + " m/s";
				EXPECT_LE(onMesh.first, onSlabs.at(row).first + 0.05f) << name << ": lifted off the surface";
				EXPECT_LE(onMesh.second, onSlabs.at(row).second + 0.5f) << name << ": thrown off the surface";
			}
		}
	}
}
