/*
 * Reads a release file's name with regular expressions and turns the tags it finds into small
 * ranks. releaseBodyCut lower-cases the name and drops everything through the first year or
 * resolution, so that title words before it don't count as tags; the grade, HDR, edition and
 * source readers then test what is left. decodeBurdenRank reads the whole name instead.
 * compareRankTerms orders two lists of ranks by their first difference.
 */
#include "features/content/data/download_file.h"

#include <algorithm>
#include <set>

#include "core/utils/pattern.h"
#include "core/utils/stream_names.h"

namespace bl {

const Pattern& releaseMarkerPattern() {
  static const Pattern p(R"((19|20)\d{2}|\b(360|480|540|576|720|1080|1440|2160)p?\b|\b4k\b|\buhd\b)");
  return p;
}

// The extension goes first because the group pattern matches only at the end of the name.
// "Film.2019.1080p.WEB-DL.x265-Pahe.mkv" loses ".mkv", then "-pahe", then all through "2019",
// which leaves ".1080p.web-dl.x265".
std::pair<std::string, bool> releaseBodyCut(std::string_view fileName) {
  static const Pattern extension(R"(\.[a-z0-9]{2,4}$)");
  static const Pattern group(R"(-([a-z][a-z0-9]{1,19})$)");
  static const Pattern hyphenatedSource(
      R"(\b(blu|blue|bd|br|hd|uhd|web|dvd|sat|pd)-(ray|rip|mux|remux|dl|tv|cam|ts|tc|scr|screener)$)");
  std::string name = lowerText(trimView(fileName));
  name = extension.replaceFirst(name, "");
  if (auto m = group.find(name); m && !nonGroupWords().contains(*m->group(1)) && !hyphenatedSource.test(name)) {
    name.erase(m->start);
  }
  if (auto m = releaseMarkerPattern().find(name)) return {name.substr(m->end), true};
  return {name, false};
}

std::string releaseBody(std::string_view fileName) { return releaseBodyCut(fileName).first; }

int releaseGrade(std::string_view name, std::optional<std::string_view> source, bool lowTrust) {
  static const Pattern low(
      R"(\bcam\b|cam-?rip|hd-?cam|\bts\b|hd-?ts|telesync|\btc\b|hd-?tc|telecine|screener|\bscr\b|xvid|divx)");
  static const Pattern av1(R"(\bav1\b)");
  if (lowTrust || (source && upperText(*source) == "LOW")) return 3;
  std::string body = releaseBody(name);
  if (low.test(body)) return 3;
  // The first hit decides, so a remux in AV1 gets 2, not 1.
  if (contains(body, "remux")) return 2;
  if (av1.test(body)) return 1;
  return 0;
}

bool isHdrRelease(std::string_view name) {
  static const Pattern hdr(R"(\bhdr\b|hdr10|dolby[.\s]?vision|\bdv\b|\bhlg\b)");
  return hdr.test(releaseBody(name));
}

int decodeBurdenRank(std::string_view name) {
  // The name is not lower-cased here, hence kCaseless.
  static const Pattern tenBit(R"(10[-_. ]?bit|hi10|main10)", Pattern::kCaseless);
  return tenBit.test(name) || parseCodec(name) == "av1" ? 1 : 0;
}

int editionNameRank(std::string_view name) {
  static const Pattern edition(
      R"(director'?s?[.\s_-]?cut|final[.\s_-]?cut|ultimate[.\s_-]?edition|\bextended\b|\buncut\b|\bunrated\b|\bredux\b)");
  return edition.test(releaseBody(name)) ? 0 : 1;
}

int releaseSourceRank(std::string_view name, std::optional<std::string_view> source) {
  static const Pattern bluRay(R"(blu-?\s?ray|blueray|bd-?rip|br-?rip|bd-?mux|bd-?remux)");
  static const Pattern webRip(R"(web-?\s?rip)");
  static const Pattern webDl(R"(web-?\s?dl|\bweb\b)");
  static const Pattern broadcast(R"(hd-?tv|hd-?rip|dvd-?rip|dvd-?scr|sat-?rip|pd-?tv)");
  std::string text = releaseBody(name) + " " + lowerText(source.value_or(""));
  if (bluRay.test(text)) return 0;
  // Must come before webDl, whose lone word "web" also matches "web-rip".
  if (webRip.test(text)) return 2;
  if (webDl.test(text)) return 1;
  if (broadcast.test(text)) return 3;
  return 4;
}

// A short list can tie with two longer ones that differ from each other, so sorting needs lists of
// one length.
int compareRankTerms(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace bl
