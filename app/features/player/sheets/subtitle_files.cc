/*
 * Takes a subtitle file from the platform's picker to a track for the player. pickSubtitleFile
 * waits for the choice and reads the file on a worker, subtitleFileProblem judges the result, and
 * subtitleTrackFor builds the track. The last does no checks of its own, so a caller has to run
 * the check first. For a file with a path, at most kSubtitleHeadLimit bytes are kept for the
 * check, because its track refers to the path instead of the bytes.
 */
#include "features/player/sheets/subtitle_files.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>

#include "base/async/worker.h"
#include "core/file_pick.h"
#include "core/i18n/tr.h"
#include "core/utils/pattern.h"

namespace bl {
namespace {

// Entries are lower case and without a dot, the form subtitleExtensionOf returns.
constexpr std::array<std::string_view, 5> kAccepted = {"srt", "ass", "ssa", "vtt", "sub"};

bool accepted(std::string_view extension) {
  return std::find(kAccepted.begin(), kAccepted.end(), extension) != kAccepted.end();
}

std::string readHead(const std::string& path, std::uint64_t limit) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("could not open " + path);
  std::string out;
  std::array<char, 16 * 1024> chunk{};
  // Whole chunks are appended, so the result can pass a limit that is not a multiple of the chunk
  // size; the caller trims it.
  while (out.size() < limit) {
    f.read(chunk.data(), chunk.size());
    if (f.gcount() <= 0) break;
    out.append(chunk.data(), static_cast<std::size_t>(f.gcount()));
  }
  // Reaching the end of the file sets eofbit and failbit but not badbit, so a short file is no
  // error here.
  if (f.bad()) throw std::runtime_error("could not read " + path);
  return out;
}

// Text of a file with a UTF-16 byte-order mark re-encoded as UTF-8, so that
// the player does not get every other byte as a zero.
std::optional<std::string> fromUtf16(std::string_view bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
  const char* from = b0 == 0xFF && b1 == 0xFE ? "UTF-16LE" : b0 == 0xFE && b1 == 0xFF ? "UTF-16BE" : nullptr;
  if (!from) return std::nullopt;
  // Skips the two-byte mark and drops an odd last byte: 7 bytes leave 5, rounded down to 4.
  std::string_view body = bytes.substr(2, (bytes.size() - 2) & ~std::size_t{1});
  gsize written = 0;
  gchar* text = g_convert_with_fallback(body.data(), static_cast<gssize>(body.size()), "UTF-8", from, "\xEF\xBF\xBD",
                                        nullptr, &written, nullptr);
  if (!text) return std::nullopt;
  std::string out(text, written);
  g_free(text);
  return out;
}

std::string validUtf8(std::string_view bytes) {
  gchar* text = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string out(text);
  g_free(text);
  return out;
}

}  // namespace

std::string subtitleExtensionOf(std::string_view name) {
  // The last dot counts, so "film.en.SRT" gives "srt". A name without a dot gives empty text,
  // which accepted() refuses.
  const auto dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : asciiLower(name.substr(dot + 1));
}

PickedSubtitleFile readPickedSubtitleFile(std::string name, std::optional<std::string> path, std::uint64_t size) {
  PickedSubtitleFile file{.name = std::move(name), .path = std::move(path), .size = size};
  // A refused file comes back with its name and size but no bytes, so its problem must be found
  // from those two.
  if (!accepted(subtitleExtensionOf(file.name)) || file.size > kSubtitleFileLimit) return file;
  const bool hasPath = file.path && !file.path->empty();
  const std::uint64_t limit = hasPath ? kSubtitleHeadLimit : kSubtitleFileLimit;
  if (hasPath) file.bytes = readHead(*file.path, limit);
  // A reported size of 0 is replaced by the number of bytes read; an empty file stays at 0.
  if (file.size < 1) file.size = file.bytes.size();
  if (file.bytes.size() > limit) file.bytes.resize(limit);
  return file;
}

base::Task<std::optional<PickedSubtitleFile>> pickSubtitleFile() {
  auto picking = FilePick::once([] { return platform::filePicker().pickFile({.title = "Choose a subtitle file"}); });
  std::optional<std::optional<platform::PickedFile>> picked = co_await picking;
  // Either layer of the optional may be empty, and both cases end without a file.
  if (!picked || !*picked) co_return std::nullopt;
  platform::PickedFile chosen = **picked;
  std::optional<std::string> path;
  if (!chosen.path.empty()) path = chosen.path.string();
  std::string name = chosen.name.empty() ? chosen.path.filename().string() : chosen.name;
  auto reading = base::onWorker([name, path, size = static_cast<std::uint64_t>(chosen.size)] {
    return readPickedSubtitleFile(name, path, size);
  });
  PickedSubtitleFile file = co_await reading;
  co_return file;
}

// Extension and size are tested before the content, since a file refused on those was not read and
// would otherwise be reported as having no cues.
std::optional<std::string> subtitleFileProblem(std::string_view name, std::string_view bytes, std::uint64_t size) {
  const std::string extension = subtitleExtensionOf(name);
  if (!accepted(extension)) return tr("Brisalune reads .srt, .ass, .vtt and .sub subtitles.");
  if (size > kSubtitleFileLimit) return tr("That file is too large to be subtitles.");
  if (size < 1) return tr("That file is empty.");
  if (!looksLikeSubtitles(extension, asciiSkeleton(bytes))) return tr("Nothing in that file reads as subtitle cues.");
  return std::nullopt;
}

// Dropping zero bytes lets plain searches work on UTF-16 text before it is converted: the bytes of
// "-->" with a zero after each become "-->" again.
std::string asciiSkeleton(std::string_view bytes) {
  std::string out;
  out.reserve(std::min<std::size_t>(bytes.size(), kSubtitleHeadLimit));
  for (char c : bytes.substr(0, kSubtitleHeadLimit)) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0) continue;
    if (b < 0x80) {
      out.push_back(c);
    } else {  // Latin-1 as UTF-8
      // Splits the byte over two: 0xE9 becomes 0xC3 0xA9.
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

bool looksLikeSubtitles(std::string_view extension, std::string_view text) {
  static const Pattern microDvd(R"(\{\d+\}\{\d+\})");
  if (extension == "ass" || extension == "ssa") return contains(text, "[Events]") || contains(text, "Dialogue:");
  if (extension == "vtt") return contains(text, "WEBVTT") || contains(text, "-->");
  if (extension == "sub") return microDvd.test(text) || contains(text, "[INFORMATION]");
  // Reached by "srt", and by any extension not handled above.
  return contains(text, "-->");
}

platform::video::SubtitleTrack subtitleTrackFor(const PickedSubtitleFile& file) {
  using platform::video::SubtitleTrack;
  // "auto" marks a track added from a file, which its label rules tell apart.
  if (file.path && !file.path->empty()) return SubtitleTrack::fromUri(*file.path, file.name, "auto");
  // Bytes without a UTF-16 mark, or whose conversion fails, are repaired as UTF-8 instead.
  std::string text = fromUtf16(file.bytes).value_or(validUtf8(file.bytes));
  return SubtitleTrack::fromData(std::move(text), file.name, "auto");
}

}  // namespace bl
