#pragma once
// A guard that never dies, for what lives as long as the process (the root
// navigator): its users check their views through their own contexts.

#include "base/async/alive.h"

namespace base {

inline AliveGuard processLifetime() {
  static const AliveFlag flag;
  return flag.guard();
}

}  // namespace base
