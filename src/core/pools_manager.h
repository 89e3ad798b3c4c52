// Object pools: a process-wide registry of pools keyed by element type. Copies are made from
// object templates, wait inactive under a holder object that survives scene loads, and are handed
// out and taken back instead of being created and destroyed. This game registers no poolable
// template, so the registry stays empty at run time.
#pragma once

#include "core/auto_loader.h"
#include "core/base.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Norvik::Pool {

// Base of poolable components; the hooks are empty here.
class PoolableElement : public Core::Base {
 public:
  virtual void Subscribe() {}
  virtual void Unsubscribe() {}
  virtual void OnRetrieved() {}
  virtual void OnReturned() {}
};

class PoolsManager final : public Core::IAutoLoadable {
 public:
  // The pool of one element type.
  class Pool {
   public:
    explicit Pool(std::type_index type, std::string typeName);

    // Adds a template (the name of an object template whose root carries the element).
    void AddElementTemplate(std::string templateName);

    // Hands out a waiting copy, or a new one when none waits. preCreate sees it before it is
    // activated. Null when the copy could not be made (logged).
    template <class T>
    T* RetrieveElement(const std::function<void(T*)>& preCreate = {}) {
      PoolableElement* e = Retrieve([&](PoolableElement* p) {
        if (preCreate) preCreate(static_cast<T*>(p));
      });
      return static_cast<T*>(e);
    }
    void ReturnElement(PoolableElement* element);
    void ReturnAllElements();
    template <class T>
    std::vector<T*> GetActiveElements() const {
      std::vector<T*> out;
      for (const auto& h : activeElements)
        if (PoolableElement* e = h.Get()) out.push_back(static_cast<T*>(e));
      return out;
    }
    void DestroyElements();

    // The copy-making step: a copy of a template chosen uniformly at random, inactive under the
    // holder, named after the template.
    PoolableElement* CreateElement();
    // A waiting copy chosen uniformly at random, taken out of the waiting list (null when none).
    PoolableElement* GetFromInactiveElements();
    void RetrieveElementActions(PoolableElement* element,
                                const std::function<void(PoolableElement*)>& preCreate);
    void ReturnElementActions(PoolableElement* element);

    std::type_index Type() const { return type_; }
    const std::vector<std::string>& ElementTemplates() const { return elementTemplates; }
    std::size_t ActiveCount() const { return activeElements.size(); }
    std::size_t InactiveCount() const { return inactiveElements.size(); }
    // Parent of the waiting copies, "pool." + the type's name; survives scene loads.
    Engine::GameObject* Holder() const { return holder.Get(); }

   private:
    PoolableElement* Retrieve(const std::function<void(PoolableElement*)>& preCreate);

    std::type_index type_;
    std::vector<std::string> elementTemplates;
    std::vector<Engine::Handle<PoolableElement>> activeElements;
    std::vector<Engine::Handle<PoolableElement>> inactiveElements;
    Engine::Handle<Engine::GameObject> holder;
  };

  // Static initialisation (start-up): CreatePools.
  static void Load() { CreatePools(); }

  // Marks an object template as poolable with element type T (content code, before start-up).
  template <class T>
  static void RegisterPoolableTemplate(std::string templateName) {
    static_assert(std::is_base_of_v<PoolableElement, T>);
    PoolableTemplates().push_back({std::type_index(typeid(T)), std::move(templateName)});
  }

  // Forgets every registered poolable template (tests).
  static void ClearPoolableTemplates() { PoolableTemplates().clear(); }

  // Builds the registry from the registered poolable templates, in registration order: one pool
  // per element type, each with its holder. With none registered the registry is empty.
  static void CreatePools();

  template <class T>
  static T* RetrieveElement(const std::function<void(T*)>& preCreate = {}) {
    Pool* pool = Find(typeid(T));
    if (!pool) return nullptr;
    return pool->RetrieveElement<T>(preCreate);
  }
  static void ReturnElement(PoolableElement* element);
  template <class T>
  static void ReturnElements() {
    if (Pool* pool = Find(typeid(T))) pool->ReturnAllElements();
  }
  template <class T>
  static std::vector<T*> GetActiveElements() {
    Pool* pool = Find(typeid(T));
    return pool ? pool->GetActiveElements<T>() : std::vector<T*>{};
  }
  template <class T>
  static void DestroyElements() {
    if (Pool* pool = Find(typeid(T))) pool->DestroyElements();
  }

  // The pool of an element type, or null.
  static Pool* Find(std::type_index type);
  static std::size_t PoolCount() { return pools.size(); }

 private:
  struct TemplateEntry {
    std::type_index type;
    std::string templateName;
  };
  static std::vector<TemplateEntry>& PoolableTemplates();

  static inline std::map<std::type_index, std::unique_ptr<Pool>> pools;
};

}  // namespace Norvik::Pool
