/*
 * Wraps the social endpoints: a call builds its path, sends it through the shared api() client,
 * awaits the answer and decodes it into the circle models. New messages of every kind go through
 * postMessage and differ only in their JSON body. Decoding is mostly lenient, with missing parts
 * becoming empty lists, zero or nullopt; detail and uploadPhoto throw instead, because they have
 * no usable result without the expected answer. Text typed by the user, such as names, messages
 * and queries, is trimmed before it is sent.
 */
#include "features/circle/data/circle_api.h"

#include <utility>

#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/api/person_segment.h"
#include "core/i18n/tr.h"
#include "core/utils/path_segment.h"
#include "core/utils/pattern.h"

namespace bl {

namespace {

using base::Json;

std::string circlePath(std::int64_t id) { return "/api/social/circles/" + pathSegment(std::to_string(id)); }
std::string messagePath(std::int64_t id) { return "/api/social/messages/" + pathSegment(std::to_string(id)); }

// A JSON number at the key, fractions cut toward zero.
std::optional<std::int64_t> numberAt(const Json& j, std::string_view key) {
  // The object check comes first, so a null or a list gives nullopt rather than a failed lookup.
  const Json* v = j.is_object() ? presentMember(j, key) : nullptr;
  return v && v->is_number() ? apiInt(*v) : std::nullopt;
}
// Reads an id one level down: {"circle": {"id": 7}} with the key "circle" gives 7.
std::optional<std::int64_t> nestedId(const Json& j, std::string_view key) {
  const Json* inner = j.is_object() ? presentMember(j, key) : nullptr;
  return inner ? numberAt(*inner, "id") : std::nullopt;
}

// Anything but an object becomes a null Json, which numberAt and nestedId then read as nullopt.
Json objectOf(const Decoded& answer) { return answer && answer->is_object() ? *answer : Json(); }

// The "items" of an object answer, else the answer itself; a list or nothing.
template <class T>
std::vector<T> itemsOf(const Decoded& answer) {
  // Held in a local because list points into it for the rest of the function.
  const Json whole = answer.value_or(Json());
  // A bare list is taken as it is, while a null answer or an object without "items" ends as an
  // empty result.
  const Json* list = whole.is_object() ? presentMember(whole, "items") : (whole.is_null() ? nullptr : &whole);
  std::vector<T> out;
  if (!list) return out;
  // Something present that is not a list is an error, unlike an absent list, so a malformed answer
  // does not pass for an empty one.
  if (!list->is_array()) throw base::JsonTypeError("the answer's items are not a list");
  // Elements that are not objects are skipped, so the result can be shorter than the list
  // received.
  for (const Json& e : *list)
    if (e.is_object()) out.push_back(T::fromJson(e));
  return out;
}

// A message page: an answer that is not an object gives the empty page.
MessagePage pageOf(const Decoded& answer) {
  MessagePage page;
  if (!answer || !answer->is_object()) return page;
  page.items = recordsAt<CircleMessage>(*answer, "items");
  // An absent flag reads as no further pages.
  page.hasMore = flagAt(*answer, "hasMore").value_or(false);
  page.seenBy = recordsAt<SocialUser>(*answer, "seenBy");
  return page;
}

base::Task<> postMessage(std::int64_t id, Json body) {
  auto posting = api().postJson(circlePath(id) + "/messages", std::move(body));
  co_await posting;
}

}  // namespace

base::Task<std::vector<CircleListItem>> CircleApi::circles(bool fresh) {
  GetOptions options{.fresh = fresh};
  auto reading = api().getJson("/api/social/circles", options);
  co_return itemsOf<CircleListItem>(co_await reading);
}

base::Task<std::vector<ActivityItem>> CircleApi::activity(bool fresh) {
  GetOptions options{.fresh = fresh};
  auto reading = api().getJson("/api/social/activity", options);
  co_return itemsOf<ActivityItem>(co_await reading);
}

base::Task<CircleDetail> CircleApi::detail(std::int64_t id, bool fresh) {
  GetOptions options{.fresh = fresh};
  auto reading = api().getJson(circlePath(id), options);
  const Decoded answer = co_await reading;
  // An empty CircleDetail would look like a real circle, so a wrong shape throws here with a
  // message for the user.
  if (!answer || !answer->is_object()) throw ApiException(tr("That circle could not be opened."));
  co_return CircleDetail::fromJson(*answer);
}

base::Task<MessagePage> CircleApi::messages(std::int64_t id, MessagesOptions options) {
  GetOptions get{.fresh = options.fresh};
  // The query is set only when paging back from a given message; otherwise the request carries no
  // "before" at all.
  if (options.before) get.query = QueryMap{{"before", std::to_string(*options.before)}};
  auto reading = api().getJson(circlePath(id) + "/messages", get);
  co_return pageOf(co_await reading);
}

// nullopt means the client reported the answer unchanged against known, so the caller can keep
// what it has. That differs from an empty page, which is a new answer. The raw body is returned
// beside the page it was decoded from.
base::Task<std::optional<PolledPage>> CircleApi::messagesUnless(std::int64_t id,
                                                                std::shared_ptr<const std::string> known) {
  auto reading = api().getJsonUnless(circlePath(id) + "/messages", std::move(known));
  BodyAnswer answer = co_await reading;
  if (answer.unchanged) co_return std::nullopt;
  PolledPage polled{.page = pageOf(answer.json), .body = std::move(answer.body)};
  co_return polled;
}

base::Task<> CircleApi::send(std::int64_t id, std::string body, std::optional<std::int64_t> replyTo) {
  Json j = {{"body", trimText(body)}};
  // The key is left out for a plain message, not sent as null.
  if (replyTo) j["replyToId"] = *replyTo;
  auto posting = postMessage(id, std::move(j));
  co_await posting;
}

base::Task<> CircleApi::sendShare(std::int64_t id, std::int64_t titleId) {
  Json body = {{"refType", "content"}, {"refId", titleId}};
  auto posting = postMessage(id, std::move(body));
  co_await posting;
}

// Same reference as sendShare; the "watch" flag alone tells the two apart.
base::Task<> CircleApi::sendWatch(std::int64_t id, std::int64_t titleId) {
  Json body = {{"watch", true}, {"refType", "content"}, {"refId", titleId}};
  auto posting = postMessage(id, std::move(body));
  co_await posting;
}

base::Task<> CircleApi::sendPoll(std::int64_t id, std::string question, std::vector<std::string> options) {
  Json kept = Json::array();
  // Blank options are dropped, which shifts the positions after them: "Yes", " ", "No" is sent as
  // two options, with "No" at index 1 rather than 2.
  for (const std::string& o : options)
    if (std::string t = trimText(o); !t.empty()) kept.push_back(std::move(t));
  Json poll = {{"question", trimText(question)}, {"options", std::move(kept)}};
  Json body = {{"poll", std::move(poll)}};
  auto posting = postMessage(id, std::move(body));
  co_await posting;
}

// Gives the edit time from the answer. nullopt says only that the answer held no "editedAt"
// string.
base::Task<std::optional<std::string>> CircleApi::editMessage(std::int64_t messageId, std::string body) {
  auto patching = api().patchJson(messagePath(messageId), Json{{"body", trimText(body)}});
  const Decoded answer = co_await patching;
  if (!answer || !answer->is_object()) co_return std::nullopt;
  const Json* at = presentMember(*answer, "editedAt");
  co_return at && at->is_string() ? std::optional(at->get<std::string>()) : std::nullopt;
}

base::Task<> CircleApi::deleteMessage(std::int64_t messageId) {
  auto deleting = api().del(messagePath(messageId));
  co_await deleting;
}

// The body states the wanted end state through on, rather than asking for a toggle.
base::Task<> CircleApi::react(std::int64_t messageId, std::string emoji, bool on) {
  auto posting = api().postJson(messagePath(messageId) + "/react", Json{{"emoji", std::move(emoji)}, {"on", on}});
  co_await posting;
}

base::Task<> CircleApi::votePoll(std::int64_t messageId, std::optional<std::int64_t> option) {
  // With no option chosen the key is still sent, holding an explicit null, unlike replyToId in
  // send.
  Json body = {{"optionIdx", option ? Json(*option) : Json(nullptr)}};
  auto posting = api().postJson(messagePath(messageId) + "/poll-vote", std::move(body));
  co_await posting;
}

base::Task<> CircleApi::markRead(std::int64_t id) {
  auto posting = api().postJson(circlePath(id) + "/read");
  co_await posting;
}

base::Task<> CircleApi::leave(std::int64_t id) {
  auto posting = api().postJson(circlePath(id) + "/leave");
  co_await posting;
}

// An answer without a usable count gives 0, so the caller cannot tell that from nothing unread.
base::Task<std::int64_t> CircleApi::unread() {
  auto reading = api().getJson("/api/social/unread");
  const Decoded answer = co_await reading;
  if (!answer || !answer->is_object()) co_return 0;
  const Json* n = presentMember(*answer, "unread");
  co_return n ? apiInt(*n).value_or(0) : 0;
}

base::Task<ShareTargets> CircleApi::shareTargets() {
  // The caller has no choice of a cached answer here, unlike circles, activity and detail.
  GetOptions options{.fresh = true};
  auto reading = api().getJson("/api/social/share-targets", options);
  const Decoded answer = co_await reading;
  // Falling back to an empty object lets both lists below be read the same way and come out empty.
  const Json whole = answer && answer->is_object() ? *answer : Json::object();
  ShareTargets targets;
  targets.items = recordsAt<ShareTargetItem>(whole, "items");
  targets.friends = recordsAt<SocialUser>(whole, "friends");
  co_return targets;
}

// ---------------------------------------------------------------- management

base::Task<std::vector<SocialUser>> CircleApi::searchUsers(std::string query) {
  GetOptions options{.query = QueryMap{{"q", trimText(query)}}};
  auto reading = api().getJson("/api/social/search-users", options);
  co_return itemsOf<SocialUser>(co_await reading);
}

// The chat's id is looked for in three places and the first number wins: {"circleId": 12} gives
// 12, and {"id": 5, "circle": {"id": 9}} gives 5. nullopt means none of them held a number.
base::Task<std::optional<std::int64_t>> CircleApi::openDm(std::string userId) {
  auto posting = api().postJson("/api/social/dm/" + personSegment(userId));
  const Json j = objectOf(co_await posting);
  if (auto id = numberAt(j, "id")) co_return id;
  if (auto id = numberAt(j, "circleId")) co_return id;
  co_return nestedId(j, "circle");
}

// Takes the new id from the top level or from inside "circle"; "circleId" is not looked at, as it
// is in openDm.
base::Task<std::optional<std::int64_t>> CircleApi::create(std::string name) {
  auto posting = api().postJson("/api/social/circles", Json{{"name", trimText(name)}});
  const Json j = objectOf(co_await posting);
  if (auto id = numberAt(j, "id")) co_return id;
  co_return nestedId(j, "circle");
}

base::Task<> CircleApi::rename(std::int64_t id, std::string name) {
  auto patching = api().patchJson(circlePath(id), Json{{"name", trimText(name)}});
  co_await patching;
}

base::Task<> CircleApi::deleteCircle(std::int64_t id) {
  auto deleting = api().del(circlePath(id));
  co_await deleting;
}

// The user id travels in the JSON body as given, whereas removeMember puts it in the path and so
// passes it through personSegment.
base::Task<> CircleApi::addMember(std::int64_t id, std::string userId) {
  auto posting = api().postJson(circlePath(id) + "/members", Json{{"userId", std::move(userId)}});
  co_await posting;
}

base::Task<> CircleApi::removeMember(std::int64_t id, std::string userId) {
  auto deleting = api().del(circlePath(id) + "/members/" + personSegment(userId));
  co_await deleting;
}

// nullopt as contentId is sent as an explicit null. The result is the "cover" number the service
// answers with, not an echo of the argument.
base::Task<std::optional<std::int64_t>> CircleApi::setCover(std::int64_t id, std::optional<std::int64_t> contentId) {
  Json body = {{"contentId", contentId ? Json(*contentId) : Json(nullptr)}};
  auto putting = api().putJson(circlePath(id) + "/cover", std::move(body));
  co_return numberAt(objectOf(co_await putting), "cover");
}

base::Task<std::string> CircleApi::uploadPhoto(std::int64_t id, std::string bytes, std::string contentType,
                                               std::string fileName) {
  std::vector<UploadFile> files{
      UploadFile{.field = "file", .filename = std::move(fileName), .bytes = std::move(bytes), .contentType = contentType}};
  auto posting = api().postMultipart(circlePath(id) + "/photo", QueryMap{}, std::move(files));
  const Json j = objectOf(co_await posting);
  const Json* url = j.is_object() ? presentMember(j, "url") : nullptr;
  // An empty url counts as missing. The request has already completed by this point, so a caller
  // that catches this should not assume nothing was stored.
  if (!url || !url->is_string() || url->get<std::string>().empty())
    throw ApiException(tr("The photo uploaded, but no url came back"));
  co_return url->get<std::string>();
}

// Returns the code found in the answer; nullopt means it held no "inviteCode" string, and an empty
// string is passed on as it is.
base::Task<std::optional<std::string>> CircleApi::rotateInvite(std::int64_t id) {
  auto posting = api().postJson(circlePath(id) + "/invite/rotate");
  const Json j = objectOf(co_await posting);
  const Json* code = j.is_object() ? presentMember(j, "inviteCode") : nullptr;
  co_return code && code->is_string() ? std::optional(code->get<std::string>()) : std::nullopt;
}

}  // namespace bl
