#pragma once
// The fast download sheet's rules, apart from its views: which steps show,
// the choices a load starts from, what the chosen episodes weigh at a height,
// the lines and notes the steps show, the choice sent for links, and what each
// answered file hands the download manager.
//
//   FastPicks picks = picksAfterLoad(options, /*amharic=*/false, previous.srtZip);
//   std::string footer = sizeText(choiceBytes(options, picks, picks.quality));

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "features/download/download_manager.h"
#include "features/fast_download/fast_download_api.h"
#include "features/fast_download/fast_link.h"

namespace bl {

enum class FastStep { season, episodes, quality, audio, subtitles };

// The viewer's choice on the sheet.
struct FastPicks {
  std::optional<std::int64_t> season;
  std::set<std::int64_t> picked;
  std::int64_t quality = 0;
  std::string audio;
  std::vector<std::string> subs;
  bool srtZip = false;
};

std::vector<FastStep> fastStepsFor(const FastOptions& o, bool amharic);
std::vector<std::string> englishSubtitlesFor(const FastOptions& o);
std::string amharicAudioFor(const FastOptions& o);
// The choice a load starts from; the .srt archive switch survives loads.
FastPicks picksAfterLoad(const FastOptions& o, bool amharic, bool srtZip);
// The step shown after a load: the episodes of a tapped season, else the first.
FastStep stepAfterLoad(const std::vector<FastStep>& steps, bool forSeason);

// Episodes without a number (a film's single entry) are always chosen.
std::vector<const FastEpisode*> chosenEpisodes(const FastOptions& o, const FastPicks& p);
// The language a release copy must carry: the chosen audio's match, "" for the original audio.
std::string chosenLanguage(const FastOptions& o, const FastPicks& p);

std::optional<FastCopy> copyFor(const FastEpisode& e, std::int64_t height, const std::string& language);
std::int64_t bytesFor(const FastEpisode& e, std::int64_t height, const std::string& audio, const std::string& language);
std::int64_t heightFor(const FastEpisode& e, std::int64_t height, const std::string& language);

// What the chosen episodes weigh at a height; a copy holding several episodes counts once.
std::int64_t choiceBytes(const FastOptions& o, const FastPicks& p, std::int64_t height);
// The qualities some chosen episode offers (all of them when none does).
std::vector<FastQuality> qualityList(const FastOptions& o, const FastPicks& p);
// Entering the quality step moves a quality that is not listed to the nearest listed one below.
std::int64_t qualityOnEntering(const FastOptions& o, const FastPicks& p);
std::optional<std::string> qualityNote(const FastOptions& o, const FastPicks& p, std::int64_t height);
std::string episodeLine(const FastOptions& o, const FastPicks& p, const FastEpisode& e);
std::vector<std::string> episodeNotes(const FastOptions& o, const FastPicks& p);
// Chosen episodes without the chosen (not original) audio.
int episodesLackingAudio(const FastOptions& o, const FastPicks& p);
bool srtZipFits(const FastPicks& p);

// "512 B", "1.5 KB", "120 MB".
std::string sizeText(std::int64_t bytes);

FastChoice fastChoiceFor(const FastOptions& o, const FastPicks& p);
// Own copies carry a link the download queue renews; release files carry none.
std::optional<FastLink> fastLinkFor(const FastFile& f, const FastLinks& answer, std::int64_t contentId,
                                    const FastPicks& p);

struct FastStartArgs {
  std::int64_t contentId = 0;
  std::string title;
  bool isSeries = false;
  std::optional<std::string> posterUrl;
  std::vector<std::string> subtitles;
};
inline constexpr std::int64_t kFastChannelId = -1000000000003;
DownloadRequest fastDownloadRequest(const FastFile& f, const std::optional<FastLink>& link, const FastStartArgs& a);

struct FastReport {
  std::string title;
  std::string detail;
};
// The notice after the hand-over: a failed start, skipped files, or nothing started at all.
std::optional<FastReport> fastStartReport(std::size_t started, std::size_t files,
                                          const std::optional<std::string>& failure,
                                          const std::vector<FastSkipped>& skipped);

}  // namespace bl
