// Scene objects: activation, layers, component attachment, lookup, destruction requests.
#include "platform/core/game_object.h"

#include "platform/core/log.h"
#include "platform/core/rect_transform.h"
#include "platform/core/runtime_impl.h"
#include "platform/core/runtime_internal.h"

#include <algorithm>
#include <memory>

namespace Engine {

// Builds scene objects, finds them, and carries changes of their active state and scene down the
// hierarchy. SetActive and the attaching of a component lead to the same Internal activation call,
// either at once or, while hooks are deferred, by way of RememberDeferred. An object's scene_
// pointer and its place in the scene's roots_ list must agree, so reparenting and
// DontDestroyOnLoad update both. Hooks can change the hierarchy while it is being walked, which is
// why an activation pass holds handles and checks them again before use.
GameObject::GameObject(std::string name, bool rect) : name_(std::move(name)) {
  if (rect)
    transform_ = std::make_unique<RectTransform>(*this);
  else
    transform_ = std::make_unique<Transform>(*this);
}

// Components go first, while the transform they may reach through this object still exists.
GameObject::~GameObject() {
  components_.clear();
  transform_.reset();
}

GameObject* GameObject::Create(std::string name, bool rect) {
  return RT().CreateObject(std::move(name), rect);
}

GameObject* GameObject::Find(std::string_view name) {
  for (auto& o : RT().objects)
    if (!o->destroyQueued_ && o->activeInHierarchy_ && o->name_ == name && !o->scene_->dormant_)
      return o.get();
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  for (auto& o : RT().objects)
    if (!o->destroyQueued_ && o->activeInHierarchy_ && o->tag_ == tag && !o->scene_->dormant_) return o.get();
  return nullptr;
}

// Appends to out without clearing it, so a caller that reuses the vector must empty it first.
void GameObject::FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) {
  for (auto& o : RT().objects)
    if (!o->destroyQueued_ && o->activeInHierarchy_ && o->tag_ == tag && !o->scene_->dormant_)
      out.push_back(o.get());
}

RectTransform* GameObject::GetRectTransform() const {
  return transform_->AsRect();
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Errorf("GameObject '{}': layer {} is out of range 0..31", name_, layer);
    return;
  }
  layer_ = layer;
}

void GameObject::SetLayerRecursively(int layer) {
  SetLayer(layer);
  for (int i = 0; i < transform_->ChildCount(); ++i)
    transform_->Child(i)->GetGameObject().SetLayerRecursively(layer);
}

void GameObject::AttachComponent(std::unique_ptr<Component> c, uint8_t hooks) {
  Component* raw = c.get();
  raw->gameObject_ = this;
  raw->hooks_ = hooks;
  components_.push_back(std::move(c));
  // An inactive object just keeps the component; RefreshActiveInHierarchy activates it when the
  // object is switched on.
  if (!activeInHierarchy_ || destroyQueued_) return;
  if (Internal::HooksDeferred(*this)) {
    Internal::RememberDeferred(*this);
    return;
  }
  Internal::ActivateComponent(*raw);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* p = transform_->Parent();
  // A root counts as having an active parent. Under an inactive parent only activeSelf_ changes,
  // and the refresh returns without hooks.
  RefreshActiveInHierarchy(p ? p->GetGameObject().ActiveInHierarchy() : true);
}

namespace {

// Working lists of one activation pass. Hooks may activate other objects, so each nesting depth has
// its own, kept with their capacity: turning pooled objects on and off allocates nothing.
struct ActivationScratch {
  std::vector<GameObject*> changed;
  std::vector<GameObject*> stack;
  std::vector<Handle<GameObject>> handles;
  std::vector<Handle<Component>> comps;
};

class ActivationScope {
 public:
  ActivationScope() {
    // Each level is held by unique_ptr, so when a nested pass grows levels_, the lists an outer
    // pass is still using stay where they are.
    if (depth_ >= levels_.size()) levels_.push_back(std::make_unique<ActivationScratch>());
    s = levels_[depth_++].get();
    s->changed.clear();
    s->stack.clear();
    s->handles.clear();
  }
  ~ActivationScope() { --depth_; }
  ActivationScope(const ActivationScope&) = delete;
  ActivationScope& operator=(const ActivationScope&) = delete;
  ActivationScratch* s;

 private:
  static inline thread_local std::vector<std::unique_ptr<ActivationScratch>> levels_;
  static inline thread_local std::size_t depth_ = 0;
};

}  // namespace

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  // Flip the flags of the whole subtree first so hooks see a consistent hierarchy, then run the
  // hooks parents first.
  ActivationScope scope;
  std::vector<GameObject*>& changed = scope.s->changed;
  std::vector<GameObject*>& stack = scope.s->stack;
  stack.push_back(this);
  activeInHierarchy_ = now;
  changed.push_back(this);
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    for (int i = 0; i < g->transform_->ChildCount(); ++i) {
      GameObject& child = g->transform_->Child(i)->GetGameObject();
      bool c = now && child.activeSelf_;
      // A child whose state stays the same ends the walk there: below a child with activeSelf_
      // false, nothing was active before or becomes so now.
      if (c == child.activeInHierarchy_) continue;
      child.activeInHierarchy_ = c;
      changed.push_back(&child);
      stack.push_back(&child);
    }
  }
  // The flags have changed by now, but an object queued for destruction runs no hooks from here.
  if (destroyQueued_) return;
  std::vector<Handle<GameObject>>& handles = scope.s->handles;
  handles.assign(changed.begin(), changed.end());
  for (auto& h : handles) {
    GameObject* g = h.Get();
    // An earlier hook may have destroyed this object or switched it back; in the second case the
    // nested pass has dealt with its hooks.
    if (!g || g->activeInHierarchy_ != now) continue;
    if (Internal::HooksDeferred(*g)) {
      if (now) Internal::RememberDeferred(*g);
      continue;
    }
    std::vector<Handle<Component>>& comps = scope.s->comps;
    comps.clear();
    // Copied because a hook may add components, which can reallocate components_; AttachComponent
    // sees to the activation of those itself.
    for (auto& c : g->components_) comps.emplace_back(c.get());
    for (auto& hc : comps) {
      Component* c = hc.Get();
      if (!c) continue;
      if (now) {
        // A component's hook can switch the object off, and the remaining components must then
        // stay inactive.
        if (!g->activeInHierarchy_) break;
        Internal::ActivateComponent(*c);
      } else {
        Internal::DeactivateComponent(*c);
        Internal::StopRoutinesOf(*c);
      }
    }
  }
}

void Destroy(GameObject* object, float delaySeconds) {
  if (!object || object->IsDestroyed()) return;
  Internal::QueueDestroy(*object, delaySeconds);
}

void Destroy(Component* component) {
  if (!component) return;
  Internal::QueueDestroy(*component);
}

void DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  if (object->GetTransform().Parent()) {
    Log::Warningf("DontDestroyOnLoad only works for root objects ('{}' has a parent)", object->Name());
    return;
  }
  Internal::OnReparent(*object, nullptr);
  Runtime::Impl& r = RT();
  Scene& keep = r.PersistentScene();
  Scene* from = object->scene_;
  // Already in the kept scene, so the hierarchy needs no move.
  if (from == &keep) return;
  // Move the whole hierarchy into the kept scene.
  std::vector<GameObject*> stack{object};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->scene_ = &keep;
    for (int i = 0; i < g->GetTransform().ChildCount(); ++i)
      stack.push_back(&g->GetTransform().Child(i)->GetGameObject());
  }
  if (from)
    from->roots_.erase(std::remove(from->roots_.begin(), from->roots_.end(), object), from->roots_.end());
  keep.roots_.push_back(object);
}

namespace Internal {

// Call this while the transform still has its old parent: that parent tells whether the object has
// to leave its scene's roots. A null newParent makes it a root of the scene it is already in.
void OnReparent(GameObject& object, GameObject* newParent) {
  Scene* from = object.GetScene();
  bool wasRoot = object.GetTransform().Parent() == nullptr;
  if (wasRoot && from)
    from->roots_.erase(std::remove(from->roots_.begin(), from->roots_.end(), &object), from->roots_.end());
  Scene* to = newParent ? newParent->GetScene() : from;
  if (to != from) {
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      g->scene_ = to;
      for (int i = 0; i < g->GetTransform().ChildCount(); ++i)
        stack.push_back(&g->GetTransform().Child(i)->GetGameObject());
    }
  }
  if (!newParent && to) to->roots_.push_back(&object);
}

int RootSiblingIndex(const GameObject& object) {
  const auto& roots = object.GetScene()->Roots();
  // An object that is not a root gets the number of roots.
  return static_cast<int>(std::find(roots.begin(), roots.end(), &object) - roots.begin());
}

void SetRootSiblingIndex(GameObject& object, int index) {
  auto& roots = object.GetScene()->roots_;
  roots.erase(std::remove(roots.begin(), roots.end(), &object), roots.end());
  // Clamped after the removal: with roots A, B, C, moving A to 5 leaves two others, so 5 becomes 2
  // and the order is B, C, A.
  index = std::clamp(index, 0, static_cast<int>(roots.size()));
  roots.insert(roots.begin() + index, &object);
}

}  // namespace Internal
}  // namespace Engine
