// Registrations that undo themselves: an event handler or a frame system stays registered as
// long as its Connection lives.
//
//   connections_.Add(button->OnClick.Add(this, &Popup::OnClickClose));   // in OnActivated
//   connections_.Clear();                                                // in OnDeactivated
//
// Event::Add and Engine::AddSystem hand back a Registration. Kept as a Connection (or in a
// Connections holder) it is removed when that is destroyed or reset; dropped on the floor it
// stays until removed the old way (by owner and method, by id, or RemoveSystem). A Connection
// that outlives what it registered with does nothing when it goes: each registration carries a
// weak liveness token of its event or engine. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = std::uint64_t;

// What a registration call hands back: how to undo it, not yet owned by anyone.
class Registration {
 public:
  Registration() = default;
  // `undo` runs only while `alive` has not expired.
  Registration(std::weak_ptr<const void> alive, std::function<void()> undo, ListenerId id = 0)
      : alive_(std::move(alive)), undo_(std::move(undo)), id_(id) {}

  // The id for Event::Remove(ListenerId), for callers that remove by id.
  ListenerId id() const { return id_; }
  operator ListenerId() const { return id_; }

 private:
  friend class Connection;
  std::weak_ptr<const void> alive_;
  std::function<void()> undo_;
  ListenerId id_ = 0;
};

// Owns one registration and undoes it when destroyed, reset or assigned over. Move-only.
class Connection {
 public:
  Connection() = default;
  Connection(Registration registration)  // NOLINT: taking over a registration is the point
      : alive_(std::move(registration.alive_)), undo_(std::move(registration.undo_)) {}
  Connection(Connection&& other) noexcept
      : alive_(std::move(other.alive_)), undo_(std::exchange(other.undo_, {})) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      Reset();
      alive_ = std::move(other.alive_);
      undo_ = std::exchange(other.undo_, {});
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { Reset(); }

  // Undoes the registration; nothing when it is already undone or its target is gone.
  void Reset() {
    std::function<void()> undo = std::exchange(undo_, {});
    if (undo && !alive_.expired()) undo();
    alive_.reset();
  }
  // Lets go without undoing: the registration stays, as if this Connection was never made.
  void Release() {
    undo_ = {};
    alive_.reset();
  }
  // True while the registration is held here and its target lives.
  bool connected() const { return undo_ && !alive_.expired(); }

 private:
  std::weak_ptr<const void> alive_;
  std::function<void()> undo_;
};

// The connections a component keeps, undone together (newest first) by Clear or destruction.
class Connections {
 public:
  Connections() = default;
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;
  ~Connections() { Clear(); }

  void Add(Connection connection) { list_.push_back(std::move(connection)); }
  void Clear() {
    while (!list_.empty()) {
      // Taken out first: undoing may reach code that adds to or clears this holder.
      Connection last = std::move(list_.back());
      list_.pop_back();
    }
  }
  bool empty() const { return list_.empty(); }
  std::size_t size() const { return list_.size(); }

 private:
  std::vector<Connection> list_;
};

}  // namespace engine
