/*
 * Sends exported library files to the server, reads back the state of the import job, and supplies
 * the texts each source's import screen needs. start(), get() and latest() all pass their answer
 * through jobOf(), so one place decides what counts as a job. The guide steps are written in a
 * small markup: parseStepText() splits it into plain, bold and link pieces, and stepWords()
 * regroups those into words. importFileFits() checks a file name against the extensions a source
 * lists.
 */
#include "features/me/data/import_api.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

#include <glib.h>

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/api_json.h"

namespace bl {

using base::Json;

namespace {

// Adds full opacity, so 0x00E054 becomes 0xFF00E054.
constexpr ui::Color rgb(std::uint32_t v) { return ui::Color(0xFF000000u | v); }

std::string lower(std::string s) {
  // The unsigned char matters: std::tolower is undefined for negative values, which bytes of
  // non-ASCII names can be.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return s;
}

// Escapes reserved characters as well, so a "/" in an id becomes %2F and stays within one path
// segment.
std::string component(const std::string& s) {
  std::unique_ptr<char, decltype(&g_free)> e(g_uri_escape_string(s.c_str(), nullptr, FALSE), g_free);
  return e ? std::string(e.get()) : s;
}

// No answer, an answer that is not an object, and a "job" that is not an object all give nullopt.
// start() turns that into an exception, while get() and latest() hand it on as no job.
std::optional<ImportJob> jobOf(const std::optional<Json>& answer) {
  if (!answer || !answer->is_object() || !answer->contains("job") || !(*answer)["job"].is_object())
    return std::nullopt;
  return ImportJob::fromJson((*answer)["job"]);
}

}  // namespace

std::string importSourceName(ImportSource s) {
  switch (s) {
    case ImportSource::letterboxd: return "letterboxd";
    case ImportSource::imdb: return "imdb";
    default: return "trakt";
  }
}

// Each config is built on the first call and lives until the program ends, so callers may keep the
// reference.
const ImportSourceConfig& importConfig(ImportSource s) {
  static const ImportSourceConfig letterboxd{
      .source = ImportSource::letterboxd,
      .label = "Letterboxd",
      .brand = rgb(0x00E054),
      .onBrand = rgb(0x14181C),
      .steps = {"[letterboxd.com/settings/data](https://letterboxd.com/settings/data/) and choose **Export your "
                "data**. (You can’t export from the app.)",
                "Attach the exported **.zip** file here."},
      .extensions = {"zip"},
      .maxFiles = 1,
      .attachLabel = "Attach Letterboxd ZIP",
      .attachHint = "Choose the .zip file exported by Letterboxd.",
      .watchedNote = "Uses diary dates when Letterboxd provides them.",
      .ratingsNote = "Keeps Letterboxd half-star scores; existing Brisalune reviews are never overwritten.",
      .likesNote = "Imports film likes only — not likes on lists or reviews.",
      .reviewsNote = "Posts to your public profile. Imported reviews are spoiler-marked."};
  static const ImportSourceConfig imdb{
      .source = ImportSource::imdb,
      .label = "IMDb",
      .brand = rgb(0xF5C518),
      .onBrand = ui::Color::black,
      .steps = {"Sign in to [IMDb](https://www.imdb.com/).",
                "Open your [watchlist](https://www.imdb.com/list/watchlist) and click **Export**.",
                "Open your [ratings](https://www.imdb.com/list/ratings) and click **Export**.",
                "Attach the **.csv** files here — either one, or both."},
      .extensions = {"csv"},
      .maxFiles = 2,
      .attachLabel = "Attach IMDb CSV",
      .attachHint = "IMDb exports .csv files — attach ratings.csv and/or WATCHLIST.csv.",
      .watchedNote = "IMDb has no watched export, so anything you rated counts as watched.",
      .ratingsNote = "IMDb’s 1–10 scores carry over unchanged.",
      .likesNote = "IMDb has no likes — nothing to import."};
  static const ImportSourceConfig trakt{
      .source = ImportSource::trakt,
      .label = "Trakt",
      .brand = rgb(0x9F42C6),
      .onBrand = ui::Color::white,
      .steps = {"Open [trakt.tv/settings/data](https://trakt.tv/settings/data) and request an **export**.",
                "Trakt emails you a **.zip** when it’s ready (usually a minute or two).",
                "Attach that **.zip** here, exactly as it arrived."},
      .extensions = {"zip"},
      .maxFiles = 1,
      .attachLabel = "Attach Trakt ZIP",
      .attachHint = "Choose the .zip export Trakt emailed you.",
      .watchedNote = "Your whole watched history, matched by IMDb id.",
      .ratingsNote = "Trakt’s 1–10 scores carry over unchanged.",
      .likesNote = "Your Trakt favorites become likes."};
  switch (s) {
    case ImportSource::letterboxd: return letterboxd;
    case ImportSource::imdb: return imdb;
    default: return trakt;
  }
}

Json ImportOptions::toJson() const {
  return {{"watched", watched}, {"watchlist", watchlist}, {"liked", liked}, {"ratings", ratings}, {"reviews", reviews}};
}

// Tolerant by design of its checks: a missing or mistyped field keeps its default or becomes 0,
// and a value that is not an object gives a default job.
ImportJob ImportJob::fromJson(const Json& j) {
  ImportJob job;
  if (!j.is_object()) return job;
  // A number such as 42 becomes "42" through dump(). A string is taken directly, as dump() would
  // put quotes around it.
  if (j.contains("id") && !j["id"].is_null()) job.id = j["id"].is_string() ? j["id"].get<std::string>() : j["id"].dump();
  if (j.contains("state") && j["state"].is_string()) job.state = j["state"].get<std::string>();
  job.totalItems = apiIntAt(j, "totalItems").value_or(0);
  job.processedItems = apiIntAt(j, "processedItems").value_or(0);
  job.importedItems = apiIntAt(j, "importedItems").value_or(0);
  job.addedNow = apiIntAt(j, "addedNow").value_or(0);
  job.pendingMatch = apiIntAt(j, "pendingMatch").value_or(0);
  job.unmatchedCount = apiIntAt(j, "unmatchedCount").value_or(0);
  if (j.contains("error") && j["error"].is_string()) job.error = j["error"].get<std::string>();
  return job;
}

// The parameters are taken by value so that they live in the coroutine while the upload is
// pending.
base::Task<ImportJob> LibraryImport::start(std::vector<ImportFile> files, ImportOptions options, ImportSource source) {
  std::vector<UploadFile> parts;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const bool csv = lower(files[i].name).ends_with(".csv");
    // The first part is named "file" and later ones count from 2, so two files go out as "file"
    // and "file2".
    parts.push_back({.field = i == 0 ? "file" : "file" + std::to_string(i + 1),
                     .filename = files[i].name,
                     .contentType = csv ? "text/csv" : "application/zip",
                     .path = files[i].path});
  }
  // The path is the same for every source; the "source" field tells them apart. The options travel
  // as JSON text inside one form field.
  QueryMap fields = {{"options", options.toJson().dump()}, {"source", importSourceName(source)}};
  auto sent = api().postMultipart("/api/imports/letterboxd/", std::move(fields), std::move(parts));
  const auto answer = co_await sent;
  auto job = jobOf(answer);
  if (!job) throw ApiException("The server did not return the import job.");
  co_return *job;
}

base::Task<std::optional<ImportJob>> LibraryImport::get(std::string id) {
  auto reading = api().getJson("/api/imports/letterboxd/" + component(id), {.fresh = true});
  const auto answer = co_await reading;
  co_return jobOf(answer);
}

base::Task<std::optional<ImportJob>> LibraryImport::latest() {
  auto reading = api().getJson("/api/imports/letterboxd/latest");
  const auto answer = co_await reading;
  co_return jobOf(answer);
}

// "Attach **.zip** here" gives plain "Attach ", bold ".zip" and plain " here". Marks do not nest:
// what stands inside a bold or a link label is taken as it is.
std::vector<StepPiece> parseStepText(const std::string& text) {
  std::vector<StepPiece> out;
  std::string plain;
  auto flush = [&] {
    if (!plain.empty()) out.push_back({.text = std::move(plain)});
    // A moved-from string has unspecified content, so it is cleared before more text is gathered.
    plain.clear();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '[') {
      const std::size_t close = text.find(']', i + 1);
      // A link needs a non-empty label and "(" directly after "]".
      if (close != std::string::npos && close > i + 1 && close + 1 < text.size() && text[close + 1] == '(') {
        const std::size_t end = text.find(')', close + 2);
        const std::string url = end == std::string::npos ? "" : text.substr(close + 2, end - close - 2);
        const bool web = url.starts_with("http://") || url.starts_with("https://");
        // Only http and https addresses without blanks become links; otherwise the brackets stay
        // as visible text.
        if (web && url.find_first_of(" \t\n") == std::string::npos) {
          flush();
          out.push_back({.kind = StepPiece::Kind::link, .text = text.substr(i + 1, close - i - 1), .url = url});
          i = end + 1;
          continue;
        }
      }
    } else if (text.compare(i, 2, "**") == 0) {
      const std::size_t end = text.find("**", i + 2);
      if (end != std::string::npos) {
        flush();
        out.push_back({.kind = StepPiece::Kind::bold, .text = text.substr(i + 2, end - i - 2)});
        i = end + 2;
        continue;
      }
    }
    // Reached by ordinary characters and by marks that never close. Just one character is taken,
    // so a bold after a stray "[" is still found.
    plain += text[i++];
  }
  flush();
  return out;
}

// A word is a run of pieces that belong together, with its trailing spaces attached. Plain "Attach
// ", bold ".zip" and plain " here" give three words: "Attach ", then ".zip" with a plain " ", then
// "here".
std::vector<std::vector<StepPiece>> stepWords(const std::vector<StepPiece>& pieces) {
  std::vector<std::vector<StepPiece>> words(1);
  bool spaced = false;  // the word being made already has its trailing spaces
  auto add = [&](StepPiece::Kind kind, char ch) {
    auto& w = words.back();
    // A change of kind inside a word starts a new piece, which keeps bold and plain apart without
    // splitting the word.
    if (w.empty() || w.back().kind != kind || kind == StepPiece::Kind::link) w.push_back({.kind = kind});
    w.back().text += ch;
  };
  for (const StepPiece& p : pieces) {
    if (p.kind == StepPiece::Kind::link) {
      // A link enters whole, spaces in its label included. It opens a new word only after a space,
      // so a "(" before it or a "." after it stays attached.
      if (spaced) words.emplace_back();
      spaced = false;
      words.back().push_back(p);
      continue;
    }
    // Goes byte by byte, yet only a space splits, so the bytes of a multi-byte character stay
    // together in one piece.
    for (char ch : p.text) {
      const bool space = ch == ' ';
      if (!space && spaced) {
        words.emplace_back();
        spaced = false;
      }
      add(p.kind, ch);
      spaced = spaced || space;
    }
  }
  // The list starts with one empty word, which remains only when the pieces held no text or link;
  // the result is then empty.
  if (words.back().empty()) words.pop_back();
  return words;
}

// Only the name is lowered, so the extensions must be given in lower case and without the dot:
// "Ratings.CSV" fits "csv", "mycsv" does not. An empty list fits nothing.
bool importFileFits(const std::string& name, const std::vector<std::string>& extensions) {
  const std::string n = lower(name);
  for (const std::string& e : extensions)
    if (n.ends_with("." + e)) return true;
  return false;
}

}  // namespace bl
