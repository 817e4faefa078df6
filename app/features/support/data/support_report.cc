/*
 * Turns a support report into one multipart POST: four text fields, then a file part for each
 * attachment, typed by its name.
 */
#include "features/support/data/support_report.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "core/api/api_client.h"
#include "core/version.h"

namespace bl {

// Only what follows the last dot counts, in any case: "shot.PNG" gives image/png. "notes",
// "a.tar.gz" and a name ending in a dot get the generic type.
std::string attachmentContentType(const std::string& name) {
  static const std::map<std::string, std::string> kinds = {
      {"png", "image/png"},   {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"}, {"webp", "image/webp"},
      {"gif", "image/gif"},   {"txt", "text/plain"},       {"log", "text/plain"},  {"json", "application/json"},
      {"pdf", "application/pdf"}, {"mp4", "video/mp4"}, {"mkv", "video/x-matroska"}};
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos) return "application/octet-stream";
  std::string ext = name.substr(dot + 1);
  // Taken as unsigned char because tolower is undefined for negative values, which bytes of a
  // UTF-8 name can be.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char ch) { return std::tolower(ch); });
  const auto it = kinds.find(ext);
  return it == kinds.end() ? "application/octet-stream" : it->second;
}

base::Task<void> sendSupportReport(SupportReport report) {
  QueryMap fields = {{"message", report.message},
                     {"email", report.email},
                     {"app_version", appVersion()},
                     {"platform", "linux"}};
  std::vector<UploadFile> files;
  for (const auto& a : report.attachments) {
    // The parts all share the field name "attachments" and keep the order of the report's list.
    files.push_back({.field = "attachments", .filename = a.name, .contentType = attachmentContentType(a.name),
                     .path = a.path});
  }
  auto sent = api().postMultipart("/api/support/reports", std::move(fields), std::move(files));
  co_await sent;
}

}  // namespace bl
