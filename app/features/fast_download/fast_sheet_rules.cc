/*
 * Works out what the fast download sheet shows and sends, from the loaded options and the viewer's
 * picks alone. A load gives the steps and the first picks; the size, height and note functions
 * then go over the chosen episodes, and fastChoiceFor turns the picks into the request for links.
 * Each answered file passes through fastLinkFor and fastDownloadRequest, and fastStartReport words
 * the outcome. Own copies are looked up by height and audio key, release files through copyFor, so
 * a change to one path usually needs its twin in the other. No state is kept between calls.
 */
#include "features/fast_download/fast_sheet_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/i18n/tr.h"
#include "features/download/download_guards.h"
#include "features/player/data/language_codes.h"

namespace bl {

namespace {

// Goes byte by byte; the unsigned char matters because tolower is undefined for negative values.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}
std::string twoDigits(std::int64_t n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(n));
  return buf;
}
// The pointer leads into o and lives as long as its audios do. An audio without a key is never
// found.
const FastAudio* audioByKey(const FastOptions& o, const std::string& key) {
  for (const auto& a : o.audios)
    if (a.key == key) return &a;
  return nullptr;
}
bool offersHeight(const FastEpisode& e, std::int64_t height) {
  if (e.fromRelease)
    return std::any_of(e.copies.begin(), e.copies.end(), [&](const FastCopy& c) { return c.height == height; });
  // An entry in videoHeight means the file listed under this height really has another one, so the
  // height does not count as offered.
  return e.videoBytes.contains(height) && !e.videoHeight.contains(height);
}
std::string joined(const std::vector<std::string>& parts, const char* glue) {
  std::string out;
  for (const auto& part : parts) out += (out.empty() ? "" : glue) + part;
  return out;
}
// A stable identity for a file the service gave no message id: distinct per title,
// season, episode, quality, audio and file name, kept inside 53 bits.
std::int64_t fastFileIdentity(const FastFile& f, const std::optional<FastLink>& link, std::int64_t contentId) {
  // The separators keep season 1 episode 11 apart from season 11 episode 1. The address is left
  // out, so a renewed one does not change the identity.
  std::string key = std::to_string(contentId) + "|" + std::to_string(f.season.value_or(0)) + "|" +
                    std::to_string(f.episode.value_or(0)) + "|" + f.name;
  if (link) key += "|" + std::to_string(link->quality) + "|" + link->audio;
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
  // 53 bits is what a double holds exactly, so the number survives a JSON reader that uses
  // doubles.
  return static_cast<std::int64_t>(h & ((1ull << 53) - 1));
}

}  // namespace

std::vector<FastStep> fastStepsFor(const FastOptions& o, bool amharic) {
  std::vector<FastStep> steps;
  if (o.series && o.seasons.size() > 1) steps.push_back(FastStep::season);
  if (o.series && o.episodes.size() > 1) steps.push_back(FastStep::episodes);
  // Added in every case, so the list is never empty, which stepAfterLoad relies on.
  steps.push_back(FastStep::quality);
  // With amharic set, picksAfterLoad has already settled the audio and subtitles, so there is
  // nothing to ask.
  if (!amharic) {
    steps.push_back(FastStep::audio);
    steps.push_back(FastStep::subtitles);
  }
  return steps;
}

// Gives the first English track in the service's own spelling of the language, or the default
// subtitles when there is none.
std::vector<std::string> englishSubtitlesFor(const FastOptions& o) {
  for (const auto& s : o.subtitles)
    if (canonicalLanguage(s.language) == "eng") return {s.language};
  return o.defaults.subtitles;
}

std::string amharicAudioFor(const FastOptions& o) {
  std::vector<const FastAudio*> amharic;
  for (const auto& a : o.audios) {
    const std::string label = lower(a.label);
    // The label is a second chance for a track whose language code does not say Amharic. The
    // Amharic spelling is searched in the label as it came, since lower is meant for Latin
    // letters.
    if (canonicalLanguage(a.language) == "amh" || label.find("amharic") != std::string::npos ||
        a.label.find("አማርኛ") != std::string::npos)
      amharic.push_back(&a);
  }
  // The track covering the most episodes wins, and equal ones keep the service's order: with 3, 8
  // and 8 episodes the second track is taken.
  std::stable_sort(amharic.begin(), amharic.end(),
                   [](const FastAudio* a, const FastAudio* b) { return a->episodes > b->episodes; });
  if (amharic.empty() || !amharic.front()->key) return o.defaults.audio;
  return *amharic.front()->key;
}

FastPicks picksAfterLoad(const FastOptions& o, bool amharic, bool srtZip) {
  FastPicks p{.season = o.season, .quality = o.defaults.quality, .srtZip = srtZip};
  // Every numbered episode starts picked. A film's entry has no number and leaves the set empty,
  // yet chosenEpisodes still returns it.
  for (const auto& e : o.episodes)
    if (e.episode) p.picked.insert(*e.episode);
  p.audio = amharic ? amharicAudioFor(o) : o.defaults.audio;
  p.subs = amharic ? englishSubtitlesFor(o) : o.defaults.subtitles;
  return p;
}

FastStep stepAfterLoad(const std::vector<FastStep>& steps, bool forSeason) {
  if (forSeason && std::find(steps.begin(), steps.end(), FastStep::episodes) != steps.end()) return FastStep::episodes;
  return steps.front();
}

// Returns pointers into o, in its order, so o must outlive them and stay unchanged.
std::vector<const FastEpisode*> chosenEpisodes(const FastOptions& o, const FastPicks& p) {
  std::vector<const FastEpisode*> out;
  for (const auto& e : o.episodes)
    if (!e.episode || p.picked.contains(*e.episode)) out.push_back(&e);
  return out;
}

// A key that matches no audio also gives "".
std::string chosenLanguage(const FastOptions& o, const FastPicks& p) {
  const FastAudio* a = audioByKey(o, p.audio);
  return a && !a->original ? a->match : std::string();
}

// Empty for an own copy, and also when pickCopy finds nothing. The copy may have another height
// than the one asked, so callers compare copy->height.
std::optional<FastCopy> copyFor(const FastEpisode& e, std::int64_t height, const std::string& language) {
  if (!e.fromRelease) return std::nullopt;
  return pickCopy(e.copies, height, language);
}

// A release copy already holds its audio, so its size is taken whole. An own copy adds picture and
// sound, 1000 + 10 = 1010, and a part that is not listed counts as 0.
std::int64_t bytesFor(const FastEpisode& e, std::int64_t height, const std::string& audio,
                      const std::string& language) {
  if (e.fromRelease) {
    auto copy = copyFor(e, height, language);
    return copy ? copy->bytes : 0;
  }
  auto video = e.videoBytes.find(height);
  auto sound = e.audioBytes.find(audio);
  return (video == e.videoBytes.end() ? 0 : video->second) + (sound == e.audioBytes.end() ? 0 : sound->second);
}

// The height the viewer really gets. 0 means a release episode without a copy, which callers must
// not read as a low quality. For an own copy, videoHeight {1080: 720} turns 1080 into 720, and
// without an entry the asked height stands.
std::int64_t heightFor(const FastEpisode& e, std::int64_t height, const std::string& language) {
  if (e.fromRelease) {
    auto copy = copyFor(e, height, language);
    return copy ? copy->height : 0;
  }
  auto real = e.videoHeight.find(height);
  return real == e.videoHeight.end() ? height : real->second;
}

std::int64_t choiceBytes(const FastOptions& o, const FastPicks& p, std::int64_t height) {
  const std::string language = chosenLanguage(o, p);
  std::int64_t sum = 0;
  std::set<std::string> counted;
  for (const FastEpisode* e : chosenEpisodes(o, p)) {
    if (e->fromRelease) {
      if (auto copy = copyFor(*e, height, language)) {
        // One file can serve several episodes: if E03 and E04 share a copy of 2000 bytes, the sum
        // grows by 2000, not 4000.
        if (counted.contains(copy->id)) continue;
        counted.insert(copy->id);
      }
    }
    sum += bytesFor(*e, height, p.audio, language);
  }
  return sum;
}

std::vector<FastQuality> qualityList(const FastOptions& o, const FastPicks& p) {
  const auto chosen = chosenEpisodes(o, p);
  std::vector<FastQuality> out;
  for (const auto& q : o.qualities)
    if (std::any_of(chosen.begin(), chosen.end(), [&](const FastEpisode* e) { return offersHeight(*e, q.height); }))
      out.push_back(q);
  // Falling back to the full list keeps the quality step from standing empty.
  return out.empty() ? o.qualities : out;
}

// Reads the list as running from high to low, so the first lower entry is the nearest. With 1080
// and 480 listed, 720 moves to 480; 360 has nothing below it and takes the last entry, 480.
std::int64_t qualityOnEntering(const FastOptions& o, const FastPicks& p) {
  const auto list = qualityList(o, p);
  if (list.empty()) return p.quality;
  for (const auto& q : list)
    if (q.height == p.quality) return p.quality;
  for (const auto& q : list)
    if (q.height < p.quality) return q.height;
  return list.back().height;
}

// Counts, over the chosen episodes, where the file would differ from the asked height. One episode
// can count both for its height and for its codec. Nullopt means there is nothing to note.
std::optional<std::string> qualityNote(const FastOptions& o, const FastPicks& p, std::int64_t height) {
  const std::string language = chosenLanguage(o, p);
  int lowerCount = 0, higherCount = 0, hard = 0;
  for (const FastEpisode* e : chosenEpisodes(o, p)) {
    const std::int64_t real = heightFor(*e, height, language);
    // Real heights of 720, 1080 and 0 against 1080 count one lower; the 0 has no copy and is left
    // out.
    if (real > 0 && real < height) ++lowerCount;
    if (real > height) ++higherCount;
    if (auto copy = copyFor(*e, height, language); copy && !copy->playsOnTv()) ++hard;
  }
  std::vector<std::string> lines;
  if (lowerCount > 0) lines.push_back(trf("{0} at a lower quality", {lowerCount}));
  if (higherCount > 0) lines.push_back(trf("{0} at a higher quality", {higherCount}));
  if (hard > 0) lines.push_back(trf("{0} in x265, which some TVs cannot play", {hard}));
  if (lines.empty()) return std::nullopt;
  return joined(lines, "\n");
}

std::string episodeLine(const FastOptions& o, const FastPicks& p, const FastEpisode& e) {
  const std::string language = chosenLanguage(o, p);
  // The size comes first, and the other parts are added only where the file departs from what was
  // asked.
  std::vector<std::string> parts{sizeText(bytesFor(e, p.quality, p.audio, language))};
  const std::int64_t real = heightFor(e, p.quality, language);
  if (real != 0 && real != p.quality) parts.push_back(std::to_string(real) + "p");
  if (e.fromRelease) parts.push_back(tr("Original file"));
  if (auto copy = copyFor(e, p.quality, language)) {
    if (!copy->playsOnTv()) parts.push_back(copy->codec == "av1" ? "AV1" : "x265");
    // A copy spanning episodes 3 to 4 names the other end: E04 on the line of episode 3, and E03
    // on that of episode 4.
    if (copy->episode < copy->last) {
      const std::int64_t other = e.episode == copy->episode ? copy->last : copy->episode;
      parts.push_back(trf("one file with E{0}", {twoDigits(other)}));
    }
  }
  return joined(parts, " · ");
}

std::vector<std::string> episodeNotes(const FastOptions& o, const FastPicks& p) {
  std::vector<std::string> notes;
  const auto listed = static_cast<std::int64_t>(o.episodes.size());
  // When all listed episodes are release files the sentence needs no number; otherwise it starts
  // with how many there are.
  const auto release =
      std::count_if(o.episodes.begin(), o.episodes.end(), [](const FastEpisode& e) { return e.fromRelease; });
  if (release > 0) {
    const bool one = release == 1;
    std::string s = release == listed ? (one ? "It comes" : "These come")
                                      : std::to_string(release) + (one ? " episode comes" : " episodes come");
    s += " as the original release ";
    s += one ? "file, with its own audio and its subtitles kept beside it"
             : "files, with their own audio and their subtitles kept beside them";
    s += ". ";
    s += one ? "It switches" : "Each one switches";
    s += " to our own copy once it is ready.";
    notes.push_back(s);
  }
  // The listed episodes belong to the loaded season, so p.season has to be that season. With a
  // total of 10 and 8 listed, 2 more are reported; a season without a known total gets no note.
  if (p.season) {
    auto total = o.seasonTotals.find(*p.season);
    if (total != o.seasonTotals.end() && total->second > listed) {
      const std::int64_t more = total->second - listed;
      notes.push_back(std::to_string(more) + " more " + (more == 1 ? "episode isn't" : "episodes aren't") +
                      " posted yet.");
    }
  }
  if (o.releaseBusy) notes.push_back("Some episodes could not be listed just now. Try again in a minute.");
  return notes;
}

int episodesLackingAudio(const FastOptions& o, const FastPicks& p) {
  const FastAudio* track = audioByKey(o, p.audio);
  // The original audio, or a key that is not found, never counts as lacking.
  if (!track || track->original) return 0;
  const std::string language = chosenLanguage(o, p);
  int lacking = 0;
  for (const FastEpisode* e : chosenEpisodes(o, p)) {
    if (e->fromRelease) {
      // A release file is judged by the languages of the copy that would be sent at the picked
      // quality, an own copy by its audio keys. A release episode with no copy counts as lacking.
      auto copy = copyFor(*e, p.quality, language);
      if (!copy || std::find(copy->languages.begin(), copy->languages.end(), track->match) == copy->languages.end())
        ++lacking;
    } else if (!track->key || !e->audioBytes.contains(*track->key)) {
      ++lacking;
    }
  }
  return lacking;
}

// Holds for 1 to 8 subtitle languages.
bool srtZipFits(const FastPicks& p) { return !p.subs.empty() && p.subs.size() <= 8; }

std::string sizeText(std::int64_t bytes) { return downloadBytesText(bytes); }

// A film sends neither season nor episodes. The picked set gives the episodes in rising order and
// without doubles.
FastChoice fastChoiceFor(const FastOptions& o, const FastPicks& p) {
  FastChoice c{.season = o.series ? p.season : std::nullopt,
               .quality = p.quality,
               .audio = p.audio,
               .subtitles = p.subs,
               .blend = true};
  if (o.series) c.episodes = std::vector<std::int64_t>(p.picked.begin(), p.picked.end());
  const std::string language = chosenLanguage(o, p);
  for (const FastEpisode* e : chosenEpisodes(o, p))
    if (auto copy = e->episode ? copyFor(*e, p.quality, language) : std::nullopt) c.copies[*e->episode] = copy->id;
  return c;
}

std::optional<FastLink> fastLinkFor(const FastFile& f, const FastLinks& answer, std::int64_t contentId,
                                    const FastPicks& p) {
  if (f.fromRelease) return std::nullopt;
  // Season and episode come from the file, so each link renews its own episode. Quality and audio
  // come from the picks, so a renewal repeats what was asked even if the file's real height
  // differs.
  return FastLink{.url = f.url,
                  .expiresAtMs = answer.expiresAtMs,
                  .contentId = contentId,
                  .season = f.season,
                  .episode = f.episode,
                  .quality = p.quality,
                  .audio = p.audio,
                  .subtitles = p.subs};
}

// Turns one answered file into a download. Files without a channel share kFastChannelId, and those
// without a message id are told apart by fastFileIdentity.
DownloadRequest fastDownloadRequest(const FastFile& f, const std::optional<FastLink>& link, const FastStartArgs& a) {
  DownloadRequest r{.channelId = f.channelId.value_or(kFastChannelId),
                    .messageId = f.messageId.value_or(fastFileIdentity(f, link, a.contentId)),
                    .contentId = a.contentId,
                    .fileName = f.name,
                    .isSeries = a.isSeries,
                    .posterUrl = a.posterUrl,
                    .title = a.title};
  // A size of 0 or less is taken as unknown and left unset.
  if (f.bytes >= 1) r.size = f.bytes;
  if (a.isSeries && f.season) r.seasonLabel = trf("Season {0}", {*f.season});
  if (a.isSeries) r.episodeLabel = f.label;
  if (link) r.fast = link->toJson();
  // A link holds the subtitles in its own JSON, so the list is set only for a file without one.
  if (!link && !a.subtitles.empty()) r.subtitles = a.subtitles;
  return r;
}

// The order decides what is told: a failure hides the skipped files, and these come before the
// empty answer. Nullopt means that all went well and no notice is needed.
std::optional<FastReport> fastStartReport(std::size_t started, std::size_t files,
                                          const std::optional<std::string>& failure,
                                          const std::vector<FastSkipped>& skipped) {
  const std::string none = tr("Couldn't start the download");
  // With 1 of 3 started the title is "Started 1 of 3"; with none it says that the download
  // couldn't start.
  if (failure) {
    return FastReport{
        started ? trf("Started {0} of {1}", {static_cast<std::int64_t>(started), static_cast<std::int64_t>(files)})
                : none,
        *failure};
  }
  if (!skipped.empty()) {
    std::vector<std::string> lines;
    for (const auto& s : skipped) {
      // A reason not known here gets the general wording, so a new one from the service still
      // gives a readable line.
      const std::string why = s.reason == "quota"     ? tr("monthly download allowance used")
                              : s.reason == "missing" ? tr("not posted yet")
                                                      : tr("couldn't be prepared just now");
      lines.push_back(s.label + ": " + why);
    }
    return FastReport{started ? trf("Started {0}, {1} not included",
                                    {static_cast<std::int64_t>(started), static_cast<std::int64_t>(skipped.size())})
                              : none,
                      joined(lines, "\n")};
  }
  // An empty answer queued nothing: say so rather than closing in silence.
  if (files == 0) return FastReport{none, tr("Nothing was ready to download for this choice.")};
  return std::nullopt;
}

}  // namespace bl
