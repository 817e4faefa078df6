#pragma once
// The calls of the profile edit sheet: whether a user name is free, the save
// of the changed fields, and the portrait upload (streamed from its file).

#include <map>
#include <optional>
#include <string>

#include "base/async/task.h"

namespace bl {

class ProfileEditApi {
 public:
  // None when the service does not say, or the call fails; never throws.
  static base::Task<std::optional<bool>> isUsernameAvailable(std::string username);
  // Sends nothing for an empty map.
  static base::Task<void> update(std::map<std::string, std::string> fields);
  // The new image address; an answer without one fails.
  static base::Task<std::string> uploadAvatar(std::string path, std::string contentType, std::string fileName);
};

// "image/jpeg" and the like for a portrait's file name; none for other kinds.
std::optional<std::string> portraitContentType(const std::string& fileName);

}  // namespace bl
