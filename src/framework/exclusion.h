#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace pelko {

// The program's native windows kept out of screen capture, by label. The window commands add to
// it; a destroyed window leaves it (its id may be reused by another program's window); the
// screen capture reads it on its own thread.
class ExclusionSet {
 public:
  void add(const std::string& label, std::uint64_t handle) {
    std::lock_guard lock(mutex_);
    handles_[label] = handle;
  }
  void remove(const std::string& label) {
    std::lock_guard lock(mutex_);
    handles_.erase(label);
  }
  bool contains(std::uint64_t handle) const {
    std::lock_guard lock(mutex_);
    for (const auto& [label, h] : handles_) {
      if (h == handle) return true;
    }
    return false;
  }
  std::set<std::uint64_t> snapshot() const {
    std::lock_guard lock(mutex_);
    std::set<std::uint64_t> out;
    for (const auto& [label, h] : handles_) out.insert(h);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::uint64_t> handles_;
};

}  // namespace pelko
