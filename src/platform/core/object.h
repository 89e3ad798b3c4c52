// Identity of engine objects and the safe handles that read as empty once their target is destroyed.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

// An index into the object table plus the generation of that slot; generation 0 is never live.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool operator==(const ObjectId&) const = default;
  bool IsNull() const { return generation == 0; }
};

// Base of everything the scene owns (objects and components). Non-copyable; registered in the
// object table for its whole life so handles can tell whether it still exists.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId Id() const { return id_; }

  // The live object with this id, or null.
  static Object* Resolve(ObjectId id);
  // Number of live objects (for tests and benchmarks).
  static std::size_t LiveCount();

 private:
  ObjectId id_;
};

// A weak reference to an Object (or a subclass). Reads as empty once the target is destroyed.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) : id_(target ? static_cast<const Object*>(target)->Id() : ObjectId{}) {}
  template <class U>
  Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}

  // The target, or null once it is destroyed.
  T* Get() const { return id_.IsNull() ? nullptr : static_cast<T*>(Object::Resolve(id_)); }
  T* operator->() const {
    T* p = Get();
    assert(p && "dereferencing an empty handle");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Handle& o) const { return id_ == o.id_; }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() { id_ = {}; }
  ObjectId Id() const { return id_; }

 private:
  ObjectId id_;
};

}  // namespace Engine
