// Template pools: waiting copies under an inactive holder, handed out last-in first-out.
#include "core/object_pools.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/templates.h"
#include "platform/core/time.h"
#include "platform/render/particle_system.h"

#include <algorithm>
#include <map>
#include <memory>

namespace Norvik::Pool {

namespace {

struct TemplatePool {
  std::string name;
  std::vector<Engine::Handle<Engine::GameObject>> waiting;
  std::vector<Engine::Handle<Engine::GameObject>> copies;  // every copy made, waiting or handed out
  Engine::Handle<Engine::GameObject> holder;
  int reserved = 0;  // the size the level asked for
};

int growths = 0;

// Pools live as long as the process: copies that outlive a pool's use still point at it.
std::map<std::string, std::unique_ptr<TemplatePool>, std::less<>>& Registry() {
  static auto* registry = new std::map<std::string, std::unique_ptr<TemplatePool>, std::less<>>();
  return *registry;
}

TemplatePool& PoolFor(std::string_view name) {
  auto& registry = Registry();
  auto it = registry.find(name);
  if (it == registry.end()) {
    auto pool = std::make_unique<TemplatePool>();
    pool->name = std::string(name);
    it = registry.emplace(pool->name, std::move(pool)).first;
  }
  return *it->second;
}

TemplatePool* FindPool(std::string_view name) {
  auto& registry = Registry();
  auto it = registry.find(name);
  return it == registry.end() ? nullptr : it->second.get();
}

// The holder of the current scene: copies of an earlier scene went with it.
Engine::GameObject& HolderOf(TemplatePool& pool) {
  Engine::GameObject* holder = pool.holder.Get();
  if (!holder || holder->IsDestroyed()) {
    holder = Engine::GameObject::Create("pool." + pool.name);
    holder->SetActive(false);
    pool.holder = holder;
  }
  return *holder;
}

bool MakeCopy(TemplatePool& pool) {
  Engine::GameObject& holder = HolderOf(pool);
  // Built under the inactive holder, so none of its hooks runs before it is first handed out.
  Engine::GameObject* copy =
      Engine::Templates::Instantiate(pool.name, {}, Engine::Quat{1, 0, 0, 0}, &holder.GetTransform());
  if (!copy) return false;
  copy->SetActive(false);
  // Its effects' particle stores are sized now rather than when it is first handed out in play.
  static thread_local std::vector<Engine::ParticleSystem*> effects;
  effects.clear();
  copy->GetComponentsInChildren(effects, true);
  for (Engine::ParticleSystem* effect : effects) effect->ReserveParticles();
  auto* mark = copy->AddComponent<PooledObject>();
  mark->pool_ = &pool;
  pool.copies.push_back(copy);
  pool.waiting.push_back(copy);
  return true;
}

bool Gone(const Engine::Handle<Engine::GameObject>& h) {
  Engine::GameObject* g = h.Get();
  return !g || g->IsDestroyed();
}

// Forgets copies that went with a destroyed parent or scene; returns how many are left.
int DropDead(TemplatePool& pool) {
  std::erase_if(pool.waiting, Gone);
  std::erase_if(pool.copies, Gone);
  return static_cast<int>(pool.copies.size());
}

}  // namespace

void ObjectPools::Reserve(std::string_view templateName, int count) {
  TemplatePool& pool = PoolFor(templateName);
  int alive = DropDead(pool);
  pool.reserved = std::max(pool.reserved, count);
  pool.waiting.reserve(static_cast<std::size_t>(std::max(pool.reserved, alive)));
  pool.copies.reserve(static_cast<std::size_t>(std::max(pool.reserved, alive)));
  for (; alive < count; ++alive)
    if (!MakeCopy(pool)) return;
}

Engine::GameObject* ObjectPools::Spawn(std::string_view templateName, Engine::Vec3 position,
                                       Engine::Quat rotation, Engine::Transform* parent) {
  TemplatePool& pool = PoolFor(templateName);
  Engine::GameObject* copy = nullptr;
  while (!copy) {
    while (!pool.waiting.empty() && !copy) {
      copy = pool.waiting.back().Get();
      pool.waiting.pop_back();
      if (copy && copy->IsDestroyed()) copy = nullptr;
    }
    if (copy) break;
    const int before = DropDead(pool);
    const int grow = std::max(1, before / 2);
    for (int i = 0; i < grow; ++i)
      if (!MakeCopy(pool)) break;
    const int after = static_cast<int>(pool.copies.size());
    if (after == before) return nullptr;  // the template built nothing (logged by the registry)
    if (before >= pool.reserved) {
      ++growths;
      Engine::Log::Infof("ObjectPools: pool \"{}\" ran dry; grew from {} to {} copies", pool.name, before,
                         after);
    }
  }
  auto* mark = copy->GetComponent<PooledObject>();
  mark->handedOut_ = true;
  mark->returnAt_ = -1;
  Engine::Transform& t = copy->GetTransform();
  t.SetParent(parent, false);
  t.SetPositionAndRotation(position, rotation);
  copy->SetActive(true);
  // An effect that plays when it appears plays again for each use.
  static thread_local std::vector<Engine::ParticleSystem*> effects;
  effects.clear();
  effects.reserve(64);
  copy->GetComponentsInChildren(effects);
  for (Engine::ParticleSystem* effect : effects) {
    if (!effect->settings.playOnAwake) continue;
    effect->Stop(true);
    effect->Play();
  }
  return copy;
}

void ObjectPools::Release(Engine::GameObject* object, float delaySeconds) {
  if (!object || object->IsDestroyed()) return;
  auto* mark = object->GetComponent<PooledObject>();
  if (!mark || !mark->pool_) {
    Engine::Destroy(object, delaySeconds);
    return;
  }
  if (!mark->handedOut_) return;
  if (delaySeconds > 0) {
    mark->returnAt_ = Engine::Time::GameTimeAsDouble() + static_cast<double>(delaySeconds);
    return;
  }
  auto& pool = *static_cast<TemplatePool*>(mark->pool_);
  mark->handedOut_ = false;
  mark->returnAt_ = -1;
  object->SetActive(false);
  Engine::GameObject& holder = HolderOf(pool);
  if (holder.GetScene() != object->GetScene()) {
    // Handed out in a scene that is going away: it goes with it.
    Engine::Destroy(object);
    return;
  }
  object->GetTransform().SetParent(&holder.GetTransform(), false);
  pool.waiting.push_back(object);
}

int ObjectPools::CopyCount(std::string_view templateName) {
  TemplatePool* pool = FindPool(templateName);
  return pool ? DropDead(*pool) : 0;
}

int ObjectPools::WaitingCount(std::string_view templateName) {
  TemplatePool* pool = FindPool(templateName);
  if (!pool) return 0;
  DropDead(*pool);
  return static_cast<int>(pool->waiting.size());
}

void ObjectPools::Sizes(std::vector<PoolSize>& out) {
  out.clear();
  for (auto& [name, pool] : Registry()) {
    const int copies = DropDead(*pool);
    out.push_back({name, copies, pool->reserved, static_cast<int>(pool->waiting.size())});
  }
}

int ObjectPools::GrowthCount() {
  return growths;
}

void PooledObject::Update() {
  if (returnAt_ >= 0 && Engine::Time::GameTimeAsDouble() >= returnAt_)
    ObjectPools::Release(&GetGameObject(), 0);
}

}  // namespace Norvik::Pool
