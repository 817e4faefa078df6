// The engine library's identity, so the shared object is never empty.
namespace ui {
const char* engineName() { return "uiengine"; }
}  // namespace ui
