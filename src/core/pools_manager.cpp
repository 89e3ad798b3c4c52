// Object pools: start-up, copy making, hand-out and return.
#include "core/pools_manager.h"

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/templates.h"
#include "platform/core/transform.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

namespace Norvik::Pool {

namespace {
// The type's own name without its namespaces ("Gunward::Shell" → "Shell").
std::string ShortTypeName(std::type_index type) {
  // The demangler hands back a malloc'd buffer that this function owns, or null on failure, in
  // which case the mangled name is used instead. Freeing null is harmless, so both outcomes share
  // one path.
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  // The last "::" is the one that counts: in "Gunward::Shell" it sits at index 7, so the name
  // starts at 9. A type outside any namespace has none and keeps its whole name.
  size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

template <class H>
void EraseHandle(std::vector<H>& list, const PoolableElement* element) {
  // Handles are compared by the object they currently resolve to. Only the first match goes, the
  // order of the rest is kept, and no match leaves the list as it was.
  auto it = std::find_if(list.begin(), list.end(), [element](const H& h) { return h.Get() == element; });
  if (it != list.end()) list.erase(it);
}
}  // namespace

std::vector<PoolsManager::TemplateEntry>& PoolsManager::PoolableTemplates() {
  // A function-local static is built on first use, so registering from another file's static
  // initialiser is possible whatever the initialisation order.
  static std::vector<TemplateEntry> entries;
  return entries;
}

void PoolsManager::CreatePools() {
  // A fresh registry each start-up: holders belong to the running engine.
  pools.clear();
  for (const TemplateEntry& entry : PoolableTemplates()) {
    // Indexing inserts an empty slot the first time a type is seen, and the null test fills it
    // once. Entries for types A, A, B thus give two pools, the first with two templates.
    auto& pool = pools[entry.type];
    if (!pool) pool = std::make_unique<Pool>(entry.type, ShortTypeName(entry.type));
    pool->AddElementTemplate(entry.templateName);
  }
}

PoolsManager::Pool* PoolsManager::Find(std::type_index type) {
  auto it = pools.find(type);
  return it == pools.end() ? nullptr : it->second.get();
}

void PoolsManager::ReturnElement(PoolableElement* element) {
  if (!element) return;
  // The element is polymorphic, so typeid yields its most derived type, the same key its pool was
  // registered under. The null test must come first, because typeid on a dereferenced null pointer
  // throws.
  Pool* pool = Find(typeid(*element));
  if (!pool) {
    Engine::Log::Errorf("PoolsManager: no pool for the element '{}'", element->GetGameObject().Name());
    return;
  }
  pool->ReturnElement(element);
}

PoolsManager::Pool::Pool(std::type_index type, std::string typeName) : type_(type) {
  Engine::GameObject* h = Engine::GameObject::Create("pool." + typeName);
  Engine::DontDestroyOnLoad(h);
  holder = h;
}

void PoolsManager::Pool::AddElementTemplate(std::string templateName) {
  // Names are not checked for duplicates: a name added twice takes two places in the draw and is
  // picked twice as often.
  elementTemplates.push_back(std::move(templateName));
}

PoolableElement* PoolsManager::Pool::CreateElement() {
  // Without templates there is nothing to draw an index from. This exit is not logged.
  if (elementTemplates.empty()) return nullptr;
  const std::string& name = elementTemplates[static_cast<size_t>(
      Engine::Random::Range(0, static_cast<int>(elementTemplates.size())))];
  Engine::GameObject* copy = Engine::Templates::Instantiate(name);
  if (!copy) return nullptr;  // the registry logged the missing template
  auto* element = copy->GetComponent<PoolableElement>();
  // The match must be exact, not merely a derived class: RetrieveElement casts statically to the
  // pool's type, and ReturnElement finds the pool by the element's concrete type.
  if (!element || std::type_index(typeid(*element)) != type_) {
    Engine::Log::Errorf("PoolsManager: template '{}' does not carry its pool's element", name);
    Engine::Destroy(copy);
    return nullptr;
  }
  copy->SetName(name);
  // Under the holder, which survives scene loads, so the copy does too.
  if (Engine::GameObject* h = holder.Get()) copy->GetTransform().SetParent(&h->GetTransform(), false);
  // The new copy is in neither list yet; Retrieve activates it and records it as handed out.
  copy->SetActive(false);
  return element;
}

PoolableElement* PoolsManager::Pool::GetFromInactiveElements() {
  // Copies destroyed behind the pool's back are forgotten first.
  std::erase_if(inactiveElements, [](const auto& h) { return !h; });
  if (inactiveElements.empty()) return nullptr;
  size_t i = static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(inactiveElements.size())));
  PoolableElement* element = inactiveElements[i].Get();
  // Once taken out, the copy is tracked by no list until the caller files it.
  inactiveElements.erase(inactiveElements.begin() + static_cast<std::ptrdiff_t>(i));
  return element;
}

PoolableElement* PoolsManager::Pool::Retrieve(const std::function<void(PoolableElement*)>& preCreate) {
  PoolableElement* element = GetFromInactiveElements();
  if (!element) element = CreateElement();
  if (!element) return nullptr;
  RetrieveElementActions(element, preCreate);
  // Reused and new copies both end here, after the hooks have run, so the active count does not
  // yet include the copy while they run.
  activeElements.emplace_back(element);
  return element;
}

void PoolsManager::Pool::RetrieveElementActions(PoolableElement* element,
                                                const std::function<void(PoolableElement*)>& preCreate) {
  // preCreate can set the copy up while it is still inactive. OnRetrieved comes last and finds it
  // active and subscribed.
  if (preCreate) preCreate(element);
  element->GetGameObject().SetActive(true);
  element->Subscribe();
  element->OnRetrieved();
}

void PoolsManager::Pool::ReturnElementActions(PoolableElement* element) {
  // The hand-out runs in reverse: OnReturned is called on a copy already unsubscribed but still
  // active and not yet moved back under the holder.
  element->Unsubscribe();
  element->OnReturned();
  element->GetGameObject().SetActive(false);
  if (Engine::GameObject* h = holder.Get()) element->GetTransform().SetParent(&h->GetTransform(), false);
}

void PoolsManager::Pool::ReturnElement(PoolableElement* element) {
  if (!element) return;
  bool handedOut = std::any_of(activeElements.begin(), activeElements.end(),
                               [element](const auto& h) { return h.Get() == element; });
  // A copy returned twice would otherwise wait twice and be handed out to two owners.
  if (!handedOut) return;
  ReturnElementActions(element);
  // The entry is searched for again rather than remembered from the check above, since the hooks
  // just run may have changed the list and invalidated any position in it.
  EraseHandle(activeElements, element);
  inactiveElements.emplace_back(element);
}

void PoolsManager::Pool::ReturnAllElements() {
  // The hooks may hand out or return elements; work on the list as it was.
  std::vector<Engine::Handle<PoolableElement>> returning;
  // The swap leaves the active list empty, so a copy retrieved by a hook lands in the fresh list
  // and stays handed out after this pass.
  returning.swap(activeElements);
  for (auto& h : returning) {
    PoolableElement* e = h.Get();
    // A copy destroyed in the meantime is dropped here and enters neither list.
    if (!e) continue;
    ReturnElementActions(e);
    inactiveElements.push_back(h);
  }
}

void PoolsManager::Pool::DestroyElements() {
  // Handed-out copies are destroyed along with the waiting ones, so pointers to them must not be
  // used afterwards. Templates and holder stay, and the next retrieval builds a new copy.
  for (auto* list : {&activeElements, &inactiveElements}) {
    for (auto& h : *list)
      if (PoolableElement* e = h.Get()) Engine::Destroy(&e->GetGameObject());
    list->clear();
  }
}

}  // namespace Norvik::Pool
