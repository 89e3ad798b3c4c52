// Trigger overlaps and body contacts found after each physics step, and their delivery to the
// components of both objects once the step is over.
#include "platform/physics/world.h"

#include "platform/core/time.h"

#include <algorithm>
#include <deque>

namespace Engine::PhysicsDetail {
namespace {

bool IsMoving(const ColliderRecord& rec) {
  return rec.body != nullptr || rec.character != nullptr;
}

// Everything touching one trigger volume, filtered before the narrow phase.
struct TriggerCallback final : btCollisionWorld::ContactResultCallback {
  const ColliderRecord* trigger = nullptr;
  std::vector<ObjectId>* found = nullptr;
  // Whether a body carries the trigger: asked of its hierarchy at most once per trigger and step
  // (-1: not yet), not once for every still collider its box touches.
  mutable int8_t carried = -1;

  void Begin(const ColliderRecord& t, std::vector<ObjectId>& into) {
    trigger = &t;
    found = &into;
    carried = -1;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (other == trigger->object.get()) return false;
    const ColliderRecord* rec = World::RecordOf(other, 0);
    if (!rec) return false;
    if (rec->trigger) return false;
    if (!LayerMask::Collide(LayerOf(*trigger), LayerOf(*rec))) return false;
    // A still trigger only notices things that move, unless a body carries it.
    if (IsMoving(*rec) || IsMoving(*trigger)) return true;
    if (carried < 0) carried = trigger->collider->AttachedRigidbody() ? 1 : 0;
    return carried == 1;
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 0) return 0;
    const bool triggerFirst = w0->getCollisionObject() == trigger->object.get();
    const btCollisionObject* other = triggerFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    const int index = triggerFirst ? index1 : index0;
    const ColliderRecord* rec = World::RecordOf(other, index);
    if (!rec) return 0;
    // Colliders of one hierarchy never trigger each other.
    if (SameHierarchy(trigger->collider->GetGameObject(), rec->collider->GetGameObject())) return 0;
    const ObjectId id = rec->collider->Id();
    if (std::find(found->begin(), found->end(), id) == found->end()) found->push_back(id);
    return 0;
  }
};

}  // namespace

void World::DetectTriggers() {
  TriggerCallback cb;
  for (auto& c : colliders_) {
    ColliderRecord& t = *c;
    if (!t.trigger || !t.inWorld) {
      t.overlaps.clear();
      continue;
    }
    t.overlapsNext.clear();
    cb.Begin(t, t.overlapsNext);
    if (!stale_.empty() && !IsMoving(t)) {
      // A trigger carried by an awake body notices still colliders: it must see them where they
      // are now. One whose body sleeps (a parked car's bumper) moves into nothing; what walks into
      // it is met by its mover's capsule, whose box is always current.
      const Rigidbody* carrier = t.collider->AttachedRigidbody();
      cb.carried = carrier ? 1 : 0;
      if (carrier && carrier->record_ && carrier->record_->body && carrier->record_->body->isActive())
        FlushStale();
    } else if (!stale_.empty()) {
      FlushStale();
    }
    dynamics_->contactTest(t.object.get(), cb);
    for (ObjectId id : t.overlapsNext)
      if (std::find(t.overlaps.begin(), t.overlaps.end(), id) == t.overlaps.end())
        events_.push_back({EventKind::TriggerEnter,
                           Handle<Collider>(t.collider),
                           Handle<Collider>(static_cast<Collider*>(Object::Resolve(id))),
                           {},
                           {},
                           {}});
    for (ObjectId id : t.overlaps)
      if (std::find(t.overlapsNext.begin(), t.overlapsNext.end(), id) == t.overlapsNext.end()) {
        auto* other = static_cast<Collider*>(Object::Resolve(id));
        // One that left the world was told when it left (ColliderLeaving).
        if (other && other->record_)
          events_.push_back(
              {EventKind::TriggerExit, Handle<Collider>(t.collider), Handle<Collider>(other), {}, {}, {}});
      }
    std::swap(t.overlaps, t.overlapsNext);
  }
}

void World::ColliderLeaving(Collider& collider) {
  ColliderRecord* rec = collider.record_;
  if (!rec) return;
  const auto exit = [&](Collider* trigger, Collider* other) {
    events_.push_back(
        {EventKind::TriggerExit, Handle<Collider>(trigger), Handle<Collider>(other), {}, {}, {}});
  };
  // A trigger that goes away: everything inside it leaves.
  for (ObjectId id : rec->overlaps)
    if (auto* other = static_cast<Collider*>(Object::Resolve(id))) exit(&collider, other);
  rec->overlaps.clear();
  // A collider that goes away leaves every trigger it was inside.
  const ObjectId self = collider.Id();
  for (auto& c : colliders_) {
    if (c.get() == rec || !c->trigger) continue;
    auto& inside = c->overlaps;
    const auto it = std::find(inside.begin(), inside.end(), self);
    if (it == inside.end()) continue;
    inside.erase(it);
    exit(c->collider, &collider);
  }
}

static Vec3 VelocityOf(const ColliderRecord& rec, Vec3 point) {
  if (rec.character) return rec.character->Velocity();
  if (rec.body && rec.body->body) {
    const btRigidBody& b = *rec.body->body;
    return ToVec(b.getVelocityInLocalPoint(ToBt(point) - b.getCenterOfMassPosition()));
  }
  return Vec3(0);
}

void World::DetectContacts() {
  touching_.clear();
  const int count = dispatcher_->getNumManifolds();
  for (int i = 0; i < count; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    int best = -1;
    float deepest = 0.01f;
    for (int p = 0; p < points; ++p)
      if (m->getContactPoint(p).getDistance() < deepest) {
        deepest = m->getContactPoint(p).getDistance();
        best = p;
      }
    if (best < 0) continue;
    const btManifoldPoint& cp = m->getContactPoint(best);
    ColliderRecord* a = RecordOf(m->getBody0(), cp.m_index0);
    ColliderRecord* b = RecordOf(m->getBody1(), cp.m_index1);
    if (!a || !b) continue;
    Pair pair;
    pair.a = Key(a->collider->Id());
    pair.b = Key(b->collider->Id());
    // Bullet's normal on B points from B to A.
    pair.point = ToVec(cp.getPositionWorldOnB());
    pair.normal = ToVec(cp.m_normalWorldOnB);
    pair.relativeVelocity = VelocityOf(*a, pair.point) - VelocityOf(*b, pair.point);
    if (pair.b < pair.a) {
      std::swap(pair.a, pair.b);
      pair.normal = -pair.normal;
      pair.relativeVelocity = -pair.relativeVelocity;
    }
    touching_.push_back(pair);
  }
  std::sort(touching_.begin(), touching_.end());
  touching_.erase(std::unique(touching_.begin(), touching_.end(),
                              [](const Pair& x, const Pair& y) { return x.a == y.a && x.b == y.b; }),
                  touching_.end());
  for (const Pair& p : touching_) {
    if (std::binary_search(touchingPrev_.begin(), touchingPrev_.end(), p)) continue;
    const ObjectId ia{static_cast<uint32_t>(p.a >> 32), static_cast<uint32_t>(p.a)};
    const ObjectId ib{static_cast<uint32_t>(p.b >> 32), static_cast<uint32_t>(p.b)};
    events_.push_back({EventKind::CollisionEnter,
                       Handle<Collider>(static_cast<Collider*>(Object::Resolve(ia))),
                       Handle<Collider>(static_cast<Collider*>(Object::Resolve(ib))), p.point, p.normal,
                       p.relativeVelocity});
  }
  std::swap(touching_, touchingPrev_);
}

namespace {

// The objects that hear about a collider: its own node, and its body's node when that differs.
template <class F>
void ForEachReceiver(GameObject& object, std::vector<Component*>& scratch, F&& call) {
  scratch.clear();
  for (size_t i = 0; i < object.ComponentCount(); ++i) scratch.push_back(object.ComponentAt(i));
  for (Component* c : scratch) {
    if (!c->IsActiveAndEnabled()) continue;
    call(*c);
  }
}

// One physics notice as both objects hear it.
enum class Notice : uint8_t { TriggerEnter, TriggerExit, CollisionEnter };
struct Delivery {
  Notice kind;
  Handle<Collider> a, b;
  Vec3 point{0}, normal{0}, relativeVelocity{0};  // contacts: normal from b to a, velocity of a minus b
};

// Receiver lists kept with their capacity, one per nesting depth (a callback may cause another
// delivery), so a delivery allocates nothing once the lists have grown to the largest object.
class ReceiverList {
 public:
  ReceiverList() {
    if (depth_ == lists_.size()) lists_.emplace_back();
    list_ = &lists_[depth_++];
  }
  ~ReceiverList() { --depth_; }
  ReceiverList(const ReceiverList&) = delete;
  ReceiverList& operator=(const ReceiverList&) = delete;
  std::vector<Component*>& operator*() { return *list_; }
  // Lists for this many nesting depths, each with room for an object of many components.
  static void Reserve(size_t depths, size_t components) {
    while (lists_.size() < depths) lists_.emplace_back();
    for (auto& list : lists_) list.reserve(components);
  }

 private:
  static inline std::deque<std::vector<Component*>> lists_;  // a deque keeps outer lists in place
  static inline size_t depth_ = 0;
  std::vector<Component*>* list_;
};

// Calls both objects' components about one notice. Callbacks may move, add or destroy anything,
// so everything is reached again through handles between calls.
void Deliver(const Delivery& e) {
  for (int side = 0; side < 2; ++side) {
    Collider* self = (side == 0 ? e.a : e.b).Get();
    Collider* other = (side == 0 ? e.b : e.a).Get();
    if (!self || !other) break;
    GameObject* receivers[2] = {&self->GetGameObject(), nullptr};
    if (Rigidbody* rb = self->AttachedRigidbody(); rb && &rb->GetGameObject() != receivers[0])
      receivers[1] = &rb->GetGameObject();
    for (GameObject* target : receivers) {
      if (!target) continue;
      Handle<GameObject> guard(target);
      ReceiverList lease;
      std::vector<Component*>& list = *lease;
      if (e.kind == Notice::CollisionEnter) {
        Collision col;
        col.collider = other;
        col.rigidbody = other->AttachedRigidbody();
        col.gameObject = col.rigidbody ? &col.rigidbody->GetGameObject() : &other->GetGameObject();
        col.point = e.point;
        col.normal = side == 0 ? e.normal : -e.normal;
        col.relativeVelocity = side == 0 ? e.relativeVelocity : -e.relativeVelocity;
        ForEachReceiver(*target, list, [&](Component& c) {
          if (guard && Handle<Collider>(other)) c.OnCollisionEnter(col);
        });
      } else {
        ForEachReceiver(*target, list, [&](Component& c) {
          Collider* o = (side == 0 ? e.b : e.a).Get();
          if (!guard || !o) return;
          if (e.kind == Notice::TriggerEnter)
            c.OnTriggerEnter(*o);
          else
            c.OnTriggerExit(*o);
        });
      }
    }
  }
}

}  // namespace

void World::ReserveDeliveries() {
  ReceiverList::Reserve(4, 64);
}

void World::AfterFixedStep() {
  // Callbacks may add events of their own (a collider they disable): those wait for the next step.
  std::swap(delivering_, events_);
  events_.clear();
  for (const Event& e : delivering_) {
    const Notice kind = e.kind == EventKind::TriggerEnter  ? Notice::TriggerEnter
                        : e.kind == EventKind::TriggerExit ? Notice::TriggerExit
                                                           : Notice::CollisionEnter;
    Deliver({kind, e.a, e.b, e.point, e.normal, e.relativeVelocity});
  }
  delivering_.clear();
}

void World::DeliverExitsOf(Collider& collider) {
  // Its exits cannot wait for the next step: by then the collider is gone. A destroyed object's
  // own components hear nothing more; an object that only loses this collider does hear it.
  std::vector<Delivery> now;
  const Handle<Collider> self(&collider);
  const auto mine = [&](const Event& e) {
    return e.kind == EventKind::TriggerExit && (e.a == self || e.b == self);
  };
  for (const Event& e : events_)
    if (mine(e)) now.push_back({Notice::TriggerExit, e.a, e.b});
  if (now.empty()) return;
  events_.erase(std::remove_if(events_.begin(), events_.end(), mine), events_.end());
  // Outside a frame the runtime itself is being torn down: no game code is called any more.
  if (!Time::InFrame()) return;
  for (const Delivery& n : now) Deliver(n);
}

}  // namespace Engine::PhysicsDetail
