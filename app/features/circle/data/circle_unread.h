#pragma once
// The circles' unread count. Stand-in until the circles land: always 0.

#include "base/async/task.h"

namespace bl {

class CircleUnread {
 public:
  static CircleUnread& instance() {
    static CircleUnread unread;
    return unread;
  }
  base::Task<> refresh() { co_return; }
  void clear() {}
};

}  // namespace bl
