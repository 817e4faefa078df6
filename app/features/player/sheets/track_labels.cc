/*
 * Turns the player's raw track records into texts and choices for the tracks panel. A label comes
 * from the language, then from a title that is not an advert, then from the id; a second pass over
 * the whole list adds attributes and numbers to set equal labels apart. Picture subtitles are
 * recognised by codec and kept out of the automatic choice. subtitleListing joins these steps into
 * rows and notes, while subtitleRowMarked decides separately which row is the current one. The
 * functions keep no state besides patterns built on first use.
 */
#include "features/player/sheets/track_labels.h"

#include <iterator>
#include <map>
#include <set>

#include "core/i18n/tr.h"
#include "core/utils/pattern.h"
#include "features/player/data/audio_boost.h"
#include "features/player/data/language_codes.h"
#include "features/player/data/subtitle_language_prefs.h"

namespace bl {
namespace {

// Finds web prefixes, handles, common domain endings and inviting words anywhere in a title, in
// any case. The boundary after a domain ending keeps ".com" from matching inside a longer word
// such as ".community".
const Pattern& advert() {
  static const Pattern p(R"(https?://|www\.|t\.me/|@\w|\.(?:cc|com|net|org|me|tv|xyz|info|site|club|top|io)\b|)"
                         R"(\b(?:download|telegram|join|visit|subscribe)\b)",
                         Pattern::kCaseless);
  return p;
}

// Labels with translated set go through tr; "SDH" is shown as it stands in every language.
struct TitleAttribute {
  const char* label;
  bool translated;
  const char* expression;
};

// Order is priority, as the first matching row wins: a title with both "forced" and "SDH" is
// labelled Forced.
constexpr TitleAttribute kTitleAttributes[] = {
    {"Forced", true, R"(\bforced\b)"},
    {"SDH", false, R"(\bsdh\b|\bhearing[\s._-]*impaired\b)"},
    {"Commentary", true, R"(\bcommentar(?:y|ies)\b)"},
    {"Signs", true, R"(\bsigns\b)"},
};

// The list must keep the length and order of kTitleAttributes: a new row there needs a new entry
// here, or its index would read past the end. The patterns are built once and kept for the life of
// the process.
const Pattern& titleAttributePattern(std::size_t i) {
  static const Pattern* patterns[] = {
      new Pattern(kTitleAttributes[0].expression, Pattern::kCaseless),
      new Pattern(kTitleAttributes[1].expression, Pattern::kCaseless),
      new Pattern(kTitleAttributes[2].expression, Pattern::kCaseless),
      new Pattern(kTitleAttributes[3].expression, Pattern::kCaseless),
  };
  return *patterns[i];
}

// Matched as substrings, so "pgs" also covers "hdmv_pgs_subtitle".
constexpr const char* kPictureCodecs[] = {"pgs", "dvd_subtitle", "dvdsub", "vobsub", "dvb_subtitle", "dvbsub", "xsub"};

std::string asciiLowerTrim(std::string_view s) { return asciiLower(trimView(s)); }

}  // namespace

// "Movie.2019.en [ads by someone].srt" first has the bracketed part replaced by a space, then its
// runs of spaces merged to give "Movie.2019.en .srt", and last the space before the dot removed:
// "Movie.2019.en.srt".
std::string addedFileLabel(std::string_view title) {
  static const Pattern bracketed(R"([\[\{][^\]\}]*[\]\}])");
  static const Pattern spaces(R"(\s+)");
  std::string s = spaces.replaceAll(bracketed.replaceAll(title, " "), " ");
  s = trimText(replaceAllText(s, " .", "."));
  // Tested after the brackets are gone, so an advert inside them does not cost the file its name.
  if (!s.empty() && !advert().test(s)) return s;
  return tr("Added subtitle");
}

std::string trackLabel(std::string_view id, std::optional<std::string_view> title,
                       std::optional<std::string_view> language) {
  if (id == "no") return tr("Off");
  // The language goes before the title: "Director's commentary" in English is labelled "English".
  // A code without a row name, such as "und", falls through to the title.
  if (language)
    if (auto name = languageRowName(*language)) return *name;
  const std::string t = trimText(title.value_or(""));
  if (!t.empty()) {
    // The language "auto" marks a subtitle added from a file, whose title is a file name. It
    // always gets a label here and never reaches the numbered fallback.
    if (asciiLowerTrim(language.value_or("")) == "auto") return addedFileLabel(t);
    if (!advert().test(t)) return t;
  }
  return trf("Track {0}", {std::string(id)});
}

std::optional<std::string> trackTitleAttribute(std::optional<std::string_view> title) {
  const std::string t = trimText(title.value_or(""));
  if (t.empty()) return std::nullopt;
  for (std::size_t i = 0; i < std::size(kTitleAttributes); ++i) {
    const auto& row = kTitleAttributes[i];
    if (titleAttributePattern(i).test(t)) return row.translated ? tr(row.label) : std::string(row.label);
  }
  return std::nullopt;
}

std::vector<std::string> disambiguateTrackLabels(const std::vector<std::string>& labels,
                                                 const std::vector<std::string>& titles) {
  std::vector<std::string> out = labels;
  // Titles pair with labels by index. Labels beyond the end of titles stay without an attribute.
  for (std::size_t i = 0; i < out.size() && i < titles.size(); ++i)
    if (auto attribute = trackTitleAttribute(titles[i])) out[i] += " (" + *attribute + ")";
  std::map<std::string, int> counts;
  for (const auto& l : out) ++counts[l];
  // Labels that occur once are reserved before any number is given out. With "English", "English"
  // and "English 1", the last keeps its name and the others become "English 2" and "English 3".
  std::set<std::string> used;
  for (const auto& [l, n] : counts)
    if (n == 1) used.insert(l);
  std::map<std::string, int> counters;
  for (auto& l : out) {
    if (counts[l] == 1) continue;
    std::string formed;
    do formed = l + " " + std::to_string(++counters[l]);
    while (used.count(formed));
    used.insert(formed);
    l = formed;
  }
  return out;
}

bool isPictureSubtitle(const SubtitleTrack& track) {
  const std::string codec = asciiLowerTrim(track.codec);
  // An unknown codec counts as text, so such a track stays selectable.
  if (codec.empty()) return false;
  for (const char* name : kPictureCodecs)
    if (contains(codec, name)) return true;
  return false;
}

bool subtitleRowSelected(const SubtitleTrack& row, const SubtitleTrack& current) {
  if (row.id == current.id) return true;
  // A track given by uri or data may be listed by the player under another id, so its title
  // identifies it. An empty title would match every untitled row and is excluded.
  const bool external = current.uri || current.data;
  return external && !current.title.empty() && row.title == current.title;
}

// Tries the wanted languages, then an English language code, then a title that mentions English,
// and at last the first text track. The result is empty only when there is no text track at all.
std::optional<SubtitleTrack> resolveAutoSubtitle(const std::vector<SubtitleTrack>& rows,
                                                 const std::vector<std::string>& languages) {
  std::vector<const SubtitleTrack*> candidates;
  for (const auto& r : rows)
    if (r.id != "auto" && r.id != "no" && !isPictureSubtitle(r)) candidates.push_back(&r);
  if (candidates.empty()) return std::nullopt;
  std::vector<std::string> candidateLanguages;
  for (const auto* c : candidates) candidateLanguages.push_back(c->language);
  const int picked = pickByLanguage(candidateLanguages, languages);
  // An index outside the candidates means no wanted language was found, and the English steps
  // follow.
  if (picked >= 0 && picked < static_cast<int>(candidates.size())) return *candidates[picked];
  for (const auto* c : candidates) {
    const std::string l = lowerText(c->language);
    if (l == "eng" || l == "en" || startsWith(l, "en-")) return *c;
  }
  for (const auto* c : candidates) {
    const std::string t = lowerText(c->title);
    if (contains(t, "english") || contains(t, "eng")) return *c;
  }
  return *candidates.front();
}

// "Off" is marked only while the choice is automatic and subtitles are off, or when "no" itself is
// current. An explicit track is marked whatever subtitlesOn says.
bool subtitleRowMarked(const SubtitleTrack& row, const SubtitleTrack& current, const std::vector<SubtitleTrack>& rows,
                       const std::vector<std::string>& languages, bool subtitlesOn) {
  if (current.id == "auto" && !subtitlesOn) return row.id == "no";
  if (current.id != "auto") return subtitleRowSelected(row, current);
  auto t = resolveAutoSubtitle(rows, languages);
  return t && t->id == row.id;
}

SubtitleListing subtitleListing(const std::vector<SubtitleTrack>& playerTracks) {
  std::vector<SubtitleTrack> entries;
  for (const auto& t : playerTracks)
    if (t.id != "auto") entries.push_back(t);
  std::vector<std::string> labels, titles;
  for (const auto& e : entries) {
    labels.push_back(trackLabel(e.id, e.title, e.language));
    titles.push_back(e.title);
  }
  // Entries, labels and titles share one index. Numbering runs before the picture suffix is added,
  // so an English text track and an English picture track become "English 1" and "English 2 ·
  // Picture".
  labels = disambiguateTrackLabels(labels, titles);
  SubtitleListing out;
  bool anyReal = false, anyPicture = false;
  // With no track besides "no", the rows stay empty, "Off" included, and only the note is
  // returned.
  for (const auto& e : entries) anyReal = anyReal || e.id != "no";
  for (std::size_t i = 0; anyReal && i < entries.size(); ++i) {
    const bool picture = isPictureSubtitle(entries[i]);
    anyPicture = anyPicture || picture;
    out.rows.push_back({entries[i], picture ? trf("{0} · Picture", {labels[i]}) : labels[i], picture});
  }
  if (!anyReal) out.notes.push_back(tr("This copy has no subtitle tracks. Another quality may."));
  if (anyPicture)
    out.notes.push_back(
        tr("Picture subtitles (Blu-ray) cannot be shown. A library subtitle below, or another copy, can."));
  return out;
}

}  // namespace bl
