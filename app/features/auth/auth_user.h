/*
 * Holds plain values whose defaults match what fromJson assumes for missing keys, so a
 * default-built viewer and one read from an empty object agree.
 */
#pragma once
// The signed-in viewer as the service describes it.

#include <optional>
#include <string>

#include "base/json/json.h"

namespace bl {

struct AuthUser {
  // The key for telling accounts apart; empty when the service sent none.
  std::string id;
  std::string name;
  std::optional<std::string> username;
  std::optional<std::string> email;
  std::optional<std::string> image;
  std::optional<std::string> gender;
  // Comma-separated roles in one text, split by isBetaTester.
  std::optional<std::string> role;
  bool isPremium = false;
  bool emailVerified = true;
  std::optional<std::string> createdAt;
  bool trailerAutoplay = true;
  std::string privacyWatched = "everyone";
  std::string privacyReviews = "everyone";
  std::string privacyWatchlist = "friends";
  std::string privacyLikes = "friends";

  // Throws base::JsonTypeError when a typed key holds another type.
  static AuthUser fromJson(const base::Json& j);

  bool isBetaTester() const;
  std::string initial() const;
  std::string handle() const;
  std::optional<std::string> memberSinceLabel() const;

  // An empty member leaves that setting as it is, so a caller names just what changes.
  struct PrivacyChange {
    std::optional<std::string> privacyWatched, privacyReviews, privacyWatchlist, privacyLikes;
  };
  AuthUser copyWith(const PrivacyChange& change) const;
};

}  // namespace bl
