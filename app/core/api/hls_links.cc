/*
 * Splits signed links into their parts and keeps the newest expiry and signature of each title in
 * one process-wide table. note() fills that table, and exp() and fresh() compare a link with it,
 * while shortLived() weighs the link's own expiry against the clock. Each of them parses first, so
 * a link of another shape never reaches the table.
 */
#include "core/api/hls_links.h"

#include <map>
#include <regex>

#include "base/async/clock.h"

namespace bl {

namespace {

// For example "/hls-a/1700/ab/t9/s1e2/x.ts?q=1" gives prefix "/hls-a", expiry 1700, signature
// "ab", title "t9/s1e2", rest "/x.ts" and tail "?q=1".
struct Signed {
  std::string prefix;
  std::int64_t expiry = 0;
  std::string signature;
  std::string title;
  std::string rest;
  std::string tail;  // the query and fragment, as given
};

struct Newest {
  std::int64_t expiry = 0;
  std::string signature;
};

std::map<std::string, Newest>& table() {
  static std::map<std::string, Newest> t;
  return t;
}

std::optional<Signed> parse(std::string_view link) {
  static const std::regex kPattern(
      R"(^((?:https?://[^/]+)?/hls-[a-z])/(\d+)/([A-Za-z0-9_-]+)/([a-z0-9]+(?:/(?:s\d+)?e\d+)?)(/.*)?$)");
  const std::size_t cut = link.find_first_of("?#");
  const std::string path(link.substr(0, cut));
  std::smatch m;
  if (!std::regex_match(path, m, kPattern)) return std::nullopt;
  Signed s;
  s.prefix = m[1];
  // The pattern takes any number of digits, so an expiry too large for 64 bits makes stoll throw;
  // such a link counts as unsigned.
  try {
    s.expiry = std::stoll(m[2]);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  s.signature = m[3];
  s.title = m[4];
  s.rest = m[5].matched ? std::string(m[5]) : std::string();
  if (cut != std::string_view::npos) s.tail = std::string(link.substr(cut));
  return s;
}

}  // namespace

bool HlsLinks::note(std::string_view link) {
  auto s = parse(link);
  if (!s) return false;
  auto& t = table();
  auto it = t.find(s->title);
  if (it != t.end() && s->expiry <= it->second.expiry) return false;
  // Stored before onNote is called, so a listener that calls fresh() already gets this pair.
  t[s->title] = Newest{s->expiry, s->signature};
  onNote(std::string(link));
  return true;
}

std::optional<std::int64_t> HlsLinks::exp(std::string_view link) {
  auto s = parse(link);
  if (!s) return std::nullopt;
  auto it = table().find(s->title);
  const std::int64_t known = it == table().end() ? 0 : it->second.expiry;
  return std::max(s->expiry, known);
}

std::string HlsLinks::fresh(std::string_view link) {
  auto s = parse(link);
  if (!s) return std::string(link);
  auto it = table().find(s->title);
  if (it == table().end() || it->second.expiry <= s->expiry) return std::string(link);
  // With 2000 and "zz" known for t9, "/hls-a/1700/ab/t9/x.ts" becomes "/hls-a/2000/zz/t9/x.ts".
  return s->prefix + "/" + std::to_string(it->second.expiry) + "/" + it->second.signature + "/" + s->title + s->rest +
         s->tail;
}

bool HlsLinks::shortLived(std::string_view link) {
  auto s = parse(link);
  if (!s) return false;
  const std::int64_t nowSeconds = base::clock().wallMs() / 1000;
  return s->expiry - nowSeconds <= 3600;
}

void HlsLinks::resetForTest() {
  table().clear();
  onNote.reset();
}

}  // namespace bl
