#pragma once
// The signed-in viewer's inbox and the messages of the chats opened last, kept
// on the device so the circles screen and a chat show what the viewer last saw
// before the service answers. One owner at a time: what was saved for another
// account is neither shown nor kept, and only the owner's id is ever written.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "features/circle/data/circle_models.h"

namespace bl {

class CircleCache {
 public:
  static constexpr const char* kKey = "bl:circles:v1";
  static constexpr std::size_t kMessagesPerChat = 40;
  static constexpr std::size_t kChats = 8;

  static CircleCache& instance();
  static void resetForTest();

  // Reads the preference once; later calls find it read.
  base::Task<> load();
  std::optional<std::vector<CircleListItem>> inbox() const;
  std::optional<std::vector<CircleMessage>> messagesFor(std::int64_t circleId) const;
  void saveInbox(std::vector<CircleListItem> items);
  // Keeps the newest 40 and the 8 chats stamped last.
  void saveMessages(std::int64_t circleId, std::vector<CircleMessage> messages);
  // Drops a chat and its inbox row (after leaving or deleting a circle).
  void forget(std::int64_t circleId);
  // Empties the cache and removes its preference (sign-out).
  void clear();

 private:
  struct Chat {
    std::vector<CircleMessage> items;
    std::int64_t at = 0;
  };

  bool isMine() const;
  void readStored();
  void adopt();
  std::int64_t stamp();
  void evict();
  void save() const;

  std::optional<std::vector<CircleListItem>> _inbox;
  std::map<std::int64_t, Chat> _chats;
  std::int64_t _lastStamp = 0;
  std::optional<std::string> _owner;
  bool _loaded = false;
};

}  // namespace bl
