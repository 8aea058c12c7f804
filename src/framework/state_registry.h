#pragma once

#include <any>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace pelko {

// One instance per type, registered before the application is built and looked up by type
// inside commands. Entries are never replaced or removed while the process lives.
class StateRegistry {
 public:
  // Returns false when a state of that type is already registered (the first one stays).
  template <class T>
  bool manage(std::shared_ptr<T> state) {
    bool added = states_.try_emplace(std::type_index(typeid(T)), std::move(state)).second;
    if (added) order_.emplace_back(typeid(T));
    return added;
  }

  template <class T>
  T* try_get() const {
    auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) return nullptr;
    return std::any_cast<const std::shared_ptr<T>&>(it->second).get();
  }

  // Types in the order they were registered.
  const std::vector<std::type_index>& order() const { return order_; }

 private:
  std::vector<std::type_index> order_;
  std::unordered_map<std::type_index, std::any> states_;
};

}  // namespace pelko
