#pragma once
// Borrowing a TV by the code it shows: the look-up and connect calls with every
// failure turned into an answer, the pair-code rules (shared with signing a TV
// in) and the wait text after too many tries.
//
//   BorrowAnswer a = co_await CastBorrowApi::look(*normalisePairCode(typed));
//   if (a.kind == BorrowKind::open && a.premium) ...

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/task.h"

namespace bl {

struct BorrowedTv {
  std::string id;
  std::string name;
  bool operator==(const BorrowedTv&) const = default;
};

// What a look-up or connect yields.
enum class BorrowKind { open, own, connected, needsPremium, unknown, off, signedOut, wait, offline, error };

// The borrow flow's faces, in their order.
enum class BorrowFace {
  checking,
  signedOut,
  ready,
  needsPremium,
  connecting,
  connected,
  own,
  unknown,
  off,
  wait,
  offline,
  error,
  released
};

struct BorrowAnswer {
  BorrowKind kind = BorrowKind::error;
  std::optional<BorrowedTv> tv;           // open, own, connected
  bool premium = false;                   // open
  std::optional<std::int64_t> retryAfter;  // wait, in seconds
  BorrowFace face() const;
  bool operator==(const BorrowAnswer&) const = default;
};

class CastBorrowApi {
 public:
  static constexpr std::int64_t kTimeoutMs = 10'000;
  // POST "/api/cast/borrow/look" {"code": code}.
  static base::Task<BorrowAnswer> look(std::string code);
  // POST "/api/cast/borrow" {"code": code}.
  static base::Task<BorrowAnswer> connect(std::string code);

 private:
  static base::Task<BorrowAnswer> _ask(std::string path, std::string code, bool connecting);
};

// Six of "ABCDEFGHJKLMNPQRSTUVWXYZ23456789" once upper-cased without spaces and
// dashes, else none.
std::optional<std::string> normalisePairCode(const std::optional<std::string>& text);
// "ABC234" shows as "ABC 234"; any other text as it is.
std::string groupPairCode(const std::string& code);
// The subtitle of "Too many tries".
std::string borrowWaitText(std::optional<std::int64_t> retryAfterSeconds);

}  // namespace bl
