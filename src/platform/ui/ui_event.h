// Listener lists for interface widgets: onClick, onValueChanged, onEndEdit. Listeners may add or
// remove listeners (their own included) while the list is being invoked.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace Engine {

template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Adds a listener called after the existing ones; returns an id for RemoveListener.
  int AddListener(Listener listener) {
    listeners_.push_back({++lastId_, std::move(listener)});
    return lastId_;
  }
  void RemoveListener(int id) {
    for (auto& e : listeners_)
      if (e.id == id) e.id = 0;  // swept after the current invocation
    if (depth_ == 0) Sweep();
  }
  void RemoveAllListeners() {
    for (auto& e : listeners_) e.id = 0;
    if (depth_ == 0) Sweep();
  }
  int ListenerCount() const {
    int n = 0;
    for (const auto& e : listeners_) n += e.id != 0;
    return n;
  }

  // Calls every listener in the order they were added. Listeners added during the call wait for
  // the next one; listeners removed during the call are skipped.
  void Invoke(Args... args) {
    ++depth_;
    const size_t count = listeners_.size();
    for (size_t i = 0; i < count; ++i) {
      if (listeners_[i].id == 0) continue;
      Listener copy = listeners_[i].fn;  // the vector may grow inside the call
      copy(args...);
    }
    if (--depth_ == 0) Sweep();
  }

 private:
  struct Entry {
    int id;
    Listener fn;
  };
  void Sweep() {
    std::erase_if(listeners_, [](const Entry& e) { return e.id == 0; });
  }
  std::vector<Entry> listeners_;
  int lastId_ = 0;
  int depth_ = 0;
};

}  // namespace Engine
