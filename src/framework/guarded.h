#pragma once

#include <exception>
#include <mutex>

#include "framework/result.h"

namespace pelko {

// A value behind a lock. A holder that leaves by an exception poisons it: later lockers get
// "state poisoned" instead of a value that may be half changed.
template <class T>
class Guarded {
 public:
  class Guard {
   public:
    Guard(Guarded& owner) : owner_(&owner), lock_(owner.mutex_), exceptions_(std::uncaught_exceptions()) {}
    Guard(Guard&& other) noexcept = default;
    ~Guard() {
      if (owner_ != nullptr && lock_.owns_lock() && std::uncaught_exceptions() > exceptions_) owner_->poisoned_ = true;
    }
    T& operator*() { return owner_->value_; }
    T* operator->() { return &owner_->value_; }

   private:
    Guarded* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  template <class... Args>
  explicit Guarded(Args&&... args) : value_(std::forward<Args>(args)...) {}

  Result<Guard> lock() {
    Guard guard(*this);
    if (poisoned_) return fail("state poisoned");
    return guard;
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  T value_;
};

}  // namespace pelko
