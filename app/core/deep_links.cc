/*
 * Works out which kind of link a text from outside is and passes its decoded target to one hook.
 * The link recognisers all read the address through siteUriOf, which rewrites the custom scheme as
 * a web address first, so one set of path rules serves both forms. deliver rules out file
 * locations, then tries the recognisers in turn; a file's display name is asked for over the
 * channel before its hook is called. A launch link waits in gLaunchLink until start takes it, so
 * noteLaunchArguments has to run before start, and the hooks should be filled by then too.
 */
#include "core/deep_links.h"

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <memory>

#include "core/service_host.h"
#include "ui/channels/method_channel.h"

namespace bl {

namespace {

constexpr const char* kChannel = "brisalune/links";

// Set by noteLaunchArguments and emptied by start.
std::optional<std::string> gLaunchLink;

// Built anew for each use; start and stop reach the same channel through its name and messenger,
// not through a shared object.
ui::MethodChannel channel() { return ui::MethodChannel(ui::Messenger::instance().logic(), kChannel); }

// A question to the platform; any failure (no platform side included) is no answer.
base::Task<std::optional<std::string>> ask(std::string method, ui::Encodable argument = {}) {
  try {
    ui::MethodChannel links = channel();
    ui::Encodable answer = co_await links.invokeMethod(std::move(method), std::move(argument));
    co_return answer.stringOr();
  } catch (...) {
    co_return std::nullopt;
  }
}

// Changes ASCII letters only, whatever the locale, so UTF-8 bytes survive and the length stays the
// same.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(g_ascii_tolower(c));
  return out;
}

// substr stops at the end of s, so a text shorter than the prefix simply compares unequal.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The result is a view into the argument, which must outlive it.
std::string_view trim(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

// unique_ptr skips the deleter for null, so a failed parse needs no special care.
struct UriDeleter {
  void operator()(GUri* u) const { g_uri_unref(u); }
};
using UriPtr = std::unique_ptr<GUri, UriDeleter>;

// Path and query stay percent-encoded until they have been split. Otherwise "a%2Fb" would become
// two segments, and "%26" inside a value would end the parameter.
constexpr GUriFlags kParseFlags =
    GUriFlags(G_URI_FLAGS_ENCODED_PATH | G_URI_FLAGS_ENCODED_QUERY | G_URI_FLAGS_ENCODED_FRAGMENT);

UriPtr parseUri(const std::string& text) { return UriPtr(g_uri_parse(text.c_str(), kParseFlags, nullptr)); }

// GLib needs a terminated string, hence the copy. A broken escape or an encoded NUL ("%00") gives
// null, passed on as nullopt.
std::optional<std::string> unescape(std::string_view s) {
  std::string raw(s);
  gchar* out = g_uri_unescape_string(raw.c_str(), nullptr);
  if (!out) return std::nullopt;
  std::string r(out);
  g_free(out);
  return r;
}

// Path segments of a raw path, decoded; empty segments are dropped.
std::optional<std::vector<std::string>> segmentsOf(std::string_view path) {
  std::vector<std::string> out;
  std::size_t i = 0;
  // After a trailing slash i equals the size; that last pass adds nothing and ends the loop.
  // "/content//42/" gives "content" and "42".
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) {
      auto seg = unescape(path.substr(i, j - i));
      // One undecodable segment voids the whole path; leaving it out would shift the later
      // segments into the wrong places.
      if (!seg) return std::nullopt;
      if (!seg->empty()) out.push_back(std::move(*seg));
    }
    i = j + 1;
  }
  return out;
}

// An address with its raw query. GLib refuses a query with broken escapes,
// which is still an address here (its query just cannot be decoded), so the
// query is taken apart by hand when the whole text does not parse.
struct Parsed {
  UriPtr uri;
  std::optional<std::string> query;
};

Parsed parseAddress(const std::string& text) {
  if (UriPtr uri = parseUri(text)) {
    const char* q = g_uri_get_query(uri.get());
    // q points into the GUri, which lives on in the result after the move, so it can still be
    // copied here.
    return {std::move(uri), q ? std::optional<std::string>(q) : std::nullopt};
  }
  std::size_t hash = text.find('#');
  std::size_t mark = text.find('?');
  // A "?" behind the "#" belongs to the fragment and starts no query. Without a "#", hash is npos,
  // the largest value, so the comparison never refuses.
  if (mark == std::string::npos || mark > hash) return {};
  UriPtr head = parseUri(text.substr(0, mark));
  if (!head) return {};
  // The query ends at the "#": "?b=%zz#c" leaves "b=%zz". The head was parsed alone, so the
  // fragment is lost.
  return {std::move(head), text.substr(mark + 1, hash == std::string::npos ? std::string::npos : hash - mark - 1)};
}

// parsed.uri must not be null; siteUriOf checks it before both calls. The query is passed on raw,
// so a broken one spoils just the links that read parameters.
std::optional<SiteUri> fromUri(const Parsed& parsed, std::string text) {
  const char* path = g_uri_get_path(parsed.uri.get());
  auto segments = segmentsOf(path ? path : "");
  if (!segments) return std::nullopt;
  return SiteUri{std::move(text), std::move(*segments), parsed.query};
}

// Query parameters, or none when the query cannot be decoded.
std::optional<std::vector<std::pair<std::string, std::string>>> paramsOf(const SiteUri& site) {
  std::vector<std::pair<std::string, std::string>> out;
  // No query is an empty list, not nullopt, so callers can take nullopt to mean undecodable.
  if (!site.query || site.query->empty()) return out;
  // The form flag also reads "+" as a blank. A piece without "=" fails the whole parse, and of a
  // repeated name the last value wins. The table gives no fixed order, so callers look parameters
  // up by name.
  GHashTable* table = g_uri_parse_params(site.query->c_str(), -1, "&", G_URI_PARAMS_WWW_FORM, nullptr);
  if (!table) return std::nullopt;
  GHashTableIter it;
  gpointer key, value;
  g_hash_table_iter_init(&it, table);
  while (g_hash_table_iter_next(&it, &key, &value)) {
    // The strings belong to the table and go with the unref below, so they are copied.
    out.emplace_back(static_cast<const char*>(key), static_cast<const char*>(value));
  }
  g_hash_table_unref(table);
  return out;
}

std::optional<std::string> param(const std::vector<std::pair<std::string, std::string>>& params,
                                 std::string_view name) {
  for (const auto& [k, v] : params) {
    if (k == name) return v;
  }
  return std::nullopt;
}

// A decimal integer with an optional sign; none when it does not read wholly.
std::optional<std::int64_t> parseInt(std::string_view s) {
  // from_chars accepts a leading "-" but not a "+".
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Overflow sets ec, and text left over, as in "90s", leaves ptr short of the end; both count as
  // no number.
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// all_of is true for an empty range, so empty text is refused separately.
bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The digit check comes first because parseInt would let a sign through. "007" reads as 7, while
// "+7", "0" and a number too large for 64 bits give none.
std::optional<std::int64_t> positiveId(std::string_view digits) {
  if (!allDigits(digits)) return std::nullopt;
  auto v = parseInt(digits);
  if (!v || *v <= 0) return std::nullopt;
  return v;
}

// The shape of a TV code once the TV feature normalises it: six characters of
// A-Z without I and O, and 2-9, with blanks and hyphens ignored.
bool isTvCodeShape(std::string_view code) {
  static constexpr std::string_view kAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string packed;
  for (char c : code) {
    if (c == '-' || g_ascii_isspace(c)) continue;
    packed += static_cast<char>(g_ascii_toupper(c));
  }
  // The length is taken after packing: "abc-234" becomes "ABC234" and fits, while "ab0-234" has a
  // 0, which the alphabet lacks.
  return packed.size() == 6 &&
         std::all_of(packed.begin(), packed.end(), [](char c) { return kAlphabet.find(c) != std::string_view::npos; });
}

// The shape of a family invitation code once normalised: 16 characters of the
// Crockford base-32 alphabet, with blanks, hyphens, underscores, dots and
// dashes ignored and O, I, L read as 0, 1, 1.
bool isInviteCodeShape(std::string_view code) {
  static constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  std::string packed;
  std::size_t i = 0;
  while (i < code.size()) {
    std::string_view rest = code.substr(i);
    // The loop goes byte by byte, and each of these two dashes is three bytes in UTF-8, so they
    // are matched whole and skipped together.
    if (startsWith(rest, "\u2013") || startsWith(rest, "\u2014")) {
      i += 3;
      continue;
    }
    char c = code[i++];
    if (g_ascii_isspace(c) || c == '-' || c == '_' || c == '.') continue;
    c = static_cast<char>(g_ascii_toupper(c));
    if (c == 'O') c = '0';
    if (c == 'I' || c == 'L') c = '1';
    packed += c;
  }
  return packed.size() == 16 &&
         std::all_of(packed.begin(), packed.end(), [](char c) { return kAlphabet.find(c) != std::string_view::npos; });
}

// nullopt means the text is not this link at all. A link whose code is missing or unreadable still
// gives a text, so isLink accepts it and deliver still calls the hook. A good code is returned as
// written: "abc-234" keeps its hyphen and small letters.
std::optional<std::string> codeLinkOf(std::string_view text, std::string_view word) {
  auto site = DeepLinks::siteUriOf(text);
  if (!site || site->segments.size() != 1 || site->segments[0] != word) return std::nullopt;
  auto params = paramsOf(*site);
  if (!params) return std::string("?");
  auto code = param(*params, "code");
  if (!code) return std::string();
  // Only a code of the TV's shape travels on; another text stands as unreadable.
  if (code->empty() || isTvCodeShape(*code)) return code;
  return std::string("?");
}

// A watch link needs no test of its own, since watchPlaceOf accepts nothing that contentIdOf
// refuses.
bool isLink(std::string_view text) {
  return DeepLinks::contentIdOf(text) || DeepLinks::partyCodeOf(text) || DeepLinks::pairLinkOf(text) ||
         DeepLinks::castLinkOf(text) || DeepLinks::familyInviteOf(text);
}

// Takes its own copy of the text, because the coroutine is suspended while it waits for the name.
// The question carries the location as given, not the decoded path.
base::Task<> deliverFile(std::string text) {
  ui::Encodable location(text);
  std::optional<std::string> name = co_await ask("displayName", std::move(location));
  std::string path = text;
  if (lower(text.substr(0, 7)) == "file://") {
    std::string uri = "file://" + text.substr(7);
    if (gchar* p = g_filename_from_uri(uri.c_str(), nullptr, nullptr)) {
      path = p;
      g_free(p);
    } else if (auto decoded = unescape(uri.substr(7))) {
      path = *decoded;
    }
  }
  DeepLinks::onFile(path, name);
}

}  // namespace

// For example "WatchPlace(s1 e3 t90)", or "WatchPlace(snull enull t90)" without an episode.
std::string WatchPlace::toString() const {
  auto opt = [](const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : std::string("null"); };
  return "WatchPlace(s" + opt(season) + " e" + opt(episode) + " t" + std::to_string(seconds) + ")";
}

bool isSiteHost(std::string_view host) {
  std::string h = lower(host);
  if (!h.empty() && h.back() == '.') h.pop_back();
  if (startsWith(h, "www.")) h.erase(0, 4);
  return h == kServiceHost || h == kSecondLinkHost;
}

std::optional<SiteUri> DeepLinks::siteUriOf(std::optional<std::string_view> text) {
  if (!text || text->empty()) return std::nullopt;
  std::string trimmed(trim(*text));
  Parsed parsed = parseAddress(trimmed);
  // g_uri_parse takes absolute addresses only, so past this point there is a scheme, and a bare
  // "content/42" has already been refused.
  if (!parsed.uri) return std::nullopt;
  GUri* uri = parsed.uri.get();
  std::string scheme = lower(g_uri_get_scheme(uri));
  if (scheme == "brisalune") {
    const char* host = g_uri_get_host(uri);
    if (!host || !*host) return std::nullopt;
    std::string built = "https://" + std::string(kServiceHost) + "/" + lower(host);
    const char* path = g_uri_get_path(uri);
    if (path && *path) {
      if (*path != '/') built += '/';
      built += path;
    }
    if (parsed.query) built += "?" + *parsed.query;
    Parsed site = parseAddress(built);
    if (!site.uri) return std::nullopt;
    return fromUri(site, built);
  }
  if (scheme == "https" || scheme == "http") {
    const char* host = g_uri_get_host(uri);
    if (!host) return std::nullopt;
    std::string h = lower(host);
    if (startsWith(h, "www.")) h.erase(0, 4);
    if (!isSiteHost(h)) return std::nullopt;
    return fromUri(parsed, trimmed);
  }
  return std::nullopt;
}

std::optional<std::int64_t> DeepLinks::contentIdOf(std::string_view text) {
  auto site = siteUriOf(text);
  if (!site || site->segments.size() != 2 || site->segments[0] != "content") return std::nullopt;
  const std::string& seg = site->segments[1];
  if (allDigits(seg)) return positiveId(seg);
  // A slug: any text, a hyphen, then the id.
  std::size_t dash = seg.rfind('-');
  // The last hyphen counts, so "the-100-42" gives 42. "-42" has no slug before the hyphen and is
  // refused; "abc-" leaves no digits, so positiveId refuses it.
  if (dash == std::string::npos || dash == 0) return std::nullopt;
  std::string_view head(seg.data(), dash);
  // Segments are already decoded, so "%0A" in a slug arrives here as a real line break.
  if (head.find_first_of("\n\r") != std::string_view::npos) return std::nullopt;
  return positiveId(std::string_view(seg).substr(dash + 1));
}

std::optional<WatchPlace> DeepLinks::watchPlaceOf(std::string_view text) {
  if (!contentIdOf(text)) return std::nullopt;
  auto site = siteUriOf(text);
  // site can be dereferenced unchecked because contentIdOf has already accepted the same text.
  auto params = paramsOf(*site);
  if (!params) return std::nullopt;
  if (param(*params, "play") != "1") return std::nullopt;
  auto number = [&](std::string_view name) -> std::optional<std::int64_t> {
    auto v = param(*params, name);
    return v ? parseInt(*v) : std::nullopt;
  };
  WatchPlace place;
  auto e = number("e");
  // The season counts only beside an episode: "play=1&e=3" is season 1, episode 3, while
  // "play=1&s=2&t=90" keeps just the 90 seconds. Season 0 is allowed.
  if (e && *e >= 1) {
    place.episode = e;
    auto s = number("s");
    place.season = s && *s >= 0 ? *s : 1;
  }
  auto t = number("t");
  // A missing, negative or unreadable time starts at the beginning instead of refusing the link.
  place.seconds = t && *t >= 0 ? *t : 0;
  return place;
}

std::optional<std::string> DeepLinks::partyCodeOf(std::string_view text) {
  auto site = siteUriOf(text);
  if (!site || site->segments.size() != 2 || site->segments[0] != "party") return std::nullopt;
  // Capitals are refused, not folded, so the hook gets the code exactly as it stood in the link.
  const std::string& code = site->segments[1];
  bool shaped = code.size() == 10 && std::all_of(code.begin(), code.end(), [](char c) {
                  return (c >= 'a' && c <= 'z') || (c >= '2' && c <= '9');
                });
  return shaped ? std::optional(code) : std::nullopt;
}

std::optional<std::string> DeepLinks::pairLinkOf(std::string_view text) { return codeLinkOf(text, "pair"); }

std::optional<std::string> DeepLinks::castLinkOf(std::string_view text) { return codeLinkOf(text, "cast"); }

std::optional<std::string> DeepLinks::familyInviteOf(std::string_view text) {
  auto site = siteUriOf(text);
  if (!site || site->segments.size() != 3 || site->segments[0] != "family" || site->segments[1] != "join") {
    return std::nullopt;
  }
  // Only a code of the invitation's shape travels on to the service.
  if (!isInviteCodeShape(site->segments[2])) return std::nullopt;
  // The code goes on as written, with its separators; the normalised form serves the shape check
  // alone.
  return site->segments[2];
}

bool DeepLinks::isFileLocation(std::optional<std::string_view> text) {
  if (!text || text->empty()) return false;
  std::string l = lower(*text);
  if (startsWith(l, "content://") || startsWith(l, "file://")) return true;
  // Other schemes are ruled out before the drive test below, which looks for ":\\" anywhere and
  // could otherwise match inside a web address.
  if (l.find("://") != std::string::npos) return false;
  return startsWith(l, "/") || startsWith(l, "\\\\") || l.find(":\\") != std::string::npos;
}

void DeepLinks::noteLaunchArguments(const std::vector<std::string>& args) {
  // Each call starts afresh, so arguments without a link also forget an earlier one.
  gLaunchLink.reset();
  for (const std::string& arg : args) {
    // Options and files are passed over here, and the search goes on to the next argument.
    if (startsWith(arg, "-") || isFileLocation(arg)) continue;
    if (isLink(arg)) {
      gLaunchLink = arg;
      return;
    }
  }
}

// The file test comes first. The order of the link tests does not matter, since their first
// segments differ and no text can match two kinds. A text that matches none is dropped silently.
base::Task<> DeepLinks::deliver(std::string text) {
  if (isFileLocation(text)) {
    co_await deliverFile(std::move(text));
    co_return;
  }
  if (auto code = partyCodeOf(text)) {
    onParty(*code);
    co_return;
  }
  if (auto code = pairLinkOf(text)) {
    onPair(*code);
    co_return;
  }
  if (auto code = castLinkOf(text)) {
    onCast(*code);
    co_return;
  }
  if (auto code = familyInviteOf(text)) {
    onFamilyInvite(*code);
    co_return;
  }
  if (auto id = contentIdOf(text)) {
    auto place = watchPlaceOf(text);
    // Without a watch hook the title is still opened, but the place to start from is lost.
    if (place && onWatch) {
      onWatch(*id, *place);
    } else {
      onTitle(*id, std::nullopt);
    }
  }
}

base::Task<> DeepLinks::start() {
  // Installed before the first question, so a link the platform sends while start is waiting for
  // an answer already has a handler.
  channel().setAsyncMethodCallHandler([](ui::MethodCall call) -> base::Task<ui::Encodable> {
    if (call.method == "link") {
      if (call.arguments.isString()) co_await deliver(call.arguments.asString());
    } else if (call.method == "args") {
      // deliverArguments takes a reference, which stays good across the wait because call lives in
      // this coroutine's frame.
      co_await deliverArguments(call.arguments);
    }
    co_return ui::Encodable();
  });
  std::optional<std::string> initial = co_await ask("initial");
  if (initial) co_await deliver(*initial);
  // Emptied before the wait, so the link cannot be delivered again by a second start.
  std::optional<std::string> launch = std::exchange(gLaunchLink, std::nullopt);
  if (launch) co_await deliver(*launch);
}

base::Task<> DeepLinks::deliverArguments(const ui::Encodable& value) {
  if (!value.isList()) co_return;
  for (const ui::Encodable& item : value.asList()) {
    if (!item.isString()) continue;
    std::string text = item.asString();
    if (startsWith(text, "-")) continue;
    // Unlike noteLaunchArguments, a file location counts here as well. Just the first match is
    // delivered; the rest of the list is ignored.
    if (isFileLocation(text) || isLink(text)) {
      co_await deliver(std::move(text));
      co_return;
    }
  }
}

// Leaves gLaunchLink as it is.
void DeepLinks::stop() { channel().setMethodCallHandler({}); }

// The reference is to the live variable, so what it shows changes once start has taken the link.
const std::optional<std::string>& DeepLinks::launchLink() { return gLaunchLink; }

}  // namespace bl
