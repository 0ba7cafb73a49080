// The one style of the program's test seams: each hook has a setter that puts a hook in force and
// returns the one it replaces, and THookOverride puts a hook in force for the life of an object.
#pragma once

#include <type_traits>
#include <utility>

namespace rtl {

template <typename Hook>
class THookOverride {
 public:
  using TSetter = Hook (*)(Hook);
  // The hook's type comes from the setter alone, so a lambda or nullptr can be passed as it is.
  THookOverride(TSetter set, std::type_identity_t<Hook> hook)
      : set_(set), saved_(set(std::move(hook))) {}
  ~THookOverride() { set_(std::move(saved_)); }
  THookOverride(const THookOverride&) = delete;
  THookOverride& operator=(const THookOverride&) = delete;

 private:
  TSetter set_;
  Hook saved_;
};

}  // namespace rtl
