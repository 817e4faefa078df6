#include "features/content/data/download_file.h"

#include <algorithm>
#include <set>

#include "core/api/api_file.h"
#include "core/i18n/tr.h"
#include "core/utils/pattern.h"
#include "core/utils/stream_names.h"

namespace bl {

namespace {

// The leading count characters of UTF-8 text (all of it when shorter).
std::string_view leadingCharacters(std::string_view s, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (seen++ == count) return s.substr(0, i);
  }
  return s;
}

std::string bytesText(std::int64_t bytes, int decimals) {
  static const char* const kUnits[] = {"B", "KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  int divisions = 0;
  while (value >= 1024 && divisions < 4) {
    value /= 1024;
    ++divisions;
  }
  return fixedText(value, decimals) + " " + kUnits[divisions];
}

std::vector<std::string> releaseTags(const ApiFile& f) {
  const std::string source = lowerText(f.source.value_or(""));
  const std::string name = lowerText(f.fileName);
  const std::string encoder = lowerText(f.encoderName.value_or(""));
  std::vector<std::string> tags;
  if (contains(source, "bluray") || contains(source, "blueray")) tags.push_back(tr("BluRay"));
  if (f.forTv) tags.emplace_back("For TV");
  for (const char* codec : {"x264", "x265"}) {
    if (contains(name, codec) || contains(encoder, codec)) tags.emplace_back(codec);
  }
  if (f.isHdr) tags.emplace_back("HDR");
  if (f.engSubtitle) tags.emplace_back("Subtitle");
  return tags;
}

// nullopt when either running time is missing.
std::optional<int> runtimeFit(std::optional<std::int64_t> durationSeconds, std::optional<std::int64_t> runtimeMinutes) {
  if (!durationSeconds || *durationSeconds < 1 || !runtimeMinutes || *runtimeMinutes < 1) return std::nullopt;
  const double d = static_cast<double>(*durationSeconds);
  const double r = static_cast<double>(*runtimeMinutes) * 60;
  if (d >= 1.05 * r && d - r >= 240) return 0;
  if (d <= 0.85 * r && r - d >= 300) return 2;
  return 1;
}

int heightTerm(std::optional<int> height) {
  if (!height) return 4;
  if (*height >= 1000 && *height <= 1439) return 0;
  if (*height >= 700 && *height <= 999) return 1;
  if (*height >= 1440) return 2;
  if (*height >= 400) return 3;
  return 4;
}

int codecTerm(const std::optional<std::string>& codec) {
  if (codec == "h264") return 0;
  if (codec == "hevc") return 1;
  if (codec == "av1") return 3;
  return 2;
}

int encoderTerm(const std::optional<std::string>& encoder) {
  static const char* const kOrder[] = {"Pahe", "GalaxyRG", "PSA", "YTS"};
  for (int i = 0; encoder && i < 4; ++i) {
    if (*encoder == kOrder[i]) return i;
  }
  return 4;
}

}  // namespace

DownloadFile DownloadFile::fromApiFile(const ApiFile& f, std::optional<std::string> downloadUrl) {
  DownloadFile d;
  d.downloadUrl = std::move(downloadUrl);
  d.id = f.id;
  d.fileName = f.fileName;
  d.resolutionLabel = f.resolutionLabel;
  d.sizeBytes = f.fileSizeBytes;
  if (!f.languages.empty()) {
    d.language = f.languages.front();
    d.languages = f.languages;
    d.languageCode = upperText(leadingCharacters(*d.language, 2));
  } else if (!f.language.empty()) {
    d.languages = {f.language};
  }
  d.engSubtitle = f.engSubtitle;
  d.isHdr = f.isHdr;
  d.forTv = f.forTv;
  d.lowTrust = upperText(f.source.value_or("")) == "LOW";
  d.source = f.source;
  d.labels = releaseTags(f);
  d.channelId = f.channelId;
  d.messageId = f.messageId;
  d.duration = f.duration;
  d.customLabel = f.customLabel;
  return d;
}

bool DownloadFile::deliverable() const {
  if (channelId && messageId) return true;
  return downloadUrl && !downloadUrl->empty();
}

std::string DownloadFile::sizeLabel() const { return bytesText(sizeBytes, 2); }

std::optional<std::string> DownloadNode::sizeLabel() const {
  if (!totalBytes || *totalBytes < 1) return std::nullopt;
  return bytesText(*totalBytes, 1);
}

std::optional<std::string> DownloadNode::subtitle() const {
  std::vector<std::string> parts;
  if (fileCount && *fileCount > 0) parts.push_back(std::to_string(*fileCount) + (*fileCount == 1 ? " file" : " files"));
  if (auto size = sizeLabel()) parts.push_back(*size);
  if (parts.empty()) return std::nullopt;
  return joinText(parts, " · ");
}

const Pattern& releaseMarkerPattern() {
  static const Pattern p(R"((19|20)\d{2}|\b(360|480|540|576|720|1080|1440|2160)p?\b|\b4k\b|\buhd\b)");
  return p;
}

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
  if (contains(body, "remux")) return 2;
  if (av1.test(body)) return 1;
  return 0;
}

bool isHdrRelease(std::string_view name) {
  static const Pattern hdr(R"(\bhdr\b|hdr10|dolby[.\s]?vision|\bdv\b|\bhlg\b)");
  return hdr.test(releaseBody(name));
}

int decodeBurdenRank(std::string_view name) {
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
  if (webRip.test(text)) return 2;
  if (webDl.test(text)) return 1;
  if (broadcast.test(text)) return 3;
  return 4;
}

int compareRankTerms(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

int runtimeFitRank(std::string_view fileName, std::optional<std::int64_t> durationSeconds,
                   std::optional<std::int64_t> runtimeMinutes) {
  return runtimeFit(durationSeconds, runtimeMinutes).value_or(editionNameRank(fileName));
}

std::vector<std::int64_t> downloadRankTerms(const DownloadFile& file, std::int64_t index,
                                            std::optional<std::int64_t> runtimeMinutes) {
  const std::string& name = file.fileName;
  std::optional<int> height = resolutionHeight(file.resolutionLabel);
  if (!height) height = resolutionHeight(parseResolution(name));
  const std::optional<std::string> encoder = parseEncoder(name);
  const bool smallEncode = (encoder == "Pahe" || encoder == "PSA") && (!height || *height >= 700);
  const bool ids = file.channelId && file.messageId;
  return {
      file.deliverable() ? 0 : 1,
      releaseGrade(name, file.source, file.lowTrust),
      runtimeFit(file.duration, runtimeMinutes).value_or(1),
      smallEncode ? 0 : 1,
      releaseSourceRank(name, file.source),
      heightTerm(height),
      codecTerm(parseCodec(name)),
      file.engSubtitle ? 0 : 1,
      file.isHdr || isHdrRelease(name) ? 1 : 0,
      encoderTerm(encoder),
      editionNameRank(name),
      ids ? 0 : 1,
      file.sizeBytes,
      index,
  };
}

std::vector<DownloadFile> rankedForDownload(const std::vector<DownloadFile>& files,
                                            std::optional<std::int64_t> runtimeMinutes) {
  std::vector<std::pair<std::vector<std::int64_t>, std::size_t>> ranked;
  ranked.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    ranked.emplace_back(downloadRankTerms(files[i], static_cast<std::int64_t>(i), runtimeMinutes), i);
  }
  std::sort(ranked.begin(), ranked.end(),
            [](const auto& a, const auto& b) { return compareRankTerms(a.first, b.first) < 0; });
  std::vector<DownloadFile> out;
  out.reserve(files.size());
  for (const auto& r : ranked) out.push_back(files[r.second]);
  return out;
}

}  // namespace bl
