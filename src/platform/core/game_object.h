// Scene objects: a name, a tag, a physics layer, an active flag, a transform and components.
// Objects are created into the active scene (or into the scene being loaded) and owned by it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

class Scene;
class GameObject;
void DontDestroyOnLoad(GameObject* object);

class GameObject final : public Object {
 public:
  // A new active object at the origin, a root of the current scene. rect gives it a RectTransform.
  static GameObject* Create(std::string name = "GameObject", bool rect = false);
  // Finds an active object by name / by tag across loaded scenes, or null.
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);
  static void FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out);

  ~GameObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer);  // 0..31
  void SetLayerRecursively(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& GetTransform() const { return *transform_; }
  RectTransform* GetRectTransform() const;
  Scene* GetScene() const { return scene_; }
  bool IsDestroyed() const { return destroyQueued_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  template <class T>
  T* GetComponent() const;
  template <class T>
  void GetComponents(std::vector<T*>& out) const;
  // This object first, then descendants depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const;

  size_t ComponentCount() const { return components_.size(); }
  Component* ComponentAt(size_t i) const { return components_[i].get(); }

 private:
  friend class Runtime;
  friend struct Runtime::Impl;
  friend class Transform;
  friend class Scene;
  friend class SceneManager;
  friend void Internal::OnReparent(GameObject&, GameObject*);
  friend void DontDestroyOnLoad(GameObject*);
  GameObject(std::string name, bool rect);
  void AttachComponent(std::unique_ptr<Component> c, uint8_t hooks);
  void RefreshActiveInHierarchy(bool parentActive);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyQueued_ = false;
  bool dontDestroyOnLoad_ = false;
  Scene* scene_ = nullptr;
  size_t ownedAt_ = 0;  // its place in the runtime's list of the objects it owns
  std::unique_ptr<Transform> transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

// Destroys an object (with its children) or a component at the end of this frame, or after a delay
// in seconds of game time. Delayed destruction happens also while the object is inactive.
void Destroy(GameObject* object, float delaySeconds = 0);
void Destroy(Component* component);
// Keeps a root object alive across scene loads; asking it of a child does nothing (logged).
void DontDestroyOnLoad(GameObject* object);

namespace detail {
template <class T, class M>
constexpr bool Overrides(M T::*) {
  return !std::is_same_v<T, Component>;
}
}  // namespace detail

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>);
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  uint8_t hooks = 0;
  if (detail::Overrides(&T::Update)) hooks |= HookUpdate;
  if (detail::Overrides(&T::LateUpdate)) hooks |= HookLateUpdate;
  if (detail::Overrides(&T::FixedUpdate)) hooks |= HookFixedUpdate;
  AttachComponent(std::move(c), hooks);
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponents(std::vector<T*>& out) const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (int i = 0; i < transform_->ChildCount(); ++i)
    if (T* t = transform_->Child(i)->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return;
  GetComponents<T>(out);
  for (int i = 0; i < transform_->ChildCount(); ++i)
    transform_->Child(i)->GetGameObject().GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = transform_.get(); t; t = t->Parent())
    if (T* c = t->GetGameObject().GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}

}  // namespace Engine
