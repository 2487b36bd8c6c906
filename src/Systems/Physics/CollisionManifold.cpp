/*
 * Keeps one body pair's contact points, taken from a shared pool: the pair key is the same in
 * either order, a new contact near a held one merges into it, and a run of contacts can be
 * reordered to follow a list of points.
 */
#include "Systems/Physics/CollisionManifold.h"

#include "Components/Physics/PhysicsMaterial.h"
#include "Systems/Physics/RigidBody.h"

#include <functional>

CollisionPair MakeCollisionPair(const RigidBody* a, const RigidBody* b)
{
	// The larger pointer by std::less comes first, so (a, b) and (b, a) make one key.
	if (std::less<const RigidBody*>()(a, b))
		return {b, a};
	return {a, b};
}

CollisionManifold::CollisionManifold(RigidBody* first, RigidBody* second, tw::ContiguousList<ContactPoint>& contactPool)
	: body0(first),
	  body1(second),
	  restitutionFactor(CombineRestitution(first->ownerId, second->ownerId)),
	  friction(CombineFriction(first->ownerId, second->ownerId)),
	  contactPool(&contactPool)
{
}

void CollisionManifold::AddContact(const ContactPoint& contact)
{
	for (ContactPoint* held = contacts.first; held != nullptr; held = held->next)
	{
		if ((held->point - contact.point).LengthSquared() >= kMergeDistanceSquared)
			continue;
		// The merged point keeps only the deeper of the two contacts.
		if (contact.depth > held->depth)
		{
			held->point = contact.point;
			held->normal = contact.normal;
			held->depth = contact.depth;
		}
		return;
	}
	if (contactPool == nullptr)
		return;
	// Dropped when the pool gives no place.
	ContactPoint* stored = contactPool->Insert(contact);
	if (stored != nullptr)
		contacts.Append(*stored);
}

void CollisionManifold::OrderAlong(const ContactPoint* after, const Tuple3f* points, int count)
{
	const auto start = [this, after] { return after != nullptr ? after->next : contacts.first; };
	unsigned unmoved = 0;
	for (const ContactPoint* contact = start(); contact != nullptr; contact = contact->next)
		++unmoved;
	// A few points: each found in turn is moved to the end, then those at none follow them.
	const auto moveToEnd = [this, &unmoved](ContactPoint& contact) {
		contacts.Remove(contact);
		contacts.Append(contact);
		--unmoved;
	};
	for (int i = 0; i < count; ++i)
	{
		// Moved contacts go past the unmoved ones, which stay right after `after`; matching is by
		// exact equality.
		ContactPoint* contact = start();
		unsigned passed = 0;
		while (passed < unmoved && contact->point != points[i])
			contact = contact->next, ++passed;
		if (passed < unmoved)
			moveToEnd(*contact);
	}
	while (unmoved > 0)
		moveToEnd(*start());
}

void CollisionManifold::ClearContacts()
{
	for (ContactPoint* contact = contacts.first; contact != nullptr;)
	{
		// Read before Erase hands the contact back to the pool.
		ContactPoint* following = contact->next;
		contactPool->Erase(contact);
		contact = following;
	}
	contacts.Clear();
}
