#pragma once
// Signing a TV in to the account with the code it shows: the status and
// approve calls with every failure turned into an answer, and the pace of the
// status reads while the TV takes the sign-in. The pair-code rules live with
// borrowing (features/cast/data/cast_borrow.h), which this builds on.
//
//   PairAnswer a = co_await TvPairApi::status("ABC234");
//   if (a.kind == PairKind::open) after(a.expiresInMs, look);

#include <cstdint>
#include <optional>

#include "base/async/task.h"

namespace bl {

enum class PairKind { open, approved, connected, failed, unknown, signedOut, wait, offline, error };

// The connect flow's faces.
enum class PairFace { checking, signedOut, ready, connecting, connected, unknown, failed, wait, offline, error };

struct PairAnswer {
  PairKind kind = PairKind::error;
  std::int64_t expiresInMs = 1000;         // open
  std::optional<bool> premium;             // connected
  std::optional<std::int64_t> retryAfter;  // wait, in seconds
  PairFace face() const;
  bool operator==(const PairAnswer&) const = default;
};

class TvPairApi {
 public:
  static constexpr std::int64_t kTimeoutMs = 10'000;
  // POST "/api/auth-helper/tv-pair/status" {"code": code}.
  static base::Task<PairAnswer> status(std::string code);
  // POST "/api/auth-helper/tv-pair/approve" {"code": code}: approved whatever a success holds.
  static base::Task<PairAnswer> approve(std::string code);

 private:
  static base::Task<PairAnswer> _ask(std::string action, std::string code);
};

// The delay before the next status read, after waiting waitedMs for the TV.
std::int64_t nextCheck(std::int64_t waitedMs);

}  // namespace bl
