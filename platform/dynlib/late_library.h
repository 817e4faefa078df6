#pragma once
// A shared library opened when first needed rather than linked, so the program
// starts without mapping it and everything it brings along; its functions are
// bound into a table of the caller's.
//
//   platform::LateLibrary lib;
//   if (!lib.open("libfoo.so.1")) return fail(lib.why());
//   lib.bind(api.start, "foo_start");
//   if (lib.missing()) return fail(std::string("it has no ") + lib.missing());

#include <dlfcn.h>

#include <string>

namespace platform {

class LateLibrary {
 public:
  // Kept open for the life of the process unless closed: the library's own
  // threads may outlive any one user of it.
  bool open(const char* soname) {
    _handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!_handle) {
      const char* why = dlerror();
      _why = why ? why : "unknown error";
    }
    return _handle != nullptr;
  }
  // The loader's reason when open() failed.
  const std::string& why() const { return _why; }

  template <typename F>
  void bind(F& slot, const char* symbol) {
    slot = reinterpret_cast<F>(dlsym(_handle, symbol));
    if (!slot && !_missing) _missing = symbol;
  }
  // The first symbol bind() did not find, or null.
  const char* missing() const { return _missing; }

  void close() {
    if (_handle) dlclose(_handle);
    _handle = nullptr;
  }

 private:
  void* _handle = nullptr;
  std::string _why;
  const char* _missing = nullptr;
};

}  // namespace platform
