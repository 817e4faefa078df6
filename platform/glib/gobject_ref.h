#pragma once
// Owns one reference to a GObject (or to any type GLib counts with
// g_object_ref), and drops it when it goes:
//
//   auto file = platform::GRef<GFile>::adopt(g_file_new_for_path(path));  // a new reference
//   auto same = platform::GRef<GFile>::share(file.get());                // one more reference
//
// Moving hands the reference over; copying is not allowed, so every
// reference has one owner.

#include <glib-object.h>

#include <utility>

namespace platform {

template <typename T>
class GRef {
 public:
  GRef() = default;
  // Takes over a reference the caller holds (a "transfer full" answer).
  static GRef adopt(T* object) {
    GRef r;
    r._object = object;
    return r;
  }
  // Takes a reference of its own.
  static GRef share(T* object) { return adopt(object ? static_cast<T*>(g_object_ref(object)) : nullptr); }

  GRef(GRef&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
  GRef& operator=(GRef&& other) noexcept {
    if (this != &other) {
      reset();
      _object = std::exchange(other._object, nullptr);
    }
    return *this;
  }
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
  ~GRef() { reset(); }

  T* get() const { return _object; }
  explicit operator bool() const { return _object != nullptr; }
  // Gives the reference to the caller.
  T* release() { return std::exchange(_object, nullptr); }
  void reset() {
    if (T* old = std::exchange(_object, nullptr)) g_object_unref(old);
  }

 private:
  T* _object = nullptr;
};

}  // namespace platform
