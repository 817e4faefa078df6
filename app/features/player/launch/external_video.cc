/*
 * Reads a title, year, season and episode out of a video file's name, then uses them to find a
 * catalogue match and sibling episodes before opening the player. The parser blanks out brackets,
 * keeps a year found in them as a spare, and cuts the remaining text at the first marker it knows.
 * Siblings and catalogue results are compared through one normalised title key. A failed or slow
 * search does not stop playback, since a match lends only an id, a poster and a title. The picker
 * path ends in the same opening coroutine.
 */
#include "features/player/launch/external_video.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "core/api/catalogue_endpoints.h"
#include "core/file_pick.h"
#include "core/utils/pattern.h"
#include "features/player/launch/open_player.h"
#include "platform/picker/picker.h"

namespace bl {

namespace {

const Pattern& extension() {
  // The dot and the end anchor limit this to a real suffix: "a.MKV" passes, "mkv" and "a.mkv.part"
  // do not.
  static const Pattern p(R"(\.(mkv|mp4|m4v|avi|mov|webm|ts|m2ts|wmv|flv)$)", Pattern::kCaseless);
  return p;
}
const Pattern& bracketed() {
  static const Pattern p(R"(\[[^\]]*\]|\([^)]*\)|\{[^}]*\})");
  return p;
}
const Pattern& yearPattern() {
  // Covers 1920 to 2049, so heights such as 1080 and 2160 are not years; the word boundaries also
  // refuse the 1920 in "1920x1080".
  static const Pattern p(R"(\b(19[2-9]\d|20[0-4]\d)\b)");
  return p;
}
const Pattern& separators() {
  static const Pattern p(R"([._]+)");
  return p;
}
const Pattern& spaces() {
  static const Pattern p(R"(\s+)");
  return p;
}
const Pattern& sxe() {
  static const Pattern p(R"(\bS(\d{1,3})[\s._-]*E(?:P)?(\d{1,4})\b)", Pattern::kCaseless);
  return p;
}
const Pattern& nxn() {
  // At most two digits before the x and at least two after it: "1x02" matches, "1920x1080" does
  // not.
  static const Pattern p(R"(\b(\d{1,2})x(\d{2,3})\b)");
  return p;
}
const Pattern& releaseWord() {
  static const Pattern p(
      R"(\b(2160p|1080p|720p|540p|480p|360p|4k|uhd|hdr|bluray|blu-ray|brrip|bdrip|web-?dl|webrip|web|hdtv|hdrip|dvdrip|x26[45]|h\.?26[45]|hevc|avc|10bit|aac|ddp?5\.1|remastered|extended|proper|repack|dual|multi|esub)\b)",
      Pattern::kCaseless);
  return p;
}
const Pattern& trailingCut() {
  static const Pattern p("[\\s\\-\u2013]+$");
  return p;
}

// An absent group and text that does not parse both give 0.
std::int64_t digits(std::optional<std::string_view> g) { return parseIntText(g.value_or("0")).value_or(0); }

std::string pad2(std::int64_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

}  // namespace

std::optional<std::string> ExternalVideoName::label() const {
  // One number alone gives no label, so code that dereferences the result must first know that
  // both are set.
  if (!season || !episode) return std::nullopt;
  return "S" + pad2(*season) + "E" + pad2(*episode);
}

bool hasVideoExtension(std::string_view name) { return extension().test(name); }

std::optional<std::string> externalVideoFromArgs(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a.empty() || a[0] == '-' || !hasVideoExtension(a)) continue;
    std::error_code ec;
    // The error_code overload does not throw on an unreadable path; the loop just moves on to the
    // next argument.
    if (std::filesystem::exists(a, ec) && !ec) return a;
  }
  return std::nullopt;
}

std::string externalVideoFileName(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  std::string last(cut == std::string_view::npos ? path : path.substr(cut + 1));
  // Only URIs are unescaped, as a plain file name may hold a literal percent sign. The last part
  // is cut off before decoding, so an encoded slash inside it does not split the name.
  if (path.find("://") == std::string_view::npos) return last;
  char* decoded = g_uri_unescape_string(last.c_str(), nullptr);
  // GLib returns null for a malformed escape; the raw name is then used.
  if (!decoded) return last;
  std::string out(decoded);
  g_free(decoded);
  return out;
}

// "Show.Name.S02E05.1080p.mkv" becomes "Show Name S02E05 1080p"; the marker at offset 10 gives
// season 2, episode 5 and the cut, leaving the title "Show Name".
ExternalVideoName parseExternalVideoName(std::string_view fileName) {
  const std::string base = extension().replaceFirst(fileName, "");
  std::vector<std::string> brackets;
  for (const PatternMatch& m : bracketed().findAll(base)) brackets.emplace_back(m.text());
  std::optional<std::int64_t> bracketYear;
  // Named: the match's groups point into this text.
  const std::string bracketText = joinText(brackets, " ");
  if (auto m = yearPattern().find(bracketText)) bracketYear = digits(m->group(1));

  // Underscores count as word characters, so "Show_S01E02" has no boundary before the S until they
  // become spaces. Brackets turn into a space, not nothing, to keep the words around them apart.
  const std::string text = separators().replaceAll(bracketed().replaceAll(base, " "), " ");
  std::size_t cut = text.size();
  ExternalVideoName out;
  std::optional<PatternMatch> m = sxe().find(text);
  if (!m) m = nxn().find(text);
  if (m) {
    out.season = digits(m->group(1));
    out.episode = digits(m->group(2));
    cut = m->start;
  }
  for (const PatternMatch& y : yearPattern().findAll(text)) {
    // A year that opens the name belongs to the title: "1917 2019" gives the title "1917" and the
    // year 2019.
    if (y.start == 0) continue;
    out.year = digits(y.group(1));
    cut = std::min(cut, y.start);
    break;
  }
  if (auto r = releaseWord().find(text); r && r->start > 0 && r->start < cut) cut = r->start;
  std::string title = trimText(spaces().replaceAll(text.substr(0, cut), " "));
  title = trimText(trailingCut().replaceAll(title, ""));
  // "S01E02.mkv" is cut at offset 0 and leaves no title, so the name without its extension stands
  // in.
  out.title = title.empty() ? base : title;
  if (!out.year) out.year = bracketYear;
  return out;
}

std::string externalTitleKey(std::string_view title) {
  std::string s = lowerText(title);
  s = replaceAllText(s, "'", "");
  // Apostrophes go before the loop, which would otherwise turn them into gaps: "Don't" must give
  // "dont", not "don t".
  s = replaceAllText(s, "\u2019", "");
  s = replaceAllText(s, "`", "");
  s = replaceAllText(s, "&", "and");
  std::string out;
  bool gap = false;
  for (char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      // A gap is written only ahead of a later character, so runs collapse to one space and the
      // key has none at either end. Text without ASCII letters or digits gives an empty key.
      if (gap && !out.empty()) out.push_back(' ');
      gap = false;
      out.push_back(c);
    } else {
      gap = true;
    }
  }
  return out;
}

std::optional<LocalEpisodeRun> siblingRun(const std::string& path, const ExternalVideoName& name) {
  if (!name.season || !name.episode || path.find("://") != std::string::npos) return std::nullopt;
  const std::string key = externalTitleKey(name.title);
  std::vector<std::pair<std::int64_t, LocalEpisode>> found;
  try {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      const std::string file = entry.path().filename().string();
      if (!hasVideoExtension(file)) continue;
      ExternalVideoName n = parseExternalVideoName(file);
      if (!n.season || !n.episode || *n.season != *name.season || externalTitleKey(n.title) != key) continue;
      found.push_back({*n.episode, LocalEpisode{*n.label(), entry.path().string(), name.title}});
    }
  } catch (...) {
    // An error while listing drops the whole run, not just one entry; the opener then falls back
    // to a run of one.
    return std::nullopt;
  }
  // Directory order is unspecified. Two files with the same episode number both stay in the run.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const std::string wanted = std::filesystem::path(path).lexically_normal().string();
  std::vector<LocalEpisode> episodes;
  std::optional<std::size_t> at;
  for (auto& [number, e] : found) {
    // Read before the push, so the size is this entry's own index. Normalising lets "a/./b.mkv"
    // equal "a/b.mkv".
    if (!at && std::filesystem::path(e.path).lexically_normal().string() == wanted) at = episodes.size();
    episodes.push_back(std::move(e));
  }
  if (!at) return std::nullopt;
  return LocalEpisodeRun(std::move(episodes), *at);
}

std::optional<ApiContent> matchExternalVideo(const ExternalVideoName& name, const std::vector<ApiContent>& results) {
  const std::string key = externalTitleKey(name.title);
  if (key.empty()) return std::nullopt;
  const bool series = name.season && name.episode;
  std::optional<ApiContent> best;
  int bestScore = 0;
  for (const ApiContent& r : results) {
    if (externalTitleKey(r.title) != key) continue;
    const bool isSeries = r.contentType != "MOVIE";
    if (isSeries != series) continue;
    std::optional<std::int64_t> year;
    if (r.releaseDate) year = parseIntText(r.releaseDate->substr(0, r.releaseDate->find('-')));
    int score = 1;
    if (year && name.year) {
      const std::int64_t gap = std::abs(*year - *name.year);
      // For a 2010 film, a result from 2011 scores 3, an undated one 1, and one from 2015 is
      // dropped. A series with a distant year stays in at 1.
      if (gap <= 1) {
        score = 3;
      } else if (!isSeries) {
        continue;
      }
    }
    // Strictly greater, so the earlier result wins a tie.
    if (score > bestScore) {
      best = r;
      bestScore = score;
    }
  }
  return best;
}

namespace {

// The catalogue search, bounded to 6 s; nothing on any failure.
base::Task<std::vector<ApiContent>> searchWithin(std::string query, std::int64_t ms) {
  struct Race {
    base::Event done;
    std::vector<ApiContent> results;
  };
  // Shared because the search is not cancelled at the limit and may finish after this coroutine
  // has returned.
  auto race = std::make_shared<Race>();
  base::spawn(base::launch([race, query]() -> base::Task<> {
    try {
      auto searching = fetchSearch(query, 12);
      auto results = co_await searching;
      // Results that arrive after the limit are discarded.
      if (!race->done.isSet()) race->results = std::move(results);
    } catch (...) {
    }
    race->done.set();
  }));
  base::Timer limit = base::Timer::once(ms, [race] { race->done.set(); });
  co_await race->done.wait();
  co_return race->results;
}

}  // namespace

base::Task<> openExternalVideo(LaunchView view, std::string path, std::optional<std::string> fileName) {
  const ExternalVideoName name = parseExternalVideoName(fileName ? *fileName : externalVideoFileName(path));
  auto searching = searchWithin(name.title, 6000);
  std::vector<ApiContent> results = co_await searching;
  const std::optional<ApiContent> match = matchExternalVideo(name, results);
  if (!view.mounted()) co_return;
  const bool episodic = name.season && name.episode;
  std::optional<LocalEpisodeRun> run = siblingRun(path, name);
  // An episode without siblings still gets a run, with itself at index 0; a film gets none.
  if (!run && episodic) {
    run = LocalEpisodeRun({LocalEpisode{*name.label(), path, match ? match->title : name.title}}, 0);
  }
  OpenPlayerArgs args;
  if (match) args.contentId = match->contentId;
  if (match && !match->poster.empty()) args.posterUrl = match->poster;
  args.title = match ? match->title : name.title;
  args.localPath = path;
  args.localRun = run;
  args.localIsSeries = episodic;
  args.recordProgress = match.has_value();
  auto opening = openPlayer(view, std::move(args));
  co_await opening;
}

base::Task<> pickAndOpenExternalVideo(LaunchView view) {
  auto picking = FilePick::once([]() {
    return platform::filePicker().pickFile(
        {.title = "Choose a video",
         .filterName = "Videos",
         .extensions = {"mkv", "mp4", "m4v", "avi", "mov", "webm", "ts", "m2ts", "wmv", "flv"},
         .mimeTypes = {"video/*"}});
  });
  std::optional<std::optional<platform::PickedFile>> picked = co_await picking;
  // Both layers of the optional must hold a value before the path is read, and the view may have
  // gone while the picker was open.
  if (!picked || !*picked || (*picked)->path.empty() || !view.mounted()) co_return;
  auto opening = openExternalVideo(view, (*picked)->path.string(), (*picked)->name);
  co_await opening;
}

}  // namespace bl
