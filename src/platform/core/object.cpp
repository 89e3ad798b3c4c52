// The object table behind Handle<T>: slots with generations so that stale ids read as empty.
#include "platform/core/object.h"

#include "platform/core/runtime_internal.h"

namespace Engine {
namespace {

struct ObjectTable {
  std::vector<Object*> objects{nullptr};  // slot 0 is never used
  std::vector<uint32_t> generations{0};
  std::vector<uint32_t> freeSlots;
  size_t live = 0;
};

ObjectTable& Table() {
  static ObjectTable table;
  return table;
}

}  // namespace

Object::Object() {
  ObjectTable& t = Table();
  uint32_t index;
  if (!t.freeSlots.empty()) {
    index = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(t.objects.size());
    t.objects.push_back(nullptr);
    t.generations.push_back(0);
  }
  uint32_t gen = t.generations[index] + 1;
  if (gen == 0) gen = 1;  // wrapped: skip the null generation
  t.generations[index] = gen;
  t.objects[index] = this;
  id_ = {index, gen};
  ++t.live;
}

Object::~Object() {
  ObjectTable& t = Table();
  t.objects[id_.index] = nullptr;
  // Bump the generation now so handles read as empty even before the slot is reused.
  uint32_t gen = t.generations[id_.index] + 1;
  t.generations[id_.index] = gen == 0 ? 1 : gen;
  t.freeSlots.push_back(id_.index);
  --t.live;
}

Object* Object::Resolve(ObjectId id) {
  const ObjectTable& t = Table();
  if (id.index >= t.objects.size() || t.generations[id.index] != id.generation) return nullptr;
  return t.objects[id.index];
}

void Internal::ReserveObjectSlots(size_t slots) {
  ObjectTable& t = Table();
  if (t.objects.capacity() < slots) t.objects.reserve(slots);
  if (t.generations.capacity() < slots) t.generations.reserve(slots);
  // Every slot can be free at once: freeing an object never has to grow the list.
  if (t.freeSlots.capacity() < t.objects.capacity()) t.freeSlots.reserve(t.objects.capacity());
}

size_t Object::LiveCount() {
  return Table().live;
}

}  // namespace Engine
