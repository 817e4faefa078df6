/*
 * Sends the profile editor's requests: a username check, a change of text fields and a portrait
 * upload. The check turns every failure into "unknown", while the two writes let theirs reach the
 * caller. portraitContentType derives an image type from a file name, in the form uploadAvatar
 * takes.
 */
#include "features/me/data/profile_edit_api.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/i18n/tr.h"

namespace bl {

using base::Json;

// Three outcomes: true, false, or none when the answer can't be had or read. Callers must not take
// none for "taken".
base::Task<std::optional<bool>> ProfileEditApi::isUsernameAvailable(std::string username) {
  try {
    auto asking = api().postJson("/api/auth/is-username-available", Json{{"username", std::move(username)}});
    Json answer = (co_await asking).value_or(Json());
    if (!answer.is_object()) co_return std::nullopt;
    // The flag may sit at the top level or inside "data"; a null "data" is ignored.
    if (answer.contains("data") && !answer["data"].is_null()) answer = answer["data"];
    if (!answer.is_object() || !answer.contains("available") || !answer["available"].is_boolean())
      co_return std::nullopt;
    co_return answer["available"].get<bool>();
  } catch (const std::exception&) {
    co_return std::nullopt;
  }
}

base::Task<void> ProfileEditApi::update(std::map<std::string, std::string> fields) {
  // With nothing to change, no request is sent.
  if (fields.empty()) co_return;
  Json body = Json::object();
  for (auto& [k, v] : fields) body[k] = std::move(v);
  auto sent = api().postJson("/api/auth/update-user", std::move(body));
  co_await sent;
}

base::Task<std::string> ProfileEditApi::uploadAvatar(std::string path, std::string contentType, std::string fileName) {
  auto sent = api().postMultipart("/api/profile/avatar", {},
                                  {UploadFile{.field = "file",
                                              .filename = std::move(fileName),
                                              .contentType = std::move(contentType),
                                              .path = std::move(path)}});
  const Json answer = (co_await sent).value_or(Json());
  // A successful upload without a usable url still counts as a failure, since the caller needs the
  // address.
  if (answer.is_object() && answer.contains("url") && answer["url"].is_string() &&
      !answer["url"].get<std::string>().empty())
    co_return answer["url"].get<std::string>();
  throw ApiException(tr("The image uploaded, but no url came back"));
}

std::optional<std::string> portraitContentType(const std::string& fileName) {
  // Only the last dot counts: "me.old.PNG" gives "png". A name without a dot is tested whole.
  const std::size_t dot = fileName.rfind('.');
  std::string ext = dot == std::string::npos ? fileName : fileName.substr(dot + 1);
  // The unsigned char parameter matters: tolower is undefined for negative values, which non-ASCII
  // bytes can be.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  if (ext == "png") return "image/png";
  if (ext == "webp") return "image/webp";
  if (ext == "gif") return "image/gif";
  return std::nullopt;
}

}  // namespace bl
