#pragma once
// What the processor can do, asked once: pixel loops take their widest form where it can.

namespace ui::detail {

inline bool hasAvx2() {
#if defined(__x86_64__)
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
#else
  return false;
#endif
}

}  // namespace ui::detail
