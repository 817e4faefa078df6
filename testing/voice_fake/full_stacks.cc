// The voice tests' leak reports unwind each allocation in full: GStreamer and
// GLib are built without frame pointers, so the quick unwinder stops at
// g_malloc and no third-party leak could be told from one of ours.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0:malloc_context_size=24"; }
