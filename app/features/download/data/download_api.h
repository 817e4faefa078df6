#pragma once
// The service's file conversations of the download road: claiming a stored
// file's download address, and the Premium file tree of a series (folder nodes,
// then pages of files). Failures raise the service client's ApiException; a
// reply of the wrong shape raises base::JsonTypeError.
//
//   DownloadClaim c = co_await DownloadApi::claim({.channelId = 7, .messageId = 9, .fileName = "a.mkv"});
//   PremiumListing seasons = co_await PremiumDownloadApi::forContent(42);

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "core/api/file_ref.h"

namespace bl {

struct DownloadQuota {
  std::optional<std::int64_t> usedTodayBytes;
  std::optional<std::int64_t> usedMonthBytes;
  std::optional<std::int64_t> dailyLimitBytes;
  std::optional<std::int64_t> monthlyLimitBytes;
  std::optional<bool> unlimited;
};

struct DownloadClaim {
  std::string url;
  std::optional<bool> counted;
  DownloadQuota quota;

  static DownloadClaim fromJson(const base::Json& j);
};

struct ClaimRequest {
  std::int64_t channelId = 0;
  std::int64_t messageId = 0;
  std::string fileName;
  std::optional<std::int64_t> bytes;
  std::optional<std::int64_t> contentId;
};

class DownloadApi {
 public:
  static constexpr const char* kClaimPath = "/api/premium/download/claim";
  // A 429 means the month's allowance is used up.
  static base::Task<DownloadClaim> claim(ClaimRequest request);
  // The body as sent, keys in the service's order.
  static base::Json claimBody(const ClaimRequest& request);
};

struct PremiumNode {
  std::string buttonId;
  std::string label;
  std::optional<std::string> kind;
  std::optional<std::string> token;
  std::optional<std::int64_t> fileCount;
  std::optional<std::int64_t> totalBytes;
};

struct PremiumNodeFile {
  std::string fileId;
  FileRef file;
};

struct PremiumNodes {
  std::vector<PremiumNode> nodes;
};

struct PremiumFiles {
  std::vector<PremiumNodeFile> files;
  std::int64_t total = 0;
  std::int64_t offset = 0;
  std::int64_t pageSize = 0;
};

using PremiumListing = std::variant<PremiumNodes, PremiumFiles>;

class PremiumDownloadApi {
 public:
  static constexpr int kPageSize = 50;
  static base::Task<PremiumListing> forContent(std::int64_t contentId);
  static base::Task<PremiumListing> node(std::string buttonId, std::int64_t contentId, std::int64_t offset = 0);
  // A reply read with the offset that was asked for.
  static PremiumListing parseListing(const base::Json& reply, std::int64_t offset);
};

}  // namespace bl
