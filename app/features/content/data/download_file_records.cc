// The records of download_file.h and their ranking; download_file.cc keeps the
// name readers alone, so the fuzz target builds them without the app's texts.
#include <algorithm>

#include "core/api/api_file.h"
#include "core/i18n/tr.h"
#include "core/utils/pattern.h"
#include "core/utils/stream_names.h"
#include "features/content/data/download_file.h"

namespace bl {

namespace {

// The leading count characters of UTF-8 text (all of it when shorter).
std::string_view leadingCharacters(std::string_view s, std::size_t count) {
  // Counts lead bytes and skips UTF-8 continuation bytes (10xxxxxx), so the cut never splits a
  // character. With count 2, "hindi" is cut when the third lead byte is reached, giving "hi".
  std::size_t seen = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (seen++ == count) return s.substr(0, i);
  }
  return s;
}

// Divides by 1024 until the value drops below it: 1610612736 takes three divisions to 1.5, so two
// decimals give "1.50 GB". The limit of four divisions keeps the index inside kUnits, so larger
// sizes stay in TB.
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

// The push order is the order of the tags in the list. A codec counts when either the file name or
// the encoder name holds it, so one file can carry both x264 and x265.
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
  // A zero or negative time counts as missing, which also keeps such values out of the ratios
  // below.
  if (!durationSeconds || *durationSeconds < 1 || !runtimeMinutes || *runtimeMinutes < 1) return std::nullopt;
  const double d = static_cast<double>(*durationSeconds);
  const double r = static_cast<double>(*runtimeMinutes) * 60;
  // Both the ratio and the margin in seconds must hold. Below an 80 minute title, 5 percent is
  // less than 240 s and the margin decides; for a 120 minute title the ratio decides, at 7560 s.
  if (d >= 1.05 * r && d - r >= 240) return 0;
  if (d <= 0.85 * r && r - d >= 300) return 2;
  return 1;
}

// Not a plain order by height: 1080p comes first, then 720p, then 1440p and above, then 480p.
// Anything under 400 ranks with an unknown height.
int heightTerm(std::optional<int> height) {
  if (!height) return 4;
  if (*height >= 1000 && *height <= 1439) return 0;
  if (*height >= 700 && *height <= 999) return 1;
  if (*height >= 1440) return 2;
  if (*height >= 400) return 3;
  return 4;
}

// An unknown codec, nullopt included, ranks between hevc and av1.
int codecTerm(const std::optional<std::string>& codec) {
  if (codec == "h264") return 0;
  if (codec == "hevc") return 1;
  if (codec == "av1") return 3;
  return 2;
}

// The position in kOrder is the rank, so reordering the names changes the ranking. The comparison
// is case-sensitive.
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
  // The list wins over the single language field. When only the single field is set, it fills
  // languages but leaves language and languageCode unset.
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
  // One id alone does not locate a post, so both are required.
  if (channelId && messageId) return true;
  return downloadUrl && !downloadUrl->empty();
}

std::string DownloadFile::sizeLabel() const { return bytesText(sizeBytes, 2); }

std::optional<std::string> DownloadNode::sizeLabel() const {
  // A folder of unknown or zero size has no text, unlike a file, which shows "0.00 B".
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

int runtimeFitRank(std::string_view fileName, std::optional<std::int64_t> durationSeconds,
                   std::optional<std::int64_t> runtimeMinutes) {
  // The name counts only when a running time is missing. A known time that fits gives 1 even if
  // the name says "uncut".
  return runtimeFit(durationSeconds, runtimeMinutes).value_or(editionNameRank(fileName));
}

// The order of the terms is their priority: a later term matters only when all earlier ones are
// equal. Size therefore breaks ties between files of the same quality, and the index settles what
// is left.
std::vector<std::int64_t> downloadRankTerms(const DownloadFile& file, std::int64_t index,
                                            std::optional<std::int64_t> runtimeMinutes) {
  const std::string& name = file.fileName;
  std::optional<int> height = resolutionHeight(file.resolutionLabel);
  // The label is preferred; the name is read only when the label yields no height.
  if (!height) height = resolutionHeight(parseResolution(name));
  const std::optional<std::string> encoder = parseEncoder(name);
  // An unknown height passes, but a known one under 700 does not, so a 480p Pahe file gets no
  // advantage here.
  const bool smallEncode = (encoder == "Pahe" || encoder == "PSA") && (!height || *height >= 700);
  const bool ids = file.channelId && file.messageId;
  // The running-time term is a neutral 1 when a time is missing, not the name's edition rank,
  // which has its own, later term.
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
  // std::sort does not keep the order of equal elements, but the index term makes every list
  // distinct, so no two compare equal. Sorting positions also means the files themselves are
  // copied only once, at the end.
  std::sort(ranked.begin(), ranked.end(),
            [](const auto& a, const auto& b) { return compareRankTerms(a.first, b.first) < 0; });
  std::vector<DownloadFile> out;
  out.reserve(files.size());
  for (const auto& r : ranked) out.push_back(files[r.second]);
  return out;
}

}  // namespace bl
