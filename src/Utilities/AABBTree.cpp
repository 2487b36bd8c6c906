#include "Utilities/AABBTree.h"

#include "Utilities/MathCommon.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace
{
	// Costs start here: anything real is smaller.
	constexpr double kNoSplitCost = 1e12;
	// Enough for a few colliders; trees of many leaves take ever larger blocks.
	constexpr std::size_t kFirstLeafBlock = 64;

	void CollectOverlapping(AABBTree::Node* node, const AABB& query, std::vector<AABBTree::LeafNode*>& out)
	{
		if (node == nullptr || !node->box->Overlaps(query))
			return;
		if (node->IsLeaf())
		{
			out.push_back(static_cast<AABBTree::LeafNode*>(node));
			return;
		}
		CollectOverlapping(node->left, query, out);
		CollectOverlapping(node->right, query, out);
	}

	AABBTree::LeafNode* FindLeaf(AABBTree::Node* node, AABBTree::UserData data, const Tuple3f& point)
	{
		if (node == nullptr || !node->box->Contains(point))
			return nullptr;
		if (node->IsLeaf())
		{
			auto* leaf = static_cast<AABBTree::LeafNode*>(node);
			return leaf->data == data ? leaf : nullptr;
		}
		if (AABBTree::LeafNode* found = FindLeaf(node->left, data, point))
			return found;
		return FindLeaf(node->right, data, point);
	}
}

// Top-down build over a working copy of the leaves' boxes, so the passes over a range touch
// contiguous memory instead of following each leaf's box pointer. Each range is split where
// the surface-area-and-volume cost is least among the borders of a few bins of its centres along
// the axis they spread most on. One pass bins a range and gives both halves their boxes and the
// spread of their centres, so the build takes n log n time.
class AABBTree::Builder
{
public:
	// Takes the internal nodes from a block of one fewer than the leaves.
	Builder(const std::vector<Node*>& leaves, InternalNode* internalBlock) : leaves(leaves), nextInternal(internalBlock)
	{
		items.reserve(leaves.size());
		for (std::uint32_t i = 0; i < leaves.size(); ++i)
		{
			const AABB& box = *leaves[i]->box;
			const float index = std::bit_cast<float>(i + kIndexBias);
			items.push_back(Item{Bounds{FloatLanes{box.min.x, box.min.y, box.min.z, index}, FloatLanes{box.max.x, box.max.y, box.max.z, index}}});
		}
	}

	// The tree over all items, numbered by depth; depthCounter is raised to the deepest depth.
	// Built from an explicit list of ranges, not by recursion, so no input can run the stack out.
	Node* Build(int& depthCounter)
	{
		if (items.empty())
			return nullptr;
		Node* root = nullptr;
		std::vector<Range> ranges{Measure(0, items.size())};
		while (!ranges.empty())
		{
			const Range range = ranges.back();
			ranges.pop_back();
			const bool single = range.last - range.first == 1;
			Node* node = single ? leaves[items[range.first].Leaf()] : nextInternal;
			node->depth = range.depth;
			depthCounter = std::max(depthCounter, range.depth);
			node->parent = range.parent;
			if (range.parent == nullptr)
				root = node;
			else
				(range.isRight ? range.parent->right : range.parent->left) = node;
			if (single)
				continue;
			InternalNode& internal = *nextInternal++;
			internal.ownBox = range.box.ToAABB();
			auto [left, right] = Split(range);
			for (Range* half : {&left, &right})
			{
				half->depth = range.depth + 1;
				half->parent = &internal;
			}
			right.isRight = true;
			// The left child is made next, so the nodes lie in the order a walk visits them.
			ranges.push_back(right);
			ranges.push_back(left);
		}
		return root;
	}

private:
	// A box as two sets of lanes, lows and highs on x, y and z, grown in line: the build unites
	// boxes millions of times. The fourth lanes are no part of the box.
	struct Bounds
	{
		FloatLanes low;
		FloatLanes high;

		void Grow(const Bounds& other)
		{
			low = other.low < low ? other.low : low;
			high = high < other.high ? other.high : high;
		}
		void IncludeCentre(const Bounds& box)
		{
			const FloatLanes centre = (box.low + box.high) * 0.5f;
			low = centre < low ? centre : low;
			high = high < centre ? centre : high;
		}
		float Spread(int axis) const { return high[axis] - low[axis]; }
		// Surface area plus volume: what a ray or a box query pays for entering the box.
		double Cost() const
		{
			const double dx = Spread(0), dy = Spread(1), dz = Spread(2);
			return 2.0 * (dx * dy + dy * dz + dz * dx) + dx * dy * dz;
		}
		AABB ToAABB() const { return {{low[0], low[1], low[2]}, {high[0], high[1], high[2]}}; }
	};
	// Grows into any box or point it takes.
	static constexpr Bounds kNothing{{3.0e38f, 3.0e38f, 3.0e38f, 3.0e38f}, {-3.0e38f, -3.0e38f, -3.0e38f, -3.0e38f}};

	// Small, as the build moves items about on every level: a leaf's box, whose fourth lanes
	// carry the leaf's index into the leaves, raised by kIndexBias.
	struct Item
	{
		Bounds box;

		float Centre(int axis) const { return (box.low[axis] + box.high[axis]) * 0.5f; }
		std::uint32_t Leaf() const { return std::bit_cast<std::uint32_t>(box.low[3]) - kIndexBias; }
	};
	// Lifts the index out of the denormal floats, which the processor computes on very slowly.
	static constexpr std::uint32_t kIndexBias = 0x00800000u;

	// Items [first, last), the union of their boxes and the box of their centres, to become the
	// child of parent.
	struct Range
	{
		size_t first;
		size_t last;
		Bounds box;
		Bounds centres;
		int depth = 0;
		Node* parent = nullptr;
		bool isRight = false;
	};

	// The items of a range whose centres fall into one bin (or lie on one side of a border).
	struct Bin
	{
		size_t count;
		Bounds box;
		Bounds centres;

		void Take(const Bin& other)
		{
			count += other.count;
			box.Grow(other.box);
			centres.Grow(other.centres);
		}
	};
	static constexpr Bin kEmptyBin{0, kNothing, kNothing};

	// Enough for a tree nearly as cheap as trying every split, few enough that a pass stays short.
	static constexpr int kBins = 16;
	// Below this depth the cheapest split is used; beyond it ranges are halved, which bounds the
	// depth (and so every query's recursion) even for boxes nested like onion skins.
	static constexpr int kMaxCostDepth = 48;

	// Where a range's centres fall into `bins` bins along one axis, from `from`, `scale` bins a unit.
	struct Binning
	{
		int axis;
		int bins;
		float from;
		float scale;

		// Not a number falls in the first bin.
		int BinOf(const Item& item) const
		{
			const float place = (item.Centre(axis) - from) * scale;
			return place >= 1.0f ? std::min(static_cast<int>(place), bins - 1) : 0;
		}
	};

	// A single item becomes a leaf, which needs no measure.
	Range Measure(size_t first, size_t last) const
	{
		Range range{first, last, kNothing, kNothing};
		for (size_t i = first; i < last && last - first > 1; ++i)
		{
			range.box.Grow(items[i].box);
			range.centres.IncludeCentre(items[i].box);
		}
		return range;
	}

	// Reorders a range of two or more items about its split into two: by the cheapest bin border,
	// or halved by count where the centres do not separate by 1e-4 on any axis (copies of one
	// box), past the fixed depth, or where no border costs less than 1e12 (nor is a number).
	std::pair<Range, Range> Split(const Range& range)
	{
		int axis = 0;
		for (int other = 1; other < 3; ++other)
			if (range.centres.Spread(other) > range.centres.Spread(axis))
				axis = other;
		const size_t count = range.last - range.first;
		const float spread = range.centres.Spread(axis);
		if (count > 2 && range.depth < kMaxCostDepth && spread >= kAngleEpsilon)
		{
			// A small range needs no more bins than items.
			const int bins = static_cast<int>(std::min<size_t>(kBins, count / 2 + 1));
			const Binning binning{axis, bins, range.centres.low[axis], static_cast<float>(bins) / spread};
			Bin left = kEmptyBin, right = kEmptyBin;
			const int border = FindCheapestBorder(range, binning, left, right);
			if (border > 0)
			{
				const auto split = std::partition(items.begin() + range.first, items.begin() + range.last,
					[binning, border](const Item& item) { return binning.BinOf(item) < border; });
				const auto middle = static_cast<size_t>(split - items.begin());
				return {Range{range.first, middle, left.box, left.centres}, Range{middle, range.last, right.box, right.centres}};
			}
		}
		const size_t half = HalveAlong(range, axis);
		return {Measure(range.first, half), Measure(half, range.last)};
	}

	// The cheapest border between bins costing less than 1e12, with what lies on either side of
	// it, or 0 for none; the first of equal costs wins, and a border with every item on one side
	// is no split.
	int FindCheapestBorder(const Range& range, const Binning& binning, Bin& left, Bin& right) const
	{
		Bin bins[kBins];
		std::fill_n(bins, binning.bins, kEmptyBin);
		// Neighbouring items mostly share a bin: they are gathered apart from the bins, so that
		// consecutive items do not wait on each other's stores.
		Bin run = kEmptyBin;
		int runBin = binning.BinOf(items[range.first]);
		for (size_t i = range.first; i < range.last; ++i)
		{
			const int bin = binning.BinOf(items[i]);
			if (bin != runBin)
			{
				bins[runBin].Take(run);
				run = kEmptyBin;
				runBin = bin;
			}
			++run.count;
			run.box.Grow(items[i].box);
			run.centres.IncludeCentre(items[i].box);
		}
		bins[runBin].Take(run);
		// rightCosts[b]: what the bins from b on cost together.
		double rightCosts[kBins] = {};
		Bin after = kEmptyBin;
		for (int b = binning.bins - 1; b > 0; --b)
		{
			after.Take(bins[b]);
			rightCosts[b] = after.box.Cost() * static_cast<double>(after.count);
		}
		double bestCost = kNoSplitCost;
		int bestBorder = 0;
		Bin before = kEmptyBin;
		for (int border = 1; border < binning.bins; ++border)
		{
			before.Take(bins[border - 1]);
			if (before.count == 0 || before.count == range.last - range.first)
				continue;
			const double cost = before.box.Cost() * static_cast<double>(before.count) + rightCosts[border];
			if (cost < bestCost)
			{
				bestCost = cost;
				bestBorder = border;
			}
		}
		for (int b = 0; b < binning.bins && bestBorder > 0; ++b)
			(b < bestBorder ? left : right).Take(bins[b]);
		return bestBorder;
	}

	// The lower half of the centres along the axis before the split, the upper half after it.
	size_t HalveAlong(const Range& range, int axis)
	{
		const size_t half = range.first + (range.last - range.first) / 2;
		// NaN centres (from a box gone wrong) sort last so the order stays a strict weak one.
		std::nth_element(items.begin() + range.first, items.begin() + half, items.begin() + range.last,
			[axis](const Item& a, const Item& b) {
				const float ca = a.Centre(axis), cb = b.Centre(axis);
				return ca < cb || (!std::isnan(ca) && std::isnan(cb));
			});
		return half;
	}

	const std::vector<Node*>& leaves;
	std::vector<Item> items;
	InternalNode* nextInternal;
};

AABBTree::~AABBTree()
{
	// The leaves' blocks go with this tree's members, before the base deletes what it holds.
	Clear();
}

AABBTree::LeafNode* AABBTree::MakeLeaf()
{
	if (!freeLeaves.empty())
	{
		LeafNode* leaf = freeLeaves.back();
		freeLeaves.pop_back();
		*leaf = LeafNode();
		leaf->inBlock = true;
		return leaf;
	}
	if (leavesLeftInBlock == 0)
	{
		// Each block as large as all before it: a tree of n leaves takes log n allocations.
		leafBlockSize = std::max(kFirstLeafBlock, 2 * leafBlockSize);
		leafBlocks.push_back(std::make_unique<LeafNode[]>(leafBlockSize));
		leavesLeftInBlock = leafBlockSize;
	}
	LeafNode* leaf = &leafBlocks.back()[leafBlockSize - leavesLeftInBlock--];
	leaf->inBlock = true;
	return leaf;
}

void AABBTree::FreeLeaf(LeafNode* leaf)
{
	freeLeaves.push_back(leaf);
}

AABBTree::LeafNode* AABBTree::Insert(const AABB* box, UserData data, RayTest rayTest)
{
	LeafNode* leaf = MakeLeaf();
	leaf->box = box;
	leaf->data = data;
	leaf->rayTest = rayTest;
	Place(leaf);
	packedStale = true;
	return leaf;
}

void AABBTree::Build()
{
	collecting = false;
	packedStale = true;
	// Building over a filled tree would orphan it: its leaves join the build instead.
	AdoptLeavesOfTree();
	if (!pendingNodes.empty())
	{
		Builder builder(pendingNodes, MakeInternalBlock(pendingNodes.size() - 1));
		root = builder.Build(depthCounter);
	}
	pendingNodes.clear();
}

void AABBTree::AdoptLeavesOfTree()
{
	std::vector<Node*> stack;
	if (root != nullptr)
		stack.push_back(root);
	root = nullptr;
	while (!stack.empty())
	{
		Node* node = stack.back();
		stack.pop_back();
		if (node->IsLeaf())
		{
			node->parent = nullptr;
			pendingNodes.push_back(node);
			continue;
		}
		if (node->right != nullptr)
			stack.push_back(node->right);
		if (node->left != nullptr)
			stack.push_back(node->left);
		Release(node);
	}
	FreeBlocks();
}

void AABBTree::Clear()
{
	BoxTree::Clear();
	leafBlocks.clear();
	leafBlockSize = 0;
	leavesLeftInBlock = 0;
	freeLeaves.clear();
	packedStale = true;
}

void AABBTree::Refit()
{
	packedStale = true;
	// Parents before their children, so in reverse every child's box is final before its parent's.
	std::vector<InternalNode*> internals;
	std::vector<Node*> stack;
	if (root != nullptr)
		stack.push_back(root);
	while (!stack.empty())
	{
		Node* node = stack.back();
		stack.pop_back();
		if (node->IsLeaf())
			continue;
		internals.push_back(static_cast<InternalNode*>(node));
		for (Node* child : {node->left, node->right})
			if (child != nullptr)
				stack.push_back(child);
	}
	for (auto internal = internals.rbegin(); internal != internals.rend(); ++internal)
	{
		InternalNode& node = **internal;
		// Removals can leave one child.
		node.ownBox = node.left == nullptr ? *node.right->box
			: node.right == nullptr ? *node.left->box : AABB::Union(*node.left->box, *node.right->box);
	}
}

void AABBTree::RemoveNode(LeafNode* leaf)
{
	packedStale = true;
	if (leaf->parent == nullptr && leaf != root)
	{
		// A leaf still waiting for the build: deleting it alone would leave the build a
		// dangling pointer.
		const auto pending = std::find(pendingNodes.begin(), pendingNodes.end(), leaf);
		if (pending == pendingNodes.end())
			return;
		pendingNodes.erase(pending);
		FreeLeaf(leaf);
		return;
	}
	Node* parent = leaf->parent;
	DetachFromParent(leaf);
	FreeLeaf(leaf);
	// Ancestors left without children go as well.
	while (parent != nullptr && parent->IsLeaf())
	{
		Node* emptied = parent;
		parent = emptied->parent;
		DetachFromParent(emptied);
		Release(emptied);
	}
}

void AABBTree::DetachFromParent(Node* node)
{
	Node* parent = node->parent;
	(parent == nullptr ? root : (parent->left == node ? parent->left : parent->right)) = nullptr;
}

void AABBTree::QueryBox(const AABB& query, std::vector<LeafNode*>& out) const
{
	CollectOverlapping(root, query, out);
}

AABBTree::LeafNode* AABBTree::QueryPoint(UserData data, const Tuple3f& point) const
{
	return FindLeaf(root, data, point);
}

float AABBTree::RayCast(const Tuple3f& origin, const Tuple3f& direction, UserData& hitData, float farthest) const
{
	if (packedStale)
	{
		rayLeaves.clear();
		for (const LeafNode* leaf : packed.Pack(root))
			rayLeaves.push_back({leaf->data, leaf->rayTest});
		packedStale = false;
	}
	std::uint32_t hitLeaf = 0;
	const float hit = packed.RayCast(origin, direction, farthest, rayLeaves.data(),
		[&](const RayLeaf& leaf, float bound) { return leaf.rayTest(leaf.data, &origin, &direction, bound); }, hitLeaf);
	if (hit >= 0.0f)
		hitData = rayLeaves[hitLeaf].data;
	return hit;
}
