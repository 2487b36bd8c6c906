/*
 * Tests an AABBTree through a small subclass whose leaves each carry a pointer to their own box,
 * both as the tree's box and as the user data, with a ray callback that reports that box's exact
 * entry distance. Trees are filled either by collecting leaves for a later Build or by inserting
 * into an existing tree, then changed by removal, Clear, or editing boxes and calling Refit.
 * CheckSubtree and CheckTree walk the nodes to verify parent links, depths, box containment and
 * leaf counts. Box queries and ray casts are compared against brute-force loops over the live
 * boxes.
 */
#include "Utilities/AABBTree.h"

#include "Utilities/TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

namespace
{
	using TreeLeaf = AABBTree::LeafNode;
	using TreeHit = std::pair<float, AABBTree::UserData>;
	// Large enough to overlap every box built from the random worlds and offsets used below, so a
	// query with it returns every leaf.
	const AABB kEverything{{-1000, -1000, -1000}, {1000, 1000, 1000}};

	// A tree that keeps the boxes its leaves refer to; each leaf's data is its own box, whose
	// entry is the exact hit.
	struct Tree : AABBTree
	{
		// With collect set, each Add only gathers the leaf; nothing joins the tree until Build.
		explicit Tree(bool collect = false) { SetCollectFlag(collect); }
		TreeLeaf* Add(const AABB& box)
		{
			// The tree keeps this pointer, so editing the stored box and calling Refit moves the
			// leaf, as the refit tests rely on.
			AABB* own = &boxes.emplace_back(box);
			// The callback ignores the fourth argument and returns the box's RayEntry, which is
			// negative on a miss.
			return Insert(own, own, [](UserData data, const Tuple3f* origin, const Tuple3f* direction, float) {
				return static_cast<const AABB*>(data)->RayEntry(*origin, *direction);
			});
		}
		std::vector<const AABB*> Query(const AABB& region) const
		{
			std::vector<TreeLeaf*> found;
			QueryBox(region, found);
			// Sorted by address, so results compare equal whatever order the traversal visits
			// leaves in.
			return DataOf(found);
		}
		// The distance and data a ray cast reports, its data starting as `data`.
		TreeHit Cast(const Tuple3f& origin, const Tuple3f& direction, AABBTree::UserData data = nullptr) const
		{
			// RayCast writes the hit's data through its reference; on a miss it returns -1 and
			// leaves `data` as passed.
			const float distance = RayCast(origin, direction, data);
			return {distance, data};
		}
		static std::vector<const AABB*> DataOf(const std::vector<TreeLeaf*>& leaves)
		{
			std::vector<const AABB*> data;
			for (const TreeLeaf* leaf : leaves)
				data.push_back(static_cast<const AABB*>(leaf->data));
			// The brute-force checker builds its expected list in this order and binary-searches
			// it, so both depend on this sort.
			std::sort(data.begin(), data.end());
			return data;
		}
		// A deque keeps earlier elements in place as new ones are added, so pointers already given
		// to leaves stay valid. Boxes of removed leaves stay here too.
		std::deque<AABB> boxes;
	};

	// A cube of half-size `half` centred at (x, y, z); TreeBoxAt(6) spans x 5.5 to 6.5, so a ray
	// from the origin along +x enters it at 5.5.
	AABB TreeBoxAt(float x, float y = 0, float z = 0, float half = 0.5f)
	{
		return {{x - half, y - half, z - half}, {x + half, y + half, z + half}};
	}

	AABB RandomBox(float worldSize, float maxSize)
	{
		// Corners lie in [0, worldSize] and sides in [0.1, maxSize], so a box can reach worldSize
		// + maxSize.
		const Tuple3f corner(RandomIn(0, worldSize), RandomIn(0, worldSize), RandomIn(0, worldSize));
		return {corner, corner + Tuple3f(RandomIn(0.1f, maxSize), RandomIn(0.1f, maxSize), RandomIn(0.1f, maxSize))};
	}

	// Checks links, depths (unless depth is -1) and box containment, and that every childless
	// node really is a leaf; returns the number of leaves below node and raises deepest.
	int CheckSubtree(const AABBTree::Node* node, int depth, int& deepest)
	{
		if (node == nullptr)
			return 0;
		// Depth -1 skips this check, for trees changed since their last Build, whose depth numbers
		// are stale.
		EXPECT_TRUE(depth < 0 || node->depth == depth) << node->depth << " numbered at depth " << depth;
		for (const AABBTree::Node* child : {node->left, node->right})
		{
			if (child == nullptr)
				continue;
			// A union equal to the parent's box means the child lies wholly inside it.
			EXPECT_TRUE(child->parent == node && AABB::Union(*node->box, *child->box) == *node->box) << "a child's box sticks out of its parent";
		}
		if (!node->IsLeaf())
			return CheckSubtree(node->left, depth < 0 ? -1 : depth + 1, deepest) + CheckSubtree(node->right, depth < 0 ? -1 : depth + 1, deepest);
		// A childless node that is not a TreeLeaf would be an internal node left behind by a
		// removal.
		EXPECT_NE(dynamic_cast<const TreeLeaf*>(node), nullptr) << "an internal node was left without children";
		deepest = std::max(deepest, node->depth);
		return 1;
	}

	// Checks the whole tree as CheckSubtree does and that it holds `leaves` leaves; returns the
	// depth of its deepest leaf.
	int CheckTree(const AABBTree& tree, std::size_t leaves, bool depthsNumbered = true)
	{
		int deepest = 0;
		// Build is expected to number the root 0, so the deepest leaf depth returned here can be
		// compared with DepthCounter.
		EXPECT_EQ(CheckSubtree(tree.Root(), depthsNumbered ? 0 : -1, deepest), static_cast<int>(leaves));
		return deepest;
	}
}

// Copies of one box have centres that never separate, and boxes nested like onion skins are
// cheapest to split one at a time; both used to build as deep as they are many.
TEST(AABBTree, BuildLinksParentsNumbersDepthsAndStaysShallow)
{
	// Each row names a layout, its random seed, how many boxes it adds, how box i is made, the
	// depth the build must stay within, and whether the two halves of the root must split two
	// far-apart clusters.
	const struct
	{
		const char* layout;
		int seed;
		int leaves;
		AABB (*box)(int i);
		int maxDepth;
		bool twoClusters;
	} rows[] = {
		{"random", 3, 500, [](int) { return RandomBox(100, 5); }, 39, false},
		{"300 copies", 0, 300, [](int) { return TreeBoxAt(1, 2, 3); }, 9, false},
		{"two clusters", 0, 7, [](int i) { constexpr float x[] = {100, 1, 101, 0, 2, 102, 103}; return TreeBoxAt(x[i], x[i] * 0.01f); }, 3, true},
		{"20000 copies", 0, 20000, [](int) { return TreeBoxAt(1, 2, 3); }, 15, false},
		{"nested", 0, 2000, [](int i) { return TreeBoxAt(i * 1e-3f, 0, 0, std::pow(1.03f, static_cast<float>(i))); }, 64, false},
		{"copies among random", 8, 4000, [](int i) { return i % 2 == 0 ? TreeBoxAt(50, 50, 50) : RandomBox(100, 5); }, 40, false},
	};
	for (const auto& row : rows)
	{
		SCOPED_TRACE(row.layout);
		tw::SeedRand(row.seed);
		Tree tree(true);
		for (int i = 0; i < row.leaves; ++i)
			tree.Add(row.box(i));
		// Collected leaves stay out of the tree, so there is no root until Build.
		EXPECT_EQ(tree.Root(), nullptr) << "collected leaves wait for the build";
		tree.Build();
		// Build ends collecting and leaves the root without a parent.
		EXPECT_TRUE(!tree.IsCollecting() && tree.Root()->parent == nullptr);
		EXPECT_EQ(tree.DepthCounter(), CheckTree(tree, tree.boxes.size()));
		EXPECT_LE(tree.DepthCounter(), row.maxDepth);
		EXPECT_EQ(tree.Query(kEverything).size(), tree.boxes.size());
		const Tuple3f first = tree.boxes.front().Centre();
		// A box of half-size 0.1 around the first box's centre, whose query count must match a
		// brute-force overlap count.
		const AABB spot = TreeBoxAt(first.x, first.y, first.z, 0.1f);
		EXPECT_EQ(tree.Query(spot).size(), static_cast<std::size_t>(std::count_if(tree.boxes.begin(), tree.boxes.end(), [&](const AABB& box) { return box.Overlaps(spot); })));
		// The two-clusters row puts x near 0 to 2 and 100 to 103; each root child must cover only
		// one group.
		for (const AABBTree::Node* side : {tree.Root()->left, tree.Root()->right})
			EXPECT_TRUE(!row.twoClusters || side->box->max.x < 10 || side->box->min.x > 90) << "a subtree spans both clusters";
	}
}

TEST(AABBTree, InsertAfterBuildJoinsAtTheTopAndClearEmptiesEverything)
{
	Tree tree(true);
	for (int i = 0; i < 4; ++i)
		tree.Add(TreeBoxAt(static_cast<float>(i * 3)));
	tree.Build();
	AABBTree::Node* const oldRoot = tree.Root();
	const int depthCounter = tree.DepthCounter();
	// Build ended collecting, so this goes in directly: a new root takes the old root on its left
	// and the new leaf on its right.
	TreeLeaf* added = tree.Add(TreeBoxAt(-20));
	EXPECT_TRUE(tree.Root()->left == oldRoot && tree.Root()->right == added && oldRoot->parent == tree.Root() && added->parent == tree.Root());
	EXPECT_TRUE(oldRoot->depth == 0 && tree.DepthCounter() == depthCounter + 1) << "depths stay until the next build";
	EXPECT_EQ(*tree.Root()->box, AABB::Union(*oldRoot->box, TreeBoxAt(-20)));

	// Clear must drop this collected leaf and end collecting, so the following Build has nothing
	// to build.
	tree.SetCollectFlag(true);
	tree.Add(TreeBoxAt(9));
	tree.Clear();
	EXPECT_TRUE(tree.Root() == nullptr && tree.DepthCounter() == 0 && !tree.IsCollecting());
	tree.Build();
	EXPECT_EQ(tree.Root(), nullptr) << "the collected leaf went with the clear";
}

TEST(AABBTree, RemoveNodePrunesEmptyAncestorsAndQueryPointFindsTheRest)
{
	Tree tree(true);
	std::vector<TreeLeaf*> leaves;
	for (float x : {0, 2, 4, 6, 8, 10})
		leaves.push_back(tree.Add(TreeBoxAt(x)));
	tree.Build();
	for (size_t removed = 0; removed < leaves.size(); ++removed)
	{
		tree.RemoveNode(leaves[removed]);
		// Leaves are removed in order, so the live ones are those after index `removed`.
		const std::vector<TreeLeaf*> kept(leaves.begin() + static_cast<std::ptrdiff_t>(removed) + 1, leaves.end());
		EXPECT_EQ(tree.Query(kEverything), Tree::DataOf(kept));
		// QueryPoint must match both data and position: other data (&tree) fails, and a point 1 up
		// lies outside the half-size 0.5 box.
		for (TreeLeaf* leaf : kept)
			EXPECT_TRUE(tree.QueryPoint(leaf->data, leaf->box->Centre()) == leaf && !tree.QueryPoint(&tree, leaf->box->Centre()) &&
				!tree.QueryPoint(leaf->data, leaf->box->Centre() + Tuple3f(0, 1, 0))) << "the point and the data must both match";
		// Removals do not renumber depths, so only links, containment and counts are checked.
		CheckTree(tree, kept.size(), false);
	}
	EXPECT_EQ(tree.Root(), nullptr);
	EXPECT_EQ(tree.Cast(Tuple3f(-5, 0, 0), Tuple3f(1, 0, 0)).first, -1.0f);
}

// A build takes the leaves the tree already holds and those collected since, less any removed.
TEST(AABBTree, BuildKeepsTheLeavesHeldAndCollectedButNotTheRemoved)
{
	Tree collected(true);
	TreeLeaf* first = collected.Add(TreeBoxAt(0));
	// A leaf removed while still collected must not show up after the build.
	collected.RemoveNode(collected.Add(TreeBoxAt(5)));
	TreeLeaf* last = collected.Add(TreeBoxAt(10));
	collected.Build();
	EXPECT_EQ(collected.Query(kEverything), Tree::DataOf({first, last}));

	Tree filled;
	TreeLeaf* held = filled.Add(TreeBoxAt(0));
	filled.Add(TreeBoxAt(4));
	// Collecting starts with two leaves already in the tree; Build must keep them with the newly
	// collected third.
	filled.SetCollectFlag(true);
	filled.Add(TreeBoxAt(8));
	filled.Build();
	CheckTree(filled, 3);
	EXPECT_EQ(filled.QueryPoint(held->data, Tuple3f(0, 0, 0)), held);
}

TEST(AABBTree, RayCastAsksTheOwnerForTheExactHit)
{
	Tree tree;
	const AABB inFront = TreeBoxAt(3); // its owner says miss
	// The box lies on the ray's path, but its callback reports a miss, so the cast must go on to
	// the box behind.
	tree.Insert(&inFront, nullptr, [](AABBTree::UserData, const Tuple3f*, const Tuple3f*, float) { return -1.0f; });
	TreeLeaf* behind = tree.Add(TreeBoxAt(6));
	EXPECT_EQ(tree.Cast(Tuple3f(0, 0, 0), Tuple3f(1, 0, 0)), TreeHit(5.5f, behind->data));
	// At height 0.6 with a tiny upward slope, the ray passes above both boxes, whose tops are at y
	// = 0.5.
	EXPECT_EQ(tree.Cast(Tuple3f(0, 0.6f, 0), Tuple3f(1, 0.00005f, 0), behind->data), TreeHit(-1.0f, behind->data)) << "a miss leaves the data alone";
}

TEST(AABBTree, RayCastSeesEveryChangeSinceTheLastCast)
{
	Tree tree(true);
	TreeLeaf* far = tree.Add(TreeBoxAt(8));
	tree.Build();
	const Tuple3f origin(0, 0, 0), along(1, 0, 0);
	EXPECT_EQ(tree.Cast(origin, along), TreeHit(7.5f, far->data));
	TreeLeaf* near = tree.Add(TreeBoxAt(4));
	EXPECT_EQ(tree.Cast(origin, along), TreeHit(3.5f, near->data)) << "inserted";
	tree.RemoveNode(near);
	EXPECT_EQ(tree.Cast(origin, along), TreeHit(7.5f, far->data)) << "removed";
	// Overwrites the box the far leaf points to, moving it to span x 1.5 to 2.5.
	tree.boxes.front() = TreeBoxAt(2);
	tree.Refit();
	EXPECT_EQ(tree.Cast(origin, along), TreeHit(1.5f, far->data)) << "refitted";
	// Rising from y = -5 at x = 2, the ray meets the moved box's bottom face at y = -0.5, a
	// distance of 4.5. A tree still bounding the old place near x = 8 would miss it.
	EXPECT_EQ(tree.Cast(Tuple3f(2, -5, 0), Tuple3f(0, 1, 0)), TreeHit(4.5f, far->data)) << "refitted, away from where the box was";
	tree.Clear();
	EXPECT_EQ(tree.Cast(origin, along).first, -1.0f) << "cleared";
}

TEST(AABBTree, RayCastTieReportsTheLeftLeaf)
{
	// Two leaves entered at the same distance: x = 2 face of both.
	Tree tie(true);
	// The two boxes touch along y = 0 and share the x = 2 face, so a ray along y = 0 enters both
	// at distance 2.
	tie.Add(AABB{{2, 0, -1}, {3, 1, 1}});
	tie.Add(AABB{{2, -1, -1}, {3, 0, 1}});
	tie.Build();
	EXPECT_EQ(tie.Cast(Tuple3f(0, 0, 0), Tuple3f(1, 0, 0)), TreeHit(2.0f, static_cast<TreeLeaf*>(tie.Root()->left)->data));
}

namespace
{
	// Box queries and rays against the live boxes one by one: the same boxes, the nearest entry.
	void ExpectTreeMatchesBruteForce(const Tree& tree, const std::vector<const AABB*>& live, float world)
	{
		// 300 random regions up to 30 across must return exactly the live boxes that overlap them.
		for (int query = 0; query < 300; ++query)
		{
			const AABB region = RandomBox(world, 30);
			std::vector<const AABB*> expected;
			std::copy_if(live.begin(), live.end(), std::back_inserter(expected), [&](const AABB* box) { return box->Overlaps(region); });
			ASSERT_EQ(tree.Query(region), expected) << "query " << query;
		}
		int hits = 0;
		for (int ray = 0; ray < 2000; ++ray)
		{
			// Origins range 20 beyond the world on each side, so some rays start outside every
			// box.
			const Tuple3f origin(RandomIn(-20, world + 20), RandomIn(-20, world + 20), RandomIn(-20, world + 20));
			Tuple3f direction(0, 0, 1); // every tenth ray runs parallel to two slabs
			// Short random directions are redrawn before normalizing. When ray is a multiple of
			// ten the left test fails first, so direction stays (0, 0, 1).
			while (ray % 10 != 0 && (direction = Tuple3f(RandomIn(-1, 1), RandomIn(-1, 1), RandomIn(-1, 1))).Length() < 0.1)
				;
			direction = direction.Normalize();
			float nearest = -1.0f;
			for (const AABB* box : live)
				if (const float hit = box->RayEntry(origin, direction); hit >= 0.0f && (nearest < 0.0f || hit < nearest))
					nearest = hit;
			AABBTree::UserData data = nullptr;
			const float distance = tree.RayCast(origin, direction, data);
			// Exact equality holds because the tree's hits come from the same RayEntry through the
			// leaf callback.
			ASSERT_EQ(distance, nearest) << "ray " << ray << " from " << origin << " along " << direction;
			hits += distance >= 0.0f;
			if (distance >= 0.0f)
			{
				// The hit's data must be a live box (live is sorted by DataOf) whose own entry
				// distance is the one reported.
				ASSERT_TRUE(std::binary_search(live.begin(), live.end(), static_cast<const AABB*>(data)) && static_cast<const AABB*>(data)->RayEntry(origin, direction) == distance);
			}
		}
		EXPECT_GT(hits, 500) << "the rays should mostly hit something";
	}
}

TEST(AABBTree, RandomQueriesAndRaysMatchBruteForceBeforeAndAfterARefit)
{
	tw::SeedRand(2024);
	constexpr float kWorld = 200.0f;
	Tree tree(true);
	std::vector<TreeLeaf*> leaves(10000);
	for (TreeLeaf*& leaf : leaves)
		leaf = tree.Add(RandomBox(kWorld, 6));
	tree.Build();
	// Some removals and incremental insertions exercise the tree after the build too.
	for (int i = 0; i < 200; ++i)
	{
		// Swap-with-last removal: the slot takes the last leaf and the last entry is dropped,
		// keeping the list dense.
		TreeLeaf*& removed = leaves[static_cast<size_t>(tw::Rand()) % leaves.size()];
		tree.RemoveNode(removed);
		removed = leaves.back();
		leaves.pop_back();
	}
	// Build has ended collecting, so these join the built tree directly.
	for (int i = 0; i < 100; ++i)
		leaves.push_back(tree.Add(RandomBox(kWorld, 6)));
	const std::vector<const AABB*> live = Tree::DataOf(leaves);

	ExpectTreeMatchesBruteForce(tree, live, kWorld);

	// Every box moved and resized where it stands, then the tree refitted around them.
	for (AABB& box : tree.boxes)
	{
		// Every stored box is moved, including boxes of removed leaves, which no longer affect the
		// tree.
		const Tuple3f corner = box.min + Tuple3f(RandomIn(-20, 20), RandomIn(-20, 20), RandomIn(-20, 20));
		box = {corner, corner + Tuple3f(RandomIn(0.1f, 9), RandomIn(0.1f, 9), RandomIn(0.1f, 9))};
	}
	tree.Refit();
	CheckTree(tree, live.size(), false);
	ExpectTreeMatchesBruteForce(tree, live, kWorld);
}

// Rounds of removals, insertions while collecting and while not, and a rebuild: each rebuild
// holds the live leaves alone, and leaves inserted in place of removed ones are told apart.
TEST(AABBTree, RebuildsAfterRemovalsAndInsertionsHoldExactlyTheLiveLeaves)
{
	tw::SeedRand(77);
	constexpr float kWorld = 100.0f;
	Tree tree(true);
	std::vector<TreeLeaf*> leaves;
	for (int i = 0; i < 1000; ++i)
		leaves.push_back(tree.Add(RandomBox(kWorld, 6)));
	for (int round = 0; round < 4; ++round)
	{
		// From the second round on, this Build follows the previous round's Build with no
		// collecting in between.
		tree.Build();
		for (int i = 0; i < 300; ++i)
		{
			const size_t removed = static_cast<size_t>(tw::Rand()) % leaves.size();
			tree.RemoveNode(leaves[removed]);
			leaves[removed] = leaves.back();
			leaves.pop_back();
		}
		for (int i = 0; i < 200; ++i)
			leaves.push_back(tree.Add(RandomBox(kWorld, 6)));
		tree.SetCollectFlag(true);
		for (int i = 0; i < 150; ++i)
			leaves.push_back(tree.Add(RandomBox(kWorld, 6)));
		// Rebuilds from the leaves inserted directly, those collected since SetCollectFlag, and
		// the survivors of the removals.
		tree.Build();
		SCOPED_TRACE(round);
		CheckTree(tree, leaves.size());
		ExpectTreeMatchesBruteForce(tree, Tree::DataOf(leaves), kWorld);
	}
}
