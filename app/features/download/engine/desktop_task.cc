/*
 * Converts download tasks to and from the JSON text they are stored as, and builds the file names
 * and paths they use. Reading is strict within a task and lenient across the list: fromJson throws
 * on a bad value, and readTaskList catches that, notes the problem and goes on with the next
 * element. The name helpers count in bytes, as the file system limit does, and keep a short
 * extension when they shorten a name.
 */
#include "features/download/engine/desktop_task.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace bl {
namespace {

std::string requiredText(const base::Json& j, const char* key) {
  const base::Json* v = base::member(j, key);
  if (!v || !v->is_string()) throw DesktopTaskError(std::string("task key \"") + key + "\" is not a text");
  return v->get<std::string>();
}

// A number, truncated; none when absent. Another kind is an error.
std::optional<std::int64_t> optionalNumber(const base::Json& j, const char* key) {
  const base::Json* v = base::member(j, key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_number()) throw DesktopTaskError(std::string("task key \"") + key + "\" is not a number");
  if (v->is_number_float()) {
    double d = v->get<double>();
    // Infinity and NaN have no integer value, so they are refused before the cast. Finite values
    // lose their fraction towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    if (!std::isfinite(d)) throw DesktopTaskError(std::string("task key \"") + key + "\" is not finite");
    return static_cast<std::int64_t>(std::trunc(d));
  }
  if (v->is_number_unsigned()) return static_cast<std::int64_t>(v->get<std::uint64_t>());
  return v->get<std::int64_t>();
}

// Where a name's extension begins (its last "." when that is not the first
// character and the extension is short), else the name's length.
std::size_t extensionStart(std::string_view name) {
  std::size_t dot = name.rfind('.');
  // The 16 bytes include the dot. "Film.mkv" gives 4, while ".hidden" and a name whose last dot is
  // followed by a long phrase have no extension and give their full length.
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot > 16) return name.size();
  return dot;
}

// The first n bytes of text, shortened so no UTF-8 character is cut.
std::string_view cutUtf8(std::string_view text, std::size_t n) {
  // This return also keeps text[n] below within the text. That byte is the first one dropped;
  // while it is a UTF-8 continuation byte the cut moves back. For "aé" (61 C3 A9) and n = 2 it is
  // A9, so n becomes 1 and "a" is left.
  if (text.size() <= n) return text;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

}  // namespace

DesktopTask DesktopTask::fromJson(const base::Json& j) {
  DesktopTask t;
  t.id = requiredText(j, "id");
  t.url = requiredText(j, "url");
  t.dir = requiredText(j, "dir");
  t.name = requiredText(j, "name");
  auto code = optionalNumber(j, "status");
  // Status is the one number a task cannot do without; a missing progress or time becomes 0.
  if (!code) throw DesktopTaskError("task key \"status\" is missing");
  auto status = transferStatusOf(*code);
  if (!status) throw DesktopTaskError("unknown task status " + std::to_string(*code));
  t.status = *status;
  // Clamped before narrowing to int, so a stored 140 reads as 100 and a huge number cannot wrap.
  t.progress = static_cast<int>(std::clamp<std::int64_t>(optionalNumber(j, "progress").value_or(0), 0, 100));
  t.createdAt = optionalNumber(j, "t").value_or(0);
  if (auto r = optionalNumber(j, "refused")) t.refused = static_cast<int>(*r);
  // Zero or less means the size is unknown, the same rule enqueue applies.
  if (auto b = optionalNumber(j, "bytes"); b && *b > 0) t.expectedBytes = *b;
  return t;
}

base::Json DesktopTask::toJson() const {
  base::Json j = {{"id", id},
                  {"url", url},
                  {"dir", dir},
                  {"name", name},
                  {"status", transferStatusCode(status)},
                  {"progress", progress},
                  {"t", createdAt}};
  // Unset values are left out, and fromJson reads a missing key back as unset.
  if (refused) j["refused"] = *refused;
  if (expectedBytes) j["bytes"] = *expectedBytes;
  return j;
}

TransferTask DesktopTask::row() const {
  return TransferTask{.id = id,
                      .status = status,
                      .progress = progress,
                      .url = url,
                      .fileName = name,
                      .folder = dir,
                      .createdAt = createdAt,
                      .cellularAllowed = true};
}

std::filesystem::path DesktopTask::targetFile() const { return joinPath(dir, name); }

// Lies beside the target, so renaming one to the other stays within a folder.
std::filesystem::path DesktopTask::partFile() const { return joinPath(dir, name) + ".part"; }

std::string joinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  // "/d" and "/d/" both give "/d/name".
  if (!out.ends_with('/')) out += '/';
  out += name;
  return out;
}

void deleteQuietly(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::remove(file, ec);
}

std::int64_t fileLength(const std::filesystem::path& file) {
  std::error_code ec;
  auto n = std::filesystem::file_size(file, ec);
  // A missing or unreadable file counts as 0 bytes, the same as an empty one.
  return ec ? 0 : static_cast<std::int64_t>(n);
}

StoredTaskList readTaskList(std::string_view text) {
  StoredTaskList out;
  auto parsed = base::parseJson(text);
  // Without an array there is nothing to save, so the result is empty and not intact. An empty
  // array is empty but intact.
  if (!parsed || !parsed->is_array()) {
    out.intact = false;
    out.problems.push_back(parsed ? "the stored list is not an array" : "the stored list is not JSON");
    return out;
  }
  for (const auto& element : *parsed) {
    if (!element.is_object()) {
      out.intact = false;
      out.problems.push_back("an element is not an object");
      continue;
    }
    try {
      out.tasks.push_back(DesktopTask::fromJson(element));
    } catch (const DesktopTaskError& e) {
      // The bad element is dropped whole, and the tasks around it keep their order.
      out.intact = false;
      out.problems.push_back(e.what());
    }
  }
  return out;
}

std::string writeTaskList(const std::vector<DesktopTask>& tasks) {
  base::Json list = base::Json::array();
  for (const auto& t : tasks) list.push_back(t.toJson());
  return base::dumpJson(list);
}

std::size_t nameLimitOf(const std::filesystem::path& dir) {
  long n = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  // pathconf answers -1 both on an error, such as an empty path, and when there is no fixed limit;
  // 255 stands in for either.
  return n > 0 ? static_cast<std::size_t>(n) : 255;
}

std::string fitFileName(std::string_view name, std::size_t maxBytes) {
  if (name.size() <= maxBytes) return std::string(name);
  std::size_t ext = extensionStart(name);
  std::string_view tail = name.substr(ext);
  // With no room for a stem the extension is given up and the whole name is cut. Past this check
  // the subtraction below cannot wrap below zero.
  if (tail.size() >= maxBytes) return std::string(cutUtf8(name, maxBytes));
  return std::string(cutUtf8(name.substr(0, ext), maxBytes - tail.size())) + std::string(tail);
}

std::string numberedFileName(std::string_view name, int n, std::size_t maxBytes) {
  std::size_t ext = extensionStart(name);
  std::string tail = " (" + std::to_string(n) + ")" + std::string(name.substr(ext));
  if (tail.size() >= maxBytes) return fitFileName(std::string(name) + tail, maxBytes);
  // The stem gives way to the number: a 250-byte name ending in ".mkv" with n = 2 and a limit of
  // 250 has the 8-byte tail " (2).mkv", so 242 bytes of stem remain.
  return std::string(cutUtf8(name.substr(0, ext), maxBytes - tail.size())) + tail;
}

}  // namespace bl
