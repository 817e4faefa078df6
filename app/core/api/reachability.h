#pragma once
// Whether the service could not be reached: set by a retrying request that
// failed offline with no answered try, cleared by the next answered request.

#include "base/observe/notifier.h"

namespace bl {

class Reachability : public base::Notifier {
 public:
  static Reachability& instance();
  bool isUnreachable() const { return _unreachable; }
  void unreachable();
  void reached();
  void resetForTest() { _unreachable = false; }

 private:
  bool _unreachable = false;
};

}  // namespace bl
