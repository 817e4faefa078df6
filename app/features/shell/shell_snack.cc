/*
 * Hands out one key for the whole process, created on first use.
 */
#include "features/shell/shell_snack.h"

namespace bl {

const ui::GlobalKey& rootMessengerKey() {
  static const ui::GlobalKey key;
  return key;
}

}  // namespace bl
