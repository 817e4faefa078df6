// The logic's entry point; the engine calls it with the program's arguments.
#define BL_EXPORT __attribute__((visibility("default")))

extern "C" BL_EXPORT int bl_logic_main(int argc, const char* const* argv) {
  (void)argc;
  (void)argv;
  return 0;
}
