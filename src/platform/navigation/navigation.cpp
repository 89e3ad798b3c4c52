// The navigation subsystem: surfaces and their crowds, agent placement, path planning, steering and
// the per-frame update that moves agents and writes their nodes.
//
// Sections: installation and surfaces · placing agents · the frame · agent operations · queries.
//
// Steering is ours, movement is DetourCrowd's. Each agent keeps its own path corridor; every frame
// we pick the velocity it wants (toward the next corner, braking near the end when asked) and hand
// it to the crowd as a velocity request, so the crowd only adds separation, obstacle avoidance, the
// acceleration limit, collision between agents and clamping to the surface. That keeps arrival,
// stopping distance, automatic braking and stopping under our control, where the crowd's own path
// following would creep toward its goal forever and cannot keep a path while standing still.
#include "platform/navigation/navigation.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/navigation/navigation_internal.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

Navigation* g_instance = nullptr;
uint32_t g_serial = 0;

// An agent within this distance of its end (or its stopping distance, if larger) has arrived.
constexpr float ArriveDistance = 0.05f;
// An arrived agent pushed this much farther from its end walks back.
constexpr float ResumeSlack = 1.0f;
// Two agents this close beyond touching, in radii of the one settling, count as pressed together:
// avoidance keeps walkers a little apart, so exact contact is rare.
constexpr float SettleGap = 2.0f;
// A direct node move longer than this, or one the surface cannot follow, is taken as a teleport.
constexpr float FollowStepLimit = 2.0f;
constexpr float FollowTolerance = 0.25f;
// Around a requested destination, the box searched for the surface (half sizes).
const Vec3 DestinationExtents{2, 4, 2};

Vec3 PlaceExtents(const NavMeshAgent& a) {
  const float r = std::max(1.0f, a.Radius() * 2);
  return {r, std::max(1.0f, a.Height()), r};
}

float DistXZ(Vec3 a, Vec3 b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

// An agent asked to stand still steers round nobody: it keeps the separation from its neighbours
// (they still push it aside) but skips the avoidance's velocity sampling, which walkers need.
dtCrowdAgentParams MakeParams(const NavMeshAgent& a, bool avoid = true) {
  dtCrowdAgentParams p{};
  p.radius = a.Radius();
  p.height = a.Height();
  p.maxAcceleration = a.Acceleration();
  p.maxSpeed = a.Speed();
  p.collisionQueryRange = a.Radius() * 12;
  p.pathOptimizationRange = a.Radius() * 30;
  p.separationWeight = 2;
  p.updateFlags = avoid ? DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION : DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  return p;
}

bool SameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
  return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
         a.maxSpeed == b.maxSpeed && a.updateFlags == b.updateFlags;
}

// The crowd only hands out const agents; the agents themselves live in the crowd's own mutable
// array, so writing through this pointer (to teleport or set a velocity) is well defined.
dtCrowdAgent* EditableAgent(dtCrowd& crowd, int index) {
  return const_cast<dtCrowdAgent*>(crowd.getAgent(index));
}

}  // namespace

// ---- Installation and surfaces --------------------------------------------------------------------

Navigation& Navigation::Install(Runtime& runtime) {
  if (Navigation* existing = runtime.FindSubsystem<Navigation>()) return *existing;
  auto nav = std::make_unique<Navigation>();
  Navigation& ref = *nav;
  runtime.AddSubsystem(std::move(nav));
  return ref;
}

Navigation* Navigation::Get() {
  return g_instance;
}

Navigation::Navigation() : impl_(std::make_unique<Impl>()) {
  impl_->serial = ++g_serial;
  if (!g_instance) g_instance = this;
}

Navigation::~Navigation() {
  // Agents still alive find no entry any more (their serial no longer matches).
  if (g_instance == this) g_instance = nullptr;
}

int Navigation::AddSurface(std::shared_ptr<const NavMesh> mesh) {
  if (!mesh) return 0;
  auto s = std::make_unique<NavSurfaceState>();
  s->id = impl_->nextSurfaceId++;
  s->mesh = std::move(mesh);
  s->query = std::make_unique<NavMeshQuery>(*s->mesh, 2048, Impl::MaxCorridor);
  s->crowd.reset(dtAllocCrowd());
  s->capacity = 64;
  s->crowd->init(s->capacity, std::max(2.0f, s->mesh->Settings().agentRadius * 4),
                 s->mesh->impl().mesh.get());
  // Medium quality avoidance: a good look for a fraction of the default's cost.
  dtObstacleAvoidanceParams oa = *s->crowd->getObstacleAvoidanceParams(0);
  oa.velBias = 0.5f;
  oa.adaptiveDivs = 5;
  oa.adaptiveRings = 2;
  oa.adaptiveDepth = 2;
  s->crowd->setObstacleAvoidanceParams(0, &oa);
  s->crowdToAgent.assign(static_cast<size_t>(s->capacity), -1);
  const int id = s->id;
  impl_->surfaces.push_back(std::move(s));
  return id;
}

void Navigation::RemoveSurface(int id) {
  auto& surfaces = impl_->surfaces;
  for (size_t i = 0; i < surfaces.size(); ++i) {
    if (surfaces[i]->id != id) continue;
    const int index = static_cast<int>(i);
    for (size_t slot = 0; slot < impl_->agents.size(); ++slot) {
      NavAgentState& st = impl_->agents[slot];
      if (!st.used) continue;
      if (st.surface == index)
        impl_->Detach(static_cast<int>(slot));
      else if (st.surface > index)
        --st.surface;
    }
    surfaces.erase(surfaces.begin() + static_cast<long>(i));
    return;
  }
}

const NavMesh* Navigation::Surface(int id) const {
  for (const auto& s : impl_->surfaces)
    if (s->id == id) return s->mesh.get();
  return nullptr;
}

int Navigation::SurfaceCount() const {
  return static_cast<int>(impl_->surfaces.size());
}
void Navigation::SetMaxPathSearchesPerFrame(int count) {
  impl_->maxSearches = std::max(1, count);
}
int Navigation::AgentCount() const {
  return impl_->agentCount;
}

void Navigation::Tween(float gameDt, float /*unscaledDt*/) {
  impl_->Update(gameDt);
}

void Navigation::OnComponentDestroyed(Component& component) {
  if (impl_->agentCount == 0) return;  // no agent placed: nothing it could be
  if (auto* agent = dynamic_cast<NavMeshAgent*>(&component); agent && agent->systemSerial_ == impl_->serial) {
    impl_->Unregister(agent->slot_);
    agent->slot_ = -1;
  }
}

// ---- Placing agents -------------------------------------------------------------------------------

int Navigation::Impl::Register(NavMeshAgent& agent) {
  int slot;
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    slot = static_cast<int>(agents.size());
    agents.emplace_back();
    // Every slot may come free at once (a wave dying): the list of free ones is kept as large.
    if (freeSlots.capacity() < agents.capacity()) freeSlots.reserve(agents.capacity());
  }
  NavAgentState& st = agents[static_cast<size_t>(slot)];
  st = NavAgentState{};
  st.agent = &agent;
  st.used = true;
  st.corridor = std::make_unique<dtPathCorridor>();
  st.corridor->init(MaxCorridor);
  ++agentCount;
  const Vec3 p = agent.GetTransform().Position() - Vec3(0, agent.BaseOffset(), 0);
  Place(slot, p);
  st.nodeVersion = agent.GetTransform().Version();
  return slot;
}

void Navigation::Impl::Unregister(int slot) {
  if (slot < 0 || slot >= static_cast<int>(agents.size()) || !agents[static_cast<size_t>(slot)].used) return;
  Detach(slot);
  agents[static_cast<size_t>(slot)] = NavAgentState{};
  freeSlots.push_back(slot);
  --agentCount;
}

NavAgentState* Navigation::Impl::StateOf(const NavMeshAgent& agent) {
  if (agent.systemSerial_ != serial || agent.slot_ < 0 || agent.slot_ >= static_cast<int>(agents.size()))
    return nullptr;
  NavAgentState& st = agents[static_cast<size_t>(agent.slot_)];
  return st.used ? &st : nullptr;
}

int Navigation::Impl::Nearest(Vec3 p, Vec3 extents, dtPolyRef& ref, Vec3& point) {
  int best = -1;
  float bestDist = Unknown;
  for (size_t i = 0; i < surfaces.size(); ++i) {
    float nearest[3];
    const dtPolyRef r = surfaces[i]->query->impl().Nearest(p, extents, nearest);
    if (!r) continue;
    const float d = glm::distance(ToVec3(nearest), p);
    if (d < bestDist) {
      bestDist = d;
      best = static_cast<int>(i);
      ref = r;
      point = ToVec3(nearest);
    }
  }
  return best;
}

bool Navigation::Impl::Place(int slot, Vec3 position, Vec3 extents) {
  NavAgentState& st = agents[static_cast<size_t>(slot)];
  NavMeshAgent* agent = st.agent.Get();
  if (!agent) return false;
  dtPolyRef ref = 0;
  Vec3 point;
  const int surface = Nearest(position, extents.x > 0 ? extents : PlaceExtents(*agent), ref, point);
  if (surface < 0) return false;
  if (st.surface != surface) {
    Detach(slot);
    st.surface = surface;
    st.crowdIndex = AddToCrowd(*surfaces[static_cast<size_t>(surface)], slot);
    if (st.crowdIndex < 0) {
      st.surface = -1;
      return false;
    }
  }
  Teleport(st, ref, point, false);
  st.hasPath = false;
  st.arrived = false;
  if (st.hasDestination) st.pathPending = true;
  return true;
}

void Navigation::Impl::Detach(int slot) {
  NavAgentState& st = agents[static_cast<size_t>(slot)];
  if (st.surface >= 0 && st.crowdIndex >= 0) {
    NavSurfaceState& s = *surfaces[static_cast<size_t>(st.surface)];
    s.crowd->removeAgent(st.crowdIndex);
    s.crowdToAgent[static_cast<size_t>(st.crowdIndex)] = -1;
  }
  st.surface = -1;
  st.crowdIndex = -1;
  st.hasPath = false;
  st.velocity = st.desiredVelocity = Vec3(0);
  st.remaining = Unknown;
  if (st.corridor) st.corridor->reset(0, DtPtr(st.position));
}

int Navigation::Impl::AddToCrowd(NavSurfaceState& s, int slot) {
  const NavAgentState& st = agents[static_cast<size_t>(slot)];
  const dtCrowdAgentParams params = MakeParams(*st.agent.Get());
  int index = s.crowd->addAgent(DtPtr(st.position), &params);
  if (index < 0) {
    GrowCrowd(s);
    index = s.crowd->addAgent(DtPtr(st.position), &params);
  }
  if (index >= 0) s.crowdToAgent[static_cast<size_t>(index)] = slot;
  return index;
}

// A crowd has a fixed capacity: a full one is replaced by one twice the size holding the same agents
// at the same places and speeds. Paths are ours, so nothing else is lost.
void Navigation::Impl::GrowCrowd(NavSurfaceState& s) {
  std::unique_ptr<dtCrowd, DtCrowdDeleter> bigger(dtAllocCrowd());
  const int capacity = s.capacity * 2;
  bigger->init(capacity, std::max(2.0f, s.mesh->Settings().agentRadius * 4), s.mesh->impl().mesh.get());
  bigger->setObstacleAvoidanceParams(0, s.crowd->getObstacleAvoidanceParams(0));
  std::vector<int> map(static_cast<size_t>(capacity), -1);
  for (int i = 0; i < s.capacity; ++i) {
    const int slot = s.crowdToAgent[static_cast<size_t>(i)];
    if (slot < 0) continue;
    const dtCrowdAgent* old = s.crowd->getAgent(i);
    const int index = bigger->addAgent(old->npos, &old->params);
    dtVcopy(EditableAgent(*bigger, index)->vel, old->vel);
    map[static_cast<size_t>(index)] = slot;
    agents[static_cast<size_t>(slot)].crowdIndex = index;
  }
  s.crowd = std::move(bigger);
  s.capacity = capacity;
  s.crowdToAgent = std::move(map);
}

void Navigation::Impl::Teleport(NavAgentState& st, dtPolyRef ref, Vec3 position, bool keepVelocity) {
  st.corridor->reset(ref, DtPtr(position));
  MoveCrowdAgent(st, ref, position, keepVelocity);
}

void Navigation::Impl::MoveCrowdAgent(NavAgentState& st, dtPolyRef ref, Vec3 position, bool keepVelocity) {
  st.position = position;
  st.cornersFresh = false;
  if (st.surface < 0 || st.crowdIndex < 0) return;
  dtCrowdAgent* ag = EditableAgent(*surfaces[static_cast<size_t>(st.surface)]->crowd, st.crowdIndex);
  dtVcopy(ag->npos, DtPtr(position));
  ag->corridor.reset(ref, DtPtr(position));
  ag->boundary.reset();
  ag->state = DT_CROWDAGENT_STATE_WALKING;
  if (!keepVelocity) {
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    st.velocity = st.desiredVelocity = Vec3(0);
  }
}

// ---- The frame ------------------------------------------------------------------------------------

void Navigation::Impl::Update(float dt) {
  const int count = static_cast<int>(agents.size());
  for (int slot = 0; slot < count; ++slot) {
    NavAgentState& st = agents[static_cast<size_t>(slot)];
    if (!st.used || !st.agent) continue;
    if (st.surface < 0) {
      NavMeshAgent& a = *st.agent.Get();
      if (!Place(slot, a.GetTransform().Position() - Vec3(0, a.BaseOffset(), 0))) {
        if (!st.warnedOffSurface && !surfaces.empty())
          Log::Warningf("NavMeshAgent on '{}': no navigation surface near it", a.GetGameObject().Name());
        st.warnedOffSurface = true;
        continue;
      }
      st.nodeVersion = a.GetTransform().Version();
    }
    FollowNode(slot);
  }
  PlanPaths();
  for (int slot = 0; slot < count; ++slot)
    if (agents[static_cast<size_t>(slot)].used && agents[static_cast<size_t>(slot)].surface >= 0)
      Steer(slot, dt);
  if (dt > 0)
    for (auto& s : surfaces) s->crowd->update(dt, nullptr);
  for (int slot = 0; slot < count; ++slot)
    if (agents[static_cast<size_t>(slot)].used && agents[static_cast<size_t>(slot)].surface >= 0)
      ReadBack(slot, dt);
}

// Game code (or the physics mover) moved the node: a short step slides the agent along the surface
// and keeps its path; a jump, or a step the surface cannot follow, places it anew and replans.
void Navigation::Impl::FollowNode(int slot) {
  NavAgentState& st = agents[static_cast<size_t>(slot)];
  NavMeshAgent& a = *st.agent.Get();
  const Transform& node = a.GetTransform();
  if (!a.UpdatePosition() || node.Version() == st.nodeVersion) return;
  st.nodeVersion = node.Version();
  const Vec3 target = node.Position() - Vec3(0, a.BaseOffset(), 0);
  if (st.hasWritten && glm::distance(target, st.written - Vec3(0, a.BaseOffset(), 0)) < 1e-4f) return;
  NavSurfaceState& s = *surfaces[static_cast<size_t>(st.surface)];
  bool jump = DistXZ(target, st.position) > FollowStepLimit;
  if (!jump) {
    st.corridor->movePosition(DtPtr(target), s.query->impl().query.get(), &s.query->impl().filter);
    const Vec3 moved = ToVec3(st.corridor->getPos());
    if (DistXZ(moved, target) > FollowTolerance || std::fabs(moved.y - target.y) > a.Height()) {
      jump = true;
    } else {
      MoveCrowdAgent(st, st.corridor->getFirstPoly(), moved, true);
    }
  }
  if (jump) {
    Place(slot, target);
    return;
  }
  UpdateCorners(st);
}

void Navigation::Impl::PlanPaths() {
  const size_t count = agents.size();
  if (count == 0) return;
  int done = 0;
  for (size_t k = 0; k < count && done < maxSearches; ++k) {
    const size_t slot = (planCursor + k) % count;
    NavAgentState& st = agents[slot];
    if (!st.used || !st.pathPending || st.surface < 0) continue;
    Plan(static_cast<int>(slot));
    ++done;
    planCursor = slot + 1;
  }
}

void Navigation::Impl::Plan(int slot) {
  NavAgentState& st = agents[static_cast<size_t>(slot)];
  NavMeshQuery::Impl& q = surfaces[static_cast<size_t>(st.surface)]->query->impl();
  st.pathPending = false;
  st.arrived = false;
  const dtPolyRef startRef = st.corridor->getFirstPoly();
  if (!q.query->isValidPolyRef(st.destinationRef, &q.filter)) {
    float p[3];
    st.destinationRef = q.Nearest(st.destination, DestinationExtents, p);
    if (st.destinationRef) st.destination = ToVec3(p);
  }
  int n = 0;
  dtStatus status = DT_FAILURE;
  if (startRef && st.destinationRef)
    status = q.query->findPath(startRef, st.destinationRef, st.corridor->getPos(), DtPtr(st.destination),
                               &q.filter, q.polys.data(), &n, MaxCorridor - 1);
  if (dtStatusFailed(status) || n == 0) {
    st.hasPath = false;
    st.status = NavMeshPathStatus::PathInvalid;
    st.corridor->reset(startRef, DtPtr(st.position));
    st.remaining = Unknown;
    return;
  }
  const bool partial =
      dtStatusDetail(status, DT_PARTIAL_RESULT) || q.polys[static_cast<size_t>(n - 1)] != st.destinationRef;
  float target[3];
  dtVcopy(target, DtPtr(st.destination));
  if (partial)
    q.query->closestPointOnPoly(q.polys[static_cast<size_t>(n - 1)], DtPtr(st.destination), target, nullptr);
  st.corridor->setCorridor(target, q.polys.data(), n);
  st.hasPath = true;
  st.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
  UpdateCorners(st);
}

// Next corners of the path from where the agent stands: the steering target, the distance left and
// whether the end is among them.
void Navigation::Impl::UpdateCorners(NavAgentState& st) {
  if (!st.hasPath) {
    st.steeringTarget = st.position;
    st.remaining = Unknown;
    st.endInSight = false;
    return;
  }
  NavMeshQuery::Impl& q = surfaces[static_cast<size_t>(st.surface)]->query->impl();
  const int n =
      st.corridor->findCorners(cornerVerts, cornerFlags, cornerPolys, MaxCorners, q.query.get(), &q.filter);
  const Vec3 target = ToVec3(st.corridor->getTarget());
  float remaining = 0;
  Vec3 prev = st.position;
  for (int i = 0; i < n; ++i) {
    const Vec3 c = ToVec3(&cornerVerts[i * 3]);
    remaining += glm::distance(prev, c);
    prev = c;
  }
  st.endInSight = n == 0 || (cornerFlags[n - 1] & DT_STRAIGHTPATH_END);
  // Past the corners looked at, the straight line to the end is a lower bound.
  if (!st.endInSight) remaining += glm::distance(prev, target);
  st.remaining = remaining;
  st.steeringTarget = n > 0 ? ToVec3(cornerVerts) : target;
  st.cornersFresh = true;
}

// A group sent to one point cannot all stand on it: an agent pressed against a neighbour that has
// already arrived at (nearly) the same destination arrives too, so the group settles around the
// point instead of shoving forever.
bool Navigation::Impl::SettledByNeighbour(const NavAgentState& st, const NavMeshAgent& agent) {
  const NavSurfaceState& s = *surfaces[static_cast<size_t>(st.surface)];
  const dtCrowdAgent* ag = s.crowd->getAgent(st.crowdIndex);
  for (int i = 0; i < ag->nneis; ++i) {
    const int slot = s.crowdToAgent[static_cast<size_t>(ag->neis[i].idx)];
    if (slot < 0) continue;
    const NavAgentState& other = agents[static_cast<size_t>(slot)];
    const NavMeshAgent* o = other.agent.Get();
    if (!o || !other.arrived || !other.hasDestination) continue;
    const float touch = agent.Radius() + o->Radius();
    if (glm::distance(other.destination, st.destination) <= touch &&
        std::sqrt(ag->neis[i].dist) <= touch + SettleGap * agent.Radius())
      return true;
  }
  return false;
}

void Navigation::Impl::Steer(int slot, float dt) {
  NavAgentState& st = agents[static_cast<size_t>(slot)];
  NavMeshAgent* a = st.agent.Get();
  if (!a) return;
  NavSurfaceState& s = *surfaces[static_cast<size_t>(st.surface)];

  Vec3 velocity(0);
  if (st.hasPath) {
    const float stopAt = std::max(a->StoppingDistance(), ArriveDistance);
    if (!st.arrived && st.endInSight && (st.remaining <= stopAt || SettledByNeighbour(st, *a))) {
      st.arrived = true;
      st.arrivedRemaining = st.remaining;
    } else if (st.arrived && st.remaining > st.arrivedRemaining + ResumeSlack) {
      st.arrived = false;
    }
    if (!st.arrived && !a->IsStopped()) {
      Vec3 dir = st.steeringTarget - st.position;
      dir.y = 0;
      const float len = glm::length(dir);
      float speed = a->Speed();
      if (st.endInSight) {
        const float left = std::max(0.0f, st.remaining - a->StoppingDistance());
        if (a->AutoBraking()) speed = std::min(speed, std::sqrt(2 * a->Acceleration() * left));
        // Never step past the end within one frame, braking or not.
        if (dt > 0) speed = std::min(speed, left / dt);
      }
      if (len > 1e-4f) velocity = dir / len * speed;
    }
  }
  const dtCrowdAgentParams params = MakeParams(*a, velocity != Vec3(0));
  if (!SameParams(params, s.crowd->getAgent(st.crowdIndex)->params))
    s.crowd->updateAgentParameters(st.crowdIndex, &params);
  s.crowd->requestMoveVelocity(st.crowdIndex, DtPtr(velocity));
}

void Navigation::Impl::ReadBack(int slot, float dt) {
  NavAgentState& st = agents[static_cast<size_t>(slot)];
  NavMeshAgent* a = st.agent.Get();
  if (!a) return;
  NavSurfaceState& s = *surfaces[static_cast<size_t>(st.surface)];
  const dtCrowdAgent* ag = s.crowd->getAgent(st.crowdIndex);
  st.velocity = ToVec3(ag->vel);
  st.desiredVelocity = ToVec3(ag->nvel);
  if (dt <= 0) return;
  const Vec3 moved = ToVec3(ag->npos);
  if (st.hasPath && st.cornersFresh && moved == st.position) {
    // Not moved since its corners were found: the corridor and the corners still hold.
  } else if (st.hasPath) {
    st.corridor->movePosition(DtPtr(moved), s.query->impl().query.get(), &s.query->impl().filter);
    st.position = moved;
    UpdateCorners(st);
  } else {
    st.corridor->reset(ag->corridor.getFirstPoly(), DtPtr(moved));
    st.position = moved;
    UpdateCorners(st);
  }

  Transform& node = a->GetTransform();
  if (a->UpdatePosition()) {
    const Vec3 p = moved + Vec3(0, a->BaseOffset(), 0);
    if (!st.hasWritten || glm::distance(p, st.written) > 1e-6f || glm::distance(node.Position(), p) > 1e-6f) {
      node.SetPosition(p);
      st.written = p;
      st.hasWritten = true;
    }
  }
  if (a->UpdateRotation()) {
    const Vec3 facing(st.desiredVelocity.x, 0, st.desiredVelocity.z);
    if (glm::length(facing) > 0.1f) {
      const Quat want = Math::LookRotation(facing);
      const Quat now = node.Rotation();
      if (Math::Angle(now, want) > 1e-3f)
        node.SetRotation(Math::RotateTowards(now, want, a->AngularSpeed() * dt));
    }
  }
  st.nodeVersion = node.Version();
}

// ---- Agent operations -----------------------------------------------------------------------------

bool Navigation::Impl::SetDestination(int slot, Vec3 target) {
  NavAgentState& st = agents[static_cast<size_t>(slot)];
  if (st.surface < 0) return false;
  float p[3];
  const dtPolyRef ref =
      surfaces[static_cast<size_t>(st.surface)]->query->impl().Nearest(target, DestinationExtents, p);
  if (!ref) return false;
  const Vec3 point = ToVec3(p);
  // The same destination again (a chase re-targeting a player standing still) keeps the path.
  if (st.hasDestination && ref == st.destinationRef && glm::distance(point, st.destination) < 1e-3f &&
      (st.hasPath || st.pathPending))
    return true;
  st.destination = point;
  st.destinationRef = ref;
  st.hasDestination = true;
  st.pathPending = true;
  return true;
}

bool Navigation::Impl::Warp(int slot, Vec3 position) {
  NavAgentState& st = agents[static_cast<size_t>(slot)];
  NavMeshAgent* a = st.agent.Get();
  st.hasDestination = false;
  st.pathPending = false;
  if (!a || !Place(slot, position, DestinationExtents)) return false;
  st.arrived = false;
  UpdateCorners(st);
  if (a->UpdatePosition()) {
    st.written = st.position + Vec3(0, a->BaseOffset(), 0);
    st.hasWritten = true;
    a->GetTransform().SetPosition(st.written);
  }
  st.nodeVersion = a->GetTransform().Version();
  return true;
}

void Navigation::Impl::ResetPath(int slot) {
  NavAgentState& st = agents[static_cast<size_t>(slot)];
  st.hasDestination = false;
  st.pathPending = false;
  st.hasPath = false;
  st.arrived = false;
  st.status = NavMeshPathStatus::PathInvalid;
  if (st.surface >= 0) st.corridor->reset(st.corridor->getFirstPoly(), DtPtr(st.position));
  UpdateCorners(st);
}

void Navigation::Impl::SetVelocity(int slot, Vec3 velocity) {
  NavAgentState& st = agents[static_cast<size_t>(slot)];
  st.velocity = velocity;
  if (st.surface < 0 || st.crowdIndex < 0) return;
  dtCrowdAgent* ag = EditableAgent(*surfaces[static_cast<size_t>(st.surface)]->crowd, st.crowdIndex);
  dtVcopy(ag->vel, DtPtr(velocity));
}

// ---- Queries --------------------------------------------------------------------------------------

bool Navigation::SamplePosition(Vec3 source, NavMeshHit& hit, float maxDistance) {
  hit = {};
  if (!g_instance) return false;
  for (const auto& s : g_instance->impl_->surfaces) {
    NavMeshHit h;
    if (s->query->SamplePosition(source, h, maxDistance) && (!hit.hit || h.distance < hit.distance)) hit = h;
  }
  return hit.hit;
}

namespace {
NavMeshQuery* QueryNearest(Navigation::Impl& impl, Vec3 p) {
  dtPolyRef ref = 0;
  Vec3 point;
  const int s = impl.Nearest(p, {2, 4, 2}, ref, point);
  return s < 0 ? nullptr : impl.surfaces[static_cast<size_t>(s)]->query.get();
}
}  // namespace

bool Navigation::CalculatePath(Vec3 start, Vec3 end, NavMeshPath& path) {
  path.Clear();
  NavMeshQuery* q = g_instance ? QueryNearest(*g_instance->impl_, start) : nullptr;
  return q && q->CalculatePath(start, end, path);
}

bool Navigation::Raycast(Vec3 start, Vec3 end, NavMeshHit& hit) {
  hit = {};
  NavMeshQuery* q = g_instance ? QueryNearest(*g_instance->impl_, start) : nullptr;
  return q && q->Raycast(start, end, hit);
}

}  // namespace Engine
