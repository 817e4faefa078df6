#pragma once
// One release file on the service, as every record that names a file carries it:
// where it sits (channel, message), its name and its size in bytes.

#include <cstdint>
#include <string>

namespace bl {

struct FileRef {
  std::int64_t channelId = 0;
  std::int64_t messageId = 0;
  std::string fileName;
  std::int64_t size = 0;
};

}  // namespace bl
