#pragma once
// The family plan: the viewer's relation to a family, its people and invite
// links, the family price quotes, invite lookups and joins, and the one
// process-wide signal that the family may have changed. Writes are sent once.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "base/observe/value.h"

namespace bl {

enum class FamilyRole { owner, member };

// Why the viewer may not buy a family plan.
enum class FamilyBuyRefusal { patreon, inOtherFamily };
std::optional<FamilyBuyRefusal> familyBuyRefusalOf(const std::optional<std::string>& value);

struct FamilyPerson {
  std::string userId;
  std::optional<std::string> name, image, email;
  std::optional<std::int64_t> joinedAt;
  bool you = false;
};

struct FamilyInvite {
  std::string id, url;
  std::optional<std::int64_t> expiresAt;
};

struct Family {
  bool active = false;
  std::optional<std::int64_t> expiresAt;
  bool patreon = false;
  std::int64_t seats = 5;
  std::optional<std::string> ownerName, ownerImage;
  std::vector<FamilyPerson> members;
  std::vector<FamilyInvite> invites;

  // Seats less the members, the invites out and the owner.
  std::int64_t freeSeats() const { return seats - std::int64_t(members.size()) - std::int64_t(invites.size()) - 1; }
};

struct FamilyView {
  std::optional<FamilyRole> role;
  std::optional<Family> family;
  std::optional<FamilyBuyRefusal> buyRefusal;
};

struct FamilyCredit {
  std::int64_t amountMinor = 0, days = 0;
};

struct FamilyPrice {
  std::string code, currency;
  std::int64_t listMinor = 0;
  std::optional<FamilyCredit> credit;
  std::int64_t payMinor = 0;
};

struct InviteViewer {
  bool canJoin = false, alreadyMember = false;
  std::optional<std::string> refusal;
  std::optional<std::int64_t> waitUntil;
};

struct FamilyInviteLookup {
  std::string status = "open";
  std::optional<std::string> ownerName, ownerImage;
  bool familyActive = false;
  std::optional<std::int64_t> familyExpiresAt;
  bool familyRenews = false;
  std::int64_t members = 0, seats = 5;
  std::optional<InviteViewer> viewer;
};

struct FamilyJoin {
  bool renews = false;
  std::optional<std::int64_t> until;
};

// Readers (a present value of the wrong type fails the parse).
FamilyView familyViewFromJson(const base::Json& j);
std::vector<FamilyPrice> familyPricesFromJson(const base::Json& j);
FamilyInviteLookup inviteLookupFromJson(const base::Json& j);
// Lenient: the join was accepted, so a field of the wrong type reads as absent.
FamilyJoin familyJoinFromJson(const base::Json& j);

class FamilyApi {
 public:
  static base::Task<FamilyView> view();
  static base::Task<std::vector<FamilyPrice>> prices(std::string currency);
  static base::Task<std::optional<FamilyInvite>> createInvite();
  static base::Task<> revokeInvite(std::string id);
  static base::Task<> remove(std::string userId);
  static base::Task<> leave();
  static base::Task<std::optional<FamilyInviteLookup>> lookup(std::string code);
  static base::Task<FamilyJoin> join(std::string code);

  // Raised after a join, a leave and a paid family plan.
  static base::Value<std::int64_t>& changes();
  static void changed();
};

// A visible text, or none.
std::optional<std::string> familyText(const base::Json* value);
// The first word of a name; none for an empty name or one that is an e-mail address.
std::optional<std::string> firstName(const std::optional<std::string>& name);
// The 16-character code in a pasted text or link, or none.
std::optional<std::string> normaliseInviteCode(std::string_view text);
// "ABCD-EFGH-JKMN-PQRS" for a 16-character text; anything else unchanged.
std::string formatInviteCode(std::string_view code);

}  // namespace bl
