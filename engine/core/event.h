// A multicast callback list with zero or one argument (any count works).
//
// Every Add hands back a Registration: keep it as a Connection (engine/core/connection.h) and
// the handler goes when the Connection does, or when the event does first. Handlers can also
// be removed by owner and method, or by id. Adding the same handler twice adds it twice; Remove
// takes out one. Raising calls the handlers present when the raise started, skipping any
// removed since, so handlers may add or remove handlers (their own or others') while it runs.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/connection.h"

namespace engine {

template <class... Args>
class Event {
 public:
  // Adds `owner->method` as a handler. `owner` must outlive its registration: keep the result
  // as a Connection in the owner, or remove it in the owner's deactivate or destroy hook.
  template <class T>
  Registration Add(T* owner, void (T::*method)(Args...)) {
    auto entry = std::make_shared<Entry>();
    entry->fn = [owner, method](Args... args) { (owner->*method)(args...); };
    entry->owner = owner;
    entry->key = KeyOf(method);
    entry->keyed = true;
    return Insert(std::move(entry));
  }

  // Removes one registration of `owner->method`; does nothing when there is none.
  template <class T>
  void Remove(T* owner, void (T::*method)(Args...)) {
    const auto key = KeyOf(method);
    EraseFirst([&](const Entry& e) { return e.keyed && e.owner == owner && e.key == key; });
  }

  // Adds a free callback. The result converts to the id that removes it; `owner` (optional)
  // lets RemoveAll find it.
  Registration Add(std::function<void(Args...)> fn, const void* owner = nullptr) {
    auto entry = std::make_shared<Entry>();
    entry->fn = std::move(fn);
    entry->owner = owner;
    return Insert(std::move(entry));
  }

  void Remove(ListenerId id) {
    EraseFirst([&](const Entry& e) { return e.id == id; });
  }

  // Removes every handler registered with `owner`.
  void RemoveAll(const void* owner) {
    for (auto& e : entries_) {
      if (e->owner == owner) e->removed = true;
    }
    Sweep();
  }

  void Clear() {
    for (auto& e : entries_)
      e->removed = true;
    entries_.clear();
  }

  bool HasHandlers() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const auto& e) { return !e->removed; });
  }
  std::size_t HandlerCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->removed; }));
  }

  void Raise(Args... args) {
    Sweep();
    if (entries_.empty()) return;
    // The snapshot keeps entries alive even if a handler removes them (or clears the event).
    const auto snapshot = entries_;
    for (const auto& e : snapshot) {
      if (!e->removed) e->fn(args...);
    }
  }

 private:
  using Key = std::array<unsigned char, 2 * sizeof(void*)>;

  struct Entry {
    std::function<void(Args...)> fn;
    const void* owner = nullptr;
    Key key{};
    bool keyed = false;
    bool removed = false;
    ListenerId id = 0;
  };

  template <class M>
  static Key KeyOf(M method) {
    static_assert(sizeof(M) <= sizeof(Key), "member pointer larger than expected");
    Key key{};
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
  }

  Registration Insert(std::shared_ptr<Entry> entry) {
    Sweep();
    entry->id = ++lastId_;
    const ListenerId id = entry->id;
    // The entry is the liveness token: it lives as long as this event holds it (or a raise in
    // progress does), so a Connection outliving the event finds it expired.
    std::weak_ptr<Entry> weak = entry;
    entries_.push_back(std::move(entry));
    return Registration(
        weak,
        [weak] {
          if (auto e = weak.lock()) e->removed = true;
        },
        id);
  }

  // Drops entries that a Connection marked removed.
  void Sweep() {
    std::erase_if(entries_, [](const auto& e) { return e->removed; });
  }

  template <class Pred>
  void EraseFirst(Pred pred) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const auto& e) { return !e->removed && pred(*e); });
    if (it == entries_.end()) return;
    (*it)->removed = true;
    entries_.erase(it);
  }

  std::vector<std::shared_ptr<Entry>> entries_;
  ListenerId lastId_ = 0;
};

}  // namespace engine
