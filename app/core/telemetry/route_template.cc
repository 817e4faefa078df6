#include "core/telemetry/route_template.h"

#include <set>
#include <vector>

namespace bl {

namespace {

// The allowlist that decides what may appear in a template as written. Matching is exact and
// case-sensitive, so "home" stays and "Home" becomes ":p". Add a word here when a route gains a
// fixed segment; a forgotten one costs detail, since its segment turns into ":p", but lets nothing
// through. Keep out words that could just as well be a user's own input, because they would be
// shown as they are. Order has no meaning, and a repeated word changes nothing in a set. The
// entries are views of string literals, which live as long as the program.
const std::set<std::string_view>& knownWords() {
  static const std::set<std::string_view> words = {"api",
                                                   "healthz",
                                                   "lib",
                                                   "svc",
                                                   "am",
                                                   "catalog",
                                                   "events",
                                                   "promo",
                                                   "row",
                                                   "title",
                                                   "trial",
                                                   "account",
                                                   "activity",
                                                   "agent",
                                                   "alerts",
                                                   "appearance",
                                                   "auth",
                                                   "auth-helper",
                                                   "avatar",
                                                   "beat",
                                                   "because",
                                                   "browse",
                                                   "buttons",
                                                   "cards",
                                                   "catalogue-subs",
                                                   "circles",
                                                   "claim",
                                                   "close",
                                                   "collection",
                                                   "collection-progress",
                                                   "config",
                                                   "content",
                                                   "dm",
                                                   "download",
                                                   "download-stats",
                                                   "email",
                                                   "email-change",
                                                   "email-exists",
                                                   "episode-guide",
                                                   "episodes",
                                                   "errors",
                                                   "fast-download",
                                                   "file",
                                                   "files",
                                                   "free-episode",
                                                   "free-episode-end",
                                                   "follow",
                                                   "follow-picks",
                                                   "franchise",
                                                   "franchises",
                                                   "genres",
                                                   "geo",
                                                   "get-session",
                                                   "gift",
                                                   "hls",
                                                   "home",
                                                   "imports",
                                                   "ingest",
                                                   "interactions",
                                                   "items",
                                                   "latest",
                                                   "leave",
                                                   "letterboxd",
                                                   "links",
                                                   "lists",
                                                   "local",
                                                   "markers",
                                                   "markets",
                                                   "me",
                                                   "members",
                                                   "messages",
                                                   "milestones",
                                                   "mine",
                                                   "mobile-callback",
                                                   "moments",
                                                   "new",
                                                   "node",
                                                   "opensubtitles",
                                                   "options",
                                                   "orders",
                                                   "patreon",
                                                   "payments",
                                                   "people",
                                                   "plans",
                                                   "playback-prefs",
                                                   "poll",
                                                   "poll-vote",
                                                   "popular",
                                                   "premium",
                                                   "profile",
                                                   "proof",
                                                   "public",
                                                   "react",
                                                   "read",
                                                   "recipient",
                                                   "recommendations",
                                                   "referrals",
                                                   "relationship",
                                                   "releases",
                                                   "renew",
                                                   "replies",
                                                   "reviews",
                                                   "saved",
                                                   "search",
                                                   "search-users",
                                                   "season",
                                                   "series",
                                                   "set-password",
                                                   "share-targets",
                                                   "shown",
                                                   "sign-in",
                                                   "sign-out",
                                                   "sign-up",
                                                   "similar",
                                                   "social",
                                                   "start",
                                                   "stats",
                                                   "status",
                                                   "stream",
                                                   "studios",
                                                   "subtitles",
                                                   "support",
                                                   "tags",
                                                   "tap",
                                                   "taste",
                                                   "telegram",
                                                   "tickets",
                                                   "tonight",
                                                   "top-rated",
                                                   "trending",
                                                   "tv-pair",
                                                   "unread",
                                                   "user",
                                                   "vote",
                                                   "votes",
                                                   "watch",
                                                   "watch-party",
                                                   "watch-progress",
                                                   "watch-type",
                                                   "welcome-back",
                                                   "telegram-downloads",
                                                   "event",
                                                   "plan-offers",
                                                   "unpaid-why",
                                                   "action",
                                                   "available",
                                                   "away",
                                                   "chat",
                                                   "clock",
                                                   "heartbeat",
                                                   "join",
                                                   "live",
                                                   "log",
                                                   "moment",
                                                   "recap",
                                                   "state",
                                                   "voice",
                                                   "requests",
                                                   "imdb",
                                                   "answer",
                                                   "family",
                                                   "invites",
                                                   "lookup",
                                                   "prices",
                                                   "remove",
                                                   "games",
                                                   "guess",
                                                   "scene",
                                                   "detective",
                                                   "higher-lower",
                                                   "archive",
                                                   "compare",
                                                   "day",
                                                   "deck",
                                                   "done",
                                                   "free",
                                                   "lobby",
                                                   "mix",
                                                   "overview",
                                                   "pair",
                                                   "picks",
                                                   "play",
                                                   "practice",
                                                   "ranking",
                                                   "skip",
                                                   "today",
                                                   "top",
                                                   "onboarding-titles",
                                                   "cast",
                                                   "command",
                                                   "devices",
                                                   "release",
                                                   "borrow",
                                                   "look",
                                                   "delete",
                                                   "confirm",
                                                   "tv"};
  // The set is a function static: built once, on the first call, with the language guarding
  // against two threads arriving together. Callers get a reference to it, so of() doesn't copy the
  // list for each segment.
  return words;
}

// Bounds the length of a template and the work for a long path. Segments past the twelfth are
// dropped without a sign, so paths that differ from the thirteenth on get the same template. Empty
// segments, as in "//", don't count towards it.
constexpr std::size_t kMaxSegments = 12;

}  // namespace

// Works on views into the caller's text and copies into a string of its own for the result, so
// nothing returned refers to the input. The input may be a full address or a bare path, and a path
// without a leading slash gets one: "title/12" and "/title/12" both give "/title/:id".
std::string RouteTemplate::of(std::string_view text) {
  try {
    if (auto cut = text.find_first_of("?#"); cut != std::string_view::npos) text = text.substr(0, cut);
    // With a scheme, everything up to the path is dropped, so host and port don't reach the
    // template. A text without "://" is taken to be a path from its first character, so
    // "host/title" gives "/:p/title".
    if (auto scheme = text.find("://"); scheme != std::string_view::npos) {
      // The + 3 steps over "://" itself; from the colon on, the first slash found would be one of
      // its own two.
      auto slash = text.find('/', scheme + 3);
      text = slash == std::string_view::npos ? std::string_view("/") : text.substr(slash);
    }
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    // The <= lets the loop run for an empty text or one that ends in a slash; that pass finds no
    // segment and pushes start past the end, which stops it.
    while (start <= text.size() && segments.size() < kMaxSegments) {
      auto end = text.find('/', start);
      if (end == std::string_view::npos) end = text.size();
      // Empty pieces are left out, so leading, doubled and trailing slashes make no difference:
      // "/title//5/" yields "title" and "5", and the template "/title/:id".
      if (end > start) segments.push_back(text.substr(start, end - start));
      // Steps over the slash. After the last segment end is the text's size, so start becomes size
      // + 1: for "/title" it goes 0, 1, 7, and 7 is greater than 6.
      start = end + 1;
    }
    std::string out;
    for (auto s : segments) {
      out += '/';
      // The list is asked before the digit test, so a listed word would be kept even if it held a
      // digit.
      if (knownWords().count(s)) {
        out += s;
      } else if (s.find_first_of("0123456789") != std::string_view::npos) {
        // One digit anywhere is enough: "8842", "s01" and "a%20b" all become ":id".
        out += ":id";
      } else {
        // Free text without a digit ends up here, for instance a name or a search word. So do
        // fixed words that the list lacks, so a ":p" where a route has a constant word points to a
        // missing entry.
        out += ":p";
      }
    }
    // No segments means the text was, for example, empty, "/", a run of slashes or a bare host;
    // they share the template "/", so the result is at least one character long.
    return out.empty() ? "/" : out;
  } catch (...) {
    // An exception, such as a failed allocation, doesn't reach the caller. The answer is then the
    // one for a single unknown segment, which tells nothing about the input.
    return "/:p";
  }
}

}  // namespace bl
