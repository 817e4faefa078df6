/*
 * Talks to the service's subtitle endpoints, turns their loosely typed JSON into plain structs and
 * saves season archives to disk. Requests go through the shared client from api(); the archive
 * bytes alone are downloaded by a separate HTTP client. saveSeasonSubtitleZip runs the longest
 * path: choose a quality, ask for the archive, download it, find the folder, write the file.
 * Exceptions from the requests are caught here and become a failure value, an empty optional or an
 * empty list.
 */
#include "features/download/subtitle_download_api.h"

#include <system_error>

#include "base/log/log.h"
#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/storage/app_storage.h"
#include "core/utils/pattern.h"
#include "features/download/data/episode_label.h"
#include "features/download/download_location.h"
#include "features/download/download_manager.h"
#include "features/download/whole_file.h"
#include "platform/http/http_client.h"

namespace bl {

namespace {

// Common prefix of the requests: id 42 gives "/api/subtitles/42", to which callers append "/file",
// "/releases", "/opensubtitles" or "/season-zip".
std::string subtitlesPath(std::int64_t contentId) { return "/api/subtitles/" + std::to_string(contentId); }

// The flag is true for a single subtitle and false for a season archive, and it changes two
// answers. A 403 is premiumRequired for a single file but unavailable for an archive, and a 429
// can become extractLimit only for a single file. An exception without a status counts as 0 and so
// ends as unavailable.
SubtitleFetchFailure failureOf(const ApiException& e, bool extractLimitCounts) {
  switch (e.status().value_or(0)) {
    case 429:
      if (extractLimitCounts && e.message().find("extract_limit") != std::string::npos)
        return SubtitleFetchFailure::extractLimit;
      return SubtitleFetchFailure::dailyLimit;
    case 403:
      return extractLimitCounts ? SubtitleFetchFailure::premiumRequired : SubtitleFetchFailure::unavailable;
    case 401:
      return SubtitleFetchFailure::signedOut;
    default:
      return SubtitleFetchFailure::unavailable;
  }
}

// Empty audio and an absent or empty episode list are left out of the body, while quality is sent
// even when it is 0.
base::Json seasonZipBody(const SeasonZipAsk& ask) {
  base::Json body = base::Json::object();
  body["season"] = ask.season;
  body["languages"] = ask.languages;
  body["quality"] = ask.quality;
  if (!ask.audio.empty()) body["audio"] = ask.audio;
  if (ask.episodes && !ask.episodes->empty()) body["episodes"] = *ask.episodes;
  return body;
}

// The archive with a client of its own: no cookie or session header of the
// service client goes along. Nothing for any status but 200.
base::Task<std::optional<std::string>> archiveBytes(std::string url) {
  platform::HttpClient client;
  platform::Request request{.url = std::move(url),
                            .limits = {.connectMs = SubtitleDownloadApi::kConnectMs,
                                       .headMs = SubtitleDownloadApi::kHeadMs,
                                       .bodyIdleMs = SubtitleDownloadApi::kBodyIdleMs}};
  std::optional<std::string> bytes;
  try {
    platform::Response response = co_await client.send(request);
    // The optional is filled only once the whole body has been read, so a transfer that breaks off
    // midway gives nothing rather than a truncated archive.
    if (response.status() == 200) bytes = co_await response.readAll(0, platform::HttpClient::kFetchBytes);
    response.close();
  } catch (const std::exception& e) {
    base::debugLog("subtitles", std::string("season archive: ") + e.what());
  }
  // The catch block above falls through, so this runs after a logged failure as well as after a
  // success.
  client.abortAll();
  co_return bytes;
}

}  // namespace

namespace {

std::vector<CatalogueSubTrack> tracksOf(const base::Json* member) {
  std::vector<CatalogueSubTrack> tracks;
  if (!member || !member->is_array()) return tracks;
  for (const auto& e : *member) {
    if (!e.is_object()) continue;
    const base::Json* key = base::member(e, "key");
    // The key is the one member a track must have; an entry without it is skipped and the others
    // are kept.
    if (!key || !key->is_string() || key->get<std::string>().empty()) continue;
    CatalogueSubTrack t;
    t.key = key->get<std::string>();
    if (const base::Json* l = base::member(e, "language"); l && l->is_string()) t.language = l->get<std::string>();
    const base::Json* label = base::member(e, "label");
    // Relies on the language having been set just above: an entry with language "eng" and no label
    // is shown as "eng".
    t.label = label && label->is_string() ? label->get<std::string>() : t.language;
    tracks.push_back(std::move(t));
  }
  return orderCatalogueSubs(std::move(tracks));
}

}  // namespace

SubtitleListing SubtitleListing::fromJson(const base::Json& reply) {
  SubtitleListing out;
  if (const base::Json* episodes = base::member(reply, "episodes"); episodes && episodes->is_array()) {
    for (const auto& e : *episodes) {
      if (!e.is_object()) continue;
      const base::Json* season = base::member(e, "season");
      const base::Json* episode = base::member(e, "episode");
      if (!season || !season->is_number() || !episode || !episode->is_number()) continue;
      // Numbers are read as double and then cut to whole ones, so 2 and 2.0 both give season 2.
      SubtitleEpisode ep{.season = static_cast<std::int64_t>(season->get<double>()),
                         .episode = static_cast<std::int64_t>(episode->get<double>()),
                         .tracks = tracksOf(base::member(e, "tracks"))};
      // An episode whose tracks were all skipped is left out, so a parsed listing holds no episode
      // without tracks.
      if (!ep.tracks.empty()) out.episodes.push_back(std::move(ep));
    }
  }
  out.movie = tracksOf(base::member(reply, "movie"));
  return out;
}

std::map<std::string, std::vector<CatalogueSubTrack>> SubtitleListing::byEpisodeLabel() const {
  std::map<std::string, std::vector<CatalogueSubTrack>> out;
  for (const auto& e : episodes) out[episodeLabelFor(e.season, e.episode)] = e.tracks;
  return out;
}

namespace {

// A present member that is not text (or not a number) spoils the whole list.
bool spoils(const base::Json& row, const char* name, bool number) {
  // An absent member passes. Because the type is settled here, catalogRowOf can read label and
  // resolution without checking them again.
  const base::Json* m = base::member(row, name);
  return m && (number ? !m->is_number() : !m->is_string());
}

// Call only after spoils has passed the row's label and resolution, since reading a non-text value
// as a string throws. An empty result drops this row alone.
std::optional<CatalogSubtitle> catalogRowOf(const base::Json& row) {
  const base::Json* key = base::member(row, "key");
  const base::Json* source = base::member(row, "source");
  const base::Json* language = base::member(row, "language");
  if (!key || !key->is_string() || key->get<std::string>().empty() || !source || !source->is_string() || !language ||
      !language->is_string())
    return std::nullopt;
  CatalogSubtitle out{
      .key = key->get<std::string>(), .source = source->get<std::string>(), .language = language->get<std::string>()};
  if (out.source != "release" && out.source != "opensubtitles") return std::nullopt;
  const base::Json* label = base::member(row, "label");
  out.label = label ? label->get<std::string>() : out.language;
  if (const base::Json* r = base::member(row, "release"); r && r->is_string()) {
    // A release name of nothing but blanks leaves the field unset instead of storing an empty
    // name.
    std::string release = trimText(r->get<std::string>());
    if (!release.empty()) out.release = std::move(release);
  }
  // A flag counts only when it is a JSON boolean: "forced": 1 reads as false, as does a missing
  // member.
  for (auto [name, flag] : {std::pair{"hearingImpaired", &out.hearingImpaired},
                            std::pair{"machineTranslated", &out.machineTranslated}, std::pair{"forced", &out.forced}}) {
    const base::Json* m = base::member(row, name);
    *flag = m && m->is_boolean() && m->get<bool>();
  }
  if (const base::Json* r = base::member(row, "resolution")) out.resolution = r->get<std::string>();
  return out;
}

}  // namespace

std::vector<CatalogSubtitle> CatalogSubtitle::rowsOf(const base::Json& reply) {
  std::vector<CatalogSubtitle> out;
  const base::Json* rows = reply.is_object() ? base::member(reply, "rows") : nullptr;
  if (!rows || !rows->is_array()) return out;
  for (const auto& row : *rows) {
    if (!row.is_object()) continue;
    // Checked before the key, so even a row that would be dropped anyway can void the list. With
    // three rows, a numeric label in the second returns nothing, though the first was already
    // collected; an empty key in the second still returns the other two.
    if (spoils(row, "label", false) || spoils(row, "resolution", false) || spoils(row, "downloads", true)) return {};
    if (auto r = catalogRowOf(row)) out.push_back(std::move(*r));
  }
  return out;
}

namespace {

// Takes the path by value because callers pass a temporary: the coroutine keeps its own copy,
// where a reference would dangle once it suspends.
base::Task<std::vector<CatalogSubtitle>> catalogRows(std::string path) {
  try {
    auto asking = api().getJson(path);
    Decoded reply = co_await asking;
    if (reply) co_return CatalogSubtitle::rowsOf(*reply);
  } catch (...) {
    // A failed half gives no rows.
  }
  co_return std::vector<CatalogSubtitle>{};
}

}  // namespace

base::Task<std::vector<CatalogSubtitle>> SubtitleDownloadApi::more(std::int64_t contentId) {
  // Both tasks are created before the first await, so neither request has to wait for the other's
  // rows. Each catches its own errors, so awaiting one cannot lose the other's result.
  auto releases = catalogRows(subtitlesPath(contentId) + "/releases");
  auto openSubtitles = catalogRows(subtitlesPath(contentId) + "/opensubtitles");
  std::vector<CatalogSubtitle> rows = co_await releases;
  std::vector<CatalogSubtitle> others = co_await openSubtitles;
  // Appending keeps release rows first. Nothing is merged: a key present in both halves appears
  // twice.
  rows.insert(rows.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
  co_return rows;
}

// An object without usable tracks still gives a listing, an empty one; no value means that the
// request failed or the reply was not an object.
base::Task<std::optional<SubtitleListing>> SubtitleDownloadApi::list(std::int64_t contentId) {
  try {
    auto asking = api().getJson(subtitlesPath(contentId));
    Decoded reply = co_await asking;
    if (!reply || !reply->is_object()) co_return std::nullopt;
    co_return SubtitleListing::fromJson(*reply);
  } catch (...) {
    co_return std::nullopt;
  }
}

base::Task<SubtitleFetch> SubtitleDownloadApi::fetchVtt(std::int64_t contentId, std::string path,
                                                        std::optional<std::string> language) {
  QueryMap query{{"path", std::move(path)}, {"format", "vtt"}};
  if (language) query.emplace_back("lang", *language);
  std::optional<std::string> text;
  try {
    text = co_await api().getText(subtitlesPath(contentId) + "/file", std::move(query));
  } catch (const ApiException& e) {
    co_return SubtitleFetch{.failure = failureOf(e, true)};
  } catch (...) {
    co_return SubtitleFetch{.failure = SubtitleFetchFailure::unavailable};
  }
  // Trimming serves the test only, so leading blanks are tolerated and the text is returned as
  // received. This test must precede the next one: a real subtitle whose dialogue contains "state"
  // in quotes would otherwise be reported as extracting.
  if (text && trimView(*text).starts_with("WEBVTT")) co_return SubtitleFetch{.vtt = std::move(text)};
  if (text && text->find("\"state\"") != std::string::npos)
    co_return SubtitleFetch{.failure = SubtitleFetchFailure::extracting};
  co_return SubtitleFetch{.failure = SubtitleFetchFailure::unavailable};
}

// Takes two steps: the POST answers with a path and a name, then the archive is fetched from that
// path. Only the POST can yield a specific failure such as dailyLimit; whatever goes wrong
// afterwards is unavailable.
base::Task<SeasonZipFetch> SubtitleDownloadApi::seasonZip(SeasonZipAsk ask) {
  SeasonZipFetch unavailable{.failure = SubtitleFetchFailure::unavailable};
  Decoded reply;
  try {
    auto posted = api().postJson(subtitlesPath(ask.contentId) + "/season-zip", seasonZipBody(ask));
    reply = co_await posted;
  } catch (const ApiException& e) {
    co_return SeasonZipFetch{.failure = failureOf(e, false)};
  } catch (...) {
    co_return unavailable;
  }
  if (!reply || !reply->is_object()) co_return unavailable;
  const base::Json* url = base::member(*reply, "url");
  const base::Json* name = base::member(*reply, "name");
  if (!url || !url->is_string() || !name || !name->is_string()) co_return unavailable;
  const std::string path = url->get<std::string>();
  // Only a path on our own host: anything else is never asked.
  const std::string address = api().base() + path;
  // The leading slash keeps the appended text from running on into a host name at the end of the
  // base, and the second test judges the joined address as a whole. Both come before the download
  // starts.
  if (!path.starts_with("/") || !ApiClient::isOurApi(address)) co_return unavailable;
  std::optional<std::string> bytes = co_await archiveBytes(address);
  // An empty body counts as a failure, so a result that carries bytes has at least one.
  if (!bytes || bytes->empty()) co_return unavailable;
  co_return SeasonZipFetch{.bytes = std::move(bytes), .name = name->get<std::string>()};
}

// The pattern is anchored at the end and needs a dot right before the digits.
// "Show.S01E02.1080p.QELVO" gives 1080, while "Show.12345p.QELVO" and "Show.720p.QELVO.x" give 0.
int SubtitleDownloadApi::seasonZipHeightOf(std::string_view stem) {
  static const Pattern height(R"(\.(\d{3,4})p\.QELVO$)");
  auto m = height.find(stem);
  if (!m || !m->group(1)) return 0;
  return static_cast<int>(parseIntText(*m->group(1)).value_or(0));
}

namespace {

// Asks for at most the first 20 labels, one after the other, which bounds the lookups for a long
// season.
base::Task<int> heightOfLocalFiles(std::int64_t contentId, const std::vector<std::string>& labels) {
  const std::size_t n = std::min<std::size_t>(labels.size(), 20);
  for (std::size_t i = 0; i < n; ++i) {
    auto asked = DownloadManager::localNameStem(contentId, labels[i]);
    std::optional<std::string> stem = co_await asked;
    // The first label that has a stem decides, even if that stem names no height. If the first
    // label has none and the second's stem lacks a height, the result is 0 and the third is not
    // asked.
    if (stem) co_return SubtitleDownloadApi::seasonZipHeightOf(*stem);
  }
  co_return 0;
}

}  // namespace

base::Task<SeasonZipSaved> saveSeasonSubtitleZip(SeasonZipOptions options) {
  SeasonZipSaved unavailable{.failure = SubtitleFetchFailure::unavailable};
  try {
    int quality = options.quality.value_or(0);
    // Local files are consulted only when no quality was given; an explicit 0 is kept as it is.
    if (!options.quality) quality = co_await heightOfLocalFiles(options.contentId, options.namedAfter);
    SeasonZipAsk ask{.contentId = options.contentId,
                     .audio = options.audio,
                     .episodes = options.episodes,
                     .languages = options.languages,
                     .quality = quality,
                     .season = options.season};
    SeasonZipFetch archive = co_await SubtitleDownloadApi::seasonZip(std::move(ask));
    // Passes the precise reason on to the caller. The folder is resolved only after this point, so
    // a failed fetch never gets as far as the disk.
    if (!archive.bytes) co_return SeasonZipSaved{.failure = archive.failure};
    auto resolving = DownloadLocation::instance().resolveFor(true, options.title);
    std::string folder = co_await resolving;
    if (!DownloadLocation::ensureAccess() || !DownloadLocation::folderReady(folder)) co_return unavailable;
    // An archive without a name still gets one that says what it is.
    const std::string target = folder + "/" + DownloadLocation::cleanFileName(archive.name, "subtitles.zip");
    try {
      writeWholeFile(target, target + ".part", *archive.bytes);
    } catch (const std::system_error& e) {
      // Only a system error from the write is noted with its text; other exceptions go to the
      // outer handler, and the caller sees unavailable either way.
      AppStorage::noteRefusal(e.what());
      co_return unavailable;
    }
    co_return SeasonZipSaved{.path = target};
  } catch (...) {
    co_return unavailable;
  }
}

}  // namespace bl
