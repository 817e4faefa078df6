#pragma once
// The total of unread messages over the viewer's circles and one-to-one chats:
// one request in flight at a time, listeners of `count` told only on a change.
// An answer counts only for the viewer it was asked for.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/async/event.h"
#include "base/async/task.h"
#include "base/observe/value.h"

namespace bl {

class CircleUnread {
 public:
  static CircleUnread& instance();
  static void resetForTest();

  base::Value<int> count{0};

  // Calls made while one runs share its request and finish with it.
  base::Task<> refresh();
  // Sign-out: the total goes to 0 and the circle cache is emptied.
  void clear();

 private:
  base::Task<> fetch(std::shared_ptr<base::Event> done, std::optional<std::string> viewer, std::int64_t generation);

  std::shared_ptr<base::Event> _inFlight;
  std::int64_t _generation = 0;
};

}  // namespace bl
