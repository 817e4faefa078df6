#include "core/version.h"

namespace bl {
const char* appVersion() { return kAppVersion; }
}  // namespace bl
