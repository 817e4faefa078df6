/*
 * Talks to the family endpoints of the service and turns their JSON into views, prices, invites
 * and join results. The FamilyApi coroutines await an answer and hand it to a fromJson function,
 * which fills missing keys with defaults. leave and join also bump a shared counter, changes(),
 * through which other code can notice that the viewer's membership moved. The text helpers at the
 * end need no service: they clean up and format typed invite codes and shorten names.
 */
#include "features/family/data/family_api.h"

#include <glib.h>

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/api_json.h"
#include "core/api/iso_time.h"
#include "core/utils/path_segment.h"
#include "core/utils/pattern.h"

namespace bl {

namespace {

// Gives a shared empty object for a missing or non-object value, so callers can look up keys
// without checks and end at their defaults. It is static because a reference to it is returned.
const base::Json& objectOr(const base::Json* j) {
  static const base::Json empty = base::Json::object();
  return j && j->is_object() ? *j : empty;
}

// A missing date and one that does not parse both give none.
std::optional<std::int64_t> dateAt(const base::Json& j, std::string_view key) {
  auto text = textAt(j, key);
  return text ? parseIsoMs(*text) : std::nullopt;
}

// The objects of a list (other items skipped); absent gives none.
std::vector<const base::Json*> objectsAt(const base::Json& j, std::string_view key) {
  // These pointers lead into j, so the result must not outlive it.
  std::vector<const base::Json*> out;
  const base::Json* list = presentMember(j, key);
  if (!list) return out;
  if (!list->is_array()) throw base::JsonTypeError(std::string(key) + " should be a list");
  for (const auto& item : *list)
    if (item.is_object()) out.push_back(&item);
  return out;
}

Family familyFromJson(const base::Json& j) {
  Family f;
  f.active = flagAt(j, "active").value_or(false);
  f.expiresAt = dateAt(j, "expiresAt");
  f.patreon = flagAt(j, "patreon").value_or(false);
  // Five seats are assumed when the service gives no number; the invite lookup below uses the same
  // default.
  f.seats = numericAt(j, "seats").value_or(5);
  const base::Json& owner = objectOr(base::member(j, "owner"));
  f.ownerName = familyText(base::member(owner, "name"));
  f.ownerImage = familyText(base::member(owner, "image"));
  for (const auto* m : objectsAt(j, "members"))
    f.members.push_back({textAt(*m, "userId").value_or(""), familyText(base::member(*m, "name")),
                         familyText(base::member(*m, "image")), familyText(base::member(*m, "email")),
                         dateAt(*m, "joinedAt"), flagAt(*m, "you").value_or(false)});
  for (const auto* i : objectsAt(j, "invites"))
    f.invites.push_back({textAt(*i, "id").value_or(""), textAt(*i, "url").value_or(""), dateAt(*i, "expiresAt")});
  return f;
}

FamilyInvite inviteFromJson(const base::Json& i) {
  return {textAt(i, "id").value_or(""), textAt(i, "url").value_or(""), dateAt(i, "expiresAt")};
}

// The alphabet has no I, L, O or U and no lower case, so characters must be upper-cased and
// look-alikes replaced before this check.
bool inAlphabet(char c) {
  static constexpr std::string_view kCrockford = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  return kCrockford.find(c) != std::string_view::npos;
}

}  // namespace

std::optional<FamilyBuyRefusal> familyBuyRefusalOf(const std::optional<std::string>& value) {
  if (value == "patreon") return FamilyBuyRefusal::patreon;
  if (value == "in_other_family") return FamilyBuyRefusal::inOtherFamily;
  return std::nullopt;
}

// Blank text counts as absent, but other text is returned untrimmed: " Ann " keeps its spaces.
std::optional<std::string> familyText(const base::Json* value) {
  if (!value || !value->is_string()) return std::nullopt;
  if (trimText(value->get_ref<const std::string&>()).empty()) return std::nullopt;
  return value->get<std::string>();
}

FamilyView familyViewFromJson(const base::Json& in) {
  const base::Json& j = objectOr(&in);
  FamilyView v;
  const auto role = textAt(j, "role");
  // Another role, or none, leaves the default that FamilyView starts with.
  if (role == "owner") v.role = FamilyRole::owner;
  if (role == "member") v.role = FamilyRole::member;
  if (const auto* f = base::member(j, "family"); f && f->is_object()) v.family = familyFromJson(*f);
  v.buyRefusal = familyBuyRefusalOf(textAt(j, "buyRefusal"));
  return v;
}

std::vector<FamilyPrice> familyPricesFromJson(const base::Json& in) {
  std::vector<FamilyPrice> out;
  for (const auto* p : objectsAt(objectOr(&in), "plans")) {
    const base::Json* code = presentMember(*p, "code");
    const base::Json* list = presentMember(*p, "listMinor");
    // A plan without a text code or a numeric list price is skipped, and the other plans still
    // come through.
    if (!code || !code->is_string() || !list || !list->is_number()) continue;
    // The results of these two calls are dropped; what counts is that a value of the wrong type
    // throws, which fails the whole list.
    textAt(*p, "name");
    numericAt(*p, "days");
    FamilyPrice price{code->get<std::string>(), textAt(*p, "currency").value_or(""), *numericAt(*p, "listMinor")};
    if (const auto* credit = base::member(*p, "credit"); credit && credit->is_object())
      price.credit =
          FamilyCredit{numericAt(*credit, "amountMinor").value_or(0), numericAt(*credit, "days").value_or(0)};
    // Without a payMinor the list price is what is paid.
    price.payMinor = numericAt(*p, "payMinor").value_or(price.listMinor);
    out.push_back(std::move(price));
  }
  return out;
}

FamilyInviteLookup inviteLookupFromJson(const base::Json& j) {
  FamilyInviteLookup l;
  l.status = textAt(j, "status").value_or("open");
  const base::Json& owner = objectOr(base::member(j, "owner"));
  l.ownerName = familyText(base::member(owner, "name"));
  l.ownerImage = familyText(base::member(owner, "image"));
  l.familyActive = flagAt(j, "familyActive").value_or(false);
  l.familyExpiresAt = dateAt(j, "familyExpiresAt");
  l.familyRenews = flagAt(j, "familyRenews").value_or(false);
  l.members = numericAt(j, "members").value_or(0);
  l.seats = numericAt(j, "seats").value_or(5);
  // The viewer stays unset when the answer has none, which differs from a viewer whose flags are
  // all false.
  if (const auto* v = base::member(j, "viewer"); v && v->is_object())
    l.viewer = InviteViewer{flagAt(*v, "canJoin").value_or(false), flagAt(*v, "alreadyMember").value_or(false),
                            textAt(*v, "refusal"), dateAt(*v, "waitUntil")};
  return l;
}

FamilyJoin familyJoinFromJson(const base::Json& j) {
  FamilyJoin r;
  const auto* renews = base::member(j, "renews");
  // Only the JSON value true counts; other types read as not renewing.
  r.renews = renews && *renews == true;
  if (auto until = base::readString(j, "expiresAt")) r.until = parseIsoMs(*until);
  return r;
}

// The counter is created on first use and not deleted, so it remains valid for code that still
// runs during static destruction.
base::Value<std::int64_t>& FamilyApi::changes() {
  static auto* value = new base::Value<std::int64_t>(0);
  return *value;
}

// The number itself has no meaning; adding one makes each new value differ from the last.
void FamilyApi::changed() { changes().set(changes().get() + 1); }

base::Task<FamilyView> FamilyApi::view() {
  const GetOptions options{.fresh = true};
  const Decoded answer = co_await api().getJson("/api/family", options);
  // An absent answer is read as an empty object and so gives a default view, not an error.
  co_return familyViewFromJson(answer.value_or(base::Json::object()));
}

base::Task<std::vector<FamilyPrice>> FamilyApi::prices(std::string currency) {
  GetOptions options{.fresh = true};
  options.query = QueryMap{};
  options.query->emplace_back("currency", currency);
  const Decoded answer = co_await api().getJson("/api/family/prices", options);
  co_return familyPricesFromJson(answer.value_or(base::Json::object()));
}

// None means that the request went through but its answer held no invite object; failures of the
// request itself are thrown.
base::Task<std::optional<FamilyInvite>> FamilyApi::createInvite() {
  const Decoded answer = co_await api().postJson("/api/family/invites", std::nullopt, false);
  const auto* invite = answer ? base::member(*answer, "invite") : nullptr;
  if (!invite || !invite->is_object()) co_return std::nullopt;
  co_return inviteFromJson(*invite);
}

base::Task<> FamilyApi::revokeInvite(std::string id) { co_await api().del("/api/family/invites/" + pathSegment(id)); }

// Unlike leave and join, this does not bump changes(), so code that watches the counter is not
// told of a removal.
base::Task<> FamilyApi::remove(std::string userId) {
  co_await api().postJson("/api/family/members/" + pathSegment(userId) + "/remove", std::nullopt, false);
}

base::Task<> FamilyApi::leave() {
  co_await api().postJson("/api/family/leave", std::nullopt, false);
  // Reached only when the post did not throw, so a failed attempt to leave does not signal a
  // change.
  changed();
}

base::Task<std::optional<FamilyInviteLookup>> FamilyApi::lookup(std::string code) {
  const base::Json body = {{"code", code}};
  const Decoded answer = co_await api().postJsonRead("/api/family/invites/lookup", body);
  const auto* invite = answer ? base::member(*answer, "invite") : nullptr;
  if (!invite || !invite->is_object()) co_return std::nullopt;
  co_return inviteLookupFromJson(*invite);
}

namespace {

// The service took the join but its answer does not read: no status came with the failure.
bool acceptedUnread(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    // Both conditions are needed: with a status present, even a malformed failure is passed on by
    // join as an error.
    return !e.status() && e.failure() == ApiFailure::malformed;
  } catch (...) {
    return apiFailureOf(error) == ApiFailure::malformed;
  }
}

}  // namespace

base::Task<FamilyJoin> FamilyApi::join(std::string code) {
  const base::Json body = {{"code", code}};
  Decoded answer;
  try {
    answer = co_await api().postJson("/api/family/join", body, false);
  } catch (...) {
    // When the join was accepted but its answer could not be read, answer stays empty and the code
    // goes on. The change is still signalled, and the result has renews false and no end date.
    if (!acceptedUnread(std::current_exception())) throw;
  }
  changed();
  co_return familyJoinFromJson(answer.value_or(base::Json::object()));
}

// "Ann Lee" gives "Ann". A first word with an @ gives none, so an e-mail address is not shown as a
// name.
std::optional<std::string> firstName(const std::optional<std::string>& name) {
  const std::string trimmed = trimText(name.value_or(""));
  const auto end = trimmed.find_first_of(" \t\n\r\f\v");
  const std::string first = trimmed.substr(0, end);
  if (first.empty() || first.find('@') != std::string::npos) return std::nullopt;
  return first;
}

std::optional<std::string> normaliseInviteCode(std::string_view text) {
  std::string s = trimText(text);
  std::string lower = s;
  // Lower-casing ASCII keeps the length, so a position found in lower also fits s. The 6 added
  // below is the length of "/join/".
  for (char& c : lower) c = g_ascii_tolower(c);
  if (const auto at = lower.rfind("/join/"); at != std::string::npos) s = s.substr(at + 6);
  if (const auto cut = s.find_first_of("?#"); cut != std::string::npos) s = s.substr(0, cut);
  std::string code;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (g_ascii_isspace(c) || c == '-' || c == '_' || c == '.') continue;
    // En and em dashes (U+2013, U+2014) are three bytes in UTF-8.
    if (s.compare(i, 3, "\xE2\x80\x93") == 0 || s.compare(i, 3, "\xE2\x80\x94") == 0) {
      // The loop's own step adds the third byte.
      i += 2;
      continue;
    }
    char up = g_ascii_toupper(c);
    if (up == 'O') up = '0';
    if (up == 'I' || up == 'L') up = '1';
    code += up;
  }
  // The length is checked after separators are dropped, so grouping does not matter. Bytes of
  // other non-ASCII characters stay in and fail the length or the alphabet check.
  if (code.size() != 16) return std::nullopt;
  for (char c : code)
    if (!inAlphabet(c)) return std::nullopt;
  return code;
}

// Sets a dash between groups of four, as in ABCD-EFGH-JKMN-0110. Text of another length comes back
// unchanged, and the characters themselves are not checked.
std::string formatInviteCode(std::string_view code) {
  if (code.size() != 16) return std::string(code);
  std::string out;
  for (std::size_t i = 0; i < 16; i += 4) out += (i ? "-" : "") + std::string(code.substr(i, 4));
  return out;
}

}  // namespace bl
