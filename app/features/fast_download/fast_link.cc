/*
 * Stores a fast-download link as JSON, reads it back strictly, and finds an address that can be
 * used now. The stored address is returned while it is fresh; otherwise the choice kept in the
 * link is posted again and the matching file's address is taken. Renewing leaves the link itself
 * unchanged, so the caller gets only the new address.
 */
#include "features/fast_download/fast_link.h"

#include "base/async/clock.h"
#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "features/fast_download/fast_download_api.h"

namespace bl {

namespace {

// A null counts as missing.
const base::Json& required(const base::Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) throw base::JsonTypeError(std::string("fast link without \"") + key + "\"");
  return *it;
}
// Takes a double too and drops its fraction, so 1.9e3 reads as 1900.
std::int64_t number(const base::Json& v, const char* key) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number()) return static_cast<std::int64_t>(v.get<double>());
  throw base::JsonTypeError(std::string("fast link \"") + key + "\" is not a number");
}
std::string text(const base::Json& v, const char* key) {
  if (!v.is_string()) throw base::JsonTypeError(std::string("fast link \"") + key + "\" is not a text");
  return v.get<std::string>();
}
// Missing or null gives nullopt, but a value of the wrong type still throws.
std::optional<std::int64_t> optionalNumber(const base::Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return std::nullopt;
  return number(*it, key);
}

ApiException gone(const char* message) {
  return ApiException(tr(message), {.status = 404, .failure = ApiFailure::none});
}

}  // namespace

// Unset numbers and an empty subtitle list are left out, and fromJson reads their absence back as
// the same state.
base::Json FastLink::toJson() const {
  base::Json j{{"url", url}, {"exp", expiresAtMs}, {"cid", contentId}};
  if (season) j["s"] = *season;
  if (episode) j["e"] = *episode;
  j["q"] = quality;
  j["a"] = audio;
  if (!subtitles.empty()) j["subs"] = subtitles;
  return j;
}

FastLink FastLink::fromJson(const base::Json& j) {
  if (!j.is_object()) throw base::JsonTypeError("fast link is not an object");
  FastLink link{.url = text(required(j, "url"), "url"),
                .expiresAtMs = number(required(j, "exp"), "exp"),
                .contentId = number(required(j, "cid"), "cid"),
                .season = optionalNumber(j, "s"),
                .episode = optionalNumber(j, "e"),
                .quality = number(required(j, "q"), "q"),
                .audio = text(required(j, "a"), "a")};
  auto subs = j.find("subs");
  if (subs != j.end() && !subs->is_null()) {
    if (!subs->is_array()) throw base::JsonTypeError("fast link \"subs\" is not a list");
    // An entry that is not a string is kept as its JSON text, so 3 becomes "3".
    for (const auto& s : *subs) link.subtitles.push_back(s.is_string() ? s.get<std::string>() : s.dump());
  }
  return link;
}

base::Task<std::string> FastLink::current(bool force) const {
  if (!force && freshAt(base::clock().wallMs())) co_return url;
  // A whole season's answer holds many files, and nothing here tells which one this link meant, so
  // it stops before asking.
  if (season && !episode) throw gone("This episode is no longer on the store");
  FastChoice choice{.season = season,
                    .episodes = episode ? std::optional(std::vector<std::int64_t>{*episode}) : std::nullopt,
                    .quality = quality,
                    .audio = audio,
                    .subtitles = subtitles};
  auto asking = FastDownloadApi::links(contentId, std::move(choice));
  const FastLinks links = co_await asking;
  for (const auto& f : links.files)
    if (!episode || f.episode == episode) co_return f.url;
  throw gone("This title is no longer on the store");
}

base::Task<std::string> currentFastLink(base::Json stored, bool force) {
  // The link lives in this coroutine's frame because current reads its fields after waiting.
  const FastLink link = FastLink::fromJson(stored);
  auto renewing = link.current(force);
  co_return co_await renewing;
}

}  // namespace bl
