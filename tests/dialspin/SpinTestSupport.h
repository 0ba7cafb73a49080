// Shared pieces of the spin edit tests: a counted alert sound and a spin edit set up as the
// program's port field.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "Components/dialspin/DialSpinEdit.h"
#include "rtl/HookOverride.h"

inline constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();

// Counts the alert sounds instead of playing them, for the life of the object.
class BeepCounter {
 public:
  BeepCounter();
  ~BeepCounter();
  BeepCounter(const BeepCounter&) = delete;
  BeepCounter& operator=(const BeepCounter&) = delete;
  int Count() const { return FCount; }

 private:
  int FCount = 0;
  rtl::THookOverride<TMessageBeepHook> FHook{SetMessageBeepHook, [this] { ++FCount; }};
};

// A spin edit as the program configures its port field: limits 1 and 65535, value 6667.
void ConfigureAsPort(TDialSpinEdit& edit);
